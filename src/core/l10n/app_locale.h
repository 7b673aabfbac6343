#pragma once

#include <optional>

#include <QLocale>

#include "core/l10n/app_localizations.h"
#include "core/scope/provider.h"
#include "core/scope/state_holder.h"

namespace orv {

// The language the user chose in the account menu, or none to follow the
// system language. Lives in the dependency scope only: every start and
// every sign-out begins with none.
class AppLocale : public Notifier<std::optional<AppLanguage>> {
public:
    using Notifier::Notifier;

    void set(std::optional<AppLanguage> language) {
        if (language != state())
            setState(language);
    }
};

extern const Provider<AppLocale> appLocaleProvider;

// The system's locale as the program saw it at start; tests override it to
// pose as another system language.
extern const Provider<QLocale> systemLocaleProvider;

// The texts of the current language for code outside the widget tree
// (state holders posting messages): follows AppLocale and emits changed()
// when the language changes.
class AppLocalizationsHolder : public StateHolder {
public:
    AppLocalizationsHolder(AppLocale& chosen, QLocale system, QObject* parent = nullptr);

    const AppLocalizations& l10n() const { return *m_current; }

private:
    void update();

    AppLocale& m_chosen;
    QLocale m_system;
    const AppLocalizations* m_current = nullptr;
};

extern const Provider<AppLocalizationsHolder> appLocalizationsProvider;

} // namespace orv
