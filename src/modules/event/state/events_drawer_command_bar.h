#pragma once

#include <memory>

#include <QList>

#include "core/l10n/app_localizations.h"
#include "core/scope/provider.h"
#include "modules/event/models/room_overlay_model.h"
#include "shared/controls/command_bar/command_bar_controller_holder.h"
#include "shared/controls/command_bar/super_command_bar_controller.h"

namespace orv {

class AppLocalizationsHolder;
class AppScope;

// The actions of the events drawer's command bar.
enum class EventDrawerCommandKey {
    addOverlay,
    updateOverlay,
    deleteOverlay,
    isOverlaySwitch,
    overlayDropdown
};

using EventsDrawerCommandBarController = SuperCommandBarController<EventDrawerCommandKey>;

// The first dropdown entry: no overlay, the whole tenant.
QString noOverlayLabel(const AppLocalizations& l10n);

// The dropdown entries: no overlay first, then the overlays in list order.
QList<CommandBarDropdownItem> overlayDropdownItems(const QList<RoomOverlayModel>& overlays,
                                                   const AppLocalizations& l10n);

// The bar's actions as a tenant's drawer starts: add visible, update and
// delete hidden, the switch off and the dropdown on its first entry. The
// switch and the dropdown call the tenant's drawer holder, read when they
// are used.
QList<SuperCommandbarAction> loadDrawerCommandBarActions(AppScope& scope, int tenantId,
                                                         const QList<RoomOverlayModel>& overlays,
                                                         const AppLocalizations& l10n);

// The drawer bar controller of one tenant. A change of language replaces
// the controller by a new one with labels in that language (so every
// action returns to its initial values); changed() tells its users to take
// the new one.
class EventsDrawerCommandBarHolder : public CommandBarControllerHolder {
    Q_OBJECT

public:
    EventsDrawerCommandBarHolder(AppScope& scope, int tenantId);

    EventsDrawerCommandBarController& controller() const {
        return *static_cast<EventsDrawerCommandBarController*>(controllerBase());
    }

private:
    SuperCommandBarControllerBase* create() override;

    AppScope& m_scope;
    int m_tenantId;
};

extern const Family<EventsDrawerCommandBarHolder, int> eventsDrawerCommandBarControllerProvider;

} // namespace orv
