/*
 * Builds the fields, radio rows and cards of the marketing tabs, and carries the typing position
 * over a rebuild of their content. The controls know nothing of the screen's state and report
 * through the callbacks given to them. A field's error look is a dynamic property matched by the
 * shared style sheet; captionedInput sets it through setInputError when there is an error text.
 * FocusedField works in two steps: of() before the old content goes, restoreIn() on the new.
 */
#include "app/screens/marketing/marketing_inputs.h"

#include "app/theme.h"
#include "app/widgets/form_field_caption.h"
#include "app/widgets/ui.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The error rule must stay after the focus rule: both weigh the same, so the later one wins and a
// field in error stays red while focused.
const QString kInputStyle = QStringLiteral(
    "QLineEdit { background: #FFFFFF; border: 1px solid #D1CEC2; border-radius: 10px; padding: 0 12px; color: #141413; }"
    "QLineEdit:focus { border: 1.5px solid #D97757; }"
    "QLineEdit[error=\"true\"] { border: 1.5px solid #BF4D43; }");

// Paints its own mark and label. The selection is fixed at construction and a tap only emits
// clicked, so a new choice shows once the owner builds the row again.
class RadioRow : public QAbstractButton {
public:
    RadioRow(bool selected, const QString& label, QWidget* parent) : QAbstractButton(parent), selected_(selected)
    {
        setText(label);
        setAccessibleName(label);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(34);
    }
    QSize sizeHint() const override
    {
        return {QFontMetrics(AppTheme::sansFont(14, QFont::DemiBold)).horizontalAdvance(text()) + 34, 34};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF mark(1, height() / 2.0 - 10, 20, 20);
        const QColor accent = AppTheme::color(AppTheme::accent);
        painter.setPen(QPen(selected_ ? accent : AppTheme::color(AppTheme::border), 2));
        painter.setBrush(Qt::NoBrush);
        // The 2-pixel pen straddles its path, so shrinking by 1 keeps the ring inside the 20-pixel
        // mark. The dot below is 20 - 2 × 5.5 = 9 pixels across.
        painter.drawEllipse(mark.adjusted(1, 1, -1, -1));
        if (selected_) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(accent);
            painter.drawEllipse(mark.adjusted(5.5, 5.5, -5.5, -5.5));
        }
        painter.setFont(AppTheme::sansFont(14, QFont::DemiBold));
        painter.setPen(AppTheme::color(AppTheme::ink));
        painter.drawText(rect().adjusted(32, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    bool selected_;
};

}  // namespace

QLineEdit* marketingInput(const QString& text, std::function<void(const QString&)> onChange,
                          const MarketingInputOptions& options, QWidget* parent)
{
    auto* input = new QLineEdit(text, parent);
    input->setPlaceholderText(options.hint);
    input->setAlignment(options.align | Qt::AlignVCenter);
    input->setFixedHeight(options.height);
    input->setFont(AppTheme::sansFont(14));
    input->setStyleSheet(kInputStyle);
    if (options.numeric)
        input->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    input->setCursorPosition(int(text.size()));
    // Connected after the starting text is set, so onChange isn't called for it. A later setText
    // from code that changes the text does call it.
    if (onChange)
        QObject::connect(input, &QLineEdit::textChanged, input, std::move(onChange));
    return input;
}

void setInputError(QLineEdit* input, bool error)
{
    input->setProperty("error", error);
    // The style sheet isn't matched again when a property changes, so the field has to be polished
    // anew for the border to follow.
    input->style()->unpolish(input);
    input->style()->polish(input);
}

QWidget* captionedInput(const QString& caption, QLineEdit* input, const QString& error, QWidget* parent)
{
    auto* block = new QWidget(parent);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!caption.isEmpty())
        column->addWidget(formFieldCaption(caption, block));
    input->setParent(block);
    column->addWidget(input);
    if (!error.isEmpty()) {
        setInputError(input, true);
        auto* message = new AppLabel(error, AppTheme::sans({.size = 11.5, .color = AppTheme::color(AppTheme::danger)}), block);
        message->setObjectName(QStringLiteral("fieldError"));
        message->setWordWrap(true);
        message->setContentsMargins(0, 4, 0, 0);
        column->addWidget(message);
    }
    return block;
}

QWidget* radioRow(bool selected, const QString& label, std::function<void()> onTap, QWidget* parent)
{
    auto* row = new RadioRow(selected, label, parent);
    QObject::connect(row, &QAbstractButton::clicked, row, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });
    return row;
}

AppCard* titledCard(const QString& title, QVBoxLayout*& column, QWidget* parent)
{
    auto* body = new QWidget;
    column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    if (!title.isEmpty())
        column->addWidget(new AppLabel(title, AppTheme::sans({.size = 15.5, .weight = 700}), body));
    return new AppCard(body, QMargins(16, 16, 16, 16), parent);
}

FocusedField FocusedField::of(QWidget* root)
{
    FocusedField field;
    auto* focused = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    // A field without an object name couldn't be found again, so it counts as none: nth stays -1,
    // on which restoreIn does nothing.
    if (!root || !focused || !root->isAncestorOf(focused) || focused->objectName().isEmpty())
        return field;
    field.name = focused->objectName();
    // The second field of a name gets nth 1. The rebuilt content must create its fields in the
    // same order for this to lead back to the same one.
    field.nth = int(root->findChildren<QLineEdit*>(field.name).indexOf(focused));
    field.cursor = focused->cursorPosition();
    if (focused->hasSelectedText()) {
        field.selectionStart = focused->selectionStart();
        field.selectionLength = int(focused->selectedText().size());
    }
    return field;
}

void FocusedField::restoreIn(QWidget* root) const
{
    if (!root || nth < 0)
        return;
    const QList<QLineEdit*> fields = root->findChildren<QLineEdit*>(name);
    if (nth >= fields.size())
        return;
    QLineEdit* field = fields.at(nth);
    field->setFocus(Qt::OtherFocusReason);
    // setSelection places the cursor itself, so the saved cursor is needed only when nothing was
    // selected.
    if (selectionStart >= 0)
        field->setSelection(selectionStart, selectionLength);
    else
        field->setCursorPosition(cursor);
}
