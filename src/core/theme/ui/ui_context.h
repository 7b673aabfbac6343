#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QPointer>

#include "core/l10n/app_localizations.h"
#include "core/theme/app_theme.h"
#include "core/theme/device_type.h"
#include "core/theme/theme_controller.h"

namespace orv {

class AppScope;
class FormWheelGuard;
class ResettableProviderScope;

// The language and theme the widgets show. It follows the chosen language
// (AppLocale) and the theme mode (ThemeController) of the current
// dependency scope, and a new scope after sign-out, which starts again with
// the system language and theme. With applyToApplication it owns the
// application's look and feel: Fusion style, fonts, palette and style
// sheet, Qt's own texts (file dialogs, standard buttons) in the chosen
// language, and the wheel rule of FormWheelGuard.
//
// The frame makes one for the life of the program. Widgets reach it through
// BuildContextX (build_context.h) and follow its changes with bindUi().
// On a language change every top-level widget gets a QEvent::LanguageChange
// (which Qt passes on to all children), so changeEvent() works as well.
class UiContext : public QObject {
    Q_OBJECT

public:
    struct Options {
        bool applyToApplication = true;
        // The platform's light or dark preference for ThemeMode::system;
        // by default read from the platform palette at construction.
        std::optional<Brightness> systemBrightness{};
    };

    explicit UiContext(ResettableProviderScope& scopes, Options options, QObject* parent = nullptr);
    explicit UiContext(ResettableProviderScope& scopes, QObject* parent = nullptr)
        : UiContext(scopes, Options{}, parent) {}
    ~UiContext() override;

    const AppLocalizations& l10n() const { return *m_l10n; }
    const AppThemeData& theme() const { return *m_theme; }
    ThemeMode themeMode() const { return m_mode; }
    Brightness brightness() const { return m_theme->brightness; }
    // The device type of the current scope (deviceTypeProvider).
    DeviceType deviceType() const;

    // The context the widgets use: the most recent live one, or none.
    static UiContext* current();

signals:
    void localeChanged();
    void themeChanged();
    // After either of the above.
    void changed();

private:
    void follow(AppScope& scope);
    void refresh();
    void applyTheme();

    ResettableProviderScope& m_scopes;
    Options m_options;
    Brightness m_systemBrightness = Brightness::light;
    const AppLocalizations* m_l10n = nullptr;
    const AppThemeData* m_theme = nullptr;
    ThemeMode m_mode = ThemeMode::system;
    QPointer<UiContext> m_previous;
    class QtTexts;
    std::unique_ptr<QtTexts> m_qtTexts;
    FormWheelGuard* m_wheelGuard = nullptr;
};

} // namespace orv
