/*
 * Builds the sync status of one tenant's working copies and offers it through a provider keyed by
 * tenant id. The work scans the local folders, asks the server in one query for the records of the
 * documents found, lets the manager judge the scan against them and counts the resulting states. A
 * failed scan fails the whole status, while a failed query still gives one, built from the states
 * the scan itself found.
 */
#include "modules/document/services/working_copy/document_sync_status_provider.h"

#include <memory>

#include <QSet>

#include "core/logging/app_logger.h"
#include "modules/document/data/document_repository.h"
#include "modules/document/services/working_copy/local_document_manager.h"

namespace orv {

namespace {

const QString source = QStringLiteral("documentSyncStatus");

using Work = AsyncNotifier<DocumentSyncStatus>::Work;

Work statusWork(int tenantId, const LocalDocumentManager& manager, DocumentRepository& repository) {
    // Manager and repository are captured by reference here and in the nested callbacks, so both
    // must outlive each run of this work.
    return [tenantId, &manager, &repository](QObject* context, Callback<Result<DocumentSyncStatus>> done) {
        manager.scanTenant(
            tenantId, context, [=, &manager, &repository](Result<LocalDocumentManager::Scan> scanned) {
                using R = Result<DocumentSyncStatus>;
                if (!scanned) {
                    done(R::fail(scanned.failure()));
                    return;
                }
                // Shared, because the callbacks below run after this one has returned and still
                // need the scan, for the judging or for the fallback.
                auto scan = std::make_shared<LocalDocumentManager::Scan>(std::move(scanned).value());
                // Without working copies there is nothing to compare, so the server is not asked.
                if (scan->items.isEmpty()) {
                    done(R::ok(DocumentSyncStatus{}));
                    return;
                }
                QList<int> ids;
                QSet<qint64> seen;
                for (const DocumentSyncItem& item : scan->items) {
                    // Several files can belong to one document. Items of documents 7, 7 and 9 give
                    // the ids 7 and 9, in scan order, so each record is asked for once.
                    if (!seen.contains(item.documentId)) {
                        seen.insert(item.documentId);
                        ids.append(int(item.documentId));
                    }
                }
                repository.queryDocumentsByIds(
                    tenantId, ids, context, [=, &manager](RepoResult<QList<DocumentModel>> answer) {
                        if (answer.isFailure() || !answer.data()) {
                            QVariantList logged;
                            for (int id : ids)
                                logged.append(id);
                            AppLogger::error(
                                QStringLiteral("queryDocumentsByIds failed"),
                                {.source = source,
                                 .data = {{QStringLiteral("tenantId"), tenantId},
                                          {QStringLiteral("documentIds"), logged},
                                          {QStringLiteral("message"),
                                           answer.message() ? QVariant(*answer.message()) : QVariant()}}});
                            // Reported as a success on purpose of the display: the local copies
                            // stay listed although the server gave no answer.
                            done(R::ok(_buildDocumentSyncStatus(scan->items)));
                            return;
                        }
                        // Keyed by document id for the judging; a document the server did not
                        // return has no entry.
                        QHash<qint64, DocumentModel> records;
                        for (const DocumentModel& record : *answer.data())
                            records.insert(record.id, record);
                        manager.judgeScan(
                            scan, records, context, [done](LocalDocumentManager::Judged judged) {
                                for (const QString& warning : judged.warnings)
                                    AppLogger::warning(
                                        QStringLiteral(
                                            "metadata.json unlesbar, Arbeitskopie gilt als geändert"),
                                        {.source = source, .data = {{QStringLiteral("message"), warning}}});
                                done(R::ok(_buildDocumentSyncStatus(judged.items)));
                            });
                    });
            });
    };
}

} // namespace

DocumentSyncStatus _buildDocumentSyncStatus(const QList<DocumentSyncItem>& items) {
    DocumentSyncStatus status;
    status.items = items;
    for (const DocumentSyncItem& item : items) {
        // An empty optional equals none of the three states, so an older version raises no counter
        // but stays in items. Each comparison adds 0 or 1; synced files are not counted either.
        const std::optional<DocumentSyncState> state = countedState(item);
        status.localNewerCount += state == DocumentSyncState::localNewer;
        status.serverNewerCount += state == DocumentSyncState::serverNewer;
        status.conflictCount += state == DocumentSyncState::conflict;
    }
    return status;
}

DocumentSyncStatusNotifier::DocumentSyncStatusNotifier(int tenantId, const LocalDocumentManager& manager,
                                                       DocumentRepository& repository)
    : AsyncNotifier<DocumentSyncStatus>(statusWork(tenantId, manager, repository)) {}

const Family<DocumentSyncStatusNotifier, int> documentSyncStatusProvider{
    QStringLiteral("documentSyncStatusProvider"), [](AppScope& scope, const int& tenantId) {
        return std::make_unique<DocumentSyncStatusNotifier>(
            tenantId, scope.read(localDocumentManagerProvider), scope.read(documentRepositoryProvider));
    }};

} // namespace orv
