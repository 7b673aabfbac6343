/*
 * Chooses one of the theme's text styles from a text's role, its region and the device class.
 * textStyle() branches on the role, while the button builders go straight to labelStyle(), so a
 * button's text matches plain label text of the same region. The functions keep no state and
 * return copies, so they can be called in any order. Some rules test for desktop and others for
 * mobile, so a tablet sides with mobile in the former and with desktop in the latter.
 */
#include "core/theme/text_styles.h"

namespace orv {

namespace {

using X = OrvantaTextThemeX;

} // namespace

TextStyle OrvantaTextStylesX::textStyle(const AppTextTheme& t, UITextRole role, UIRegion region,
                                        DeviceClass device) {
    switch (role) {
    case UITextRole::label:
        return labelStyle(t, region, device);
    case UITextRole::body:
        return bodyStyle(t, region, device);
    case UITextRole::title:
        return titleStyle(t, region, device);
    case UITextRole::headline:
        return headlineStyle(t, region, device);
    case UITextRole::display:
        break;
    }
    // The display role leaves the switch and lands here, which also gives the function a return
    // value on the path after the switch.
    return displayStyle(t, region, device);
}

TextStyle OrvantaTextStylesX::labelStyle(const AppTextTheme& t, UIRegion region, DeviceClass device) {
    // Only the sidebar asks for desktop; elsewhere only mobile differs, so a
    // tablet gets the desktop style except in the sidebar.
    if (region == UIRegion::sidebar)
        return device == DeviceClass::desktop ? X::labelXxs(t) : t.labelMedium;
    // The sidebar has already returned, so from here on tablet and desktop are treated alike.
    const bool mobile = device == DeviceClass::mobile;
    switch (region) {
    case UIRegion::tab:
    case UIRegion::titleBar:
    case UIRegion::contextMenu:
        return mobile ? t.labelMedium : t.labelSmall;
    case UIRegion::toolbar:
    case UIRegion::dialog:
        return mobile ? t.labelLarge : t.labelMedium;
    case UIRegion::treeView:
    case UIRegion::resultView:
        return mobile ? t.labelMedium : X::labelXs(t);
    // These regions use one label size on every device. The sidebar is listed only to complete the
    // switch.
    case UIRegion::content:
    case UIRegion::search:
    case UIRegion::snackbar:
    case UIRegion::sidebar:
        break;
    }
    return t.labelMedium;
}

TextStyle OrvantaTextStylesX::bodyStyle(const AppTextTheme& t, UIRegion region, DeviceClass device) {
    // Dense sizes apply to desktop alone: with the theme's scale a tree row gets 11 px and a tab
    // 12 px, while a tablet or phone gets the 14 px bodyMedium in both.
    if (device == DeviceClass::desktop) {
        if (region == UIRegion::treeView || region == UIRegion::resultView)
            return X::bodyXs(t);
        if (region == UIRegion::tab)
            return t.bodySmall;
    }
    return t.bodyMedium;
}

TextStyle OrvantaTextStylesX::titleStyle(const AppTextTheme& t, UIRegion region, DeviceClass device) {
    const bool desktop = device == DeviceClass::desktop;
    switch (region) {
    case UIRegion::treeView:
    case UIRegion::resultView:
        return desktop ? X::titleXs(t) : t.bodyMedium;
    // Both choices are 14 px with 20 px lines in the theme's scale; they differ in weight (500 on
    // desktop, 400 elsewhere) and letter spacing.
    case UIRegion::contextMenu:
        return desktop ? t.titleSmall : t.bodyMedium;
    case UIRegion::content:
        return desktop ? t.titleSmall : t.titleMedium;
    case UIRegion::toolbar:
    case UIRegion::dialog:
        // These two test for mobile: a tablet gets the desktop style.
        return device == DeviceClass::mobile ? t.titleLarge : t.titleMedium;
    default:
        return t.titleMedium;
    }
}

TextStyle OrvantaTextStylesX::headlineStyle(const AppTextTheme& t, UIRegion region, DeviceClass device) {
    const bool desktop = device == DeviceClass::desktop;
    switch (region) {
    // These regions sit one step below the rest: 24 px instead of 28 on desktop, 28 instead of 32
    // elsewhere.
    case UIRegion::toolbar:
    case UIRegion::treeView:
    case UIRegion::sidebar:
    case UIRegion::titleBar:
        return desktop ? t.headlineSmall : t.headlineMedium;
    default:
        return desktop ? t.headlineMedium : t.headlineLarge;
    }
}

TextStyle OrvantaTextStylesX::displayStyle(const AppTextTheme& t, UIRegion region, DeviceClass device) {
    switch (region) {
    // Display sizes are too large here, so the headline rules decide. On desktop a toolbar then
    // gets headlineSmall, but a context menu or snackbar, which headlineStyle() does not list,
    // gets headlineMedium.
    case UIRegion::toolbar:
    case UIRegion::treeView:
    case UIRegion::contextMenu:
    case UIRegion::snackbar:
        return headlineStyle(t, region, device);
    default:
        return device == DeviceClass::desktop ? t.displaySmall : t.displayMedium;
    }
}

// The label style is resolved and copied in here; the result does not remember its region or
// device, so a change of either needs a new ButtonStyle.
ButtonStyle OrvantaButtonStylesX::filledButtonStyle(const AppTextTheme& t, UIRegion region,
                                                    DeviceClass device) {
    return ButtonStyle{ButtonKind::filled, OrvantaTextStylesX::labelStyle(t, region, device)};
}

ButtonStyle OrvantaButtonStylesX::outlinedButtonStyle(const AppTextTheme& t, UIRegion region,
                                                      DeviceClass device) {
    return ButtonStyle{ButtonKind::outlined, OrvantaTextStylesX::labelStyle(t, region, device)};
}

ButtonStyle OrvantaButtonStylesX::textButtonStyle(const AppTextTheme& t, UIRegion region,
                                                  DeviceClass device) {
    return ButtonStyle{ButtonKind::text, OrvantaTextStylesX::labelStyle(t, region, device)};
}

} // namespace orv
