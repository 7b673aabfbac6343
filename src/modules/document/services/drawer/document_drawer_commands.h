#pragma once

#include <vector>

#include <QList>

#include "core/scope/app_scope.h"
#include "core/scope/provider.h"
#include "shared/controls/command_bar/command_bar_controller_holder.h"

namespace orv {

class ActionAvailability;
class AppLocalizations;

// The folder commands above the documents drawer. Only addFolder is on
// the bar; the drawer wires all three.
enum class DocumentDrawerCommandKey { addFolder, renameFolder, removeFolder };

using DocumentDrawerCommandBarController = SuperCommandBarController<DocumentDrawerCommandKey>;

// "Neuer Ordner": the bar's button, the node menu's entry and the name
// dialog's title.
QString newFolderText(const AppLocalizations& l10n);

// The bar's actions in the given language; addFolder starts with the
// tenant's current availability.
QList<SuperCommandbarAction> createDocumentDrawerCommandBarActions(AppScope& scope, int tenantId,
                                                                   const AppLocalizations& l10n);

// The drawer bar controller of one tenant, kept current with the tenant's
// folder availabilities and renewed on a change of language; the drawer
// wires each new one.
class DocumentDrawerCommandBarHolder
    : public TypedCommandBarControllerHolder<DocumentDrawerCommandBarController> {
public:
    DocumentDrawerCommandBarHolder(AppScope& scope, int tenantId);

private:
    SuperCommandBarControllerBase* create() override;

    AppScope& m_scope;
    int m_tenantId;
    std::vector<Watch<ActionAvailability>> m_availability;
};

// By tenant id. Watch it: it goes after its last watcher and disposes its
// controller.
extern const Family<DocumentDrawerCommandBarHolder, int> documentDrawerCommandBarControllerProvider;

} // namespace orv
