/*
 * Derives two values from a tenant's drawer tree: the key of the selected folder's result list,
 * and one document looked up by id in that list. The key is computed from the tree's state by a
 * plain function, which a holder calls again on each change of the tree. The document holder
 * follows the selected folder's list and searches it anew whenever the key or the list changes.
 */
#include "modules/document/state/result_list/document_tree_selection.h"

#include "modules/document/models/result_document_model.h"
#include "modules/document/state/result_list/document_result_list.h"
#include "modules/document/state/tree/document_tree_ui.h"

namespace orv {

namespace {

bool sameKey(const std::optional<ResultViewKey>& a, const std::optional<ResultViewKey>& b) {
    if (!a || !b)
        return !a && !b;
    // Key equality leaves the title out, so the fields are compared here as well; otherwise
    // renaming the selected folder would never reach the watchers.
    return *a == *b && a->rootId == b->rootId && a->title == b->title && a->ids == b->ids;
}

} // namespace

std::optional<ResultViewKey> documentSelectedGroupKey(int tenantId, const DocumentTreeUiState* tree) {
    if (!tree || !tree->selectedNodeId || tree->selectedNodeType != DocumentTreeNodeType::folder)
        return std::nullopt;
    // A missing title becomes an empty string rather than voiding the key.
    return ResultViewKey::fromDrawer({}, tree->selectedNodeTitle.value_or(QString()), *tree->selectedNodeId,
                                     ResultNodeType::folder, tree->selectedRootFolderId.value_or(0),
                                     tenantId);
}

// The first key is computed in the initializer, so the holder is right from the start and needs no
// change of the tree to fill it.
DocumentSelectedGroupKey::DocumentSelectedGroupKey(DocumentTreeUi& tree)
    : Notifier(documentSelectedGroupKey(tree.tenantId(), tree.tree())), m_tree(tree) {
    // The tree is kept for the scope's life, longer than this holder.
    QObject::connect(&m_tree, &StateHolder::changed, this, &DocumentSelectedGroupKey::follow);
}

void DocumentSelectedGroupKey::follow() {
    std::optional<ResultViewKey> key = documentSelectedGroupKey(m_tree.tenantId(), m_tree.tree());
    if (!sameKey(key, state()))
        setState(std::move(key));
}

const Family<DocumentSelectedGroupKey, int> documentSelectedGroupKeyProvider{
    QStringLiteral("documentSelectedGroupKeyProvider"), [](AppScope& scope, const int& tenantId) {
        return std::make_unique<DocumentSelectedGroupKey>(scope.read(documentTreeUiProvider, tenantId));
    }};

CurrentDocument::CurrentDocument(AppScope& scope, DocumentKey key)
    : m_key(key), m_selected(scope, key.tenantId, this, [this] { follow(); }) {}

// Already runs while m_selected is being constructed, which is why m_key has to stay declared
// before it.
void CurrentDocument::follow() {
    std::optional<DocumentModel> found;
    const DocumentResultList* list = m_selected.list();
    if (list && list->state().hasValue()) {
        for (const ResultEntry& entry : list->state().value().results) {
            const auto* document = dynamic_cast<const ResultDocumentModel*>(entry.get());
            if (document && document->model().id == m_key.documentId) {
                // Copies the model, so the published document does not depend on the list entry
                // staying alive.
                found = document->model();
                break;
            }
        }
    }
    setState(std::move(found));
}

const Family<CurrentDocument, DocumentKey> currentDocumentProvider{
    QStringLiteral("currentDocumentProvider"),
    [](AppScope& scope, const DocumentKey& key) { return std::make_unique<CurrentDocument>(scope, key); }};

} // namespace orv
