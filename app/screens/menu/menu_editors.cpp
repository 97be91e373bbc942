/*
 * Opens the sheets that edit an ingredient or a category and the one that adds a workshop. The
 * ingredient and category editors share one pattern: a shared Values object holds what has been
 * entered, RedrawingContent builds the form from it, and a save lambda checks the input, stores
 * it, closes the sheet and reports on the screen behind. Their lambdas keep a reference to
 * AppState, which must outlive the sheet. The workshop sheet stores nothing itself and hands the
 * name to a callback.
 */
#include "app/screens/menu/menu_editors.h"

#include "app/screens/menu/menu_figures.h"
#include "app/screens/menu/menu_form_controls.h"
#include "app/state/app_state.h"
#include "app/theme.h"
#include "app/utils/format.h"
#include "app/utils/typed_number.h"
#include "app/widgets/app_sheet.h"
#include "app/widgets/chips.h"
#include "app/widgets/dropdown.h"
#include "app/widgets/flow_layout.h"
#include "app/widgets/modal_route.h"
#include "app/widgets/redrawing_content.h"
#include "app/widgets/toast.h"
#include "app/widgets/ui.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>

// The list is a function static, so the returned reference stays valid for the rest of the
// program. Colours are 0xAARRGGBB with full alpha; they are kept as qint64 because such values do
// not fit a signed 32-bit integer.
const QList<qint64>& categoryPalette()
{
    static const QList<qint64> kPalette = {0xFFD97757, 0xFF6A8D73, 0xFF4E7CA1, 0xFFB4879B,
                                           0xFFC9A227, 0xFF9C7BB0, 0xFFCC6B57, 0xFF5C8A8A};
    return kPalette;
}

namespace {

const QStringList kUnits = {QStringLiteral("шт"), QStringLiteral("кг"), QStringLiteral("л")};

AppLabel* note(const QString& text, qreal size = 12.5, int weight = 400, QRgb color = AppTheme::muted)
{
    auto* l = new AppLabel(text, AppTheme::sans({.size = size, .weight = weight, .color = AppTheme::color(color)}));
    l->setWordWrap(true);
    return l;
}

// Equal stretch gives both widgets half of the width. The row becomes their parent through its
// layout.
QWidget* side(QWidget* a, QWidget* b)
{
    auto* row = new QWidget;
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(10);
    l->addWidget(a, 1);
    l->addWidget(b, 1);
    return row;
}

// Returns void so that a save handler can refuse and leave in one statement, `return refuse(...)`.
// The sheet stays open with the input as it was, so the user can correct it.
void refuse(QWidget* sheet, const QString& text)
{
    showToast(sheet, text, ToastStyle::danger());
}

// One colour of the palette: a 38 px circle, ringed dark with a white tick when chosen.
class Swatch : public QAbstractButton {
public:
    // `chosen` is fixed for the life of the swatch. Picking another colour redraws the form, which
    // creates new swatches with the tick in its new place.
    Swatch(qint64 color, bool chosen) : color_(color), chosen_(chosen)
    {
        setFixedSize(38, 38);
        setCursor(Qt::PointingHandCursor);
        // A swatch has no text, so its colour code serves as the accessible name: 0xFFD97757 gives
        // "#d97757".
        setAccessibleName(QColor::fromRgba(QRgb(color)).name());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(chosen_ ? QPen(AppTheme::color(AppTheme::darkSurface), 2.5) : Qt::NoPen);
        p.setBrush(QColor::fromRgba(QRgb(color_)));
        // The circle is drawn 2 px inside the 38 px widget, so it is 34 px across. The 2.5 px ring
        // reaches 1.25 px beyond that outline, and without the inset the widget's edge would cut
        // it.
        p.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
        if (chosen_) {
            p.setPen(Qt::white);
            p.setFont(AppTheme::sansFont(15, 700));
            p.drawText(rect(), Qt::AlignCenter, QStringLiteral("✓"));
        }
    }

private:
    qint64 color_;
    bool chosen_;
};

}  // namespace

// Without an id the sheet creates an ingredient. With an id that is no longer in the list nothing
// opens.
void showIngredientEditor(QWidget* screen, AppState& app, std::optional<qint64> existingId)
{
    std::shared_ptr<const Ingredient> existing;  // as the sheet opened; shared by its lambdas
    if (existingId) {
        const Ingredient* found = menu::ingredientById(app.ingredients, *existingId);
        if (!found)
            return;
        // `found` points into app.ingredients, which can change while the sheet is open, so the
        // ingredient is copied. The lambdas share the copy and never keep the pointer.
        existing = std::make_shared<const Ingredient>(*found);
    }
    // Holds the input as text; numbers are read from it only on saving. `sheet` is a QPointer
    // because the content's own lambdas hold this object: it does not own the content and turns
    // null when the content is deleted.
    struct Values {
        QString name, unit = QStringLiteral("кг"), quantity, price, limit, storage;
        QPointer<RedrawingContent> sheet;
    };
    auto values = std::make_shared<Values>();
    // Quantity and storage are not filled in here, because the form for an existing ingredient
    // does not show them.
    if (existing) {
        values->name = existing->name;
        values->unit = existing->unit;
        values->price = QString::number(existing->costPerUnit);
        values->limit = qty(existing->limit);
    } else {
        // value(0) gives an empty string when there are no storages, where at(0) would need at
        // least one.
        values->storage = app.storageNames().value(0);
    }

    // The screen can be destroyed while the sheet is open; the guard then reads as null and the
    // closing toast is skipped.
    QPointer<QWidget> screenGuard(screen);
    // Nothing is stored until the name and all three numbers have passed, so a refused save leaves
    // the app state untouched. After that an existing ingredient is updated, and a new one is
    // added, with a supply for its opening stock.
    auto save = [values, existing, &app, screenGuard] {
        QWidget* sheet = values->sheet;
        const QString name = values->name.trimmed();
        if (name.isEmpty())
            return refuse(sheet, QStringLiteral("Введите название"));
        // Quantity and limit may have a fraction, while the price is read as a whole number.
        const TypedNumber quantity = readNumberField(values->quantity, {.caption = QStringLiteral("Количество"), .fraction = true});
        const TypedNumber price = readNumberField(values->price, {.caption = QStringLiteral("Цена за ед.")});
        const TypedNumber limit = readNumberField(values->limit, {.caption = QStringLiteral("Лимит"), .fraction = true});
        if (const auto error = firstFieldError({quantity, price, limit}))
            return refuse(sheet, *error);
        if (existing) {
            // Starting from the copy carries over the fields this form does not show; only name,
            // unit, price and limit are replaced.
            Ingredient edited = *existing;
            edited.name = name;
            edited.unit = values->unit;
            // A field left empty keeps what the ingredient had.
            edited.costPerUnit = price.isNumber() ? price.whole : existing->costPerUnit;
            edited.limit = limit.isNumber() ? limit.value : existing->limit;
            // The result tells whether the ingredient was still there to update. The sheet closes
            // in both cases, and only the toast differs.
            const bool stored = app.updateIngredientDetails(edited);
            ModalRoute::closeFrom(sheet);
            if (screenGuard)
                showToast(screenGuard, stored ? QStringLiteral("Ингредиент сохранён")
                                              : QStringLiteral("Ингредиент уже удалён — изменения не сохранены"),
                          stored ? ToastStyle::success() : ToastStyle::danger());
            return;
        }
        // For a new ingredient there is no earlier value to fall back on, so a number left empty
        // becomes 0.
        Ingredient created;
        created.id = app.newIngredientId();
        created.name = name;
        created.unit = values->unit;
        created.stock = quantity.orZero();
        created.costPerUnit = price.wholeOrZero();
        created.limit = limit.orZero();
        app.addIngredient(created);
        QString message = QStringLiteral("Ингредиент сохранён");
        // Opening stock above 0 is also recorded as a supply: 5 units at 20 000 give one with a
        // sum of 100 000, and its number is added to the message. With a quantity of 0 the
        // ingredient is added alone.
        if (created.stock > 0) {
            const Supply supply = menu::openingSupply(app.newSupplyId(), app.now().date().toString(QStringLiteral("dd.MM")),
                                                      values->storage, name, created.stock, created.costPerUnit);
            app.addSupplyRaw(supply);
            message += QStringLiteral(" — создана поставка №") + QString::number(supply.id);
        }
        ModalRoute::closeFrom(sheet);
        if (screenGuard)
            showToast(screenGuard, message);
    };

    // Runs again on every redraw and fills each field from `values`, so text typed so far survives
    // a change of unit.
    auto* content = new RedrawingContent([values, existing, &app, save](QVBoxLayout* col) {
        col->setSpacing(14);
        col->addWidget(captioned(QStringLiteral("Название *"),
                                 formInput(values->name, [values](const QString& t) { values->name = t; },
                                           {.hint = QStringLiteral("Например: Нут")})));
        col->addWidget(captioned(QStringLiteral("Единица измерения"),
                                 new ChipGroup({.labels = kUnits,
                                                .selected = values->unit,
                                                .onPick =
                                                    [values](const QString& unit) {
                                                        // The unit is stored before the redraw is requested,
                                                        // since the new chips take their selection from
                                                        // values->unit.
                                                        values->unit = unit;
                                                        if (values->sheet)
                                                            values->sheet->requestRedraw();
                                                    }},
                                               wrappingChipLook())));
        const FormInputOptions number{.hint = QStringLiteral("0"), .numeric = true};
        // Quantity and storage are asked for only when an ingredient is created. For an existing
        // one the form offers just price and limit.
        if (!existing) {
            col->addWidget(note(QStringLiteral("Складской учёт"), 14, 700, AppTheme::ink));
            col->addWidget(note(QStringLiteral("Укажите остаток — при сохранении автоматически создастся поставка")));
            col->addWidget(side(
                captioned(QStringLiteral("Количество"),
                          formInput(values->quantity, [values](const QString& t) { values->quantity = t; }, number)),
                captioned(QStringLiteral("Цена за ед., сум"),
                          formInput(values->price, [values](const QString& t) { values->price = t; }, number))));
            col->addWidget(captioned(QStringLiteral("Лимит — мин. остаток для ⚠️ предупреждения"),
                                     formInput(values->limit, [values](const QString& t) { values->limit = t; },
                                               {.hint = QStringLiteral("Например: 2"), .numeric = true})));
            // The storage chosen here goes into the opening supply only; the ingredient does not
            // record it.
            col->addWidget(captioned(QStringLiteral("Склад"),
                                     new Dropdown(app.storageNames(), values->storage,
                                                  [values](const QString& s) { values->storage = s; }, 44)));
        } else {
            col->addWidget(captioned(QStringLiteral("Цена за ед., сум"),
                                     formInput(values->price, [values](const QString& t) { values->price = t; }, number)));
            col->addWidget(captioned(QStringLiteral("Лимит — мин. остаток"),
                                     formInput(values->limit, [values](const QString& t) { values->limit = t; }, number)));
        }
        auto* button = new PrimaryButton(QStringLiteral("Сохранить"), save);
        button->setFullWidth(true);
        col->addWidget(button);
    });
    // The pointer can be set only once the content exists. The form is then drawn for the first
    // time, before the sheet is shown.
    values->sheet = content;
    content->redraw();
    showAppSheet(screen, existing ? QStringLiteral("Ингредиент") : QStringLiteral("Новый ингредиент"), content);
}

// Follows the ingredient editor: no id means a new category, and an id that is not found opens
// nothing.
void showCategoryEditor(QWidget* screen, AppState& app, std::optional<qint64> existingId)
{
    std::shared_ptr<const Category> existing;  // as the sheet opened; shared by its lambdas
    if (existingId) {
        for (const Category& c : app.categories)
            if (c.id == *existingId)
                existing = std::make_shared<const Category>(c);
        if (!existing)
            return;
    }
    struct Values {
        QString name;
        // Equal to the first colour of categoryPalette(), so a new category opens with that swatch
        // ticked. The two have to be changed together.
        qint64 color = 0xFFD97757;
        QPointer<RedrawingContent> sheet;
    };
    auto values = std::make_shared<Values>();
    if (existing) {
        values->name = existing->name;
        values->color = existing->color;
    }
    QPointer<QWidget> screenGuard(screen);
    auto save = [values, existing, &app, screenGuard] {
        const QString name = values->name.trimmed();
        if (name.isEmpty())
            return refuse(values->sheet, QStringLiteral("Введите название"));
        bool stored = true;
        if (existing) {
            // The category is looked up again by id on saving, and the edit starts from its
            // present state. Only name and colour are overwritten; whatever else changed while the
            // sheet was open is kept. If no id matches, `stored` stays false and the toast says
            // the category is gone.
            stored = false;
            for (const Category& current : app.categories) {
                if (current.id != existing->id)
                    continue;
                Category edited = current;  // hidden as it is now
                edited.name = name;
                edited.color = values->color;
                app.saveCategory(edited);
                stored = true;
                // Leaves the loop straight after the save, so that it does not go on over a list
                // the call may have changed.
                break;
            }
        } else {
            Category created;
            created.id = app.newCategoryId();
            created.name = name;
            created.color = values->color;
            app.addCategory(created);
        }
        ModalRoute::closeFrom(values->sheet);
        if (screenGuard)
            showToast(screenGuard, stored ? QStringLiteral("Категория сохранена")
                                          : QStringLiteral("Категория уже удалена — изменения не сохранены"),
                      stored ? ToastStyle::success() : ToastStyle::danger());
    };
    auto* content = new RedrawingContent([values, save](QVBoxLayout* col) {
        col->setSpacing(14);
        col->addWidget(captioned(QStringLiteral("Название *"),
                                 formInput(values->name, [values](const QString& t) { values->name = t; })));
        auto* swatches = new QWidget;
        auto* flow = new FlowLayout(swatches, 10);
        flow->setContentsMargins(0, 0, 0, 0);
        for (qint64 color : categoryPalette()) {
            // A stored colour that is not in the palette ticks no swatch, and saving keeps it
            // unless another one is picked.
            auto* swatch = new Swatch(color, color == values->color);
            // The swatch is also the connection's context, so the connection ends with it when a
            // redraw replaces the swatches. `color` is captured by value because the loop variable
            // is gone by the time of the click.
            QObject::connect(swatch, &QAbstractButton::clicked, swatch, [values, color] {
                values->color = color;
                if (values->sheet)
                    values->sheet->requestRedraw();
            });
            flow->addWidget(swatch);
        }
        col->addWidget(captioned(QStringLiteral("Цвет категории"), swatches));
        auto* button = new PrimaryButton(QStringLiteral("Сохранить"), save);
        button->setFullWidth(true);
        col->addWidget(button);
    });
    values->sheet = content;
    content->redraw();
    showAppSheet(screen, existing ? QStringLiteral("Категория") : QStringLiteral("Новая категория"), content);
}

// The form has a single field and never needs rebuilding, so it is a plain widget. The typed text
// lives in a shared string, because the field's handler and the button's both use it after this
// function has returned.
void showWorkshopEditor(QWidget* screen, std::function<void(const QString& name)> add)
{
    auto name = std::make_shared<QString>();
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(14);
    col->addWidget(captioned(QStringLiteral("Название *"), formInput({}, [name](const QString& t) { *name = t; })));
    QPointer<QWidget> screenGuard(screen);
    // `content` can be a plain pointer: the button sits inside it, so it exists while a click is
    // handled. The screen behind has no such tie and is guarded.
    auto* button = new PrimaryButton(QStringLiteral("Сохранить"), [name, content, add, screenGuard] {
        const QString trimmed = name->trimmed();
        if (trimmed.isEmpty())
            return refuse(content, QStringLiteral("Введите название"));
        // The callback gets the name before the sheet closes and the toast reports success, and it
        // is not called at all for a blank name.
        add(trimmed);
        ModalRoute::closeFrom(content);
        if (screenGuard)
            showToast(screenGuard, QStringLiteral("Цех сохранён"));
    });
    button->setFullWidth(true);
    col->addWidget(button);
    showAppSheet(screen, QStringLiteral("Новый цех"), content);
}
