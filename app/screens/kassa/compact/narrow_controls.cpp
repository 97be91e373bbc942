/*
 * Builds the bottom sheets of the narrow layout and its small icon button. Both sheet functions
 * start from the same frame, fill its column from top to bottom and return what showBottomSheet()
 * gives them. In the confirmation the buttons end the sheet through ModalRoute::closeFrom(), with
 * true for confirmed and false for cancelled.
 */
#include "app/screens/kassa/compact/narrow_controls.h"

#include "app/widgets/app_sheet.h"
#include "app/widgets/grab_handle.h"
#include "app/widgets/modal_route.h"
#include "app/widgets/ui.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Hands back two things: the frame, still without a parent, and through `column` the layout the
// caller goes on filling. The handle and the gap under it are already in, so the next widget added
// is the sheet's first own content. `column` is written without a check and must not be null.
QWidget* sheetFrame(const QString& objectName, QVBoxLayout** column)
{
    auto* frame = new QWidget;
    frame->setObjectName(objectName);
    *column = new QVBoxLayout(frame);
    (*column)->setContentsMargins(20, 8, 20, 34);
    (*column)->setSpacing(0);
    (*column)->addWidget(new GrabHandle(QSize(40, 5), frame), 0, Qt::AlignHCenter);
    (*column)->addSpacing(16);
    return frame;
}

}  // namespace

RouteResult showNarrowSheet(QWidget* context, const QString& title, QWidget* body)
{
    QVBoxLayout* column = nullptr;
    QWidget* frame = sheetFrame(QStringLiteral("narrowSheet"), &column);
    frame->setAccessibleName(title);
    auto* titleLabel = new AppLabel(title, AppTheme::serif(700, 20), frame);
    titleLabel->setObjectName(QStringLiteral("sheetTitle"));
    titleLabel->setWordWrap(true);
    column->addWidget(titleLabel);
    column->addSpacing(14);
    // From here the body belongs to the frame, whatever parent it had before, and is destroyed
    // with it.
    body->setParent(frame);
    column->addWidget(body);
    return showBottomSheet(context, frame, AppTheme::color(AppTheme::white));
}

HoverBox* squareIconButton(Icons::Icon icon, const QString& name, std::function<void()> onTap, QWidget* parent)
{
    auto* box = new HoverBox({.fill = AppTheme::color(AppTheme::white), .hoverFill = AppTheme::color(AppTheme::tile),
                              .border = AppTheme::color(AppTheme::line), .borderWidth = 1, .radius = 10},
                             std::move(onTap), parent);
    // The button shows no text, so the name serves both screen readers and the tooltip.
    box->setAccessibleName(name);
    box->setToolTip(name);
    box->setFixedSize(36, 36);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* glyph = new IconLabel(icon, 20, AppTheme::color(AppTheme::ink), box);
    // Otherwise the icon, which covers the middle of the square, could take the press meant for
    // the box.
    glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(glyph, 0, Qt::AlignCenter);
    return box;
}

RouteResult showNarrowConfirm(QWidget* context, const ConfirmSpec& spec, std::function<void()> onConfirm)
{
    QVBoxLayout* column = nullptr;
    QWidget* frame = sheetFrame(QStringLiteral("narrowConfirm"), &column);
    frame->setAccessibleName(spec.title);
    auto* emoji = new AppLabel(spec.emoji, AppTheme::sans({.size = 38}), frame);
    emoji->setFont(AppTheme::emojiFont(38));
    emoji->setAlignment(Qt::AlignCenter);
    column->addWidget(emoji);
    column->addSpacing(8);
    auto* title = new AppLabel(spec.title, AppTheme::serif(700, 20), frame);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    column->addWidget(title);
    column->addSpacing(8);
    auto* text = new AppLabel(spec.text, AppTheme::sans({.size = 14, .color = AppTheme::color(AppTheme::muted)}), frame);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    column->addSpacing(18);
    // Created with an empty handler, because the real one needs the pointer to this very button to
    // find the sheet it should close.
    HoverBox* confirm = dangerBar(spec.confirmLabel, {}, frame);
    confirm->setOnTap([confirm, onConfirm = std::move(onConfirm)] {
        ModalRoute::closeFrom(confirm, true);
        // An empty action is allowed: the button then just closes the sheet with true.
        if (onConfirm)
            onConfirm();
    });
    column->addWidget(confirm);
    column->addSpacing(8);
    HoverBox* cancel = textBox(QStringLiteral("Отмена"), AppTheme::sans({.size = 14.5, .weight = 600}),
                               {.fill = AppTheme::color(AppTheme::white), .hoverFill = AppTheme::color(AppTheme::tile),
                                .border = AppTheme::color(AppTheme::border), .borderWidth = 1},
                               {}, frame);
    cancel->setFixedHeight(48);
    // Set after creation for the same reason as on the confirm button.
    cancel->setOnTap([cancel] { ModalRoute::closeFrom(cancel, false); });
    column->addWidget(cancel);
    return showBottomSheet(context, frame, AppTheme::color(AppTheme::white));
}
