/*
 * Fills the command bar of the documents drawer for one tenant and keeps its commands enabled or
 * disabled as folder availability changes. The provider makes a holder for a tenant id; its
 * constructor watches three availability sources, and fill() sets the actions and ties each source
 * to the state of one command key.
 */
#include "modules/document/drawer/document_drawer_commands.h"

#include "modules/document/action_availability/document_action_availability.h"

namespace orv {

namespace {
using Key = DocumentDrawerCommandKey;
} // namespace

QList<SuperCommandbarAction> createDocumentDrawerCommandBarActions(AppScope& scope, int tenantId,
                                                                   const AppLocalizations& l10n) {
    // Read once for the initial state; this watch ends with the function, and later changes arrive
    // through the connections made in fill().
    const Watch<ActionAvailability> canAdd = scope.watch(canAddFolderProvider, tenantId);
    return {SuperCommandbarAction{
        .key = Key::addFolder,
        .icon = QStringLiteral("create_new_folder_rounded"),
        .label = l10n.pick(u"Neuer Ordner", u"New folder", u"Nouveau dossier", u"Nuova cartella"),
        .priority = CommandBarPriority::neverOverflow,
        .weight = 1000,
        .order = 1,
        .isEnabled = canAdd->state(),
        .isPrimary = true,
        .canCollapseToIcon = true,
    }};
}

DocumentDrawerCommandBarHolder::DocumentDrawerCommandBarHolder(AppScope& scope, int tenantId)
    : LocalizedCommandBarHolder(scope), m_scope(scope), m_tenantId(tenantId) {
    // The order is a contract with keys[] in fill(): the watch at index i drives the key at index
    // i, so a new rule needs an entry at the same place in both.
    const std::pair<const Family<ActionAvailability, int>*, Key> rules[] = {
        {&canAddFolderProvider, Key::addFolder},
        {&canRenameFolderProvider, Key::renameFolder},
        {&canDeleteFolderProvider, Key::removeFolder},
    };
    for (const auto& rule : rules)
        m_availability.push_back(m_scope.watch(*rule.first, m_tenantId));
    // Comes last because fill() loops over m_availability and would connect nothing while it is
    // empty.
    start();
}

void DocumentDrawerCommandBarHolder::fill(Controller& controller, const AppLocalizations& l10n) {
    controller.setActions(createDocumentDrawerCommandBarActions(m_scope, m_tenantId, l10n));
    const Key keys[] = {Key::addFolder, Key::renameFolder, Key::removeFolder};
    for (size_t i = 0; i < m_availability.size(); ++i) {
        ActionAvailability* source = m_availability[i].get();
        const auto apply = [&controller, source, key = keys[i]] {
            if (!controller.isDisposed())
                controller.setState(key, {.isEnabled = source->state()});
        };
        // The controller is the context object, so Qt drops the connection when it is destroyed
        // and the captured reference is not used after that.
        connect(source, &StateHolder::changed, &controller, apply);
        // The signal reports later changes only, so the present state is applied once by hand.
        apply();
    }
}

const Family<DocumentDrawerCommandBarHolder, int> documentDrawerCommandBarControllerProvider{
    QStringLiteral("documentDrawerCommandBarControllerProvider"), [](AppScope& scope, const int& tenantId) {
        return std::make_unique<DocumentDrawerCommandBarHolder>(scope, tenantId);
    }};

} // namespace orv
