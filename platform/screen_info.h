#pragma once

#include <QRect>

// Screen information; registered for completeness, the application does not rely on it.
class ScreenInfo {
public:
    static constexpr const char* kServiceName = "screen_info";
    virtual ~ScreenInfo() = default;
    virtual QRect availableGeometry() const = 0;
    virtual qreal devicePixelRatio() const = 0;
};
