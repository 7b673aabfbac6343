#pragma once

#include <functional>
#include <optional>

#include <QFileSystemWatcher>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTimer>

#include "core/scope/app_scope.h"
#include "core/utils/callback.h"
#include "core/utils/result.h"
#include "modules/document/models/document_conflict_choice.h"
#include "modules/document/services/actions/document_working_copies.h"
#include "modules/document/services/working_copy/document_sync_models.h"
#include "modules/document/services/working_copy/document_sync_status_provider.h"

namespace orv {

// True when a is listed before b in the working-copy overview: conflicts,
// then server newer, locally modified, synchronised; within a state the
// newest local file first, files without a time last.
bool _compareDocuments(const DocumentSyncItem& a, const DocumentSyncItem& b);

// The items with the folder path of their server document's folder (from
// the drawer tree's path map), sorted for the overview. Items whose folder
// is not in the map keep their label.
QList<DocumentSyncItem> overviewItems(QList<DocumentSyncItem> items,
                                      const QHash<qint64, QString>& folderPaths);

// What the working-copy overview shows and does, apart from its widgets:
// the tenant's copies in display order, the selected one (kept by document
// id across reloads), and the actions on it. Answers of the data side that
// arrive after this object is gone touch nothing. While it lives it watches
// the listed copies and their folders, so that an edit made in an editor
// (watched by the client or not) shows without reopening.
class DocumentSyncOverviewState : public QObject {
    Q_OBJECT

public:
    using ResolveOperation = std::function<void(const DocumentSyncItem& item, DocumentConflictChoice choice,
                                                QObject* context, Callback<DocumentSyncResult> done)>;
    using OpenOperation =
        std::function<void(const DocumentSyncItem& item, QObject* context, Callback<Unit> done)>;

    DocumentSyncOverviewState(AppScope& scope, int tenantId, ResolveOperation resolve, OpenOperation open,
                              QObject* parent = nullptr);

    int tenantId() const { return m_tenantId; }
    const QList<DocumentSyncItem>& items() const { return m_items; }
    const std::optional<DocumentSyncItem>& selectedItem() const { return m_selected; }
    bool isLoading() const { return m_loading; }
    // A resolve or a finish runs: every action waits for it.
    bool isBusy() const { return m_busy; }
    // Counts the lists applied, so that a screen rebuilds rows only then.
    int itemsRevision() const { return m_itemsRevision; }

    // Listens to the tenant's sync status from now on and loads it afresh.
    void start();
    // Loads the status afresh; the selection stays on keepSelectedDocumentId
    // when given, else on the selected document, else the first row.
    void _reloadDocuments(std::optional<qint64> keepSelectedDocumentId = std::nullopt);
    void _applyFreshDocuments(const QList<DocumentSyncItem>& items,
                              std::optional<qint64> keepSelectedDocumentId = std::nullopt,
                              bool setLoadingFalse = false);

    // Selects the row of the document's file (its first row when the file
    // is not given); an unknown one changes nothing.
    void select(qint64 documentId, const QString& file = {});

    // Uploads the local version or takes the server's for the item (the
    // user confirmed it); a failed outcome is told through syncFailed.
    void _runSyncAction(const DocumentSyncItem& item, DocumentConflictChoice choice);
    void _openSelected();
    // Shows the folder that holds the selected copy in the file manager.
    void _revealSelected();
    // The rows of the selected document, one per file of its folder.
    QList<DocumentSyncItem> selectedFiles() const;
    // Removes the selected document's copy. listed: the files the user
    // agreed to lose, as they were listed (asked only when one of them is
    // not synchronised); a file changed since stays.
    void _finishWork(std::optional<CopySignatures> listed);

signals:
    void changed();
    void syncFailed(const DocumentSyncItem& item);

private:
    void statusChanged();
    void setBusy(bool busy);
    // Watches the files and folders of the listed copies.
    void followStore();

    AppScope& m_scope;
    int m_tenantId;
    ResolveOperation m_resolve;
    OpenOperation m_open;
    Watch<DocumentSyncStatusNotifier> m_status;

    QList<DocumentSyncItem> m_items;
    std::optional<DocumentSyncItem> m_selected;
    bool m_loading = true;
    bool m_busy = false;
    bool m_applying = false;
    int m_itemsRevision = 0;
    // A reload waits for the next status; its kept id.
    bool m_reloadPending = false;
    std::optional<qint64> m_reloadKeep;
    QFileSystemWatcher m_storeWatcher;
    // A burst of file events (an editor's save) becomes one new status.
    QTimer m_storeSettle;
};

} // namespace orv
