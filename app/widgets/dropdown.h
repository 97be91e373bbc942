#pragma once

// A single choice among texts: a white box with a 1 px border, rounded 10, the shown text in sans
// 13 and a down arrow. What the box shows is the value its owner keeps and saves: a kept value that
// is no longer among the options (a category deleted, a supplier renamed elsewhere) is shown as
// itself, marked "нет в списке" in the danger colour, and cannot be picked again once another
// option is chosen. Picking an entry passes its text to the handler (an empty text is ignored).
// The owner keeps the value and redraws.

#include <QComboBox>
#include <QStringList>
#include <functional>

class Dropdown : public QComboBox {
    Q_OBJECT
public:
    Dropdown(const QStringList& options, const QString& value, std::function<void(const QString&)> onPick,
             int height = 42, QWidget* parent = nullptr);

    // What the box shows for a value: the value when it is an option, the marked value when it is
    // not, and nothing when there are no options at all.
    static QString shownValue(const QStringList& options, const QString& value);

    // How a kept value that is not among the options is shown: "X — нет в списке", or "Не выбрано"
    // for none.
    static QString missingValueLabel(const QString& value);

    // Whether the kept value is missing from the options (and shown marked).
    bool showsMissingValue() const { return missing_; }

    // Picks the entry with this text as a user would (tests); false when there is none.
    bool pick(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool missing_ = false;
};
