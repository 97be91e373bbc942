// The menu page: its tabs, the "＋" dispatcher, the row actions, and a whole day's first steps on
// a fresh venue: a category, an ingredient with stock and a tech card, sold at the register.

#include "app/data/serializers.h"
#include "app/register/kassa_controller.h"
#include "app/screens/menu/menu_product_list.h"
#include "app/utils/format.h"
#include "app/widgets/list_card.h"
#include "app/widgets/modal_route.h"
#include "app/widgets/network_image.h"
#include "tests/support/tiny_http_server.h"
#include "tests/app/screens/menu/menu_fixture.h"

#include <QListView>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// Adds two read-only views of the opened page to the menu fixture: the label texts now on screen
// and the number of products listed. The tests seed the state or the store, open the menu, act
// through taps and typing, then compare these views, the toast and the stored venue documents.
class MenuScreenTest : public MenuFixture {
protected:
    // Pending events are drained first, so labels made by the last action are counted and widgets
    // queued for an update have settled. isVisible() is true only when the ancestors are shown
    // too, so labels inside a hidden part of the page stay out.
    QStringList pageTexts()
    {
        testsupport::drainEvents();
        QStringList out;
        for (QLabel* l : menu->findChildren<QLabel*>())
            if (l->isVisible())
                out.append(l->text());
        return out;
    }
    // Counts model rows, not painted ones, so a search shows up here at once. The menu must be
    // open, because the list pointer is used without a null check.
    int productRows() { return menu->findChild<QListView*>()->model()->rowCount(); }
};

TEST_F(MenuScreenTest, EmptyMenuAndTheAddDispatcher)
{
    openMenu();
    EXPECT_TRUE(pageTexts().contains("В меню пока пусто"));
    // Without categories "＋" on the products tab opens a new category instead.
    ASSERT_TRUE(tap("＋"));
    EXPECT_EQ(menu->tab(), "cats");
    ASSERT_TRUE(sheet());
    // A name of spaces alone counts as empty: the save stops with a toast and the sheet stays open
    // for the next attempt.
    type("Название *", "   ");
    ASSERT_TRUE(tap("Сохранить"));
    EXPECT_EQ(toastText(), "Введите название");
    QLineEdit* name = nullptr;
    // Keeps the last line edit found in the sheet, which is the one the name goes into below.
    for (QLineEdit* e : sheet()->findChildren<QLineEdit*>())
        name = e;
    ASSERT_TRUE(name);
    name->setText("Салаты");
    // setText() does not emit textEdited, so a key press follows it to act as real typing. The
    // added trailing space also checks trimming: the stored name below has none.
    QTest::keyClick(name, Qt::Key_End);
    QTest::keyClicks(name, " ");
    screenshot("category_editor");
    ASSERT_TRUE(tap("Сохранить"));
    settle();
    EXPECT_EQ(toastText(), "Категория сохранена");
    // The venue had no categories, so the first one saved gets id 1.
    const QVariantMap doc = venueDoc("categories/1");
    EXPECT_EQ(doc.value("name").toString(), "Салаты");
    // Read as a 64-bit number, since 0xFFD97757 is 4292441943 and does not fit a signed 32-bit
    // int.
    EXPECT_EQ(doc.value("color").toLongLong(), 0xFFD97757);
    EXPECT_EQ(doc.value("hidden").toBool(), false);
}

TEST_F(MenuScreenTest, TabsListTheMenu)
{
    state->addCategory(category(1, "Салаты"));
    state->addCategory(category(2, "Горячие напитки"));
    // Stock 1.5 with a limit of 2 puts rice below its limit, which the warning mark on the
    // ingredients tab and the notification at the end both depend on.
    Ingredient rice = ingredient(1, "Рис", "кг", 20000, 1.5);
    rice.limit = 2;
    state->addIngredient(rice);
    state->addIngredient(ingredient(2, "Яйцо", "шт", 1500, 30));
    Product salad;
    salad.id = 1, salad.name = "Салат Цезарь", salad.categoryId = 1, salad.cost = 12000, salad.price = 30000;
    salad.photo = "🥗", salad.noDiscount = true;
    Product tea;
    tea.id = 2, tea.name = "Чай чёрный", tea.categoryId = 2, tea.cost = 1000, tea.price = 5000, tea.photo = "🫖";
    Product plov;
    // Category 9 does not exist, so the card must read "Без категории". Price 9000 over cost 6000
    // gives the markup: (9000 - 6000) / 6000 = 50%.
    plov.id = 3, plov.name = "Плов", plov.type = "dish", plov.categoryId = 9, plov.price = 9000, plov.cost = 6000;
    // Each recipe item is ingredient id, gross and net. The yield adds the net amounts: 100 + 2 +
    // 10 = 112. Ingredient 7 is missing on purpose, so its row has to fall back to the number.
    plov.recipe = QList<RecipeItem>{{1, 150, 100}, {2, 2, 2}, {7, 10, 10}};
    for (const Product& p : {salad, tea, plov})
        state->addProduct(p);
    openMenu();

    // Three products were added but two are listed: the one of type "dish" belongs to the
    // tech-card tab.
    EXPECT_EQ(productRows(), 2);
    screenshot("tab_items");
    // The query has spaces around it and is in capitals, yet must find "Салат Цезарь": the search
    // trims and ignores case.
    type("Поиск по товарам…", "  ЦЕЗ ");
    EXPECT_EQ(productRows(), 1);
    menu->selectTab("items");  // the selected chip clears the search
    EXPECT_EQ(productRows(), 2);
    EXPECT_TRUE(field("Поиск по товарам…")->text().isEmpty());

    menu->selectTab("tech");
    // The composition rows are read only after this tap opens them.
    ASSERT_TRUE(tap("Состав ⌃"));
    QStringList texts = pageTexts();
    EXPECT_TRUE(texts.contains("Выход 112 г · Без категории")) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains("+50%"));
    EXPECT_TRUE(texts.contains("Ингредиент #7"));
    EXPECT_TRUE(texts.contains(sum(3000)));  // two eggs at 1500 a piece, as the tech card prices them
    screenshot("tab_tech");

    menu->selectTab("ing");
    texts = pageTexts();
    EXPECT_TRUE(texts.contains("Рис ⚠️"));
    // The stock's worth is price times stock, summed: 20000 × 1.5 = 30000 for rice and 1500 × 30 =
    // 45000 for eggs.
    EXPECT_TRUE(texts.contains(sum(30000 + 45000)));
    screenshot("tab_ing");

    menu->selectTab("cats");
    texts = pageTexts();
    EXPECT_TRUE(texts.contains("1 поз."));
    // Both categories are visible, and the check below expects the tap to land on the first one,
    // category 1.
    ASSERT_TRUE(tap("Скрыть"));
    settle();
    EXPECT_TRUE(venueDoc("categories/1").value("hidden").toBool());
    screenshot("tab_cats");

    menu->selectTab("shops");
    menu->addWorkshop();
    type("Название *", "Гриль");
    EXPECT_TRUE(sheetTexts().contains("Новый цех"));
    screenshot("workshop_sheet");
    ASSERT_TRUE(tap("Сохранить"));
    // One workshop was added, so the page is expected to start with two.
    EXPECT_EQ(menu->workshops().size(), 3);
    screenshot("tab_shops");

    menu->openNotifications();
    EXPECT_TRUE(sheetTexts().contains("Рис ниже лимита"));
    screenshot("notifications");
}

// The rows of the tech-card and ingredient lists lie flat in their list card: down the empty
// middle of a row nothing but the card's white shows (no box, border or shadow of a row's own).
TEST_F(MenuScreenTest, ListRowsDrawNoBoxOfTheirOwn)
{
    state->addCategory(category(1, "Основные блюда"));
    state->addIngredient(ingredient(1, "Рис", "кг", 20000, 1.5));
    state->addIngredient(ingredient(2, "Яйцо", "шт", 1500, 30));
    Product plov;
    plov.id = 1, plov.name = "Плов", plov.type = "dish", plov.categoryId = 1, plov.price = 9000, plov.cost = 3000;
    plov.recipe = QList<RecipeItem>{{1, 150, 100}};
    state->addProduct(plov);
    openMenu();
    // The loop variable is a QString, so each literal is converted before it reaches selectTab().
    for (const QString tab : {"tech", "ing"}) {
        SCOPED_TRACE(tab.toStdString());
        menu->selectTab(tab);
        testsupport::drainEvents();
        ListCard* card = nullptr;
        // The page can hold several list cards, one per tab, so only the visible one is taken.
        for (ListCard* c : menu->findChildren<ListCard*>())
            if (c->isVisible())
                card = c;
        ASSERT_NE(card, nullptr);
        ASSERT_GE(card->rowCount(), 1);
        // The whole window is grabbed, not the row alone, so that what the card paints behind the
        // row is in the picture too. Widget coordinates are used as image pixels, which holds at a
        // device pixel ratio of 1.
        const QImage shown = window->grab().toImage();
        QWidget* row = card->row(0);
        int marked = 0;
        // Walks one column down the row's middle. The first and last pixel lines are left out, so
        // an edge shared with a neighbouring row is not counted. The names must stay short, or
        // text would reach the middle and count as a mark.
        for (int y = 1; y < row->height() - 1; ++y)
            marked += shown.pixelColor(row->mapTo(window.get(), QPoint(row->width() / 2, y))) != QColor(Qt::white);
        EXPECT_EQ(marked, 0);
    }
}

// "Удалить" of the row action sheets of a product and of an ingredient is written in the
// danger colour, the other actions in ink.
TEST_F(MenuScreenTest, TheDeleteActionIsInTheDangerColour)
{
    state->addCategory(category(1, "Напитки"));
    Product tea;
    tea.id = 4, tea.name = "Чай", tea.categoryId = 1;
    state->addProduct(tea);
    state->addIngredient(ingredient(1, "Рис", "кг", 20000, 1.5));
    openMenu();
    // Counts the pixels of a button's face that are close to the danger colour. It returns -1 when
    // no visible button has that text, and -1 fails both checks below, the "more than 20" one and
    // the "exactly 0" one.
    const auto dangerPixels = [this](const QString& action) {
        testsupport::drainEvents();
        for (QAbstractButton* b : sheet()->findChildren<QAbstractButton*>())
            if (b->text() == action && b->isVisible()) {
                const QImage face = b->grab().toImage();
                const QColor danger = AppTheme::color(AppTheme::danger);
                int count = 0;
                for (int y = 0; y < face.height(); ++y)
                    for (int x = 0; x < face.width(); ++x) {
                        const QColor c = face.pixelColor(x, y);
                        // The comparison binds looser than the additions, so one is added per
                        // matching pixel. The tolerance keeps smoothed glyph edges: channels off
                        // by 10, 10 and 10 make 30 and count, off by 15 each make 45 and do not.
                        count += std::abs(c.red() - danger.red()) + std::abs(c.green() - danger.green()) +
                                     std::abs(c.blue() - danger.blue()) < 40;
                    }
                return count;
            }
        return -1;
    };
    for (const bool ofProduct : {true, false}) {
        SCOPED_TRACE(ofProduct ? "product" : "ingredient");
        if (ofProduct)
            menu->openProductActions(4);
        else
            menu->openIngredientActions(1);
        ASSERT_TRUE(sheet());
        EXPECT_GT(dangerPixels("Удалить"), 20);
        EXPECT_EQ(dangerPixels("Редактировать"), 0);
        // The first sheet has to be closed before the next turn, otherwise sheet() could still
        // return the product's actions while the ingredient's are checked.
        ModalRoute::closeFrom(sheet()->findChildren<QAbstractButton*>().last());
        testsupport::drainEvents();
    }
}

// A photo uploaded through the form is stored as a web address: the products list shows it in
// place of the emoji, as the tech-card rows do.
TEST_F(MenuScreenTest, ProductRowsShowAPhotoAtAWebAddress)
{
    // Drops pictures kept from earlier tests, so that the request count at the end starts from an
    // image not loaded yet.
    NetworkImage::clearCache();
    testsupport::TinyHttpServer server(200, testsupport::pngBytes(QColor(200, 30, 30)));
    state->addCategory(category(1, "Напитки"));
    Product tea;
    // The product has both an emoji and an address, so the test can tell which of them the row
    // prefers.
    tea.id = 1, tea.name = "Чай", tea.categoryId = 1, tea.photo = "🫖", tea.imagePath = server.url("tea.png");
    state->addProduct(tea);
    openMenu();
    auto* list = menu->findChild<QListView*>();
    ASSERT_NE(list, nullptr);
    // visualRect() is in the viewport's coordinates, so the mapping to the window below starts
    // from the viewport and not from the list.
    const QRect row = list->visualRect(list->model()->index(0, 0));
    // The thumbnail sits 14 px in from the row's left, 38 px square, in the middle of the row.
    const QPoint middle = list->viewport()->mapTo(window.get(), QPoint(row.left() + 14 + 19, row.center().y()));
    // The picture arrives over HTTP after the first paint, so the window is grabbed again until
    // the pixel has the served colour. The picture is one flat colour, which allows an exact
    // comparison.
    EXPECT_TRUE(testsupport::waitUntil([&] { return window->grab().toImage().pixelColor(middle) == QColor(200, 30, 30); }))
        << window->grab().toImage().pixelColor(middle).name().toStdString();
    // The repeated repaints above must not ask the server again.
    EXPECT_EQ(server.requests, 1);
}

// The products list is as tall as its rows, whatever the window: no blank band under the last
// row, no scroll bar of its own; when the rows are more than the window shows, the page scrolls
// down to the last one.
TEST_F(MenuScreenTest, TheProductsListIsAsTallAsItsRowsAndThePageScrolls)
{
    state->addCategory(category(1, "Напитки"));
    openMenu();
    // The venue is kept between turns, so the counts must rise: 2 products first, then 6.
    for (const int count : {2, 6}) {
        for (const int height : {900, 500}) {
            SCOPED_TRACE(QStringLiteral("%1 products at %2 px").arg(count).arg(height).toStdString());
            // Adds only what is missing. The first turn adds ids 1 and 2, the turn at 500 px adds
            // none, and the next count adds 3 to 6.
            for (qint64 id = state->products.size() + 1; id <= count; ++id) {
                Product p;
                p.id = id, p.name = QStringLiteral("Товар %1").arg(id), p.categoryId = 1, p.price = 1000 * id;
                state->addProduct(p);
            }
            window->resize(1000, height);
            testsupport::drainEvents();
            auto* list = menu->findChild<QListView*>();
            auto* card = menu->findChild<ListCard*>("productCard");
            auto* page = menu->findChild<QScrollArea*>("productScroll");
            ASSERT_TRUE(list && card && page);
            EXPECT_EQ(list->height(), count * MenuProductDelegate::kRowHeight);
            // A maximum of 0 means that the list has nothing to scroll and leaves scrolling to the
            // page.
            EXPECT_EQ(list->verticalScrollBar()->maximum(), 0);

            // Down the card, no white band as tall as a row.
            const QImage drawn = card->grab().toImage();
            // blank is the current run of pure white pixel lines and longest the greatest run so
            // far. A marked line resets the run, so ordinary gaps between texts do not add up;
            // only an empty band in one piece can reach half a row.
            int blank = 0, longest = 0;
            // The card's outermost pixels are skipped on each side, so its border cannot make a
            // blank line look marked.
            for (int y = 2; y < drawn.height() - 3; ++y) {
                bool marked = false;
                for (int x = 4; x < drawn.width() - 4 && !marked; ++x)
                    marked = drawn.pixelColor(x, y) != QColor(Qt::white);
                blank = marked ? 0 : blank + 1;
                longest = std::max(longest, blank);
            }
            EXPECT_LT(longest, MenuProductDelegate::kRowHeight / 2);

            // The last row can be brought into the window by scrolling the page.
            page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
            testsupport::drainEvents();
            // The rectangle is taken after the page has scrolled. Its bottom must then fall
            // between 0 and the viewport's height, that is, on screen.
            const QRect last = list->visualRect(list->model()->index(count - 1, 0));
            const QPoint bottom = list->viewport()->mapTo(page->viewport(), last.bottomLeft());
            EXPECT_LE(bottom.y(), page->viewport()->height());
            EXPECT_GE(bottom.y(), 0);
        }
    }
}

TEST_F(MenuScreenTest, RowActionsDuplicateAndDelete)
{
    state->addCategory(category(1, "Напитки"));
    Product tea;
    tea.id = 4, tea.name = "Чай", tea.categoryId = 1, tea.barcode = "111";
    state->addProduct(tea);
    openMenu();
    menu->openProductActions(4);
    ASSERT_TRUE(tap("Дублировать"));
    settle();
    EXPECT_EQ(toastText(), "Дубликат создан");
    EXPECT_EQ(product(5).value("name").toString(), "Чай (копия)");
    // Passes when the barcode key is absent and also when it is stored as null; only a real value
    // copied from the original fails.
    EXPECT_FALSE(product(5).contains("barcode") && !product(5).value("barcode").isNull());

    menu->openProductActions(5);
    ASSERT_TRUE(tap("Удалить"));
    ASSERT_TRUE(tap("Удалить"));  // the confirmation
    settle();
    EXPECT_EQ(toastText(), "Товар удалён");
    EXPECT_FALSE(exists("cafes/cafeA/products/5"));
}

TEST_F(MenuScreenTest, DeletingAnIngredientOrACategoryInUseNamesWhatUsesIt)
{
    state->addCategory(category(1, "Основные блюда"));
    state->addIngredient(ingredient(1, "Рис", "кг", 20000, 10));
    Product plov;
    // The dish uses both ingredient 1 and category 1, so either deletion has something to name in
    // its warning.
    plov.id = 5, plov.name = "Плов", plov.type = "dish", plov.categoryId = 1, plov.recipe = QList<RecipeItem>{{1, 150, 100}};
    state->addProduct(plov);
    openMenu();
    menu->openIngredientActions(1);
    ASSERT_TRUE(tap("Удалить"));
    EXPECT_TRUE(sheetTexts().contains("«Рис» будет удалён. Действие необратимо. Он входит в 1 тех. карту: «Плов». Её "
                                      "себестоимость не пересчитается, а продажи перестанут списывать его со склада."))
        << sheetTexts().join(" | ").toStdString();
    screenshot("delete_ingredient_in_use");
    ASSERT_TRUE(tap("Удалить"));  // the user can still delete
    settle();
    EXPECT_EQ(toastText(), "Ингредиент удалён");
    EXPECT_FALSE(exists("cafes/cafeA/ingredients/1"));

    // The dish outlives its ingredient, so the category still holds one item when its own deletion
    // is asked for.
    menu->selectTab("cats");
    testsupport::drainEvents();
    ASSERT_TRUE(tap("Удалить"));
    EXPECT_TRUE(sheetTexts().contains("«Основные блюда» будет удалена. Действие необратимо. В ней 1 позиция: «Плов». "
                                      "Она останется без категории."))
        << sheetTexts().join(" | ").toStdString();
}

TEST_F(MenuScreenTest, AFreshVenueBuildsATechCardAndSellsIt)
{
    // Accounts and the cashier are written straight into the store, and settle() lets the state
    // take them in before the page opens.
    for (const Account& a : VenueRecords::defaultAccounts())
        put("cafes/cafeA/accounts/" + QString::number(a.id), accountToMap(a));
    Employee cashier;
    cashier.id = 1;
    cashier.name = "Dilnoza";
    cashier.uid = QStringLiteral("u1");
    // The same PIN opens the register in tryLogin() further down.
    cashier.setPin("1234");
    put("cafes/cafeA/employees/u1", employeeToMap(cashier));
    settle();
    openMenu();

    menu->selectTab("cats");
    ASSERT_TRUE(tap("＋"));
    type("Название *", "Основные блюда");
    ASSERT_TRUE(tap("Сохранить"));

    menu->selectTab("ing");
    ASSERT_TRUE(tap("＋"));
    type("Например: Нут", "Рис");
    // The two amount fields share the placeholder "0" and differ only in their order in the sheet:
    // stock first, then price per unit.
    QList<QLineEdit*> zeros;
    for (QLineEdit* e : sheet()->findChildren<QLineEdit*>())
        if (e->placeholderText() == "0" && e->isVisible())
            zeros.append(e);
    ASSERT_EQ(zeros.size(), 2);
    // A decimal comma must be accepted: "2,5" becomes a stock of 2.5, as the last checks show.
    QTest::keyClicks(zeros[0], "2,5");
    QTest::keyClicks(zeros[1], "20000");
    ASSERT_TRUE(tap("Сохранить"));
    settle();

    menu->selectTab("tech");
    ASSERT_TRUE(tap("＋"));
    type("Например: Плов свадебный", "Плов");
    type("Цена, сум", "9000");
    // No ingredient is picked here: the first recipe row must already stand on rice, the only one
    // there is. Otherwise the cost below would not come out.
    type("Брутто 1", "150");
    ASSERT_TRUE(tap("Сохранить тех. карту"));
    settle();
    ASSERT_EQ(state->products.size(), 1);
    const Product plov = state->products.first();
    // 150 g of rice at 20000 a kilogram: 0.15 × 20000 = 3000.
    EXPECT_EQ(plov.cost, 3000);

    state->openShift(0);
    KassaController& kassa = makeController(true);
    ASSERT_TRUE(kassa.tryLogin("1234").has_value());
    kassa.addProduct(plov);
    // The fixture's timer is fired by hand, so the test does not wait for real time to pass.
    ASSERT_TRUE(timerOf().fire());
    settle();
    const std::optional<Receipt> receipt =
        kassa.completePayment(kassa.activeCheck().id(), 0, {{"cash", 9000}}, "Наличные", 9000);
    ASSERT_TRUE(receipt.has_value());
    settle();
    // The sale takes the gross 150 g from the stock: 2.5 - 0.15 = 2.35. The store and the state in
    // memory are checked separately, since they must agree.
    EXPECT_DOUBLE_EQ(venueDoc("ingredients/1").value("stock").toDouble(), 2.35);
    EXPECT_DOUBLE_EQ(state->ingredients.first().stock, 2.35);
}

}  // namespace
