/*
 * Picks the desktop or the narrow frame of a register form by one RegisterLayout value. Pass the
 * same value to formBody() and showForm(): the first sets the name and spacing, the second the
 * kind of window, and neither checks the other.
 */
#include "app/screens/kassa/register_forms.h"

#include "app/screens/kassa/compact/narrow_controls.h"
#include "app/widgets/ui.h"

#include <QTimer>
#include <QVBoxLayout>

QWidget* formBody(RegisterLayout layout, const QString& name, int desktopSpacing)
{
    const bool desktop = layout == RegisterLayout::Desktop;
    auto* body = new QWidget;
    body->setObjectName(name + (desktop ? QStringLiteral("Dialog") : QStringLiteral("Sheet")));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(desktop ? desktopSpacing : 12);
    return body;
}

QVBoxLayout* formColumn(QWidget* body)
{
    // The cast is unchecked, so pass only a widget from formBody(), whose layout is known to be a
    // QVBoxLayout.
    return static_cast<QVBoxLayout*>(body->layout());
}

RouteResult showForm(RegisterLayout layout, QWidget* context, const QString& title, QWidget* body)
{
    if (layout == RegisterLayout::Desktop)
        return showDesktopDialog(context, title, body);
    return showNarrowSheet(context, title, body);
}

RouteResult showFormConfirm(RegisterLayout layout, QWidget* context, const ConfirmSpec& spec, std::function<void()> onConfirm)
{
    if (layout == RegisterLayout::Desktop)
        return showDesktopConfirm(context, spec, std::move(onConfirm));
    return showNarrowConfirm(context, spec, std::move(onConfirm));
}

AppLabel* formCaption(const QString& text, QWidget* parent)
{
    auto* label = new AppLabel(text, AppTheme::sans({.size = 13, .weight = 600, .color = AppTheme::color(AppTheme::muted)}), parent);
    label->setWordWrap(true);
    return label;
}

PrimaryButton* formButton(const QString& label, std::function<void()> onTap, QWidget* parent)
{
    auto* button = new PrimaryButton(label, std::move(onTap), parent);
    button->setFullWidth(true);
    return button;
}

void focusSoon(QWidget* field)
{
    // The zero timer waits for the event loop, so this can be called before showForm(). With the
    // field as context, the call is dropped if the field is deleted first.
    QTimer::singleShot(0, field, [field] { field->setFocus(Qt::OtherFocusReason); });
}
