/*
 * Shows the orders page with its two tabs, a search field and the receipt archive, and leads from
 * an archived receipt to a reprint or a refund. The visible body is a function of the tab, the
 * filter, the query and AppState's receipts: whatever changes one of them ends in rebuild(), which
 * throws the body away and makes a new one. A refund goes through showReceipt(), confirmRefund()
 * and refund(), each opened by a tap in the step before. These steps pass the receipt's key and
 * look it up again, since the list may change while a sheet is open.
 */
#include "app/screens/kassa/functions/orders_screen.h"

#include "app/register/archived_receipt.h"
#include "app/register/kassa_controller.h"
#include "app/screens/kassa/functions/receipt_archive_list.h"
#include "app/screens/kassa/functions/shift_sheet_parts.h"
#include "app/state/app_state.h"
#include "app/utils/format.h"
#include "app/widgets/app_sheet.h"
#include "app/widgets/navigation.h"
#include "app/widgets/toast.h"
#include "app/widgets/ui.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

using sheetparts::retire;

namespace {

// Uses the same isRefunded() test that decides in showReceipt() whether the refund button exists,
// so badge and button agree.
StatusBadge* statusBadge(const Receipt& receipt)
{
    return isRefunded(receipt) ? StatusBadge::danger(kRefunded) : StatusBadge::success(QStringLiteral("Проведён"));
}

QWidget* detailLine(const QString& label, const QString& value)
{
    // The value takes the remaining width and wraps, so a long one grows downwards instead of
    // widening the sheet. Its row is found by the label as accessible name, the text inside it by
    // the name "value".
    auto* row = new QWidget;
    row->setAccessibleName(label);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->addWidget(new AppLabel(label, AppTheme::sans({.size = 14, .color = AppTheme::color(AppTheme::muted)})));
    auto* shown = new AppLabel(value, AppTheme::sans({.size = 14, .weight = 600}));
    shown->setObjectName(QStringLiteral("value"));
    shown->setWordWrap(true);
    shown->setAlignment(Qt::AlignRight);
    layout->addWidget(shown, 1);
    return row;
}

// Callers cast the layout of the returned widget to QVBoxLayout without a check, so it must stay
// one.
QWidget* sheetColumn()
{
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(20, 16, 20, 24);
    layout->setSpacing(12);
    return body;
}

}  // namespace

// `initialTab` 0 opens the orders and any other number the archive: 5 becomes 1. The first
// rebuild() comes last because it uses the tab buttons, the search field and the body layout made
// before it.
OrdersScreen::OrdersScreen(KassaController& controller, int initialTab, QWidget* parent, PrinterPickerOptions printing)
    : QWidget(parent), _controller(&controller), _app(controller.app()), _printing(std::move(printing)),
      _tab(initialTab == 0 ? 0 : 1)
{
    setObjectName(QStringLiteral("ordersScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(12);

    auto* header = new QHBoxLayout;
    auto* back = new TextButton(QStringLiteral("‹"), {}, AppTheme::color(AppTheme::ink), this);
    back->setObjectName(QStringLiteral("back"));
    back->setOnTap([this] { Navigator::popFrom(this); });
    header->addWidget(back);
    header->addWidget(new AppLabel(QStringLiteral("Заказы"), AppTheme::serif(700, 22), this), 1);
    auto* add = new TextButton(QStringLiteral("＋ Новый заказ"), [this] { newOrder(); }, AppTheme::color(AppTheme::accent), this);
    add->setObjectName(QStringLiteral("newOrder"));
    header->addWidget(add);
    layout->addLayout(header);

    auto* tabs = new QHBoxLayout;
    _ordersTab = new TextButton(QStringLiteral("Заказы"), [this] { setTab(0); }, AppTheme::color(AppTheme::ink), this);
    _archiveTab = new TextButton(QStringLiteral("Архив чеков"), [this] { setTab(1); }, AppTheme::color(AppTheme::ink), this);
    tabs->addWidget(_ordersTab);
    tabs->addWidget(_archiveTab);
    tabs->addStretch(1);
    layout->addLayout(tabs);

    // The kit's text field; its editor keeps the search.
    auto* searchField = new LabeledField(QString(), {.keyboard = LabeledFieldKeyboard::Text}, this);
    searchField->caption()->hide();
    _search = searchField->lineEdit();
    _search->setObjectName(QStringLiteral("search"));
    // textEdited reports typing but not changes made by code, so the clear() in setTab() does not
    // start a rebuild of its own.
    connect(_search, &QLineEdit::textEdited, this, [this](const QString& text) {
        _query = text;
        rebuild();
    });
    layout->addWidget(searchField);

    // rebuild() empties and refills this layout alone; the header, the tabs and the search field
    // stay, so typing keeps its focus and cursor.
    _body = new QVBoxLayout;
    _body->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(_body, 1);

    // A change anywhere in the state redraws the body, which is how a refund made below reaches
    // the list.
    connect(&_app, &AppState::changed, this, &OrdersScreen::rebuild);
    rebuild();
}

void OrdersScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::color(AppTheme::background));
}

void OrdersScreen::setTab(int tab)
{
    _tab = tab == 0 ? 0 : 1;
    // Both the query and the field have to be cleared by hand, since clearing the field does not
    // report back to _query. The archive filter is kept, so a return to the archive shows the
    // filter chosen before.
    _query.clear();
    _search->clear();
    rebuild();
}

void OrdersScreen::setFilter(ArchiveFilter filter)
{
    _filter = filter;
    rebuild();
}

// Returns a pointer into the state's own list, or null for an unknown key. It holds until that
// list changes, so callers copy what they need before anything that can alter it.
const Receipt* OrdersScreen::receiptByKey(const QString& key) const
{
    return findReceipt(_app.receipts, key);
}

void OrdersScreen::rebuild()
{
    _ordersTab->setBold(_tab == 0);
    _archiveTab->setBold(_tab == 1);
    _ordersTab->setColor(AppTheme::color(_tab == 0 ? AppTheme::ink : AppTheme::muted));
    _archiveTab->setColor(AppTheme::color(_tab == 1 ? AppTheme::ink : AppTheme::muted));
    _search->setPlaceholderText(_tab == 1 ? QStringLiteral("Поиск по № чека…") : QStringLiteral("Поиск по заказам…"));

    // takeAt() hands over the layout item but leaves its widget alive, so the two are disposed of
    // separately. The widget goes to retire() and is not deleted on the spot, because this may be
    // running inside the tap of a chip that sits in that very widget.
    while (QLayoutItem* item = _body->takeAt(0)) {
        if (item->widget())
            retire(item->widget());
        delete item;
    }
    if (_tab == 0) {
        _body->addWidget(new EmptyState(QStringLiteral("✅"), QStringLiteral("Нет открытых заказов"),
                                        QStringLiteral("Создайте новый заказ или примите гостей — всё оплачено")),
                         1);
        return;
    }
    _body->addWidget(archive(), 1);
}

QWidget* OrdersScreen::chips()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    const QStringList labels{QStringLiteral("Все"), QStringLiteral("Наличными"), QStringLiteral("Карточкой"),
                             QStringLiteral("Возвраты")};
    // The position of a label is cast to ArchiveFilter, so the labels must keep the order of the
    // enumerators. The fourth label, Возвраты, stands for the value 3; a label inserted before it
    // would shift its meaning.
    for (int i = 0; i < labels.size(); ++i) {
        const auto filter = static_cast<ArchiveFilter>(i);
        const bool chosen = filter == _filter;
        auto* chip = new TextButton(labels[i], [this, filter] { setFilter(filter); },
                                    AppTheme::color(chosen ? AppTheme::accent : AppTheme::muted));
        chip->setObjectName(QStringLiteral("chip"));
        chip->setBold(chosen);
        layout->addWidget(chip);
    }
    // This chip sets no filter and does not rebuild; its tap shows a toast and nothing more.
    QPointer<QWidget> self(this);
    auto* today = new TextButton(QStringLiteral("Сегодня ▾"), [self] {
        if (self)
            showToast(self, QStringLiteral("Показаны чеки за сегодня — история по дням в «Ещё → Статистика»"),
                      ToastStyle{});
    }, AppTheme::color(AppTheme::muted));
    today->setObjectName(QStringLiteral("todayChip"));
    layout->addWidget(today);
    layout->addStretch(1);
    return row;
}

QWidget* OrdersScreen::archive()
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(chips());

    // Filtered anew from the full list on each rebuild. The line under the list gets both sizes:
    // with 3 receipts kept out of 12 it is built from 3 and 12.
    const QList<Receipt> kept = filterArchive(_app.receipts, _filter, _query);
    auto* rows = new ReceiptArchiveList;
    rows->setReceipts(kept);
    // Passes the key and not the row's receipt, so the sheet opens with the record as the state
    // holds it at the tap.
    rows->setOnReceipt([this](const Receipt& receipt) { showReceipt(receiptKey(receipt)); });
    layout->addWidget(rows, 1);

    auto* count = new AppLabel(archiveCountLine(kept.size(), _app.receipts.size()),
                               AppTheme::sans({.size = 12, .color = AppTheme::color(AppTheme::muted)}));
    count->setObjectName(QStringLiteral("countLine"));
    layout->addWidget(count, 0, Qt::AlignHCenter);
    return box;
}

void OrdersScreen::newOrder()
{
    if (!_controller)
        return;
    // The number is read from the active check right after the creation, which relies on
    // newCheck() making the new check the active one.
    _controller->newCheck();
    const qint64 number = _controller->activeCheck().number;
    // Popping removes this page, so the toast needs a host that outlasts it. The window is fetched
    // beforehand, while the page is still inside it.
    QPointer<QWidget> window(this->window());
    Navigator::popFrom(this);
    if (window)
        showToast(window, QStringLiteral("Создан чек №") + QString::number(number));
}

void OrdersScreen::showReceipt(const QString& receiptKey)
{
    const Receipt* found = receiptByKey(receiptKey);
    if (!found)
        return;
    // A copy, because `found` points into the state's list and the rest of the method, up to the
    // opened sheet, should not depend on that list staying as it is.
    const Receipt receipt = *found;
    auto* body = sheetColumn();
    body->setObjectName(QStringLiteral("receiptDetail"));
    auto* layout = static_cast<QVBoxLayout*>(body->layout());
    auto* title = new QHBoxLayout;
    title->addWidget(new AppLabel(QStringLiteral("Чек №") + QString::number(receipt.id), AppTheme::serif(700, 20)), 1);
    title->addWidget(statusBadge(receipt));
    layout->addLayout(title);
    layout->addWidget(detailLine(QStringLiteral("Кассир"), receipt.waiter));
    layout->addWidget(detailLine(QStringLiteral("Открыт — закрыт"), receipt.time));
    layout->addWidget(detailLine(QStringLiteral("Оплата"), receipt.payment));
    auto* itemsBody = new QWidget;
    auto* items = new QVBoxLayout(itemsBody);
    items->setContentsMargins(0, 0, 0, 0);
    auto* itemsText = new AppLabel(receipt.items, AppTheme::sans({.size = 14}));
    itemsText->setWordWrap(true);
    items->addWidget(itemsText);
    items->addWidget(detailLine(QStringLiteral("ИТОГО"), sum(receipt.sum)));
    layout->addWidget(new AppCard(itemsBody));

    QPointer<OrdersScreen> self(this);
    auto* show = new SecondaryButton(QStringLiteral("🧾 Показать чек"));
    show->setFullWidth(true);
    // A copy goes through the printer like any receipt; the toast tells what really happened.
    const ReceiptData copy = archivedReceipt(receipt, _app);
    // The reprint data was made when the sheet was built and is captured by value, so it prints
    // the receipt as shown here. The sheet is closed first, through the button that sits in it;
    // printing then needs the page, which may be gone by the time of the tap.
    show->setOnTap([show, self, copy] {
        ModalRoute::closeFrom(show);
        if (self)
            ensurePrinterAndPrint(self, copy, self->_printing);
    });
    layout->addWidget(show);
    if (!isRefunded(receipt)) {
        auto* refund = new PrimaryButton(QStringLiteral("↩️ Возврат"));
        refund->setObjectName(QStringLiteral("refund"));
        refund->setColor(AppTheme::color(AppTheme::danger));
        refund->setFullWidth(true);
        // Carries the key alone; confirmRefund() finds the receipt again and quietly stops if it
        // is no longer there.
        refund->setOnTap([refund, self, receiptKey] {
            ModalRoute::closeFrom(refund);
            if (self)
                self->confirmRefund(receiptKey);
        });
        layout->addWidget(refund);
    }
    showBottomSheet(this, body);
}

void OrdersScreen::confirmRefund(const QString& receiptKey)
{
    const Receipt* found = receiptByKey(receiptKey);
    if (!found)
        return;
    auto* body = sheetColumn();
    body->setObjectName(QStringLiteral("refundConfirm"));
    auto* layout = static_cast<QVBoxLayout*>(body->layout());
    auto* sign = new AppLabel(QStringLiteral("↩️"), AppTheme::sans({.size = 36}));
    layout->addWidget(sign, 0, Qt::AlignHCenter);
    layout->addWidget(new AppLabel(QStringLiteral("Оформить возврат?"), AppTheme::serif(700, 20)), 0, Qt::AlignHCenter);
    // `found` is read only while the text is put together, before anything can change the list, so
    // no copy is needed here.
    auto* text = new AppLabel(QStringLiteral("Чек №") + QString::number(found->id) + QStringLiteral(" на ") + sum(found->sum) +
                                  QStringLiteral(" будет проведён как возврат. Выручка и статистика уменьшатся."),
                              AppTheme::sans({.size = 14, .color = AppTheme::color(AppTheme::muted)}));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignHCenter);
    layout->addWidget(text);
    QPointer<OrdersScreen> self(this);
    auto* confirm = new PrimaryButton(QStringLiteral("Оформить возврат"));
    confirm->setColor(AppTheme::color(AppTheme::danger));
    confirm->setFullWidth(true);
    // The sheet closes before the refund runs, so the toast comes up over the page and not behind
    // the question.
    confirm->setOnTap([confirm, self, receiptKey] {
        ModalRoute::closeFrom(confirm);
        if (self)
            self->refund(receiptKey);
    });
    layout->addWidget(confirm);
    auto* cancel = new TextButton(QStringLiteral("Отмена"), {}, AppTheme::color(AppTheme::muted));
    cancel->setOnTap([cancel] { ModalRoute::closeFrom(cancel); });
    layout->addWidget(cancel, 0, Qt::AlignHCenter);
    showBottomSheet(this, body);
}

void OrdersScreen::refund(const QString& receiptKey)
{
    const Receipt* found = receiptByKey(receiptKey);
    if (!found)
        return;
    // Saved before the refund, which can change the list and leave `found` pointing at nothing.
    const qint64 number = found->id;
    QPointer<OrdersScreen> self(this);
    // The order of the two tests matters: the refund runs first, and its notifications may lead to
    // this page being destroyed, so `self` is tested afterwards. The toast appears only when the
    // refund returned true and the page still exists.
    if (!refundReceipt(_app, receiptKey) || !self)
        return;
    showToast(this, QStringLiteral("Возврат по чеку №") + QString::number(number) + QStringLiteral(" оформлен"));
}
