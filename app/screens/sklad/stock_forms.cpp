/*
 * Opens the stock page's entry sheets: write-off, processing, new ingredient or goods, and new
 * storage. The first three keep their input in a shared draft held by the sheet's build callback;
 * a choice changes the draft and asks for a redraw, which makes the controls anew from it, while
 * typed text goes into the draft without a redraw. Their save buttons parse the draft, report bad
 * input on the sheet and leave it open, and otherwise write to AppState, close the sheet and show
 * a toast on the calling widget if it still exists. The storage form has no draft, since it is
 * built once and its field is read directly. AppState is captured by reference throughout, so it
 * must outlive an open sheet.
 */
#include "app/screens/sklad/stock_forms.h"

#include "app/screens/sklad/sklad_parts.h"
#include "app/screens/sklad/stock_balance.h"
#include "app/screens/sklad/stock_moves.h"
#include "app/screens/sklad/supply_figures.h"
#include "app/state/app_state.h"
#include "app/utils/format.h"
#include "app/utils/typed_number.h"
#include "app/widgets/app_sheet.h"
#include "app/widgets/chips.h"
#include "app/widgets/dropdown.h"
#include "app/widgets/form_field_caption.h"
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

// Gives a pointer into the state's own list, or null when no ingredient has this id. The pointer
// holds only while the list stays unchanged, so the save handlers copy the ingredient before they
// write to the state.
const Ingredient* ingredientById(const AppState& app, qint64 id)
{
    for (const Ingredient& i : app.ingredients)
        if (i.id == id)
            return &i;
    return nullptr;
}

QStringList ingredientNames(const AppState& app)
{
    QStringList names;
    for (const Ingredient& i : app.ingredients)
        names.append(i.name);
    return names;
}

// The id of the first ingredient with this name (the choice lists names only).
qint64 firstIngredientNamed(const AppState& app, const QString& name, qint64 fallback)
{
    // Names need not be unique. If ids 3 and 7 are both called "Мука", picking either entry gives
    // 3. A name that matches nothing leaves the caller's current choice in place through the
    // fallback.
    for (const Ingredient& i : app.ingredients)
        if (i.name == name)
            return i.id;
    return fallback;
}

// An id whose ingredient is gone gives an empty string, so a redraw still works after a deletion;
// the save handlers report the missing ingredient.
QString nameOf(const AppState& app, qint64 id)
{
    const Ingredient* i = ingredientById(app, id);
    return i ? i->name : QString();
}

QString unitOf(const AppState& app, qint64 id)
{
    const Ingredient* i = ingredientById(app, id);
    return i ? i->unit : QString();
}

// A text field under the caption the forms give every control, whose every edit goes into
// `target`.
QWidget* boundField(const QString& caption, QString* target, const LabeledFieldOptions& options,
                    const QString& objectName)
{
    // The field's own label stays empty because captioned() puts the caption above it.
    auto* field = new LabeledField(QString(), options);
    field->setObjectName(objectName);
    field->setText(*target);
    // The lambda keeps a bare pointer, so the target must outlive the field. The forms pass
    // members of a draft that the sheet's build callback keeps alive. The text is stored as typed,
    // which lets unfinished or wrong input survive a redraw.
    if (QLineEdit* edit = field->lineEdit())
        QObject::connect(edit, &QLineEdit::textEdited, edit, [target](const QString& text) { *target = text; });
    return captioned(caption, field);
}

// Two controls side by side, 8 px apart, each half the width.
QWidget* halves(QWidget* left, QWidget* right)
{
    auto* line = new QWidget;
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // Bottom alignment keeps the two input boxes on one line even when one caption is taller than
    // the other.
    layout->addWidget(left, 1, Qt::AlignBottom);
    layout->addWidget(right, 1, Qt::AlignBottom);
    return line;
}

// Opens a sheet whose content is rebuilt by `build` after every choice.
template <class Build>
void openRedrawingSheet(QWidget* context, const QString& title, const QString& objectName, Build build)
{
    // The build callback needs the content it belongs to, which does not exist until the
    // constructor returns. The shared holder is filled right after that. It holds a QPointer,
    // which owns nothing, so the content and its callback do not keep each other alive.
    auto self = std::make_shared<QPointer<RedrawingContent>>();
    auto* content = new RedrawingContent([self, build](QVBoxLayout* column) {
        if (*self)
            build(column, *self);
    });
    *self = content;
    content->setObjectName(objectName);
    // The first build has to come after the holder is filled, because the callback does nothing
    // while it is null. It comes before the sheet is shown, so the sheet receives content that
    // already has its controls.
    content->redraw();
    showAppSheet(context, title, content);
}

// Input of an open write-off sheet. The quantity stays text until the save button parses it, and
// the default reason repeats the label of one of the chips so that a reason is chosen from the
// start.
struct WriteOffDraft {
    QString storage;
    QString reason = QStringLiteral("Порча");
    qint64 ingredientId = 0;
    QString qtyText;
    QString comment;
};

// Input of an open processing sheet. The ids are changed through pointers by the two dropdowns, so
// the draft must stay at one address while the sheet is open.
struct ProcessingDraft {
    qint64 sourceId = 0;
    qint64 targetId = 0;
    QString inputText;
    QString outputText;
};

// Input for both kinds of new item. The sale price and category are shown and used for goods only;
// the other fields serve ingredients as well.
struct NewItemDraft {
    bool goods = false;
    QString unit;
    QString storage;
    qint64 categoryId = 0;  // 0: none
    QString name, qtyText, priceText, saleText, limitText;
};

// A quantity as the stock forms read it: a real number of at least 0.
TypedNumber readQuantity(const QString& text, const QString& caption = QStringLiteral("Количество"))
{
    return readNumberField(text, {.caption = caption, .fraction = true});
}

const LabeledFieldOptions kDecimal{.hint = QStringLiteral("0"), .keyboard = LabeledFieldKeyboard::Decimal};

}  // namespace

void showWriteOffForm(QWidget* context, AppState& app)
{
    // The draft starts with the first ingredient, and first() must not be called on an empty list.
    if (app.ingredients.isEmpty()) {
        showToast(context, QStringLiteral("Списывать нечего — сначала добавьте ингредиенты (＋ на Остатках)"),
                  ToastStyle::warning(Icons::egg));
        return;
    }
    auto d = std::make_shared<WriteOffDraft>();
    // value(0) gives an empty name when there are no storages, where an index access would be out
    // of range.
    d->storage = app.storageNames().value(0);
    d->ingredientId = app.ingredients.first().id;
    // The page that opened the sheet may be destroyed while the sheet is up; the QPointer then
    // turns null and the closing toast is skipped.
    QPointer<QWidget> caller = context;
    openRedrawingSheet(context, QStringLiteral("Новое списание"), QStringLiteral("writeOffForm"),
                       [d, &app, caller](QVBoxLayout* column, RedrawingContent* content) {
        column->addWidget(captioned(QStringLiteral("Склад"), new Dropdown(app.storageNames(), d->storage, [d, content](const QString& pick) {
                                        d->storage = pick;
                                        // The dropdown is created anew from the draft on a redraw,
                                        // so the pick has to be stored before the redraw is
                                        // requested.
                                        content->requestRedraw();
                                    })));
        column->addSpacing(12);
        column->addWidget(captioned(QStringLiteral("Причина"),
                                    new ChipGroup({.labels = {QStringLiteral("Порча"), QStringLiteral("Бой"), QStringLiteral("Кража"),
                                                              QStringLiteral("Угощение"), QStringLiteral("Другое")},
                                                   .selected = d->reason,
                                                   .onPick = [d, content](const QString& key) {
                                                       d->reason = key;
                                                       content->requestRedraw();
                                                   }},
                                                  wrappingChipLook())));
        column->addSpacing(14);
        column->addWidget(new AppLabel(QStringLiteral("Позиции"), AppTheme::sans({.size = 14, .weight = 700})));
        column->addSpacing(9);
        // The list offers names while the draft keeps an id, so a pick is turned back into an id.
        // The redraw that follows also updates the unit in the quantity caption.
        auto* ingredient = new Dropdown(ingredientNames(app), nameOf(app, d->ingredientId), [d, &app, content](const QString& pick) {
            d->ingredientId = firstIngredientNamed(app, pick, d->ingredientId);
            content->requestRedraw();
        });
        ingredient->setObjectName(QStringLiteral("writeOffIngredient"));
        column->addWidget(ingredient);
        column->addSpacing(8);
        // The unit belongs to the chosen ingredient, but the typed number is kept when the choice
        // changes: "2" entered for "кг" stays "2" after switching to an ingredient in "шт",
        // without conversion.
        column->addWidget(boundField(QStringLiteral("Количество (") + unitOf(app, d->ingredientId) + QLatin1Char(')'), &d->qtyText,
                                     {.keyboard = LabeledFieldKeyboard::Decimal}, QStringLiteral("writeOffQty")));
        column->addSpacing(12);
        column->addWidget(boundField(QStringLiteral("Комментарий"), &d->comment,
                                     {.hint = QStringLiteral("Например: разбили при разгрузке")}, QStringLiteral("writeOffComment")));
        column->addSpacing(20);
        column->addWidget(formButton(QStringLiteral("Списать"), [d, &app, content, caller] {
            const TypedNumber q = readQuantity(d->qtyText);
            // Zero is a valid quantity for readQuantity but makes no write-off, so it is refused
            // here together with text that is no number.
            if (!q.isNumber() || q.value <= 0) {
                showToast(content, QStringLiteral("Введите количество"), ToastStyle::danger());
                return;
            }
            // The id is looked up again at the tap, because the ingredient may have been deleted
            // since the sheet was opened.
            const Ingredient* found = ingredientById(app, d->ingredientId);
            if (!found) {
                showToast(content, QStringLiteral("Ингредиент удалён — выберите другой"), ToastStyle::danger());
                return;
            }
            // Copied because the pointer leads into the list that the write-off is about to work
            // on. The stock change and the record are then made from the same copy and the same
            // quantity.
            const Ingredient ingredient = *found;
            app.writeOff({{ingredient, q.value}}, writeOffRecord(stockToday(app), d->storage, ingredient, q.value,
                                                                 app.currentUser().name, d->reason, d->comment));
            // Closing comes after the write and before the toast, so the message appears on the
            // page underneath and not on a sheet that is going away.
            ModalRoute::closeFrom(content);
            if (caller)
                showToast(caller, QStringLiteral("Списание сохранено — остатки уменьшены"), ToastStyle::danger(Icons::deleteIcon));
        }));
        column->addSpacing(8);
    });
}

void showProcessingForm(QWidget* context, AppState& app)
{
    // Source and target start as the first two ingredients and may not be the same, so with fewer
    // than two there is nothing to choose and at(1) would be out of range.
    if (app.ingredients.size() < 2) {
        showToast(context, QStringLiteral("Нужно минимум 2 ингредиента для переработки"), ToastStyle::warning(Icons::info));
        return;
    }
    auto d = std::make_shared<ProcessingDraft>();
    d->sourceId = app.ingredients.at(0).id;
    d->targetId = app.ingredients.at(1).id;
    QPointer<QWidget> caller = context;
    openRedrawingSheet(context, QStringLiteral("Новая переработка"), QStringLiteral("processingForm"),
                       [d, &app, caller](QVBoxLayout* column, RedrawingContent* content) {
        // One maker serves both dropdowns: it gets the address of the draft's source or target id,
        // and the pick handler writes through that address. The pointer is copied into the handler
        // because the parameter itself is gone once the dropdown is returned.
        const auto choice = [&app, content](qint64* id, const QString& objectName) {
            auto* box = new Dropdown(ingredientNames(app), nameOf(app, *id), [&app, content, id](const QString& pick) {
                *id = firstIngredientNamed(app, pick, *id);
                content->requestRedraw();
            });
            box->setObjectName(objectName);
            return box;
        };
        column->addWidget(captioned(QStringLiteral("Из чего (расход)"), choice(&d->sourceId, QStringLiteral("processingSource"))));
        column->addSpacing(8);
        column->addWidget(boundField(QStringLiteral("Количество (") + unitOf(app, d->sourceId) + QLatin1Char(')'), &d->inputText,
                                     {.keyboard = LabeledFieldKeyboard::Decimal}, QStringLiteral("processingInput")));
        column->addSpacing(14);
        column->addWidget(captioned(QStringLiteral("Во что (приход)"), choice(&d->targetId, QStringLiteral("processingTarget"))));
        column->addSpacing(8);
        column->addWidget(boundField(QStringLiteral("Количество на выходе (") + unitOf(app, d->targetId) + QLatin1Char(')'),
                                     &d->outputText, {.keyboard = LabeledFieldKeyboard::Decimal}, QStringLiteral("processingOutput")));
        column->addSpacing(20);
        column->addWidget(formButton(QStringLiteral("Переработать"), [d, &app, content, caller] {
            // Ids are compared and not names, and this comes before the quantities are read, so
            // equal choices are reported even while the amounts are still empty.
            if (d->sourceId == d->targetId) {
                showToast(content, QStringLiteral("Выберите разные ингредиенты"), ToastStyle::warning(Icons::info));
                return;
            }
            const TypedNumber input = readQuantity(d->inputText);
            const TypedNumber output = readQuantity(d->outputText);
            // Both amounts must be above zero: a processing without input or without output is
            // refused, and the sheet stays open with what was typed.
            if (!input.isNumber() || !output.isNumber() || input.value <= 0 || output.value <= 0) {
                showToast(content, QStringLiteral("Введите количества"), ToastStyle::danger());
                return;
            }
            const Ingredient* source = ingredientById(app, d->sourceId);
            const Ingredient* target = ingredientById(app, d->targetId);
            if (!source || !target) {
                showToast(content, QStringLiteral("Ингредиент удалён — выберите другой"), ToastStyle::danger());
                return;
            }
            // The target gets only what the source really gives.
            const ProcessingYield yield = processingYield(source->stock, input.value, output.value);
            // Nothing given means the source has no stock to draw from. Stopping here keeps an
            // empty processing out of the records and leaves the sheet open for another source.
            if (yield.given <= 0) {
                showToast(content, QStringLiteral("«%1» нет на складе — перерабатывать нечего").arg(source->name),
                          ToastStyle::warning(Icons::info));
                return;
            }
            // Both are copied before the state changes, since the pointers lead into its list. The
            // toast below also needs the names and units after the processing has been added.
            const Ingredient from = *source;
            const Ingredient to = *target;
            // The amounts passed on are those of the yield, not the typed ones, so a short stock
            // is recorded with what was really used and made.
            app.addProcessing(stockToday(app), from, to, yield.given, yield.received);
            ModalRoute::closeFrom(content);
            // By now the processing is recorded; a missing caller only means that nobody is left
            // to show the message to.
            if (!caller)
                return;
            // When the stock did not cover the request, the toast names the real amounts, because
            // they differ from what the user typed.
            if (yield.isShort())
                showToast(caller,
                          QStringLiteral("Переработка проведена: «%1» было только %2 %3 — получено %4 %5")
                              .arg(from.name, qty(yield.given), from.unit, qty(yield.received), to.unit),
                          ToastStyle::warning(Icons::swapHoriz));
            else
                showToast(caller, QStringLiteral("Переработка проведена — остатки обновлены"), ToastStyle::success(Icons::swapHoriz));
        }));
        column->addSpacing(8);
    });
}

// The goods flag is fixed when the sheet opens and decides the default unit, the extra fields and
// what is saved: a menu product plus a LocalGoods entry, or an ingredient. addGoods may be empty;
// then the product is still added, but no entry is handed back.
void showNewItemForm(QWidget* context, AppState& app, bool goods, std::function<void(const LocalGoods&)> addGoods)
{
    auto d = std::make_shared<NewItemDraft>();
    d->goods = goods;
    d->unit = goods ? QStringLiteral("шт") : QStringLiteral("кг");
    d->storage = app.storageNames().value(0);
    // The last category; none (0) when there is no category, so no later category is pointed at.
    d->categoryId = app.categories.isEmpty() ? 0 : app.categories.last().id;
    QPointer<QWidget> caller = context;
    openRedrawingSheet(context, goods ? QStringLiteral("Новый товар") : QStringLiteral("Новый ингредиент"),
                       QStringLiteral("newItemForm"), [d, &app, caller, addGoods](QVBoxLayout* column, RedrawingContent* content) {
        column->addWidget(boundField(QStringLiteral("Название *"), &d->name,
                                     {.hint = d->goods ? QStringLiteral("Например: Сок яблочный 1 л") : QStringLiteral("Например: Нут")},
                                     QStringLiteral("itemName")));
        column->addSpacing(12);
        column->addWidget(captioned(QStringLiteral("Единица измерения"),
                                    new ChipGroup({.labels = {QStringLiteral("шт"), QStringLiteral("кг"), QStringLiteral("л")},
                                                   .selected = d->unit,
                                                   .onPick = [d, content](const QString& key) {
                                                       d->unit = key;
                                                       content->requestRedraw();
                                                   }},
                                                  wrappingChipLook())));
        column->addSpacing(12);
        column->addWidget(halves(boundField(QStringLiteral("Количество"), &d->qtyText, kDecimal, QStringLiteral("itemQty")),
                                 boundField(QStringLiteral("Закупка, сум/ед."), &d->priceText,
                                            {.hint = QStringLiteral("0"), .keyboard = LabeledFieldKeyboard::Number},
                                            QStringLiteral("itemPrice"))));
        column->addSpacing(12);
        column->addWidget(boundField(QStringLiteral("Лимит — мин. остаток для ⚠️ предупреждения"), &d->limitText,
                                     {.hint = QStringLiteral("Например: 2"), .keyboard = LabeledFieldKeyboard::Decimal},
                                     QStringLiteral("itemLimit")));
        // The sale price and category belong to a menu product, so an ingredient's sheet leaves
        // them out.
        if (d->goods) {
            QStringList names;
            for (const Category& c : app.categories)
                names.append(c.name);
            // Without categories the list still gets one entry, the name the state gives for id 0.
            // Picking it matches no category below, so the draft's id stays 0.
            if (names.isEmpty())
                names.append(app.categoryById(0).name);
            auto* category = new Dropdown(names, app.categoryById(d->categoryId).name, [d, &app, content](const QString& pick) {
                // The first category with the picked name wins, as with ingredients; if the
                // category has vanished meanwhile, the earlier choice stays.
                for (const Category& c : app.categories)
                    if (c.name == pick) {
                        d->categoryId = c.id;
                        break;
                    }
                content->requestRedraw();
            });
            category->setObjectName(QStringLiteral("itemCategory"));
            column->addSpacing(12);
            QWidget* sale = boundField(QStringLiteral("Цена продажи, сум"), &d->saleText,
                                       {.hint = QStringLiteral("0"), .keyboard = LabeledFieldKeyboard::Number},
                                       QStringLiteral("itemSale"));
            // The dropdown takes the height of the sale field's box, so the two controls look
            // level in their shared line.
            category->setFixedHeight(fieldBoxHeight(sale->findChild<LabeledField*>()));
            column->addWidget(halves(sale, captioned(QStringLiteral("Категория"), category)));
        }
        column->addSpacing(12);
        column->addWidget(captioned(QStringLiteral("Склад"), new Dropdown(app.storageNames(), d->storage, [d, content](const QString& pick) {
                                        d->storage = pick;
                                        content->requestRedraw();
                                    })));
        column->addSpacing(4);
        column->addWidget(greyNote(QStringLiteral("Если указать количество — автоматически создастся поставка «Начальные остатки»")));
        column->addSpacing(18);
        column->addWidget(formButton(QStringLiteral("Сохранить"), [d, &app, content, caller, addGoods] {
            // Spaces around the name are cut before the check, so " Нут " is saved as "Нут" and a
            // name of spaces alone is refused.
            const QString name = d->name.trimmed();
            if (name.isEmpty()) {
                showToast(content, QStringLiteral("Введите название"), ToastStyle::danger());
                return;
            }
            const TypedNumber quantityRead = readQuantity(d->qtyText);
            const TypedNumber limitRead = readQuantity(d->limitText, QStringLiteral("Лимит"));
            const TypedNumber priceRead = readNumberField(d->priceText, {.caption = QStringLiteral("Закупка")});
            const TypedNumber saleRead = readNumberField(d->saleText, {.caption = QStringLiteral("Цена продажи")});
            // The order of this list decides which message comes first: quantity, purchase price,
            // limit, then sale price. For an ingredient a default TypedNumber stands in the last
            // place, because its sheet has no sale field to complain about.
            if (const auto error = firstFieldError({quantityRead, priceRead, limitRead, d->goods ? saleRead : TypedNumber{}})) {
                showToast(content, *error, ToastStyle::danger());
                return;
            }
            const double quantity = quantityRead.orZero();
            const double limit = limitRead.orZero();
            const qint64 price = priceRead.wholeOrZero();
            if (d->goods) {
                Product product;
                product.id = app.newProductId();
                product.name = name;
                // The category may be deleted while the sheet is open. The id is kept only if the
                // lookup returns a category with that very id; for example, if 7 is chosen and the
                // lookup answers with another id, the product is saved with 0, meaning none.
                product.categoryId = app.categoryById(d->categoryId).id == d->categoryId ? d->categoryId : 0;
                product.price = saleRead.wholeOrZero();
                product.cost = price;
                app.addProduct(product);
                // The product above takes the name, category, price and cost. The unit, quantity
                // and limit have no place in it and go to the page through this entry.
                if (addGoods)
                    addGoods(LocalGoods{.name = name, .unit = d->unit, .qty = quantity, .limit = limit, .cost = price});
            } else {
                // The quantity is set as the ingredient's stock right away; the supply made below
                // documents the same amount.
                app.addIngredient({.id = app.newIngredientId(), .name = name, .unit = d->unit, .stock = quantity,
                                   .costPerUnit = price, .limit = limit});
            }
            // An opening supply is written only for a quantity above zero, so an item without
            // stock leaves no empty supply behind.
            if (quantity > 0) {
                Supply opening;
                opening.id = app.newSupplyId();
                opening.date = stockToday(app);
                opening.supplier = QStringLiteral("Начальные остатки");
                opening.storage = d->storage;
                opening.items = stockItemsText({{name, quantity}});
                // Price per unit times quantity, as a whole sum: 12000 for 2.5 units gives 30000.
                // The debt below is zero, so opening stock adds nothing owed to a supplier.
                opening.sum = roundedProduct(price, quantity);
                opening.debt = 0;
                opening.status = QStringLiteral("Проведена");
                app.addSupplyRaw(opening);
            }
            ModalRoute::closeFrom(content);
            if (caller)
                showToast(caller, d->goods ? QStringLiteral("Товар добавлен — он на Остатках и в Меню") : QStringLiteral("Ингредиент добавлен"));
        }));
        column->addSpacing(8);
    });
}

void showNewStorageForm(QWidget* context, AppState& app)
{
    // No choice here changes other controls, so a plain widget built once is enough and the typed
    // name lives in the field itself.
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("newStorageForm"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(0);
    auto* name = new LabeledField(QString(), {.hint = QStringLiteral("Например: Склад кондитерки")});
    name->setObjectName(QStringLiteral("storageName"));
    column->addWidget(captioned(QStringLiteral("Название *"), name));
    column->addSpacing(4);
    column->addWidget(greyNote(QStringLiteral("Склад появится в формах поставок, списаний и инвентаризаций")));
    column->addSpacing(18);
    QPointer<QWidget> caller = context;
    // The bare pointers to the body and the field are good for as long as the button can be
    // tapped, since the button sits in the same body.
    column->addWidget(formButton(QStringLiteral("Сохранить"), [&app, body, name, caller] {
        // The trimmed name is used for the check, the saved storage and the toast alike, so blanks
        // alone are refused and the message shows exactly what was added.
        const QString trimmed = name->text().trimmed();
        if (trimmed.isEmpty()) {
            showToast(body, QStringLiteral("Введите название"), ToastStyle::danger());
            return;
        }
        app.addStorage(trimmed);
        ModalRoute::closeFrom(body);
        if (caller)
            showToast(caller, QStringLiteral("Склад «") + trimmed + QStringLiteral("» добавлен"));
    }));
    showAppSheet(context, QStringLiteral("Новый склад"), body);
}
