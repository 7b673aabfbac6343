/*
 * Starts a tenant's documents by reading the tree provider for its effect alone; done gets ok
 * whatever the load brings.
 */
#include "modules/document/document_app.h"

#include "core/scope/app_scope.h"
#include "modules/document/state/tree/document_tree_ui.h"

namespace orv {

void DocumentApp::bootstrap(AppScope& scope, int tenantId, QObject* context, Callback<Status> done) {
    scope.read(documentTreeUiProvider, tenantId);
    deliver<Status>(context, std::move(done), Status::ok({}));
}

} // namespace orv
