#pragma once

// Whole-number totals under fixed keys that keep their order (weekdays, tenders, the day's
// figures). Keys are never added or removed after construction; values are overwritten.

#include "app/models.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

class OrderedTotals {
public:
    OrderedTotals() = default;
    explicit OrderedTotals(const QStringList& keys)
    {
        for (const QString& key : keys)
            _entries.append({key, 0});
    }

    qint64 value(const QString& key) const
    {
        for (const auto& entry : _entries)
            if (entry.first == key)
                return entry.second;
        return 0;
    }
    // Only for a known key; an unknown key changes nothing.
    void set(const QString& key, qint64 value)
    {
        for (auto& entry : _entries)
            if (entry.first == key)
                entry.second = value;
    }
    void add(const QString& key, qint64 delta) { set(key, saturatingAdd(value(key), delta)); }
    void zero()
    {
        for (auto& entry : _entries)
            entry.second = 0;
    }
    QStringList keys() const
    {
        QStringList out;
        for (const auto& entry : _entries)
            out.append(entry.first);
        return out;
    }
    const QList<std::pair<QString, qint64>>& entries() const { return _entries; }

private:
    QList<std::pair<QString, qint64>> _entries;
};
