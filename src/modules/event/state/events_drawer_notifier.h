#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QSet>

#include "communicator.pb.h"
#include "core/models/tenant_model.h"
#include "core/scope/app_scope.h"
#include "core/scope/async_value.h"
#include "core/scope/provider.h"
#include "core/scope/state_holder.h"
#include "core/utils/callback.h"
#include "modules/event/models/room_overlay_model.h"
#include "modules/event/state/events_drawer_command_bar.h"
#include "modules/event/state/events_drawer_state.h"

namespace orv {

class ModuleBootstrapNotifier;

class AddressNotifier;
class AppLocalizationsHolder;
class EventsMainNotifier;
class RoomNotifier;
class RoomOverlayNotifier;

// What the drawer reads of the signed-in user's tenants (the core's tenant
// list publishes this).
using TenantListNotifier = Notifier<AsyncValue<QList<TenantModel>>>;

// The events drawer of one tenant: builds tenant → addresses → rooms into
// the tenant's tree, keeps the parents' check marks in line with the
// rooms', and carries out the work on room overlays: picking one shows it
// as check marks and filters the calendar by its rooms. It keeps the
// drawer command bar's actions in step with its state.
//
// While an overlay command is awaited the switch is disabled and
// setOverlayMode does nothing, as during the switch-off save; after an
// answer the holder publishes its current state, so a mode change in
// between is neither undone nor overwritten.
class EventsDrawerNotifier : public Notifier<AsyncValue<EventsDrawerState>>, public RebuildsWhenFailed {
    Q_OBJECT

public:
    EventsDrawerNotifier(AppScope& scope, int tenantId, TenantListNotifier& tenants);

    int tenantId() const { return m_tenantId; }

    // Loads again; the value so far stays visible meanwhile.
    void reload();
    // Reloads only after an error.
    void checkState();
    void rebuildIfFailed() override { checkState(); }
    std::optional<FailureMark> lastFailure() const override { return state().failureMark(); }
    // Selects the tenant node and shows the whole tenant in the calendar.
    void initSelection();

    // Sets each address's and the tenant's mark from its rooms' marks; an
    // address without rooms keeps its mark.
    void syncCheckedRoomParents();
    void setOverlayMode(bool on);
    // 0: no overlay, every node checked and the whole tenant shown.
    void setSelectedOverlay(int overlayId);
    // Fully checked addresses as address items, then the other checked
    // rooms one by one.
    QList<RoomOverlayItemModel> buildOverlayItemsFromCheckedTree(int overlayId);
    void applyCheckedOverlayToTreeView();

    void addOverlay(const RoomOverlayModel& overlay);
    // done (optional) gets whether the server stored it.
    void editOverlay(const RoomOverlayModel& overlay, Callback<bool> done = {});
    void deleteSelectedOverlay();

    std::optional<int> selectedOverlayId() const;
    std::optional<RoomOverlayModel> selectedOverlay() const;
    // Whether an add, update or delete is awaited.
    bool isCommandRunning() const { return m_commandsRunning > 0; }

private:
    void tenantsChanged();
    void loadState();
    void buildTree(const QString& tenantName);
    void refreshOverlayDropdown(std::optional<int> selectedOverlayId = std::nullopt);
    void syncOverlayActions();
    void publish(const EventsDrawerState& value);
    std::optional<EventsDrawerState> current() const;
    EventsDrawerCommandBarController& bar() const;
    void setChecked(int id, int type, bool checked);
    QSet<int> checkedRoomIds() const;
    // Sends the command with the switch held; failed or stored runs on the
    // answer.
    void sendOverlayCommand(const RoomOverlayModel& overlay, communicator::ProtoOperation operation,
                            std::function<void()> failed,
                            std::function<void(const RoomOverlayModel&)> stored);
    void showFailure(QStringView de, QStringView en, QStringView fr, QStringView it);

    AppScope& m_scope;
    int m_tenantId;
    TenantListNotifier& m_tenants;
    AddressNotifier& m_addresses;
    RoomNotifier& m_rooms;
    RoomOverlayNotifier& m_overlays;
    EventsMainNotifier& m_main;
    EventsDrawerCommandBarHolder& m_bar;
    AppLocalizationsHolder& m_l10n;
    int m_commandsRunning = 0;
    bool m_loadPending = false;
};

// One drawer per tenant, kept for the life of the scope.
extern const Family<EventsDrawerNotifier, int> eventsDrawerProvider;

// The tenant's start-up while it runs and the tenant's drawer is not made
// yet, else null. The drawer builds its tree from the lists the start-up
// loads, so the views that would make it wait for this one.
ModuleBootstrapNotifier* eventsStartupBeforeDrawer(AppScope& scope, int tenantId);

} // namespace orv
