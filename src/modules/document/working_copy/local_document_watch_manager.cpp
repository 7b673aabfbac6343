/*
 * Watches one file per document id on disk and runs the document's callback once a burst of
 * changes has settled. Watcher events reach onEvent, which compares the file's signature with a
 * stored baseline and restarts a debounce timer; its timeout leads to notify, and the callback's
 * completion comes back through finishRun. Each watch gets a fresh generation number, so timers
 * and completions left over from an earlier watch on the same id are ignored. A finalizing dispose
 * stops the events first, makes one last call with editCompleted set, and then drops the state and
 * answers the waiting callers.
 */
#include "modules/document/working_copy/local_document_watch_manager.h"

#include <memory>
#include <utility>

#include <QDir>
#include <QFileInfo>

#include "core/logging/app_logger.h"

#if defined(Q_OS_LINUX)
#include <sys/stat.h>
#endif

namespace orv {

namespace {

const QString watchSource = QStringLiteral("LocalDocumentWatchManager/watch");

// Paths serve as map keys, so both the stored form and the lookup in onPathChanged use forward
// slashes. With /home/x as the current directory, "a/../b.txt" becomes "/home/x/b.txt".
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

// A missing file returns the untouched default signature, so deletion and reappearance both count
// as a difference from the baseline.
LocalDocumentWatchManager::Signature LocalDocumentWatchManager::signatureOf(const QString& path) {
    Signature s;
#if defined(Q_OS_LINUX)
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return s;
    s.exists = true;
    s.size = qint64(st.st_size);
    // Widening before multiplying keeps the product in 64 bits: 1 s and 500000000 ns give
    // 1500000000.
    s.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    // The status change time also moves when a program sets the modification time back after
    // writing, which size and modification time alone would miss.
    s.statusChangedNs = qint64(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
    s.fileId = quint64(st.st_ino);
#else
    const QFileInfo info(path);
    if (!info.exists())
        return s;
    s.exists = true;
    s.size = info.size();
    // Milliseconds are scaled to the nanosecond unit of the other branch. No fileId is set here,
    // so on these platforms a replacement shows only through the times, the size or the watcher
    // dropping the path.
    s.modifiedNs = info.lastModified().toMSecsSinceEpoch() * 1000000LL;
    s.statusChangedNs = info.metadataChangeTime().toMSecsSinceEpoch() * 1000000LL;
#endif
    return s;
}

bool LocalDocumentWatchManager::isArmed(int documentId) const {
    const auto run = m_runs.constFind(documentId);
    return run != m_runs.constEnd() && run->armed;
}

// Covers both stages of a notification: waiting for the debounce to expire, and a callback that is
// running or has to run again.
bool LocalDocumentWatchManager::hasPendingWork(int documentId) const {
    if (const QTimer* debounce = m_debounceTimers.value(documentId); debounce && debounce->isActive())
        return true;
    const auto run = m_runs.constFind(documentId);
    return run != m_runs.constEnd() && (run->running || run->rerun);
}

bool LocalDocumentWatchManager::watch(const DocumentModel& document, const QString& file,
                                      ChangeCallback callback) {
    const int id = document.id;
    // Watching an id again first ends its previous watch, which also answers callers still waiting
    // for that one to be disposed.
    endWatch(id);

    const QString path = normalised(file);
    const QString folder = QFileInfo(path).absolutePath();
    m_documents.insert(id, document);
    m_files.insert(id, path);
    m_callbacks.insert(id, std::move(callback));
    RunState run;
    run.generation = m_nextGeneration++;
    m_runs.insert(id, run);

    // The folder must be watchable, while the file itself may be absent: its later creation
    // arrives as a folder event and onEvent then adds the file.
    if (!QFileInfo(folder).isDir() || !m_watcher.addPath(folder)) {
        forget(id);
        AppLogger::error(QStringLiteral("Could not start document file watching"),
                         {.source = watchSource,
                          .error = QStringLiteral("%1 kann nicht beobachtet werden.").arg(folder),
                          .data = {{"documentId", id}}});
        return false;
    }
    Subscription& subscription = m_subscriptions[id];
    subscription = Subscription{folder, path};
    m_documentOfPath.insert(folder, id);
    m_documentOfPath.insert(path, id);
    watchFile(subscription, signatureOf(path));

    // Until this timer fires, events only keep the file watch up to date and report nothing.
    auto* arm = new QTimer(this);
    arm->setSingleShot(true);
    const quint64 generation = run.generation;
    connect(arm, &QTimer::timeout, this, [this, id, generation] {
        const auto found = m_runs.find(id);
        if (found == m_runs.end() || found->generation != generation)
            return;
        // Whatever happened while the opening settled is the starting point.
        found->armed = true;
        found->baseline = signatureOf(m_files.value(id));
        // Taking the timer out of the map keeps stopWatching from deleting it while it is still
        // emitting; deleteLater frees it afterwards.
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
    const Signature now = signatureOf(m_files.value(documentId));
    // Done before the armed check, because a file replaced during the arming delay would otherwise
    // lose its own watch.
    watchFile(m_subscriptions[documentId], now);
    if (!run->armed)
        return;
    // One write can raise both a folder and a file event, and changes to neighbouring files raise
    // folder events too. Whatever leaves the signature equal to the baseline ends here.
    if (now == run->baseline)
        return;
    run->baseline = now;
    emit changeDetected(documentId);

    // The reference points into the map, so assigning a new timer stores it there for later events
    // to reuse.
    QTimer*& debounce = m_debounceTimers[documentId];
    if (!debounce) {
        debounce = new QTimer(this);
        debounce->setSingleShot(true);
        connect(debounce, &QTimer::timeout, this, [this, documentId] {
            emit notificationDue(documentId);
            notify(documentId, false, {});
        });
    }
    // Starting a running timer again resets it, so the notification comes one full delay after the
    // last change, not after the first.
    debounce->start(m_timing.debounceDelay);
}

// Call this after the write is complete: the new signature becomes the baseline, so events from
// that write compare equal. Bytes written later would still count as a foreign change.
void LocalDocumentWatchManager::noteOwnWrite(int documentId) {
    const auto run = m_runs.find(documentId);
    if (run != m_runs.end())
        run->baseline = signatureOf(m_files.value(documentId));
}

void LocalDocumentWatchManager::notify(int documentId, bool editCompleted, std::function<void()> afterwards) {
    const auto run = m_runs.find(documentId);
    if (run == m_runs.end()) {
        if (afterwards)
            afterwards();
        return;
    }
    // Any number of requests during a run collapse into one rerun. The afterwards argument is not
    // kept on this path, which is why disposeDocument parks its final call in afterRun when a
    // callback is running.
    if (run->running) {
        run->rerun = true;
        return;
    }
    const QString file = m_files.value(documentId);
    const ChangeCallback callback = m_callbacks.value(documentId);
    // With no callback or no file there is nothing to report, yet afterwards still has to run so
    // that a pending dispose completes.
    if (!callback || !QFileInfo::exists(file)) {
        if (afterwards)
            afterwards();
        return;
    }
    // State is set before the signal and the callback, since either may re-enter this class.
    // Running stays set until the completion is called, and a finalizing dispose waits for that.
    run->running = true;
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
    // If a watch with generation 1 is replaced by one with generation 2 during a call, the late
    // completion carries 1 and must not end the new watch's run.
    if (run == m_runs.end() || run->generation != generation || !run->running)
        return;
    run->running = false;
    // The follow-up is moved out before it is called because it may start another notify, which
    // stores its own afterRun, or may remove the run altogether. The iterator is not used after
    // the call.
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
    // The watcher drops a file whose inode went away, possibly only after
    // the replacement is in place: asking it is the only reliable answer.
    const bool watched = m_watcher.files().contains(subscription.file);
    // The folder watch stays in place, so the file is added again when it reappears.
    if (!now.exists) {
        if (watched)
            m_watcher.removePath(subscription.file);
        return;
    }
    // A save by renaming can keep the path but change the inode, say from 10 to 11. The mismatch
    // forces a remove and a fresh add, so the watch follows the new file.
    if (watched && subscription.watchedFileId == now.fileId)
        return;
    if (watched)
        m_watcher.removePath(subscription.file);
    m_watcher.addPath(subscription.file);
    subscription.watchedFileId = now.fileId;
}

// Ends events and timers but leaves the run, file and callback in place, because a finalizing
// dispose still needs them for its last call. Repeated calls do nothing further.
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
    // Without finalizing, a running callback is not waited for; its completion later finds no
    // matching run.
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
    // Waiters are moved out before forget destroys the run that holds them, and called last, so a
    // waiter that starts a new watch on this id does not have it wiped.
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

// Works through the ids one at a time: each document's answer starts the next, and the empty list
// delivers done. The lambda is mutable so that the remaining ids and done can be moved onward.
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
