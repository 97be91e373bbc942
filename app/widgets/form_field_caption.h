#pragma once

// The caption above a form field on the back-office pages: the text in upper case, sans 10.5
// bold, hint grey, letter spacing 0.5, with 5 px below it.

#include <QString>

class LabeledField;
class QWidget;

QWidget* formFieldCaption(const QString& text, QWidget* parent = nullptr);

// The caption over the field, in one box; the field takes the caption as its accessible name
// unless it has one.
QWidget* captioned(const QString& caption, QWidget* field);

// A kit text field under the back-office caption instead of its own (the field's caption hides),
// so a form that mixes fields and other controls captions them all alike.
QWidget* captioned(const QString& caption, LabeledField* field);

// The height of a kit text field's box (without its caption): what a control beside it takes,
// so the two share their top and bottom.
int fieldBoxHeight(const LabeledField* field);
