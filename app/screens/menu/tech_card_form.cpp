// The tech-card sheet: a dish of the menu whose cost comes from its recipe.
#include "app/screens/menu/menu_figures.h"
#include "app/screens/menu/menu_form_controls.h"
#include "app/screens/menu/product_form.h"
#include "app/state/app_state.h"
#include "app/theme.h"
#include "app/utils/format.h"
#include "app/utils/typed_number.h"
#include "app/widgets/app_sheet.h"
#include "app/widgets/dropdown.h"
#include "app/widgets/hairline.h"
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

// Emoji cover given to a new card as its photo and handed to the picker beside the image path.
// Editing an existing card leaves the stored photo as it was.
const QString kPlate = QStringLiteral("🍽️");

// State of one open sheet, shared by the build function and the handlers of its controls. The
// controls are thrown away and rebuilt on each redraw, so whatever must survive a redraw has to
// live here. The widget pointers are QPointers because the sheet and its labels can be deleted
// while a handler still holds this struct; they own nothing, so the struct and the sheet do not
// keep each other alive.
struct TechValues {
    std::optional<qint64> existingId;
    QString name, price;
    qint64 categoryId = 0;
    QString workshop = QStringLiteral("Кухня");
    QString imagePath;
    // A snapshot of ids and names: the choices stay fixed while the sheet is open, whereas costs
    // are worked out from the current app.ingredients.
    QList<std::pair<qint64, QString>> offered;  // the ingredients when the sheet opened
    // Amounts are kept as the text typed, so half-finished input comes back unchanged after a
    // rebuild.
    QList<menu::RecipeRowInput> rows;
    QPointer<RedrawingContent> sheet;
    QPointer<AppLabel> summary, yield, total;
    // One label per recipe row, in the order of rows; figuresFollow pairs the two lists by index.
    QList<QPointer<AppLabel>> rowCosts;
};

// The cover block under its caption, which names the sheet's fixed emoji. The plate is white
// and grey: at caption size on the white sheet it is a speck, so it sits on a tinted tile at a
// size that shows it.
QWidget* withCoverCaption(QWidget* picker)
{
    auto* captionRow = new QWidget;
    auto* line = new QHBoxLayout(captionRow);
    line->setContentsMargins(0, 0, 0, 5);
    line->setSpacing(6);
    QWidget* caption = formFieldCaption(QStringLiteral("Обложка — фото или эмодзи"));
    caption->layout()->setContentsMargins(0, 0, 0, 0);
    line->addWidget(caption, 0, Qt::AlignVCenter);
    auto* plate = new AppLabel(kPlate, TextStyle{AppTheme::emojiFont(18), AppTheme::color(AppTheme::ink)});
    plate->setObjectName(QStringLiteral("coverEmoji"));
    plate->setAlignment(Qt::AlignCenter);
    plate->setFixedSize(28, 28);
    plate->setStyleSheet(QStringLiteral("background: #F0EEE6; border-radius: 8px;"));
    line->addWidget(plate);
    line->addStretch(1);

    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(captionRow);
    column->addWidget(picker);
    picker->setAccessibleName(QStringLiteral("Обложка — фото или эмодзи ") + kPlate);
    return box;
}

// Shows the string literally, tags included. A caller that wants markup must switch the format
// afterwards, as the summary label does.
AppLabel* text(const QString& s, qreal size, int weight, QRgb color)
{
    auto* l = new AppLabel(s, AppTheme::sans({.size = size, .weight = weight, .color = AppTheme::color(color)}));
    l->setTextFormat(Qt::PlainText);
    return l;
}

TypedNumber typedPrice(const TechValues& v)
{
    return readNumberField(v.price, {.caption = QStringLiteral("Цена, сум")});
}

// Uses the same buildRecipe call as saveTechCard, so the cost shown on the sheet and the cost
// stored with the card follow one calculation.
qint64 sheetCost(const TechValues& v, const AppState& app)
{
    return menu::buildRecipe(v.rows, app.ingredients).cost;
}

QString summaryText(const TechValues& v, const AppState& app)
{
    const qint64 cost = sheetCost(v, app);
    const qint64 price = typedPrice(v).wholeOrZero();
    QString markup = menu::techMarkupText(price, cost);
    if (cost >= 1 && price >= 1)
        markup = QStringLiteral("<span style='color:%1; font-weight:700'>%2</span>")
                     .arg(menu::markupFromPrice(price, cost) >= 100 ? QStringLiteral("#788C5D") : QStringLiteral("#C9944A"),
                          markup);
    return QStringLiteral("Себестоимость: <b>") + groupNum(cost) + QStringLiteral("</b> &nbsp;·&nbsp; Наценка: ") + markup;
}

// Amounts and price typed: the labels that depend on them follow without a rebuild, so the
// field keeps its focus.
void figuresFollow(TechValues& v, const AppState& app)
{
    // Rows and labels can differ in number between a change to the rows and the rebuild that
    // follows, so the loop stops at the shorter list: with 3 rows and 2 labels only indexes 0 and
    // 1 are touched.
    for (int i = 0; i < v.rows.size() && i < v.rowCosts.size(); ++i)
        if (v.rowCosts[i])
            v.rowCosts[i]->setText(groupNum(menu::rowCost(v.rows[i], app.ingredients)));
    if (v.summary)
        v.summary->setText(summaryText(v, app));
    if (v.yield)
        v.yield->setText(QStringLiteral("Выход: ") + qty(menu::typedYield(v.rows)) + QStringLiteral(" г"));
    if (v.total)
        v.total->setText(QStringLiteral("Итого: ") + sum(sheetCost(v, app)));
}

// For changes that alter the controls themselves, such as a row added or a choice made; typed text
// goes through figuresFollow instead. Once the sheet is destroyed the pointer is null and the call
// does nothing.
void redraw(const std::shared_ptr<TechValues>& v)
{
    if (v->sheet)
        v->sheet->requestRedraw();
}

void saveTechCard(QPointer<QWidget> screen, AppState& app, const std::shared_ptr<TechValues>& v)
{
    QWidget* sheet = v->sheet;
    const QString name = v->name.trimmed();
    if (name.isEmpty())
        return showToast(sheet, QStringLiteral("Введите название"), ToastStyle::danger());
    const TypedNumber price = typedPrice(*v);
    if (const auto error = price.isRefused() ? price.error : menu::recipeRowsError(v->rows, app.ingredients))
        return showToast(sheet, *error, ToastStyle::danger());
    const menu::BuiltRecipe recipe = menu::buildRecipe(v->rows, app.ingredients);
    if (recipe.items.isEmpty())
        return showToast(sheet, QStringLiteral("Добавьте хотя бы один ингредиент"), ToastStyle::warning());
    const std::optional<QString> workshop =
        v->workshop == QStringLiteral("Без цеха") ? std::nullopt : std::optional<QString>(v->workshop);
    const std::optional<QString> imagePath = v->imagePath.isEmpty() ? std::nullopt : std::optional<QString>(v->imagePath);
    if (v->existingId) {
        const Product* current = nullptr;
        for (const Product& p : app.products)
            if (p.id == *v->existingId)
                current = &p;
        if (!current) {
            ModalRoute::closeFrom(sheet);
            if (screen)
                showToast(screen, QStringLiteral("Тех. карта уже удалена — изменения не сохранены"), ToastStyle::danger());
            return;
        }
        Product edited = *current;
        edited.name = name;
        edited.categoryId = v->categoryId;
        edited.workshop = workshop;
        edited.price = price.isNumber() ? price.whole : current->price;
        edited.cost = recipe.cost;
        edited.recipe = recipe.items;
        edited.imagePath = imagePath;
        app.saveProduct(edited);
    } else {
        Product created;
        created.id = app.newProductId();
        created.name = name;
        created.categoryId = v->categoryId;
        created.type = QStringLiteral("dish");
        created.workshop = workshop;
        created.price = price.wholeOrZero();
        created.cost = recipe.cost;
        created.photo = kPlate;
        created.imagePath = imagePath;
        created.recipe = recipe.items;
        app.addProduct(created);
    }
    ModalRoute::closeFrom(sheet);
    if (screen)
        showToast(screen, QStringLiteral("Тех. карта сохранена"));
}

// Widths of the recipe's columns, the same for the heads and every row: an amount cell holds six
// digits besides its padding and border, the cost column a sum in tens of millions.
int amountCellWidth()
{
    return QFontMetrics(AppTheme::sansFont(14)).horizontalAdvance(QStringLiteral("000000")) + 2 * 10 + 2 * 2 + 4;
}

int costColumnWidth()
{
    return QFontMetrics(AppTheme::sansFont(13, 600)).horizontalAdvance(QStringLiteral("00 000 000")) + 2;
}

QWidget* recipeRow(AppState& app, const std::shared_ptr<TechValues>& v, int i)
{
    const menu::RecipeRowInput& r = v->rows.at(i);
    QStringList names;
    QString shown;
    for (const auto& [id, name] : v->offered) {
        names.append(name);
        if (id == r.ingredientId && shown.isEmpty())
            shown = name;
    }
    // A row whose ingredient is gone keeps it, by its id.
    if (shown.isEmpty()) {
        shown = QStringLiteral("Ингредиент #") + QString::number(r.ingredientId);
        names.prepend(shown);
    }
    auto* row = new QWidget;
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(6);
    auto* pick = new Dropdown(names, shown, [v, i](const QString& name) {
        for (const auto& [id, offeredName] : v->offered) {
            if (offeredName == name && i < v->rows.size()) {
                v->rows[i].ingredientId = id;
                break;
            }
        }
        redraw(v);
    }, 38);
    pick->setAccessibleName(QStringLiteral("Ингредиент %1").arg(i + 1));
    pick->setMinimumWidth(90);
    l->addWidget(pick, 1);
    const FormInputOptions cell{.hint = QStringLiteral("г"), .numeric = true, .alignRight = true, .height = 38};
    auto* brutto = formInput(r.brutto, [v, i, &app](const QString& t) {
        if (i < v->rows.size())
            v->rows[i].brutto = t;
        figuresFollow(*v, app);
    }, cell);
    brutto->setAccessibleName(QStringLiteral("Брутто %1").arg(i + 1));
    brutto->setFixedWidth(amountCellWidth());
    l->addWidget(brutto);
    auto* netto = formInput(r.netto, [v, i, &app](const QString& t) {
        if (i < v->rows.size())
            v->rows[i].netto = t;
        figuresFollow(*v, app);
    }, cell);
    netto->setAccessibleName(QStringLiteral("Нетто %1").arg(i + 1));
    netto->setFixedWidth(amountCellWidth());
    l->addWidget(netto);
    auto* cost = text(groupNum(menu::rowCost(r, app.ingredients)), 13, 600, AppTheme::ink);
    cost->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cost->setFixedWidth(costColumnWidth());
    v->rowCosts.append(cost);
    l->addWidget(cost);
    auto* remove = new TextButton(QStringLiteral("✕"), [v, i] {
        if (i < v->rows.size())
            v->rows.removeAt(i);
        redraw(v);
    }, AppTheme::color(AppTheme::muted));
    remove->setAccessibleName(QStringLiteral("Удалить строку %1").arg(i + 1));
    l->addWidget(remove);
    return row;
}

void buildTechSheet(QVBoxLayout* col, QPointer<QWidget> screen, AppState& app, const std::shared_ptr<TechValues>& v)
{
    v->rowCosts.clear();
    col->setSpacing(14);
    col->addWidget(captioned(QStringLiteral("Название *"),
                             formInput(v->name, [v](const QString& t) { v->name = t; },
                                       {.hint = QStringLiteral("Например: Плов свадебный")})));
    auto* line = new QWidget;
    auto* ll = new QHBoxLayout(line);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->setSpacing(10);
    QStringList names;
    for (const Category& c : app.categories)
        names.append(c.name);
    auto* category = new Dropdown(names, app.categoryById(v->categoryId).name, [v, &app](const QString& name) {
        for (const Category& c : app.categories) {
            if (c.name == name) {
                v->categoryId = c.id;
                break;
            }
        }
        redraw(v);
    }, 44);
    category->setAccessibleName(QStringLiteral("Категория"));
    ll->addWidget(captioned(QStringLiteral("Категория"), category), 1);
    auto* price = formInput(v->price, [v, &app](const QString& t) {
        v->price = t;
        figuresFollow(*v, app);
    }, {.numeric = true, .accent = true, .alignRight = true});
    price->setAccessibleName(QStringLiteral("Цена, сум"));
    price->setFixedWidth(118);
    ll->addWidget(captioned(QStringLiteral("Цена, сум"), price));
    col->addWidget(line);
    col->addWidget(captioned(QStringLiteral("Цех"), workshopChips(v->workshop, [v](const QString& w) {
                                 v->workshop = w;
                                 redraw(v);
                             })));
    col->addWidget(withCoverCaption(photoPicker(
        v->imagePath, kPlate,
        [v, &app] {
            pickImage(v->sheet, app, [v](const QString& address) {
                v->imagePath = address;
                redraw(v);
            });
        },
        [v] {
            v->imagePath.clear();
            redraw(v);
        })));
    v->summary = text(summaryText(*v, app), 13, 400, AppTheme::ink);
    v->summary->setObjectName(QStringLiteral("summary"));
    v->summary->setTextFormat(Qt::RichText);
    col->addWidget(v->summary);

    auto* recipe = new QWidget;
    auto* rl = new QVBoxLayout(recipe);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->setSpacing(8);
    rl->addWidget(text(QStringLiteral("Состав"), 15, 700, AppTheme::ink));
    auto* heads = new QHBoxLayout;
    heads->setSpacing(6);
    const auto head = [](const QString& s, int width) {
        auto* h = text(s.toUpper(), 10.5, 700, AppTheme::faint);
        if (width > 0) {
            h->setFixedWidth(width);
            h->setAlignment(Qt::AlignRight);
        }
        return h;
    };
    heads->addWidget(head(QStringLiteral("Ингредиент"), 0), 1);
    heads->addWidget(head(QStringLiteral("Брутто"), amountCellWidth()));
    heads->addWidget(head(QStringLiteral("Нетто"), amountCellWidth()));
    heads->addWidget(head(QStringLiteral("Себест"), costColumnWidth()));
    heads->addSpacing(30);
    rl->addLayout(heads);
    for (int i = 0; i < v->rows.size(); ++i)
        rl->addWidget(recipeRow(app, v, i));
    rl->addWidget(new TextButton(QStringLiteral("＋ Добавить ингредиент"), [v] {
        if (!v->offered.isEmpty())
            v->rows.append({v->offered.first().first, {}, {}});
        redraw(v);
    }), 0, Qt::AlignLeft);
    rl->addWidget(hairline());
    auto* totals = new QHBoxLayout;
    v->yield = text({}, 13, 600, AppTheme::ink);
    v->yield->setObjectName(QStringLiteral("yield"));
    v->total = text({}, 13, 700, AppTheme::ink);
    v->total->setObjectName(QStringLiteral("total"));
    totals->addWidget(v->yield);
    totals->addStretch(1);
    totals->addWidget(v->total);
    rl->addLayout(totals);
    auto* recipeCard = new AppCard(recipe, QMargins(14, 12, 14, 12));
    col->addWidget(recipeCard);
    figuresFollow(*v, app);

    auto* modsBox = new QWidget;
    auto* ml = new QVBoxLayout(modsBox);
    ml->setContentsMargins(0, 0, 0, 0);
    ml->addWidget(text(QStringLiteral("Модификаторы"), 15, 700, AppTheme::ink));
    ml->addWidget(text(QStringLiteral("Вариации блюда с собственным составом"), 12.5, 400, AppTheme::muted));
    col->addWidget(new AppCard(modsBox, QMargins(14, 12, 14, 12)));

    auto* save = new PrimaryButton(QStringLiteral("Сохранить тех. карту"), [screen, &app, v] { saveTechCard(screen, app, v); });
    save->setFullWidth(true);
    col->addWidget(save);
}

}  // namespace

// Loads the values, from the product when an id is given, then opens the sheet. If that product is
// not found, nothing opens.
void showTechCardForm(QWidget* screen, AppState& app, std::optional<qint64> existingId)
{
    // The calls to first() below need a non-empty list, so this check has to come before them.
    if (app.categories.isEmpty() || app.ingredients.isEmpty())
        return;
    auto v = std::make_shared<TechValues>();
    for (const Ingredient& ing : app.ingredients)
        v->offered.append({ing.id, ing.name});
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
        v->price = QString::number(found->price);
        v->categoryId = found->categoryId;
        v->workshop = found->workshop.value_or(QStringLiteral("Кухня"));
        v->imagePath = found->imagePath.value_or(QString());
        if (found->recipe)
            for (const RecipeItem& item : *found->recipe)
                v->rows.append({item.ingredientId, menu::amountText(item.brutto), menu::amountText(item.netto)});
    }
    // Covers both a new card and a product without recipe items: the sheet opens with one blank
    // row to fill in.
    if (v->rows.isEmpty())
        v->rows.append({v->offered.first().first, {}, {}});
    QPointer<QWidget> screenGuard(screen);
    auto* content = new RedrawingContent([screenGuard, &app, v](QVBoxLayout* col) { buildTechSheet(col, screenGuard, app, v); });
    // Handlers reach the sheet through this pointer; while it is unset, redraw does nothing and
    // saving has no sheet to show its messages on.
    v->sheet = content;
    content->redraw();
    showAppSheet(screen, existingId ? QStringLiteral("Тех. карта") : QStringLiteral("Новая тех. карта"), content);
}
