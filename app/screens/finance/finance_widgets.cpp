/*
 * Supplies the cards, buttons, rows and rules from which the finance tabs and sheets are put
 * together, partly painted by hand in AppTheme colours. The builder functions give their outer
 * widget no parent, so the caller has to place it in a layout or own it. Taps and changes leave
 * through the callbacks passed in. Nothing here updates a caption, a figure or the selected
 * segment afterwards, so a new state is shown by building the widgets again.
 */
#include "app/screens/finance/finance_widgets.h"

#include "app/theme.h"
#include "app/widgets/dropdown.h"
#include "app/widgets/form_field_caption.h"
#include "app/widgets/hairline.h"
#include "app/widgets/pill_toggle.h"
#include "app/widgets/ui.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace finance {

namespace {

// A white card with a 1 px border, no shadow, and its content `padding` inside.
class BorderedBox : public QWidget {
public:
    explicit BorderedBox(qreal radius = 14) : radius_(radius) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(AppTheme::color(AppTheme::line), 1));
        painter.setBrush(AppTheme::color(AppTheme::white));
        // A 1 px pen is centred on its path, so the half-pixel inset keeps the whole border inside
        // the widget: at a width of 100 the path runs from 0.5 to 99.5 and the stroke covers 0 to
        // 100.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
    }

private:
    qreal radius_;
};

}  // namespace

QWidget* summaryCard(const QString& caption, const QString& value, QColor color, const QString& name)
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(new AppLabel(caption, AppTheme::sans({.size = 12, .color = AppTheme::color(AppTheme::muted)})));
    auto* figure = new AppLabel(value, AppTheme::sans({.size = 18, .weight = 700, .color = color}));
    // Every summary card uses this same name for its figure; the name given to the card tells them
    // apart, so look up the card first and the figure inside it.
    figure->setObjectName(QStringLiteral("summaryValue"));
    column->addWidget(figure);
    auto* card = new AppCard(body, QMargins(14, 12, 14, 12));
    card->setObjectName(name);
    card->setAccessibleName(caption);
    return card;
}

DashedAction::DashedAction(const QString& caption, std::function<void()> onTap, QWidget* parent) : QAbstractButton(parent)
{
    setText(caption);
    setAccessibleName(caption);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(46);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The callback is moved into the lambda, which lives as long as the connection and so no
    // longer than the button. An empty callback is allowed and makes the tap do nothing.
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });
}

QSize DashedAction::sizeHint() const
{
    return QSize(200, 46);
}

void DashedAction::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    // The fill goes before the outline: painted afterwards, it would cover the inner half of the
    // dashes. It changes colour while the button is held down.
    painter.fillPath(outline, AppTheme::color(isDown() ? AppTheme::tile : AppTheme::white));
    QPen pen(AppTheme::color(AppTheme::border), 1);
    pen.setDashPattern({5, 4});  // in pen widths: dashes of 5, gaps of 4
    painter.setPen(pen);
    painter.drawPath(outline);
    painter.setFont(AppTheme::sansFont(14, 600));
    // Replaces the dashed border pen, as drawText takes its colour from the current pen.
    painter.setPen(AppTheme::color(AppTheme::accentText));
    painter.drawText(rect(), Qt::AlignCenter, text());
}

Segment::Segment(const QString& caption, bool selected, std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent), selected_(selected)
{
    setText(caption);
    setAccessibleName(caption);
    // The checked state is what Qt reports, to accessibility tools for example, while paintEvent
    // goes by selected_. The look therefore stays the same after a tap until the row is built
    // again. setChecked does not emit clicked, so building a selected segment never runs onTap.
    setCheckable(true);
    setChecked(selected);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(36);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });
}

QSize Segment::sizeHint() const
{
    // Measured with the same font that paintEvent uses, plus 12 px on each side; change the two
    // fonts together or the caption may be cut off.
    return QSize(QFontMetrics(AppTheme::sansFont(13.5, 600)).horizontalAdvance(text()) + 24, 36);
}

void Segment::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // An unselected segment paints no background, so the track behind it shows through.
    if (selected_) {
        painter.setPen(QPen(AppTheme::color(AppTheme::line), 1));
        painter.setBrush(AppTheme::color(AppTheme::white));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
    }
    painter.setFont(AppTheme::sansFont(13.5, 600));
    painter.setPen(AppTheme::color(selected_ ? AppTheme::ink : AppTheme::muted));
    painter.drawText(rect(), Qt::AlignCenter, text());
}

QWidget* segmentedChoice(const QStringList& captions, int selected, std::function<void(int)> onPick, const QString& name)
{
    auto* track = new BorderedBox(12);
    track->setObjectName(name);
    auto* row = new QHBoxLayout(track);
    // The 3 px margin fits the corner radii: the track's 12 less 3 gives the 9 of the selected
    // segment, so their curves run parallel.
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(4);
    // Each segment holds its own copy of onPick and its position. The wrapping lambda is never
    // empty, so the check inside Segment does not cover onPick: the caller must pass a callable
    // one. A `selected` outside the captions, such as -1, leaves no segment marked.
    for (int i = 0; i < captions.size(); ++i)
        row->addWidget(new Segment(captions.at(i), i == selected, [onPick, i] { onPick(i); }), 1);
    return track;
}

QWidget* sheetDropdown(const QString& caption, const QString& value, const QStringList& options,
                       std::function<void(const QString&)> onChanged, const QString& name)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(formFieldCaption(caption));
    auto* dropdown = new Dropdown(options, value, std::move(onChanged), 46);
    dropdown->setObjectName(name);
    dropdown->setAccessibleName(caption);
    column->addWidget(dropdown);
    return box;
}

DashedRule::DashedRule(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(1);
}

void DashedRule::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Each step of 7 px is a dash of 4 and a gap of 3. At a width of 16 the dashes start at 0, 7
    // and 14, and the last is clipped to 2 px.
    for (int x = 0; x < width(); x += 7)
        painter.fillRect(QRect(x, 0, 4, 1), AppTheme::color(AppTheme::line));
}

QWidget* miniToggle(const QString& caption, bool on, std::function<void(bool)> onToggle, const QString& name)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    auto* label = new AppLabel(caption, AppTheme::sans({.size = 9, .weight = 700, .color = AppTheme::color(AppTheme::faint)}));
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
    auto* toggle = new PillToggle(on, std::move(onToggle));
    toggle->setObjectName(name);
    toggle->setAccessibleName(caption);
    // The alignment keeps the toggle at its own size; without it the layout could stretch it
    // across the column.
    column->addWidget(toggle, 0, Qt::AlignHCenter);
    return box;
}

QWidget* captionValueBox(const QList<std::pair<QString, QString>>& rows)
{
    auto* box = new BorderedBox(14);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(14, 2, 14, 2);
    column->setSpacing(0);
    for (int i = 0; i < rows.size(); ++i) {
        // Lines go only between rows, so three rows get two lines. An empty list gives just the
        // bordered box.
        if (i > 0)
            column->addWidget(hairline());
        auto* line = new QWidget;
        line->setObjectName(QStringLiteral("detailRow"));
        line->setAccessibleName(rows.at(i).first);
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 10, 0, 10);
        // The caption takes all the spare width, which pushes the value to the right edge.
        layout->addWidget(new AppLabel(rows.at(i).first, AppTheme::sans({.size = 13.5, .color = AppTheme::color(AppTheme::muted)})), 1);
        auto* value = new AppLabel(rows.at(i).second, AppTheme::sans({.size = 13.5, .weight = 700}));
        value->setObjectName(QStringLiteral("detailValue"));
        layout->addWidget(value);
        column->addWidget(line);
    }
    return box;
}

QWidget* equalRow(const QList<QWidget*>& widgets, int spacing)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* widget : widgets) {
        // Ignored makes the layout disregard the width each widget would like, so the equal
        // stretch yields equal columns even when one text is longer: 320 px with a spacing of 10
        // gives 155 each to two widgets. The vertical policy is kept. The row becomes the parent
        // of the widgets, none of which may be null.
        widget->setSizePolicy(QSizePolicy::Ignored, widget->sizePolicy().verticalPolicy());
        layout->addWidget(widget, 1);
    }
    return row;
}

}  // namespace finance
