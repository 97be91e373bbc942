// The menu's forms over a bound venue: what they store, what they refuse.

#include "app/data/serializers.h"
#include "app/screens/menu/product_form.h"
#include "app/utils/format.h"
#include "app/widgets/modal_route.h"
#include "tests/app/screens/form_look.h"
#include "tests/app/screens/menu/menu_fixture.h"

namespace {

// Adds a shared check for refused saves to the menu fixture, whose state, menu and window the
// tests work on.
class MenuForms : public MenuFixture {
public:
    // Taps the save button; the sheet stays open with `error`.
    void expectSaveRefused(const QString& button, const QString& error)
    {
        // A failed ASSERT leaves this helper but not the test that called it, so the caller's
        // later lines still run.
        ASSERT_TRUE(tap(button));
        settle();
        EXPECT_EQ(toastText(), error);
        EXPECT_TRUE(sheet());
    }
};

TEST_F(MenuForms, AddsAProductWithABarcodeAndAModificationAndRefusesTheBarcodeTwice)
{
    state->addCategory(category(1, "Напитки"));
    openMenu();
    ASSERT_TRUE(tap("＋"));
    ASSERT_TRUE(sheet());
    type("Например: Лимонад тархун", "  Лимонад тархун ");
    // Cost, markup and price are linked as they are typed. With no markup the price equals the
    // cost; 25% makes 1000 × 1.25 = 1250; a typed price of 1500 works the other way and sets the
    // markup to 50. The order of typing matters, since the field edited last decides which one is
    // recomputed.
    type("Себестоимость", "1000");
    EXPECT_EQ(field("Итого, сум")->text(), "1000");
    type("Наценка %", "25");
    EXPECT_EQ(field("Итого, сум")->text(), "1250");
    type("Итого, сум", "1500");
    EXPECT_EQ(field("Наценка %")->text(), "50");
    EXPECT_TRUE(sheetTexts().contains("Прибыль с единицы: 500\u00A0сум"));
    type("Штрих-код", "4600001");
    ASSERT_TRUE(tap("Бар"));
    ASSERT_TRUE(tap("С модификациями"));
    type("Название модификации", "Большой");
    screenshot("product_form");
    ASSERT_TRUE(tap("Сохранить"));
    settle();

    EXPECT_EQ(toastText(), "Товар сохранён");
    const QVariantMap doc = product(1);
    EXPECT_EQ(doc.value("name").toString(), "Лимонад тархун");
    EXPECT_EQ(doc.value("price").toLongLong(), 1500);
    EXPECT_EQ(doc.value("cost").toLongLong(), 1000);
    EXPECT_EQ(doc.value("barcode").toString(), "4600001");
    EXPECT_EQ(doc.value("workshop").toString(), "Бар");
    EXPECT_EQ(doc.value("type").toString(), "product");
    const QVariantList mods = doc.value("modifications").toList();
    ASSERT_EQ(mods.size(), 1);
    EXPECT_EQ(mods.first().toMap().value("name").toString(), "Большой");

    // A second product with the same barcode is refused and nothing is written.
    ASSERT_TRUE(tap("＋"));
    type("Например: Лимонад тархун", "Тархун 2");
    // The spaces check that the barcode is trimmed before it is compared; otherwise it would pass
    // as a new one.
    type("Штрих-код", " 4600001 ");
    ASSERT_TRUE(tap("Сохранить"));
    settle();
    EXPECT_EQ(toastText(), "Такой штрих-код уже есть у другого товара");
    EXPECT_TRUE(sheet());
    EXPECT_FALSE(exists("cafes/cafeA/products/2"));
    EXPECT_EQ(state->products.size(), 1);
}

TEST_F(MenuForms, BuildsATechCardOfTwoIngredients)
{
    state->addCategory(category(1, "Основные блюда"));
    state->addIngredient(ingredient(1, "Рис", "кг", 20000, 10));
    state->addIngredient(ingredient(2, "Яйцо", "шт", 1500, 30));
    openMenu();
    menu->selectTab("tech");
    ASSERT_TRUE(tap("＋"));
    ASSERT_TRUE(sheet());
    type("Например: Плов свадебный", "Плов");
    type("Цена, сум", "9000");
    // A new card opens with one row already set to the rice, so nothing is picked for it, yet the
    // saved row has ingredient id 1.
    type("Брутто 1", "150");
    type("Нетто 1", "100");
    ASSERT_TRUE(tap("＋ Добавить ингредиент"));
    ASSERT_TRUE(pick("Ингредиент 2", "Яйцо"));
    type("Брутто 2", "2");
    const QStringList texts = sheetTexts();
    // 150 g of rice at 20000 a kg is 3000, and two eggs at 1500 are another 3000. The yield below
    // is 100 because the eggs' empty netto counts as 0 in the form, yet it is saved as 2.
    EXPECT_TRUE(texts.contains("Итого: 6 000\u00A0сум")) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains("Выход: 100 г"));
    screenshot("tech_card_form");
    ASSERT_TRUE(tap("Сохранить тех. карту"));
    settle();

    EXPECT_EQ(toastText(), "Тех. карта сохранена");
    const QVariantMap doc = product(1);
    EXPECT_EQ(doc.value("type").toString(), "dish");
    EXPECT_EQ(doc.value("price").toLongLong(), 9000);
    EXPECT_EQ(doc.value("cost").toLongLong(), 6000);
    EXPECT_EQ(doc.value("workshop").toString(), "Кухня");
    const QVariantList recipe = doc.value("recipe").toList();
    ASSERT_EQ(recipe.size(), 2);
    EXPECT_EQ(recipe[0].toMap().value("ingredientId").toLongLong(), 1);
    EXPECT_DOUBLE_EQ(recipe[0].toMap().value("brutto").toDouble(), 150);
    EXPECT_DOUBLE_EQ(recipe[0].toMap().value("netto").toDouble(), 100);
    EXPECT_EQ(recipe[1].toMap().value("ingredientId").toLongLong(), 2);
    EXPECT_DOUBLE_EQ(recipe[1].toMap().value("netto").toDouble(), 2);  // empty netto = brutto
}

// The plate named by the tech card's cover caption is drawn big enough to see: taller than the
// caption's capitals, not a speck at caption size.
TEST_F(MenuForms, TheCoverCaptionOfATechCardShowsItsPlate)
{
    state->addCategory(category(1, "Основные блюда"));
    state->addIngredient(ingredient(1, "Рис", "кг", 20000, 10));
    openMenu();
    menu->selectTab("tech");
    ASSERT_TRUE(tap("＋"));
    ASSERT_TRUE(sheet());
    testsupport::drainEvents();
    QLabel* caption = nullptr;
    for (QLabel* l : sheet()->findChildren<QLabel*>("caption"))
        if (l->text().startsWith("ОБЛОЖКА") && l->isVisible())
            caption = l;
    ASSERT_NE(caption, nullptr);
    // Pixels are looked up by widget coordinates, which holds while the grab has one image pixel
    // per logical pixel.
    const QImage shown = window->grab().toImage();
    const QPoint origin = caption->mapTo(window.get(), QPoint(0, 0));
    const QColor paper = shown.pixelColor(origin - QPoint(2, 0));
    // The caption line just right of its words.
    const int words = QFontMetrics(caption->font()).horizontalAdvance("ОБЛОЖКА — ФОТО ИЛИ ЭМОДЗИ");
    // Start values for an empty range. If nothing is drawn, the height comes to −1 − INT_MAX + 1,
    // which still fits an int and fails the check below.
    int top = INT_MAX, bottom = -1;
    // The scan covers a strip 58 pixels wide beside the words, from 8 rows above the caption to 4
    // below it, so a plate that overhangs the text line is still measured.
    for (int y = origin.y() - 8; y < origin.y() + caption->height() + 4; ++y)
        for (int x = origin.x() + words + 2; x < origin.x() + words + 60; ++x) {
            const QColor c = shown.pixelColor(x, y);
            // A pixel counts as drawn when its three channels differ from the paper by more than
            // 60 in total, so a faint edge that is 20 off in each channel is left out.
            if (std::abs(c.red() - paper.red()) + std::abs(c.green() - paper.green()) + std::abs(c.blue() - paper.blue()) > 60) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    EXPECT_GE(bottom - top + 1, 12) << "drawn from " << top << " to " << bottom;
}

// Five-digit amounts show whole in the brutto and netto cells, and a cost in millions stays in its
// column, at a wide and at narrow windows.
TEST_F(MenuForms, TechCardAmountsAndCostsFitTheirCells)
{
    state->addCategory(category(1, "Основные блюда"));
    state->addIngredient(ingredient(1, "Говядина", "кг", 200000, 10));
    openMenu();
    menu->selectTab("tech");
    for (const QSize size : {QSize(1366, 768), QSize(800, 1280), QSize(600, 1000)}) {
        SCOPED_TRACE(size.width());
        window->resize(size);
        ASSERT_TRUE(tap("＋"));
        ASSERT_TRUE(sheet());
        // 12500 g at 200000 a kg is 12.5 × 200000 = 2 500 000, the text looked for below.
        type("Брутто 1", "12500");
        type("Нетто 1", "12500");
        // A focused field draws a caret, which would count as ink.
        field("Нетто 1")->clearFocus();
        testsupport::drainEvents();
        QLabel* cost = nullptr;
        for (QLabel* l : sheet()->findChildren<QLabel*>())
            if (l->text() == "2 500 000" && l->isVisible())
                cost = l;
        ASSERT_NE(cost, nullptr);
        screenshot(QStringLiteral("tech_card_amounts_%1").arg(size.width()));
        const QImage shown = window->grab().toImage();
        for (const QString cell : {"Брутто 1", "Нетто 1"}) {
            QLineEdit* edit = field(cell);
            // Scrolls the field back to its first digit. A number too wide for the cell is then
            // cut at the right edge, and its ink comes out narrower than the full text.
            edit->setCursorPosition(0);
            const QRect box(edit->mapTo(window.get(), QPoint(0, 0)), edit->size());
            // The edges are trimmed off so that the field's border isn't taken for ink; the
            // background colour is sampled near the top of the cell, above the digits.
            const auto ink = testsupport::inkColumns(window->grab().toImage(), box.adjusted(3, 4, -3, -4),
                                                     shown.pixelColor(box.center().x(), box.top() + 3));
            // Three pixels are allowed for the blank margins that a font's advance width includes
            // around the glyphs.
            EXPECT_GE(ink.second - ink.first + 1, edit->fontMetrics().horizontalAdvance("12500") - 3) << cell.toStdString();
        }
        // The cost's ink starts right of the netto cell.
        const QRect nettoBox(field("Нетто 1")->mapTo(window.get(), QPoint(0, 0)), field("Нетто 1")->size());
        const QRect costBox(cost->mapTo(window.get(), QPoint(0, 0)), cost->size());
        // The searched strip has the cost label's height and runs from just past the netto cell to
        // the label's right edge. Digits hidden under the cell would be missing from it, and the
        // width check below would fail.
        const auto costInk = testsupport::inkColumns(shown, QRect(nettoBox.left(), costBox.top(), costBox.right() - nettoBox.left() + 1,
                                                                  costBox.height()).adjusted(nettoBox.width() + 1, 0, 0, 0),
                                                     shown.pixelColor(costBox.right() + 2, costBox.top() + 1));
        EXPECT_GT(costInk.first, nettoBox.right());
        EXPECT_GE(costInk.second - costInk.first + 1, cost->fontMetrics().horizontalAdvance(cost->text()) - 3);
        // Closed before the next size, so that the next tap opens a fresh sheet laid out for that
        // window.
        ModalRoute::closeFrom(field("Нетто 1"));
        testsupport::drainEvents();
    }
}

TEST_F(MenuForms, ATechCardKeepsADeletedIngredientByItsId)
{
    state->addCategory(category(1, "Основные блюда"));
    state->addIngredient(ingredient(1, "Рис", "кг", 20000, 10));
    Product dish;
    dish.id = 5;
    dish.name = "Плов";
    dish.type = "dish";
    dish.categoryId = 1;
    dish.price = 9000;
    dish.recipe = QList<RecipeItem>{{1, 150, 100}, {9, 20, 20}};
    state->addProduct(dish);
    openMenu();
    showProductForm(menu, *state, 5, true);
    testsupport::drainEvents();
    ASSERT_TRUE(sheet());
    bool shown = false;
    // The row must still show the missing ingredient as its choice: if the box fell back to a
    // listed one, saving would turn the row into rice.
    for (Dropdown* d : sheet()->findChildren<Dropdown*>())
        shown = shown || d->currentText() == "Ингредиент #9";
    EXPECT_TRUE(shown);
    ASSERT_TRUE(tap("Сохранить тех. карту"));
    settle();
    const QVariantList recipe = product(5).value("recipe").toList();
    ASSERT_EQ(recipe.size(), 2);
    EXPECT_EQ(recipe[1].toMap().value("ingredientId").toLongLong(), 9);
    // The save works the cost out from the rows: 150 × 20000 / 1000 for the rice and 0 for the
    // missing ingredient.
    EXPECT_EQ(product(5).value("cost").toLongLong(), 3000);
}

// A product whose category was deleted shows that it has none in the list, and saving keeps what
// the box shows; picking a category then saves that one.
TEST_F(MenuForms, AProductWhoseCategoryWasDeletedShowsItAndSavesWhatItShows)
{
    state->addCategory(category(1, "Напитки"));
    state->addCategory(category(2, "Выпечка"));
    Product p;
    p.id = 3;
    p.name = "Самса";
    p.categoryId = 7;  // deleted meanwhile
    p.price = 6000;
    state->addProduct(p);
    openMenu();
    showProductForm(menu, *state, 3);
    testsupport::drainEvents();
    Dropdown* box = nullptr;
    for (Dropdown* d : sheet()->findChildren<Dropdown*>())
        if (d->accessibleName() == "Категория")
            box = d;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->currentText(), "Без категории — нет в списке");
    ASSERT_TRUE(tap("Сохранить"));
    settle();
    // Keeping id 7 means that a save does not quietly move the product into the first category of
    // the list.
    EXPECT_EQ(product(3).value("categoryId").toLongLong(), 7) << "nothing but what was shown is saved";

    showProductForm(menu, *state, 3);
    testsupport::drainEvents();
    ASSERT_TRUE(pick("Категория", "Выпечка"));
    ASSERT_TRUE(tap("Сохранить"));
    settle();
    EXPECT_EQ(product(3).value("categoryId").toLongLong(), 2);
}

TEST_F(MenuForms, AnIngredientEditWritesOnlyItsFieldsAndReadsGroupedNumbers)
{
    state->addIngredient(ingredient(1, "Рис", "кг", 1000, 10));
    Ingredient rice = state->ingredients[0];
    rice.limit = 1500;
    // The limit is set before the sheet opens, so its field starts with the text that qty makes.
    // That text is saved untouched and has to be read back as 1500.
    state->saveIngredient(rice);
    settle();
    openMenu();
    menu->editIngredient(1);
    testsupport::drainEvents();
    EXPECT_EQ(field("Лимит — мин. остаток")->text(), qty(1500.0));
    // Another register sells meanwhile: the stored stock goes down by an increment.
    runToEnd([](AppState& s) -> QCoro::Task<void> { co_await s.repo().adjustIngredientStock(1, -4); }(*state));
    type("Цена за ед., сум", "1 500");
    ASSERT_TRUE(tap("Сохранить"));
    settle();
    EXPECT_EQ(toastText(), "Ингредиент сохранён");
    const QVariantMap doc = venueDoc("ingredients/1");
    EXPECT_EQ(doc.value("costPerUnit").toLongLong(), 1500);
    EXPECT_DOUBLE_EQ(doc.value("limit").toDouble(), 1500);
    // 10 − 4 = 6. The sheet was opened when the stock was 10, so a save that wrote the whole
    // record would undo the other register's sale.
    EXPECT_DOUBLE_EQ(doc.value("stock").toDouble(), 6);

    // Deleted on another register while the sheet is open: not brought back.
    menu->editIngredient(1);
    testsupport::drainEvents();
    // Taken straight out of the store, past the form, with the sheet still open. A save that wrote
    // the document unconditionally would create it again.
    remove("cafes/cafeA/ingredients/1");
    settle();
    ASSERT_TRUE(tap("Сохранить"));
    settle();
    EXPECT_EQ(toastText(), "Ингредиент уже удалён — изменения не сохранены");
    EXPECT_FALSE(exists("cafes/cafeA/ingredients/1"));
}

TEST_F(MenuForms, ANewIngredientBooksItsOpeningStockAndRefusesNonFiniteNumbers)
{
    openMenu();
    menu->selectTab("ing");
    ASSERT_TRUE(tap("＋"));
    type("Например: Нут", "Нут");
    QList<QLineEdit*> zeros;
    // Number parsers commonly accept "inf" as a double, so a successful parse is not enough and
    // the form has to check that the value is finite.
    type("Например: 2", "inf");
    ASSERT_TRUE(tap("Сохранить"));
    EXPECT_EQ(toastText(), "Лимит: введите число");
    EXPECT_TRUE(state->ingredients.isEmpty());
    type("Например: 2", "1");
    // The quantity and the price share the placeholder 0, so they are told apart by order:
    // quantity first, price second. The size check below guards the indexing.
    for (QLineEdit* e : sheet()->findChildren<QLineEdit*>())
        if (e->placeholderText() == "0" && e->isVisible())
            zeros.append(e);
    ASSERT_EQ(zeros.size(), 2);
    zeros[0]->setFocus();
    QTest::keyClicks(zeros[0], "2,5");
    zeros[1]->setFocus();
    QTest::keyClicks(zeros[1], "1 500");
    screenshot("ingredient_editor");
    ASSERT_TRUE(tap("Сохранить"));
    settle();
    // A non-zero opening stock is booked as a supply, here the first one, for 2.5 × 1500 = 3750.
    EXPECT_EQ(toastText(), "Ингредиент сохранён — создана поставка №1");
    const QVariantMap doc = venueDoc("ingredients/1");
    EXPECT_DOUBLE_EQ(doc.value("stock").toDouble(), 2.5);
    EXPECT_EQ(doc.value("costPerUnit").toLongLong(), 1500);
    EXPECT_EQ(doc.value("unit").toString(), "кг");
    const QVariantMap supply = venueDoc("supplies/1");
    EXPECT_EQ(supply.value("sum").toLongLong(), 3750);
    EXPECT_EQ(supply.value("supplier").toString(), "Начальные остатки");
}

TEST_F(MenuForms, AProductDeletedElsewhereIsNotBroughtBackBySave)
{
    state->addCategory(category(1, "Напитки"));
    Product p;
    p.id = 3;
    p.name = "Чай";
    p.categoryId = 1;
    state->addProduct(p);
    openMenu();
    showProductForm(menu, *state, 3);
    testsupport::drainEvents();
    // An edited product needs its document to exist still: the save reports the deletion instead
    // of writing the form's copy back under id 3.
    remove("cafes/cafeA/products/3");
    settle();
    ASSERT_TRUE(tap("Сохранить"));
    settle();
    EXPECT_EQ(toastText(), "Товар уже удалён — изменения не сохранены");
    EXPECT_FALSE(exists("cafes/cafeA/products/3"));
}

TEST_F(MenuForms, APhotoIsPickedThroughTheFileDialog)
{
    AnsweringFileDialog dialog;
    // The file dialog goes in with the services when AppState is built, so the state is made anew
    // and needs its clock and its venue again before the menu opens on it.
    PlatformServices services = state->services();
    services.fileDialog = &dialog;
    state = std::make_unique<AppState>(services);
    state->setClock([this] { return clock; });
    bind();
    state->addCategory(category(1, "Напитки"));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    dialog.answer = dir.filePath("photo.png");
    ASSERT_TRUE(image.save(dialog.answer));
    openMenu();
    ASSERT_TRUE(tap("＋"));
    ASSERT_TRUE(tap("📷 Загрузить фото"));
    settle();
    EXPECT_EQ(dialog.filters, QStringList{"Rasm (*.jpg *.jpeg *.png *.webp)"});
    EXPECT_TRUE(tap("Удалить фото")) << "the photo is set";
}

}  // namespace

// A typed number that is not one: the field's error, the sheet stays open and nothing is written.
struct BadNumber {
    const char* field;
    const char* text;
    // Kept apart from the field's label because the message may word it differently: «Цена за ед.,
    // сум» is reported as «Цена за ед.».
    const char* error;
};

TEST_F(MenuForms, AProductWithANumberThatIsNotOneIsRefusedWithTheFieldsError)
{
    state->addCategory(category(1, "Напитки"));
    openMenu();
    ASSERT_TRUE(tap("＋"));
    type("Например: Лимонад тархун", "Лимонад");
    // Three kinds of refusal: not a finite number, below zero, and a fraction where a whole sum is
    // wanted. 1e999 looks well formed but is too big for a double.
    const BadNumber cases[] = {
        {"Итого, сум", "abc6000", "Итого, сум: введите число"},
        {"Себестоимость", "-100", "Себестоимость: введите число не меньше 0"},
        {"Итого, сум", "1e999", "Итого, сум: введите число"},
        {"Итого, сум", "6000,5", "Итого, сум: введите целое число"},
        {"Наценка %", "inf", "Наценка %: введите число"},
    };
    for (const BadNumber& c : cases) {
        SCOPED_TRACE(c.text);
        // One sheet serves all the cases, so the cost is made valid again first; otherwise the
        // −100 of the second case would still be there in the third. The bad text goes in last, so
        // that no linked field recalculates over it.
        type("Себестоимость", "4 000");
        type(c.field, c.text);
        expectSaveRefused("Сохранить", c.error);
        EXPECT_TRUE(state->products.isEmpty());
    }
    // An edited product sold under its cost keeps its negative markup and saves.
    type("Себестоимость", "1 000");
    type("Итого, сум", "800");
    // (800 − 1000) × 100 / 1000 = −20. A markup may be below zero, where a cost is refused for it.
    EXPECT_EQ(field("Наценка %")->text(), "-20");
    ASSERT_TRUE(tap("Сохранить"));
    settle();
    EXPECT_EQ(toastText(), "Товар сохранён");
    EXPECT_EQ(product(1).value("price").toLongLong(), 800);
}

TEST_F(MenuForms, ATechCardWithAnAmountThatIsNotOneIsRefusedWithTheFieldsError)
{
    state->addCategory(category(1, "Основные блюда"));
    state->addIngredient(ingredient(1, "Рис", "кг", 20000, 10));
    openMenu();
    menu->selectTab("tech");
    ASSERT_TRUE(tap("＋"));
    type("Например: Плов свадебный", "Плов");
    const BadNumber cases[] = {
        {"Брутто 1", "inf", "Брутто «Рис»: введите число"},
        {"Брутто 1", "1e999", "Брутто «Рис»: введите число"},
        {"Нетто 1", "-5", "Нетто «Рис»: введите число не меньше 0"},
        {"Цена, сум", "abc9000", "Цена, сум: введите число"},
    };
    for (const BadNumber& c : cases) {
        SCOPED_TRACE(c.text);
        // All three fields are reset because each case spoils one of them. The empty netto is
        // valid and stands for the brutto.
        type("Брутто 1", "150");
        type("Нетто 1", "");
        type("Цена, сум", "9000");
        type(c.field, c.text);
        expectSaveRefused("Сохранить тех. карту", c.error);
        EXPECT_TRUE(state->products.isEmpty());
    }
}

TEST_F(MenuForms, AnIngredientWithANumberThatIsNotOneIsRefusedWithTheFieldsError)
{
    state->addIngredient(ingredient(1, "Молоко", "л", 30000, 10));
    openMenu();
    menu->selectTab("ing");
    ASSERT_TRUE(tap("＋"));
    type("Например: Нут", "Нут");
    const BadNumber created[] = {
        {"Количество", "-5", "Количество: введите число не меньше 0"},
        {"Цена за ед., сум", "abc", "Цена за ед.: введите число"},
        {"Цена за ед., сум", "1e999", "Цена за ед.: введите число"},
        {"Лимит — мин. остаток для ⚠️ предупреждения", "nan", "Лимит: введите число"},
    };
    for (const BadNumber& c : created) {
        SCOPED_TRACE(c.text);
        type("Количество", "2");
        type("Цена за ед., сум", "1500");
        type(c.field, c.text);
        expectSaveRefused("Сохранить", c.error);
        // One ingredient is there from the start, so a size of 1 means that nothing was added. The
        // supplies matter too: a saved quantity of 2 would book an opening supply.
        EXPECT_EQ(state->ingredients.size(), 1);
        EXPECT_TRUE(state->supplies.isEmpty());
    }
    ModalRoute::closeFrom(sheet());
    settle();

    menu->editIngredient(1);
    testsupport::drainEvents();
    type("Цена за ед., сум", "1e999");
    ASSERT_TRUE(tap("Сохранить"));
    settle();
    EXPECT_EQ(toastText(), "Цена за ед.: введите число");
    // The stored price has to stay as it was: a number that was refused must not reach the store
    // as 0 or as a clipped value.
    EXPECT_EQ(venueDoc("ingredients/1").value("costPerUnit").toLongLong(), 30000);
    EXPECT_DOUBLE_EQ(venueDoc("ingredients/1").value("stock").toDouble(), 10);
}
