/*
 * Leads from a parameter sheet to a report view and on to the printer. showXReportSheet opens the
 * first; its button closes that sheet and calls showXReport, whose print button closes the view
 * and calls printXReport. The steps pass along only the page, the AppState and the printer, so
 * each one reads the clock again for itself. The button handlers hold the page in a QPointer and
 * the AppState as a plain pointer, so the state has to outlive the sheets.
 */
#include "app/screens/kassa/functions/functions_sheet_x_report.h"

#include "app/register/functions_sheet_figures.h"
#include "app/screens/kassa/functions/functions_sheet_switch.h"
#include "app/register/shift_sheet_figures.h"
#include "app/screens/kassa/functions/shift_sheet_parts.h"
#include "app/state/app_state.h"
#include "app/utils/format.h"
#include "app/widgets/app_sheet.h"
#include "app/widgets/ui.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QPainter>
#include <QVBoxLayout>

using namespace sheetparts;

namespace {

// A read-only box that looks like a field: a small caps label over a 44-high white bordered box.
class FakeField : public QWidget {
public:
    FakeField(const QString& label, const QString& value)
    {
        setAccessibleName(label);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(4);
        layout->addWidget(capsLabel(label));
        box_ = new QWidget(this);
        box_->setFixedHeight(44);
        auto* inner = new QHBoxLayout(box_);
        inner->setContentsMargins(12, 0, 12, 0);
        auto* text = new AppLabel(value, AppTheme::sans({.size = 15}), box_);
        text->setObjectName(QStringLiteral("value"));
        inner->addWidget(text);
        layout->addWidget(box_);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(AppTheme::color(AppTheme::border), 1));
        painter.setBrush(AppTheme::color(AppTheme::white));
        // box_ has no painting of its own: the frame is drawn by the parent at box_'s geometry,
        // beneath the child's text. The half-pixel inset centres the 1-wide pen inside the pixels,
        // which keeps the line sharp and within the box.
        painter.drawRoundedRect(QRectF(box_->geometry()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }

private:
    QWidget* box_;
};

// A whole-row tap target holding a title and a switch that flips on every tap.
class SwitchRow : public QAbstractButton {
public:
    SwitchRow(const QString& title, bool on)
    {
        setAccessibleName(title);
        setCursor(Qt::PointingHandCursor);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 8, 0, 8);
        layout->addWidget(new AppLabel(title, AppTheme::sans({.size = 15, .weight = 500}), this), 1);
        switch_ = new SheetSwitch(on, this);
        layout->addWidget(switch_);
        // SheetSwitch lets the mouse through, so a tap on the switch is a click on this row as
        // well, and the flip happens here.
        connect(this, &QAbstractButton::clicked, this, [this] { switch_->setOn(!switch_->isOn()); });
    }
    SheetSwitch* sheetSwitch() const { return switch_; }

protected:
    // QAbstractButton leaves paintEvent pure virtual; the override is empty because the label and
    // the switch draw themselves.
    void paintEvent(QPaintEvent*) override {}

private:
    SheetSwitch* switch_;
};

// The layout is a QVBoxLayout, which both callers rely on when they static_cast body->layout();
// another layout type here would break those casts.
QWidget* column(QWidget* parent = nullptr)
{
    auto* body = new QWidget(parent);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(20, 0, 20, 20);
    layout->setSpacing(12);
    return body;
}

QWidget* stat(const QString& label, const QString& value)
{
    auto* box = new QWidget;
    box->setAccessibleName(label);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(new AppLabel(label, AppTheme::sans({.size = 12, .color = AppTheme::color(AppTheme::muted)})));
    auto* figure = new AppLabel(value, AppTheme::sans({.size = 17, .weight = 700}));
    figure->setObjectName(QStringLiteral("value"));
    layout->addWidget(figure);
    return box;
}

}  // namespace

void showXReportSheet(QWidget* context, AppState& app, PrinterService* printer)
{
    auto* body = column();
    auto* layout = static_cast<QVBoxLayout*>(body->layout());
    layout->addWidget(dragHandle());
    layout->addWidget(new AppLabel(QStringLiteral("X-отчёт за период"), AppTheme::serif(700, 20)));
    layout->addWidget(new AppLabel(QStringLiteral("Смена не закрывается — отчёт информационный"),
                                   AppTheme::sans({.size = 13, .color = AppTheme::color(AppTheme::muted)})));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    grid->addWidget(new FakeField(QStringLiteral("С ДАТЫ"), QStringLiteral("Сегодня")), 0, 0);
    grid->addWidget(new FakeField(QStringLiteral("ВРЕМЯ"), QStringLiteral("09:00")), 0, 1);
    grid->addWidget(new FakeField(QStringLiteral("ПО ДАТУ"), QStringLiteral("Сегодня")), 1, 0);
    // The end time is the moment the sheet opened and does not tick on. Opened at 14:05 and
    // confirmed at 14:07, the sheet still says 14:05 while the report's period ends at 14:07.
    grid->addWidget(new FakeField(QStringLiteral("ВРЕМЯ"), hm(app.now())), 1, 1);
    grid->addWidget(new FakeField(QStringLiteral("КАССИР"), QStringLiteral("Все кассиры")), 2, 0, 1, 2);
    layout->addLayout(grid);
    layout->addWidget(new SwitchRow(QStringLiteral("Продажи по товарам"), true));
    auto* make = new PrimaryButton(QStringLiteral("Сформировать"));
    make->setFullWidth(true);
    QPointer<QWidget> register_(context);
    AppState* state = &app;
    // The sheet closes first, then the view opens on the page the sheet came from. The QPointer is
    // null if that page has gone meanwhile, and then nothing opens.
    make->setOnTap([make, register_, state, printer] {
        ModalRoute::closeFrom(make);
        if (register_)
            showXReport(register_, *state, printer);
    });
    layout->addWidget(make);
    showAdaptiveSheet(context, body);
}

void showXReport(QWidget* context, AppState& app, PrinterService* printer)
{
    // The start is fixed text; only the end follows the clock, read once here. The figures below
    // are likewise a snapshot: nothing in the view listens to AppState, so sales made while it is
    // open do not show.
    const QString period = QStringLiteral("Сегодня, 09:00 — ") + hm(app.now());
    auto* body = column();
    body->setObjectName(QStringLiteral("xReport"));
    auto* layout = static_cast<QVBoxLayout*>(body->layout());
    layout->addWidget(dragHandle());
    layout->addWidget(new AppLabel(QStringLiteral("X-отчёт"), AppTheme::serif(700, 20)));

    auto* cardBody = new QWidget;
    auto* cardLayout = new QVBoxLayout(cardBody);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->setSpacing(6);
    const TextStyle small = AppTheme::sans({.size = 12, .color = AppTheme::color(AppTheme::muted)});
    cardLayout->addWidget(new AppLabel(period, small));
    cardLayout->addWidget(new AppLabel(QStringLiteral("Кассир: Все кассиры"), small));
    cardLayout->addWidget(divider());
    cardLayout->addWidget(new AppLabel(QStringLiteral("Выручка"), small));
    auto* revenue = new AppLabel(sum(app.todayStats.value(QStringLiteral("revenue"))), AppTheme::serif(700, 27));
    revenue->setObjectName(QStringLiteral("revenue"));
    cardLayout->addWidget(revenue);
    auto* stats = new QGridLayout;
    // The check count is a plain number, so it skips sum, which the money figures go through.
    stats->addWidget(stat(QStringLiteral("Чеки"), QString::number(app.todayStats.value(QStringLiteral("checks")))), 0, 0);
    stats->addWidget(stat(QStringLiteral("Средний чек"), sum(app.todayStats.value(QStringLiteral("avgCheck")))), 0, 1);
    stats->addWidget(stat(QStringLiteral("Прибыль"), sum(app.todayStats.value(QStringLiteral("profit")))), 1, 0);
    cardLayout->addLayout(stats);
    cardLayout->addWidget(divider());
    const OrderedTotals& split = app.paymentSplit;
    // The texts passed to split.value are lookup keys, the others are captions: "Карточка" finds
    // the amount shown beside "💳 Карточкой". A caption can change freely, a key has to match the
    // one in paymentSplit.
    cardLayout->addWidget(keyValue(QStringLiteral("💵 Наличными"), sum(split.value(QStringLiteral("Наличные")))));
    cardLayout->addWidget(keyValue(QStringLiteral("💳 Карточкой"), sum(split.value(QStringLiteral("Карточка")))));
    cardLayout->addWidget(keyValue(QStringLiteral("📒 В долг"), sum(split.value(QStringLiteral("Долг")))));
    cardLayout->addWidget(keyValue(QStringLiteral("💎 Бонусами"), sum(split.value(QStringLiteral("Бонусы")))));
    layout->addWidget(new AppCard(cardBody));

    QPointer<QWidget> register_(context);
    AppState* state = &app;
    auto* print = new SecondaryButton(QStringLiteral("🖨 Печать"));
    print->setFullWidth(true);
    print->setMinimumHeight(48);
    // Unlike the button of the parameter sheet, this does not test the page: printXReport takes
    // the QPointer itself, so the report is passed on for printing even when the page has gone.
    print->setOnTap([print, register_, state, printer] {
        ModalRoute::closeFrom(print);
        printXReport(register_, *state, printer);
    });
    layout->addWidget(print);
    showAdaptiveSheet(context, body);
}

// The context is a QPointer by value because the coroutine can outlive both its caller and the
// page. The app is read only before the co_await, so lines and rows are built from the figures of
// the moment printing was asked for.
QCoro::Task<void> printXReport(QPointer<QWidget> context, AppState& app, PrinterService* printer)
{
    // Everything is built before the co_await: temporaries inside an awaited expression are not
    // safe with this compiler.
    const QDateTime now = app.now();
    QStringList lines = xReportLines(app.cafeInfo.value(QStringLiteral("name")).toString(), now);
    QList<ReportRow> rows = xReportRows(app.todayStats, app.paymentSplit);
    QCoro::Task<void> printing = printReport(context, printer, kXReportTitle, std::move(lines), std::move(rows),
                                             kXReportFooter, QStringLiteral("X-отчёт отправлен на печать"));
    co_await std::move(printing);
}
