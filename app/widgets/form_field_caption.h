#pragma once

// The caption above a form field on the back-office pages: the text in upper case, sans 10.5
// bold, hint grey, letter spacing 0.5, with 5 px below it.

#include <QString>

class QWidget;

QWidget* formFieldCaption(const QString& text, QWidget* parent = nullptr);

// The caption over the field, in one box; the field takes the caption as its accessible name
// unless it has one.
QWidget* captioned(const QString& caption, QWidget* field);
