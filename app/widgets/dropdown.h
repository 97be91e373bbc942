#pragma once

// A single choice among texts: a white box with a 1 px border, rounded 10, the shown text in sans
// 13 and a down arrow. It shows the given value when it is one of the options, otherwise the first
// option; picking an entry passes its text to the handler (an empty text is ignored). The owner
// keeps the value and redraws.

#include <QComboBox>
#include <QStringList>
#include <functional>

class Dropdown : public QComboBox {
    Q_OBJECT
public:
    Dropdown(const QStringList& options, const QString& value, std::function<void(const QString&)> onPick,
             int height = 42, QWidget* parent = nullptr);

    // What the box shows for a value: the value when it is an option, else the first option
    // (empty when there is none).
    static QString shownValue(const QStringList& options, const QString& value);

    // Picks the entry with this text as a user would (tests); false when there is none.
    bool pick(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
};
