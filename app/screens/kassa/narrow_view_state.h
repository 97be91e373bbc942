#pragma once

// The view state of the narrow register layout: the tab above the check panel, the catalogue's
// place and search, whether the check panel and the checks dropdown are open, and the halls
// view with its hall. It belongs to the register screen, not to the layout drawn from it, so it
// survives locking and every change of the window's width. Every setter that changes something
// emits changed().

#include <QObject>
#include <QString>
#include <optional>

class NarrowViewState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // 0 the catalogue (tab "Чек"), 1 the client picker (tab "Клиент").
    int leftTab() const { return _leftTab; }
    // None: the catalogue's top level; kOtherCategory: "Прочее"; else a category id.
    const std::optional<qint64>& categoryId() const { return _categoryId; }
    const QString& search() const { return _search; }
    bool searchOpen() const { return _searchOpen; }
    bool panelOpen() const { return _panelOpen; }
    bool checksOpen() const { return _checksOpen; }
    bool hallMode() const { return _hallMode; }
    // 0, or an id that no longer exists, stands for the first hall.
    qint64 hallId() const { return _hallId; }

    void setLeftTab(int tab) { set(_leftTab, tab); }
    void setCategoryId(std::optional<qint64> id) { set(_categoryId, id); }
    void setSearch(const QString& text) { set(_search, text); }
    void setSearchOpen(bool open) { set(_searchOpen, open); }
    void setPanelOpen(bool open) { set(_panelOpen, open); }
    void setChecksOpen(bool open) { set(_checksOpen, open); }
    void setHallMode(bool on) { set(_hallMode, on); }
    void setHallId(qint64 id) { set(_hallId, id); }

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

    int _leftTab = 0;
    std::optional<qint64> _categoryId;
    QString _search;
    bool _searchOpen = false;
    bool _panelOpen = false;
    bool _checksOpen = false;
    bool _hallMode = true;
    qint64 _hallId = 0;
};
