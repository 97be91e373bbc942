#pragma once

// The view state of one desktop register: which view shows, the hall chosen, the tab of the
// check panel, the checks dropdown and the line just added. It lives as long as the desktop; a
// new desktop (after an unlock, or after the window was narrowed and widened) starts from these
// defaults, in the halls view. Every setter that changes something emits changed().

#include <QObject>
#include <QString>
#include <optional>

class KassaDesktopView : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool hallMode() const { return _hallMode; }
    qint64 hallId() const { return _hallId; }
    int leftTab() const { return _leftTab; }
    bool checksOpen() const { return _checksOpen; }
    // The line highlighted for a moment after an add (by its id).
    const std::optional<QString>& flashedLine() const { return _flashed; }

    void setHallMode(bool on) { set(_hallMode, on); }
    void setHallId(qint64 id) { set(_hallId, id); }
    void setLeftTab(int tab) { set(_leftTab, tab); }
    void setChecksOpen(bool open) { set(_checksOpen, open); }
    void setFlashedLine(std::optional<QString> lineId) { set(_flashed, std::move(lineId)); }

signals:
    void changed();

private:
    template <class T>
    void set(T& field, T value)
    {
        if (field == value)
            return;
        field = std::move(value);
        emit changed();
    }

    bool _hallMode = true;
    qint64 _hallId = 0;
    int _leftTab = 0;
    bool _checksOpen = false;
    std::optional<QString> _flashed;
};
