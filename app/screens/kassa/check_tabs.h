#pragma once

// The two tabs above a register's check, "Чек" and "Клиент", on a rounded track; the client tab
// shows a green "✓" while the check has a client. Each layout gives its own look.

#include "app/screens/kassa/kassa_desktop_controls.h"

#include <QColor>
#include <QString>
#include <functional>

class QWidget;

struct CheckTabsLook {
    QString trackName;  // object name of the track
    QString tabName;    // object name of each tab
    QColor track;
    HoverLook selected;
    HoverLook other;
    QColor selectedText;
    QColor otherText;
    int height = 34;
};

// A tab carries its label as text and accessible name and "selected" as property; a tap calls
// `choose` with its index (0 "Чек", 1 "Клиент").
QWidget* checkTabs(const CheckTabsLook& look, int selected, bool hasClient, std::function<void(int index)> choose);
