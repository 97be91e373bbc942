#pragma once

// What two registers of one venue must see of each other, played by the tests of both stores:
// a line added on one appears on the other within a second (the save waits 400 ms after the
// last edit), edits go both ways, and a check paid on one leaves the other with its receipt.

#include "tests/app/register/kassa_fixture.h"

inline void playTwoRegisters(KassaController& first, KassaController& second, const AppState& secondState)
{
    first.openTable(2, 1, 5);
    first.addProduct(makeProduct(1, "Плов", 45000));
    const QString lineId = first.activeCheck().lines.first().lineId;

    const auto tableOnSecond = [&]() -> const CheckDoc* {
        for (const CheckDoc& check : second.checks())
            if (check.tableId == 5)
                return &check;
        return nullptr;
    };
    ASSERT_TRUE(testsupport::waitUntil([&] { return tableOnSecond() && tableOnSecond()->lines.size() == 1; }, 1000));
    EXPECT_EQ(tableOnSecond()->lines.first().product.name, "Плов");
    EXPECT_EQ(tableOnSecond()->lines.first().lineId, lineId);
    EXPECT_TRUE(second.isTableOccupied(5));

    // Back the other way: the second register adds to the same check.
    second.openTable(2, 1, 5);
    second.addProduct(makeProduct(2, "Чай", 5000));
    ASSERT_TRUE(testsupport::waitUntil([&] { return first.activeCheck().lines.size() == 2; }, 1000));
    EXPECT_EQ(first.activeCheck().lines.first().lineId, lineId);

    // Paid on the first register: it leaves the second one, whose receipts list gets the sale.
    ASSERT_TRUE(first.completePayment(first.activeCheck().id(), 0, {{"cash", 50000}}, "Наличные", 50000));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !tableOnSecond(); }, 1000));
    EXPECT_EQ(second.checks().size(), 1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return secondState.receipts.size() == 1; }, 5000));
    EXPECT_EQ(secondState.receipts.first().sum, 50000);
}
