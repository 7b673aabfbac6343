/*
 * Builds the holders that load one record's server data, each through one repository query. A
 * factory binds the ids of its key into a call, and repositoryWork() wraps that call as the work
 * its AsyncNotifier runs, turning the repository's result into data or a failure message.
 * TenantSharesByRootFolder can also look up or replace single entries of its loaded list, without
 * asking the server.
 */
#include "modules/document/state/document_providers.h"

#include <algorithm>

#include "modules/document/data/document_repository.h"
#include "modules/document/state/document_load.h"

namespace orv {

namespace {

// The work of a holder: the repository operation, run with the scope's
// repository as it is at each run, and its result as the holder's outcome.
template <class T, class Call>
typename AsyncNotifier<T>::Work repositoryWork(AppScope& scope, QString fallback, Call call) {
    // The scope is held by reference and must outlive the work. The repository is read inside the
    // lambda, not captured, so a later run does not use one that has been replaced.
    return [&scope, fallback = std::move(fallback), call](QObject* context, Callback<Result<T>> done) {
        // The fallback is copied into the answer's callback, not moved, because the same work can
        // run again and needs it each time.
        call(scope.read(documentRepositoryProvider), context,
             [fallback, done = std::move(done)](RepoResult<T> result) {
                 done(loadedOrFailure(std::move(result), fallback));
             });
    };
}

} // namespace

const Family<DocumentsByFolder, DocumentsByFolderKey> documentsByFolderProvider{
    QStringLiteral("documentsByFolderProvider"), [](AppScope& scope, const DocumentsByFolderKey& key) {
        // The result type is named here because it cannot be deduced from the call; the type of
        // the call itself is deduced.
        return std::make_unique<DocumentsByFolder>(repositoryWork<QList<DocumentModel>>(
            scope, QStringLiteral("Dokumente konnten nicht geladen werden."),
            [key](DocumentRepository& repository, QObject* context, auto done) {
                // The key lists the record id first, the query takes the tenant first. Both are
                // plain ints, so a swapped pair would still compile.
                repository.queryDocumentsByFolder(key.tenantId, key.folderId, context, std::move(done));
            }));
    }};

const Family<RootFoldersByDocument, DocumentKey> rootFoldersByDocumentProvider{
    QStringLiteral("rootFoldersByDocumentProvider"), [](AppScope& scope, const DocumentKey& key) {
        // A single folder is the result here, not a list, so a success without data ends as a
        // failure with the fallback text.
        return std::make_unique<RootFoldersByDocument>(repositoryWork<DocumentFolder>(
            scope, QStringLiteral("Root-Ordner konnte nicht geladen werden."),
            [key](DocumentRepository& repository, QObject* context, auto done) {
                repository.queryRootFolderByDocumentId(key.tenantId, key.documentId, context,
                                                       std::move(done));
            }));
    }};

const Family<TemplatesByRootFolder, RootFolderKey> templatesByRootFolderProvider{
    QStringLiteral("templatesByRootFolderProvider"), [](AppScope& scope, const RootFolderKey& key) {
        return std::make_unique<TemplatesByRootFolder>(repositoryWork<QList<DocumentModel>>(
            scope, QStringLiteral("Vorlagen konnten nicht geladen werden."),
            [key](DocumentRepository& repository, QObject* context, auto done) {
                repository.queryTemplatesByRootFolder(key.tenantId, key.rootFolderId, context,
                                                      std::move(done));
            }));
    }};

const Family<TemplateRootFolderAssignments, TemplateKey> templateRootFolderAssignmentsProvider{
    QStringLiteral("templateRootFolderAssignmentsProvider"), [](AppScope& scope, const TemplateKey& key) {
        return std::make_unique<TemplateRootFolderAssignments>(
            repositoryWork<QList<TemplateRootFolderAssignment>>(
                scope, QStringLiteral("Template-Zuordnungen konnten nicht geladen werden."),
                [key](DocumentRepository& repository, QObject* context, auto done) {
                    // The key is captured by value, since the work runs after the factory's
                    // reference to it may have ended.
                    repository.queryStreamTemplateRootFolderLinks(key.tenantId, key.templateDocumentId,
                                                                  context, std::move(done));
                }));
    }};

const Family<TenantSharesByRootFolder, RootFolderKey> tenantSharesByRootFolderProvider{
    QStringLiteral("tenantSharesByRootFolderProvider"), [](AppScope& scope, const RootFolderKey& key) {
        return std::make_unique<TenantSharesByRootFolder>(
            repositoryWork<QList<DocumentFolderRootTenantOptions>>(
                scope, QStringLiteral("Freigaben konnten nicht geladen werden."),
                [key](DocumentRepository& repository, QObject* context, auto done) {
                    repository.queryStreamSharedRootTenantOptionsStream(key.tenantId, key.rootFolderId,
                                                                        context, std::move(done));
                }));
    }};

void TenantSharesByRootFolder::replaceOption(const DocumentFolderRootTenantOptions& option) {
    if (!state().hasValue())
        return;
    // This is a reference into the current state, so it and the iterator found from it are used
    // only before setState() replaces that state.
    const QList<DocumentFolderRootTenantOptions>& current = state().value();
    const auto found = std::find_if(current.begin(), current.end(),
                                    [&](const auto& entry) { return entry.tenantId == option.tenantId; });
    if (found == current.end())
        return;
    QList<DocumentFolderRootTenantOptions> next = current;
    // The position carries over to the copy, the iterator does not. With entries for tenants 4, 7
    // and 9 and an option for 7, found - begin is 1, so next[1] is replaced and the order stays.
    next[found - current.begin()] = option;
    setState(AsyncValue<QList<DocumentFolderRootTenantOptions>>::data(std::move(next)));
}

std::optional<DocumentFolderRootTenantOptions> TenantSharesByRootFolder::optionOf(int tenantId) const {
    if (!state().hasValue())
        return std::nullopt;
    // Takes the first entry that matches, the same one replaceOption() would replace. The caller
    // gets a copy, which later changes of the state do not reach.
    for (const DocumentFolderRootTenantOptions& entry : state().value())
        if (entry.tenantId == tenantId)
            return entry;
    return std::nullopt;
}

} // namespace orv
