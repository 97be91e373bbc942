/*
 * Builds the shared dialog pieces and prints reports, keeping no state between calls. The builders
 * return widgets without a parent, which the caller's layout adopts, and the object names set on
 * inner labels let callers find and restyle them later. moneyField plugs the formatter of
 * moneyInput into its field. printReport is a coroutine that picks its printer through printerOr,
 * waits for the job and turns the outcome into one toast.
 */
#include "app/screens/kassa/functions/shift_sheet_parts.h"

#include "app/printing/printer_service.h"
#include "app/utils/format.h"
#include "app/widgets/modal_route.h"
#include "app/widgets/toast.h"
#include "app/widgets/ui.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace sheetparts {

namespace {

// The corner radius of 2.5 is half the fixed height of 5, which makes the ends fully round.
class Grip : public QWidget {
public:
    Grip() { setFixedSize(40, 5); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppTheme::color(AppTheme::border));
        painter.drawRoundedRect(rect(), 2.5, 2.5);
    }
};

// Only the height is fixed; the width comes from the layout it is put in.
class Rule : public QWidget {
public:
    Rule() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), AppTheme::color(AppTheme::line));
    }
};

}  // namespace

QWidget* dragHandle()
{
    // The wrapper takes the full width so that the grip can be centred in it. The height comes to
    // 8 + 5 + 4 = 17.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 8, 0, 4);
    layout->addWidget(new Grip, 0, Qt::AlignHCenter);
    return row;
}

QWidget* dialogHeader(const QString& title, const QString& subtitle)
{
    auto* header = new QWidget;
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* titleLabel = new AppLabel(title, AppTheme::serif(700, 20), header);
    titleLabel->setObjectName(QStringLiteral("dialogTitle"));
    titleLabel->setWordWrap(true);
    // The stretch gives the title all the width the button leaves, and a long title wraps inside
    // it.
    row->addWidget(titleLabel, 1);
    auto* close = new TextButton(QStringLiteral("✕"), {}, AppTheme::color(AppTheme::muted), header);
    close->setObjectName(QStringLiteral("dialogClose"));
    close->setFixedSize(30, 30);
    // closeFrom starts from the button itself, so the header works in whichever dialog it is
    // placed without being told which one.
    close->setOnTap([close] { ModalRoute::closeFrom(close); });
    // Aligned to the top so that the button stays beside the first line when the title wraps.
    row->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(row);
    if (!subtitle.isEmpty()) {
        auto* sub = new AppLabel(subtitle, AppTheme::sans({.size = 13, .color = AppTheme::color(AppTheme::muted)}),
                                 header);
        sub->setObjectName(QStringLiteral("dialogSubtitle"));
        sub->setWordWrap(true);
        column->addWidget(sub);
    }
    return header;
}

QWidget* keyValue(const QString& label, const QString& value, bool extraBold, QColor color)
{
    auto* line = new QWidget;
    line->setObjectName(QStringLiteral("keyValue"));
    // Only the label becomes the accessible name; the amount stays in the child named "value".
    line->setAccessibleName(label);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 3, 0, 3);
    auto* left = new AppLabel(label, AppTheme::sans({.size = 14, .color = AppTheme::color(AppTheme::muted)}), line);
    left->setObjectName(QStringLiteral("label"));
    auto* right = new AppLabel(value, AppTheme::sans({.size = 14, .weight = extraBold ? 800 : 600, .color = color}), line);
    right->setObjectName(QStringLiteral("value"));
    // The label takes the spare width, which pushes the value to the right edge.
    layout->addWidget(left, 1);
    layout->addWidget(right, 0, Qt::AlignRight);
    return line;
}

QWidget* divider()
{
    return new Rule;
}

AppLabel* capsLabel(const QString& text)
{
    return new AppLabel(text, AppTheme::sans({.size = 11, .weight = 700, .color = AppTheme::color(AppTheme::muted),
                                              .letterSpacing = 0.5}));
}

InputFormatter moneyInput()
{
    // Converts between the widget's TextEditValue and the formatter's EditValue, which hold the
    // same three parts: the text and both ends of the selection.
    return [](const TextEditValue& oldValue, const TextEditValue& newValue) {
        const EditValue result = MoneyFormatter::formatEditUpdate(
            {oldValue.text, oldValue.selectionStart, oldValue.selectionEnd},
            {newValue.text, newValue.selectionStart, newValue.selectionEnd});
        // A negative selection position from the formatter is raised to 0, so -1 puts the cursor
        // at the start of the text.
        return TextEditValue{result.text, std::max(result.selectionStart, 0), std::max(result.selectionEnd, 0)};
    };
}

LabeledField* moneyField(const QString& caption, const QString& prefill, const QString& hint)
{
    auto* suffix = new AppLabel(QStringLiteral("сум"), AppTheme::sans({.size = 14, .color = AppTheme::color(AppTheme::muted)}));
    auto* field = new LabeledField(caption, LabeledFieldOptions{.hint = hint,
                                                                 .keyboard = LabeledFieldKeyboard::Number,
                                                                 .formatters = {moneyInput()},
                                                                 .suffix = suffix});
    // The text is set before the field is returned, so a caller that connects to its changes
    // afterwards is not notified of the prefill.
    field->setText(prefill);
    return field;
}

void retire(QWidget* widget)
{
    // Hidden first, because a widget without a parent counts as a window of its own. Once
    // detached, no parent will delete it, so deleteLater has to.
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

PrinterService& printerOr(PrinterService* printer)
{
    return printer ? *printer : PrinterService::instance();
}

// The parameters are taken by value because they must live in the coroutine's frame across the
// wait; references to the caller's objects could dangle by then.
QCoro::Task<void> printReport(QPointer<QWidget> context, PrinterService* printer, QString title, QStringList lines,
                              QList<ReportRow> rows, QString footer, QString done)
{
    PrinterService& service = printerOr(printer);
    if (!context)
        co_return;
    if (!service.isConfigured()) {
        showToast(context, QStringLiteral("Принтер не подключён — Функции → Устройства"),
                  ToastStyle::warning(Icons::printDisabled));
        co_return;
    }
    // The handler only records the failure, so that success and failure both pass the check of
    // `context` below before a toast is shown.
    bool failed = false;
    try {
        // These four arguments are moved away and must not be read afterwards; `done` is kept for
        // the toast. The call is inside the try as well, so an exception thrown before the wait is
        // also caught.
        QCoro::Task<void> job =
            service.printReportConfigured(std::move(title), std::move(lines), std::move(rows), std::move(footer));
        co_await std::move(job);
    } catch (...) {
        failed = true;
    }
    // Checked a second time because the screen may have been destroyed while the job was running.
    if (!context)
        co_return;
    if (failed)
        showToast(context, QStringLiteral("Не удалось напечатать — проверьте принтер"), ToastStyle::danger());
    else
        showToast(context, done);
}

}  // namespace sheetparts
