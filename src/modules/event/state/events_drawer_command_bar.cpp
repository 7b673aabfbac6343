/*
 * Builds the events drawer's command bar for one tenant: three overflow buttons, a switch and a
 * dropdown of the tenant's overlays. The holder's create() reads the overlay list and texts, turns
 * them into actions and sets them on a new controller. The switch and the dropdown report back to
 * the tenant's drawer notifier.
 */
#include "modules/event/state/events_drawer_command_bar.h"

#include "core/l10n/app_locale.h"
#include "core/scope/app_scope.h"
#include "modules/event/state/event_lists.h"
#include "modules/event/state/events_drawer_notifier.h"

namespace orv {

QString noOverlayLabel(const AppLocalizations& l10n) {
    return l10n.pick(u"Überlagern", u"Overlay", u"Superposer", u"Sovrapporre");
}

// Id 0 stands for no overlay and comes first, so two overlays give three items and the result is
// not empty even without overlays.
QList<CommandBarDropdownItem> overlayDropdownItems(const QList<RoomOverlayModel>& overlays,
                                                   const AppLocalizations& l10n) {
    QList<CommandBarDropdownItem> items;
    items.reserve(overlays.size() + 1);
    items.append({.id = 0, .label = noOverlayLabel(l10n), .icon = {}});
    for (const RoomOverlayModel& overlay : overlays)
        items.append({.id = overlay.id, .label = overlay.name, .icon = {}});
    return items;
}

QList<SuperCommandbarAction> loadDrawerCommandBarActions(AppScope& scope, int tenantId,
                                                         const QList<RoomOverlayModel>& overlays,
                                                         const AppLocalizations& l10n) {
    using K = EventDrawerCommandKey;
    // The shared shape of the buttons kept in the overflow menu. It sets no handler, so the key is
    // what identifies a button.
    const auto overflowButton = [&](K key, const char* icon, QString label, int order, bool visible) {
        return SuperCommandbarAction{.key = key,
                                     .icon = QString::fromLatin1(icon),
                                     .label = std::move(label),
                                     .alignment = CommandBarSectionAlignment::right,
                                     .priority = CommandBarPriority::alwaysOverflow,
                                     .order = order,
                                     .isVisible = visible};
    };
    const QList<CommandBarDropdownItem> entries = overlayDropdownItems(overlays, l10n);
    // The order numbers do not follow the sequence written here: the dropdown comes last but has
    // 0, the buttons have 1 to 3 and the switch 4. Refresh and delete start hidden, while the
    // dropdown starts on entry 0, no overlay.
    return {
        overflowButton(K::addOverlay, "add_circle_outline",
                       l10n.pick(u"Hinzufügen", u"Add", u"Ajouter", u"Aggiungi"), 1, true),
        overflowButton(K::updateOverlay, "update",
                       l10n.pick(u"Aktualisieren", u"Refresh", u"Actualiser", u"Aggiorna"), 2, false),
        overflowButton(K::deleteOverlay, "delete_outline",
                       l10n.pick(u"Löschen", u"Delete", u"Supprimer", u"Elimina"), 3, false),
        SuperCommandbarAction{
            .key = K::isOverlaySwitch,
            .icon = QStringLiteral("help"),
            .label = l10n.pick(u"Anzeigen", u"Show", u"Afficher", u"Mostra"),
            .type = CommandBarActionType::toggleSwitch,
            .showTextOnCommandbar = false,
            .showIconOnCommandbar = false,
            .order = 4,
            .onToggleChanged =
                [&scope, tenantId](bool on) {
                    // The notifier is looked up when the switch is used, not when the list is
                    // built. The scope is captured by reference and must outlive the actions; the
                    // tenant id is copied.
                    scope.read(eventsDrawerProvider, tenantId).setOverlayMode(on);
                },
            .toggleValue = false,
        },
        SuperCommandbarAction{
            .key = K::overlayDropdown,
            .icon = QStringLiteral("filter_list"),
            .label = l10n.pick(u"Overlay auswählen", u"Select overlay", u"Sélectionner un calque",
                               u"Seleziona sovrapposizione"),
            .type = CommandBarActionType::dropdown,
            .order = 0,
            .dropdownItems = entries,
            .dropdownSelectedId = entries.first().id,
            .onDropdownChanged =
                [&scope, tenantId](int id) {
                    // Receives 0 when the user picks the entry for no overlay, so the notifier has
                    // to accept that id too.
                    scope.read(eventsDrawerProvider, tenantId).setSelectedOverlay(id);
                },
        },
    };
}

EventsDrawerCommandBarHolder::EventsDrawerCommandBarHolder(AppScope& scope, int tenantId)
    : CommandBarControllerHolder(scope.read(appLocalizationsProvider)), m_scope(scope), m_tenantId(tenantId) {
    // Called here and not from the base constructor, where m_scope and m_tenantId are not set yet
    // and virtual calls would not reach this class.
    rebuild();
}

// Each call makes a new controller and keeps no pointer to it here. The dropdown entries are built
// from the overlays as they stand at this moment; a later change to the list does not alter them.
SuperCommandBarControllerBase* EventsDrawerCommandBarHolder::create() {
    auto* controller = new EventsDrawerCommandBarController();
    controller->setActions(loadDrawerCommandBarActions(
        m_scope, m_tenantId, m_scope.read(roomOverlayNotifierProvider, m_tenantId).state(), l10n()));
    return controller;
}

// Keyed by tenant id, which the holder needs to read that tenant's overlays and to address its
// drawer.
const Family<EventsDrawerCommandBarHolder, int> eventsDrawerCommandBarControllerProvider{
    QStringLiteral("eventsDrawerCommandBarControllerProvider"), [](AppScope& scope, const int& tenantId) {
        return std::make_unique<EventsDrawerCommandBarHolder>(scope, tenantId);
    }};

} // namespace orv
