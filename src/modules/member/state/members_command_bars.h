#pragma once

#include "core/scope/provider.h"
#include "shared/controls/command_bar/command_bar_controller_holder.h"
#include "shared/controls/command_bar/super_command_bar_controller.h"

namespace orv {

class AppLocalizations;
class AppLocalizationsHolder;

// The commands of the members tab's two bars.
enum class MembersCommandKey { newGroup, newPerson };

using MembersCommandBarController = SuperCommandBarController<MembersCommandKey>;

// The drawer bar's action ("Neue Gruppe") and the main bar's ("Neue
// Person"), both shown but not yet available.
QList<SuperCommandbarAction> membersDrawerCommandBarActions(const AppLocalizations& l10n);
QList<SuperCommandbarAction> membersMainCommandBarActions(const AppLocalizations& l10n);

// A bar's controller, made anew whenever the language changes (the old one
// is disposed); changed() follows every replacement, so that the bar moves
// to the new one.
class MembersCommandBarHolder : public TypedCommandBarControllerHolder<MembersCommandBarController> {
public:
    using Actions = QList<SuperCommandbarAction> (*)(const AppLocalizations&);

    MembersCommandBarHolder(AppLocalizationsHolder& l10n, Actions actions);

private:
    SuperCommandBarControllerBase* create() override;

    Actions m_actions;
};

extern const Provider<MembersCommandBarHolder> membersDrawerCommandBarProvider;
extern const Provider<MembersCommandBarHolder> membersMainCommandBarProvider;

} // namespace orv
