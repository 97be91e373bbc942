/*
 * Shows the sheet for entering a supply and, on save, hands the finished record, its items and its
 * payments to the app state. All input lives in one shared draft that the widgets' handlers write
 * to, so the sheet can be torn down and rebuilt from it at any time. Changes to the shape of the
 * form or to a pick ask for a rebuild, while typing in a number cell just refreshes the sum
 * labels, the total and the badge in place. Saving checks the draft against the current app state
 * first, because records may have gone since the sheet opened, and builds the supply after that.
 */
#include "app/screens/sklad/supply_form.h"

#include "app/screens/sklad/sklad_parts.h"
#include "app/screens/sklad/stock_balance.h"
#include "app/screens/sklad/supply_figures.h"
#include "app/state/app_state.h"
#include "app/utils/format.h"
#include "app/widgets/app_sheet.h"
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

// Doubles as the dropdown's single entry when there are no suppliers and as the supplier name
// stored with such a supply.
const QString kNoSupplier = QStringLiteral("Без поставщика");

struct AccountChoice {
    qint64 id = 0;
    QString name;
};

// What the sheet holds while it is open, and the labels that follow every keystroke.
struct SupplyDraft {
    QString date;
    qint64 supplierId = 0;  // 0: none
    QString supplierName = kNoSupplier;
    QString storage;
    QList<SupplyLine> lines;
    QList<SupplyPayLine> payments;
    QList<AccountChoice> accounts;  // as they were when the sheet opened

    // Entry i shows the sum of lines[i]. The widgets belong to the sheet and die with a rebuild,
    // so the draft holds them through QPointer and checks them before use.
    QList<QPointer<QLabel>> lineSums;
    QPointer<QLabel> total;
    QPointer<QWidget> badgeHolder;
};

// The label is also the key by which a dropdown pick is turned back into an ingredient, so the
// list and the lookup must both use this function. The unit keeps "Рис (кг)" apart from "Рис
// (шт)".
QString ingredientLabel(const Ingredient& i)
{
    return i.name + QStringLiteral(" (") + i.unit + QLatin1Char(')');
}

// The result points into the app's own list: use it at once and do not keep it across a change of
// the ingredients. Null means the ingredient is gone.
const Ingredient* ingredientById(const AppState& app, qint64 id)
{
    for (const Ingredient& i : app.ingredients)
        if (i.id == id)
            return &i;
    return nullptr;
}

const Supplier* supplierById(const AppState& app, qint64 id)
{
    for (const Supplier& s : app.suppliers)
        if (s.id == id)
            return &s;
    return nullptr;
}

// Hands back through `lines` the card's inner column, with the title row already in it; the caller
// appends its rows there. The layout belongs to the card's content, so the caller must not delete
// it.
QWidget* sectionCard(const QString& title, QWidget* titleTrailing, QVBoxLayout*& lines)
{
    auto* inner = new QWidget;
    lines = new QVBoxLayout(inner);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->addWidget(new AppLabel(title, AppTheme::sans({.size = 14, .weight = 700})));
    head->addStretch(1);
    if (titleTrailing)
        head->addWidget(titleTrailing);
    lines->addLayout(head);
    return new AppCard(inner, QMargins(14, 12, 14, 12));
}

// Recomputes the figures from the draft and writes them into the existing labels. The input fields
// are left alone, so the one being typed in keeps its focus and cursor.
void refreshFigures(SupplyDraft& d)
{
    // The two lists can differ in length between adding or removing a line and the rebuild that
    // follows, so the loop stops at the shorter one.
    for (int i = 0; i < d.lines.size() && i < d.lineSums.size(); ++i)
        if (d.lineSums[i])
            d.lineSums[i]->setText(groupNum(d.lines[i].sum()));
    const SupplyTotals totals = supplyTotals(d.lines, d.payments);
    if (d.total)
        d.total->setText(sum(totals.total));
    if (d.badgeHolder) {
        auto* layout = d.badgeHolder->layout();
        // takeAt passes the layout item to the caller but does not delete the widget inside it, so
        // both are deleted here; otherwise old badges would pile up beside the new one.
        while (QLayoutItem* item = layout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        const QString badge = supplyBadgeText(totals);
        if (!badge.isEmpty()) {
            // The colour is chosen by the badge's text, so this literal must stay the same as the
            // one supplyBadgeText returns, or a paid supply would turn red.
            StatusBadge* shown = badge == QStringLiteral("Оплачена") ? StatusBadge::success(badge) : StatusBadge::danger(badge);
            shown->setObjectName(QStringLiteral("supplyBadge"));
            layout->addWidget(shown);
        }
    }
}

QWidget* smallRemove(std::function<void()> onTap)
{
    auto* button = new IconButton(Icons::close, std::move(onTap));
    button->setAccessibleName(QStringLiteral("✕"));
    button->setFixedSize(28, 28);
    return button;
}

// The room of the "✕" column where a line has none (the heads, a single line): a widget, not a
// bare spacing, so the layout puts the same gap before it and the columns stay under their heads.
QWidget* removeSlot()
{
    auto* room = new QWidget;
    room->setFixedSize(28, 1);
    return room;
}

// Opens a second sheet over the supply form. The new supplier is put into the app state first and
// then passed to onSaved, so the callback can already find it in the supplier list by id.
void showNewSupplier(QPointer<QWidget> context, AppState& app, std::function<void(const Supplier&)> onSaved)
{
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("newSupplier"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(12);
    auto* name = new LabeledField(QStringLiteral("Название *"));
    name->setObjectName(QStringLiteral("supplierName"));
    auto* phone = new LabeledField(QStringLiteral("Телефон"), {.keyboard = LabeledFieldKeyboard::Phone});
    phone->setObjectName(QStringLiteral("supplierPhone"));
    phone->setText(QStringLiteral("+998 "));
    column->addWidget(name);
    column->addWidget(phone);
    column->addWidget(formButton(QStringLiteral("Сохранить"), [&app, body, name, phone, context, onSaved] {
        const QString trimmed = name->text().trimmed();
        // The trimmed name is tested, so a name of spaces is refused and the sheet stays open with
        // what was typed.
        if (trimmed.isEmpty()) {
            showToast(body, QStringLiteral("Введите название"), ToastStyle::danger());
            return;
        }
        const Supplier supplier{.id = app.newSupplierId(), .name = trimmed, .phone = phone->text().trimmed()};
        app.addSupplier(supplier);
        ModalRoute::closeFrom(body);
        onSaved(supplier);
        // The toast goes to the widget underneath, since this sheet is closing; that widget may
        // itself be gone by now, hence the check.
        if (context)
            showToast(context, QStringLiteral("Поставщик сохранён"));
    }));
    showAppSheet(context, QStringLiteral("Новый поставщик"), body);
}

// Builds all the widgets anew from the draft, on opening and after each redraw. Handlers capture
// the draft by shared pointer, which keeps it alive as long as they exist, but the app state by
// reference, so that must outlive the sheet.
void buildSheet(QVBoxLayout* column, const std::shared_ptr<SupplyDraft>& d, AppState& app, RedrawingContent* content,
                QPointer<QWidget> context)
{
    column->setSpacing(12);
    // The labels of the previous build are dropped before new ones are appended; otherwise index 0
    // would still mean an old label and the sums would miss their lines.
    d->lineSums.clear();
    const auto redraw = [content] { content->requestRedraw(); };

    auto* date = new QLineEdit(d->date);
    date->setObjectName(QStringLiteral("supplyDate"));
    date->setFixedHeight(42);
    date->setStyleSheet(QStringLiteral("QLineEdit{background:#FFFFFF;border:1px solid #D1CEC2;border-radius:10px;padding:0 10px;}"
                                       "QLineEdit:focus{border:1.5px solid #D97757;}"));
    // Stored without a redraw, so the field is not replaced while it is being typed in. A later
    // rebuild takes the text back from the draft.
    QObject::connect(date, &QLineEdit::textEdited, date, [d](const QString& t) { d->date = t; });
    auto* storage = new Dropdown(app.storageNames(), d->storage, [d, redraw](const QString& pick) {
        d->storage = pick;
        redraw();
    });
    storage->setObjectName(QStringLiteral("supplyStorage"));
    auto* dateBox = captioned(QStringLiteral("Дата"), date);
    auto* storageBox = captioned(QStringLiteral("Склад"), storage);
    auto* top = hLine({dateBox, storageBox}, 10);
    // Date and warehouse share the row 2 to 3. The cast is unchecked: it relies on hLine giving
    // its widget a QHBoxLayout with the two boxes at places 0 and 1.
    static_cast<QHBoxLayout*>(top->layout())->setStretch(0, 2);
    static_cast<QHBoxLayout*>(top->layout())->setStretch(1, 3);
    column->addWidget(top);

    QStringList supplierNames;
    for (const Supplier& s : app.suppliers)
        supplierNames.append(s.name);
    if (supplierNames.isEmpty())
        supplierNames.append(kNoSupplier);
    auto* supplier = new Dropdown(supplierNames, d->supplierName, [d, &app, redraw](const QString& pick) {
        // Cleared before the search, so a pick that matches no supplier, such as "Без поставщика",
        // leaves 0 and not the id chosen earlier.
        d->supplierId = 0;
        d->supplierName = pick;
        for (const Supplier& s : app.suppliers)
            if (s.name == pick) {
                d->supplierId = s.id;
                break;
            }
        redraw();
    });
    supplier->setObjectName(QStringLiteral("supplySupplier"));
    auto* addSupplier = new SecondaryButton(QStringLiteral("＋"), [d, &app, content] {
        // The form can be gone by the time the new supplier is saved. The draft is held by the
        // callback and can still be written; the redraw needs the live widget.
        QPointer<RedrawingContent> guard = content;
        showNewSupplier(content, app, [d, guard](const Supplier& s) {
            d->supplierId = s.id;
            d->supplierName = s.name;
            if (guard)
                guard->requestRedraw();
        });
    });
    addSupplier->setAccessibleName(QStringLiteral("Новый поставщик"));
    addSupplier->setFixedSize(42, 42);
    column->addWidget(captioned(QStringLiteral("Поставщик"), hLine({supplier, addSupplier})));

    // Positions.
    QVBoxLayout* lines = nullptr;
    column->addWidget(sectionCard(QStringLiteral("Позиции"), nullptr, lines));
    auto* heads = new QHBoxLayout;
    heads->setSpacing(6);
    heads->addWidget(columnHead(QStringLiteral("Продукт"), Qt::AlignLeft), 1);
    auto* qtyHead = columnHead(QStringLiteral("Кол-во"), Qt::AlignRight);
    // The widths repeat those of the cells below and must change together with them. The fixed
    // part is 64 + 76 + 76 + 28 = 244 plus four gaps of 6, so 268 in all, and the product column
    // takes the rest.
    qtyHead->setFixedWidth(64);
    auto* priceHead = columnHead(QStringLiteral("Цена"), Qt::AlignRight);
    priceHead->setFixedWidth(76);
    auto* sumHead = columnHead(QStringLiteral("Сумма"), Qt::AlignRight);
    sumHead->setFixedWidth(76);
    heads->addWidget(qtyHead);
    heads->addWidget(priceHead);
    heads->addWidget(sumHead);
    heads->addWidget(removeSlot());
    lines->addLayout(heads);
    QStringList labels;
    for (const Ingredient& i : app.ingredients)
        labels.append(ingredientLabel(i));
    for (int index = 0; index < d->lines.size(); ++index) {
        const Ingredient* ingredient = ingredientById(app, d->lines[index].ingredientId);
        // An ingredient deleted since it was picked shows as an empty choice; supplyRefusal stops
        // the save if the line has a quantity.
        auto* pick = new Dropdown(labels, ingredient ? ingredientLabel(*ingredient) : QString(),
                                  [d, &app, index, redraw](const QString& label) {
                                      for (const Ingredient& i : app.ingredients)
                                          if (ingredientLabel(i) == label) {
                                              d->lines[index].ingredientId = i.id;
                                              break;
                                          }
                                      redraw();
                                  }, 38);
        pick->setObjectName(QStringLiteral("ingredient_%1").arg(index));
        pick->setMinimumWidth(60);
        auto* quantity = numberCell(d->lines[index].qtyText, [d, index](const QString& t) {
            // The raw text is kept, not the number, so a rebuild restores even a half-typed value.
            d->lines[index].qtyText = t;
            refreshFigures(*d);
        });
        quantity->setObjectName(QStringLiteral("qty_%1").arg(index));
        quantity->setFixedWidth(64);
        auto* price = numberCell(d->lines[index].priceText, [d, index](const QString& t) {
            d->lines[index].priceText = t;
            refreshFigures(*d);
        });
        price->setObjectName(QStringLiteral("price_%1").arg(index));
        price->setFixedWidth(76);
        auto* lineSum = new AppLabel(groupNum(d->lines[index].sum()), AppTheme::sans({.size = 12.5, .weight = 600}));
        lineSum->setObjectName(QStringLiteral("sum_%1").arg(index));
        lineSum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        lineSum->setFixedWidth(76);
        d->lineSums.append(lineSum);
        // The last remaining line gets no remove button, so the form keeps at least one position.
        QWidget* remove = d->lines.size() > 1 ? smallRemove([d, index, redraw] {
            d->lines.removeAt(index);
            redraw();
        })
                                              : nullptr;
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        line->addWidget(pick, 1);
        line->addWidget(quantity);
        line->addWidget(price);
        line->addWidget(lineSum);
        line->addWidget(remove ? remove : removeSlot());
        lines->addLayout(line);
    }
    auto* addLine = new TextButton(QStringLiteral("＋ Добавить позицию"), [d, &app, redraw] {
        // The ingredients may have been emptied since the sheet opened, and first() must not be
        // called on an empty list.
        d->lines.append(SupplyLine{app.ingredients.isEmpty() ? 0 : app.ingredients.first().id, QString(), QString()});
        redraw();
    });
    addLine->setAccessibleName(QStringLiteral("Добавить позицию"));
    lines->addWidget(addLine, 0, Qt::AlignLeft);

    // Payments.
    auto* badgeHolder = new QWidget;
    auto* badgeLayout = new QHBoxLayout(badgeHolder);
    badgeLayout->setContentsMargins(0, 0, 0, 0);
    // Set on each build, so that refreshFigures fills the badge of the current card.
    d->badgeHolder = badgeHolder;
    QVBoxLayout* pays = nullptr;
    column->addWidget(sectionCard(QStringLiteral("Оплата"), badgeHolder, pays));
    if (d->payments.isEmpty())
        pays->addWidget(greyNote(QStringLiteral("Без платежа поставка сохранится как долг поставщику")));
    QStringList accountNames;
    // The choices come from the copy made at opening. An account deleted since can still be picked
    // here, and supplyRefusal then names it when saving.
    for (const AccountChoice& a : d->accounts)
        accountNames.append(a.name);
    for (int index = 0; index < d->payments.size(); ++index) {
        auto* account = new Dropdown(accountNames, d->payments[index].accountName, [d, index, redraw](const QString& pick) {
            for (const AccountChoice& a : d->accounts)
                if (a.name == pick) {
                    d->payments[index].accountId = a.id;
                    d->payments[index].accountName = a.name;
                    break;
                }
            redraw();
        }, 38);
        account->setObjectName(QStringLiteral("account_%1").arg(index));
        auto* amount = numberCell(d->payments[index].amountText, [d, index](const QString& t) {
            d->payments[index].amountText = t;
            refreshFigures(*d);
        }, QStringLiteral("Сумма"));
        amount->setObjectName(QStringLiteral("pay_%1").arg(index));
        amount->setFixedWidth(120);
        pays->addWidget(hLine({account, amount, smallRemove([d, index, redraw] {
                                   d->payments.removeAt(index);
                                   redraw();
                               })},
                              6));
    }
    auto* addPay = new TextButton(QStringLiteral("＋ Добавить платёж"), [d, redraw] {
        // With no accounts at opening there is nothing to pay from, so the tap does nothing and
        // first() below is not reached.
        if (d->accounts.isEmpty())
            return;
        d->payments.append(SupplyPayLine{d->accounts.first().id, d->accounts.first().name, QString()});
        redraw();
    });
    addPay->setAccessibleName(QStringLiteral("Добавить платёж"));
    pays->addWidget(addPay, 0, Qt::AlignLeft);

    // Bottom bar.
    auto* total = new AppLabel(QString(), AppTheme::serif(700, 19));
    total->setObjectName(QStringLiteral("supplyTotal"));
    d->total = total;
    auto* totalBox = new QWidget;
    auto* totalColumn = new QVBoxLayout(totalBox);
    totalColumn->setContentsMargins(0, 0, 0, 0);
    totalColumn->setSpacing(0);
    totalColumn->addWidget(new AppLabel(QStringLiteral("Итого"), AppTheme::sans({.size = 12, .color = AppTheme::color(AppTheme::muted)})));
    totalColumn->addWidget(total);
    auto* save = new PrimaryButton(QStringLiteral("Сохранить"), [d, &app, content, context] {
        // Must run before the record is built: it checks against the app's current lists and
        // guarantees that each position to be saved has a live ingredient, which the loop below
        // dereferences without a check.
        if (const auto refusal = supplyRefusal(d->lines, d->payments, app.ingredients, app.accounts)) {
            showToast(content, *refusal, ToastStyle::danger());
            return;
        }
        const Supplier* supplier = d->supplierId ? supplierById(app, d->supplierId) : nullptr;
        // Id 0 means no supplier was chosen and passes; a nonzero id that is no longer found was
        // deleted while the sheet was open.
        if (d->supplierId && !supplier) {
            showToast(content, QStringLiteral("Поставщик «%1» удалён — выберите другого").arg(d->supplierName), ToastStyle::danger());
            return;
        }
        const SupplyTotals totals = supplyTotals(d->lines, d->payments);
        QList<IngredientQty> items;
        QList<std::pair<QString, double>> named;
        for (const SupplyLine& line : d->lines) {
            // Skips the same lines as supplyTotals does, so the items and the stored sum cover the
            // same positions.
            if (!line.isSaved())
                continue;
            const Ingredient* ingredient = ingredientById(app, line.ingredientId);
            const double quantity = line.quantity();
            items.append({*ingredient, quantity});
            named.append({ingredient->name, quantity});
        }
        QList<SupplyPayment> payments;
        // Payments of 0 are left out, as in the paid total. The name is taken from the current
        // account found by id, so an account renamed since the sheet opened is stored under its
        // new name.
        for (const SupplyPayLine& pay : d->payments)
            if (pay.amount() > 0)
                for (const Account& a : app.accounts)
                    if (a.id == pay.accountId) {
                        payments.append({a.name, pay.amount()});
                        break;
                    }
        Supply supply;
        supply.id = app.newSupplyId();
        // A blank date falls back to today's; other text is stored as typed, apart from the spaces
        // around it.
        supply.date = d->date.trimmed().isEmpty() ? stockToday(app) : d->date.trimmed();
        // The current name is used, not the one remembered at the pick, in case the supplier was
        // renamed meanwhile.
        supply.supplier = supplier ? supplier->name : d->supplierName;
        supply.storage = d->storage;
        supply.items = stockItemsText(named);
        supply.sum = totals.total;
        // A sum of 30 000 with 20 000 paid stores a debt of 10 000; with 50 000 paid the
        // difference is -20 000 and 0 is stored.
        supply.debt = totals.storedDebt();
        supply.status = QStringLiteral("Проведена");
        app.addSupply(supply, items, payments);
        ModalRoute::closeFrom(content);
        // Shown on the page that opened the form, because the form itself is closing.
        if (context)
            showToast(context, QStringLiteral("Поставка №%1 сохранена — остатки увеличены").arg(supply.id),
                      ToastStyle::success(Icons::localShipping));
    });
    save->setColor(AppTheme::color(AppTheme::success));
    save->setMinimumWidth(160);
    column->addWidget(hLine({totalBox, nullptr, save}));
    // The total label and the badge holder were created empty and get their first contents here,
    // so this has to follow their assignment to the draft.
    refreshFigures(*d);
}

}  // namespace

// Takes the first supplier, warehouse and ingredient as the starting choice. Each list may be
// empty: the supplier becomes "Без поставщика", the others an empty string. The day is passed in,
// so no clock is read here.
SupplyFormDefaults supplyFormDefaults(const AppState& app, const QDate& today)
{
    SupplyFormDefaults defaults;
    defaults.date = stockDayStamp(today);
    defaults.supplier = app.suppliers.isEmpty() ? kNoSupplier : app.suppliers.first().name;
    defaults.warehouse = app.storageNames().value(0);
    defaults.ingredient = app.ingredients.isEmpty() ? QString() : app.ingredients.first().name;
    return defaults;
}

void showSupplyForm(QWidget* context, AppState& app)
{
    // A supply needs something to receive and somewhere to put it, so the form does not open
    // without both. The first() call on the ingredients below relies on this check.
    if (app.ingredients.isEmpty()) {
        showToast(context, QStringLiteral("Сначала добавьте ингредиенты: Остатки → ＋ → Ингредиент"), ToastStyle::warning(Icons::egg));
        return;
    }
    if (app.storageNames().isEmpty()) {
        showToast(context, QStringLiteral("Сначала добавьте склад"), ToastStyle::warning(Icons::warehouse));
        return;
    }
    const SupplyFormDefaults defaults = supplyFormDefaults(app, app.now().date());
    auto d = std::make_shared<SupplyDraft>();
    d->date = defaults.date;
    d->supplierName = defaults.supplier;
    // Must name the same supplier as the default name above, which is also taken from the first
    // entry; 0 goes with "Без поставщика".
    d->supplierId = app.suppliers.isEmpty() ? 0 : app.suppliers.first().id;
    d->storage = defaults.warehouse;
    d->lines.append(SupplyLine{app.ingredients.first().id, QString(), QString()});
    for (const Account& a : app.accounts)
        d->accounts.append({a.id, a.name});

    QPointer<QWidget> caller = context;
    // The build function needs the very widget whose constructor it is passed to, so it looks it
    // up through this shared slot, filled right after construction. A QPointer inside means the
    // function does not own its widget.
    auto self = std::make_shared<QPointer<RedrawingContent>>();
    auto* content = new RedrawingContent([d, &app, self, caller](QVBoxLayout* column) {
        if (*self)
            buildSheet(column, d, app, *self, caller);
    });
    *self = content;
    content->setObjectName(QStringLiteral("supplyForm"));
    // The first build has to be asked for here, after the slot is filled; while the slot is empty
    // the build function adds nothing.
    content->redraw();
    showAppSheet(context, QStringLiteral("Новая поставка"), content);
}
