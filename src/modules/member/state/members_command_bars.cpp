/*
 * Builds the command bars of the members tab. Each provider pairs the shared holder class with one
 * of the two action functions, and create() calls that function with the current language to fill
 * a new controller.
 */
#include "modules/member/state/members_command_bars.h"

#include "core/l10n/app_locale.h"
#include "core/scope/app_scope.h"

namespace orv {

namespace {

// Both bars take their action from here, so enabling one alone needs its own values instead of a
// change to isEnabled in this function.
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
    : TypedCommandBarControllerHolder(l10n), m_actions(actions) {
    // Must follow the initialiser list: create() is virtual and calls m_actions, and neither is
    // ready while the base constructor runs.
    rebuild();
}

SuperCommandBarControllerBase* MembersCommandBarHolder::create() {
    auto* controller = new MembersCommandBarController();
    // The labels are plain strings fixed at this point, so a language change needs a new
    // controller.
    controller->setActions(m_actions(l10n()));
    return controller;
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
