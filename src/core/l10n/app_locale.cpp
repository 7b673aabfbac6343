/*
 * Provides the chosen language, the system locale and the texts that follow from both. A new
 * choice resolves the texts again, and listeners hear of it only when the result differs.
 */
#include "core/l10n/app_locale.h"

#include "core/scope/app_scope.h"

namespace orv {

const Provider<AppLocale> appLocaleProvider{QStringLiteral("appLocaleProvider"),
                                            [](AppScope&) { return std::make_unique<AppLocale>(); }};

const Provider<QLocale> systemLocaleProvider{QStringLiteral("systemLocaleProvider"), [](AppScope&) {
                                                 return std::make_unique<QLocale>(QLocale::system());
                                             }};

const Provider<AppLocalizationsHolder> appLocalizationsProvider{
    QStringLiteral("appLocalizationsProvider"), [](AppScope& scope) {
        return std::make_unique<AppLocalizationsHolder>(scope.read(appLocaleProvider),
                                                        scope.read(systemLocaleProvider));
    }};

AppLocalizationsHolder::AppLocalizationsHolder(AppLocale& chosen, QLocale system, QObject* parent)
    : StateHolder(parent), m_chosen(chosen), m_system(std::move(system)),
      m_current(&resolveAppLocalizations(chosen.state(), m_system)) {
    // AppLocale was made before this holder and so outlives it in the scope.
    connect(&m_chosen, &StateHolder::changed, this, &AppLocalizationsHolder::update);
}

void AppLocalizationsHolder::update() {
    const AppLocalizations* next = &resolveAppLocalizations(m_chosen.state(), m_system);
    // Each language has one shared text object, so comparing addresses is enough. On a German
    // system, going from no choice to German resolves to the same object and emits nothing.
    if (next == m_current)
        return;
    m_current = next;
    emit changed();
}

} // namespace orv
