/*
 * Keeps the overview's list and selection in step with the tenant's sync status and runs the
 * user's actions on the copies. start() must come first, because reloads do nothing until the
 * status is being watched. Each finished status passes through statusChanged() into
 * _applyFreshDocuments(), which sorts the items, finds the selection again, renews the file
 * watches and emits changed(). File events come back the same way: after a short pause they
 * refresh the status. Resolving and finishing share one busy flag, which also holds back opening
 * and revealing.
 */
#include "modules/document/services/sync_overview/document_sync_overview_state.h"

#include <algorithm>
#include <utility>

#include <QFileInfo>

#include "core/services/system/open_in_file_manager_helper.h"
#include "modules/document/services/actions/document_file_opener.h"
#include "modules/document/services/sync_overview/document_sync_overview_helpers.h"
#include "modules/document/state/tree/document_tree_ui.h"

namespace orv {

namespace {

// Lower ranks are listed first. Equal ranks are what let the file times decide in
// _compareDocuments().
int rankOf(DocumentSyncState state) {
    switch (state) {
    case DocumentSyncState::conflict:
        return 0;
    case DocumentSyncState::serverNewer:
        return 1;
    case DocumentSyncState::localNewer:
        return 2;
    case DocumentSyncState::synced:
        return 99;
    }
    return 99;
}

} // namespace

bool _compareDocuments(const DocumentSyncItem& a, const DocumentSyncItem& b) {
    const int rankA = rankOf(a.state);
    const int rankB = rankOf(b.state);
    if (rankA != rankB)
        return rankA < rankB;
    // Read only when the ranks tie, so items in different states cost no file access here.
    const std::optional<QDateTime> timeA = DocumentSyncOverviewHelpers::safeLastModifiedUtc(a.file);
    const std::optional<QDateTime> timeB = DocumentSyncOverviewHelpers::safeLastModifiedUtc(b.file);
    if (timeA && timeB)
        return *timeA > *timeB;
    // With no time on either side this is false in both directions, so the two count as equal, as
    // a sort predicate requires, and the stable sort keeps their incoming order.
    return timeA && !timeB;
}

QList<DocumentSyncItem> overviewItems(QList<DocumentSyncItem> items,
                                      const QHash<qint64, QString>& folderPaths) {
    for (DocumentSyncItem& item : items) {
        // Without a server document there is no folder id to look up, so the item keeps its label.
        if (!item.document)
            continue;
        const auto path = folderPaths.constFind(item.document->folderId);
        if (path != folderPaths.cend())
            item = item.copyWith(*path);
    }
    // Each file's time is read once per comparison; the lists are a handful
    // of copies, so that is cheaper than caching them.
    std::stable_sort(items.begin(), items.end(), _compareDocuments);
    return items;
}

DocumentSyncOverviewState::DocumentSyncOverviewState(AppScope& scope, int tenantId, ResolveOperation resolve,
                                                     OpenOperation open, QObject* parent)
    : QObject(parent), m_scope(scope), m_tenantId(tenantId), m_resolve(std::move(resolve)),
      m_open(std::move(open)) {
    m_storeSettle.setSingleShot(true);
    // Each event restarts the running timer: events at 0, 100 and 250 ms give a single refresh at
    // 550 ms.
    m_storeSettle.setInterval(300);
    connect(&m_storeWatcher, &QFileSystemWatcher::fileChanged, &m_storeSettle, qOverload<>(&QTimer::start));
    connect(&m_storeWatcher, &QFileSystemWatcher::directoryChanged, &m_storeSettle,
            qOverload<>(&QTimer::start));
    connect(&m_storeSettle, &QTimer::timeout, this, [this] {
        // A run on its way reads the files afresh anyway.
        if (DocumentSyncStatusNotifier* status = m_status.get(); status && !status->state().isLoading())
            status->refresh();
    });
}

void DocumentSyncOverviewState::followStore() {
    // Set afresh each time: a file an editor replaced is a new one to the
    // watcher, and the lists are a handful of copies.
    const QStringList watched = m_storeWatcher.files() + m_storeWatcher.directories();
    // QFileSystemWatcher warns when it is handed an empty list, hence the check here and before
    // addPaths().
    if (!watched.isEmpty())
        m_storeWatcher.removePaths(watched);
    QStringList paths;
    for (const DocumentSyncItem& item : std::as_const(m_items)) {
        const QFileInfo file(item.file);
        // A missing file cannot be watched, but its folder is added either way, so the file's
        // return is noticed as a folder change.
        if (file.exists())
            paths << file.absoluteFilePath();
        paths << file.absolutePath();
    }
    // Copies in one folder name that folder repeatedly: two files there give four entries, of
    // which three remain.
    paths.removeDuplicates();
    if (!paths.isEmpty())
        m_storeWatcher.addPaths(paths);
}

void DocumentSyncOverviewState::start() {
    // The order matters: the connection needs the watched status, and the reload comes last so
    // that its outcome already finds statusChanged() connected.
    m_status = m_scope.watch(documentSyncStatusProvider, m_tenantId);
    connect(m_status.get(), &StateHolder::changed, this, &DocumentSyncOverviewState::statusChanged);
    _reloadDocuments();
}

void DocumentSyncOverviewState::_reloadDocuments(std::optional<qint64> keepSelectedDocumentId) {
    DocumentSyncStatusNotifier* status = m_status.get();
    if (!status)
        return;
    // Set before the refresh, because statusChanged() takes the pending mark and the kept id from
    // these fields when the run ends.
    m_loading = true;
    m_reloadPending = true;
    m_reloadKeep = keepSelectedDocumentId;
    emit changed();
    // A run already on its way (started by the action just taken, or by the
    // first watch) is fresh enough; its outcome ends the reload.
    if (!status->state().isLoading())
        status->refresh();
}

void DocumentSyncOverviewState::statusChanged() {
    DocumentSyncStatusNotifier* status = m_status.get();
    if (!status || status->state().isLoading())
        return;
    // Taken and cleared together, on success and on error, so a later status caused by a file
    // event is not mistaken for the end of this reload.
    const bool reload = std::exchange(m_reloadPending, false);
    const std::optional<qint64> keep = std::exchange(m_reloadKeep, std::nullopt);
    if (status->state().hasError()) {
        // The list stays as it was; a reload must not spin for ever.
        if (reload) {
            m_loading = false;
            emit changed();
        }
        return;
    }
    _applyFreshDocuments(status->state().value().items, reload ? keep : std::nullopt, reload);
}

void DocumentSyncOverviewState::_applyFreshDocuments(const QList<DocumentSyncItem>& items,
                                                     std::optional<qint64> keepSelectedDocumentId,
                                                     bool setLoadingFalse) {
    if (m_applying)
        return;
    m_applying = true;
    // Without a tree (not built yet, or the drawer never opened in this
    // tenant) the list shows without folder labels rather than not at all.
    QHash<qint64, QString> paths;
    if (const DocumentTreeUi* tree = m_scope.existing(documentTreeUiProvider, m_tenantId)) {
        if (const DocumentTreeUiState* state = tree->tree(); state && state->treeController)
            paths = state->treeController->getPathByIdMap();
    }
    QList<DocumentSyncItem> sorted = overviewItems(items, paths);
    std::optional<qint64> keep = keepSelectedDocumentId;
    // An id given by the caller wins; otherwise the current selection is carried over.
    if (!keep && m_selected)
        keep = m_selected->documentId;
    // Within the document, the same file when it is still listed.
    const QString keepFile = m_selected && keep == m_selected->documentId ? m_selected->file : QString();
    std::optional<DocumentSyncItem> selected;
    if (keep) {
        // Say document 7 has rows a and b, and b is selected. If b is still listed it stays
        // selected; if it is gone, the first row of document 7 takes over; if the document has no
        // rows left, the first row of the whole list does.
        const auto sameFile = std::find_if(sorted.cbegin(), sorted.cend(), [&](const DocumentSyncItem& i) {
            return i.documentId == *keep && i.file == keepFile;
        });
        const auto found =
            sameFile != sorted.cend()
                ? sameFile
                : std::find_if(sorted.cbegin(), sorted.cend(),
                               [&keep](const DocumentSyncItem& i) { return i.documentId == *keep; });
        if (found != sorted.cend())
            selected = *found;
    }
    // An empty list leaves nothing selected, so the actions below check m_selected first.
    if (!selected && !sorted.isEmpty())
        selected = sorted.first();
    // List, revision and selection are all replaced before changed() goes out, so listeners never
    // see a new list with an old selection.
    m_items = std::move(sorted);
    ++m_itemsRevision;
    m_selected = std::move(selected);
    if (setLoadingFalse)
        m_loading = false;
    // Cleared before changed() is emitted, so an apply that a listener sets off is carried out and
    // not dropped by the check at the top.
    m_applying = false;
    followStore();
    emit changed();
}

void DocumentSyncOverviewState::select(qint64 documentId, const QString& file) {
    const auto found = std::find_if(m_items.cbegin(), m_items.cend(), [&](const DocumentSyncItem& i) {
        return i.documentId == documentId && (file.isEmpty() || i.file == file);
    });
    // Compared with the row found, not with the argument: with row b of document 7 selected,
    // select(7) without a file moves to that document's first row, while selecting b again emits
    // nothing.
    if (found == m_items.cend() ||
        (m_selected && m_selected->documentId == documentId && m_selected->file == found->file))
        return;
    m_selected = *found;
    emit changed();
}

void DocumentSyncOverviewState::setBusy(bool busy) {
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit changed();
}

void DocumentSyncOverviewState::_runSyncAction(const DocumentSyncItem& item, DocumentConflictChoice choice) {
    if (m_busy || !m_resolve)
        return;
    setBusy(true);
    // The item is captured by value, because a status arriving meanwhile can replace m_items and
    // m_selected before the answer comes.
    m_resolve(item, choice, this, [this, item](DocumentSyncResult result) {
        // Released before the outcome is looked at, so a failed resolve does not leave the actions
        // blocked.
        setBusy(false);
        if (result == DocumentSyncResult::failed) {
            emit syncFailed(item);
            return;
        }
        // Selects the resolved document again, even if the user picked another row while the
        // resolve ran.
        _reloadDocuments(item.documentId);
    });
}

void DocumentSyncOverviewState::_openSelected() {
    if (!m_selected || m_busy || !m_open)
        return;
    // Opening respects the busy flag but does not set it, so the other actions stay available
    // while a file opens.
    m_open(*m_selected, this, [](Unit) {});
}

void DocumentSyncOverviewState::_revealSelected() {
    if (!m_selected || m_busy)
        return;
    OpenInFileManagerHelper::openDirectory(QFileInfo(m_selected->file).absolutePath(),
                                           m_scope.read(documentFolderLauncherProvider), this, [](bool) {});
}

QList<DocumentSyncItem> DocumentSyncOverviewState::selectedFiles() const {
    QList<DocumentSyncItem> files;
    if (!m_selected)
        return files;
    // Rows come in display order, so the document's newest file leads among those with the same
    // state.
    for (const DocumentSyncItem& item : m_items) {
        if (item.documentId == m_selected->documentId)
            files.append(item);
    }
    return files;
}

void DocumentSyncOverviewState::_finishWork(std::optional<CopySignatures> listed) {
    if (!m_selected || m_busy)
        return;
    // A second click while the first finish runs would remove a copy that
    // is already gone and report a failure after the success.
    setBusy(true);
    m_scope.read(documentWorkingCopiesProvider)
        .finishLocalDocumentWork(
            int(m_selected->documentId), m_tenantId, this,
            [this](bool finished) {
                // When the finish fails, the list and the selection stay as they are and only the
                // busy flag changes.
                setBusy(false);
                if (finished)
                    _reloadDocuments();
            },
            std::move(listed));
}

} // namespace orv
