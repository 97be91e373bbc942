// Two registers of one venue: two stores opened on one database file, two states, two
// controllers with their real save timers.
#include "kassa_fixture.h"

namespace {

class TwoRegistersTest : public KassaFixture {
protected:
    void SetUp() override
    {
        KassaFixture::SetUp();
        bind();
        secondStore = openStore();
        ASSERT_TRUE(secondStore);
        secondState = makeState(secondStore.get());
        bind(secondState.get());
    }

    void TearDown() override
    {
        first.reset();
        second.reset();
        secondState.reset();
        KassaFixture::TearDown();
    }

    std::unique_ptr<firestore::EmbeddedStore> secondStore;
    std::unique_ptr<AppState> secondState;
    std::unique_ptr<KassaController> first;
    std::unique_ptr<KassaController> second;
};

TEST_F(TwoRegistersTest, ALineAddedOnOneRegisterAppearsOnTheOtherWithinASecond)
{
    ASSERT_NE(state->deviceId, secondState->deviceId);
    first = std::make_unique<KassaController>(*state, false);
    second = std::make_unique<KassaController>(*secondState, false);

    first->openTable(2, 1, 5);
    first->addProduct(makeProduct(1, "Плов", 45000));
    const QString lineId = first->activeCheck().lines.first().lineId;

    const auto tableOnSecond = [&]() -> const CheckDoc* {
        for (const CheckDoc& check : second->checks())
            if (check.tableId == 5)
                return &check;
        return nullptr;
    };
    ASSERT_TRUE(testsupport::waitUntil([&] { return tableOnSecond() && tableOnSecond()->lines.size() == 1; }, 1000));
    EXPECT_EQ(tableOnSecond()->lines.first().product.name, "Плов");
    EXPECT_EQ(tableOnSecond()->lines.first().lineId, lineId);
    EXPECT_TRUE(second->isTableOccupied(5));

    // Back the other way: the second register adds to the same check.
    second->openTable(2, 1, 5);
    second->addProduct(makeProduct(2, "Чай", 5000));
    ASSERT_TRUE(testsupport::waitUntil([&] { return first->activeCheck().lines.size() == 2; }, 1000));
    EXPECT_EQ(first->activeCheck().lines.first().lineId, lineId);

    // Paid on the first register: it leaves the second one.
    ASSERT_TRUE(first->completePayment(first->activeCheck().id(), 0, {{"cash", 50000}}, "Наличные", 50000));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !tableOnSecond(); }, 1000));
    EXPECT_EQ(second->checks().size(), 1);
}

}  // namespace
