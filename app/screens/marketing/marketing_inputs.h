#pragma once

// The small controls of the marketing screen's tabs: one-line inputs that can show an error, the
// radio row, a captioned input and a card with a title; and the field being typed in, found again
// after the tab is drawn anew.

#include <QString>
#include <functional>

class AppCard;
class QLineEdit;
class QVBoxLayout;
class QWidget;

struct MarketingInputOptions {
    QString hint{};
    Qt::Alignment align = Qt::AlignLeft;
    bool numeric = false;
    int height = 42;
};

// A one-line field with white fill and a thin border (accent while focused) holding `text`;
// every change is passed to `onChange`.
QLineEdit* marketingInput(const QString& text, std::function<void(const QString&)> onChange,
                          const MarketingInputOptions& options = {}, QWidget* parent = nullptr);
// Draws the field's border red (an error) or as usual.
void setInputError(QLineEdit* input, bool error);

// A caption (upper-cased; none when empty) above the field, and under it the error text when
// there is one.
QWidget* captionedInput(const QString& caption, QLineEdit* input, const QString& error = {}, QWidget* parent = nullptr);

// A circular mark and a bold label; the whole row is one button.
QWidget* radioRow(bool selected, const QString& label, std::function<void()> onTap, QWidget* parent = nullptr);

// A white card whose column starts with the title (when given); returns the card, the column
// through `column`.
AppCard* titledCard(const QString& title, QVBoxLayout*& column, QWidget* parent = nullptr);

// The field being typed in under a root, to be found again in content drawn anew: by its object
// name and its place among the fields of that name, with its cursor and selection.
struct FocusedField {
    QString name;
    int nth = -1;  // none
    int cursor = 0;
    int selectionStart = -1;
    int selectionLength = 0;

    static FocusedField of(QWidget* root);
    void restoreIn(QWidget* root) const;
};
