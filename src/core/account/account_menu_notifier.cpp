/*
 * Derives the account menu's state from the session and the tenant list, and carries out the
 * menu's actions. accountMenuStateOf computes the state for the constructor, and again in sync
 * whenever either source changes. The actions hand their request to the session, the tenant list,
 * the sign-in notifier or the language setting and do not touch the menu's state themselves; it
 * follows once the session or the tenant list reports a change. Ids and sign-out errors go out
 * over the message bus.
 */
#include "core/account/account_menu_notifier.h"

#include <QPointer>

#include "core/auth/auth_notifier.h"
#include "core/core_data/tenants_notifier.h"
#include "core/l10n/app_locale.h"
#include "core/messages/app_message_bus.h"
#include "core/scope/app_scope.h"
#include "core/session/session_manager.h"

namespace orv {

// The two sources are judged separately, so the user's name can stand in the menu while the
// tenants are still loading or have failed.
AccountMenuState accountMenuStateOf(const AsyncValue<SessionModel>& session,
                                    const AsyncValue<QList<TenantModel>>& tenants) {
    AccountMenuState state;
    std::optional<int> activeId;
    if (session.hasValue()) {
        state.userName = session.value().userName;
        state.userId = session.value().userId;
        activeId = session.value().activeTenantId;
    }
    // Loading is tested before the error, so it wins if both hold; the list itself is read only
    // once both are ruled out.
    if (tenants.isLoading()) {
        state.phase = AccountTenantsPhase::loading;
        return state;
    }
    if (tenants.hasError()) {
        state.phase = AccountTenantsPhase::failed;
        return state;
    }
    const QList<TenantModel>& list = tenants.value();
    state.phase = list.isEmpty() ? AccountTenantsPhase::empty : AccountTenantsPhase::listed;
    for (const TenantModel& tenant : list) {
        // With active id 7 and the tenants 3, 7, 9, active becomes 7 and others 3, 9. Without a
        // session there is no id to compare, so all go to others. Once active is set, a second
        // entry with the same id lands in others too.
        if (!state.active && activeId && tenant.id == *activeId)
            state.active = tenant;
        else
            state.others.append(tenant);
    }
    return state;
}

const Provider<AccountMenuTimings> accountMenuTimingsProvider{
    QStringLiteral("accountMenuTimingsProvider"),
    [](AppScope&) { return std::make_unique<AccountMenuTimings>(); }};

// The base class is initialised before m_deps, so the first state has to be computed from the
// parameter.
AccountMenuNotifier::AccountMenuNotifier(Dependencies dependencies, QObject* parent)
    : Notifier(accountMenuStateOf(dependencies.session.state(), dependencies.tenants.state()), parent),
      m_deps(dependencies) {
    connect(&m_deps.session, &StateHolder::changed, this, &AccountMenuNotifier::sync);
    connect(&m_deps.tenants, &StateHolder::changed, this, &AccountMenuNotifier::sync);
}

void AccountMenuNotifier::sync() {
    AccountMenuState next = accountMenuStateOf(m_deps.session.state(), m_deps.tenants.state());
    // A source can change in something the menu does not show; the state is then left as it is.
    if (next != state())
        setState(std::move(next));
}

void AccountMenuNotifier::switchTenant(int tenantId) {
    // others is filled only in the listed phase, so a switch asked for while the list is loading
    // or failed is dropped.
    const bool listed = std::any_of(state().others.cbegin(), state().others.cend(),
                                    [tenantId](const TenantModel& t) { return t.id == tenantId; });
    if (listed)
        m_deps.session.setActiveTenant(tenantId);
}

void AccountMenuNotifier::retry() {
    m_deps.tenants.reload();
}

void AccountMenuNotifier::signOut(QObject* context, std::function<void()> onSignedOut) {
    if (!state().userName)
        return;
    // The sign-out may outlast this notifier, so the callback holds a guarded pointer. Only the
    // failure path needs it; success uses nothing but the captured onSignedOut, which may be
    // empty.
    QPointer<AccountMenuNotifier> self(this);
    m_deps.auth.logout(context, [self, onSignedOut = std::move(onSignedOut)](Status result) {
        if (result) {
            if (onSignedOut)
                onSignedOut();
            return;
        }
        if (!self)
            return;
        // Looked up when the failure arrives, so the message uses the language chosen by then.
        const AppLocalizations& l10n = self->m_deps.l10n.l10n();
        self->m_deps.messages.error(l10n.pick(u"Fehler: ", u"Error: ", u"Erreur : ", u"Errore: ") +
                                    result.errorMessage());
    });
}

std::optional<AppLanguage> AccountMenuNotifier::language() const {
    return m_deps.locale.state();
}

void AccountMenuNotifier::chooseLanguage(std::optional<AppLanguage> language) {
    m_deps.locale.set(language);
}

void AccountMenuNotifier::showUserId() {
    // Without a loaded session userId keeps its default, and the message reads "UserId: 0".
    m_deps.messages.info(QStringLiteral("UserId: ") + QString::number(state().userId));
}

void AccountMenuNotifier::showTenantId(int tenantId) {
    m_deps.messages.info(QStringLiteral("PfarreiId: ") + QString::number(tenantId));
}

const Provider<AccountMenuNotifier> accountMenuProvider{
    QStringLiteral("accountMenuProvider"), [](AppScope& scope) {
        // The notifier stores these as references, so each of them has to outlive it.
        return std::make_unique<AccountMenuNotifier>(
            AccountMenuNotifier::Dependencies{.session = scope.read(sessionManagerProvider),
                                              .tenants = scope.read(tenantsProvider),
                                              .auth = scope.read(authNotifierProvider),
                                              .locale = scope.read(appLocaleProvider),
                                              .l10n = scope.read(appLocalizationsProvider),
                                              .messages = scope.read(appMessageBusProvider)});
    }};

} // namespace orv
