#pragma once

#include <optional>

#include <vector>

#include <QList>

#include "core/scope/app_scope.h"
#include "core/scope/provider.h"
#include "core/scope/state_holder.h"
#include "shared/controls/command_bar/command_bar_controller_holder.h"
#include "shared/controls/command_bar/super_command_bar_controller.h"

namespace orv {

class ActionAvailability;
class AppLocalizations;
class AppLocalizationsHolder;
class DocumentSyncStatusNotifier;

// The actions of the documents main command bar.
enum class DocumentMainCommandKey { addFile, openFile, copyFile, renameFile, removeFile, inProgress };

// The ids of addFile's split items.
enum class DocumentAddFileItem { importFiles = 1, blankDocument = 2, fromTemplate = 3 };

using DocumentMainCommandBarController = SuperCommandBarController<DocumentMainCommandKey>;

// The bar's six actions in the given language; addFile starts with the
// tenant's current add availability, the document actions with theirs.
QList<SuperCommandbarAction> createDocumentMainCommandBarActions(AppScope& scope, int tenantId,
                                                                 const AppLocalizations& l10n);

// How many of the tenant's working copies need attention (local changes,
// newer on the server, conflict): none while the status has no value or
// nothing needs attention.
class DocumentSyncIssueBadgeCount : public Notifier<std::optional<int>> {
public:
    DocumentSyncIssueBadgeCount(AppScope& scope, int tenantId);

private:
    void follow();

    Watch<DocumentSyncStatusNotifier> m_status;
};

std::optional<int> documentSyncIssueBadgeCount(const DocumentSyncStatusNotifier& status);

// By tenant id. Watch it: it goes after its last watcher.
extern const Family<DocumentSyncIssueBadgeCount, int> documentSyncIssueBadgeCountProvider;

// The main bar controller of one tenant, kept current with the tenant's
// availabilities and the sync badge. A change of language replaces the
// controller by a new one (the old one is disposed); changed() tells its
// users to take the new one, and the result view wires it again.
class DocumentMainCommandBarHolder : public CommandBarControllerHolder {
public:
    DocumentMainCommandBarHolder(AppScope& scope, int tenantId);
    ~DocumentMainCommandBarHolder() override;

    DocumentMainCommandBarController& controller() const {
        return *static_cast<DocumentMainCommandBarController*>(controllerBase());
    }

private:
    SuperCommandBarControllerBase* create() override;

    AppScope& m_scope;
    int m_tenantId;
    std::vector<Watch<ActionAvailability>> m_availability;
    Watch<DocumentSyncIssueBadgeCount> m_badge;
};

// By tenant id. Watch it: it goes after its last watcher and disposes its
// controller.
extern const Family<DocumentMainCommandBarHolder, int> documentMainCommandBarControllerProvider;

} // namespace orv
