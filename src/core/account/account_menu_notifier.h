#pragma once

#include <chrono>
#include <optional>

#include <QList>
#include <QString>

#include "core/l10n/app_localizations.h"
#include "core/models/tenant_model.h"
#include "core/scope/async_value.h"
#include "core/scope/provider.h"
#include "core/scope/state_holder.h"
#include "core/session/session_model.h"
#include "core/utils/callback.h"
#include "core/utils/result.h"

namespace orv {

class AppLocale;
class AppLocalizationsHolder;
class AppMessageBus;
class AuthNotifier;
class SessionManager;
class TenantsNotifier;

// Where the tenant list of the account menu stands.
enum class AccountTenantsPhase { loading, failed, empty, listed };

// What the account menu shows: the signed-in user, and the tenants split
// into the active one and the others the user can switch to.
struct AccountMenuState {
    // None while no session is loaded: the menu shows a placeholder and
    // offers no sign-out.
    std::optional<QString> userName;
    int userId = 0;
    AccountTenantsPhase phase = AccountTenantsPhase::loading;
    // The listed tenant that is the session's active one; none when the
    // active tenant is not among those listed.
    std::optional<TenantModel> active;
    // The listed tenants to switch to, in list order.
    QList<TenantModel> others;

    friend bool operator==(const AccountMenuState&, const AccountMenuState&) = default;
};

// The menu's state from the session and the tenant list. An active tenant
// missing from the list gives no active row, so that every listed tenant
// stays selectable.
AccountMenuState accountMenuStateOf(const AsyncValue<SessionModel>& session,
                                    const AsyncValue<QList<TenantModel>>& tenants);

// How long a hold lasts before the menu shows an id: 2 s on a tenant row,
// the platform's long press on the header. Tests shorten them.
struct AccountMenuTimings {
    std::chrono::milliseconds tenantHold{2000};
    std::chrono::milliseconds headerLongPress{800};
};

extern const Provider<AccountMenuTimings> accountMenuTimingsProvider;

// The account menu's state and what its user can do there: switch the
// tenant, fetch a failed list again, sign out, pick the language, and show
// the ids behind the names.
class AccountMenuNotifier : public Notifier<AccountMenuState> {
public:
    struct Dependencies {
        SessionManager& session;
        TenantsNotifier& tenants;
        AuthNotifier& auth;
        AppLocale& locale;
        AppLocalizationsHolder& l10n;
        AppMessageBus& messages;
    };

    explicit AccountMenuNotifier(Dependencies dependencies, QObject* parent = nullptr);

    // Makes a listed tenant other than the active one active; the session
    // remembers it. Nothing for the active tenant or one not listed.
    void switchTenant(int tenantId);
    // Fetches the tenant list again.
    void retry();
    // Signs out. onSignedOut runs once the stored tokens are gone, before
    // the scope is replaced. On a failure the error is posted instead, in
    // the user's language, as long as context lives (the menu is shown).
    void signOut(QObject* context, std::function<void()> onSignedOut);

    // The chosen interface language; none follows the system.
    std::optional<AppLanguage> language() const;
    void chooseLanguage(std::optional<AppLanguage> language);

    // The ids behind the names, as information messages.
    void showUserId();
    void showTenantId(int tenantId);

private:
    void sync();

    Dependencies m_deps;
};

extern const Provider<AccountMenuNotifier> accountMenuProvider;

} // namespace orv
