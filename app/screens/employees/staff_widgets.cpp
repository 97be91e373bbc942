/*
 * Supplies the small controls the staff sheets are made of: a captioned text field, tappable rows
 * and buttons, a dashed line, a label-value row and a confirmation sheet. Check, radio and danger
 * rows share PaintedRow, which takes its look as a paint function and its action as a callback;
 * markRow() adds the common layout of a mark and a label. The controls report taps and typing but
 * store no staff data, so the caller keeps the real value and rebuilds or updates them from it, as
 * the position sheet does.
 */
#include "app/screens/employees/staff_widgets.h"

#include "app/theme.h"
#include "app/widgets/app_sheet.h"
#include "app/widgets/form_field_caption.h"
#include "app/widgets/modal_route.h"
#include "app/widgets/ui.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace staff {

namespace {

// Gives "#rrggbb" for use in style sheets; name() leaves the alpha out.
QString hex(QRgb rgb)
{
    return QColor::fromRgba(rgb).name();
}

// A row drawn by its own paint function and run by a tap.
class PaintedRow : public QAbstractButton {
public:
    using Paint = std::function<void(QPainter&, const QAbstractButton&)>;
    PaintedRow(std::function<void()> onTap, Paint paint, QWidget* parent = nullptr)
        : QAbstractButton(parent), paint_(std::move(paint))
    {
        setCursor(Qt::PointingHandCursor);
        // An empty callback is allowed, and the tap then does nothing.
        connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
            if (onTap)
                onTap();
        });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The button is passed along so that the paint function reads its size and checked state
        // at paint time, not at creation.
        paint_(painter, *this);
    }

private:
    // Has to hold a function, because paintEvent() calls it without checking.
    Paint paint_;
};

// A mark (check box or radio) followed by a label, in one tappable row.
QAbstractButton* markRow(bool on, const QString& label, std::function<void()> onTap,
                         std::function<void(QPainter&, QRectF, bool on)> mark)
{
    // The label and mark are captured by value, since painting happens long after markRow() has
    // returned. In the 36 px row the 20 px box starts at y = 8 and ends at x = 22, which leaves 10
    // px before the label at 32.
    auto* row = new PaintedRow(std::move(onTap), [label, mark](QPainter& painter, const QAbstractButton& button) {
        const QRect r = button.rect();
        const QRectF box(2, (r.height() - 20) / 2.0, 20, 20);
        mark(painter, box, button.isChecked());
        painter.setFont(AppTheme::sansFont(14));
        painter.setPen(AppTheme::color(AppTheme::ink));
        painter.drawText(QRect(32, 0, r.width() - 32, r.height()), Qt::AlignVCenter | Qt::AlignLeft, label);
    });
    row->setAccessibleName(label);
    row->setFixedHeight(36);
    // A checkable button flips its own state on a tap before clicked() is emitted, so the mark
    // changes at once. A tap on a selected radio row therefore unchecks it too, until the caller
    // rebuilds the row from its own value.
    row->setCheckable(true);
    row->setChecked(on);
    return row;
}

}  // namespace

SheetField::SheetField(const QString& caption, const QString& text, const SheetFieldOptions& options, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(0);
    column->addWidget(formFieldCaption(caption));
    edit_ = new QLineEdit(text);
    edit_->setFixedHeight(44);
    edit_->setFont(AppTheme::sansFont(14));
    edit_->setEnabled(options.enabled);
    if (options.masked)
        edit_->setEchoMode(QLineEdit::Password);
    // The pattern also matches empty text, so the field can be cleared. The validator belongs to
    // the line edit and goes away with it.
    if (options.digitsOnly)
        edit_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit_));
    // Zero or less leaves the line edit's own default limit in place.
    if (options.maxLength > 0)
        edit_->setMaxLength(options.maxLength);
    if (!options.suffixText.isEmpty()) {
        auto* suffix = new QLabel(options.suffixText, edit_);
        suffix->setTextFormat(Qt::PlainText);
        suffix->setFont(AppTheme::sansFont(12));
        suffix->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(hex(AppTheme::muted)));
        // The suffix sits inside the line edit through a layout of its own; the stretch pushes it
        // to the right, 12 px from the edge.
        auto* inner = new QHBoxLayout(edit_);
        inner->setContentsMargins(0, 0, 12, 0);
        inner->addStretch(1);
        inner->addWidget(suffix);
        // Reserves the suffix width plus its 12 px inset, so typed text does not run under it. A
        // suffix 50 px wide takes 62 px.
        edit_->setTextMargins(0, 0, suffix->sizeHint().width() + 12, 0);
    }
    column->addWidget(edit_);
    // QLineEdit emits textEdited for the user's edits and not for setText(), so text set by code
    // does not come back to the listener as typing.
    connect(edit_, &QLineEdit::textEdited, this, &SheetField::textEdited);
    // The first styling has to be done here, because setErrored() returns early when the state
    // does not change.
    restyle();
}

QString SheetField::text() const
{
    return edit_->text();
}

void SheetField::setErrored(bool errored)
{
    if (errored_ == errored)
        return;
    errored_ = errored;
    restyle();
}

void SheetField::restyle()
{
    const QString border = errored_ ? hex(AppTheme::danger) : hex(AppTheme::line);
    // Each arg() call fills the lowest marker left, so the order matters: the background takes %1,
    // the border width %2, and the four strings of the last call %3 to %6.
    edit_->setStyleSheet(QStringLiteral("QLineEdit{background:%1;border:%2px solid %3;border-radius:10px;padding:0 12px;"
                                        "color:%4;}QLineEdit:disabled{background:%5;color:%6;}")
                             .arg(hex(AppTheme::white))
                             .arg(errored_ ? 2 : 1)
                             .arg(border, hex(AppTheme::ink), hex(AppTheme::tile), hex(AppTheme::muted)));
}

EmojiIconButton::EmojiIconButton(const QString& emoji, std::function<void()> onTap, QColor activeColor, QWidget* parent)
    : QAbstractButton(parent), activeColor_(activeColor)
{
    // The emoji is kept as the button's text, which paintEvent() draws and accessibility tools can
    // read.
    setText(emoji);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });
}

void EmojiIconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The colored background shows only while the button is held down.
    if (isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(activeColor_);
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    painter.setFont(AppTheme::emojiFont(14));
    painter.setPen(AppTheme::color(AppTheme::ink));
    painter.drawText(rect(), Qt::AlignCenter, text());
}

DashedDivider::DashedDivider(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(1);
}

void DashedDivider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Each dash is 4 px wide and gets about 7 px of room. A width of 100 gives 14 dashes and gaps
    // of 44 / 13, about 3.4 px, so the last dash ends at the right edge. Below 7 px nothing is
    // drawn, and from 7 to 13 px there is one dash, whose gap is set to 0 to avoid dividing by
    // zero.
    const int dashes = width() / 7;
    if (dashes <= 0)
        return;
    // Evenly spread: the gaps share what the dashes leave of the width.
    const qreal gap = dashes > 1 ? qreal(width() - dashes * 4) / (dashes - 1) : 0;
    for (int i = 0; i < dashes; ++i)
        painter.fillRect(QRectF(i * (4 + gap), 0, 4, 1), AppTheme::color(AppTheme::border));
}

void confirmSheet(QWidget* context, const QString& title, const QString& message, const QString& confirmLabel,
                  std::function<void()> action)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("confirmSheet"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* text = new AppLabel(message, AppTheme::sans({.size = 14, .color = AppTheme::color(AppTheme::muted)}));
    text->setWordWrap(true);
    column->addWidget(text);
    column->addSpacing(6);
    auto* confirm = new PrimaryButton(confirmLabel);
    confirm->setObjectName(QStringLiteral("confirmButton"));
    confirm->setColor(AppTheme::color(AppTheme::danger));
    confirm->setFullWidth(true);
    // The sheet is closed before the action runs, so the action must not count on the sheet's
    // widgets. An empty action just closes it, and the cancel button closes it without running the
    // action.
    confirm->setOnTap([content, action = std::move(action)] {
        ModalRoute::closeFrom(content);
        if (action)
            action();
    });
    column->addWidget(confirm);
    auto* cancel = new SecondaryButton(QStringLiteral("Отмена"));
    cancel->setFullWidth(true);
    cancel->setOnTap([content] { ModalRoute::closeFrom(content); });
    column->addWidget(cancel);
    showAppSheet(context, title, content);
}

QWidget* kvRow(const QString& label, const QString& value, QWidget* trailing)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(8);
    layout->addWidget(new AppLabel(label, AppTheme::sans({.size = 13, .color = AppTheme::color(AppTheme::muted)})));
    // The stretch keeps the label on the left and moves the value to the right, followed by the
    // trailing widget if one is given. Adding that widget to the layout makes the row its parent.
    layout->addStretch(1);
    auto* shown = new AppLabel(value, AppTheme::sans({.size = 13, .weight = 600}));
    shown->setObjectName(QStringLiteral("kvValue"));
    layout->addWidget(shown);
    if (trailing)
        layout->addWidget(trailing);
    return row;
}

QAbstractButton* dangerButton(const QString& label, std::function<void()> action, int height)
{
    // The text size follows the height: 46 px and up gets 15, while a 44 px button gets 13.5.
    const qreal size = height >= 46 ? 15 : 13.5;
    auto* button = new PaintedRow(std::move(action), [label, size](QPainter& painter, const QAbstractButton& self) {
        const QRect r = self.rect();
        QPainterPath path;
        path.addRoundedRect(QRectF(r), 12, 12);
        painter.fillPath(path, AppTheme::color(AppTheme::dangerBg));
        painter.setFont(AppTheme::sansFont(size, 600));
        painter.setPen(AppTheme::color(AppTheme::danger));
        painter.drawText(r, Qt::AlignCenter, label);
    });
    button->setAccessibleName(label);
    // Painting uses the captured label; the text is set as well so that text() returns it to other
    // code.
    button->setText(label);
    button->setFixedHeight(height);
    return button;
}

QAbstractButton* checkRow(bool on, const QString& label, std::function<void()> onTap)
{
    return markRow(on, label, std::move(onTap), [](QPainter& painter, QRectF box, bool on) {
        QPainterPath path;
        path.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        if (on) {
            painter.fillPath(path, AppTheme::color(AppTheme::darkSurface));
            // fillPath() does not use the pen, so this pen colors just the tick. The unchecked
            // branch sets its own pen for the outline.
            painter.setPen(AppTheme::color(AppTheme::white));
            painter.setFont(AppTheme::sansFont(12, 700));
            painter.drawText(box, Qt::AlignCenter, QStringLiteral("✓"));
        } else {
            painter.setPen(QPen(AppTheme::color(AppTheme::border), 1.5));
            painter.drawPath(path);
        }
    });
}

QAbstractButton* radioRow(bool selected, const QString& label, std::function<void()> onTap)
{
    return markRow(selected, label, std::move(onTap), [](QPainter& painter, QRectF box, bool selected) {
        painter.setPen(QPen(AppTheme::color(selected ? AppTheme::darkSurface : AppTheme::border), 1.5));
        painter.setBrush(Qt::NoBrush);
        // The ring is 18 px across and the dot inside it 9 px, since 5.5 px is taken off each side
        // of the 20 px box. The pen is switched off before the dot, as its 1.5 px stroke would
        // make the dot larger.
        painter.drawEllipse(box.adjusted(1, 1, -1, -1));
        if (selected) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppTheme::color(AppTheme::darkSurface));
            painter.drawEllipse(box.adjusted(5.5, 5.5, -5.5, -5.5));
        }
    });
}

}  // namespace staff
