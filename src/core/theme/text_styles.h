#pragma once

#include "core/theme/app_theme.h"
#include "core/theme/device_class.h"

namespace orv {

// What a text is.
enum class UITextRole { label, body, title, headline, display };

// Where a text or button stands.
enum class UIRegion {
    content,
    tab,
    toolbar,
    titleBar,
    treeView,
    resultView,
    dialog,
    sidebar,
    search,
    contextMenu,
    snackbar,
};

// Width limit of the responsive box: 320, 480, 720.
enum class ResponsiveSize { small, medium, large };
constexpr int responsiveWidth(ResponsiveSize s) {
    return s == ResponsiveSize::small ? 320 : (s == ResponsiveSize::medium ? 480 : 720);
}

// Kind of the leading part of a list row.
enum class AppLeadingKind { none, icon, custom };

// Views never choose font sizes: every text asks for its role and region.
//
//     TextStyle s = OrvantaTextStylesX::textStyle(theme.textTheme, UITextRole::label, UIRegion::sidebar);
//
// Widgets use the overloads in core/theme/ui/build_context.h, which take
// the theme and the device class of the widget's UI context.
class OrvantaTextStylesX {
public:
    static TextStyle textStyle(const AppTextTheme& theme, UITextRole role, UIRegion region,
                               DeviceClass device = DeviceClass::desktop);

    static TextStyle labelStyle(const AppTextTheme& t, UIRegion region, DeviceClass device);
    static TextStyle bodyStyle(const AppTextTheme& t, UIRegion region, DeviceClass device);
    static TextStyle titleStyle(const AppTextTheme& t, UIRegion region, DeviceClass device);
    static TextStyle headlineStyle(const AppTextTheme& t, UIRegion region, DeviceClass device);
    static TextStyle displayStyle(const AppTextTheme& t, UIRegion region, DeviceClass device);
};

// A button's look: its kind (shape and colours from the theme's component
// settings) and the label style of its region.
struct ButtonStyle {
    ButtonKind kind = ButtonKind::filled;
    TextStyle labelStyle{};

    bool operator==(const ButtonStyle&) const = default;
};

class OrvantaButtonStylesX {
public:
    static ButtonStyle filledButtonStyle(const AppTextTheme& t, UIRegion region,
                                         DeviceClass device = DeviceClass::desktop);
    static ButtonStyle outlinedButtonStyle(const AppTextTheme& t, UIRegion region,
                                           DeviceClass device = DeviceClass::desktop);
    static ButtonStyle textButtonStyle(const AppTextTheme& t, UIRegion region,
                                       DeviceClass device = DeviceClass::desktop);

    // Icon size of icon buttons: 18 for the desktop layout class, else 20.
    static constexpr int iconButtonSize(DeviceClass layoutClass) {
        return layoutClass == DeviceClass::desktop ? 18 : 20;
    }
};

// The device class of the style rules: this client is always desktop.
class DeviceClassX {
public:
    static constexpr DeviceClass deviceClass() { return DeviceClass::desktop; }
};

} // namespace orv
