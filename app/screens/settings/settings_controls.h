#pragma once

// The small controls the settings page's cards are built from: the card with its title, a
// switch row, a one-line field, a select, chips with a caption, a label–value row, the link row
// of the administrator password, the "＋" link and the save button.

#include <QString>
#include <QStringList>
#include <functional>

class PillToggle;
class PrimaryButton;
class QLineEdit;
class QVBoxLayout;
class QWidget;

// A white card (radius 16, thin border, 14 px inside) with the title in bold 14.5 and its rows
// 10 px apart; the rows go into `rows`.
QWidget* settingsCard(const QString& title, QVBoxLayout*& rows);

// The label (13, medium), an optional grey second line (11) and, 10 px to the right, a pill
// switch showing `on`; a tap on the switch calls `onTap` with the wanted value. The switch is
// named after the label.
QWidget* toggleRow(const QString& label, bool on, std::function<void(bool wanted)> onTap, const QString& sub = {},
                   PillToggle** toggle = nullptr);

// A pill switch showing `on` that slides to the wanted value on a tap and passes it to `onTap`.
PillToggle* pillSwitch(bool on, std::function<void(bool wanted)> onTap, QWidget* parent = nullptr);

// Two widgets on one line, 8 px apart, aligned at the bottom; a side with a width above 0 keeps
// it, the others share the rest.
QWidget* sideBySide(QWidget* left, QWidget* right, int leftWidth = 0, int rightWidth = 0);

struct SettingsFieldOptions {
    Qt::Alignment align = Qt::AlignLeft;
    qreal fontSize = 13.5;
    int height = 42;
    QString hint{};
};
// A one-line white field with a thin border (accent while focused), no limits or checks;
// `onEdited` runs after every edit.
QLineEdit* settingsField(const QString& text, std::function<void(const QString&)> onEdited,
                         const SettingsFieldOptions& options = {});

// A drop-down of the choices showing `value`; a choice calls `onPick`.
QWidget* selectField(const QStringList& choices, const QString& value, std::function<void(const QString&)> onPick,
                     qreal fontSize = 13);

// A caption (6 px above the chips) and the choices as wrapping chips; the chip equal to `value`
// is selected, a tap selects it and calls `onPick`.
QWidget* labeledChips(const QString& caption, const QStringList& choices, const QString& value,
                      std::function<void(const QString&)> onPick);

// The grey label at the left and the value at the right (dark semi-bold when `rightBold`).
QWidget* staticRow(const QString& label, const QString& value, bool rightBold = false);

// The accent "＋" and the label; the whole link takes the tap.
QWidget* addLink(const QString& label, std::function<void()> onTap);

// The full-width 42 px "Сохранить" of a card.
PrimaryButton* settingsSaveButton(std::function<void()> onTap);

// A grey small note that wraps.
QWidget* settingsNote(const QString& text);
