/*
 * Lays out the statistics page as a title bar over a stack of two pages. One is a scrolled body
 * whose content is thrown away and built anew for the chosen report; the other is a standing page
 * for the receipts report, where the filter pills are rebuilt but the list widget stays. The
 * chosen report, period, waiter, payment and sort live as string keys in the screen, and each
 * setter stores its key and calls refresh(), which picks the page and redraws it. Figures come
 * ready from the stats functions, so the code here turns them into labels, tables and histograms.
 * Taps on chips and on the period control reach the setters through the event queue, because the
 * setters replace the very widgets that were tapped.
 */
#include "app/screens/stats/stats_screen.h"

#include "app/screens/stats/period_control.h"
#include "app/screens/stats/receipts_figures.h"
#include "app/screens/stats/receipts_report_list.h"
#include "app/screens/stats/stats_figures.h"
#include "app/screens/stats/stats_histograms.h"
#include "app/screens/stats/stats_parts.h"
#include "app/screens/stats/stats_table.h"
#include "app/state/app_state.h"
#include "app/utils/format.h"
#include "app/widgets/chips.h"
#include "app/widgets/hairline.h"
#include "app/widgets/list_card.h"
#include "app/widgets/page_title_bar.h"
#include "app/widgets/redrawing_content.h"
#include "app/widgets/toast.h"
#include "app/widgets/ui.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

using namespace statsparts;

namespace {

constexpr Icons::Icon kReceiptIcon = 0xe8b0;
// The one report key that refresh() sends to the standing receipts page. buildReport() has no
// branch for it, so this constant must stay equal to the key used by the report chips.
const QString kChecks = QStringLiteral("checks");

// Takes the faint colour of the theme; labels that need AppTheme::muted build their style in place
// instead.
TextStyle mutedText(qreal size, int weight = 400)
{
    return AppTheme::sans({.size = size, .weight = weight, .color = AppTheme::color(AppTheme::faint)});
}

// Keys and labels are filled in the same pass, so the same position in both lists belongs to one
// choice. The selected key is copied as it is, without a check that it is among the choices.
ChipChoice choiceOf(const QList<stats::Choice>& choices, const QString& selected,
                    std::function<void(const QString&)> onPick)
{
    ChipChoice choice;
    for (const stats::Choice& c : choices) {
        choice.keys.append(c.key);
        choice.labels.append(c.label);
    }
    choice.selected = selected;
    choice.onPick = std::move(onPick);
    return choice;
}

// The look of the receipts report's filter pills.
ChipLook filterLook()
{
    return ChipLook{.height = 32, .horizontalPadding = 12, .verticalPadding = 7, .fontSize = 12, .spacing = 6};
}

// A figure block: the label in small grey over the value.
QWidget* miniStat(const QString& label, const QString& value)
{
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("miniStat"));
    // The block carries its label as accessible name and the figure is an object named "value", so
    // a figure can be found by its caption rather than by its place in the layout.
    block->setAccessibleName(label);
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(new AppLabel(label, mutedText(12)));
    auto* shown = new AppLabel(value, AppTheme::sans({.size = 15, .weight = 600}));
    shown->setObjectName(QStringLiteral("value"));
    layout->addWidget(shown);
    return block;
}

QWidget* pairRow(QWidget* left, QWidget* right)
{
    // Equal stretch on both sides keeps the halves the same width, so the columns of two pair rows
    // set one under the other line up.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(left, 1);
    layout->addWidget(right, 1);
    return row;
}

// Returns the box and hands its layout out through the pointer, so the caller can go on filling
// it. The layout belongs to the box and is valid only as long as the box is. The box has no parent
// yet: the caller must put it into a layout or card, which then owns it.
QWidget* column(QVBoxLayout** layout, const QMargins& margins = {}, int spacing = 0)
{
    auto* widget = new QWidget;
    *layout = new QVBoxLayout(widget);
    (*layout)->setContentsMargins(margins);
    (*layout)->setSpacing(spacing);
    return widget;
}

// An emoji on a pale circle.
class EmojiCircle : public QWidget {
public:
    EmojiCircle(const QString& emoji, int diameter, qreal emojiSize) : _emoji(emoji), _emojiSize(emojiSize)
    {
        // Width and height are the same, which is what makes the ellipse drawn over rect() a
        // circle.
        setFixedSize(diameter, diameter);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppTheme::color(AppTheme::tile));
        painter.drawEllipse(rect());
        // A painter without a pen draws no text at all, colour glyphs included.
        painter.setPen(AppTheme::color(AppTheme::ink));
        painter.setFont(AppTheme::emojiFont(_emojiSize));
        painter.drawText(rect(), Qt::AlignCenter, _emoji);
    }

private:
    QString _emoji;
    qreal _emojiSize;
};

// Wrapped text at most `width` px wide, as tall as its lines at the width it gets: the column
// asks the height for its own full width, which a plain label would answer for one too wide.
class NoticeText : public AppLabel {
public:
    NoticeText(const QString& text, const TextStyle& style, int width) : AppLabel(text, style)
    {
        setAlignment(Qt::AlignCenter);
        setWordWrap(true);
        setMaximumWidth(width);
    }

    // The hint asks for the full maximum width, because a widget added with an alignment gets its
    // hinted size rather than the whole column. The zero minimum width below still lets the text
    // shrink on a narrow screen, where it wraps into more lines.
    QSize sizeHint() const override { return {maximumWidth(), heightForWidth(maximumWidth())}; }
    QSize minimumSizeHint() const override { return {0, heightForWidth(maximumWidth())}; }
    // Caps the width before measuring. With a maximum of 280, a column asking for 330 gets the
    // height at 280, the width the text will really have; asking for 240 gets the taller height at
    // 240.
    int heightForWidth(int width) const override { return AppLabel::heightForWidth(std::min(width, maximumWidth())); }
};

// The notice of a report that has no data of its own: a circle with an emoji, a title and a text.
QWidget* notice(QVBoxLayout** layout, const QMargins& margins, const QString& emoji, int diameter, qreal emojiSize,
                int gap, const QString& title, qreal titleSize, const QString& text, qreal textSize, int textWidth)
{
    // The caller receives this layout too, so it can add more below the text, as revBody() does
    // with its button.
    QWidget* box = column(layout, margins);
    auto* circle = new EmojiCircle(emoji, diameter, emojiSize);
    circle->setObjectName(QStringLiteral("noticeEmoji"));
    (*layout)->addWidget(circle, 0, Qt::AlignHCenter);
    (*layout)->addSpacing(gap);
    auto* heading = new AppLabel(title, AppTheme::serif(700, titleSize));
    heading->setAlignment(Qt::AlignCenter);
    (*layout)->addWidget(heading);
    (*layout)->addSpacing(8);
    auto* body = new NoticeText(text, AppTheme::sans({.size = textSize, .color = AppTheme::color(AppTheme::muted)}),
                                textWidth);
    body->setObjectName(QStringLiteral("noticeText"));
    (*layout)->addWidget(body, 0, Qt::AlignHCenter);
    return box;
}

}  // namespace

StatsScreen::StatsScreen(AppState& app, QWidget* parent) : QWidget(parent), _app(app)
{
    setObjectName(QStringLiteral("statsScreen"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(new PageTitleBar(QStringLiteral("Статистика"), {.backLabel = QStringLiteral("Ещё"), .height = 48}));

    // The stack, the scroll area and the body end up as descendants of this screen through the
    // layouts and setWidget(), so they are deleted with it and the plain `this` in the redraw
    // callbacks stays valid while they live.
    _pages = new QStackedWidget;
    _scroll = new QScrollArea;
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport paints no background of its own, so the colour filled by paintEvent() is seen
    // behind the report.
    _scroll->viewport()->setAutoFillBackground(false);
    _body = new RedrawingContent([this](QVBoxLayout* column) { buildReport(column); });
    _body->setObjectName(QStringLiteral("statsBody"));
    _scroll->setWidget(_body);
    _body->setAutoFillBackground(false);  // setWidget turned it on: the page shows through
    // The first page added to a QStackedWidget becomes the current one, so the scrolled body is on
    // show until refresh() chooses otherwise.
    _pages->addWidget(_scroll);
    _checksPage = buildChecksPage();
    _pages->addWidget(_checksPage);
    page->addWidget(_pages, 1);

    // Comes last, when both pages and the widgets refresh() works on have been created.
    _queued.follow(&_app, &AppState::changed);
}

void StatsScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::color(AppTheme::background));
}

void StatsScreen::setReport(const QString& key)
{
    // The key is not checked. One that no branch of buildReport() knows shows the chips over an
    // empty report box.
    _report = key;
    refresh();
}

void StatsScreen::setPeriod(const QString& key)
{
    // The period is kept when the report changes, so coming back to a report with the period
    // control finds the same period chosen.
    _period = key;
    refresh();
}

void StatsScreen::setWaiter(const QString& key)
{
    // Holds an employee's name or "all". buildChecksHead() puts it back to "all" when the name is
    // no longer offered.
    _waiter = key;
    refresh();
}

void StatsScreen::setPayment(const QString& key)
{
    _payment = key;
    refresh();
}

void StatsScreen::setSort(const QString& key)
{
    _sort = key;
    refresh();
}

// Only the page on show is built again; the other is built when it is shown.
void StatsScreen::refresh()
{
    if (_report == kChecks) {
        _pages->setCurrentWidget(_checksPage);
        // The head goes before the list: building it may reset _waiter, and refillReceipts()
        // filters by _waiter. The other way round the list could still be filtered by a name while
        // the pills show "Все".
        _checksHead->redraw();
        refillReceipts();
    } else {
        _pages->setCurrentWidget(_scroll);
        _body->redraw();
    }
}

QWidget* StatsScreen::reportChips()
{
    // Both pages call this for a row of their own, made anew on each redraw, so the highlighted
    // chip is taken from _report at that moment. The guarded pointer lets a tap that arrives after
    // the screen is gone do nothing.
    QPointer<StatsScreen> self(this);
    auto* chips = new ChipRow(choiceOf(stats::reports(), _report, [self](const QString& key) {
        // The chip belongs to the content being replaced: change it once its tap is over.
        QMetaObject::invokeMethod(self, [self, key] {
            if (self)
                self->setReport(key);
        }, Qt::QueuedConnection);
    }));
    chips->setObjectName(QStringLiteral("reportChips"));
    return chips;
}

void StatsScreen::buildReport(QVBoxLayout* column)
{
    column->setContentsMargins(16, 4, 16, 30);
    column->setSpacing(0);
    column->addWidget(reportChips());
    // Hiding the control leaves _period as it is.
    if (stats::showsPeriodControl(_report)) {
        column->addSpacing(10);
        QPointer<StatsScreen> self(this);
        column->addWidget(new PeriodControl(stats::periods(), _period, [self](const QString& key) {
            // The control sits in the body that setPeriod() redraws, so the call waits in the
            // event queue until the control's own mouse handler has returned.
            QMetaObject::invokeMethod(self, [self, key] {
                if (self)
                    self->setPeriod(key);
            }, Qt::QueuedConnection);
        }));
    }
    column->addSpacing(10);
    auto* reportBox = new QWidget;
    // The name carries the key, "report:sales" for example, so the report on show can be told from
    // the widget tree.
    reportBox->setObjectName(QStringLiteral("report:") + _report);
    auto* reportColumn = new QVBoxLayout(reportBox);
    reportColumn->setContentsMargins(0, 0, 0, 0);
    reportColumn->setSpacing(10);
    // Each branch fills the same column with one report. The receipts report has no branch, as
    // refresh() shows its own page instead.
    if (_report == QStringLiteral("sales"))
        salesBody(reportColumn);
    else if (_report == QStringLiteral("clients"))
        clientsBody(reportColumn);
    else if (_report == QStringLiteral("items"))
        itemsBody(reportColumn);
    else if (_report == QStringLiteral("cats"))
        catsBody(reportColumn);
    else if (_report == QStringLiteral("shops"))
        shopsBody(reportColumn);
    else if (_report == QStringLiteral("emp"))
        empBody(reportColumn);
    else if (_report == QStringLiteral("abc"))
        abcBody(reportColumn);
    else if (_report == QStringLiteral("pays"))
        paysBody(reportColumn);
    else if (_report == QStringLiteral("tax"))
        taxBody(reportColumn);
    else if (_report == QStringLiteral("rev"))
        revBody(reportColumn);
    column->addWidget(reportBox);
    // Takes the free height below the report, so a short one stays at the top instead of being
    // spread over the viewport.
    column->addStretch(1);
}

// --- Sales -------------------------------------------------------------------------------------

void StatsScreen::salesBody(QVBoxLayout* reportColumn)
{
    // Only the figures card follows the chosen period. The two histograms further down read the
    // hourly and weekday revenue from the state and stay the same for "today", "week" and "month".
    const stats::SalesFigures shown = stats::salesFigures(_app, _period);

    QVBoxLayout* figures = nullptr;
    QWidget* figuresBox = column(&figures);
    figures->addWidget(new AppLabel(QStringLiteral("Выручка"), AppTheme::sans({.size = 13, .color = AppTheme::color(AppTheme::muted)})));
    figures->addSpacing(4);
    // The row has no spacing: the gap before the currency is the leading space in its text. Bottom
    // alignment sets the small currency beside the foot of the large number.
    auto* revenueRow = new QHBoxLayout;
    revenueRow->setSpacing(0);
    auto* revenue = new AppLabel(groupNum(shown.revenue), AppTheme::sans({.size = 30, .weight = 700}));
    revenue->setObjectName(QStringLiteral("revenue"));
    revenueRow->addWidget(revenue, 0, Qt::AlignBottom);
    auto* currency = new AppLabel(QStringLiteral(" сум"), mutedText(15));
    revenueRow->addWidget(currency, 0, Qt::AlignBottom);
    revenueRow->addStretch(1);
    figures->addLayout(revenueRow);
    figures->addSpacing(13);
    figures->addWidget(hairline());
    figures->addSpacing(11);
    figures->addWidget(pairRow(miniStat(QStringLiteral("Прибыль"), groupNum(shown.profit)),
                               miniStat(QStringLiteral("Чеки"), QString::number(shown.checks))));
    figures->addSpacing(11);
    figures->addWidget(pairRow(miniStat(QStringLiteral("Средний чек"), groupNum(shown.averageCheck)),
                               miniStat(QStringLiteral("Гости"), QString::number(shown.guests))));
    reportColumn->addWidget(new AppCard(figuresBox, QMargins(16, 16, 16, 14)));

    QVBoxLayout* hours = nullptr;
    QWidget* hoursBox = column(&hours);
    hours->addWidget(new AppLabel(QStringLiteral("По времени"), AppTheme::sans({.size = 14.5, .weight = 600})));
    hours->addSpacing(12);
    hours->addWidget(new HourHistogram(_app.hourlyRevenue));
    reportColumn->addWidget(new AppCard(hoursBox, QMargins(16, 15, 16, 12)));

    QVBoxLayout* days = nullptr;
    QWidget* daysBox = column(&days);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(0);
    heading->addWidget(new AppLabel(QStringLiteral("По дням недели"), AppTheme::sans({.size = 14.5, .weight = 600})), 0,
                       Qt::AlignBaseline);
    heading->addWidget(new AppLabel(QStringLiteral(" · млн сум"), mutedText(11.5)), 0, Qt::AlignBaseline);
    heading->addStretch(1);
    days->addLayout(heading);
    days->addSpacing(12);
    // weekdayValues() returns seven values from Monday to Sunday with 0 for a missing day, so each
    // bar keeps its weekday even when the state has no entry for it.
    days->addWidget(new DayHistogram(stats::weekdayValues(_app.weekdayRevenue)));
    reportColumn->addWidget(new AppCard(daysBox, QMargins(16, 15, 16, 12)));
}

// --- Receipts ----------------------------------------------------------------------------------

QWidget* StatsScreen::buildChecksPage()
{
    // Runs once, from the constructor. Later changes redraw the head and refill the list, while
    // the card and the list stay the same widgets; that is how the list can keep its scroll
    // position.
    QVBoxLayout* layout = nullptr;
    QWidget* pageBox = column(&layout, QMargins(16, 4, 16, 16));
    _checksHead = new RedrawingContent([this](QVBoxLayout* head) { buildChecksHead(head); });
    layout->addWidget(_checksHead);
    layout->addSpacing(10);

    _receiptsCard = new ListCard;
    _receiptsCard->setObjectName(QStringLiteral("receiptsCard"));
    QVBoxLayout* inside = nullptr;
    QWidget* insideBox = column(&inside);
    _receipts = new ReportReceiptsList;
    QPointer<StatsScreen> self(this);
    // A tap only shows a toast and replaces no widget, so it is handled directly, without the
    // detour through the event queue that the pills need. The receipt is used only during the
    // call.
    _receipts->setOnReceipt([self](const Receipt& receipt) {
        if (self)
            showToast(self, QStringLiteral("Чек №") + QString::number(receipt.id), ToastStyle::neutral(kReceiptIcon));
    });
    inside->addWidget(_receipts, 1);
    // Shares the card with the list; refillReceipts() shows exactly one of the two.
    _noReceipts = new AppLabel(QStringLiteral("По выбранным фильтрам чеков нет"), mutedText(12.5));
    _noReceipts->setObjectName(QStringLiteral("emptyText"));
    _noReceipts->setAlignment(Qt::AlignCenter);
    _noReceipts->setWordWrap(true);
    _noReceipts->setContentsMargins(20, 28, 20, 28);
    inside->addWidget(_noReceipts);
    _receiptsCard->addRow(insideBox);
    // The card takes the free height up to the maximum that refillReceipts() sets. What is left
    // goes to the zero stretch after it, which keeps a short card at the top of the page.
    layout->addWidget(_receiptsCard, 1);
    layout->addStretch(0);
    return pageBox;
}

void StatsScreen::buildChecksHead(QVBoxLayout* head)
{
    head->addWidget(reportChips());
    head->addSpacing(10);
    // Without employees only "Все" is offered, so a remembered name falls back to "all" here. The
    // field is written directly because setWaiter() would call refresh() and redraw this head
    // while it is still being built.
    const QList<stats::Choice> waiters = stats::waiterChoices(_app.employees);
    // A waiter who is no longer among the employees is no longer a filter.
    if (std::none_of(waiters.cbegin(), waiters.cend(), [this](const stats::Choice& c) { return c.key == _waiter; }))
        _waiter = QStringLiteral("all");
    QPointer<StatsScreen> self(this);
    // Wraps a setter, given as a member pointer, into a tap callback that runs it from the event
    // queue. Both pill rows need this, since either setter redraws the head that holds them.
    auto later = [self](void (StatsScreen::*set)(const QString&)) {
        return [self, set](const QString& key) {
            QMetaObject::invokeMethod(self, [self, set, key] {
                if (self)
                    (self->*set)(key);
            }, Qt::QueuedConnection);
        };
    };
    auto* waiterRow = new ChipRow(choiceOf(waiters, _waiter, later(&StatsScreen::setWaiter)), filterLook());
    waiterRow->setObjectName(QStringLiteral("waiterChips"));
    head->addWidget(waiterRow);
    head->addSpacing(6);
    // The payment pills are a fixed list, so _payment needs no check like the one made for the
    // waiter.
    auto* paymentRow = new ChipRow(choiceOf(stats::paymentChoices(), _payment, later(&StatsScreen::setPayment)),
                                   filterLook());
    paymentRow->setObjectName(QStringLiteral("paymentChips"));
    head->addWidget(paymentRow);
}

void StatsScreen::refillReceipts()
{
    // These are positions in _app.receipts, not receipts, so they hold only for the very list they
    // were selected from. Both are handed over together below; pairing the positions with another
    // list would show wrong rows or read past its end.
    QList<qsizetype> shown = stats::selectReceipts(_app.receipts, _waiter, _payment);
    // Must be read before the next line, which moves the positions away.
    const bool none = shown.isEmpty();
    _receipts->setReceipts(_app.receipts, std::move(shown));
    _receipts->setVisible(!none);
    _noReceipts->setVisible(none);
    // The card is as tall as its rows, or the page when they are more.
    const int rows = _receipts->receipts().rowCount();
    // Measures the first row and takes its height for all of them, which avoids asking tens of
    // thousands of rows. Without rows there is nothing to measure and the height is 0.
    const int rowHeight = rows > 0 ? _receipts->sizeHintForRow(0) : 0;
    // Multiplied in 64 bits so that a very long list cannot overflow before the cap below. With
    // rows of 50 px, 40 receipts want 2000 and give a maximum of 2004, while 400 000 would want 20
    // 000 000 and are cut to QWIDGETSIZE_MAX, the largest height Qt accepts.
    const qint64 wanted = none ? _noReceipts->sizeHint().height() : qint64(rows) * rowHeight;
    _receiptsCard->setMaximumHeight(int(std::min<qint64>(wanted + 4, QWIDGETSIZE_MAX)));
}

// --- Payments by day, taxes, reviews --------------------------------------------------------------

void StatsScreen::paysBody(QVBoxLayout* reportColumn)
{
    auto* card = new ListCard;
    card->setObjectName(QStringLiteral("paysCard"));
    // The widths 40, 72, 72 and 76 are repeated in the cells of each row below. Header and rows
    // are separate widgets, so a width changed in one place must be changed in the other or the
    // captions no longer stand over their numbers.
    card->addRow(tableHeader(QStringLiteral("День"), {{QStringLiteral("Чеки"), 40},
                                                      {QStringLiteral("💵 Нал"), 72},
                                                      {QStringLiteral("💳 Карта"), 72},
                                                      {QStringLiteral("Всего"), 76}}));
    QList<TableRow> rows;
    for (const stats::PayRow& pay :
         stats::payRows(_app.receipts, _app.now(), _app.todayStats, _app.paymentSplit)) {
        // payRows() puts today last, after the six days before it; the heavier weight sets that
        // row apart in all its cells.
        const int weight = pay.today ? 700 : 500;
        TableRow row;
        row.title = pay.day;
        row.titleStyle = titleCell(weight, 12);
        row.cells = {{QString::number(pay.checks), 40, AppTheme::sans({.size = 12, .weight = weight, .color = AppTheme::color(AppTheme::muted)})},
                     {groupNum(pay.cash), 72, AppTheme::sans({.size = 11.5, .weight = weight})},
                     {groupNum(pay.card), 72, AppTheme::sans({.size = 11.5, .weight = weight})},
                     {groupNum(pay.revenue), 76, AppTheme::sans({.size = 12, .weight = weight})}};
        rows.append(row);
    }
    card->addRow(new StatsTable(rows));
    reportColumn->addWidget(card);
}

void StatsScreen::taxBody(QVBoxLayout* reportColumn)
{
    // Only needed because notice() hands its layout out; nothing is added to it here. The report
    // is a fixed text and reads no state.
    QVBoxLayout* layout = nullptr;
    // The bare numbers are, in order, the circle's diameter, the emoji size, the gap under the
    // circle, the title size, the text size and the greatest text width.
    reportColumn->addWidget(notice(&layout, QMargins(24, 50, 24, 20), QStringLiteral("🧾"), 88, 38, 16,
                                   QStringLiteral("Налоги не настроены"), 20,
                                   QStringLiteral("В демо-версии налоговые ставки не заданы, поэтому налог не "
                                                  "рассчитывается. После настройки ставок здесь появится разбивка по чекам."),
                                   13, 280));
}

void StatsScreen::revBody(QVBoxLayout* reportColumn)
{
    QVBoxLayout* layout = nullptr;
    reportColumn->addWidget(notice(&layout, QMargins(24, 70, 24, 20), QStringLiteral("💬"), 96, 42, 18,
                                   QStringLiteral("Отзывов пока нет"), 21,
                                   QStringLiteral("Подключите QR-меню — гости смогут оставлять отзывы прямо со стола, а вы "
                                                  "увидите их здесь."),
                                   13.5, 270));
    // Goes into the layout notice() filled, so the gap and the button follow the text inside the
    // same box and its margins.
    layout->addSpacing(20);
    QPointer<StatsScreen> self(this);
    // The tap leaves the report as it is and only shows a toast, so it runs at once; the guard
    // covers a screen already deleted.
    auto* tryIt = new PrimaryButton(QStringLiteral("Попробовать"), [self] {
        if (self)
            showToast(self, QStringLiteral("Установите Tolmaro QR: Ещё → Приложения"),
                      ToastStyle::accent(Icons::qrCodeScanner));
    });
    tryIt->setObjectName(QStringLiteral("tryReviews"));
    layout->addWidget(tryIt, 0, Qt::AlignHCenter);
}
