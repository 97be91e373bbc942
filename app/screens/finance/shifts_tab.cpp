// The cash-shift history tab and a shift's detail sheet.
#include "app/screens/finance/finance_tabs.h"
#include "app/screens/finance/finance_widgets.h"
#include "app/screens/finance/shift_history_figures.h"
#include "app/state/app_state.h"
#include "app/widgets/app_sheet.h"
#include "app/widgets/ui.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace finance {

namespace {

// A muted caption over a bold figure, with margins cleared so that two of them side by side line
// up with the rest of the card.
QWidget* metric(const QString& caption, const QString& value, QColor color)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(new AppLabel(caption, AppTheme::sans({.size = 11.5, .color = AppTheme::color(AppTheme::muted)})));
    auto* figure = new AppLabel(value, AppTheme::sans({.size = 15, .weight = 700, .color = color}));
    figure->setObjectName(QStringLiteral("shiftMetric"));
    column->addWidget(figure);
    return box;
}

// Builds the card from texts prepared by finance::shiftCard, so wording is changed there and
// layout here. The texts are fixed at build time, including the running duration of an open shift.
QWidget* shiftCardWidget(AppState& app, const Shift& shift)
{
    const ShiftCardTexts texts = finance::shiftCard(shift, app.now());
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(new AppLabel(texts.title, AppTheme::sans({.size = 15, .weight = 700})));
    titleRow->addWidget(texts.open ? StatusBadge::warning(texts.badge) : StatusBadge::success(texts.badge));
    titleRow->addStretch(1);
    titleRow->addWidget(new AppLabel(QStringLiteral("›"), AppTheme::sans({.size = 18, .color = AppTheme::color(AppTheme::faint)})));
    column->addLayout(titleRow);
    column->addSpacing(3);
    auto* subtitle = new AppLabel(texts.subtitle, AppTheme::sans({.size = 12, .color = AppTheme::color(AppTheme::muted)}));
    subtitle->setWordWrap(true);
    column->addWidget(subtitle);
    column->addSpacing(9);
    column->addWidget(new DashedRule);
    column->addSpacing(9);
    // The left value is plain ink; the right one takes its colour from its tone, which is how a
    // cash mismatch stands out from a match.
    column->addWidget(equalRow({metric(texts.leftCaption, texts.leftValue, AppTheme::color(AppTheme::ink)),
                                metric(texts.rightCaption, texts.rightValue.text, AppTheme::color(toneColor(texts.rightValue.tone)))}));
    auto* card = new AppCard(body, QMargins(16, 14, 16, 14));
    card->setObjectName(QStringLiteral("shiftCard"));
    card->setAccessibleName(texts.title);
    // The shift is captured by value because the list it comes from is a local of buildShiftsTab
    // and is gone by the time of a tap. The app is captured by reference and so must outlive the
    // card. The card itself is passed on as the context widget for the sheet.
    card->setOnTap([&app, shift, card] { openShiftDetail(app, shift, card); });
    return card;
}

}  // namespace

// Fills `column` with one of three views: a notice that shift tracking is off, a notice that there
// are no shifts, or the cards. The setting is tested first, so with tracking off even recorded
// shifts are not listed.
void buildShiftsTab(AppState& app, QVBoxLayout* column)
{
    if (!app.cashShiftsEnabled) {
        column->addSpacing(30);
        // The button changes the setting and nothing else here; this function must run again for
        // the list to replace the notice.
        column->addWidget(new EmptyState(QStringLiteral("🔒"), QStringLiteral("Учёт кассовых смен отключён"),
                                         QStringLiteral("Включите переключатель «Кассовые смены» в Настройках."),
                                         QStringLiteral("Включить"), [&app] { app.setCashShifts(true); }));
        return;
    }
    // The open shift, if there is one, comes first, and the cards keep this order from top to
    // bottom.
    const QList<Shift> shifts = listedShifts(app.currentShift, app.closedShifts);
    if (shifts.isEmpty()) {
        column->addSpacing(30);
        column->addWidget(new EmptyState(QStringLiteral("🕐"), QStringLiteral("Смен пока нет"),
                                         QStringLiteral("Смена открывается на кассе (Функции → «Открыть смену»). Продажи с "
                                                        "этого устройства попадут в открытую смену автоматически.")));
        return;
    }
    for (const Shift& shift : shifts)
        column->addWidget(shiftCardWidget(app, shift));
}

// Shows the caption and value rows in a sheet raised from `context`. The shift is the copy held by
// the tapped card, while the cash-box balance is read at the moment of opening.
void openShiftDetail(AppState& app, const Shift& shift, QWidget* context)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("shiftDetail"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 8);
    column->addWidget(captionValueBox(shiftDetailRows(shift, app.cashBoxBalance())));
    showAppSheet(context, QStringLiteral("Смена №") + QString::number(shift.id), content);
}

}  // namespace finance
