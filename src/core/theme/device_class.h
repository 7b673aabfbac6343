#pragma once

#include <QSizeF>
#include <QtGlobal>

namespace orv {

// Device classes, used twice: by the style rules (which see this client as
// desktop always) and by the layout test below.
enum class DeviceClass { mobile, tablet, desktop };

// True on the desktop operating systems; the program is a desktop client.
constexpr bool isDesktopPlatform() {
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS) || defined(Q_OS_LINUX)
    return true;
#else
    return false;
#endif
}

// Desktop for a desktop layout; otherwise tablet when the screen's shorter
// side is at least 600 logical pixels, else mobile.
constexpr DeviceClass layoutDeviceClass(bool desktopLayout, QSizeF screen) {
    if (desktopLayout)
        return DeviceClass::desktop;
    const double shorter = screen.width() < screen.height() ? screen.width() : screen.height();
    return shorter >= 600 ? DeviceClass::tablet : DeviceClass::mobile;
}

} // namespace orv
