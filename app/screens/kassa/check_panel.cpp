#include "app/screens/kassa/check_panel.h"

#include "app/screens/kassa/check_panel_figures.h"
#include "app/screens/kassa/client_tab.h"
#include "app/screens/kassa/fitted_labels.h"
#include "app/screens/kassa/kassa_controller.h"
#include "app/screens/kassa/kassa_desktop_controls.h"
#include "app/screens/kassa/kassa_desktop_view.h"
#include "app/screens/kassa/payment_screen.h"
#include "app/screens/kassa/precheck_receipt.h"
#include "app/state/app_state.h"
#include "app/utils/format.h"
#include "app/widgets/toast.h"
#include "app/widgets/ui.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kQtyColumn = 76;
constexpr int kPriceColumn = 64;
constexpr int kTotalColumn = 70;
constexpr QRgb kFlash = 0xFFFBF0D2;
constexpr QRgb kRowHover = 0xFFF5F4EE;
constexpr QRgb kPayHover = 0xFF6A7C52;

TextStyle headerStyle()
{
    return AppTheme::sans({.size = 10.5, .weight = 600, .color = AppTheme::color(AppTheme::faint), .letterSpacing = 0.4});
}

QWidget* divider(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("background: #E3E0D5;"));
    return line;
}

AppLabel* cell(const QString& text, const TextStyle& style, int width, Qt::Alignment align, QWidget* parent)
{
    auto* label = new AppLabel(text, style, parent);
    if (width > 0)
        label->setFixedWidth(width);
    label->setAlignment(align | Qt::AlignVCenter);
    return label;
}

}  // namespace

CheckPanel::CheckPanel(AppState& app, KassaController& controller, KassaDesktopView& view,
                       PrinterPickerOptions printing, QWidget* parent)
    : QWidget(parent), _app(app), _controller(&controller), _view(view), _printing(std::move(printing))
{
    setObjectName(QStringLiteral("checkPanel"));
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(14, 12, 14, 14);
    _layout->setSpacing(8);
    rebuild();
}

void CheckPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::color(AppTheme::white));
}

void CheckPanel::rebuild()
{
    const bool clientTab = _controller && _view.leftTab() == 1;
    if (_clientTab && !clientTab) {
        _clientTab->hide();
        _clientTab->deleteLater();  // its query goes with it: the next visit starts empty
        _clientTab = nullptr;
    }
    if (_content) {
        _content->hide();
        _content->deleteLater();  // a button of the old content may be running its action
    }
    _content = new QWidget(this);
    auto* column = new QVBoxLayout(_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(tabs());
    if (!_controller) {
        _layout->insertWidget(0, _content, 1);
        return;
    }
    if (!clientTab) {
        const CheckDoc& check = _controller->activeCheck();
        column->addWidget(contextRow(check));
        column->addWidget(checkBody(check), 1);
        column->addWidget(totalsAndActions(check));
        _layout->insertWidget(0, _content, 1);
        return;
    }
    _layout->insertWidget(0, _content, 0);
    if (!_clientTab) {
        // The picker stays while its tab is chosen, so a redraw keeps what is typed in its search.
        QPointer<KassaDesktopView> view(&_view);
        _clientTab = new ClientTab(_app, *_controller, [view] {
            if (view)
                view->setLeftTab(0);
        }, this);
        _layout->addWidget(_clientTab, 1);
        _clientTab->show();
    }
}

QWidget* CheckPanel::tabs()
{
    auto* track = new QWidget;
    track->setObjectName(QStringLiteral("checkTabs"));
    track->setAttribute(Qt::WA_StyledBackground);
    track->setStyleSheet(QStringLiteral("#checkTabs { background: #F0EEE6; border-radius: 11px; }"));
    auto* row = new QHBoxLayout(track);
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(3);
    const bool hasClient = _controller && _controller->activeCheck().client.has_value();
    const QStringList labels{QStringLiteral("Чек"), QStringLiteral("Клиент")};
    for (int index = 0; index < 2; ++index) {
        const bool selected = _view.leftTab() == index;
        auto* tab = new HoverBox(selected ? HoverLook{.fill = AppTheme::color(AppTheme::white),
                                                      .border = AppTheme::color(AppTheme::line),
                                                      .borderWidth = 1,
                                                      .radius = 9}
                                          : HoverLook{.radius = 9},
                                 [this, index] { _view.setLeftTab(index); });
        tab->setText(labels[index]);
        tab->setAccessibleName(labels[index]);
        tab->setProperty("selected", selected);
        tab->setFixedHeight(34);
        auto* inner = new QHBoxLayout(tab);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->setSpacing(4);
        inner->addStretch(1);
        auto* text = new AppLabel(labels[index], AppTheme::sans({.size = 13.5, .weight = 600,
                                                                 .color = AppTheme::color(selected ? AppTheme::ink : AppTheme::muted)}), tab);
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        inner->addWidget(text);
        if (index == 1 && hasClient) {
            auto* tick = new AppLabel(QStringLiteral("✓"), AppTheme::sans({.size = 13, .weight = 700,
                                                                           .color = AppTheme::color(AppTheme::success)}), tab);
            tick->setObjectName(QStringLiteral("clientTick"));
            tick->setAttribute(Qt::WA_TransparentForMouseEvents);
            inner->addWidget(tick);
        }
        inner->addStretch(1);
        row->addWidget(tab, 1);
    }
    return track;
}

QWidget* CheckPanel::contextRow(const CheckDoc& check)
{
    const QString text = contextStripText(check, _app);
    if (text.isEmpty()) {
        auto* gap = new QWidget;
        gap->setObjectName(QStringLiteral("contextGap"));
        gap->setFixedHeight(6);
        return gap;
    }
    auto* strip = new QWidget;
    strip->setObjectName(QStringLiteral("contextStrip"));
    strip->setAttribute(Qt::WA_StyledBackground);
    strip->setStyleSheet(QStringLiteral("#contextStrip { background: #F6E9E2; border-radius: 10px; }"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(12, 8, 8, 8);
    auto* label = new ElidedLabel(text, AppTheme::sans({.size = 13, .weight = 600, .color = AppTheme::color(AppTheme::accentText)}), strip);
    label->setObjectName(QStringLiteral("contextText"));
    row->addWidget(label, 1);
    auto* change = new TextButton(QStringLiteral("сменить"), [this] { _view.setHallMode(true); },
                                  AppTheme::color(AppTheme::accentText), strip);
    change->setAccessibleName(QStringLiteral("сменить"));
    row->addWidget(change);
    return strip;
}

QWidget* CheckPanel::checkBody(const CheckDoc& check)
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* headers = new QHBoxLayout;
    headers->setContentsMargins(4, 4, 4, 6);
    headers->setSpacing(4);
    headers->addWidget(cell(QStringLiteral("НАИМЕНОВАНИЕ"), headerStyle(), 0, Qt::AlignLeft, body), 1);
    headers->addWidget(cell(QStringLiteral("КОЛ-ВО"), headerStyle(), kQtyColumn, Qt::AlignHCenter, body));
    headers->addWidget(cell(QStringLiteral("ЦЕНА"), headerStyle(), kPriceColumn, Qt::AlignRight, body));
    headers->addWidget(cell(QStringLiteral("ИТОГО"), headerStyle(), kTotalColumn, Qt::AlignRight, body));
    column->addLayout(headers);
    column->addWidget(divider(body));

    if (check.lines.isEmpty()) {
        auto* empty = new QWidget(body);
        empty->setObjectName(QStringLiteral("emptyCheck"));
        auto* stack = new QVBoxLayout(empty);
        stack->addStretch(1);
        auto* icon = new AppLabel(QStringLiteral("🧾"), AppTheme::sans({.size = 40}), empty);
        icon->setFont(AppTheme::emojiFont(40));
        stack->addWidget(icon, 0, Qt::AlignHCenter);
        stack->addWidget(new AppLabel(QStringLiteral("Чек пуст"), AppTheme::sans({.size = 15, .weight = 600}), empty), 0,
                         Qt::AlignHCenter);
        stack->addWidget(new AppLabel(QStringLiteral("Выберите блюда из каталога справа"),
                                      AppTheme::sans({.size = 13, .color = AppTheme::color(AppTheme::muted)}), empty),
                         0, Qt::AlignHCenter);
        stack->addStretch(1);
        column->addWidget(empty, 1);
    } else {
        auto* scroll = new QScrollArea(body);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        auto* list = new QWidget;
        list->setObjectName(QStringLiteral("checkLines"));
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        for (const CheckLine& line : check.lines) {
            rows->addWidget(lineRow(line));
            rows->addWidget(divider(list));
        }
        rows->addStretch(1);
        scroll->setWidget(list);
        scroll->viewport()->setAutoFillBackground(false);
        list->setAutoFillBackground(false);
        column->addWidget(scroll, 1);
    }

    if (check.client) {
        auto* chip = new QWidget(body);
        chip->setObjectName(QStringLiteral("clientChip"));
        chip->setAttribute(Qt::WA_StyledBackground);
        chip->setStyleSheet(QStringLiteral("#clientChip { background: #EDF1E6; border-radius: 10px; }"));
        auto* row = new QHBoxLayout(chip);
        row->setContentsMargins(10, 6, 6, 6);
        auto* label = new ElidedLabel(clientChipText(check.client->name, check.discountPctFor(_app)),
                                      AppTheme::sans({.size = 13, .weight = 600, .color = AppTheme::color(AppTheme::success)}), chip);
        label->setObjectName(QStringLiteral("clientChipText"));
        row->addWidget(label, 1);
        HoverBox* detach = textBox(QStringLiteral("✕"), AppTheme::sans({.size = 11, .color = AppTheme::color(AppTheme::muted)}),
                                   {.fill = AppTheme::color(AppTheme::white), .hoverFill = AppTheme::color(AppTheme::tile),
                                    .radius = 10},
                                   [this] {
                                       if (!_controller)
                                           return;
                                       _controller->detachClient();
                                       showToast(this, QStringLiteral("Клиент откреплён"), ToastStyle::neutral());
                                   });
        detach->setAccessibleName(QStringLiteral("Открепить клиента"));
        detach->layout()->setContentsMargins(0, 0, 0, 0);
        detach->setFixedSize(20, 20);
        row->addWidget(detach);
        column->addSpacing(8);
        column->addWidget(chip);
    }
    if (check.comment) {
        auto* comment = new ElidedLabel(QStringLiteral("💬 ") + *check.comment,
                                        AppTheme::sans({.size = 13, .color = AppTheme::color(AppTheme::muted)}), body);
        comment->setObjectName(QStringLiteral("checkComment"));
        column->addSpacing(6);
        column->addWidget(comment);
    }
    return body;
}

QWidget* CheckPanel::lineRow(const CheckLine& line)
{
    const bool flashed = _view.flashedLine() == line.lineId;
    const QString lineId = line.lineId;
    auto* row = new HoverBox({.fill = flashed ? AppTheme::color(kFlash) : QColor(Qt::transparent),
                              .hoverFill = flashed ? AppTheme::color(kFlash) : AppTheme::color(kRowHover),
                              .radius = 0},
                             [this, lineId] { openLineDialog(lineId); });
    row->setObjectName(QStringLiteral("lineRow"));
    row->setAccessibleName(line.product.name);
    row->setProperty("lineId", lineId);
    row->setProperty("flashed", flashed);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 8, 4, 8);
    layout->setSpacing(4);

    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    auto* name = new ElidedLabel(line.product.name, AppTheme::sans({.size = 13.5, .weight = 500}), row);
    name->setObjectName(QStringLiteral("lineName"));
    names->addWidget(name);
    const QString note = lineNoteText(line.modification, line.comment);
    if (!note.isEmpty()) {
        auto* noteLabel = new ElidedLabel(note, AppTheme::sans({.size = 11.5, .color = AppTheme::color(AppTheme::muted)}), row);
        noteLabel->setObjectName(QStringLiteral("lineNote"));
        names->addWidget(noteLabel);
    }
    layout->addLayout(names, 1);

    auto* qtyBox = new QWidget(row);
    qtyBox->setFixedWidth(kQtyColumn);
    auto* qtyRow = new QHBoxLayout(qtyBox);
    qtyRow->setContentsMargins(0, 0, 0, 0);
    qtyRow->setSpacing(2);
    qtyRow->addWidget(miniButton(QStringLiteral("−"), [this, lineId] {
        if (_controller)
            _controller->changeQty(lineId, -1);
    }, qtyBox));
    auto* qtyLabel = new AppLabel(qty(line.qty), AppTheme::sans({.size = 13.5, .weight = 700}), qtyBox);
    qtyLabel->setObjectName(QStringLiteral("lineQty"));
    qtyLabel->setAlignment(Qt::AlignCenter);
    qtyRow->addWidget(qtyLabel, 1);
    qtyRow->addWidget(miniButton(QStringLiteral("+"), [this, lineId] {
        if (_controller)
            _controller->changeQty(lineId, +1);
    }, qtyBox));
    layout->addWidget(qtyBox);
    auto* price = cell(groupNum(line.product.price), AppTheme::sans({.size = 13, .color = AppTheme::color(AppTheme::muted)}),
                       kPriceColumn, Qt::AlignRight, row);
    price->setObjectName(QStringLiteral("linePrice"));
    layout->addWidget(price);
    auto* total = cell(groupNum(lineTotal(line.product.price, line.qty)), AppTheme::sans({.size = 13.5, .weight = 700}),
                       kTotalColumn, Qt::AlignRight, row);
    total->setObjectName(QStringLiteral("lineTotal"));
    layout->addWidget(total);
    for (QLabel* label : row->findChildren<QLabel*>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return row;
}

QWidget* CheckPanel::totalsAndActions(const CheckDoc& check)
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("totals"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(6);
    column->addWidget(divider(box));
    for (const TotalsRow& row : totalsRows(check, _app)) {
        auto* line = new QWidget(box);
        line->setObjectName(QStringLiteral("totalsRow"));
        line->setAccessibleName(row.label);
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(2, 0, 2, 0);
        const QColor color = AppTheme::color(row.color);
        auto* label = new AppLabel(row.label, AppTheme::sans({.size = row.large ? 15.0 : 13.5,
                                                              .weight = row.large ? 600 : 400, .color = color}), line);
        layout->addWidget(label, 1);
        auto* amount = new AppLabel(row.amount, row.large ? AppTheme::serif(700, 26, color)
                                                          : AppTheme::sans({.size = 13.5, .weight = 600, .color = color}),
                                    line);
        amount->setObjectName(QStringLiteral("value"));
        layout->addWidget(amount);
        column->addWidget(line);
    }

    const qint64 due = check.dueFor(_app);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addWidget(squareButton(QStringLiteral("⋯"), [this] { openCheckMenu(); }, box));
    HoverBox* print = squareButton(QStringLiteral("🖨"), [this] { printPrecheck(); }, box);
    print->setAccessibleName(QStringLiteral("Пречек"));
    actions->addWidget(print);
    const QString payLabel = QStringLiteral("Оплатить ") + sum(due);
    HoverBox* payButton = textBox(payLabel, AppTheme::sans({.size = 16, .weight = 700, .color = AppTheme::color(AppTheme::white)}),
                            {.fill = AppTheme::color(AppTheme::success),
                             .hoverFill = due > 0 ? AppTheme::color(kPayHover) : AppTheme::color(AppTheme::success)},
                            [this] { pay(); }, box);
    payButton->setObjectName(QStringLiteral("payButton"));
    payButton->setAccessibleName(QStringLiteral("Оплатить"));
    payButton->setFixedHeight(50);
    if (due < 1) {
        auto* faded = new QGraphicsOpacityEffect(payButton);
        faded->setOpacity(0.5);
        payButton->setGraphicsEffect(faded);
    }
    payButton->setProperty("faded", due < 1);
    actions->addWidget(payButton, 1);
    column->addSpacing(4);
    column->addLayout(actions);
    return box;
}

void CheckPanel::printPrecheck()
{
    if (!_controller)
        return;
    const CheckDoc& check = _controller->activeCheck();
    if (check.lines.isEmpty()) {
        showToast(this, QStringLiteral("Чек пуст"), ToastStyle::neutral(Icons::info));
        return;
    }
    ensurePrinterAndPrint(this, precheckReceipt(check, _app, _controller->cashier(), check.dueFor(_app), _app.now()),
                          _printing);
}

void CheckPanel::pay()
{
    if (!_controller)
        return;
    const CheckDoc& check = _controller->activeCheck();
    if (check.lines.isEmpty())
        return;
    _view.setChecksOpen(false);
    showPaymentScreen(this, _app, *_controller, check.id(), _printing);
}

ClientTab* CheckPanel::clientTab() const
{
    return _clientTab;
}
