/*
 * Runs the product sheet of the menu page: checks that a form can open, fills one shared set of
 * typed values, draws the sheet from them and writes the result to the app state. Every control
 * stores its input in those values; choices then ask for a redraw, which rebuilds the sheet from
 * them, while text fields leave the widgets standing. Cost, markup and price keep each other in
 * step as they are typed. The app state changes only on a save, after the checks on name, numbers
 * and barcode have passed.
 */
#include "app/screens/menu/product_form.h"

#include "app/screens/menu/menu_figures.h"
#include "app/screens/menu/menu_form_controls.h"
#include "app/state/app_state.h"
#include "app/theme.h"
#include "app/utils/exact_math.h"
#include "app/utils/format.h"
#include "app/utils/typed_number.h"
#include "app/widgets/app_sheet.h"
#include "app/widgets/dropdown.h"
#include "app/widgets/modal_route.h"
#include "app/widgets/redrawing_content.h"
#include "app/widgets/toast.h"
#include "app/widgets/ui.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>

namespace {

const QString kPlate = QStringLiteral("🍽️");

// What is typed and chosen on one open sheet. The sheet's callbacks share it through shared_ptr,
// so it outlives each redraw. Its widget pointers are QPointer: they own nothing, so no ownership
// cycle arises, and they turn null when the widget is destroyed.
struct ProductValues {
    // Empty for a new product; it decides between adding and updating on save.
    std::optional<qint64> existingId;
    QString name, cost, markup, price, barcode;
    QString emoji = kPlate;
    QString imagePath;
    qint64 categoryId = 0;
    QString workshop = QStringLiteral("Без цеха");
    bool byWeight = false, noDiscount = false, modsMode = false;
    QStringList mods;
    QPointer<RedrawingContent> sheet;
    // Set anew on each build that shows the price row. With modifications on there is no such row,
    // so code that writes to these fields checks for null first.
    QPointer<QLineEdit> markupEdit, priceEdit;
    QPointer<AppLabel> profit;
};

// The three price fields; a markup below 0 is a price under the cost.
TypedNumber typedCost(const ProductValues& v)
{
    return readNumberField(v.cost, {.caption = QStringLiteral("Себестоимость")});
}

// Used for the calculation and for the check on save, but the markup itself is never written to
// the product.
TypedNumber typedMarkup(const ProductValues& v)
{
    return readNumberField(v.markup, {.caption = QStringLiteral("Наценка %"), .negative = true});
}

TypedNumber typedPrice(const ProductValues& v)
{
    return readNumberField(v.price, {.caption = QStringLiteral("Итого, сум")});
}

// Needs both cost and price to be at least 1, otherwise it returns the hint. Cost 8000 and price
// 12000 give a profit of 4000; price 6000 gives -2000, a loss that is shown as such.
QString profitText(const ProductValues& v)
{
    const qint64 cost = typedCost(v).wholeOrZero();
    const qint64 price = typedPrice(v).wholeOrZero();
    if (cost < 1 || price < 1)
        return QStringLiteral("Заполните себестоимость и наценку — итог посчитается сам");
    return QStringLiteral("Прибыль с единицы: ") + sum(saturatingSub(price, cost));
}

// Changes the label in place, so the field being typed in keeps its focus and cursor.
void showProfit(ProductValues& v)
{
    if (v.profit)
        v.profit->setText(profitText(v));
}

// Cost or markup typed: the price follows.
void priceFollows(ProductValues& v)
{
    // Takes a field without a usable number as 0, so a half-typed value still gives a price;
    // errors are reported only on save.
    v.price = QString::number(menu::priceFromMarkup(typedCost(v).wholeOrZero(), typedMarkup(v).wholeOrZero()));
    if (v.priceEdit)
        v.priceEdit->setText(v.price);
    showProfit(v);
}

// Price typed: the markup follows.
void markupFollows(ProductValues& v)
{
    const qint64 cost = typedCost(v).wholeOrZero();
    // The markup is a share of the cost, so with cost 0 there is nothing to divide by and it is
    // set to "0".
    v.markup = cost == 0 ? QStringLiteral("0") : QString::number(menu::markupFromPrice(typedPrice(v).wholeOrZero(), cost));
    if (v.markupEdit)
        v.markupEdit->setText(v.markup);
    showProfit(v);
}

// For changes that alter which widgets are shown or selected. Does nothing once the sheet is gone,
// for example when an image arrives after it was closed.
void redraw(const std::shared_ptr<ProductValues>& v)
{
    if (v->sheet)
        v->sheet->requestRedraw();
}

QWidget* categoryDropdown(AppState& app, qint64 categoryId, std::function<void(qint64)> onPick)
{
    QStringList names;
    for (const Category& c : app.categories)
        names.append(c.name);
    // The dropdown hands back a name, so the id is looked up in the live category list at the
    // moment of the pick. If no category has that name any more, the choice stays as it was.
    auto* box = new Dropdown(names, app.categoryById(categoryId).name, [&app, onPick](const QString& name) {
        for (const Category& c : app.categories)
            if (c.name == name)
                return onPick(c.id);
    }, 44);
    box->setAccessibleName(QStringLiteral("Категория"));
    return box;
}

// Saves the sheet; false when it refused (the sheet stays open).
void saveProduct(QPointer<QWidget> screen, AppState& app, const std::shared_ptr<ProductValues>& v, bool another)
{
    // Refusals show their toast on the sheet, which stays open with the input intact; messages
    // after closing go to the screen.
    QWidget* sheet = v->sheet;
    const QString name = v->name.trimmed();
    if (name.isEmpty())
        return showToast(sheet, QStringLiteral("Введите название"), ToastStyle::danger());
    // Cost and price are kept for storing below. All three fields are checked, also while
    // modifications hide them, because the price and cost then apply to every modification.
    const TypedNumber cost = typedCost(*v);
    const TypedNumber price = typedPrice(*v);
    if (const auto error = firstFieldError({cost, typedMarkup(*v), price}))
        return showToast(sheet, *error, ToastStyle::danger());
    // Stays empty when the mode is off, even if names were typed earlier. Blank rows are dropped:
    // "Лимон ", "" and "Мята" are stored as "Лимон" and "Мята".
    std::optional<QList<Modification>> mods;
    if (v->modsMode) {
        mods.emplace();
        for (const QString& text : v->mods)
            if (!text.trimmed().isEmpty())
                mods->append(Modification{text.trimmed()});
    }
    // "Без цеха" is the sheet's word for no workshop and is stored as an empty optional; opening
    // the product turns it back.
    const std::optional<QString> workshop =
        v->workshop == QStringLiteral("Без цеха") ? std::nullopt : std::optional<QString>(v->workshop);
    const QString code = v->barcode.trimmed();
    const std::optional<QString> barcode = code.isEmpty() ? std::nullopt : std::optional<QString>(code);
    if (menu::barcodeTaken(app.products, code, v->existingId))
        return showToast(sheet, QStringLiteral("Такой штрих-код уже есть у другого товара"), ToastStyle::danger());
    const std::optional<QString> imagePath = v->imagePath.isEmpty() ? std::nullopt : std::optional<QString>(v->imagePath);

    if (v->existingId) {
        // Searched again now, because the product may have been deleted while the sheet was open.
        const Product* current = nullptr;
        for (const Product& p : app.products)
            if (p.id == *v->existingId)
                current = &p;
        if (!current) {
            // Nothing is left to update, so the sheet closes and the notice goes to the screen, if
            // that still exists.
            ModalRoute::closeFrom(sheet);
            if (screen)
                showToast(screen, QStringLiteral("Товар уже удалён — изменения не сохранены"), ToastStyle::danger());
            return;
        }
        // Starts from a full copy so that whatever the sheet doesn't edit, such as the type,
        // survives the save.
        Product edited = *current;
        edited.name = name;
        edited.categoryId = v->categoryId;
        edited.workshop = workshop;
        edited.photo = v->emoji;
        edited.imagePath = imagePath;
        // A field without a number keeps the stored value: with a stored cost of 5000, an emptied
        // field leaves 5000, while a typed 0 sets 0. A new product gets 0 in both cases.
        edited.cost = cost.isNumber() ? cost.whole : current->cost;
        edited.price = price.isNumber() ? price.whole : current->price;
        edited.byWeight = v->byWeight;
        edited.noDiscount = v->noDiscount;
        edited.barcode = barcode;
        edited.modifications = mods;
        app.saveProduct(edited);
    } else {
        Product created;
        created.id = app.newProductId();
        created.name = name;
        created.categoryId = v->categoryId;
        created.type = QStringLiteral("product");
        created.workshop = workshop;
        created.price = price.wholeOrZero();
        created.cost = cost.wholeOrZero();
        created.photo = v->emoji;
        created.imagePath = imagePath;
        created.modifications = mods;
        created.byWeight = v->byWeight;
        created.noDiscount = v->noDiscount;
        created.barcode = barcode;
        app.addProduct(created);
    }
    // Only a new product can be followed by another; for an existing one this closes the sheet
    // like a plain save. The markup, category and workshop stay for the next product.
    if (another && !v->existingId) {
        v->name.clear();
        v->cost.clear();
        v->price.clear();
        redraw(v);
    } else {
        ModalRoute::closeFrom(sheet);
    }
    if (screen)
        showToast(screen, QStringLiteral("Товар сохранён"));
}

// Runs on every redraw and must take all it shows from v, since anything kept only in a widget is
// lost with it.
void buildProductSheet(QVBoxLayout* col, QPointer<QWidget> screen, AppState& app, const std::shared_ptr<ProductValues>& v)
{
    col->setSpacing(14);
    col->addWidget(captioned(QStringLiteral("Название *"),
                             formInput(v->name, [v](const QString& t) { v->name = t; },
                                       {.hint = QStringLiteral("Например: Лимонад тархун")})));
    col->addWidget(captioned(QStringLiteral("Категория"), categoryDropdown(app, v->categoryId, [v](qint64 id) {
                                 v->categoryId = id;
                                 redraw(v);
                             })));
    col->addWidget(captioned(QStringLiteral("Цех"), workshopChips(v->workshop, [v](const QString& w) {
                                 v->workshop = w;
                                 redraw(v);
                             })));
    auto* cover = new QWidget;
    auto* coverLayout = new QVBoxLayout(cover);
    coverLayout->setContentsMargins(0, 0, 0, 0);
    // Photo and emoji are stored separately, so removing the photo brings no loss of the chosen
    // emoji.
    coverLayout->addWidget(photoPicker(
        v->imagePath, v->emoji,
        [v, &app] {
            pickImage(v->sheet, app, [v](const QString& address) {
                v->imagePath = address;
                redraw(v);
            });
        },
        [v] {
            v->imagePath.clear();
            redraw(v);
        }));
    coverLayout->addWidget(emojiGrid(v->emoji, [v](const QString& emoji) {
        v->emoji = emoji;
        redraw(v);
    }));
    col->addWidget(captioned(QStringLiteral("Обложка — фото или эмодзи"), cover));
    col->addWidget(checkRow(QStringLiteral("Весовой товар"), QStringLiteral("— количество с точностью 0,5"), v->byWeight,
                            [v] {
                                v->byWeight = !v->byWeight;
                                redraw(v);
                            }));
    col->addWidget(checkRow(QStringLiteral("Не участвует в скидках"), {}, v->noDiscount, [v] {
        v->noDiscount = !v->noDiscount;
        redraw(v);
    }));
    auto* barcode = formInput(v->barcode, [v](const QString& t) { v->barcode = t; },
                              {.hint = QStringLiteral("Отсканируйте или введите — необязательно"), .numeric = true});
    barcode->setAccessibleName(QStringLiteral("Штрих-код"));
    col->addWidget(captioned(QStringLiteral("Штрих-код"), barcode));

    // Leaves the typed names in v, so switching back shows them again.
    col->addWidget(radioRow(QStringLiteral("Без модификаций"), !v->modsMode, [v] {
        v->modsMode = false;
        redraw(v);
    }));
    if (!v->modsMode) {
        auto* prices = new QWidget;
        auto* pl = new QHBoxLayout(prices);
        pl->setContentsMargins(0, 0, 0, 0);
        pl->setSpacing(8);
        const FormInputOptions number{.numeric = true, .alignRight = true, .height = 42};
        // Cost and markup drive the price, and the price drives the markup, each time by setting
        // the other field's text instead of redrawing.
        auto* cost = formInput(v->cost, [v](const QString& t) { v->cost = t; priceFollows(*v); }, number);
        cost->setAccessibleName(QStringLiteral("Себестоимость"));
        v->markupEdit = formInput(v->markup, [v](const QString& t) { v->markup = t; priceFollows(*v); }, number);
        v->markupEdit->setAccessibleName(QStringLiteral("Наценка %"));
        FormInputOptions accent = number;
        accent.accent = true;
        v->priceEdit = formInput(v->price, [v](const QString& t) { v->price = t; markupFollows(*v); }, accent);
        v->priceEdit->setAccessibleName(QStringLiteral("Итого, сум"));
        pl->addWidget(captioned(QStringLiteral("Себестоимость"), cost), 1);
        pl->addWidget(captioned(QStringLiteral("Наценка %"), v->markupEdit), 1);
        pl->addWidget(captioned(QStringLiteral("Итого, сум"), v->priceEdit), 1);
        col->addWidget(prices);
        v->profit = new AppLabel(profitText(*v), AppTheme::sans({.size = 12.5, .color = AppTheme::color(AppTheme::muted)}));
        v->profit->setObjectName(QStringLiteral("profit"));
        col->addWidget(v->profit);
    }
    col->addWidget(radioRow(QStringLiteral("С модификациями"), v->modsMode, [v] {
        // An empty list gets one blank row, so there is a field to type in at once.
        v->modsMode = true;
        if (v->mods.isEmpty())
            v->mods.append(QString());
        redraw(v);
    }));
    if (v->modsMode) {
        for (int i = 0; i < v->mods.size(); ++i) {
            auto* row = new QWidget;
            auto* rl = new QHBoxLayout(row);
            rl->setContentsMargins(0, 0, 0, 0);
            // The row is bound to its index, which is checked because the list can shrink before
            // the old rows are replaced.
            auto* field = formInput(v->mods.at(i), [v, i](const QString& t) {
                if (i < v->mods.size())
                    v->mods[i] = t;
            }, {.hint = QStringLiteral("Название модификации")});
            field->setAccessibleName(QStringLiteral("Модификация %1").arg(i + 1));
            rl->addWidget(field, 1);
            // Removing row 1 of 0, 1, 2 moves the last name to index 1; the redraw binds the rows
            // to their new indexes.
            auto* remove = new TextButton(QStringLiteral("✕"), [v, i] {
                if (i < v->mods.size())
                    v->mods.removeAt(i);
                redraw(v);
            }, AppTheme::color(AppTheme::muted));
            remove->setAccessibleName(QStringLiteral("Удалить модификацию %1").arg(i + 1));
            rl->addWidget(remove);
            col->addWidget(row);
        }
        col->addWidget(new TextButton(QStringLiteral("＋ Добавить ещё"), [v] {
            v->mods.append(QString());
            redraw(v);
        }), 0, Qt::AlignLeft);
        col->addWidget(new AppLabel(QStringLiteral("Цена и себестоимость у всех модификаций — как у товара"),
                                    AppTheme::sans({.size = 12.5, .color = AppTheme::color(AppTheme::muted)})));
    }
    auto* save = new PrimaryButton(QStringLiteral("Сохранить"), [screen, &app, v] { saveProduct(screen, app, v, false); });
    save->setFullWidth(true);
    col->addWidget(save);
    auto* more = new SecondaryButton(QStringLiteral("Сохранить и создать ещё"),
                                     [screen, &app, v] { saveProduct(screen, app, v, true); });
    more->setFullWidth(true);
    col->addWidget(more);
}

// Needs at least one category, as first() must not be called on an empty list; showProductForm
// checks this. An id that matches no product opens nothing.
void showProductSheet(QWidget* screen, AppState& app, std::optional<qint64> existingId)
{
    auto v = std::make_shared<ProductValues>();
    v->categoryId = app.categories.first().id;
    if (existingId) {
        const Product* found = nullptr;
        for (const Product& p : app.products)
            if (p.id == *existingId)
                found = &p;
        if (!found)
            return;
        v->existingId = found->id;
        v->name = found->name;
        v->cost = QString::number(found->cost);
        // Worked out by the product, not read from a stored field.
        v->markup = QString::number(found->markup());
        v->price = QString::number(found->price);
        v->barcode = found->barcode.value_or(QString());
        v->emoji = found->photo.isEmpty() ? kPlate : found->photo;
        v->imagePath = found->imagePath.value_or(QString());
        v->categoryId = found->categoryId;
        v->workshop = found->workshop.value_or(QStringLiteral("Без цеха"));
        v->byWeight = found->byWeight;
        v->noDiscount = found->noDiscount;
        if (found->modifications)
            for (const Modification& m : *found->modifications)
                v->mods.append(m.name);
        // The mode follows from the names: a product saved with an empty list opens as one without
        // modifications.
        v->modsMode = !v->mods.isEmpty();
    }
    QPointer<QWidget> screenGuard(screen);
    // The builder holds v for as long as the content lives. The sheet pointer is set before the
    // first build, so the callbacks made there can ask for redraws.
    auto* content = new RedrawingContent([screenGuard, &app, v](QVBoxLayout* col) { buildProductSheet(col, screenGuard, app, v); });
    v->sheet = content;
    content->redraw();
    showAppSheet(screen, existingId ? QStringLiteral("Товар") : QStringLiteral("Новый товар"), content);
}

}  // namespace

// The entry point for both kinds of form. A missing category stops either one, missing ingredients
// only the tech card, and each refusal names the tab to go to first.
void showProductForm(QWidget* screen, AppState& app, std::optional<qint64> existingId, bool techCard)
{
    if (app.categories.isEmpty())
        return showToast(screen, QStringLiteral("Сначала создайте категорию — вкладка «Категории» в Меню"),
                         ToastStyle::warning(Icons::category));
    if (techCard && app.ingredients.isEmpty())
        return showToast(screen, QStringLiteral("Для тех. карты нужны ингредиенты — добавьте во вкладке «Ингредиенты»"),
                         ToastStyle::warning(Icons::restaurant));
    if (techCard)
        return showTechCardForm(screen, app, existingId);
    showProductSheet(screen, app, existingId);
}
