/*
 * Supplies the folder drawer's command bar for one tenant: a single button for a new folder, and a
 * holder that keeps the controller's enabled states current. The constructor takes the
 * availability watches first; create() then fills a controller and attaches those same watches to
 * it, so they stay in place when the controller is replaced.
 */
#include "modules/document/services/drawer/document_drawer_commands.h"

#include "core/l10n/app_locale.h"
#include "modules/document/state/action_availability/document_action_availability.h"

namespace orv {

namespace {

using Key = DocumentDrawerCommandKey;

// The availability that enables each folder command.
const std::pair<const Family<ActionAvailability, int>*, Key> kRules[] = {
    {&canAddFolderProvider, Key::addFolder},
    {&canRenameFolderProvider, Key::renameFolder},
    {&canDeleteFolderProvider, Key::removeFolder},
};

} // namespace

QString newFolderText(const AppLocalizations& l10n) {
    return l10n.pick(u"Neuer Ordner", u"New folder", u"Nouveau dossier", u"Nuova cartella");
}

QList<SuperCommandbarAction> createDocumentDrawerCommandBarActions(AppScope& scope, int tenantId,
                                                                   const AppLocalizations& l10n) {
    // The local watch holds the notifier while its state is read and ends with this function;
    // later changes arrive through the holder's own watches.
    const Watch<ActionAvailability> canAdd = scope.watch(canAddFolderProvider, tenantId);
    return {SuperCommandbarAction{
        .key = Key::addFolder,
        .icon = QStringLiteral("create_new_folder_rounded"),
        .label = newFolderText(l10n),
        .priority = CommandBarPriority::neverOverflow,
        .weight = 1000,
        .order = 1,
        .isEnabled = canAdd->state(),
        .isPrimary = true,
        .canCollapseToIcon = true,
    }};
}

DocumentDrawerCommandBarHolder::DocumentDrawerCommandBarHolder(AppScope& scope, int tenantId)
    : TypedCommandBarControllerHolder(scope.read(appLocalizationsProvider)), m_scope(scope),
      m_tenantId(tenantId) {
    // Claimed before the actions read them, so each is made once.
    for (const auto& rule : kRules)
        m_availability.push_back(m_scope.watch(*rule.first, m_tenantId));
    // Has to follow the loop: create() walks m_availability, and with an empty list the controller
    // would follow no availability at all.
    rebuild();
}

SuperCommandBarControllerBase* DocumentDrawerCommandBarHolder::create() {
    auto* controller = new DocumentDrawerCommandBarController();
    controller->setActions(createDocumentDrawerCommandBarActions(m_scope, m_tenantId, l10n()));
    // The watches were pushed in the order of kRules, so index i finds the matching key, 0 being
    // addFolder. The renameFolder and removeFolder states are followed too, although the action
    // list above holds addFolder alone.
    for (size_t i = 0; i < m_availability.size(); ++i)
        followAvailability(*controller, *m_availability[i], kRules[i].second);
    return controller;
}

const Family<DocumentDrawerCommandBarHolder, int> documentDrawerCommandBarControllerProvider{
    QStringLiteral("documentDrawerCommandBarControllerProvider"), [](AppScope& scope, const int& tenantId) {
        return std::make_unique<DocumentDrawerCommandBarHolder>(scope, tenantId);
    }};

} // namespace orv
