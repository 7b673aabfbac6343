/*
 * Replaces a scope's document view hooks with a set whose row removal works on the result list of
 * the tenant's selected group. The hook keeps a reference to the scope, so it must not be called
 * after the scope is gone.
 */
#include "modules/document/services/actions/document_row_removal.h"

#include "core/scope/app_scope.h"
#include "modules/document/services/actions/document_actions_settings.h"
#include "modules/document/state/result_list/document_result_list.h"
#include "modules/document/state/result_list/document_tree_selection.h"

namespace orv {

void installDocumentRowRemoval(AppScope& scope) {
    scope.overrideWith(documentViewHooksProvider, [](AppScope& s) {
        auto hooks = std::make_unique<DocumentViewHooks>();
        hooks->removeDocumentRow = [&s](int tenantId, int folderId, int documentId) {
            const std::optional<ResultViewKey>& shown =
                s.read(documentSelectedGroupKeyProvider, tenantId).state();
            // With folder 9 selected, a removal for folder 7 ends here.
            if (!shown || shown->nodeId != folderId)
                return;
            if (auto* list = s.existing(documentResultListProvider, *shown))
                list->removeDocumentAndSelectNext(documentId);
        };
        return hooks;
    });
}

} // namespace orv
