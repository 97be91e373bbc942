#pragma once

// What both register layouts keep about their view: whether the halls view shows and which hall,
// the tab above the check ("Чек" or "Клиент") and whether the checks dropdown is open. Each
// layout's own view state adds what only it has. Every setter that changes something emits
// changed().

#include <QObject>
#include <utility>

class RegisterViewState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool hallMode() const { return _hallMode; }
    // 0, or an id that no longer exists, stands for the first hall.
    qint64 hallId() const { return _hallId; }
    // 0 the check, 1 the client picker.
    int leftTab() const { return _leftTab; }
    bool checksOpen() const { return _checksOpen; }

    void setHallMode(bool on) { set(_hallMode, on); }
    void setHallId(qint64 id) { set(_hallId, id); }
    void setLeftTab(int tab) { set(_leftTab, tab); }
    void setChecksOpen(bool open) { set(_checksOpen, open); }

signals:
    void changed();

protected:
    template <class T>
    void set(T& field, T value)
    {
        if (field == value)
            return;
        field = std::move(value);
        emit changed();
    }

private:
    bool _hallMode = true;
    qint64 _hallId = 0;
    int _leftTab = 0;
    bool _checksOpen = false;
};
