#pragma once

// The open checks of one register with the active one and the number of the next new check.
// The list is never left empty by the register's operations.

#include "app/register/check_doc.h"

#include <QList>
#include <algorithm>

struct OpenCheckList {
    QList<CheckDoc> checks;
    int activeIndex = 0;
    qint64 nextCheckNumber = 2;

    // Position of the check with that id, or -1.
    int indexOf(CheckId id) const
    {
        for (int i = 0; i < checks.size(); ++i)
            if (checks[i].id() == id)
                return i;
        return -1;
    }
    CheckDoc* find(CheckId id)
    {
        const int index = indexOf(id);
        return index < 0 ? nullptr : &checks[index];
    }
    // The index clamped into the list (0 for an empty list).
    void clampActive() { activeIndex = checks.isEmpty() ? 0 : std::clamp(activeIndex, 0, int(checks.size()) - 1); }
};
