#pragma once

// The view state of one desktop register: besides what both layouts keep, the line just added.
// It lives as long as the desktop; a new desktop (after an unlock, or after the window was
// narrowed and widened) starts from the defaults, in the halls view.

#include "app/screens/kassa/register_view_state.h"

#include <QString>
#include <optional>

class KassaDesktopView : public RegisterViewState {
    Q_OBJECT
public:
    using RegisterViewState::RegisterViewState;

    // The line highlighted for a moment after an add (by its id).
    const std::optional<QString>& flashedLine() const { return _flashed; }
    void setFlashedLine(std::optional<QString> lineId) { set(_flashed, std::move(lineId)); }

private:
    std::optional<QString> _flashed;
};
