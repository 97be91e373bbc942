/*
 * Builds the register's three shift dialogs and carries the cashier from one to the next. With no
 * shift open, the opening dialog passes the typed drawer amount to AppState; otherwise the closing
 * dialog compares the typed count with the expected balance, closes the shift and leads to the Z
 * report. The dialogs share row and card builders, so takings look alike while closing and in the
 * report. AppState is held by reference or plain pointer and must outlive the dialogs, while the
 * register widget is held by QPointer and checked before a toast or the report goes to it.
 */
#include "app/screens/kassa/functions/shift_sheet.h"

#include "app/register/shift_sheet_figures.h"
#include "app/screens/kassa/functions/shift_sheet_parts.h"
#include "app/state/app_state.h"
#include "app/utils/format.h"
#include "app/widgets/app_sheet.h"
#include "app/widgets/toast.h"
#include "app/widgets/ui.h"

#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

using namespace sheetparts;

namespace {

const QColor kInk = AppTheme::color(AppTheme::ink);
// fromRgba reads the number as alpha, red, green, blue, so the leading FF makes the colour fully
// opaque.
const QColor kRed = QColor::fromRgba(0xFFBF4D43);
const QColor kGreen = QColor::fromRgba(0xFF788C5D);
const QColor kAmber = AppTheme::color(AppTheme::warning);

// Every shift dialog is a centred dialog at every window width.
RouteResult showShiftDialog(QWidget* context, QWidget* content)
{
    // The opening, closing and Z report dialogs all go through here, so a change to these limits
    // resizes all three.
    DialogOptions options;
    options.maxWidth = 460;
    options.maxHeight = 680;
    options.padding = QMargins(20, 20, 20, 20);
    return showAppDialog(context, content, options);
}

// Stacks the rows in list order under an optional bold title; an empty title adds no label and no
// gap. The rows come in without a parent and get one when the layout takes them, so a widget can
// be passed to one card only.
QWidget* card(const QList<QWidget*>& rows, const QString& title = {})
{
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    if (!title.isEmpty())
        layout->addWidget(new AppLabel(title, AppTheme::sans({.size = 14, .weight = 700})));
    for (QWidget* row : rows)
        layout->addWidget(row);
    return new AppCard(body);
}

// A small grey caption over a large serif amount. The size is a parameter because the closing
// dialog shows revenue at 26 and the Z report at 25.
QWidget* bigFigure(const QString& caption, qint64 amount, int size)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->setSpacing(2);
    layout->addWidget(new AppLabel(caption, AppTheme::sans({.size = 13, .color = AppTheme::color(AppTheme::muted)})));
    auto* value = new AppLabel(sum(amount), AppTheme::serif(700, size));
    value->setObjectName(QStringLiteral("bigFigure"));
    layout->addWidget(value);
    return box;
}

// The shift's takings: checks, average, profit and the tenders.
QList<QWidget*> takingsRows(const Shift& shift, bool debtInRed)
{
    // The rows are new widgets on each call, so the caller must place them in a layout that will
    // own them. Debt turns red only when debtInRed is set and the debt is at least 1: the closing
    // dialog asks for that, the Z report keeps it in the ordinary ink colour.
    QList<QWidget*> rows{
        keyValue(QStringLiteral("Чеки"), QString::number(shift.checks)),
        keyValue(QStringLiteral("Средний чек"), sum(shift.avgCheck())),
        keyValue(QStringLiteral("Прибыль"), sum(shift.profit)),
        divider(),
        keyValue(QStringLiteral("💵 Наличными"), sum(shift.cash)),
        keyValue(QStringLiteral("💳 Карточкой"), sum(shift.card)),
        keyValue(QStringLiteral("📒 В долг"), sum(shift.debt), false, debtInRed && shift.debt >= 1 ? kRed : kInk),
        keyValue(QStringLiteral("💎 Бонусами"), sum(shift.bonus)),
    };
    // Repaid debts get a line only from 1 upwards, so a shift without repayments shows no zero
    // row.
    if (shift.debtRepaid >= 1)
        rows.append(keyValue(QStringLiteral("📥 Погашено долгов"), sum(shift.debtRepaid), false, kGreen));
    return rows;
}

// A tinted box telling the difference of the count.
class ResultBox : public QWidget {
public:
    ResultBox(const QString& label, const QString& value, QColor color, QColor background)
        : background_(background)
    {
        setObjectName(QStringLiteral("resultBox"));
        // The accessible name carries the label alone; the amount is readable only from the child
        // label named "value".
        setAccessibleName(label);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(14, 12, 14, 12);
        auto* left = new AppLabel(label, AppTheme::sans({.size = 15, .weight = 700, .color = color}), this);
        left->setObjectName(QStringLiteral("label"));
        // The stretch of 1 gives the label all the spare width, which pushes the amount to the
        // right edge. An empty value creates no second label, as in the case without a difference.
        layout->addWidget(left, 1);
        if (!value.isEmpty()) {
            auto* right = new AppLabel(value, AppTheme::sans({.size = 15, .weight = 800, .color = color}), this);
            right->setObjectName(QStringLiteral("value"));
            layout->addWidget(right);
        }
    }

protected:
    // Draws the rounded background by hand, beneath the child labels. NoPen leaves out the outline
    // that QPainter would otherwise draw around the shape.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(background_);
        painter.drawRoundedRect(rect(), 12, 12);
    }

private:
    QColor background_;
};

QWidget* resultBox(qint64 counted, qint64 balance)
{
    // The sign runs from the expected to the counted amount: 95 000 counted against 100 000
    // expected gives d = -5 000. The shortage box negates it and shows 5 000, since the word
    // already tells the direction; a surplus shows d as it is.
    const qint64 d = counted - balance;
    switch (cashDifference(counted, balance)) {
    case CashDifference::None:
        return new ResultBox(QStringLiteral("✓ Расхождений нет"), {}, kGreen, AppTheme::color(AppTheme::successBg));
    case CashDifference::Shortage:
        return new ResultBox(QStringLiteral("Недостача"), sum(-d), kRed, AppTheme::color(AppTheme::dangerBg));
    case CashDifference::Surplus:
        return new ResultBox(QStringLiteral("Излишек"), sum(d), kAmber, AppTheme::color(AppTheme::warningBg));
    }
    // Reached only if cashDifference returns a value without a case above. The switch has no
    // default, so a compiler can warn when an enumerator is added and not handled here.
    return nullptr;
}

// --- Opening ---------------------------------------------------------------------------------

void showOpenShift(QWidget* context, AppState& app)
{
    // Read once so that the date and the time in the header belong to the same moment. It is
    // display only: the toast after opening takes its time from the shift that openShift returns.
    const QDateTime openedNow = app.now();
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(dialogHeader(QStringLiteral("Открыть смену"),
                                   app.currentUser().name + QStringLiteral(" · ") + dmy(openedNow) + u' ' + hm(openedNow)));
    // Prefilled with the current cash box balance, so the cashier corrects the number only when
    // the drawer holds something else.
    auto* field = moneyField(QStringLiteral("НАЛИЧНЫЕ В ЯЩИКЕ НА НАЧАЛО"), groupNum(app.cashBoxBalance()));
    field->setObjectName(QStringLiteral("openingCash"));
    layout->addWidget(field);
    auto* hint = new AppLabel(
        QStringLiteral("Пока смена открыта, продажи и наличные копятся в ней. При закрытии — Z-отчёт со сверкой ящика."),
        AppTheme::sans({.size = 13, .color = AppTheme::color(AppTheme::muted)}));
    hint->setWordWrap(true);
    layout->addWidget(hint);
    auto* open = new PrimaryButton(QStringLiteral("Открыть смену"));
    open->setFullWidth(true);
    layout->addWidget(open);

    QPointer<QWidget> register_(context);
    AppState* state = &app;
    // The handler is set after construction because it needs the button's own pointer to find the
    // layer to close. The amount is read before closeFrom, while the field surely exists. The
    // field and the button live in the same dialog body, so plain pointers do; the register can
    // vanish separately and is checked before the toast.
    open->setOnTap([open, field, register_, state] {
        const Shift shift = state->openShift(parseShiftAmount(field->text()));
        ModalRoute::closeFrom(open);
        if (register_)
            showToast(register_, QStringLiteral("Смена №") + QString::number(shift.id) + QStringLiteral(" открыта · ") +
                                     hm(shift.openedAt));
    });
    showShiftDialog(context, body);
    // Focus is given after the dialog is shown, once the field is part of it; this relies on
    // showShiftDialog returning without waiting for the dialog to close.
    field->setFocusToField();
}

// --- Closing ---------------------------------------------------------------------------------

class CloseShiftBody : public QWidget {
public:
    // Lays out the parts that stay for the dialog's whole life: the summary holder, the input
    // field, the slot for the result and the buttons. rebuild() fills only the holder and the
    // slot, so the field keeps its text, cursor and focus while the cashier types. The expected
    // balance is computed here once, so the prefill and the later comparisons use the same number.
    CloseShiftBody(QWidget* context, AppState& app, const Shift& shift, PrinterService* printer)
        : context_(context), app_(app), shift_(shift), printer_(printer),
          figures_(closeShiftFigures(shift, app.cashBoxBalance()))
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(12);
        summary_ = new QWidget(this);
        auto* summaryLayout = new QVBoxLayout(summary_);
        summaryLayout->setContentsMargins(0, 0, 0, 0);
        summaryLayout->setSpacing(12);
        layout->addWidget(summary_);
        field_ = moneyField(QStringLiteral("ФАКТИЧЕСКИ В ЯЩИКЕ"), groupNum(figures_.balance));
        field_->setObjectName(QStringLiteral("countedCash"));
        layout->addWidget(field_);
        resultSlot_ = new QVBoxLayout;
        resultSlot_->setContentsMargins(0, 0, 0, 0);
        layout->addLayout(resultSlot_);
        auto* close = new PrimaryButton(QStringLiteral("Закрыть смену"), [this] { closeShift(); }, this);
        close->setColor(kRed);
        close->setFullWidth(true);
        layout->addWidget(close);
        auto* cancel = new TextButton(QStringLiteral("Отмена"), {}, AppTheme::color(AppTheme::muted), this);
        cancel->setOnTap([cancel] { ModalRoute::closeFrom(cancel); });
        layout->addWidget(cancel, 0, Qt::AlignHCenter);
        // Connected after the prefill, so the first figures come from the explicit rebuild()
        // below. That call must stay after summary_, field_ and resultSlot_ are created, as it
        // uses all three.
        connect(field_, &LabeledField::textChanged, this, [this] { rebuild(); });
        rebuild();
    }

private:
    // The shift as it stands now (a listener may have brought newer counters), else the copy.
    Shift currentCopy() const
    {
        // The id is compared so that a different shift opened meanwhile is not shown in this
        // dialog. Once no shift is open, the copy taken at construction serves.
        if (app_.currentShift && app_.currentShift->id == shift_.id)
            return *app_.currentShift;
        return shift_;
    }

    // Runs on each change of the counted amount and redraws the summary as well as the result, so
    // newer takings and the elapsed duration appear with the next keystroke. Expected cash and
    // other operations keep the values computed at construction.
    void rebuild()
    {
        const Shift shift = currentCopy();
        const qint64 b = figures_.balance;
        const qint64 o = figures_.otherOps;
        auto* layout = static_cast<QVBoxLayout*>(summary_->layout());
        // takeAt only detaches an item from the layout, so the widget and the item are each
        // deleted here. Immediate deletion fits because rebuild() is started by the constructor or
        // the input field, not by a button inside the summary.
        while (QLayoutItem* item = layout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        layout->addWidget(dialogHeader(QStringLiteral("Закрытие смены"),
                                       QStringLiteral("Смена №") + QString::number(shift.id) + QStringLiteral(" · открыл ") +
                                           shift.openedBy + QStringLiteral(" в ") + hm(shift.openedAt) +
                                           QStringLiteral(" · ") + shift.durationLabel(app_.now())));
        QList<QWidget*> takings{bigFigure(QStringLiteral("Выручка за смену"), shift.revenue, 26), divider()};
        takings += takingsRows(shift, true);
        layout->addWidget(card(takings));

        QList<QWidget*> box{keyValue(QStringLiteral("Остаток на начало"), sum(shift.openingCash)),
                            keyValue(QStringLiteral("+ наличная выручка"), sum(shift.cash))};
        if (shift.debtRepaid >= 1)
            box.append(keyValue(QStringLiteral("+ погашение долгов"), sum(shift.debtRepaid)));
        // The sign goes into the caption and the amount is shown without it: -30 000 reads as a
        // minus line with 30 000, and +30 000 as a plus line. Zero adds no row.
        if (o != 0)
            box.append(keyValue(o > 0 ? QStringLiteral("+ прочие операции") : QStringLiteral("\u2212 прочие операции"),
                                sum(o > 0 ? o : -o)));
        box.append(divider());
        box.append(keyValue(QStringLiteral("Ожидается в ящике"), sum(b), true));
        layout->addWidget(card(box, QStringLiteral("Денежный ящик")));

        // The slot holds at most one result box, so taking the first item is enough to empty it
        // before the new one is added.
        if (QLayoutItem* old = resultSlot_->takeAt(0)) {
            delete old->widget();
            delete old;
        }
        resultSlot_->addWidget(resultBox(parseShiftAmount(field_->text()), b));
    }

    // Closes the shift with the typed amount, then swaps this dialog for the Z report. The report
    // opens only if AppState returned a closed shift and the register still exists; the dialog
    // closes in either case.
    void closeShift()
    {
        // The callback may run after this body is gone, so it captures its own QPointer copy and
        // not the member.
        QPointer<QWidget> context = context_;
        // Told now (no cash box) or when the store refuses the booking; the shift closes anyway.
        const auto unbooked = [context](const QString& message) {
            if (context)
                showToast(context, message, ToastStyle::danger());
        };
        const std::optional<Shift> closed = app_.closeShift(parseShiftAmount(field_->text()), unbooked);
        AppState& app = app_;
        PrinterService* printer = printer_;
        ModalRoute::closeFrom(this);  // deletes this body later; nothing of it is used below
        if (closed && context)
            showZReport(context, app, *closed, printer);
    }

    QPointer<QWidget> context_;
    AppState& app_;
    Shift shift_;
    PrinterService* printer_;
    CloseShiftFigures figures_;
    QWidget* summary_ = nullptr;
    LabeledField* field_ = nullptr;
    QVBoxLayout* resultSlot_ = nullptr;
};

}  // namespace

void showShiftSheet(QWidget* context, AppState& app, PrinterService* printer)
{
    if (!app.currentShift) {
        showOpenShift(context, app);
        return;
    }
    // The dialog receives a copy of the open shift, which lets it go on showing figures after
    // AppState has cleared currentShift.
    showShiftDialog(context, new CloseShiftBody(context, app, *app.currentShift, printer));
}

void showZReport(QWidget* context, AppState& app, const Shift& shift, PrinterService* printer)
{
    const QDateTime closedAt = zReportTime(shift, app.now());
    // Taken from the amounts stored in the closed shift, not from the live cash box, so later cash
    // movements do not alter the reported difference.
    const qint64 d = shift.countedCash - shift.expectedCash;

    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("zReport"));
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(dialogHeader(QStringLiteral("Z-отчёт"), QStringLiteral("Смена №") + QString::number(shift.id) +
                                                                 QStringLiteral(" закрыта · ") + dmy(closedAt) + u' ' +
                                                                 hm(closedAt)));
    QList<QWidget*> rows{
        keyValue(QStringLiteral("Открыта"), hm(shift.openedAt) + QStringLiteral(" · ") + shift.openedBy),
        keyValue(QStringLiteral("Закрыта"), hm(closedAt) + QStringLiteral(" · ") + shift.closedBy.value_or(QString())),
        keyValue(QStringLiteral("Длительность"), shift.durationLabel(app.now())),
        divider(),
        bigFigure(QStringLiteral("Выручка"), shift.revenue, 25),
    };
    rows += takingsRows(shift, false);
    rows.append(divider());
    rows.append(keyValue(QStringLiteral("Ожидалось в ящике"), sum(shift.expectedCash)));
    rows.append(keyValue(QStringLiteral("Фактически"), sum(shift.countedCash)));
    // These defaults serve an exact match: a neutral caption in green with a zero amount. A
    // negative difference switches to the shortage wording in red, a positive one to the surplus
    // in amber, and the row shows the amount without its sign.
    QString label = QStringLiteral("Расхождение");
    QColor color = kGreen;
    if (d < 0) {
        label = QStringLiteral("Недостача");
        color = kRed;
    } else if (d > 0) {
        label = QStringLiteral("Излишек");
        color = kAmber;
    }
    auto* differenceRow = keyValue(label, sum(d < 0 ? -d : d), true, color);
    differenceRow->setObjectName(QStringLiteral("difference"));
    // Recolours the caption to match the amount. The caption is found by its object name inside
    // the row that keyValue built, so renaming it there would make findChild return null here.
    differenceRow->findChild<AppLabel*>(QStringLiteral("label"))
        ->setTextStyle(AppTheme::sans({.size = 14, .weight = 700, .color = color}));
    rows.append(differenceRow);
    layout->addWidget(card(rows));

    QPointer<QWidget> register_(context);
    AppState* state = &app;
    // The shift and the closing time are captured by value, because the button is tapped after
    // this function has returned; paper and screen then show the same figures. The venue name is
    // read at the moment of printing.
    auto* print = new SecondaryButton(QStringLiteral("🖨 Печать Z-отчёта"), [register_, state, shift, closedAt, printer] {
        printReport(register_, printer, zReportTitle(shift),
                    zReportLines(state->cafeInfo.value(QStringLiteral("name")).toString(), closedAt),
                    zReportRows(shift, closedAt), QStringLiteral("Tolmaro POS"),
                    QStringLiteral("Z-отчёт отправлен на печать"));
    });
    print->setFullWidth(true);
    print->setMinimumHeight(48);
    layout->addWidget(print);
    showShiftDialog(context, body);
}
