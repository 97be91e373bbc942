/*
 * Stacks a small upper-case caption over a field in a plain box, and measures a kit field so that
 * a control beside it can match its height.
 */
#include "app/widgets/form_field_caption.h"

#include "app/widgets/ui.h"

#include <QLineEdit>
#include <QVBoxLayout>

QWidget* formFieldCaption(const QString& text, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 5);
    column->setSpacing(0);
    auto* label = new AppLabel(text.toUpper(),
                               AppTheme::sans({.size = 10.5, .weight = 700, .color = AppTheme::color(AppTheme::faint),
                                               .letterSpacing = 0.5}),
                               box);
    label->setObjectName(QStringLiteral("caption"));
    column->addWidget(label);
    return box;
}

QWidget* captioned(const QString& caption, QWidget* field)
{
    // The box starts without a parent, so the caller places it; the layout makes the field its
    // child.
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(formFieldCaption(caption));
    column->addWidget(field);
    if (field->accessibleName().isEmpty())
        field->setAccessibleName(caption);  // screen readers (and tests) find the field by its caption
    return box;
}

QWidget* captioned(const QString& caption, LabeledField* field)
{
    field->caption()->hide();
    // The cast selects the QWidget overload; without it this function would call itself without
    // end.
    return captioned(caption, static_cast<QWidget*>(field));
}

int fieldBoxHeight(const LabeledField* field)
{
    const QWidget* editor = field->lineEdit();
    // The editor's parent is measured as the box, which leaves the caption out; with no editor the
    // whole field's hint is used.
    return editor ? editor->parentWidget()->sizeHint().height() : field->sizeHint().height();
}
