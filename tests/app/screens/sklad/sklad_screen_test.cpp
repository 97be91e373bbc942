// The stock page on a bound venue: the balance, a supply with a partial payment, an inventory
// with a shortage and a write-off of more than the stock, each checked in the stored documents.

#include "tests/app/screens/sklad/sklad_fixture.h"

#include "app/screens/sklad/supply_form.h"
#include "app/widgets/chips.h"
#include "app/widgets/dropdown.h"
#include "app/widgets/page_title_bar.h"

// The fixture holds three ingredients, rice, onion and beef, and no goods. Several tests below
// rely on those amounts, so changing the fixture shifts the expected sums here and in them.
TEST_F(SkladFixture, BalanceShowsWorthLowStockAndFilters)
{
    // 10 × 1 500 + 2 × 4 000 + 3 × 90 000
    EXPECT_EQ(labelText(page, "stockWorth"), QStringLiteral("293 000"));
    // The onion is the one counted: its 2 kg lies below its limit, and the same row must survive
    // the low filter further down.
    EXPECT_EQ(labelText(page, "lowWarningText"), QStringLiteral("1 позиция ниже лимита — пополните запасы"));
    QWidget* onion = button(page, QStringLiteral("Лук репчатый"));
    ASSERT_NE(onion, nullptr);
    EXPECT_EQ(onion->findChild<QLabel*>("quantity")->text(), QStringLiteral("2 кг"));
    shot("balance");

    ASSERT_TRUE(tap(page, QStringLiteral("\u26A0 Ниже лимита")));
    EXPECT_EQ(page->filter(), QStringLiteral("low"));
    // button() gives null when nothing on the page carries the text, so this pair shows that the
    // filter drops rice and keeps the onion.
    EXPECT_EQ(button(page, QStringLiteral("Рис лазер")), nullptr);
    EXPECT_NE(button(page, QStringLiteral("Лук репчатый")), nullptr);
    // Tapping the goods chip sets the filter to "prod". With no goods in the fixture the list
    // shows its empty text, and the same "prod" is looked for again after the tab change.
    ASSERT_TRUE(tap(page, QStringLiteral("Товары")));
    EXPECT_TRUE(texts(page).contains(QStringLiteral("Здесь пусто")));

    // Switching tabs keeps the filter; the back control leaves the page.
    ASSERT_TRUE(tap(page, QStringLiteral("Поставки")));
    EXPECT_EQ(page->tab(), QStringLiteral("supplies"));
    EXPECT_TRUE(texts(page).contains(QStringLiteral("Поставок пока нет")));
    EXPECT_EQ(page->filter(), QStringLiteral("prod"));
    ASSERT_TRUE(PageTitleBar::closePageOf(page));
}

// Follows one supply from typed text to stored documents. The lines are 2.5 × 12 000 = 30 000 and
// 5 × 4 000 = 20 000, so the total is 50 000; paying 20 000 leaves a debt of 30 000. Stock,
// account and supplier must all agree with those figures.
TEST_F(SkladFixture, SupplyWithPartialPaymentRaisesStockChargesTheAccountAndBooksTheDebt)
{
    ASSERT_TRUE(tap(page, QStringLiteral("Поставки")));
    ASSERT_TRUE(tap(page, QStringLiteral("＋")));
    ModalRoute* form = sheet();
    ASSERT_NE(form, nullptr);
    // Field names end in the row index, not the ingredient id. Row 0 is left on its preselected
    // ingredient, which the stock check below shows to be ingredient 1.
    type(form, "qty_0", "2,5");
    type(form, "price_0", "12000");
    EXPECT_EQ(labelText(form, "sum_0"), QStringLiteral("30 000"));
    ASSERT_TRUE(tap(form, QStringLiteral("Добавить позицию")));
    // The second row has to be moved to the onion by its full label, unit included. Events are
    // drained after the pick so that work it queued has run before the row's fields are filled.
    ASSERT_TRUE(form->findChild<Dropdown*>("ingredient_1")->pick(QStringLiteral("Лук репчатый (кг)")));
    testsupport::drainEvents();
    type(form, "qty_1", "5");
    type(form, "price_1", "4000");
    EXPECT_EQ(labelText(form, "supplyTotal"), QStringLiteral("50 000\u00A0сум"));
    // This notice is for a supply with no payment, so it is checked before the payment row is
    // added.
    EXPECT_TRUE(texts(form).contains(QStringLiteral("Без платежа поставка сохранится как долг поставщику")));
    ASSERT_TRUE(tap(form, QStringLiteral("Добавить платёж")));
    type(form, "pay_0", "20000");
    EXPECT_EQ(form->findChild<StatusBadge*>("supplyBadge")->label(), QStringLiteral("Долг 30 000"));
    shot("supply_form");

    // A number that is not one is refused with the field's error and nothing is saved.
    const struct {
        const char* field;
        const char* text;
        QString error;
    } bad[] = {
        {"price_1", "-4000", QStringLiteral("Цена «Лук репчатый»: введите число не меньше 0")},
        {"price_1", "abc4000", QStringLiteral("Цена «Лук репчатый»: введите число")},
        {"pay_0", "1e999", QStringLiteral("Сумма платежа: введите число")},
    };
    // Both fields are set back to good values before the bad one is typed. Otherwise the bad price
    // of an earlier round would still be there in the payment case, and the toast could name the
    // wrong field.
    for (const auto& c : bad) {
        type(form, "price_1", "4000");
        type(form, "pay_0", "20000");
        type(form, c.field, c.text);
        ASSERT_TRUE(tap(form, QStringLiteral("Сохранить")));
        EXPECT_EQ(toastText(), c.error);
        // A refusal must leave the form usable as well as store nothing: the next round types into
        // the same form.
        EXPECT_TRUE(state->supplies.isEmpty());
    }
    // The last round left "1e999" in the payment, so good values are typed again before the save
    // that must succeed.
    type(form, "price_1", "4000");
    type(form, "pay_0", "20000");

    ASSERT_TRUE(tap(form, QStringLiteral("Сохранить")));
    EXPECT_EQ(toastText(), QStringLiteral("Поставка №1 сохранена — остатки увеличены"));
    // The toast is read right after the tap, the stored documents only after settle().
    settle();
    const QVariantMap supply = venueDoc("supplies/1");
    EXPECT_EQ(supply.value("sum").toLongLong(), 50000);
    EXPECT_EQ(supply.value("debt").toLongLong(), 30000);
    EXPECT_EQ(supply.value("supplier").toString(), QStringLiteral("Агро Базар"));
    // The positions are stored as one line of text, with a decimal comma and no trailing zeros,
    // and the page shows the same text in its list.
    EXPECT_EQ(supply.value("items").toString(), QStringLiteral("Рис лазер ×2,5, Лук репчатый ×5"));
    // Stock grows by the supplied amounts: 10 + 2.5 = 12.5 for rice and 2 + 5 = 7 for the onion.
    EXPECT_DOUBLE_EQ(venueDoc("ingredients/1").value("stock").toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(venueDoc("ingredients/2").value("stock").toDouble(), 7.0);
    // Only the 20 000 paid leaves the account, not the 50 000 total.
    EXPECT_EQ(venueDoc("accounts/1").value("balance").toLongLong(), 980000);
    // The unpaid part is added to what was already owed: 5 000 + 30 000 = 35 000.
    EXPECT_EQ(venueDoc("suppliers/1").value("debt").toLongLong(), 35000);
    EXPECT_TRUE(texts(page).contains(QStringLiteral("Рис лазер ×2,5, Лук репчатый ×5")));
}

// The account disappears between choosing it and saving. The save has to check it against the
// current accounts, not against those known when the payment row was added.
TEST_F(SkladFixture, SupplyPaidFromAnAccountThatIsGoneIsRefused)
{
    showSupplyForm(page, *state);
    ModalRoute* form = sheet();
    ASSERT_NE(form, nullptr);
    type(form, "qty_0", "1");
    type(form, "price_0", "1000");
    ASSERT_TRUE(tap(form, QStringLiteral("Добавить платёж")));
    type(form, "pay_0", "1000");
    // The removal comes after the payment row is filled, so the row already refers to this account
    // and its name can still appear in the refusal.
    remove("cafes/" + kVenue + "/accounts/1");
    settle();
    // Confirms that the removal has reached the state. Without this the save could run while the
    // account is still listed, and the test would check something else.
    ASSERT_TRUE(state->accounts.isEmpty());
    ASSERT_TRUE(tap(form, QStringLiteral("Сохранить")));
    EXPECT_EQ(toastText(), QStringLiteral("Счёт «Расчётный счёт» удалён — выберите другой счёт"));
    EXPECT_TRUE(state->supplies.isEmpty());
    // The supplier's debt stays at its starting 5 000, so the refused save left no partial booking
    // behind.
    EXPECT_EQ(venueDoc("suppliers/1").value("debt").toLongLong(), 5000);
}

// A supplier renamed elsewhere while the supply form is open: the form shows the supplier it
// books to, marked as no longer in the list, never another supplier of the list.
TEST_F(SkladFixture, ASupplyWhoseSupplierWasRenamedShowsTheOneItBooksTo)
{
    const QString suppliers = "cafes/" + kVenue + "/suppliers/";
    // Writes supplier 2 under the given name. The first call adds it; the second uses the same id,
    // so it is a rename and not a third supplier.
    const auto supplier = [&](const QString& name) {
        put(suppliers + "2", {{"id", 2}, {"name", name}, {"phone", ""}, {"suppliesCount", 0}, {"suppliesSum", 0}, {"debt", 0}});
        settle();
    };
    // The form can redraw itself, so more than one box of this name may be found; the visible one
    // is what the user sees.
    const auto shownSupplier = [](QWidget* form) {
        for (Dropdown* box : form->findChildren<Dropdown*>("supplySupplier"))
            if (box->isVisible())
                return box;
        // The cast keeps both returns of one type. A bare nullptr would have a different type from
        // box, and the lambda's return type could not be deduced.
        return static_cast<Dropdown*>(nullptr);
    };
    supplier(QStringLiteral("Бахор"));
    showSupplyForm(page, *state);
    ModalRoute* form = sheet();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(shownSupplier(form)->pick(QStringLiteral("Бахор")));
    testsupport::drainEvents();
    // The rename comes after the pick, so the form still holds the old name while the list has
    // only the new one.
    supplier(QStringLiteral("Бахор Фрукт"));
    type(form, "qty_0", "1");
    type(form, "price_0", "1000");
    ASSERT_TRUE(tap(form, QStringLiteral("Добавить платёж")));  // the form draws itself anew
    // The old name stays on display with the mark. Falling back to the first entry would show a
    // supplier the user did not pick.
    EXPECT_EQ(shownSupplier(form)->currentText(), QStringLiteral("Бахор — нет в списке"));

    ASSERT_TRUE(tap(form, QStringLiteral("Сохранить")));
    settle();
    // The booking goes by the supplier's identity, so the record gets the current name although
    // the form showed the old one.
    EXPECT_EQ(venueDoc("supplies/1").value("supplier").toString(), QStringLiteral("Бахор Фрукт"));
    // The added payment row was left without an amount and pays nothing, so the whole 1 × 1 000
    // becomes debt of supplier 2.
    EXPECT_EQ(venueDoc("suppliers/2").value("debt").toLongLong(), 1000);
    EXPECT_EQ(venueDoc("suppliers/1").value("debt").toLongLong(), 5000) << "the first supplier of the list is untouched";
}

// The form is opened on a supplier owing 5 000, and the stored debt changes under it. Saving must
// not write back the figures the form was opened with.
TEST_F(SkladFixture, SupplierEditWritesOnlyNameAndPhoneOverACurrentDebt)
{
    ASSERT_TRUE(tap(page, QStringLiteral("Поставщики")));
    ASSERT_TRUE(tap(page, QStringLiteral("Агро Базар")));
    ModalRoute* form = sheet();
    ASSERT_NE(form, nullptr);
    // Another register books a supply debt meanwhile.
    put("cafes/" + kVenue + "/suppliers/1", {{"id", 1}, {"name", "Агро Базар"}, {"phone", "+998 90 111 22 33"},
                                             {"suppliesCount", 3}, {"suppliesSum", 400000}, {"debt", 105000}});
    // The newer document has to arrive while the form is still open; that overlap is the case
    // under test.
    settle();
    typeField(form, "supplierName", "  Агро Базар Юнусабад ");
    ASSERT_TRUE(tap(form, QStringLiteral("Сохранить")));
    EXPECT_EQ(toastText(), QStringLiteral("Поставщик сохранён"));
    settle();
    const QVariantMap stored = venueDoc("suppliers/1");
    // The spaces around the typed name are trimmed before it is stored.
    EXPECT_EQ(stored.value("name").toString(), QStringLiteral("Агро Базар Юнусабад"));
    // A save of the whole supplier as first loaded would put the debt back to 5 000 and lose the
    // other register's booking.
    EXPECT_EQ(stored.value("debt").toLongLong(), 105000);
    EXPECT_EQ(stored.value("suppliesCount").toLongLong(), 3);
}

// Takes one inventory through its whole life: counted, saved as a draft, reopened with its counts,
// then posted under the same id. Only posting may move the stock.
TEST_F(SkladFixture, InventoryWithAShortagePostsTheCountsAndADraftComesBackWithThem)
{
    // An earlier inventory with id 5 makes the new one number 6, the largest id plus one.
    put("cafes/" + kVenue + "/inventories/5", {{"id", 5}, {"storage", "Основной склад"}, {"date", "01.05"}, {"type", "Полная"},
                                               {"result", 0}, {"status", "Проведена"}});
    settle();
    ASSERT_TRUE(tap(page, QStringLiteral("Инвентаризации")));
    ASSERT_TRUE(tap(page, QStringLiteral("＋")));
    ModalRoute* form = sheet();
    ASSERT_NE(form, nullptr);
    type(form, "count_1", "8,5");
    // 8.5 counted against 10 in the books is −1.5, and at 1 500 per kg that is −2 250. The
    // expected text uses the minus sign U+2212, not a hyphen.
    EXPECT_EQ(labelText(form, "difference_1"), QStringLiteral("\u22121,5"));
    EXPECT_EQ(labelText(form, "inventoryTotal"), QStringLiteral("Недостача 2 250\u00A0сум"));
    shot("inventory");
    ASSERT_TRUE(tap(form, QStringLiteral("Черновик")));
    EXPECT_EQ(toastText(), QStringLiteral("Инвентаризация сохранена как черновик"));
    settle();
    EXPECT_EQ(venueDoc("inventories/6").value("status").toString(), QStringLiteral("Черновик"));
    // The draft has stored its count, yet the stock still reads 10.
    EXPECT_DOUBLE_EQ(venueDoc("ingredients/1").value("stock").toDouble(), 10.0);

    // Reopening the draft brings its counts back; posting replaces it.
    ASSERT_TRUE(tap(page, QStringLiteral("Инвентаризация №6")));
    form = sheet();
    ASSERT_NE(form, nullptr);
    // The count returns as it was typed, comma included, so it can be edited further.
    EXPECT_EQ(form->findChild<QLineEdit*>("count_1")->text(), QStringLiteral("8,5"));
    type(form, "count_2", "inf");
    ASSERT_TRUE(tap(form, QStringLiteral("Провести")));
    EXPECT_EQ(toastText(), QStringLiteral("Факт «Лук репчатый»: введите число"));
    // An empty field means not counted, which differs from a count of 0: the onion keeps its 2 kg
    // below instead of dropping to nothing.
    type(form, "count_2", "");
    ASSERT_TRUE(tap(form, QStringLiteral("Провести")));
    EXPECT_EQ(toastText(), QStringLiteral("Инвентаризация проведена — остатки скорректированы"));
    settle();
    const QVariantMap posted = venueDoc("inventories/6");
    EXPECT_EQ(posted.value("status").toString(), QStringLiteral("Проведена"));
    EXPECT_EQ(posted.value("result").toLongLong(), -2250);
    EXPECT_DOUBLE_EQ(venueDoc("ingredients/1").value("stock").toDouble(), 8.5);
    EXPECT_DOUBLE_EQ(venueDoc("ingredients/2").value("stock").toDouble(), 2.0);
    // Inventories 5 and 6 only: posting replaced the draft and did not add a third record.
    EXPECT_EQ(state->inventories.size(), 2);
}

// Stock is limited at zero, but the record keeps what was entered. Beef has 3 kg, 5 are written
// off, and the record says 5.
TEST_F(SkladFixture, WriteOffOfMoreThanTheStockStopsAtZeroAndKeepsTheRecord)
{
    ASSERT_TRUE(tap(page, QStringLiteral("Списания")));
    ASSERT_TRUE(tap(page, QStringLiteral("＋")));
    ModalRoute* form = sheet();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->findChild<Dropdown*>("writeOffIngredient")->pick(QStringLiteral("Говядина")));
    testsupport::drainEvents();
    // The first attempt is made with no quantity. It must be refused and leave the sheet open,
    // since the same form is filled in and sent afterwards.
    ASSERT_TRUE(tap(form, QStringLiteral("Списать")));
    EXPECT_EQ(toastText(), QStringLiteral("Введите количество"));
    ASSERT_TRUE(tap(form, QStringLiteral("Бой")));
    typeField(form, "writeOffQty", "5");
    ASSERT_TRUE(tap(form, QStringLiteral("Списать")));
    EXPECT_EQ(toastText(), QStringLiteral("Списание сохранено — остатки уменьшены"));
    settle();
    EXPECT_DOUBLE_EQ(venueDoc("ingredients/3").value("stock").toDouble(), 0.0);
    const auto wastes = venueCollection("wastes");
    // Exactly one record, so the refused first attempt stored nothing.
    ASSERT_EQ(wastes.size(), 1);
    const QVariantMap waste = wastes.first();
    EXPECT_EQ(waste.value("items").toString(), QStringLiteral("Говядина ×5"));
    // The loss is valued on the entered quantity, 5 × 90 000 = 450 000, not on the 3 kg that were
    // there.
    EXPECT_EQ(waste.value("sum").toLongLong(), 450000);
    EXPECT_EQ(waste.value("reason").toString(), QStringLiteral("Бой"));
    EXPECT_TRUE(texts(page).contains(QStringLiteral("Говядина ×5")));
}

// The recipe asks for 6 kg of beef to give 4 kg, but there are only 3 kg. Output shrinks in the
// same ratio, 4 × 3 / 6 = 2, so the onion goes from 2 to 4.
TEST_F(SkladFixture, ProcessingFromAShortSourceMakesNothingFromNothing)
{
    ASSERT_TRUE(tap(page, QStringLiteral("Переработки")));
    ASSERT_TRUE(tap(page, QStringLiteral("＋")));
    ModalRoute* form = sheet();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->findChild<Dropdown*>("processingSource")->pick(QStringLiteral("Говядина")));
    testsupport::drainEvents();
    ASSERT_TRUE(form->findChild<Dropdown*>("processingTarget")->pick(QStringLiteral("Лук репчатый")));
    testsupport::drainEvents();
    typeField(form, "processingInput", "6");
    typeField(form, "processingOutput", "4");
    ASSERT_TRUE(tap(form, QStringLiteral("Переработать")));
    EXPECT_EQ(toastText(), QStringLiteral("Переработка проведена: «Говядина» было только 3 кг — получено 2 кг"));
    settle();
    EXPECT_DOUBLE_EQ(venueDoc("ingredients/3").value("stock").toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(venueDoc("ingredients/2").value("stock").toDouble(), 4.0);
    const auto processings = venueCollection("processings");
    ASSERT_EQ(processings.size(), 1);
    // Unlike a write-off, the processing record holds the amounts really moved, 3 and 2, not the 6
    // and 4 typed in.
    EXPECT_DOUBLE_EQ(processings.first().value("fromQty").toDouble(), 3.0);
    EXPECT_DOUBLE_EQ(processings.first().value("toQty").toDouble(), 2.0);
}

TEST_F(SkladFixture, NewGoodsWithoutCategoriesAndANewStorage)
{
    ASSERT_TRUE(tap(page, QStringLiteral("＋")));
    // On the balance tab the plus opens a sheet of choices first. sheet() is asked again after the
    // choice to get the form itself.
    ASSERT_TRUE(tap(sheet(), QStringLiteral("Товар")));
    ModalRoute* form = sheet();
    ASSERT_NE(form, nullptr);
    typeField(form, "itemName", "Сок яблочный 1 л");
    typeField(form, "itemQty", "2");
    typeField(form, "itemPrice", "1500");
    ASSERT_TRUE(tap(form, QStringLiteral("Сохранить")));
    EXPECT_EQ(toastText(), QStringLiteral("Товар добавлен — он на Остатках и в Меню"));
    // The state is read with no settle() in between, so it must already hold the new goods when
    // the tap returns.
    ASSERT_EQ(state->products.size(), 1);
    // With no categories to choose from, the product is saved with category 0 and is not refused.
    EXPECT_EQ(state->products.first().categoryId, 0);
    ASSERT_EQ(page->localGoods().size(), 1);
    // The opening quantity is booked as a supply of its own, 2 × 1 500 = 3 000, under a fixed
    // supplier name.
    ASSERT_EQ(state->supplies.size(), 1);
    EXPECT_EQ(state->supplies.first().sum, 3000);
    EXPECT_EQ(state->supplies.first().supplier, QStringLiteral("Начальные остатки"));
    EXPECT_NE(button(page, QStringLiteral("Сок яблочный 1 л")), nullptr);

    ASSERT_TRUE(tap(page, QStringLiteral("＋")));
    ASSERT_TRUE(tap(sheet(), QStringLiteral("Новый склад")));
    form = sheet();
    typeField(form, "storageName", " Бар ");
    ASSERT_TRUE(tap(form, QStringLiteral("Сохранить")));
    EXPECT_EQ(toastText(), QStringLiteral("Склад «Бар» добавлен"));
    EXPECT_TRUE(state->storageNames().contains(QStringLiteral("Бар")));
}

TEST_F(SkladFixture, StockFormsRefuseANumberThatIsNotOneWithTheFieldsErrorAndSaveNothing)
{
    ASSERT_TRUE(tap(page, QStringLiteral("＋")));
    ASSERT_TRUE(tap(sheet(), QStringLiteral("Ингредиент")));
    ModalRoute* form = sheet();
    ASSERT_NE(form, nullptr);
    typeField(form, "itemName", "Нут");
    const struct {
        const char* field;
        const char* text;
        QString error;
    } cases[] = {
        {"itemQty", "-5", QStringLiteral("Количество: введите число не меньше 0")},
        {"itemPrice", "abc6000", QStringLiteral("Закупка: введите число")},
        {"itemLimit", "1e999", QStringLiteral("Лимит: введите число")},
        {"itemQty", "inf", QStringLiteral("Количество: введите число")},
    };
    // As in the supply form, good values are restored first so that each round has one bad field.
    // The limit is left empty, which is allowed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        typeField(form, "itemQty", "2,5");
        typeField(form, "itemPrice", "1 500");
        typeField(form, "itemLimit", "");
        typeField(form, c.field, c.text);
        ASSERT_TRUE(tap(form, QStringLiteral("Сохранить")));
        EXPECT_EQ(toastText(), c.error);
        // The same sheet must still be open after a refusal, so the user can correct the field.
        EXPECT_EQ(sheet(), form);
        EXPECT_EQ(state->ingredients.size(), 3);
        EXPECT_TRUE(state->supplies.isEmpty());
    }
    // Grouped digits and a decimal comma are what they say.
    typeField(form, "itemQty", "2,5");
    // The last round left "inf" in the quantity, so it had to be retyped; price and limit still
    // hold that round's good values.
    ASSERT_TRUE(tap(form, QStringLiteral("Сохранить")));
    settle();
    ASSERT_EQ(state->ingredients.size(), 4);
    EXPECT_DOUBLE_EQ(state->ingredients.last().stock, 2.5);
    // The price was typed as "1 500", so the space between digit groups must be dropped when it is
    // read.
    EXPECT_EQ(state->ingredients.last().costPerUnit, 1500);

    ASSERT_TRUE(tap(page, QStringLiteral("Списания")));
    ASSERT_TRUE(tap(page, QStringLiteral("＋")));
    form = sheet();
    ASSERT_NE(form, nullptr);
    // The write-off sheet answers words, negative numbers and NaN with one message, where the item
    // form tells them apart.
    for (const char* text : {"abc", "-5", "nan"}) {
        typeField(form, "writeOffQty", text);
        ASSERT_TRUE(tap(form, QStringLiteral("Списать")));
        EXPECT_EQ(toastText(), QStringLiteral("Введите количество")) << text;
    }
    EXPECT_DOUBLE_EQ(ingredient(1).stock, 10.0);
    EXPECT_TRUE(state->wastes.isEmpty());
}

// The open form has to follow stock changes made elsewhere, because posting works out the result
// from the current book stock, not from the stock at opening.
TEST_F(SkladFixture, InventoryRefusesANegativeCountPostsTheStockChangeAtCostAndFollowsALiveSale)
{
    ASSERT_TRUE(tap(page, QStringLiteral("Инвентаризации")));
    ASSERT_TRUE(tap(page, QStringLiteral("＋")));
    ModalRoute* form = sheet();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(labelText(form, "book_1"), QStringLiteral("10"));

    // Another register sells 1 kg while the count goes on: the book stock and the difference move together.
    type(form, "count_1", "8");
    EXPECT_EQ(labelText(form, "difference_1"), QStringLiteral("\u22122"));
    // The state is passed as an argument, not captured: a coroutine keeps its parameters in its
    // own frame, while captures stay in the lambda object. The call takes a change, −1, not a new
    // stock value.
    runToEnd([](AppState& s) -> QCoro::Task<void> { co_await s.repo().adjustIngredientStock(1, -1); }(*state));
    settle();
    ASSERT_DOUBLE_EQ(ingredient(1).stock, 9.0);
    EXPECT_EQ(labelText(form, "book_1"), QStringLiteral("9"));
    // The typed 8 is kept and only the book side moves: 8 − 9 = −1, worth 1 500.
    EXPECT_EQ(labelText(form, "difference_1"), QStringLiteral("\u22121"));
    EXPECT_EQ(labelText(form, "inventoryTotal"), QStringLiteral("Недостача 1 500\u00A0сум"));

    for (const char* bad : {"-2", "abc", "1e999"}) {
        type(form, "count_1", bad);
        ASSERT_TRUE(tap(form, QStringLiteral("Провести")));
        EXPECT_EQ(sheet(), form) << bad;
        EXPECT_TRUE(state->inventories.isEmpty()) << bad;
    }
    // The toast left after the loop belongs to its last text, "1e999"; the negative count has its
    // own wording and is tried separately below.
    EXPECT_EQ(toastText(), QStringLiteral("Факт «Рис лазер»: введите число"));
    type(form, "count_1", "-2");
    ASSERT_TRUE(tap(form, QStringLiteral("Провести")));
    EXPECT_EQ(toastText(), QStringLiteral("Факт «Рис лазер»: введите число не меньше 0"));
    EXPECT_DOUBLE_EQ(ingredient(1).stock, 9.0);

    // Counted empty: the result is the stock change (9 → 0) at cost.
    type(form, "count_1", "0");
    ASSERT_TRUE(tap(form, QStringLiteral("Провести")));
    settle();
    EXPECT_DOUBLE_EQ(venueDoc("ingredients/1").value("stock").toDouble(), 0.0);
    const auto inventories = venueCollection("inventories");
    // One document only: none of the refused attempts was stored.
    ASSERT_EQ(inventories.size(), 1);
    EXPECT_EQ(inventories.first().value("result").toLongLong(), (0 - 9) * 1500);
}
