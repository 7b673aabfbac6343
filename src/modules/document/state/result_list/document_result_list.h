#pragma once

#include "core/scope/app_scope.h"
#include "core/scope/provider.h"
#include "features/search/state/base_result_view_notifier.h"
#include "features/search/state/result_view_key.h"
#include "modules/document/models/result_document_model.h"
#include "modules/document/state/document_providers.h"
#include "modules/document/state/tree/document_result_list_selection.h"

namespace orv {

class DocumentSelectedGroupKey;

// The documents of a folder as result entries, in the server's order, for
// the result pane of the documents tab. Follows the folder's documents
// (a refresh of them reloads it) and keeps the tenant's selected document
// valid against each new list. A key of another kind than a folder is an
// empty list at once, without asking the server.
class DocumentResultList : public BaseResultViewNotifier {
public:
    DocumentResultList(const ResultViewKey& key, AppScope& scope);
    ~DocumentResultList() override;

    // After the document was deleted on the server: drops it from the list
    // and selects the folder's first remaining document (none when empty).
    // Nothing happens while the list has no data.
    void removeDocumentAndSelectNext(int documentId);

protected:
    void buildForKey(const ResultViewKey& key, QObject* context,
                     Callback<Result<GenericResultViewState>> done) override;

private:
    void documentsChanged();
    Result<GenericResultViewState> stateOf(const QList<DocumentModel>& documents) const;
    void repairSelection(const QList<DocumentModel>& documents);

    AppScope& m_scope;
    Watch<DocumentsByFolder> m_documents;
    // The first load's answer, while the folder's documents still load.
    Callback<Result<GenericResultViewState>> m_pending;
};

// By key; keys of one folder share a list whatever their title. Watch it:
// it goes after its last watcher and loads afresh on the next.
extern const Family<DocumentResultList, ResultViewKey> documentResultListProvider;

// Makes the document of a result entry the tenant's selection.
void selectResult(DocumentResultListSelection& selection, const ResultDocumentModel& entry);

// The result list of a tenant's selected folder, followed as the selection
// moves: changed runs after every change of the key or of its list.
class SelectedFolderResultList {
public:
    SelectedFolderResultList(AppScope& scope, int tenantId, QObject* owner, std::function<void()> changed);
    ~SelectedFolderResultList();

    // None without a selected folder.
    DocumentResultList* list() const { return m_list.get(); }

private:
    void keyChanged();

    AppScope& m_scope;
    QObject* m_owner;
    std::function<void()> m_changed;
    Watch<DocumentSelectedGroupKey> m_selectedKey;
    Watch<DocumentResultList> m_list;
    QMetaObject::Connection m_listChanged;
};

// Whether the tenant's selected folder has a document to show: false
// without a selected folder and while its list has no data.
class DocumentResultListHasResults : public Notifier<bool> {
public:
    DocumentResultListHasResults(AppScope& scope, int tenantId);

private:
    void follow();

    SelectedFolderResultList m_selected;
};

bool documentResultListHasResults(const DocumentResultList* list);

// By tenant id. Watch it: it goes after its last watcher.
extern const Family<DocumentResultListHasResults, int> documentResultListHasResultsProvider;

} // namespace orv
