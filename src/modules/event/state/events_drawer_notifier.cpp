/*
 * Loads one tenant's drawer in loadState, which waits for the tenant list, builds the tree once
 * and afterwards only renames the tenant node. The picked overlay has no field here: it is the
 * selected id of the bar's dropdown, the check marks live in the tree, and the published state
 * carries just two flags. Picking an overlay flows from the dropdown to the tree's marks and on to
 * the calendar filter in m_main; saving one runs the other way, from the marks to overlay items
 * and through sendOverlayCommand to the repository. The bar is derived from the published flags,
 * the dropdown and the count of awaited commands, so syncOverlayActions has to run after a change
 * to them.
 */
#include "modules/event/state/events_drawer_notifier.h"

#include <exception>

#include <QHash>

#include "core/core_data/tenants_notifier.h"
#include "core/errors/error_bus.h"
#include "core/l10n/app_locale.h"
#include "core/permissions/module_keys.h"
#include "core/startup/module_bootstrap.h"
#include "modules/event/data/events_repository.h"
#include "modules/event/mappers/events_treeview_mapper.h"
#include "modules/event/state/event_lists.h"
#include "modules/event/state/events_main_notifier.h"

namespace orv {

namespace {

using Key = SuperNodeKey<EventTreeNodeTypes>;
using State = AsyncValue<EventsDrawerState>;
using K = EventDrawerCommandKey;

// Node types as plain ints, the form setChecked takes.
constexpr int kTenantType = int(EventTreeNodeTypes::tenant);
constexpr int kAddressType = int(EventTreeNodeTypes::address);
constexpr int kRoomType = int(EventTreeNodeTypes::room);

// The room ids of each address, in room-list order.
QHash<int, QList<int>> roomsByAddress(const QList<RoomModel>& rooms) {
    QHash<int, QList<int>> out;
    for (const RoomModel& room : rooms)
        out[room.adrId].append(room.id);
    return out;
}

// True for an empty list, so syncCheckedRoomParents skips an address without rooms before it asks.
bool allIn(const QList<int>& ids, const QSet<int>& set) {
    for (int id : ids) {
        if (!set.contains(id))
            return false;
    }
    return true;
}

} // namespace

EventsDrawerNotifier::EventsDrawerNotifier(AppScope& scope, int tenantId, TenantListNotifier& tenants)
    : m_scope(scope), m_tenantId(tenantId), m_tenants(tenants),
      m_addresses(scope.read(addressNotifierProvider, tenantId)),
      m_rooms(scope.read(roomNotifierProvider, tenantId)),
      m_overlays(scope.read(roomOverlayNotifierProvider, tenantId)),
      m_main(scope.read(eventsMainProvider, tenantId)),
      m_bar(scope.read(eventsDrawerCommandBarControllerProvider, tenantId)),
      m_l10n(scope.read(appLocalizationsProvider)) {
    // The tenant list was made before this holder and outlives it.
    connect(&m_tenants, &StateHolder::changed, this, &EventsDrawerNotifier::tenantsChanged);
    // Last, because it already uses the references set above. If the tenant list is still loading
    // it only notes m_loadPending, and tenantsChanged builds the tree later.
    loadState();
}

EventsDrawerCommandBarController& EventsDrawerNotifier::bar() const {
    return m_bar.controller();
}

// Falls back to the value kept during a reload, so loadState and the overlay work still see the
// flags while fresh data is on its way.
std::optional<EventsDrawerState> EventsDrawerNotifier::current() const {
    return state().hasValue() ? state().valueOrNull() : state().previousValue();
}

void EventsDrawerNotifier::publish(const EventsDrawerState& value) {
    setState(State::data(value));
}

// While the list is loading again and no load is pending, nothing happens and the published value
// stays. With a load pending, loadState just goes on waiting.
void EventsDrawerNotifier::tenantsChanged() {
    // A change of the list rebuilds; a list still on its way is awaited.
    if (!m_tenants.state().isLoading() || m_loadPending)
        loadState();
}

// The reloading state keeps the old value, which current() then finds in loadState. A reload with
// an intact tree therefore refreshes the title and leaves the nodes alone.
void EventsDrawerNotifier::reload() {
    setState(State::reloading(state()));
    loadState();
}

void EventsDrawerNotifier::checkState() {
    if (state().hasError())
        reload();
}

// Ends in one of four ways: waiting for the list, an error, a renamed tenant node, or a newly
// built tree.
void EventsDrawerNotifier::loadState() {
    const AsyncValue<QList<TenantModel>>& tenants = m_tenants.state();
    if (tenants.isLoading()) {
        m_loadPending = true; // finished when the list arrives
        return;
    }
    m_loadPending = false;
    if (tenants.hasError()) {
        setState(State::error(tenants.failure()));
        return;
    }
    const TenantModel* tenant = nullptr;
    for (const TenantModel& t : tenants.value()) {
        if (t.id == m_tenantId) {
            tenant = &t;
            break;
        }
    }
    if (!tenant) {
        setState(State::error(QStringLiteral("Mandant %1 nicht gefunden").arg(m_tenantId)));
        return;
    }
    EventsTreeviewController& tree = m_scope.read(eventsDrawerTreeViewControllerProvider, m_tenantId);
    const Key tenantKey{m_tenantId, EventTreeNodeTypes::tenant};
    // Needs both an earlier value and the tenant node. If either is missing, as on the first load
    // or after a first load that failed, the tree is built in full below.
    if (const std::optional<EventsDrawerState> previous = current()) {
        if (const std::optional<EventTreeNode> node = tree.getNode(tenantKey)) {
            // Only the title: marks, selection and dropdown stay as they are.
            if (node->title() != tenant->name)
                tree.updateNode(node->copyWith({.title = tenant->name}));
            // Publishes the old flags again, which also ends a reloading state.
            publish(*previous);
            return;
        }
    }
    buildTree(tenant->name);
    // Passes no id, so only the entries are set here. The tree has just been checked throughout,
    // which is the picture for no overlay.
    refreshOverlayDropdown();
    publish({});
}

// Lists the nodes parent first. With addresses 5 and 7 and rooms 1 (in 5), 2 (in 7) and 3 (in 5)
// the order is tenant, 5, 1, 3, 7, 2. A room whose address is not in the address list gets no
// node.
void EventsDrawerNotifier::buildTree(const QString& tenantName) {
    const QList<RoomModel>& rooms = m_rooms.state();
    const QHash<int, QList<int>> byAddress = roomsByAddress(rooms);
    // Position of each room by id, so that placing a room under its address needs no search
    // through the list.
    QHash<int, qsizetype> roomAt;
    roomAt.reserve(rooms.size());
    for (qsizetype i = 0; i < rooms.size(); ++i)
        roomAt.insert(rooms[i].id, i);

    QList<EventTreeNode> nodes;
    nodes.reserve(1 + m_addresses.state().size() + rooms.size());
    nodes.append(EventsTreeviewMapper::mapTenantToTreeNode(m_tenantId, tenantName));
    for (const AddressModel& address : m_addresses.state()) {
        nodes.append(EventsTreeviewMapper::mapAddressToTreeNode(address));
        for (int roomId : byAddress.value(address.id))
            nodes.append(EventsTreeviewMapper::mapRoomToTreeNode(rooms[roomAt.value(roomId)]));
    }
    EventsTreeviewController& tree = m_scope.read(eventsDrawerTreeViewControllerProvider, m_tenantId);
    // The nodes must be in place before the marks, because toggleCheckedAll works on the nodes the
    // tree holds.
    tree.initializeNodes(nodes);
    tree.toggleCheckedAll(true);
}

// The tenant node is selected only once there is a value, since loadState builds the tree before
// it publishes one. The calendar call needs no such check: m_main ignores it until it has a value
// itself.
void EventsDrawerNotifier::initSelection() {
    if (state().hasValue())
        m_scope.read(eventsDrawerTreeViewControllerProvider, m_tenantId)
            .selectNode({m_tenantId, EventTreeNodeTypes::tenant});
    m_main.loadAppointmentsFromSelectedTenant();
}

QSet<int> EventsDrawerNotifier::checkedRoomIds() const {
    QSet<int> ids;
    const EventsTreeviewController& tree = m_scope.read(eventsDrawerTreeViewControllerProvider, m_tenantId);
    for (const EventTreeNode& node : tree.getCheckedNodes(EventTreeNodeTypes::room))
        ids.insert(int(node.id()));
    return ids;
}

// A node the tree does not hold is ignored. The type is cast straight to the enum, so pass one of
// the type constants above.
void EventsDrawerNotifier::setChecked(int id, int type, bool checked) {
    EventsTreeviewController& tree = m_scope.read(eventsDrawerTreeViewControllerProvider, m_tenantId);
    const std::optional<EventTreeNode> node = tree.getNode({id, EventTreeNodeTypes(type)});
    // Only a changed node is written, so only its row redraws.
    if (node && node->isChecked() != checked)
        tree.updateNode(node->copyWith({.isChecked = checked}));
}

// Works from the rooms upwards. If address 5 has rooms 1 and 3, checked rooms {1} clear its mark
// and {1, 3} set it.
void EventsDrawerNotifier::syncCheckedRoomParents() {
    const QSet<int> checked = checkedRoomIds();
    const QHash<int, QList<int>> byAddress = roomsByAddress(m_rooms.state());
    for (const AddressModel& address : m_addresses.state()) {
        const auto rooms = byAddress.constFind(address.id);
        if (rooms == byAddress.cend())
            continue; // an address without rooms keeps its mark
        setChecked(address.id, kAddressType, allIn(*rooms, checked));
    }
    // Judged by the rooms and not by the address marks, so an address without rooms cannot hold
    // the tenant's mark back. With an empty room list the tenant is marked.
    bool all = true;
    for (const RoomModel& room : m_rooms.state()) {
        if (!checked.contains(room.id)) {
            all = false;
            break;
        }
    }
    setChecked(m_tenantId, kTenantType, all);
}

// The inverse of applyCheckedOverlayToTreeView. If address 5 has rooms 1 and 3, address 7 has
// rooms 2 and 4, and rooms 1, 3 and 2 are checked, the result is an address item for 5 and a room
// item for 2.
QList<RoomOverlayItemModel> EventsDrawerNotifier::buildOverlayItemsFromCheckedTree(int overlayId) {
    // Must come first: address marks may be out of date, and a stale one would put a whole address
    // into the overlay although one of its rooms is unchecked.
    syncCheckedRoomParents();
    const EventsTreeviewController& tree = m_scope.read(eventsDrawerTreeViewControllerProvider, m_tenantId);
    const QList<EventTreeNode> checked = tree.getCheckedNodes();
    QList<int> addresses;
    QSet<int> addressSet;
    for (const EventTreeNode& node : checked) {
        if (node.type() == EventTreeNodeTypes::address && !addressSet.contains(int(node.id()))) {
            addressSet.insert(int(node.id()));
            addresses.append(int(node.id()));
        }
    }
    // Exactly one of adrId and roomId is meant to be set; the 0 in the other tells readers of the
    // item which kind it is.
    const auto item = [&](int adrId, int roomId) {
        return RoomOverlayItemModel{
            .id = 0, .roomOverlayId = overlayId, .tenantId = m_tenantId, .adrId = adrId, .roomId = roomId};
    };
    QList<RoomOverlayItemModel> items;
    for (int adrId : addresses)
        items.append(item(adrId, 0));
    // A second pass, so that the address set is complete whatever order the tree returns its nodes
    // in.
    for (const EventTreeNode& node : checked) {
        if (node.type() != EventTreeNodeTypes::room)
            continue;
        // A checked room that is no longer in the room list has no known address and is kept as an
        // item of its own.
        const RoomModel* room = m_rooms.findById(int(node.id()));
        if (room && addressSet.contains(room->adrId))
            continue; // in its address's item
        items.append(item(0, int(node.id())));
    }
    return items;
}

// Replaces the tree's marks with those of the picked overlay and filters the calendar to match.
// Without a picked overlay both stay as they are.
void EventsDrawerNotifier::applyCheckedOverlayToTreeView() {
    const std::optional<RoomOverlayModel> overlay = selectedOverlay();
    if (!overlay)
        return;
    EventsTreeviewController& tree = m_scope.read(eventsDrawerTreeViewControllerProvider, m_tenantId);
    // Clears the marks of the previous choice first, since the loop below only adds marks.
    tree.toggleCheckedAll(false);
    const QHash<int, QList<int>> byAddress = roomsByAddress(m_rooms.state());
    QList<int> roomIds;
    QSet<int> seen;
    // A room can be named by its address's item and by its own. With an item for address 5 (rooms
    // 1 and 3) and one for room 3, the filter gets 1, 3.
    const auto collect = [&](int roomId) {
        if (!seen.contains(roomId)) {
            seen.insert(roomId);
            roomIds.append(roomId);
        }
    };
    for (const RoomOverlayItemModel& item : overlay->items) {
        const Key key = item.adrId != 0 ? Key{item.adrId, EventTreeNodeTypes::address}
                                        : Key{item.roomId, EventTreeNodeTypes::room};
        // A node that is gone leaves the tree alone; its rooms still filter.
        tree.toggleCheckedRecursive(key, true);
        if (item.adrId != 0) {
            // An address item stands for the rooms the address has now, so a room added to it
            // after the overlay was saved is included.
            for (int roomId : byAddress.value(item.adrId))
                collect(roomId);
        } else if (m_rooms.existsById(item.roomId)) {
            collect(item.roomId);
        }
    }
    // An empty list is valid here and leaves the calendar without appointments; it does not mean
    // the whole tenant.
    m_main.loadAppointmentsFromSelectedRooms(roomIds);
}

// Entry 0 of the dropdown is no overlay, so it is reported as nullopt, just like a missing
// selection.
std::optional<int> EventsDrawerNotifier::selectedOverlayId() const {
    const std::optional<SuperCommandbarAction> dropdown = bar().getActionByKey(K::overlayDropdown);
    if (!dropdown || !dropdown->dropdownSelectedId || *dropdown->dropdownSelectedId == 0)
        return std::nullopt;
    return dropdown->dropdownSelectedId;
}

// Also empty when an id is selected but the overlay list no longer has it. The result is a copy,
// so later changes to the list do not reach it.
std::optional<RoomOverlayModel> EventsDrawerNotifier::selectedOverlay() const {
    const std::optional<int> id = selectedOverlayId();
    if (!id)
        return std::nullopt;
    const RoomOverlayModel* overlay = m_overlays.findById(*id);
    return overlay ? std::optional<RoomOverlayModel>(*overlay) : std::nullopt;
}

void EventsDrawerNotifier::setSelectedOverlay(int overlayId) {
    const std::optional<EventsDrawerState> value = current();
    if (!value)
        return;
    // Before the marks are applied, because applyCheckedOverlayToTreeView reads the picked overlay
    // back from the dropdown.
    bar().updateDropdownSelectedId(K::overlayDropdown, overlayId);
    if (overlayId != 0) {
        applyCheckedOverlayToTreeView();
    } else {
        m_scope.read(eventsDrawerTreeViewControllerProvider, m_tenantId).toggleCheckedAll(true);
        m_main.loadAppointmentsFromSelectedTenant();
    }
    // The flags go back unchanged. During a switch-off save the saving flag thus stays set until
    // the callback in setOverlayMode clears it.
    publish(*value);
    syncOverlayActions();
}

// Switching on only raises the flag. Switching off saves the marks into the picked overlay or,
// with none picked, uses them as a plain calendar filter.
void EventsDrawerNotifier::setOverlayMode(bool on) {
    const std::optional<EventsDrawerState> start = state().valueOrNull();
    if (!start || start->isSavingOverlay || isCommandRunning())
        return;
    if (on) {
        publish(start->copyWith(true));
        syncOverlayActions();
        return;
    }
    // Published before the bar is synced, since syncOverlayActions reads the flag from the state.
    publish(start->copyWith(std::nullopt, true));
    syncOverlayActions();
    const std::optional<RoomOverlayModel> overlay = selectedOverlay();
    if (!overlay) {
        const EventsTreeviewController& tree =
            m_scope.read(eventsDrawerTreeViewControllerProvider, m_tenantId);
        QList<int> ids;
        QSet<int> checked;
        for (const EventTreeNode& node : tree.getCheckedNodes(EventTreeNodeTypes::room)) {
            ids.append(int(node.id()));
            checked.insert(int(node.id()));
        }
        // With every listed room checked the tenant's list is shown unfiltered instead of by room
        // ids. An empty room list counts as that case too.
        bool all = true;
        for (const RoomModel& room : m_rooms.state())
            all = all && checked.contains(room.id);
        if (all)
            m_main.loadAppointmentsFromSelectedTenant();
        else
            m_main.loadAppointmentsFromSelectedRooms(ids);
        publish(start->copyWith(false, false));
        syncOverlayActions();
        return;
    }
    // The callback holds the flags from before the save. From mode on and saving off, the save
    // publishes both on; a stored answer then gives both off, a refused one gives mode on and
    // saving off, so the user can try again.
    editOverlay(overlay->copyWith(buildOverlayItemsFromCheckedTree(overlay->id)), [this, start](bool saved) {
        // A refused save stays in overlay mode; editOverlay told the user.
        publish(saved ? start->copyWith(false, false) : start->copyWith(std::nullopt, false));
        syncOverlayActions();
    });
}

// Entries first, then the selection, so that the id of an overlay just added already has its
// entry.
void EventsDrawerNotifier::refreshOverlayDropdown(std::optional<int> selectedOverlayId) {
    bar().updateDropdownItems(K::overlayDropdown, overlayDropdownItems(m_overlays.state(), m_l10n.l10n()));
    if (selectedOverlayId)
        bar().updateDropdownSelectedId(K::overlayDropdown, *selectedOverlayId);
}

// With an overlay picked, mode off and nothing being saved, add is hidden while update, delete and
// the dropdown are usable. Turning the mode on disables these three but not the switch, which is
// the way out of the mode.
void EventsDrawerNotifier::syncOverlayActions() {
    const std::optional<EventsDrawerState> value = state().valueOrNull();
    const bool mode = value && value->showRoomOverlay;
    const bool saving = value && value->isSavingOverlay;
    const bool none = !selectedOverlayId();
    // Works on a copy of the list and hands it back in one call at the end, not action by action.
    QList<SuperCommandbarAction> actions = bar().actions();
    for (SuperCommandbarAction& action : actions) {
        switch (action.key.as<K>()) {
        case K::addOverlay:
            action = action.copyWith({.isEnabled = !mode && !saving, .isVisible = none});
            break;
        case K::updateOverlay:
        case K::deleteOverlay:
            action = action.copyWith({.isEnabled = !mode && !saving, .isVisible = !none});
            break;
        case K::overlayDropdown:
            action = action.copyWith({.isEnabled = !mode && !saving});
            break;
        case K::isOverlaySwitch:
            // An awaited overlay command holds the switch as a save does.
            action = action.copyWith({.isEnabled = !saving && !isCommandRunning(), .toggleValue = mode});
            break;
        }
    }
    bar().setActions(std::move(actions));
}

void EventsDrawerNotifier::showFailure(QStringView de, QStringView en, QStringView fr, QStringView it) {
    m_scope.read(errorBusProvider).show(m_l10n.l10n().pick(de, en, fr, it));
}

// Runs either failed or stored. If the repository cannot be made, failed runs before this method
// returns and the count is not touched.
void EventsDrawerNotifier::sendOverlayCommand(const RoomOverlayModel& overlay,
                                              communicator::ProtoOperation operation,
                                              std::function<void()> failed,
                                              std::function<void(const RoomOverlayModel&)> stored) {
    EventsRepository* repository = nullptr;
    try {
        repository = &m_scope.read(eventsRepositoryProvider);
    } catch (const std::exception&) {
        failed();
        return;
    }
    // A count and not a flag: with two commands on their way, the first answer lowers it from 2 to
    // 1 and the switch stays held. It is raised before the sync, which reads it.
    ++m_commandsRunning;
    syncOverlayActions();
    repository->commandRoomOverlay(
        m_tenantId, overlay, operation, this,
        [this, failed = std::move(failed), stored = std::move(stored)](RepoResult<RoomOverlayModel> result) {
            // Lowered before failed or stored runs, so that the bar updates they trigger no longer
            // see this command as awaited.
            --m_commandsRunning;
            syncOverlayActions();
            // A success without the record counts as a failure.
            if (!result.isSuccess() || !result.data())
                failed();
            else
                stored(*result.data());
        });
}

void EventsDrawerNotifier::addOverlay(const RoomOverlayModel& overlay) {
    if (!current())
        return;
    sendOverlayCommand(
        overlay, communicator::CRUD_ADD,
        [this] {
            showFailure(u"Das Overlay konnte nicht gespeichert werden.", u"The overlay could not be saved.",
                        u"Le calque n’a pas pu être enregistré.",
                        u"Non è stato possibile salvare la sovrapposizione.");
        },
        [this](const RoomOverlayModel& answered) {
            // The order matters: the dropdown takes its entries from the overlay list, and
            // selecting the overlay looks it up there by the answered id.
            m_overlays.addOverlay(answered);
            refreshOverlayDropdown(answered.id);
            setSelectedOverlay(answered.id);
        });
}

// Calls done once on each path, and before returning if there is no value yet or no repository.
void EventsDrawerNotifier::editOverlay(const RoomOverlayModel& overlay, Callback<bool> done) {
    const auto answer = [done](bool ok) {
        if (done)
            done(ok);
    };
    if (!current()) {
        answer(false);
        return;
    }
    sendOverlayCommand(
        overlay, communicator::CRUD_UPDATE,
        [this, answer] {
            showFailure(u"Das Overlay konnte nicht aktualisiert werden.",
                        u"The overlay could not be updated.", u"Le calque n’a pas pu être actualisé.",
                        u"Non è stato possibile aggiornare la sovrapposizione.");
            answer(false);
        },
        [this, answer](const RoomOverlayModel& answered) {
            m_overlays.upsertOverlay(answered);
            refreshOverlayDropdown(answered.id);
            setSelectedOverlay(answered.id);
            // Last, because setSelectedOverlay publishes the current flags again and would
            // otherwise bring back the ones done has just replaced.
            answer(true);
        });
}

void EventsDrawerNotifier::deleteSelectedOverlay() {
    const std::optional<RoomOverlayModel> overlay = selectedOverlay();
    if (!current() || !overlay)
        return;
    sendOverlayCommand(
        *overlay, communicator::CRUD_DELETE,
        [this] {
            showFailure(u"Das Overlay konnte nicht gelöscht werden.", u"The overlay could not be deleted.",
                        u"Le calque n’a pas pu être supprimé.",
                        u"Non è stato possibile eliminare la sovrapposizione.");
        },
        [this](const RoomOverlayModel& answered) {
            m_overlays.removeOverlay(answered.id);
            // Back to no overlay; the next call then checks the whole tree and shows the whole
            // tenant.
            refreshOverlayDropdown(0);
            setSelectedOverlay(0);
        });
}

const Family<EventsDrawerNotifier, int> eventsDrawerProvider{
    QStringLiteral("eventsDrawerProvider"), [](AppScope& scope, const int& tenantId) {
        return std::make_unique<EventsDrawerNotifier>(scope, tenantId, scope.read(tenantsProvider));
    }};

// Looks both holders up with existing() instead of read(), so that asking does not make the drawer
// too early. A start-up that has ended, even with an error, is no longer waited for.
ModuleBootstrapNotifier* eventsStartupBeforeDrawer(AppScope& scope, int tenantId) {
    if (scope.existing(eventsDrawerProvider, tenantId))
        return nullptr;
    ModuleBootstrapNotifier* startup =
        scope.existing(moduleBootstrapProvider, {ModuleKeys::events, tenantId});
    return startup && startup->state().isLoading() ? startup : nullptr;
}

} // namespace orv
