#pragma once

#include <optional>

#include "core/scope/app_scope.h"
#include "core/scope/provider.h"
#include "core/scope/state_holder.h"
#include "features/search/state/result_view_key.h"
#include "modules/document/models/document_model.h"
#include "modules/document/state/document_providers.h"
#include "modules/document/state/result_list/document_result_list.h"

namespace orv {

class DocumentTreeUi;
struct DocumentTreeUiState;

// The result-list key of the folder selected in a tenant's drawer tree:
// none while nothing or a tenant node is selected, or before the first
// tree. Its third id is the folder's root folder (0 when unknown).
std::optional<ResultViewKey> documentSelectedGroupKey(int tenantId, const DocumentTreeUiState* tree);

// documentSelectedGroupKey of the tenant's tree, following every change.
// Publishes only when the key changes in any field, the title included.
class DocumentSelectedGroupKey : public Notifier<std::optional<ResultViewKey>> {
public:
    DocumentSelectedGroupKey(DocumentTreeUi& tree);

private:
    void follow();
    DocumentTreeUi& m_tree;
};

// By tenant id. Watch it: it goes after its last watcher.
extern const Family<DocumentSelectedGroupKey, int> documentSelectedGroupKeyProvider;

// One document of the list of the tenant's selected folder, by id; none
// while no folder is selected, before its list has loaded and when the
// list has no such document.
class CurrentDocument : public Notifier<std::optional<DocumentModel>> {
public:
    CurrentDocument(AppScope& scope, DocumentKey key);

private:
    void follow();

    DocumentKey m_key;
    SelectedFolderResultList m_selected;
};

// By (document id, tenant id). Watch it: it goes after its last watcher.
extern const Family<CurrentDocument, DocumentKey> currentDocumentProvider;

} // namespace orv
