/*
 * Drives the register's desktop catalogue inside a real window: the tests tap tiles, type queries
 * and feed scanned codes, then read back the tiles, breadcrumb, badges, toasts and the active
 * check. The fixture owns the shared state, window, catalogue and flash timer, and openRegister()
 * has to run before the catalogue is touched. Tests that need ready categories and products call
 * bindVenue() before it; the others fill state by hand, emit changed() and drain events, because
 * the widgets follow the state through that signal.
 */
#include "tests/app/screens/kassa/sale_flow_fixture.h"

#include "app/widgets/ui.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

class CatalogDesktopTest : public SaleFlowFixture {
protected:
    // The editor is found by object name at each call and used without a null check, so this name
    // must stay equal to the one the catalogue gives its search field.
    QLineEdit* searchField() const { return catalog->findChild<QLineEdit*>(QStringLiteral("catalogSearch")); }

    // Returns the accessible names in the order findChildren yields the tiles. The tests compare
    // whole lists, so the order of the tiles is checked along with their presence.
    QStringList tileNames(const QString& objectName) const
    {
        QStringList names;
        // isVisibleTo() asks whether the tile would show if the window did, so tiles on a hidden
        // page are left out without relying on the window being on screen.
        for (QWidget* w : catalog->findChildren<QWidget*>(objectName))
            if (w->isVisibleTo(window.get()))
                names << w->accessibleName();
        return names;
    }

    QStringList badges() const { return testsupport::productTileBadges(catalog); }

    // Rebuilds the breadcrumb as the cashier reads it. The parts are joined with nothing between
    // them, so the "›" and its blanks in the expected strings must come from the crumb widgets
    // themselves.
    QString crumbs() const
    {
        QStringList parts;
        for (QWidget* w : catalog->findChildren<QWidget*>())
            if ((w->objectName() == "crumbRoot" || w->objectName() == "crumb") && w->isVisibleTo(window.get())) {
                // A crumb that is a label gives its text; one of another class, such as a button,
                // is read through its accessible name.
                auto* l = qobject_cast<QLabel*>(w);
                parts << (l ? l->text() : w->accessibleName());
            }
        return parts.join("");
    }
};

TEST_F(CatalogDesktopTest, OpensOnTheCategoryTilesAndWalksIntoACategory)
{
    bindVenue();
    openRegister();
    EXPECT_EQ(tileNames("categoryTile"), QStringList({"Основные блюда", "Горячие напитки"}));
    EXPECT_EQ(crumbs(), "Все товары");
    ASSERT_TRUE(tap(catalog, "Горячие напитки"));
    EXPECT_EQ(testsupport::productTileNames(catalog), QStringList({"Чай с мятой", "Кофе"}));
    EXPECT_EQ(crumbs(), "Все товары  ›  Горячие напитки");

    // A query searches every category; clearing it returns to the category.
    searchField()->insert("ЛАГ");
    // The query is applied by the time the pending events are drained. It is typed in capitals,
    // yet finds "Лагман" and appears as «лаг» in the breadcrumb, so both the match and the crumb
    // ignore the typed case.
    testsupport::drainEvents();
    EXPECT_EQ(testsupport::productTileNames(catalog), QStringList({"Лагман"}));
    EXPECT_EQ(crumbs(), "Все товары  ›  Горячие напитки  ›  поиск «лаг»");
    ASSERT_TRUE(tap(catalog, "Очистить поиск"));
    EXPECT_EQ(searchField()->text(), "");
    EXPECT_EQ(testsupport::productTileNames(catalog), QStringList({"Чай с мятой", "Кофе"}));

    // Tapping the root crumb leaves the category altogether: the category tiles return and
    // categoryId() holds no value.
    ASSERT_TRUE(tap(catalog, "Все товары"));
    EXPECT_EQ(tileNames("categoryTile"), QStringList({"Основные блюда", "Горячие напитки"}));
    EXPECT_FALSE(catalog->categoryId().has_value());
}

// The crumbs follow each other: between the words of the breadcrumb no gap is wider than the
// blanks around "›", whether a category, a search or both are shown.
TEST_F(CatalogDesktopTest, TheBreadcrumbRunsOnWithoutAGap)
{
    bindVenue();
    openRegister();
    // Measures the drawn breadcrumb, not the widget geometry: it grabs the window, cuts a band
    // from the first crumb's left edge to the last crumb's right edge, and returns the longest run
    // of blank columns between two inked ones.
    const auto widestGap = [this] {
        testsupport::drainEvents();
        QList<QWidget*> parts;
        for (QWidget* w : catalog->findChildren<QWidget*>())
            if ((w->objectName() == "crumbRoot" || w->objectName() == "crumb") && w->isVisibleTo(window.get()))
                parts.append(w);
        const QImage shown = window->grab().toImage();
        const QRect first(parts.first()->mapTo(window.get(), QPoint(0, 0)), parts.first()->size());
        const QRect band(first.topLeft(), QPoint(parts.last()->mapTo(window.get(), QPoint(parts.last()->width() - 1, 0)).x(), first.bottom()));
        // The band's top left pixel serves as the background colour, so it must lie clear of any
        // letter.
        const QColor paper = shown.pixelColor(band.topLeft());
        int widest = 0, gap = 0, lastInk = -1;
        for (int x = band.left(); x <= band.right(); ++x) {
            bool ink = false;
            for (int y = band.top(); y <= band.bottom() && !ink; ++y) {
                const QColor c = shown.pixelColor(x, y);
                // A column counts as ink once one pixel differs from the paper by more than 90
                // over the three channels together. On white, a grey of 225 sums to exactly 90 and
                // stays blank, while 224 gives 93 and counts.
                ink = std::abs(c.red() - paper.red()) + std::abs(c.green() - paper.green()) + std::abs(c.blue() - paper.blue()) > 90;
            }
            if (ink) {
                // Only gaps with ink on both sides count. With ink at columns 10 and 15 the gap is
                // 4; blanks before the first letter are dropped here, and those after the last
                // never reach this branch.
                if (lastInk >= 0)
                    widest = std::max(widest, gap);
                lastInk = x;
                gap = 0;
            } else {
                ++gap;
            }
        }
        return widest;
    };
    ASSERT_TRUE(tap(catalog, "Горячие напитки"));
    EXPECT_LE(widestGap(), 20) << "category";
    searchField()->insert("лаг");
    EXPECT_EQ(crumbs(), "Все товары  ›  Горячие напитки  ›  поиск «лаг»");
    EXPECT_LE(widestGap(), 20) << "category and search";
    // The tap on the root crumb also has to empty the query: insert() adds to what the field
    // holds, and the breadcrumb below shows «чай» alone.
    ASSERT_TRUE(tap(catalog, "Все товары"));
    searchField()->insert("чай");
    EXPECT_EQ(crumbs(), "Все товары  ›  поиск «чай»");
    EXPECT_LE(widestGap(), 20) << "search";
}

TEST_F(CatalogDesktopTest, ProductsOfADeletedCategoryAreUnderOther)
{
    bindVenue();
    openRegister();
    EXPECT_FALSE(tileNames("categoryTile").contains("Прочее"));
    // Removes the category's document from the store while its products stay, and settle() lets
    // the change reach the state before the sizes are checked.
    remove("cafes/cafeA/categories/2");
    settle();
    ASSERT_EQ(state->categories.size(), 1);
    testsupport::drainEvents();
    EXPECT_EQ(tileNames("categoryTile"), QStringList({"Основные блюда", "Прочее"}));
    ASSERT_TRUE(tap(catalog, "Прочее"));
    EXPECT_EQ(testsupport::productTileNames(catalog), QStringList({"Чай с мятой", "Кофе"}));
    // The tile and the breadcrumb name this group differently: "Прочее" on the tile, "Без
    // категории" once inside.
    EXPECT_EQ(crumbs(), "Все товары  ›  Без категории");
}

TEST_F(CatalogDesktopTest, WithoutVisibleCategoriesEveryProductShowsOrTheMenuIsEmpty)
{
    // No bindVenue() here, so the register opens with no categories and no products and shows the
    // empty menu text.
    openRegister();
    EXPECT_TRUE(texts(catalog).contains("Меню пусто"));
    Product tea = product(2, "Чай", 8000, 5, "🫖");
    state->products = {tea};
    emit state->changed();
    testsupport::drainEvents();
    EXPECT_EQ(testsupport::productTileNames(catalog), QStringList({"Чай"}));
    EXPECT_TRUE(tileNames("categoryTile").isEmpty()) << "no Прочее tile in all-products mode";
}

TEST_F(CatalogDesktopTest, ALongListKeepsItsScrollPlaceWhenATileAddsAndANewSearchStartsAtTheTop)
{
    KassaController& kassa = openRegister();
    QList<Product> many;
    // Ids run from 101 to 180, so "Блюдо 80" is product 180, the id expected in the check below.
    for (int i = 1; i <= 80; ++i)
        many << product(100 + i, QStringLiteral("Блюдо %1").arg(i), 1000 * i, 5, "🍲");
    state->products = many;
    emit state->changed();
    testsupport::drainEvents();
    ProductTileView* grid = testsupport::shownProductTiles(catalog);
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->tiles().size(), 80);
    auto* scroll = catalog->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    testsupport::drainEvents();
    const int place = scroll->verticalScrollBar()->value();
    // Guards the test itself: if the list fitted without scrolling, the place would be 0 and the
    // later comparison would prove nothing.
    ASSERT_GT(place, 0);

    ASSERT_TRUE(tap(catalog, "Блюдо 80"));
    ASSERT_EQ(kassa.activeCheck().lines.size(), 1);
    EXPECT_EQ(kassa.activeCheck().lines[0].product.id, 180);
    // Comparing pointers shows that the view was updated in place; a rebuilt view could lose the
    // scroll position.
    EXPECT_EQ(testsupport::shownProductTiles(catalog), grid) << "the same view takes the new quantity";
    EXPECT_EQ(scroll->verticalScrollBar()->value(), place) << "the list stays where the cashier is";
    EXPECT_EQ(badges(), QStringList({"×1"}));

    searchField()->insert("блюдо 7");
    testsupport::drainEvents();
    // The query matches as a run of characters: "блюдо 7" is found in 7 and in 70 to 79, eleven
    // tiles, but not in "Блюдо 17", where a 1 follows the blank.
    QStringList sevens{"Блюдо 7"};
    for (int i = 70; i <= 79; ++i)
        sevens << QStringLiteral("Блюдо %1").arg(i);
    EXPECT_EQ(testsupport::productTileNames(catalog), sevens);
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);
}

TEST_F(CatalogDesktopTest, TilesAddUnitsShowTheBadgeAndFlashTheLine)
{
    bindVenue();
    KassaController& kassa = openRegister();
    catalog->selectCategory(2);
    ASSERT_TRUE(tap(catalog, "Чай с мятой"));
    ASSERT_EQ(kassa.activeCheck().lines.size(), 1);
    const QString lineId = kassa.activeCheck().lines.first().lineId;
    EXPECT_EQ(catalog->flashedLineId(), lineId);
    // The timer is driven by hand: it stays pending until fire() is called, so the highlight can
    // be examined without waiting.
    ASSERT_TRUE(flashTimer->isPending());
    ASSERT_TRUE(tap(catalog, "Чай с мятой"));
    EXPECT_DOUBLE_EQ(kassa.activeCheck().lines.first().qty, 2);
    EXPECT_EQ(flashTimer->starts, 2) << "a second add restarts the highlight";
    EXPECT_EQ(badges(), QStringList({"×2"}));

    QStringList flashes;
    // Connected only after both adds, so the list records just the signal sent when the highlight
    // ends, which carries an empty id.
    QObject::connect(catalog, &DesktopCatalog::flashedLineChanged, catalog, [&](const QString& id) { flashes << id; });
    ASSERT_TRUE(flashTimer->fire());
    EXPECT_EQ(catalog->flashedLineId(), "");
    EXPECT_EQ(flashes, QStringList({""}));

    // From 2 units, −0.5 leaves 1.5; the badge writes it with a decimal comma.
    kassa.changeQty(lineId, -0.5);
    testsupport::drainEvents();
    EXPECT_EQ(badges(), QStringList({"×1,5"}));
}

TEST_F(CatalogDesktopTest, AProductWithVariantsAsksAndAScanTakesTheFirst)
{
    bindVenue();
    KassaController& kassa = openRegister();
    catalog->selectCategory(1);
    ASSERT_TRUE(tap(catalog, "Лагман"));
    ModalRoute* dialog = topRoute();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(texts(dialog).contains("Выберите вариант"));
    // Opening the dialog adds nothing; the line appears only once a variant is tapped.
    EXPECT_TRUE(kassa.activeCheck().lines.isEmpty());
    ASSERT_TRUE(tap(dialog, "Малый"));
    EXPECT_EQ(topRoute(), nullptr);
    ASSERT_EQ(kassa.activeCheck().lines.size(), 1);
    EXPECT_EQ(kassa.activeCheck().lines[0].modification, std::optional<QString>("Малый"));
    EXPECT_EQ(catalog->flashedLineId(), kassa.activeCheck().lines[0].lineId);

    catalog->handleScannedCode("222333444");
    // The scanned variant differs from the one chosen by hand, so it becomes a second line instead
    // of raising the first line's quantity.
    ASSERT_EQ(kassa.activeCheck().lines.size(), 2);
    EXPECT_EQ(kassa.activeCheck().lines[1].modification, std::optional<QString>("Большой"));
    EXPECT_EQ(catalog->flashedLineId(), kassa.activeCheck().lines[1].lineId);
    EXPECT_EQ(topRoute(), nullptr) << "a scan never asks";
}

TEST_F(CatalogDesktopTest, ScannedCodes)
{
    bindVenue();
    KassaController& kassa = openRegister();
    bool inHalls = true;
    // The lambda captures inHalls by reference, so flipping the variable below changes the answer
    // without installing the query again.
    catalog->setHallModeQuery([&] { return inHalls; });

    catalog->handleScannedCode(kTeaBarcode);
    EXPECT_TRUE(kassa.activeCheck().lines.isEmpty());
    EXPECT_EQ(toastText(), "Сначала откройте стол или «Навынос»");

    inHalls = false;
    QTest::keyClicks(searchField(), "999");
    catalog->handleScannedCode("999");
    EXPECT_TRUE(kassa.activeCheck().lines.isEmpty());
    EXPECT_EQ(toastText(), "Штрих-код 999 не найден");
    EXPECT_EQ(searchField()->text(), "999") << "nothing added: the typed characters stay";

    // The field still holds "999" from the failed scan, so a successful add empties it even when
    // its text is not the code just scanned.
    catalog->handleScannedCode(kTeaBarcode);
    ASSERT_EQ(kassa.activeCheck().lines.size(), 1);
    EXPECT_EQ(kassa.activeCheck().lines[0].product.name, "Чай с мятой");
    EXPECT_EQ(searchField()->text(), "") << "the scanner's characters leave the search field";
    EXPECT_EQ(catalog->search(), "");
}

TEST_F(CatalogDesktopTest, TheBarcodeDialogAddsWhatIsTyped)
{
    bindVenue();
    KassaController& kassa = openRegister();
    ASSERT_TRUE(tap(catalog, "Штрих-код"));
    ModalRoute* dialog = topRoute();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(texts(dialog).join("\n").contains("Товаров со штрих-кодом: 2"));
    screenshot(window.get(), "catalog_barcode_dialog");
    auto* field = dialog->findChild<QLineEdit*>("barcodeInput");
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->hasFocus());
    // The blanks around the code must be ignored, or the lookup would find no product and the
    // check would stay empty.
    QTest::keyClicks(field, "  " + kTeaBarcode + " ");
    QTest::keyClick(field, Qt::Key_Return);
    testsupport::drainEvents();
    EXPECT_EQ(topRoute(), nullptr);
    ASSERT_EQ(kassa.activeCheck().lines.size(), 1);

    // Blank text closes the dialog and adds nothing.
    ASSERT_TRUE(tap(catalog, "Штрих-код"));
    dialog = topRoute();
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(dialog->findChild<QLineEdit*>("barcodeInput"), "   ");
    ASSERT_TRUE(tap(dialog, "Добавить"));
    EXPECT_EQ(topRoute(), nullptr);
    EXPECT_EQ(kassa.activeCheck().lines.size(), 1);
    EXPECT_DOUBLE_EQ(kassa.activeCheck().lines[0].qty, 1);
}

TEST_F(CatalogDesktopTest, ThePromotionsChipTellsWhatIsActiveWithoutClaimingADiscount)
{
    bindVenue();
    openRegister();
    ASSERT_TRUE(tap(catalog, "Акции"));
    EXPECT_EQ(toastText(), "Активных акций нет — создайте в разделе «Маркетинг»");
    // changed() is not emitted here: the chip reads the promotions at the moment of the tap.
    state->promotions = {{{"id", 1}, {"name", "Счастливый час"}, {"active", true}}};
    ASSERT_TRUE(tap(catalog, "Акции"));
    EXPECT_EQ(toastText(), "Акция «Счастливый час» активна, но к чеку сама не применяется");
}

TEST_F(CatalogDesktopTest, CtrlFTargetIsTheSearchField)
{
    bindVenue();
    openRegister();
    // hasFocus() is true only in the active window, so the window is activated before the search
    // field is given the focus.
    window->activateWindow();
    catalog->focusSearch();
    testsupport::drainEvents();
    EXPECT_TRUE(searchField()->hasFocus());
}

}  // namespace
