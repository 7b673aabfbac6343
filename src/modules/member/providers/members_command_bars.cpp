/*
 * Supplies two command bars, one for the drawer and one for the main area, each with a single
 * disabled action. A holder keeps the function that builds its actions and runs it again whenever
 * the localisation changes, since labels are fixed once an action is built. Each such run replaces
 * the controller, so users of a holder have to take the new one after changed().
 */
#include "modules/member/providers/members_command_bars.h"

#include "core/l10n/app_locale.h"
#include "core/scope/app_scope.h"

namespace orv {

namespace {

// Both bars use order 1, which causes no tie because each list has one action.
SuperCommandbarAction inactiveAction(MembersCommandKey key, QString icon, QString label) {
    return {.key = key,
            .icon = std::move(icon),
            .label = std::move(label),
            .order = 1,
            .isEnabled = false,
            .isPrimary = true,
            .canCollapseToIcon = true};
}

} // namespace

QList<SuperCommandbarAction> membersDrawerCommandBarActions(const AppLocalizations& l10n) {
    return {inactiveAction(MembersCommandKey::newGroup, QStringLiteral("group_add"), l10n.membersNewGroup())};
}

QList<SuperCommandbarAction> membersMainCommandBarActions(const AppLocalizations& l10n) {
    return {
        inactiveAction(MembersCommandKey::newPerson, QStringLiteral("person_add"), l10n.membersNewPerson())};
}

MembersCommandBarHolder::MembersCommandBarHolder(AppLocalizationsHolder& l10n, Actions actions)
    : m_l10n(l10n), m_actions(actions) {
    recreate();
    // The localisation holder was made first and outlives this one.
    connect(&l10n, &StateHolder::changed, this, [this] {
        // The new controller must be in place before changed() is emitted, or listeners would pick
        // up the disposed one.
        recreate();
        emit changed();
    });
}

MembersCommandBarHolder::~MembersCommandBarHolder() = default;

void MembersCommandBarHolder::recreate() {
    if (m_controller) {
        m_controller->dispose();
        // Deletion waits for the event loop, so code still running on the old controller does not
        // lose it mid-call.
        m_controller->deleteLater();
    }
    m_controller = new MembersCommandBarController(this);
    m_controller->setActions(m_actions(m_l10n.l10n()));
}

const Provider<MembersCommandBarHolder> membersDrawerCommandBarProvider{
    QStringLiteral("membersDrawerCommandBarProvider"), [](AppScope& scope) {
        return std::make_unique<MembersCommandBarHolder>(scope.read(appLocalizationsProvider),
                                                         &membersDrawerCommandBarActions);
    }};

const Provider<MembersCommandBarHolder> membersMainCommandBarProvider{
    QStringLiteral("membersMainCommandBarProvider"), [](AppScope& scope) {
        return std::make_unique<MembersCommandBarHolder>(scope.read(appLocalizationsProvider),
                                                         &membersMainCommandBarActions);
    }};

} // namespace orv
