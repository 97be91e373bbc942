// The narrow register layout: its frame (top bar, tabs, checks dropdown, sync banner), the
// catalogue, the check panel with its sheets, and the halls view with its sheets.
#include "app/register/catalog_selection.h"
#include "app/screens/kassa/fitted_labels.h"
#include "app/screens/kassa/kassa_desktop_controls.h"
#include "app/register/narrow_check_figures.h"
#include "app/screens/kassa/payment_screen.h"
#include "app/utils/format.h"
#include "tests/app/screens/kassa/narrow_register_fixture.h"

namespace {

// Checks the narrow register layout, from the texts of a check to whole sales in the frame,
// catalogue, check panel and halls. The widget tests unlock a narrow window, which starts in the
// halls view, so those that need the catalogue first start a takeaway check or open a table.
// Presses go through widgets, while controller calls prepare lines quickly and must be followed by
// a settle before widgets are read. The view state is held by the screen and the checks by the
// controller, so both can be compared with what is drawn.
CheckLine lineOf(const Product& product, double qty)
{
    CheckLine line;
    line.product = product;
    line.qty = qty;
    line.lineId = newLineId();
    return line;
}

class NarrowFigures : public NarrowRegisterFixture {};

TEST_F(NarrowFigures, CheckSummaryJoinsPlaceUnitsAndClient)
{
    const QDateTime now = state->now();
    // The parts are joined only when present. A dine-in check without a table adds no place, and
    // "Чек пуст" appears only when nothing else does: a client alone replaces it. Units are summed
    // over the lines, so 1.5 and 2 give "3,5 поз." with a decimal comma. Table 99 is not in the
    // state and is shown without its number.
    const struct {
        QString orderType;
        std::optional<qint64> tableId;
        qint64 guests;
        QList<double> quantities;
        bool client;
        QString summary;
    } cases[] = {
        {kTakeaway, std::nullopt, 0, {}, false, QStringLiteral("🥡 Навынос")},
        {kDineIn, std::nullopt, 0, {}, false, QStringLiteral("Чек пуст")},
        {kDineIn, 11, 0, {}, false, QStringLiteral("🍽 Стол 1")},
        {kDineIn, 11, 3, {}, false, QStringLiteral("🍽 Стол 1 · 3 гост.")},
        {kDineIn, 99, 2, {}, false, QStringLiteral("🍽 Стол · 2 гост.")},  // a deleted table
        {kDineIn, std::nullopt, 0, {1.5, 2}, false, QStringLiteral("3,5 поз.")},
        {kTakeaway, std::nullopt, 0, {1, 1}, true, QStringLiteral("🥡 Навынос · 2 поз. · Анна Каримова")},
        {kDineIn, std::nullopt, 0, {}, true, QStringLiteral("Анна Каримова")},
    };
    for (const auto& c : cases) {
        // A new check for each case keeps the table, lines or client of one case from leaking into
        // the next.
        CheckDoc check(1, now);
        check.orderType = c.orderType;
        check.tableId = c.tableId;
        check.guests = c.guests;
        for (double quantity : c.quantities)
            check.lines.append(lineOf(tea, quantity));
        if (c.client)
            check.client = state->clients[0];
        EXPECT_EQ(narrowCheckSummary(check, *state), c.summary) << c.summary.toStdString();
    }
}

TEST_F(NarrowFigures, DropdownRowCountsLinesNotUnits)
{
    CheckDoc check(1, state->now());
    // Two lines holding 3.5 units, so "2 поз." can only be a count of lines. The sum does use the
    // quantities: half of 8000 plus three times 35000 is 109000.
    check.lines = {lineOf(tea, 0.5), lineOf(plov, 3)};
    EXPECT_EQ(narrowCheckRowSubtitle(check, *state), QStringLiteral("2 поз. · ") + sum(4000 + 105000));
}

class NarrowFrame : public NarrowRegisterFixture {};

TEST_F(NarrowFrame, OpensOnTheHallsAndComesBackToTheSameViewAfterLocking)
{
    KassaNarrow* first = unlockNarrow();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(view().hallMode());
    // Visibility is asked relative to the window because the halls widget stays in place when the
    // sale view shows; it is hidden, not deleted.
    EXPECT_TRUE(halls()->isVisibleTo(window.get()));
    EXPECT_TRUE(shownTexts(halls()).contains(QStringLiteral("Анна 🔒")));
    takeaway();
    EXPECT_EQ(kassa().activeCheck().orderType, kTakeaway);
    EXPECT_FALSE(halls()->isVisibleTo(window.get()));
    EXPECT_EQ(labelText(narrow(), QStringLiteral("kassaCashier")), QStringLiteral("Анна"));
    ASSERT_TRUE(press(catalog(), QStringLiteral("Горячие напитки")));
    EXPECT_EQ(view().categoryId(), 1);

    ASSERT_TRUE(press(narrow(), QStringLiteral("Заблокировать")));
    EXPECT_EQ(screen->face(), KassaFace::Pin);
    // Locking destroys the narrow layout, so the pointer from before is dead and everything after
    // unlocking has to be fetched again.
    EXPECT_EQ(narrow(), nullptr);
    unlock();
    ASSERT_NE(narrow(), nullptr);
    EXPECT_FALSE(view().hallMode()) << "back to the catalogue, not to the halls";
    EXPECT_EQ(view().categoryId(), 1);
    // The full text is compared because an elided label may draw a shortened one.
    EXPECT_EQ(shown<ElidedLabel>(catalog(), QStringLiteral("crumb"))->fullText(), QStringLiteral("  ›  Горячие напитки"));
    EXPECT_FALSE(testsupport::productTileNames(catalog()).isEmpty());

    ASSERT_TRUE(press(narrow(), QStringLiteral("Залы")));
    EXPECT_TRUE(view().hallMode());
}

TEST_F(NarrowFrame, DropdownListsTheChecksCreatesOneAndSwallowsTheTapOutside)
{
    unlockNarrow();
    takeaway();
    kassa().addProduct(tea);
    settle();
    ASSERT_TRUE(press(narrow(), QStringLiteral("Чек №1")));
    EXPECT_TRUE(view().checksOpen());
    QList<QAbstractButton*> rows = allShown<QAbstractButton>(narrow(), QStringLiteral("checkRow"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0]->property("active").toBool());
    EXPECT_EQ(labelText(rows[0], QStringLiteral("checkRowSubtitle")), QStringLiteral("1 поз. · ") + sum(8000));
    auto* card = shown(narrow(), QStringLiteral("checksDropdown"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->width(), KassaNarrow::kDropdownWidth);
    QWidget* workArea = shown(narrow(), QStringLiteral("workArea"));
    ASSERT_NE(workArea, nullptr);
    const QPoint areaTop = workArea->mapTo(window.get(), QPoint(0, 0));
    // The left edge is half of the width left over and the top is 4 px down. Both points are
    // mapped to the window first, since the two widgets need not share a parent.
    EXPECT_EQ(card->mapTo(window.get(), QPoint(0, 0)), areaTop + QPoint((workArea->width() - card->width()) / 2, 4))
        << "centred, just under the top of the work area";

    ASSERT_TRUE(press(narrow(), QStringLiteral("Создать новый чек")));
    EXPECT_FALSE(view().checksOpen());
    EXPECT_EQ(kassa().checks().size(), 2);
    // The index counts from zero and the number from one, so the second check is index 1 and
    // number 2.
    EXPECT_EQ(kassa().activeIndex(), 1);
    EXPECT_EQ(kassa().activeCheck().number, 2);
    EXPECT_EQ(toastText(), QStringLiteral("Создан чек №2"));
    EXPECT_EQ(labelText(panel(), QStringLiteral("panelTitle")), QStringLiteral("Чек №2"));

    // A tap on the catalogue while the dropdown is open only closes it.
    ASSERT_TRUE(press(narrow(), QStringLiteral("Чек №2")));
    QWidget* layer = shown(narrow(), QStringLiteral("checksDropdownLayer"));
    ASSERT_NE(layer, nullptr);
    QAbstractButton* tile = shown<QAbstractButton>(catalog(), QStringLiteral("categoryTile"));
    ASSERT_NE(tile, nullptr);
    // The tile and the layer have separate coordinate systems, so the tile's centre goes through
    // global coordinates. The next assertion makes sure the layer really covers that point.
    const QPoint onTile = layer->mapFromGlobal(tile->mapToGlobal(tile->rect().center()));
    ASSERT_TRUE(layer->rect().contains(onTile));
    // QTest sends a click straight to the widget it is given, without finding what lies on top.
    // The test therefore does the lookup itself: the layer's child at that point, or the layer
    // when there is none.
    QWidget* hit = layer->childAt(onTile);
    QTest::mouseClick(hit ? hit : layer, Qt::LeftButton, {}, hit ? hit->mapFrom(layer, onTile) : onTile);
    settle();
    EXPECT_FALSE(view().checksOpen());
    // No category was chosen, so the click did not pass through to the tile under the layer.
    EXPECT_EQ(view().categoryId(), std::nullopt);
}

TEST_F(NarrowFrame, ClientTabTicksAndTheSyncBannerStaysUntilClosed)
{
    unlockNarrow();
    takeaway();
    ASSERT_TRUE(press(narrow(), QStringLiteral("Клиент")));
    ASSERT_NE(narrow()->clientTab(), nullptr);
    EXPECT_FALSE(catalog()->isVisibleTo(window.get()));
    EXPECT_EQ(shown(narrow(), QStringLiteral("clientTick")), nullptr);
    ASSERT_TRUE(press(narrow()->clientTab(), QStringLiteral("Иван")));
    // Choosing a client returns to the first tab and removes the client tab, so the tab's pointer
    // must not be used after this press.
    EXPECT_EQ(view().leftTab(), 0);
    EXPECT_EQ(narrow()->clientTab(), nullptr);
    EXPECT_NE(shown(narrow(), QStringLiteral("clientTick")), nullptr);
    EXPECT_TRUE(catalog()->isVisibleTo(window.get()));

    // The flag is written directly, and the layout learns of it only through the signal emitted
    // next.
    state->saleSyncFailed = true;
    emit state->changed();
    settle();
    ASSERT_NE(shown(narrow(), QStringLiteral("syncFailedBanner")), nullptr);
    // A second, unrelated change must not take the banner away: it depends on the flag, not on the
    // one signal that first showed it.
    emit state->changed();
    settle();
    ASSERT_NE(shown(narrow(), QStringLiteral("syncFailedBanner")), nullptr);
    ASSERT_TRUE(press(narrow(), QStringLiteral("Скрыть предупреждение")));
    // Closing clears the flag in the shared state. Hiding the widget alone would let the next
    // change bring the banner back.
    EXPECT_FALSE(state->saleSyncFailed);
    EXPECT_EQ(shown(narrow(), QStringLiteral("syncFailedBanner")), nullptr);
}

class NarrowCatalogTest : public NarrowRegisterFixture {};

TEST_F(NarrowCatalogTest, CategoriesOtherGroupBadgeAndVariants)
{
    // Shares category 2 with the pilaf and has two variants, so tapping it has to open a choice
    // instead of adding a line at once.
    Product lagman = makeProduct(4, QStringLiteral("Лагман"), 38000);
    lagman.categoryId = 2;
    lagman.modifications = QList<Modification>{{QStringLiteral("Большой")}, {QStringLiteral("Малый")}};
    state->products.append(lagman);
    unlockNarrow();
    takeaway();
    QStringList tiles;
    for (QAbstractButton* b : allShown<QAbstractButton>(catalog(), QStringLiteral("categoryTile")))
        tiles.append(b->accessibleName());
    // The group for products without a category comes last and exists here because the bread has
    // none.
    EXPECT_EQ(tiles, QStringList({QStringLiteral("Горячие напитки"), QStringLiteral("Основные блюда"), QStringLiteral("Прочее")}));
    EXPECT_TRUE(shownTexts(catalog()).contains(QStringLiteral("🫖")));

    ASSERT_TRUE(press(catalog(), QStringLiteral("Прочее")));
    // The group without a category is -1, which differs from no value at all: that one means no
    // category is chosen and the tiles are shown.
    EXPECT_EQ(view().categoryId(), -1);
    EXPECT_EQ(shown<ElidedLabel>(catalog(), QStringLiteral("crumb"))->fullText(), QStringLiteral("  ›  Без категории"));
    ASSERT_TRUE(press(catalog(), QStringLiteral("Лепёшка")));
    ASSERT_TRUE(press(catalog(), QStringLiteral("Все товары")));
    EXPECT_EQ(view().categoryId(), std::nullopt);

    ASSERT_TRUE(press(catalog(), QStringLiteral("Основные блюда")));
    ASSERT_TRUE(press(catalog(), QStringLiteral("Лагман")));
    ModalRoute* sheet = topRoute();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(shownTexts(sheet).contains(QStringLiteral("📦 Лагман")));
    ASSERT_TRUE(press(sheet, QStringLiteral("Малый")));
    EXPECT_EQ(openRoutes(), 0);
    ASSERT_EQ(kassa().activeCheck().lines.size(), 2);
    EXPECT_EQ(kassa().activeCheck().lines[1].modification, QStringLiteral("Малый"));
    // Added through the controller, past the variant sheet, this becomes a third line of the same
    // product but without a variant. The next call brings it down from 1 to 0.5.
    kassa().addProduct(lagman);
    kassa().changeQty(kassa().activeCheck().lines[2].lineId, -0.5);
    settle();
    ProductTileView* grid = testsupport::shownProductTiles(catalog());
    ASSERT_NE(grid, nullptr);
    const QStringList names = testsupport::productTileNames(catalog());
    ASSERT_TRUE(names.contains(QStringLiteral("Лагман")));
    // The tile sums all lines of its product whatever the variant: 1 of "Малый" and 0.5 without
    // one give 1.5.
    EXPECT_DOUBLE_EQ(grid->tiles()[names.indexOf(QStringLiteral("Лагман"))].inCheck, 1.5);
    // This is the whole list of badges: the pilaf next to it is not in the check and gets none,
    // and the bread is in another group.
    EXPECT_EQ(testsupport::productTileBadges(catalog()), QStringList({QStringLiteral("×1,5")}));
}

TEST_F(NarrowCatalogTest, SearchFiltersByNameAndCancelClearsIt)
{
    plov.barcode = QStringLiteral("4780000000001");
    // The state holds its own copies of the products, so changing the fixture's object is not
    // enough; the copy at index 1 has to be replaced.
    state->products[1] = plov;
    state->promotions = {{{QStringLiteral("name"), QStringLiteral("Счастливый час")}, {QStringLiteral("active"), true}}};
    unlockNarrow();
    takeaway();
    ASSERT_TRUE(press(catalog(), QStringLiteral("Горячие напитки")));
    ASSERT_TRUE(press(catalog(), QStringLiteral("Поиск")));
    EXPECT_TRUE(view().searchOpen());
    QLineEdit* field = catalog()->searchField();
    ASSERT_NE(field, nullptr);
    // An upper-case fragment from the middle of the name, and of a product outside the chosen
    // category: one input covers case, position and the category being ignored.
    enterText(field, QStringLiteral("ЛОВ"));
    settle();
    // The same object must still be there; a field rebuilt on each keystroke would lose focus and
    // cursor while the user types.
    EXPECT_EQ(catalog()->searchField(), field) << "the field survives the filtering";
    EXPECT_EQ(view().search(), QStringLiteral("ЛОВ"));
    EXPECT_EQ(testsupport::productTileNames(catalog()), QStringList({QStringLiteral("Плов")}))
        << "search ignores the chosen category";
    enterText(field, QStringLiteral("4780000000001"));
    settle();
    // This is the pilaf's own barcode, set above, so an empty result shows that the search does
    // not look at barcodes.
    EXPECT_TRUE(shownTexts(catalog()).contains(QStringLiteral("Ничего не найдено")));
    enterText(catalog()->searchField(), QStringLiteral("   "));
    settle();
    // The drinks category holds just the tea. Blanks therefore count as no search, not as a text
    // that matches nothing.
    EXPECT_EQ(testsupport::productTileNames(catalog()).size(), 1) << "blanks: the category's products";

    ASSERT_TRUE(press(catalog(), QStringLiteral("Отмена")));
    EXPECT_FALSE(view().searchOpen());
    EXPECT_EQ(view().search(), QString());
    // Cancelling drops the search text but keeps the category chosen before it.
    EXPECT_EQ(view().categoryId(), 1);
    ASSERT_TRUE(press(catalog(), QStringLiteral("Поиск")));
    EXPECT_EQ(catalog()->searchField()->text(), QString());
    ASSERT_TRUE(press(catalog(), QStringLiteral("Отмена")));

    ASSERT_TRUE(press(catalog(), QStringLiteral("Штрих-код")));
    EXPECT_EQ(toastText(), QStringLiteral("Сканер штрих-кодов не подключён"));
    ASSERT_TRUE(press(catalog(), QStringLiteral("Акции")));
    EXPECT_EQ(toastText(), QStringLiteral("Акция «Счастливый час» активна, но к чеку сама не применяется"));
    // With none active the narrow layout points to where its own menu holds marketing.
    state->promotions.clear();
    ASSERT_TRUE(press(catalog(), QStringLiteral("Акции")));
    EXPECT_EQ(toastText(), QStringLiteral("Активных акций нет — создайте в «Ещё → Маркетинг»"));
    // The scanner and promotion buttons only showed messages: neither added a line.
    EXPECT_TRUE(kassa().activeCheck().lines.isEmpty());
}

class NarrowPanel : public NarrowRegisterFixture {
public:
    // Settles and searches again on each call, since a changed check redraws its lines. Rows from
    // an earlier call should not be reused after a change.
    QList<QAbstractButton*> rows()
    {
        settle();
        return allShown<QAbstractButton>(panel(), QStringLiteral("lineRow"));
    }
    // Reads the panel as it stands, so a change made through the controller needs a settle before
    // this call.
    QAbstractButton* payButton() { return shown<QAbstractButton>(panel(), QStringLiteral("payButton")); }
};

TEST_F(NarrowPanel, HeaderFoldsTheBodyWhichShowsLinesClientAndFigures)
{
    state->serviceFeePct = 10;
    unlockNarrow();
    ASSERT_TRUE(press(halls(), QStringLiteral("Стол 1")));
    // The guest count starts at the table's 4 seats, so one step down gives the 3 checked below.
    ASSERT_TRUE(press(topRoute(), QStringLiteral("−1")));
    ASSERT_TRUE(press(topRoute(), QStringLiteral("Открыть стол")));
    EXPECT_EQ(kassa().activeCheck().guests, 3);
    EXPECT_EQ(labelText(panel(), QStringLiteral("panelFold")), QStringLiteral("развернуть ⌃"));
    // The panel starts folded, and its body is not shown at all until the header is pressed.
    EXPECT_EQ(shown(panel(), QStringLiteral("panelBody")), nullptr);
    ASSERT_TRUE(press(panel(), QStringLiteral("развернуть")));
    EXPECT_TRUE(view().panelOpen());
    EXPECT_TRUE(shownTexts(panel()).contains(QStringLiteral("Добавьте блюда из каталога выше")));
    EXPECT_NE(shown(panel(), QStringLiteral("serviceRow")), nullptr) << "a seated check shows the service even at 0";

    kassa().addProduct(plov);
    kassa().addProduct(tea);
    // The client's VIP group brings the 10% discount that the figures below depend on.
    kassa().attachClient(state->clients[0]);
    settle();
    EXPECT_EQ(rows().size(), 2);
    EXPECT_EQ(shown<ElidedLabel>(panel(), QStringLiteral("panelSummary"))->fullText(),
              QStringLiteral("🍽 Стол 1 · 3 гост. · 2 поз. · Анна Каримова"));
    EXPECT_EQ(shown<ElidedLabel>(panel(), QStringLiteral("clientPillText"))->fullText(), QStringLiteral("👤 Анна Каримова · −10%"));
    EXPECT_EQ(labelText(shown(panel(), QStringLiteral("discountRow")), QStringLiteral("value")), QStringLiteral("−") + sum(4300));
    // The service is charged on what is left after the discount: 35000 + 8000 = 43000, less 4300
    // is 38700, and 10% of that is 3870. Taken from the full sum it would be 4300.
    EXPECT_EQ(labelText(shown(panel(), QStringLiteral("serviceRow")), QStringLiteral("value")), QStringLiteral("+") + sum(3870));
    // The button carries the final figure, 43000 - 4300 + 3870 = 42570.
    EXPECT_EQ(labelText(payButton(), QStringLiteral("label")), QStringLiteral("Оплатить ") + sum(43000 - 4300 + 3870));
    // The body has a height limit, so a long check scrolls inside the panel and does not push the
    // catalogue out.
    EXPECT_LE(shown(panel(), QStringLiteral("panelBodyScroll"))->height(), NarrowCheckPanel::kBodyMaxHeight);

    ASSERT_TRUE(press(panel(), QStringLiteral("Открепить клиента")));
    EXPECT_FALSE(kassa().activeCheck().client.has_value());
    EXPECT_EQ(toastText(), QStringLiteral("Клиент откреплён"));
    ASSERT_TRUE(press(panel(), QStringLiteral("свернуть")));
    EXPECT_EQ(shown(panel(), QStringLiteral("panelBody")), nullptr);
}

TEST_F(NarrowPanel, LineSheetStepsAtOnceAndKeepsTheCommentAsTyped)
{
    unlockNarrow();
    // The panel state can be set while the halls are still shown, because it lives in the view
    // state and not in the panel.
    view().setPanelOpen(true);
    takeaway();
    kassa().addProduct(plov);
    // Brings the line from 1 down to 0.5, so the sheet opens on a fraction and a whole step has to
    // keep it: 0.5 + 1 = 1.5.
    kassa().changeQty(kassa().activeCheck().lines[0].lineId, -0.5);
    rows()[0]->click();
    settle();
    ModalRoute* sheet = topRoute();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(labelText(sheet, QStringLiteral("sheetQty")), qty(0.5));
    ASSERT_TRUE(press(sheet, QStringLiteral("+1")));
    // The check has already changed while the sheet is open; "Готово" is not what applies the
    // quantity.
    EXPECT_EQ(kassa().activeCheck().lines[0].qty, 1.5);
    EXPECT_EQ(labelText(sheet, QStringLiteral("sheetQty")), qty(1.5));
    enterText(shown<QLineEdit>(sheet, QStringLiteral("lineComment")), QStringLiteral("   "));
    screenshot(QStringLiteral("compact_line_sheet"));
    ASSERT_TRUE(press(sheet, QStringLiteral("Готово")));
    EXPECT_EQ(openRoutes(), 0);
    EXPECT_EQ(kassa().activeCheck().lines[0].comment, QStringLiteral("   ")) << "blanks are kept as typed";

    rows()[0]->click();
    settle();
    // From 1.5 the two steps give 0.5 and then 0. Reaching zero removes the line and closes its
    // sheet without another press.
    ASSERT_TRUE(press(topRoute(), QStringLiteral("−1")));
    ASSERT_TRUE(press(topRoute(), QStringLiteral("−0,5")));
    EXPECT_EQ(openRoutes(), 0);
    EXPECT_TRUE(kassa().activeCheck().lines.isEmpty());
}

TEST_F(NarrowPanel, CheckMenuCommentClearAndCloseWithoutPay)
{
    unlockNarrow();
    view().setPanelOpen(true);
    takeaway();
    kassa().addProduct(tea);
    settle();
    ASSERT_TRUE(press(panel(), QStringLiteral("⋯")));
    ASSERT_TRUE(press(topRoute(), QStringLiteral("Комментарий к чеку")));
    ModalRoute* sheet = topRoute();
    ASSERT_NE(sheet, nullptr);
    enterText(shown<QLineEdit>(sheet, QStringLiteral("checkCommentInput")), QStringLiteral("  у окна "));
    ASSERT_TRUE(press(sheet, QStringLiteral("Сохранить")));
    // The comment of a check is trimmed when saved, unlike that of a line, which keeps its blanks.
    EXPECT_EQ(kassa().activeCheck().comment, QStringLiteral("у окна"));
    EXPECT_EQ(toastText(), QStringLiteral("Комментарий сохранён"));
    ASSERT_TRUE(press(panel(), QStringLiteral("⋯")));
    ASSERT_TRUE(press(topRoute(), QStringLiteral("Комментарий к чеку")));
    enterText(shown<QLineEdit>(topRoute(), QStringLiteral("checkCommentInput")), QStringLiteral("   "));
    ASSERT_TRUE(press(topRoute(), QStringLiteral("Сохранить")));
    // Blanks alone remove the comment saved before: the field has no value afterwards, not an
    // empty string.
    EXPECT_FALSE(kassa().activeCheck().comment.has_value());

    ASSERT_TRUE(press(panel(), QStringLiteral("⋯")));
    ASSERT_TRUE(press(topRoute(), QStringLiteral("Очистить заказ")));
    EXPECT_TRUE(shownTexts(topRoute()).contains(QStringLiteral("Очистить заказ?")));
    // Clearing asks first, and backing out must leave the line where it was. The menu is then
    // opened again for the confirmed run.
    ASSERT_TRUE(press(topRoute(), QStringLiteral("Отмена")));
    EXPECT_EQ(kassa().activeCheck().lines.size(), 1);
    ASSERT_TRUE(press(panel(), QStringLiteral("⋯")));
    ASSERT_TRUE(press(topRoute(), QStringLiteral("Очистить заказ")));
    ASSERT_TRUE(press(topRoute(), QStringLiteral("Очистить")));
    EXPECT_TRUE(kassa().activeCheck().lines.isEmpty());
    EXPECT_EQ(kassa().activeCheck().orderType, kTakeaway) << "the order type stays";
    EXPECT_EQ(toastText(), QStringLiteral("Заказ очищен"));

    ASSERT_TRUE(press(panel(), QStringLiteral("⋯")));
    ASSERT_TRUE(press(topRoute(), QStringLiteral("Закрыть без оплаты")));
    EXPECT_TRUE(shownTexts(topRoute()).contains(
        QStringLiteral("Чек №1 будет закрыт, позиции не будут оплачены. Действие необратимо.")));
    // The menu item and the confirming button have the same caption. Searching the top route only
    // makes this press reach the confirmation.
    ASSERT_TRUE(press(topRoute(), QStringLiteral("Закрыть без оплаты")));
    EXPECT_EQ(openRoutes(), 0);
    EXPECT_EQ(toastText(), QStringLiteral("Чек №1 закрыт без оплаты"));
    // The controller still has one check after the last one is closed, and the new one is number 1
    // again. Count and number thus look unchanged; the order type is what tells the two apart.
    ASSERT_EQ(kassa().checks().size(), 1);
    EXPECT_EQ(kassa().activeCheck().number, 1);
    EXPECT_NE(kassa().activeCheck().orderType, kTakeaway) << "a fresh check took its place";
}

TEST_F(NarrowPanel, PayButtonRespondsToSomethingToPayAndFadesBelowOneSum)
{
    // This table has no rent in the fixture. The rate gives the check something to pay while it
    // has no lines.
    state->tables[0].hourlyRate = 60000;
    state->askGuests = false;
    unlockNarrow();
    ASSERT_TRUE(press(halls(), QStringLiteral("Стол 1")));
    ASSERT_GT(kassa().activeCheck().dueFor(*state), 0) << "the table's rent";
    EXPECT_FALSE(payButton()->property("faded").toBool());
    // The pre-check wants lines and refuses, although the same check can be paid for its rent
    // right after.
    ASSERT_TRUE(press(panel(), QStringLiteral("Пречек")));
    EXPECT_EQ(toastText(), QStringLiteral("Чек пуст"));
    // The rent alone is something to pay.
    payButton()->click();
    settle();
    ASSERT_NE(qobject_cast<PaymentScreen*>(navigator->top()), nullptr) << "a table's rent can be paid";
    // Leaves the payment screen so that the register is on top again for the second half.
    navigator->pop();
    settle();

    ASSERT_TRUE(press(narrow(), QStringLiteral("Залы")));
    ASSERT_TRUE(press(halls(), QStringLiteral("🥡 Навынос (без стола)")));
    // A price of 0 gives a check that has a line but nothing to pay, the reverse of the table's
    // check above.
    Product gift = makeProduct(9, QStringLiteral("Подарок"), 0);
    kassa().addProduct(gift);
    settle();
    EXPECT_TRUE(payButton()->property("faded").toBool());
    // Opens the dropdown so that the press below has something to close on its way to payment.
    view().setChecksOpen(true);
    settle();
    payButton()->click();
    settle();
    EXPECT_FALSE(view().checksOpen());
    // The faded look does not disable the button: it still leads to the payment screen.
    ASSERT_NE(qobject_cast<PaymentScreen*>(navigator->top()), nullptr);
}

class NarrowHalls : public NarrowRegisterFixture {
public:
    QStringList cardNames()
    {
        settle();
        QStringList names;
        for (QAbstractButton* b : allShown<QAbstractButton>(halls(), QStringLiteral("tableCard")))
            names.append(b->accessibleName());
        return names;
    }
    // Unlike cardNames(), this does not settle, so pending redraws must have run before the call.
    // Null means that the selected hall shows no such card.
    QAbstractButton* card(const QString& name)
    {
        for (QAbstractButton* b : allShown<QAbstractButton>(halls(), QStringLiteral("tableCard")))
            if (b->accessibleName() == name)
                return b;
        return nullptr;
    }
};

TEST_F(NarrowHalls, CardsShowStateAndAnOccupiedTableNeverAsksForGuests)
{
    unlockNarrow();
    // The state has a third table, but it stands on the terrace; only those of the selected hall
    // are listed.
    EXPECT_EQ(cardNames(), QStringList({QStringLiteral("Стол 1"), QStringLiteral("Стол 2")}));
    EXPECT_EQ(labelText(card(QStringLiteral("Стол 2")), QStringLiteral("tableState")), QStringLiteral("свободен"));
    // The table does have a rate of 50000 an hour; the narrow cards leave it out, while the
    // desktop ones show it.
    EXPECT_FALSE(shownTexts(card(QStringLiteral("Стол 2"))).join(' ').contains(QStringLiteral("/ч"))) << "no rent line here";
    ASSERT_TRUE(press(halls(), QStringLiteral("Стол 2")));
    ModalRoute* sheet = topRoute();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(shownTexts(sheet).contains(QStringLiteral("Стол 2 · открыть заказ")));
    // The table has 2 seats, so the first press reaches 1 and the second must change nothing.
    ASSERT_TRUE(press(sheet, QStringLiteral("−1")));
    ASSERT_TRUE(press(sheet, QStringLiteral("−1")));  // never below 1
    EXPECT_EQ(labelText(sheet, QStringLiteral("stepperValue")), QStringLiteral("1"));
    ASSERT_TRUE(press(sheet, QStringLiteral("Открыть стол")));
    EXPECT_FALSE(view().hallMode());
    EXPECT_EQ(kassa().activeCheck().guests, 1);
    kassa().addProduct(plov);

    ASSERT_TRUE(press(narrow(), QStringLiteral("Залы")));
    EXPECT_TRUE(card(QStringLiteral("Стол 2"))->property("occupied").toBool());
    // An occupied card shows its due in the label that said "свободен" before.
    EXPECT_EQ(labelText(card(QStringLiteral("Стол 2")), QStringLiteral("tableState")), sum(kassa().tableDue(12)));
    // Makes another check active, so that the tap has to find the table's own check again, with
    // its guest count of 1.
    kassa().newCheck();
    settle();
    ASSERT_TRUE(press(halls(), QStringLiteral("Стол 2")));
    EXPECT_EQ(openRoutes(), 0);
    EXPECT_EQ(kassa().activeCheck().tableId, 12);
    EXPECT_EQ(kassa().activeCheck().guests, 1);
    EXPECT_FALSE(view().hallMode());
}

TEST_F(NarrowHalls, TablesMadeHereHaveNoRateAndEditingKeepsTheRate)
{
    unlockNarrow();
    ASSERT_TRUE(press(halls(), QStringLiteral("＋ стол")));
    ModalRoute* sheet = topRoute();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(shown<QLineEdit>(sheet, QStringLiteral("tableNameInput"))->text(), QStringLiteral("Стол 3"));
    enterText(shown<QLineEdit>(sheet, QStringLiteral("tableNameInput")), QStringLiteral("  "));
    ASSERT_TRUE(press(sheet, QStringLiteral("Добавить стол")));
    EXPECT_EQ(toastText(), QStringLiteral("Введите название"));
    // The refused sheet is the very same route, so its pointer stays valid for the second attempt.
    EXPECT_EQ(topRoute(), sheet);
    enterText(shown<QLineEdit>(sheet, QStringLiteral("tableNameInput")), QStringLiteral(" Бар "));
    // One step up from the default of 4 seats.
    ASSERT_TRUE(press(sheet, QStringLiteral("+1")));
    ASSERT_TRUE(press(sheet, QStringLiteral("Добавить стол")));
    ASSERT_EQ(state->tables.size(), 4);
    EXPECT_EQ(state->tables.last().name, QStringLiteral("Бар"));
    EXPECT_EQ(state->tables.last().seats, 5);
    EXPECT_EQ(state->tables.last().hourlyRate, 0);

    // "Стол 2" has a rate set on the desktop; a long press edits it here.
    QAbstractButton* table = card(QStringLiteral("Стол 2"));
    ASSERT_NE(table, nullptr);
    // A real press is held past the long-press limit, with 150 ms to spare. qWait keeps the event
    // loop running, without which the timer could not fire.
    QTest::mousePress(table, Qt::LeftButton);
    QTest::qWait(HoverBox::kLongPressMs + 150);
    QTest::mouseRelease(table, Qt::LeftButton);
    settle();
    sheet = topRoute();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(shownTexts(sheet).contains(QStringLiteral("Стол «Стол 2»")));
    // Releasing the button after a long press must not count as a tap as well, or the table would
    // be opened behind its own sheet.
    EXPECT_FALSE(kassa().isTableOccupied(12)) << "the long press opened no check";
    ASSERT_TRUE(press(sheet, QStringLiteral("Терраса")));
    ASSERT_TRUE(press(sheet, QStringLiteral("Сохранить")));
    EXPECT_EQ(state->tables[1].hallId, 2);
    // Saving changes the hall but carries the rate over, so an edit in the narrow layout does not
    // wipe what was set elsewhere.
    EXPECT_EQ(state->tables[1].hourlyRate, 50000);
    EXPECT_EQ(cardNames(), QStringList({QStringLiteral("Стол 1"), QStringLiteral("Бар")})) << "it left this hall";
}

TEST_F(NarrowHalls, ServiceSheetChipsAndTypedPercents)
{
    unlockNarrow();
    EXPECT_TRUE(shownTexts(halls()).contains(QStringLiteral("Обсл. —")));
    ASSERT_TRUE(press(halls(), QStringLiteral("Обсл. —")));
    ModalRoute* sheet = topRoute();
    ASSERT_NE(sheet, nullptr);
    // A chip applies its percent at once and copies it into the field; "OK" is needed only for
    // typed text.
    ASSERT_TRUE(press(sheet, QStringLiteral("10%")));
    EXPECT_EQ(state->serviceFeePct, 10);
    EXPECT_EQ(shown<QLineEdit>(sheet, QStringLiteral("serviceInput"))->text(), QStringLiteral("10"));
    // A refused text keeps the last good percent and shows the field's error until a good one.
    const struct {
        // The cases run in order on one open sheet, so each expected percent depends on those
        // before: 10 from the chip survives three refusals, " 7 " replaces it, and 7 then survives
        // "abc".
        QString typed;
        qint64 percent;
        bool refused;
    } cases[] = {{QStringLiteral("150"), 10, true}, {QStringLiteral("-3"), 10, true}, {QStringLiteral("7.5"), 10, true},
                 {QStringLiteral(" 7 "), 7, false}, {QStringLiteral("abc"), 7, true}, {QStringLiteral("15"), 15, false}};
    for (const auto& c : cases) {
        enterText(shown<QLineEdit>(sheet, QStringLiteral("serviceInput")), c.typed);
        ASSERT_TRUE(press(sheet, QStringLiteral("OK")));
        EXPECT_EQ(state->serviceFeePct, c.percent) << c.typed.toStdString();
        // The field keeps the text exactly as typed, refused or not, so even the blanks around the
        // 7 remain.
        EXPECT_EQ(shown<QLineEdit>(sheet, QStringLiteral("serviceInput"))->text(), c.typed);
        EXPECT_EQ(shown<QLabel>(sheet, QStringLiteral("serviceError")) != nullptr, c.refused) << c.typed.toStdString();
    }
    bool fifteen = false;
    // Searches all children and skips the hidden ones, since chips replaced by a redraw may still
    // exist for a while. The last typed value, 15, should have selected its chip.
    for (QAbstractButton* chip : sheet->findChildren<QAbstractButton*>())
        if (chip->accessibleName() == QStringLiteral("15%") && !chip->isHidden())
            fifteen = chip->property("selected").toBool();
    EXPECT_TRUE(fifteen);
    ASSERT_TRUE(press(sheet, QStringLiteral("Готово")));
    EXPECT_TRUE(shownTexts(halls()).contains(QStringLiteral("Обсл. 15%")));
}

TEST_F(NarrowHalls, DeletingHallsSelectsTheFirstAndTheLastLeavesTheEmptyState)
{
    unlockNarrow();
    ASSERT_TRUE(press(halls(), QStringLiteral("Терраса")));
    EXPECT_EQ(view().hallId(), 2);
    EXPECT_EQ(cardNames(), QStringList({QStringLiteral("Веранда")}));
    // Emits the chip's signal directly in place of a secondary click. The cast is unchecked, so
    // each widget named "hallChip" has to be a HoverBox.
    for (QAbstractButton* chip : allShown<QAbstractButton>(halls(), QStringLiteral("hallChip")))
        if (chip->accessibleName() == QStringLiteral("Терраса"))
            emit static_cast<HoverBox*>(chip)->secondaryTapped();
    settle();
    ASSERT_TRUE(press(topRoute(), QStringLiteral("Удалить зал и его столы")));
    // The deleted hall was the selected one; the selection falls back to the first remaining.
    EXPECT_EQ(view().hallId(), 1);
    EXPECT_EQ(state->halls.size(), 1);
    // No name is needed now: one hall is left, so the loop meets one chip and opens one sheet.
    for (QAbstractButton* chip : allShown<QAbstractButton>(halls(), QStringLiteral("hallChip")))
        emit static_cast<HoverBox*>(chip)->secondaryTapped();
    settle();
    ASSERT_TRUE(press(topRoute(), QStringLiteral("Удалить зал и его столы")));
    EXPECT_EQ(view().hallId(), 0);
    EXPECT_NE(shown(halls(), QStringLiteral("hallEmpty")), nullptr);
    // Takeaway needs no table, so its button stays even when there are no halls.
    EXPECT_NE(shown(halls(), QStringLiteral("takeawayButton")), nullptr);

    ASSERT_TRUE(press(halls(), QStringLiteral("＋ Создать зал")));
    enterText(shown<QLineEdit>(topRoute(), QStringLiteral("hallNameInput")), QStringLiteral("Подвал"));
    ASSERT_TRUE(press(topRoute(), QStringLiteral("Создать")));
    // The id is read from the state rather than assumed, and the new hall is selected at once,
    // which also ends the empty state.
    EXPECT_EQ(view().hallId(), state->halls.last().id);
    EXPECT_EQ(shown(halls(), QStringLiteral("hallEmpty")), nullptr);
}

}  // namespace
