#pragma once

// The view state of the narrow register layout: besides what both layouts keep, the catalogue's
// place and search and whether the check panel is open. It belongs to the register screen, not to
// the layout drawn from it, so it survives locking and every change of the window's width.

#include "app/screens/kassa/register_view_state.h"

#include <QString>
#include <optional>

class NarrowViewState : public RegisterViewState {
    Q_OBJECT
public:
    using RegisterViewState::RegisterViewState;

    // None: the catalogue's top level; kOtherCategory: "Прочее"; else a category id.
    const std::optional<qint64>& categoryId() const { return _categoryId; }
    const QString& search() const { return _search; }
    bool searchOpen() const { return _searchOpen; }
    bool panelOpen() const { return _panelOpen; }

    void setCategoryId(std::optional<qint64> id) { set(_categoryId, id); }
    void setSearch(const QString& text) { set(_search, text); }
    void setSearchOpen(bool open) { set(_searchOpen, open); }
    void setPanelOpen(bool open) { set(_panelOpen, open); }

private:
    std::optional<qint64> _categoryId;
    QString _search;
    bool _searchOpen = false;
    bool _panelOpen = false;
};
