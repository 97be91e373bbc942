/*
 * Builds list tabs of the stock page from the records in AppState, plus two sheets: a supply's
 * details and the supplier form. The tab functions return a new parentless widget filled once, so
 * the caller must own it and build it again to show later changes. A supply card hands its own
 * copy of the supply to the sheet, while a supplier row hands over only the id and the form looks
 * the record up. That form is the one place here that writes to the state. Supplier rows and the
 * form keep AppState by reference, so it must outlive them.
 */
#include "app/screens/sklad/sklad_lists.h"

#include "app/screens/sklad/sklad_parts.h"
#include "app/screens/sklad/stock_moves.h"
#include "app/state/app_state.h"
#include "app/utils/format.h"
#include "app/widgets/app_sheet.h"
#include "app/widgets/hairline.h"
#include "app/widgets/list_card.h"
#include "app/widgets/modal_route.h"
#include "app/widgets/toast.h"
#include "app/widgets/ui.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace {

TextStyle faintText(qreal size)
{
    return AppTheme::sans({.size = size, .color = AppTheme::color(AppTheme::faint)});
}

QWidget* emptyTab(const QString& emoji, const QString& title, const QString& text)
{
    auto* host = new QWidget;
    QVBoxLayout* column = listColumn(host);
    column->addWidget(new EmptyState(emoji, title, text));
    column->addStretch(1);
    return host;
}

QWidget* centredNote(const QString& text)
{
    auto* label = new AppLabel(text, AppTheme::sans({.size = 12.5, .color = AppTheme::color(AppTheme::faint)}));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setContentsMargins(20, 24, 20, 24);
    return label;
}

// For text of unknown length. The Ignored policy makes the layout disregard the label's own text
// width, so a long supplier name or item list takes whatever space is left and cannot push its row
// wider than the page; 20 px is the least it asks for.
QLabel* elided(const QString& text, const TextStyle& style)
{
    auto* label = new AppLabel(text, style);
    label->setMinimumWidth(20);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

// Turns the supply into text at once: the reference is not used after the call returns, and an
// open sheet does not follow later changes.
void showSupplyDetail(QWidget* context, const Supply& supply)
{
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("supplyDetail"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(0);
    auto* head = new AppLabel(supply.date + QStringLiteral(" · ") + supply.supplier + QStringLiteral(" · ") + supply.storage,
                              AppTheme::sans({.size = 12.5, .color = AppTheme::color(AppTheme::muted)}));
    head->setWordWrap(true);
    column->addWidget(head);
    column->addSpacing(12);
    auto* items = new AppLabel(supply.items, AppTheme::sans({.size = 13.5}));
    items->setWordWrap(true);
    column->addWidget(items);
    column->addSpacing(14);
    // The same limit as the badge in supplyCard, where a debt below 1 counts as paid. Change the
    // two together, or a card marked as paid could open a sheet that shows a debt.
    if (supply.debt >= 1) {
        const QColor red = AppTheme::color(AppTheme::danger);
        column->addWidget(hLine({new AppLabel(QStringLiteral("Долг"), AppTheme::sans({.size = 13, .weight = 600, .color = red})), nullptr,
                                 new AppLabel(sum(supply.debt), AppTheme::sans({.size = 14, .weight = 700, .color = red}))}));
    }
    column->addSpacing(6);
    column->addWidget(hLine({new AppLabel(QStringLiteral("Сумма поставки"), AppTheme::sans({.size = 13, .color = AppTheme::color(AppTheme::muted)})),
                             nullptr, new AppLabel(sum(supply.sum), AppTheme::serif(700, 17))}));
    showAppSheet(context, QStringLiteral("Поставка №%1").arg(supply.id), body);
}

QWidget* supplyCard(const Supply& supply)
{
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* title = new QHBoxLayout;
    title->setSpacing(0);
    title->addWidget(new AppLabel(QStringLiteral("№%1 ").arg(supply.id), AppTheme::sans({.size = 14, .weight = 700})));
    title->addWidget(new AppLabel(QStringLiteral("· ") + supply.date,
                                  AppTheme::sans({.size = 14, .weight = 500, .color = AppTheme::color(AppTheme::faint)})));
    title->addStretch(1);
    title->addWidget(supply.debt < 1 ? StatusBadge::success(QStringLiteral("Оплачена"))
                                     : StatusBadge::danger(QStringLiteral("Долг ") + groupNum(supply.debt)));
    column->addLayout(title);
    column->addSpacing(5);
    column->addWidget(elided(supply.supplier + QStringLiteral(" → ") + supply.storage,
                             AppTheme::sans({.size = 12.5, .color = AppTheme::color(AppTheme::muted)})));
    column->addSpacing(3);
    column->addWidget(elided(supply.items, faintText(11.5)));
    column->addSpacing(7);
    column->addWidget(hairline());
    column->addSpacing(8);
    column->addWidget(hLine({new AppLabel(QStringLiteral("Сумма поставки"), faintText(11.5)), nullptr,
                             new AppLabel(sum(supply.sum), AppTheme::sans({.size = 14, .weight = 700}))}));
    auto* card = new AppCard(inner, QMargins(14, 12, 14, 12));
    card->setAccessibleName(QStringLiteral("Поставка №%1").arg(supply.id));
    QPointer<AppCard> self = card;
    // Set after construction because the handler needs the card itself as the sheet's context. The
    // supply is captured by value: the parameter refers to an element of app.supplies, and that
    // list may change before the tap comes.
    card->setOnTap([self, supply] {
        if (self)
            showSupplyDetail(self, supply);
    });
    return card;
}

QWidget* supplierRow(AppState& app, const Supplier& supplier, QWidget* page)
{
    QPointer<QWidget> context = page;  // the list itself is rebuilt on every change
    // Only the id goes into the handler, so the form reads the record as it is when the row is
    // tapped, not as it was when the row was drawn.
    const qint64 id = supplier.id;
    auto* row = new TapRow([context, &app, id] {
        if (context)
            showSupplierForm(context, app, id);
    });
    row->setAccessibleName(supplier.name);
    row->row()->setContentsMargins(13, 11, 13, 11);
    row->row()->setSpacing(11);
    // A radius of 19 is half of the 38 px side, which makes the tile a circle. AlignTop keeps it
    // level with the name when a debt line makes the row taller.
    auto* circle = emojiTile(QStringLiteral("🚚"), 38, 17, AppTheme::tile, 19);
    row->row()->addWidget(circle, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(elided(supplier.name, AppTheme::sans({.size = 13.5, .weight = 600})));
    texts->addWidget(elided(supplierSubtitle(supplier), faintText(11.5)));
    if (supplier.debt > 0)
        texts->addWidget(new AppLabel(QStringLiteral("Долг ") + sum(supplier.debt),
                                      AppTheme::sans({.size = 11.5, .weight = 700, .color = AppTheme::color(AppTheme::danger)})));
    row->row()->addLayout(texts, 1);
    row->row()->addWidget(new AppLabel(QStringLiteral("›"), AppTheme::sans({.size = 16, .color = AppTheme::color(AppTheme::faint)})));
    return row;
}

// Reads a write-off kept as a map of named values. A missing key does not fail: the map gives an
// invalid QVariant, which turns into an empty string or 0, so a key misspelled here shows only as
// a blank in the row.
QWidget* writeOffRow(const QVariantMap& record)
{
    auto* row = new QWidget;
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(13, 11, 13, 11);
    column->setSpacing(0);
    const QString reason = record.value(QStringLiteral("reason")).toString();
    auto* badge = isLossReason(reason) ? StatusBadge::danger(reason) : StatusBadge::warning(reason);
    // The stretch follows the badge, so date and badge stay together on the left and the amount
    // goes to the right edge. The minus is added here as text, so "sum" is expected to hold a
    // positive amount.
    column->addWidget(hLine({new AppLabel(record.value(QStringLiteral("date")).toString(), AppTheme::sans({.size = 13, .weight = 700})),
                             badge, nullptr,
                             new AppLabel(QStringLiteral("\u2212") + groupNum(record.value(QStringLiteral("sum")).toLongLong()),
                                          AppTheme::sans({.size = 13.5, .weight = 700}))}));
    column->addSpacing(4);
    auto* items = new AppLabel(record.value(QStringLiteral("items")).toString(), AppTheme::sans({.size = 12.5, .color = AppTheme::color(AppTheme::muted)}));
    items->setWordWrap(true);
    column->addWidget(items);
    column->addSpacing(2);
    QString last = record.value(QStringLiteral("employee")).toString();
    const QString comment = record.value(QStringLiteral("comment")).toString();
    // With a comment the line reads "employee · comment"; without one the separator is left out as
    // well.
    if (!comment.isEmpty())
        last += QStringLiteral(" · ") + comment;
    auto* who = new AppLabel(last, faintText(11.5));
    who->setWordWrap(true);
    column->addWidget(who);
    return row;
}

// The names and date on the left get the stretch, so the two amounts on the right keep their
// natural width and a long pair of names gives way. A missing key reads as empty or 0, as in
// writeOffRow.
QWidget* processingRow(const QVariantMap& record)
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(13, 11, 13, 11);
    auto* left = new QVBoxLayout;
    left->setSpacing(1);
    left->addWidget(elided(record.value(QStringLiteral("from")).toString() + QStringLiteral(" → ") + record.value(QStringLiteral("to")).toString(),
                           AppTheme::sans({.size = 13, .weight = 600})));
    left->addWidget(new AppLabel(record.value(QStringLiteral("date")).toString(), faintText(11.5)));
    line->addLayout(left, 1);
    auto* right = new QVBoxLayout;
    right->setSpacing(1);
    // The signs of both amounts are added here as text, so fromQty and toQty are expected to be
    // positive.
    auto* out = new AppLabel(QStringLiteral("\u2212") + qty(record.value(QStringLiteral("fromQty")).toDouble()) + QLatin1Char(' ')
                                 + record.value(QStringLiteral("fromUnit")).toString(),
                             AppTheme::sans({.size = 12, .weight = 600, .color = AppTheme::color(AppTheme::danger)}));
    out->setAlignment(Qt::AlignRight);
    auto* in = new AppLabel(QStringLiteral("+") + qty(record.value(QStringLiteral("toQty")).toDouble()) + QLatin1Char(' ')
                                + record.value(QStringLiteral("toUnit")).toString(),
                            AppTheme::sans({.size = 12, .weight = 600, .color = AppTheme::color(AppTheme::success)}));
    in->setAlignment(Qt::AlignRight);
    right->addWidget(out);
    right->addWidget(in);
    line->addLayout(right);
    return row;
}

}  // namespace

QWidget* suppliesTab(AppState& app)
{
    if (app.supplies.isEmpty())
        return emptyTab(QStringLiteral("🚚"), QStringLiteral("Поставок пока нет"),
                        QStringLiteral("Добавьте первую поставку по ＋ сверху — остатки склада увеличатся."));
    auto* host = new QWidget;
    QVBoxLayout* column = listColumn(host);
    column->setSpacing(8);
    for (const Supply& supply : app.supplies)
        column->addWidget(supplyCard(supply));
    // Takes up the spare height, so a few cards stay at the top in their own size instead of
    // spreading over the page.
    column->addStretch(1);
    return host;
}

// The page serves as the context of the supplier form and has to outlast rebuilds of this tab,
// since supplierRow ignores the tap once it is gone. The other tabs here swap in emptyTab when
// they have no records; this one keeps its card and puts a note inside.
QWidget* suppliersTab(AppState& app, QWidget* page)
{
    auto* host = new QWidget;
    QVBoxLayout* column = listColumn(host);
    auto* card = new ListCard;
    for (const Supplier& supplier : app.suppliers)
        card->addRow(supplierRow(app, supplier, page));
    if (app.suppliers.isEmpty())
        card->addRow(centredNote(QStringLiteral("Добавьте первого поставщика по ＋ сверху")));
    column->addWidget(card);
    column->addStretch(1);
    return host;
}

QWidget* writeOffsTab(AppState& app)
{
    if (app.wastes.isEmpty())
        return emptyTab(QStringLiteral("🗑️"), QStringLiteral("Нет списаний"), QStringLiteral("Добавьте списание порчи или боя."));
    auto* host = new QWidget;
    QVBoxLayout* column = listColumn(host);
    auto* card = new ListCard;
    for (const QVariantMap& record : app.wastes)
        card->addRow(writeOffRow(record));
    column->addWidget(card);
    column->addStretch(1);
    return host;
}

QWidget* processingsTab(AppState& app)
{
    if (app.processings.isEmpty())
        return emptyTab(QStringLiteral("🔄"), QStringLiteral("Нет переработок"),
                        QStringLiteral("Переработка превращает один ингредиент в другой (например, тушу — в разделанное мясо): "
                                       "расход одного, приход другого."));
    auto* host = new QWidget;
    QVBoxLayout* column = listColumn(host);
    auto* card = new ListCard;
    for (const QVariantMap& record : app.processings)
        card->addRow(processingRow(record));
    column->addWidget(card);
    column->addStretch(1);
    return host;
}

// Building the form only fills in the starting texts; checking and writing happen in the handler
// of the save button. A supplierId that matches no record leaves the existing copy empty, and the
// name field with it.
void showSupplierForm(QWidget* context, AppState& app, std::optional<qint64> supplierId)
{
    std::optional<Supplier> existing;
    if (supplierId)
        for (const Supplier& s : app.suppliers)
            if (s.id == *supplierId)
                existing = s;
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("supplierForm"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(12);
    auto* name = new LabeledField(QStringLiteral("Название *"), {.hint = QStringLiteral("Например: Агро Базар")});
    name->setObjectName(QStringLiteral("supplierName"));
    auto* phone = new LabeledField(QStringLiteral("Телефон"), {.keyboard = LabeledFieldKeyboard::Phone});
    phone->setObjectName(QStringLiteral("supplierPhone"));
    name->setText(existing ? existing->name : QString());
    phone->setText(existing ? existing->phone : QStringLiteral("+998 "));
    // Address and comment are asked for but not kept: the supplier record has no place for them.
    auto* address = new LabeledField(QStringLiteral("Адрес"));
    auto* comment = new LabeledField(QStringLiteral("Комментарий"), {.keyboard = LabeledFieldKeyboard::Multiline, .maxLines = 2});
    column->addWidget(name);
    column->addWidget(phone);
    column->addWidget(address);
    column->addWidget(comment);
    column->addSpacing(8);
    // The page may be gone by the time the form is saved; the pointer is then null and the closing
    // toast is skipped.
    QPointer<QWidget> caller = context;
    // The form's widgets are captured as plain pointers. That holds because the button sits inside
    // body, so they all exist when the tap arrives, and the fields are read before the sheet is
    // closed.
    column->addWidget(formButton(QStringLiteral("Сохранить"), [&app, body, name, phone, caller, supplierId] {
        // Trimmed before the check, so a name made only of spaces counts as empty and is refused.
        // The form then stays open with its input.
        const QString trimmed = name->text().trimmed();
        if (trimmed.isEmpty()) {
            showToast(body, QStringLiteral("Введите название"), ToastStyle::danger());
            return;
        }
        // Decided by the id the form was opened with, so a supplier deleted in the meantime leads
        // to the message below and is not added again as a new record.
        if (supplierId) {
            // Only the edited fields: the debt and counters may have changed since the form opened.
            if (!app.updateSupplierContact(*supplierId, trimmed, phone->text().trimmed())) {
                showToast(body, QStringLiteral("Поставщик удалён — изменения не сохранены"), ToastStyle::danger());
                return;
            }
        } else {
            app.addSupplier({.id = app.newSupplierId(), .name = trimmed, .phone = phone->text().trimmed()});
        }
        // The form closes before success is reported, so that message goes to the caller and not
        // to the sheet that is going away.
        ModalRoute::closeFrom(body);
        if (caller)
            showToast(caller, QStringLiteral("Поставщик сохранён"));
    }));
    showAppSheet(context, existing ? QStringLiteral("Поставщик") : QStringLiteral("Новый поставщик"), body);
}
