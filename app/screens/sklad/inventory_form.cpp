/*
 * Shows the list of stock counts and the sheet in which a count is typed, kept as a draft or
 * posted. One shared InventoryDraft carries the storage, the typed texts and guarded pointers to
 * the labels; the field callbacks write into it and refresh recomputes the figures from it and the
 * current stock. buildForm can therefore throw all rows away and draw them again without losing
 * input. save validates, writes the record through AppState and closes the sheet.
 */
#include "app/screens/sklad/inventory_form.h"

#include "app/screens/sklad/inventory_figures.h"
#include "app/screens/sklad/sklad_parts.h"
#include "app/state/app_state.h"
#include "app/utils/format.h"
#include "app/widgets/app_sheet.h"
#include "app/widgets/dropdown.h"
#include "app/widgets/list_card.h"
#include "app/widgets/modal_route.h"
#include "app/widgets/redrawing_content.h"
#include "app/widgets/toast.h"
#include "app/widgets/ui.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>

namespace {

// This has to equal the status inventoryRecord writes for a draft; inventoryRow compares against
// it to decide whether a record can be opened again.
const QString kDraft = QStringLiteral("Черновик");

// Shared by the builder, the field callbacks and the buttons, so it lives as long as any of them
// holds it.
struct InventoryDraft {
    std::optional<qint64> id;  // a continued draft keeps its id
    QString storage;
    InventoryCounts counts;
    // Compared with the current ids on each state change to tell a redraw from a mere refresh.
    QList<qint64> drawnIds;  // the ingredients the rows were drawn for
    // Labels are deleted when the form is redrawn. Guarded pointers turn null then, so refresh
    // skips them instead of touching freed widgets.
    QHash<qint64, QPointer<QLabel>> books, differences;
    QPointer<QLabel> total;
};

// Takes the tone of InventoryDifference: above 0 is a surplus, below 0 a shortage, and 0 covers
// both no difference and nothing counted.
QColor toneColor(int tone)
{
    return AppTheme::color(tone > 0 ? AppTheme::success : tone < 0 ? AppTheme::danger : AppTheme::faint);
}

void styleDifference(QLabel* label, const InventoryDifference& difference)
{
    label->setText(difference.text);
    AppTheme::applyStyle(label, AppTheme::sans({.size = 12, .weight = 700, .color = toneColor(difference.tone)}));
}

void styleTotal(QLabel* label, qint64 result)
{
    label->setText(inventoryTotalText(result));
    const QRgb colour = result < 0 ? AppTheme::danger : result > 0 ? AppTheme::success : AppTheme::muted;
    AppTheme::applyStyle(label, AppTheme::sans({.size = 13.5, .weight = 700, .color = AppTheme::color(colour)}));
}

// The book stock, the differences and the total from the stock as it is now, so a sale made
// while counting moves them together.
void refresh(InventoryDraft& d, const AppState& app)
{
    for (const Ingredient& i : app.ingredients) {
        // An id without a drawn row yields a null pointer and is passed over, as happens for a new
        // ingredient before the redraw.
        if (QLabel* label = d.books.value(i.id))
            label->setText(qty(i.stock));
        if (QLabel* label = d.differences.value(i.id))
            styleDifference(label, inventoryDifference(d.counts.value(i.id), i.stock));
    }
    if (d.total)
        styleTotal(d.total, inventoryResult(app.ingredients, d.counts));
}

void save(const std::shared_ptr<InventoryDraft>& d, AppState& app, QWidget* sheet, QPointer<QWidget> caller, bool post)
{
    // One refused text stops drafts and posting alike. The sheet stays open with the counts as
    // typed.
    if (const auto error = inventoryCountError(app.ingredients, d->counts)) {
        showToast(sheet, *error, ToastStyle::danger());
        return;
    }
    // The worth of the differences against the stock before posting.
    const qint64 result = inventoryResult(app.ingredients, d->counts);
    // A new count gets its number only now, from the list as it stands at saving. A continued
    // draft keeps its own, so the record replaces the draft.
    const qint64 id = d->id.value_or(nextInventoryId(app.inventories));
    // Stays empty for a draft, so no stock is handed over to be set. When posting, rows left blank
    // are skipped and keep their stock, while a typed 0 is included.
    QList<IngredientQty> counted;
    if (post)
        for (const Ingredient& ingredient : app.ingredients)
            if (const std::optional<double> count = countedQuantity(d->counts.value(ingredient.id)))
                counted.append({ingredient, *count});
    app.addInventoryCheck(inventoryRecord(id, d->storage, stockToday(app), result, post, d->counts), counted);
    // The sheet closes before the message, which belongs on the caller's page; if that page is
    // gone, the count is saved all the same and only the message is left out.
    ModalRoute::closeFrom(sheet);
    if (!caller)
        return;
    if (post)
        showToast(caller, QStringLiteral("Инвентаризация проведена — остатки скорректированы"), ToastStyle::success(Icons::taskAlt));
    else
        showToast(caller, QStringLiteral("Инвентаризация сохранена как черновик"), ToastStyle::success(Icons::save));
}

// Creates one line of the table and registers its two labels in the draft. The difference label
// stays empty until buildForm calls refresh at its end.
QWidget* countRow(const std::shared_ptr<InventoryDraft>& d, AppState& app, const Ingredient& ingredient)
{
    auto* row = new QWidget;
    row->setAccessibleName(ingredient.name);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 3, 0, 3);
    line->setSpacing(0);
    auto* name = new AppLabel(ingredient.name, AppTheme::sans({.size = 12, .weight = 600}));
    name->setMinimumWidth(20);
    // The name's own width is ignored, so a long name cannot push the fixed number columns out of
    // line.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line->addWidget(name, 1);
    // The callback keeps the id rather than the ingredient, since the list element may be gone by
    // the time something is typed.
    const qint64 id = ingredient.id;
    auto* book = new AppLabel(qty(ingredient.stock), AppTheme::sans({.size = 12, .color = AppTheme::color(AppTheme::muted)}));
    book->setObjectName(QStringLiteral("book_%1").arg(id));
    book->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    book->setFixedWidth(48);
    d->books.insert(id, book);
    line->addWidget(book);
    line->addSpacing(6);
    // The field starts with the text held in the draft, which is how input survives a redraw.
    // Every edit replaces that text, even with an empty one, and updates all figures at once.
    auto* field = numberCell(d->counts.value(id), [d, &app, id](const QString& text) {
        d->counts.insert(id, text);
        refresh(*d, app);
    }, QStringLiteral("—"), 34);
    field->setObjectName(QStringLiteral("count_%1").arg(id));
    field->setFixedWidth(56);
    line->addWidget(field);
    line->addSpacing(6);
    auto* difference = new AppLabel;
    difference->setObjectName(QStringLiteral("difference_%1").arg(id));
    difference->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    difference->setFixedWidth(52);
    d->differences.insert(id, difference);
    line->addWidget(difference);
    return row;
}

// Runs on every redraw, so it may take nothing from the old widgets; whatever must last is in the
// draft.
void buildForm(QVBoxLayout* column, const std::shared_ptr<InventoryDraft>& d, AppState& app, RedrawingContent* content,
               QPointer<QWidget> caller)
{
    // Without this, entries of ingredients that have since been removed would pile up in the maps.
    d->books.clear();
    d->differences.clear();
    d->drawnIds.clear();
    // Recorded in list order, the same order in which the rows are added below.
    for (const Ingredient& ingredient : app.ingredients)
        d->drawnIds.append(ingredient.id);
    auto* storage = new Dropdown(app.storageNames(), d->storage, [d, content](const QString& pick) {
        // The choice is stored first, so the redraw builds the dropdown with the new storage.
        d->storage = pick;
        content->requestRedraw();
    });
    storage->setObjectName(QStringLiteral("inventoryStorage"));
    column->addWidget(captioned(QStringLiteral("Склад"), storage));
    column->addSpacing(12);

    auto* heads = new QHBoxLayout;
    heads->setSpacing(0);
    heads->addWidget(columnHead(QStringLiteral("Продукт"), Qt::AlignLeft), 1);
    const auto fixed = [](QLabel* label, int width) {
        label->setFixedWidth(width);
        return label;
    };
    // The head widths follow countRow: 48 for the book stock, 6 + 56 = 62 for the typed count and
    // 6 + 52 = 58 for the difference. Changing a width or a gap there means changing it here too.
    heads->addWidget(fixed(columnHead(QStringLiteral("Учёт"), Qt::AlignRight), 48));
    heads->addWidget(fixed(columnHead(QStringLiteral("Факт"), Qt::AlignRight), 62));
    heads->addWidget(fixed(columnHead(QStringLiteral("Разн."), Qt::AlignRight), 58));
    column->addLayout(heads);
    column->addSpacing(5);
    for (const Ingredient& ingredient : app.ingredients)
        column->addWidget(countRow(d, app, ingredient));
    column->addSpacing(10);
    auto* rule = new QFrame;
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background:#D1CEC2;"));
    column->addWidget(rule);
    column->addSpacing(8);
    auto* total = new AppLabel;
    total->setObjectName(QStringLiteral("inventoryTotal"));
    total->setAlignment(Qt::AlignRight);
    d->total = total;
    column->addWidget(total);
    column->addSpacing(16);
    // Both buttons run the same save and differ only in the last argument: false keeps a draft,
    // true posts the count.
    auto* draft = new SecondaryButton(kDraft, [d, &app, content, caller] { save(d, app, content, caller, false); });
    draft->setFullWidth(true);
    auto* post = new PrimaryButton(QStringLiteral("Провести"), [d, &app, content, caller] { save(d, app, content, caller, true); });
    post->setColor(AppTheme::color(AppTheme::success));
    post->setFullWidth(true);
    auto* buttons = hLine({draft, post});
    // Equal stretch gives the two buttons the same share of the row.
    static_cast<QHBoxLayout*>(buttons->layout())->setStretch(0, 1);
    static_cast<QHBoxLayout*>(buttons->layout())->setStretch(1, 1);
    column->addWidget(buttons);
    column->addSpacing(8);
    // Fills the differences and the total, which were created without text, and has to come after
    // every label is registered.
    refresh(*d, app);
}

// Only a draft gets a tap action, a status badge in the warning style and the "›" sign. The record
// is copied into the action, so the row does not depend on the list element it was built from.
QWidget* inventoryRow(AppState& app, const QVariantMap& record, QWidget* page)
{
    const bool isDraft = record.value(QStringLiteral("status")).toString() == kDraft;
    QPointer<QWidget> context = page;  // the list itself is rebuilt on every change
    auto* row = new TapRow(isDraft ? std::function<void()>([context, &app, record] {
        if (context)
            showInventoryForm(context, app, record);
    })
                                   : std::function<void()>());
    // A posted count cannot be opened, so the pointer should not suggest a tap.
    if (!isDraft)
        row->setCursor(Qt::ArrowCursor);
    row->setAccessibleName(QStringLiteral("Инвентаризация №%1").arg(record.value(QStringLiteral("id")).toLongLong()));
    row->row()->setContentsMargins(13, 12, 13, 12);
    auto* left = new QVBoxLayout;
    left->setSpacing(1);
    auto* title = new AppLabel(QStringLiteral("№%1 · ").arg(record.value(QStringLiteral("id")).toLongLong())
                                   + record.value(QStringLiteral("storage")).toString(),
                               AppTheme::sans({.size = 13.5, .weight = 700}));
    title->setMinimumWidth(20);
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    left->addWidget(title);
    left->addWidget(new AppLabel(record.value(QStringLiteral("date")).toString() + QStringLiteral(" · ")
                                     + record.value(QStringLiteral("type")).toString(),
                                 AppTheme::sans({.size = 11.5, .color = AppTheme::color(AppTheme::faint)})));
    row->row()->addLayout(left, 1);
    const qint64 result = record.value(QStringLiteral("result")).toLongLong();
    auto* right = new QVBoxLayout;
    right->setSpacing(2);
    // The stored result is shown, not a new calculation: for a draft it is the worth at its last
    // saving, while the opened form works with today's stock.
    auto* resultLabel = new AppLabel(inventoryResultText(result),
                                     AppTheme::sans({.size = 13.5, .weight = 700,
                                                     .color = AppTheme::color(result < 0   ? AppTheme::danger
                                                                              : result > 0 ? AppTheme::success
                                                                                           : AppTheme::muted)}));
    resultLabel->setAlignment(Qt::AlignRight);
    right->addWidget(resultLabel);
    right->addWidget(isDraft ? StatusBadge::warning(kDraft) : StatusBadge::success(QStringLiteral("Проведена")), 0, Qt::AlignRight);
    row->row()->addLayout(right);
    if (isDraft) {
        row->row()->addSpacing(8);
        row->row()->addWidget(new AppLabel(QStringLiteral("›"), AppTheme::sans({.size = 16, .color = AppTheme::color(AppTheme::faint)})));
    }
    return row;
}

}  // namespace

QWidget* inventoriesTab(AppState& app, QWidget* page)
{
    auto* host = new QWidget;
    QVBoxLayout* column = listColumn(host);
    auto* card = new ListCard;
    for (const QVariantMap& record : app.inventories)
        card->addRow(inventoryRow(app, record, page));
    // The placeholder is added as a row of the card, so an empty list still shows a card.
    if (app.inventories.isEmpty()) {
        auto* none = new AppLabel(QStringLiteral("Инвентаризаций пока нет — создайте по ＋ сверху"),
                                  AppTheme::sans({.size = 12.5, .color = AppTheme::color(AppTheme::faint)}));
        none->setAlignment(Qt::AlignCenter);
        none->setWordWrap(true);
        none->setContentsMargins(20, 24, 20, 24);
        card->addRow(none);
    }
    column->addWidget(card);
    column->addSpacing(8);
    auto* note = greyNote(QStringLiteral("Черновик можно открыть и продолжить подсчёт"));
    note->setAlignment(Qt::AlignCenter);
    note->setContentsMargins(20, 0, 20, 0);
    column->addWidget(note);
    column->addStretch(1);
    return host;
}

// Opens the form for a new count, or for the given draft when there is one.
void showInventoryForm(QWidget* context, AppState& app, const std::optional<QVariantMap>& draft)
{
    // Without ingredients there would be no row to count, so a message takes the place of the
    // sheet.
    if (app.ingredients.isEmpty()) {
        showToast(context, QStringLiteral("Инвентаризация недоступна — на складе нет позиций"), ToastStyle::warning(Icons::inventory2));
        return;
    }
    auto d = std::make_shared<InventoryDraft>();
    // The first storage is preselected; value(0) gives an empty text instead of failing when there
    // is none.
    d->storage = app.storageNames().value(0);
    QString title = QStringLiteral("Новая инвентаризация");
    if (draft) {
        // A draft goes on where it stopped: its storage and counts come back, and saving replaces it.
        d->id = draft->value(QStringLiteral("id")).toLongLong();
        // Only the typed texts come back. Differences and total are worked out against the present
        // stock, so they may differ from what the draft showed before.
        d->counts = countsOfRecord(*draft);
        const QString storage = draft->value(QStringLiteral("storage")).toString();
        // A storage that no longer exists is not restored, and the first one stays selected.
        if (app.storageNames().contains(storage))
            d->storage = storage;
        title = QStringLiteral("Инвентаризация №%1").arg(*d->id);
    }
    QPointer<QWidget> caller = context;
    // The builder needs the widget that is being constructed around it, whose address is not known
    // yet. This holder is filled right after construction, and because it only guards the pointer,
    // the widget does not keep itself alive through its own builder.
    auto self = std::make_shared<QPointer<RedrawingContent>>();
    auto* content = new RedrawingContent([d, &app, self, caller](QVBoxLayout* column) {
        // A build started from inside the constructor would find the holder empty and draw
        // nothing.
        if (*self)
            buildForm(column, d, app, *self, caller);
    });
    *self = content;
    content->setObjectName(QStringLiteral("inventoryForm"));
    // The first drawing happens here, once the holder is set.
    content->redraw();
    // The stock changes while counting (a sale, a supply): the figures follow it; the rows are
    // drawn anew only when ingredients come or go, so a field being typed in keeps its focus.
    QObject::connect(&app, &AppState::changed, content, [d, &app, content] {
        QList<qint64> ids;
        for (const Ingredient& ingredient : app.ingredients)
            ids.append(ingredient.id);
        // The lists are compared in order, so moved rows also cause a redraw. Anything else, such
        // as a sale that lowers a stock, only rewrites the label texts.
        if (ids != d->drawnIds)
            content->requestRedraw();
        else
            refresh(*d, app);
    });
    showAppSheet(context, title, content);
}
