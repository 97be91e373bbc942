#pragma once

#include <QString>
#include <functional>

// A text field's text with its selection (start == end: the caret), before or after an edit.
struct TextEditValue {
    QString text;
    int selectionStart = 0;
    int selectionEnd = 0;
};

// Rewrites each edit of a field as the user types: receives the value before and after the edit
// and returns the value to show (for example, keeping digits only and grouping them).
using InputFormatter = std::function<TextEditValue(const TextEditValue& oldValue, const TextEditValue& newValue)>;
