/*
 * Answers a widget's questions about layout, texts, theme and styles by asking
 * UiContext::current() on each call; no answer is stored here. Text and button styles are built
 * from theme() and the class from DeviceClassX::deviceClass(), while iconButtonSize() goes by the
 * layout class of the widget's screen. bindUi() repeats such queries when the context reports a
 * change.
 */
#include "core/theme/ui/build_context.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "core/theme/ui/ui_context.h"

namespace orv {

bool BuildContextX::isDesktopLayout(const QWidget*) {
    const UiContext* ctx = UiContext::current();
    return !ctx || orv::isDesktopLayout(ctx->deviceType());
}

DeviceClass BuildContextX::deviceClass(const QWidget* widget) {
    // A null widget is measured by the primary screen; with no screen at all the size stays
    // invalid (-1 by -1).
    const QScreen* screen = widget ? widget->screen() : QGuiApplication::primaryScreen();
    const QSizeF size = screen ? QSizeF(screen->size()) : QSizeF();
    return layoutDeviceClass(isDesktopLayout(widget), size);
}

const AppLocalizations& BuildContextX::l10n(const QWidget*) {
    const UiContext* ctx = UiContext::current();
    return ctx ? ctx->l10n() : AppLocalizations::german();
}

const AppThemeData& BuildContextX::theme(const QWidget*) {
    const UiContext* ctx = UiContext::current();
    return ctx ? ctx->theme() : buildLightTheme();
}

TextStyle BuildContextX::textStyle(const QWidget* widget, UITextRole role, UIRegion region) {
    return OrvantaTextStylesX::textStyle(theme(widget).textTheme, role, region, DeviceClassX::deviceClass());
}

ButtonStyle BuildContextX::filledButtonStyle(const QWidget* widget, UIRegion region) {
    return OrvantaButtonStylesX::filledButtonStyle(theme(widget).textTheme, region,
                                                   DeviceClassX::deviceClass());
}

ButtonStyle BuildContextX::outlinedButtonStyle(const QWidget* widget, UIRegion region) {
    return OrvantaButtonStylesX::outlinedButtonStyle(theme(widget).textTheme, region,
                                                     DeviceClassX::deviceClass());
}

ButtonStyle BuildContextX::textButtonStyle(const QWidget* widget, UIRegion region) {
    return OrvantaButtonStylesX::textButtonStyle(theme(widget).textTheme, region,
                                                 DeviceClassX::deviceClass());
}

int BuildContextX::iconButtonSize(const QWidget* widget) {
    return OrvantaButtonStylesX::iconButtonSize(deviceClass(widget));
}

void bindUi(QWidget* widget, std::function<void()> apply) {
    // This run must come before std::move gives apply away. With no context at this moment nothing
    // is connected, so apply runs just this once.
    apply();
    if (UiContext* ctx = UiContext::current())
        QObject::connect(ctx, &UiContext::changed, widget, std::move(apply));
}

} // namespace orv
