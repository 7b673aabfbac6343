#pragma once

#include "core/scope/provider.h"
#include "core/scope/state_holder.h"

namespace orv {

// System follows the platform's light or dark preference.
enum class ThemeMode { system, light, dark };

// The theme mode of this signed-in life: system at start and after every
// sign-out (memory only). The title bar's theme button switches it.
class ThemeController : public Notifier<ThemeMode> {
public:
    explicit ThemeController(QObject* parent = nullptr) : Notifier(ThemeMode::system, parent) {}

    void setDark() { setMode(ThemeMode::dark); }
    void setLight() { setMode(ThemeMode::light); }

private:
    void setMode(ThemeMode mode) {
        if (mode != state())
            setState(mode);
    }
};

extern const Provider<ThemeController> themeControllerProvider;

} // namespace orv
