#include "modules/document/services/working_copy/local_document_watch_manager.h"

#include <memory>
#include <utility>

#include <QDir>
#include <QFileInfo>

#include "core/logging/app_logger.h"

namespace orv {

namespace {

const QString watchSource = QStringLiteral("LocalDocumentWatchManager/watch");

QString normalised(const QString& path) {
    return QDir::fromNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
}

} // namespace

LocalDocumentWatchManager::LocalDocumentWatchManager(QObject* parent)
    : LocalDocumentWatchManager(Timing{}, parent) {}

LocalDocumentWatchManager::LocalDocumentWatchManager(Timing timing, QObject* parent)
    : QObject(parent), m_timing(timing) {
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this,
            &LocalDocumentWatchManager::onPathChanged);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &LocalDocumentWatchManager::onPathChanged);
}

LocalDocumentWatchManager::~LocalDocumentWatchManager() {
    // Callbacks still running find no state and end quietly.
    m_runs.clear();
}

LocalDocumentWatchManager::Signatures LocalDocumentWatchManager::signaturesOf(int documentId) const {
    Signatures now;
    now.file = signatureOf(m_files.value(documentId));
    const auto subscription = m_subscriptions.constFind(documentId);
    if (subscription != m_subscriptions.constEnd() && !subscription->formerFile.isEmpty())
        now.former = signatureOf(subscription->formerFile);
    return now;
}

QString LocalDocumentWatchManager::newestFileOf(int documentId) const {
    const QString file = m_files.value(documentId);
    const auto subscription = m_subscriptions.constFind(documentId);
    if (subscription == m_subscriptions.constEnd() || subscription->formerFile.isEmpty())
        return file;
    const Signature current = signatureOf(file);
    const Signature former = signatureOf(subscription->formerFile);
    // A save under the former name after the rename is the latest edit.
    if (former.exists && (!current.exists || former.modifiedNs >= current.modifiedNs))
        return subscription->formerFile;
    return file;
}

bool LocalDocumentWatchManager::isArmed(int documentId) const {
    const auto run = m_runs.constFind(documentId);
    return run != m_runs.constEnd() && run->armed;
}

bool LocalDocumentWatchManager::hasPendingWork(int documentId) const {
    if (const QTimer* debounce = m_debounceTimers.value(documentId); debounce && debounce->isActive())
        return true;
    const auto run = m_runs.constFind(documentId);
    return run != m_runs.constEnd() && (run->running || run->rerun);
}

bool LocalDocumentWatchManager::watch(const DocumentModel& document, const QString& file,
                                      ChangeCallback callback) {
    const int id = document.id;
    endWatch(id);

    const QString path = normalised(file);
    const QString folder = QFileInfo(path).absolutePath();
    m_documents.insert(id, document);
    m_files.insert(id, path);
    m_callbacks.insert(id, std::move(callback));
    RunState run;
    run.generation = m_nextGeneration++;
    m_runs.insert(id, run);

    if (!QFileInfo(folder).isDir() || !m_watcher.addPath(folder)) {
        forget(id);
        AppLogger::error(QStringLiteral("Could not start document file watching"),
                         {.source = watchSource,
                          .error = QStringLiteral("%1 kann nicht beobachtet werden.").arg(folder),
                          .data = {{"documentId", id}}});
        return false;
    }
    Subscription& subscription = m_subscriptions[id];
    subscription = Subscription{.folder = folder, .file = path};
    m_documentOfPath.insert(folder, id);
    m_documentOfPath.insert(path, id);
    watchFile(subscription, signatureOf(path));

    auto* arm = new QTimer(this);
    arm->setSingleShot(true);
    const quint64 generation = run.generation;
    connect(arm, &QTimer::timeout, this, [this, id, generation] {
        const auto found = m_runs.find(id);
        if (found == m_runs.end() || found->generation != generation)
            return;
        // Whatever happened while the opening settled is the starting point.
        found->armed = true;
        found->baseline = signaturesOf(id);
        found->handedOn = found->baseline.file;
        if (QTimer* timer = m_armTimers.take(id))
            timer->deleteLater();
    });
    m_armTimers.insert(id, arm);
    arm->start(m_timing.armingDelay);
    return true;
}

void LocalDocumentWatchManager::onPathChanged(const QString& path) {
    const auto found = m_documentOfPath.constFind(QDir::fromNativeSeparators(path));
    if (found != m_documentOfPath.constEnd())
        onEvent(*found);
}

void LocalDocumentWatchManager::onEvent(int documentId) {
    const auto run = m_runs.find(documentId);
    if (run == m_runs.end() || !m_subscriptions.contains(documentId))
        return;
    const Signatures now = signaturesOf(documentId);
    watchFile(m_subscriptions[documentId], now.file);
    Subscription& subscription = m_subscriptions[documentId];
    if (!subscription.formerFile.isEmpty())
        watchPath(subscription.formerFile, subscription.watchedFormerId, now.former);
    if (!run->armed)
        return;
    if (now == run->baseline)
        return;
    run->baseline = now;
    emit changeDetected(documentId);

    QTimer*& debounce = m_debounceTimers[documentId];
    if (!debounce) {
        debounce = new QTimer(this);
        debounce->setSingleShot(true);
        connect(debounce, &QTimer::timeout, this, [this, documentId] {
            emit notificationDue(documentId);
            notify(documentId, false, {});
        });
    }
    debounce->start(m_timing.debounceDelay);
}

void LocalDocumentWatchManager::checkNow() {
    for (const int documentId : m_subscriptions.keys())
        onEvent(documentId);
}

void LocalDocumentWatchManager::noteOwnWrite(int documentId) {
    const auto run = m_runs.find(documentId);
    if (run != m_runs.end()) {
        run->baseline = signaturesOf(documentId);
        run->handedOn = run->baseline.file;
    }
}

void LocalDocumentWatchManager::followRename(int documentId, const DocumentModel& renamed,
                                             const QString& newFile) {
    const auto subscription = m_subscriptions.find(documentId);
    if (subscription == m_subscriptions.end())
        return;
    m_documents.insert(documentId, renamed);
    const QString path = normalised(newFile);
    if (path == subscription->file)
        return;
    // The earlier former name is of no more use: an editor holds at most
    // the name it opened, which is the one being replaced now or was
    // followed before.
    if (!subscription->formerFile.isEmpty() && subscription->formerFile != path) {
        if (m_watcher.files().contains(subscription->formerFile))
            m_watcher.removePath(subscription->formerFile);
        m_documentOfPath.remove(subscription->formerFile);
    }
    if (m_watcher.files().contains(subscription->file))
        m_watcher.removePath(subscription->file);
    subscription->formerFile = subscription->file;
    subscription->watchedFormerId = 0;
    subscription->file = path;
    subscription->watchedFileId = 0;
    m_files.insert(documentId, path);
    m_documentOfPath.insert(path, documentId);
    m_documentOfPath.insert(subscription->formerFile, documentId);
    const Signatures now = signaturesOf(documentId);
    watchFile(*subscription, now.file);
    watchPath(subscription->formerFile, subscription->watchedFormerId, now.former);
    // The move itself is no save: a notification its events started goes,
    // unless the file changed before it moved.
    const auto run = m_runs.find(documentId);
    if (run == m_runs.end() || !run->armed)
        return;
    run->baseline = now;
    const Signature& before = run->handedOn;
    const bool untouched = now.file.exists && before.exists && now.file.fileId == before.fileId &&
                           now.file.size == before.size && now.file.modifiedNs == before.modifiedNs;
    if (QTimer* debounce = m_debounceTimers.value(documentId); debounce && untouched && !now.former.exists)
        debounce->stop();
    if (untouched)
        run->handedOn = now.file;
}

void LocalDocumentWatchManager::notify(int documentId, bool editCompleted, std::function<void()> afterwards) {
    const auto run = m_runs.find(documentId);
    if (run == m_runs.end()) {
        if (afterwards)
            afterwards();
        return;
    }
    if (run->running) {
        run->rerun = true;
        return;
    }
    const QString file = newestFileOf(documentId);
    const ChangeCallback callback = m_callbacks.value(documentId);
    if (!callback || !QFileInfo::exists(file)) {
        if (afterwards)
            afterwards();
        return;
    }
    run->running = true;
    run->handedOn = signatureOf(file);
    run->afterRun = std::move(afterwards);
    const quint64 generation = run->generation;
    emit notificationStarted(documentId, editCompleted);
    // Answered once, and never inside the callback's own call.
    auto once = std::make_shared<bool>(false);
    QPointer<QObject> guard(this);
    callback(m_documents.value(documentId), file, editCompleted, [this, guard, once, documentId, generation] {
        if (std::exchange(*once, true))
            return;
        postToUi(guard, [this, documentId, generation] { finishRun(documentId, generation); });
    });
}

void LocalDocumentWatchManager::finishRun(int documentId, quint64 generation) {
    const auto run = m_runs.find(documentId);
    if (run == m_runs.end() || run->generation != generation || !run->running)
        return;
    run->running = false;
    if (std::function<void()> after = std::exchange(run->afterRun, {})) {
        after();
        return;
    }
    if (std::exchange(run->rerun, false))
        notify(documentId, false, {});
}

// The folder's events cover a replacement; the file's own cover a write in
// place, which changes no directory entry. A replaced file is watched anew.
void LocalDocumentWatchManager::watchFile(Subscription& subscription, const Signature& now) {
    watchPath(subscription.file, subscription.watchedFileId, now);
}

void LocalDocumentWatchManager::watchPath(const QString& path, quint64& watchedId, const Signature& now) {
    // The watcher drops a file whose inode went away, possibly only after
    // the replacement is in place: asking it is the only reliable answer.
    const bool watched = m_watcher.files().contains(path);
    if (!now.exists) {
        if (watched)
            m_watcher.removePath(path);
        return;
    }
    if (watched && watchedId == now.fileId)
        return;
    if (watched)
        m_watcher.removePath(path);
    m_watcher.addPath(path);
    watchedId = now.fileId;
}

void LocalDocumentWatchManager::stopWatching(int documentId) {
    if (QTimer* timer = m_armTimers.take(documentId))
        delete timer;
    if (QTimer* timer = m_debounceTimers.take(documentId))
        delete timer;
    const auto subscription = m_subscriptions.constFind(documentId);
    if (subscription == m_subscriptions.constEnd())
        return;
    m_documentOfPath.remove(subscription->folder);
    m_documentOfPath.remove(subscription->file);
    m_watcher.removePath(subscription->folder);
    if (m_watcher.files().contains(subscription->file))
        m_watcher.removePath(subscription->file);
    if (!subscription->formerFile.isEmpty()) {
        m_documentOfPath.remove(subscription->formerFile);
        if (m_watcher.files().contains(subscription->formerFile))
            m_watcher.removePath(subscription->formerFile);
    }
    m_subscriptions.remove(documentId);
}

void LocalDocumentWatchManager::forget(int documentId) {
    m_documents.remove(documentId);
    m_files.remove(documentId);
    m_callbacks.remove(documentId);
    m_runs.remove(documentId);
}

void LocalDocumentWatchManager::disposeDocument(int documentId, bool finalize, QObject* context,
                                                Callback<Unit> done) {
    QPointer<QObject> guard(context);
    std::function<void()> answer = [guard, done] { deliver<Unit>(guard, done, Unit{}); };
    stopWatching(documentId);
    const auto run = m_runs.find(documentId);
    if (run == m_runs.end()) {
        answer();
        return;
    }
    // A pending notification is dropped.
    run->rerun = false;
    if (!finalize) {
        endWatch(documentId);
        answer();
        return;
    }
    run->disposeWaiters.append(std::move(answer));
    // A finalizing dispose under way answers this one as well.
    if (std::exchange(run->disposing, true))
        return;
    const quint64 generation = run->generation;
    auto final = [this, documentId, generation] {
        const auto current = m_runs.constFind(documentId);
        if (current == m_runs.constEnd() || current->generation != generation)
            return;
        notify(documentId, true, [this, documentId, generation] {
            const auto ended = m_runs.constFind(documentId);
            if (ended != m_runs.constEnd() && ended->generation == generation)
                endWatch(documentId);
        });
    };
    // The final call never runs beside another one.
    if (run->running)
        run->afterRun = std::move(final);
    else
        final();
}

void LocalDocumentWatchManager::endWatch(int documentId) {
    QList<std::function<void()>> waiters;
    if (const auto run = m_runs.find(documentId); run != m_runs.end())
        waiters = std::move(run->disposeWaiters);
    stopWatching(documentId);
    forget(documentId);
    for (const std::function<void()>& waiter : waiters)
        waiter();
}

void LocalDocumentWatchManager::disposeAll(bool finalize, QObject* context, Callback<Unit> done) {
    disposeNext(m_subscriptions.keys(), finalize, QPointer<QObject>(context), std::move(done));
}

void LocalDocumentWatchManager::disposeNext(QList<int> ids, bool finalize, QPointer<QObject> context,
                                            Callback<Unit> done) {
    if (ids.isEmpty()) {
        deliver<Unit>(context, std::move(done), Unit{});
        return;
    }
    const int id = ids.takeFirst();
    disposeDocument(id, finalize, this,
                    [this, ids = std::move(ids), finalize, context, done = std::move(done)](Unit) mutable {
                        disposeNext(std::move(ids), finalize, context, std::move(done));
                    });
}

} // namespace orv
