// The orders archive: filters, search, the refund transaction, and the page over a real state.
#include "app/printing/printer_receipt_bytes.h"
#include "app/register/archived_receipt.h"
#include "app/register/orders_archive.h"
#include "app/screens/kassa/functions/orders_screen.h"
#include "app/utils/format.h"
#include <QAbstractItemView>
#include <QDir>
#include "tests/app/screens/form_look.h"
#include "tests/app/screens/kassa/functions_sheet_test_support.h"

namespace {

// Builds a receipt whose minutes come from its id: 112 % 60 is 52, giving "12:52", and 120 gives
// "12:00" through the zero padding. payCash and payCard stay unset, so tests that need the split
// of a mixed payment fill them in themselves.
Receipt receipt(qint64 id, const QString& payment, qint64 total, const QString& status = QStringLiteral("Закрыт"))
{
    Receipt r;
    r.id = id;
    r.time = QStringLiteral("12:%1").arg(id % 60, 2, 10, QLatin1Char('0'));
    r.waiter = QStringLiteral("Кассир");
    r.sum = total;
    r.payment = payment;
    r.items = QStringLiteral("Плов ×1");
    r.status = status;
    return r;
}

// Reduces a list to its ids in order, so that one comparison checks both which receipts were kept
// and their sequence.
QList<qint64> ids(const QList<Receipt>& list)
{
    QList<qint64> out;
    for (const Receipt& r : list)
        out.append(r.id);
    return out;
}

// Shared by the filter test and the page tests, which copy it into the state. The mixed receipt
// has no stored split, so the filters can only recognise its two tenders from the payment text.
// Index 1 is that receipt, and the page test relies on this position.
const QList<Receipt> kArchive{
    receipt(120, "Наличные", 10000),
    receipt(112, "Наличные 30 000 + Карточка 20 000", 50000),
    receipt(40, "Карточка", 7000),
    receipt(12, "Сертификат", 5000),
    receipt(9, "Наличные", 3000, "Возврат"),
    receipt(3, "В долг", 8000),
};

// The filter and the query must both match, and the order of the archive is kept. A query is
// trimmed and looked for anywhere in the receipt number, so "12" finds 120, 112 and 12. Refunds
// with "3" finds nothing: receipt 3 is a debt sale, and the 3000 on refunded receipt 9 is a sum,
// not a number. Receipt 9 was paid in cash, yet the cash filter leaves it out because it is
// refunded.
TEST(OrdersArchive, FilterChipsAndSearch)
{
    const struct {
        ArchiveFilter filter;
        const char* query;
        QList<qint64> kept;
    } cases[] = {
        {ArchiveFilter::All, "", {120, 112, 40, 12, 9, 3}},
        {ArchiveFilter::Cash, "", {120, 112}},        // a mixed receipt counts as cash ...
        {ArchiveFilter::Card, "", {112, 40, 12}},     // ... and as card; certificates too
        {ArchiveFilter::Refunds, "", {9}},
        {ArchiveFilter::All, "12", {120, 112, 12}},
        {ArchiveFilter::All, "  12 ", {120, 112, 12}},
        {ArchiveFilter::Card, "12", {112, 12}},
        {ArchiveFilter::All, "x", {}},
        {ArchiveFilter::Refunds, "3", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ids(filterArchive(kArchive, c.filter, QString::fromUtf8(c.query))), c.kept)
            << int(c.filter) << " '" << c.query << "'";
    EXPECT_EQ(archiveCountLine(2, 6), QStringLiteral("Показано 2 из 6 чеков за сегодня"));
}

// Each expense is the negative of a part of the sale. When the receipt has no stored split, the
// whole 50000 goes to the one account that its payment text points to.
TEST(OrdersArchive, ARefundBooksOneExpensePerMoneyTenderTheSaleTook)
{
    const QDateTime now(QDate(2024, 5, 15), QTime(9, 7));
    struct Case {
        const char* payment;
        // Unset and 0 mean different things: unset makes the refund go by the payment text, while
        // 0 in both fields says that no money was taken, so bonuses and debt book no expense.
        std::optional<qint64> payCash;
        std::optional<qint64> payCard;
        QList<std::pair<QString, qint64>> expenses;  // account, amount
    };
    const Case cases[] = {
        {"Наличные", std::nullopt, std::nullopt, {{"Денежный ящик", -50000}}},
        {"Наличные 30 000 + Карточка 20 000", 30000, 20000, {{"Денежный ящик", -30000}, {"Безнал", -20000}}},
        {"Карточка", std::nullopt, std::nullopt, {{"Безнал", -50000}}},
        {"Бонусы + долг", 0, 0, {}},
    };
    for (const Case& c : cases) {
        Receipt sold = receipt(112, QString::fromUtf8(c.payment), 50000);
        sold.payCash = c.payCash;
        sold.payCard = c.payCard;
        // 8 is the id for the first transaction, and the following ones count up from it. The last
        // argument names the account for the card part; the cash box's name is not passed in.
        const QList<TxItem> txs = refundTransactions(sold, 8, now, QStringLiteral("Безнал"));
        // This has to stop the test on a mismatch, because the loop below uses the same index for
        // both lists.
        ASSERT_EQ(txs.size(), c.expenses.size()) << c.payment;
        for (qsizetype i = 0; i < txs.size(); ++i) {
            const TxItem& tx = txs.at(i);
            EXPECT_EQ(tx.account, c.expenses.at(i).first) << c.payment;
            EXPECT_EQ(tx.amount, c.expenses.at(i).second) << c.payment;
            EXPECT_EQ(tx.id, 8 + i);
            EXPECT_EQ(tx.date, QStringLiteral("15.05 09:07"));
            EXPECT_EQ(tx.type, QStringLiteral("расход"));
            EXPECT_EQ(tx.category, QStringLiteral("Продажи"));
            EXPECT_EQ(tx.comment, QStringLiteral("Возврат по чеку №112"));
        }
    }
}

class OrdersRefundTest : public SheetsFixture {};

TEST_F(OrdersRefundTest, ARefundIsRecordedOnceAndStoredWhileBound)
{
    bind();
    Receipt mixed = receipt(112, "Наличные 30 000 + Карточка 20 000", 50000);
    mixed.payCash = 30000;
    mixed.payCard = 20000;
    // The document id must equal the last part of the path the receipt is stored under, since the
    // refund below looks the receipt up by it.
    mixed.docId = QStringLiteral("r112");
    put("cafes/" + kVenue + "/receipts/r112", receiptToMap(mixed));
    put("cafes/" + kVenue + "/accounts/1", accountToMap({1, "Денежный ящик", "Наличные", 100000}));
    // The stored documents reach the state asynchronously. Refunding before both have arrived
    // would find no receipt or no cash box to take the money from.
    ASSERT_TRUE(testsupport::waitUntil([this] { return state->receipts.size() == 1 && cashBox(); }));
    ASSERT_EQ(cashBox()->balance, 100000);

    const std::optional<QList<TxItem>> txs = refundReceipt(*state, QStringLiteral("r112"));
    ASSERT_TRUE(txs.has_value());
    ASSERT_EQ(txs->size(), 2);
    EXPECT_EQ(txs->at(0).account, QStringLiteral("Денежный ящик"));
    EXPECT_EQ(txs->at(0).amount, -30000);
    EXPECT_EQ(txs->at(1).account, QStringLiteral("Расчетный счет"));
    EXPECT_EQ(txs->at(1).amount, -20000);
    EXPECT_EQ(cashBox()->balance, 70000);  // refundSale moved the balances; the records move none
    // The records are written to the store asynchronously too, so the test waits for both before
    // adding them up.
    ASSERT_TRUE(testsupport::waitUntil([this] { return venueCollection("transactions").size() == 2; }));
    // Adds the amounts up instead of comparing them one by one, so the order in which the store
    // returns the documents does not matter: -30000 and -20000 make -50000.
    qint64 booked = 0;
    for (const QVariantMap& stored : venueCollection("transactions"))
        booked += stored.value("amount").toLongLong();
    EXPECT_EQ(booked, -50000);
    ASSERT_TRUE(testsupport::waitUntil([this] { return venueDoc("receipts/r112").value("status") == kRefunded; }));

    settle();
    // The refusal is an empty optional, which a caller can tell from a refund that succeeded with
    // an empty list of expenses.
    EXPECT_FALSE(refundReceipt(*state, QStringLiteral("r112")).has_value());  // refunded already
    EXPECT_FALSE(refundReceipt(*state, QStringLiteral("r999")).has_value());  // no such receipt
    // Gives a wrongly written third record the time to arrive; counting at once could miss it.
    settle();
    EXPECT_EQ(venueCollection("transactions").size(), 2);
}

class OrdersScreenTest : public SheetsFixture {
protected:
    // Opens the page on tab 1, the archive; tab 0 holds the open orders. The events are drained so
    // that the page is laid out before a test looks for its widgets.
    OrdersScreen* openPage(KassaController& kassa)
    {
        auto* page = new OrdersScreen(kassa, 1, nullptr, printing);
        navigator->push(page);
        testsupport::drainEvents();
        return page;
    }
    // The archive's list, a model and a view; null on the orders tab.
    static QAbstractItemView* list(OrdersScreen* page)
    {
        testsupport::drainEvents();  // rebuilt widgets show from the event loop
        for (QAbstractItemView* view : page->findChildren<QAbstractItemView*>(QStringLiteral("receiptRows")))
            if (!view->isHidden())
                return view;
        return nullptr;
    }
    // Reads the row names from the model's accessible text, not from what is painted, so rows
    // scrolled out of sight are included. The result is also empty when no list is on show.
    static QStringList rows(OrdersScreen* page)
    {
        QStringList out;
        if (QAbstractItemView* view = list(page))
            for (int row = 0; row < view->model()->rowCount(); ++row)
                out.append(view->model()->index(row, 0).data(Qt::AccessibleTextRole).toString());
        return out;
    }
    // Clicks the row with that name where the view shows it; false when there is none.
    static bool tapRow(OrdersScreen* page, const QString& name)
    {
        QAbstractItemView* view = list(page);
        const int row = rows(page).indexOf(name);
        if (!view || row < 0)
            return false;
        const QModelIndex index = view->model()->index(row, 0);
        // The row has to be scrolled into view first, because visualRect gives a place that can be
        // clicked only for a row inside the viewport.
        view->scrollTo(index);
        // An item view receives its mouse events through its viewport, so the click goes there and
        // not to the view itself.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        testsupport::drainEvents();
        return true;
    }
    QString countLine(OrdersScreen* page) const
    {
        for (QLabel* l : page->findChildren<QLabel*>(QStringLiteral("countLine")))
            if (!l->isHidden())
                return l->text();
        return {};
    }
};

TEST_F(OrdersScreenTest, RefundAMixedReceiptFromTheArchive)
{
    KassaController& kassa = makeController();
    state->receipts = kArchive;
    // Gives receipt 112 its stored split before the page opens, so that the refund has a cash part
    // and a card part to book.
    Receipt& mixed = state->receipts[1];
    mixed.payCash = 30000;
    mixed.payCard = 20000;
    OrdersScreen* page = openPage(kassa);
    EXPECT_EQ(page->tab(), 1);
    EXPECT_EQ(rows(page).size(), 6);
    EXPECT_EQ(countLine(page), QStringLiteral("Показано 6 из 6 чеков за сегодня"));
    const QString folder = QStringLiteral(TEST_OUTPUT_DIR) + QStringLiteral("/screens");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(window->grab().save(folder + QStringLiteral("/orders_archive.png")));
    ASSERT_TRUE(tap(page, QStringLiteral("Наличными")));
    EXPECT_EQ(rows(page), (QStringList{"№120", "№112"}));
    ASSERT_TRUE(tap(page, QStringLiteral("Карточкой")));
    EXPECT_EQ(rows(page), (QStringList{"№112", "№40", "№12"}));
    EXPECT_EQ(countLine(page), QStringLiteral("Показано 3 из 6 чеков за сегодня"));

    ASSERT_TRUE(tapRow(page, QStringLiteral("№112")));
    ModalRoute* detail = topRoute();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(valueOf(detail, QStringLiteral("Оплата")), QStringLiteral("Наличные 30 000 + Карточка 20 000"));
    EXPECT_EQ(valueOf(detail, QStringLiteral("ИТОГО")), sum(50000));
    ASSERT_TRUE(tap(detail, QStringLiteral("↩️ Возврат")));
    ModalRoute* confirm = topRoute();
    // The confirmation takes the place of the receipt's details: one route is open, not two on top
    // of each other.
    ASSERT_NE(confirm->findChild<QWidget*>(QStringLiteral("refundConfirm")), nullptr);
    EXPECT_EQ(openRoutes(), 1);
    EXPECT_TRUE(texts(confirm).contains(QStringLiteral("Чек №112 на ") + sum(50000) +
                                        QStringLiteral(" будет проведён как возврат. Выручка и статистика уменьшатся.")));
    ASSERT_TRUE(tap(confirm, QStringLiteral("Оформить возврат")));

    EXPECT_EQ(state->receipts[1].status, kRefunded);
    // One expense per money tender the sale took: the cash part on the cash box, the card part
    // on the non-cash account.
    ASSERT_EQ(state->transactions.size(), 2);
    // Totals per account make the check independent of the order of the transactions. Two keys
    // mean that the card part went to an account other than the cash box.
    QMap<QString, qint64> expenses;
    for (const TxItem& tx : state->transactions)
        expenses[tx.account] += tx.amount;
    EXPECT_EQ(expenses.value(QStringLiteral("Денежный ящик")), -30000);
    EXPECT_EQ(expenses.size(), 2);
    // The balance goes below zero: the cash box starts this test at 0 and only the cash part is
    // taken from it.
    EXPECT_EQ(cashBox()->balance, -30000);
    EXPECT_EQ(toastText(), QStringLiteral("Возврат по чеку №112 оформлен"));
    EXPECT_EQ(rows(page), (QStringList{"№40", "№12"}));  // it dropped out of the card filter
    ASSERT_TRUE(tap(page, QStringLiteral("Возвраты")));
    EXPECT_EQ(rows(page), (QStringList{"№112", "№9"}));

    ASSERT_TRUE(tapRow(page, QStringLiteral("№112")));
    // A refunded receipt offers no second refund, although its details still open from the refunds
    // filter.
    EXPECT_EQ(button(topRoute(), QStringLiteral("↩️ Возврат")), nullptr);
    // A copy goes to the loopback printer and the toast reports what happened.
    printerService->savePrinter(QStringLiteral("127.0.0.1"), 80);
    ASSERT_TRUE(tap(topRoute(), QStringLiteral("🧾 Показать чек")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return toastText() == QStringLiteral("Чек напечатан 🖨"); }))
        << toastText().toStdString();
    // Waits until the connection is closed, since only then are all the bytes there to compare.
    ASSERT_TRUE(testsupport::waitUntil([&] { return printer.connections().size() == 1 && printer.connections()[0]->closed; }));
    // The expected bytes are built from the receipt as it stands now, already refunded, at the
    // same width of 80 that was saved for the printer.
    EXPECT_EQ(printer.connections()[0]->bytes, buildReceiptBytes(archivedReceipt(state->receipts[1], *state), 80));
    EXPECT_EQ(openRoutes(), 0);

    // A printer that does not answer is reported as such, never as printed.
    printer.server().close();
    ASSERT_TRUE(tapRow(page, QStringLiteral("№112")));
    ASSERT_TRUE(tap(topRoute(), QStringLiteral("🧾 Показать чек")));
    // The longer limit leaves time for the connection attempt to fail before the toast appears.
    ASSERT_TRUE(testsupport::waitUntil([&] { return toastText().startsWith(QStringLiteral("Ошибка печати: ")); }, 20000))
        << toastText().toStdString();
    EXPECT_EQ(openRoutes(), 0);
}

TEST_F(OrdersScreenTest, SearchTabsAndTheTodayChip)
{
    KassaController& kassa = makeController();
    state->receipts = kArchive;
    OrdersScreen* page = openPage(kassa);
    auto* search = page->findChild<QLineEdit*>(QStringLiteral("search"));
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->placeholderText(), QStringLiteral("Поиск по № чека…"));
    QTest::keyClicks(search, QStringLiteral("12"));
    EXPECT_EQ(rows(page), (QStringList{"№120", "№112", "№12"}));
    testsupport::drainEvents();
    testsupport::expectKitTextField(window.get(), search);  // rounded, padded, as every text field

    ASSERT_TRUE(tap(page, QStringLiteral("Сегодня ▾")));
    // The chip only explains itself with a toast. The query typed before it stays in force, so
    // three rows remain.
    EXPECT_EQ(toastText(), QStringLiteral("Показаны чеки за сегодня — история по дням в «Ещё → Статистика»"));
    EXPECT_EQ(rows(page).size(), 3);

    ASSERT_TRUE(tap(page, QStringLiteral("Заказы")));
    EXPECT_EQ(page->tab(), 0);
    // Changing tabs clears the query, which is why the archive shows all six receipts again on
    // return.
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_EQ(search->placeholderText(), QStringLiteral("Поиск по заказам…"));
    EXPECT_TRUE(texts(page).contains(QStringLiteral("Нет открытых заказов")));
    EXPECT_TRUE(rows(page).isEmpty());
    ASSERT_TRUE(tap(page, QStringLiteral("Архив чеков")));
    EXPECT_EQ(rows(page).size(), 6);
}

TEST_F(OrdersScreenTest, NewOrderLeavesWithAFreshActiveCheck)
{
    KassaController& kassa = makeController();
    OrdersScreen* page = openPage(kassa);
    EXPECT_EQ(navigator->depth(), 2);
    ASSERT_TRUE(tap(page, QStringLiteral("＋ Новый заказ")));
    EXPECT_EQ(navigator->depth(), 1);
    // The first check is kept and a second one is added, so the new order has number 2 and becomes
    // the active check.
    EXPECT_EQ(kassa.checks().size(), 2);
    EXPECT_EQ(kassa.activeCheck().number, 2);
    EXPECT_TRUE(kassa.activeCheck().lines.isEmpty());
    EXPECT_EQ(toastText(), QStringLiteral("Создан чек №2"));
}

}  // namespace
