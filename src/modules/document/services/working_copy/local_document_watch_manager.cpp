/*
 * Turns file system events on open working copies into one debounced callback per burst of saves.
 * Events of the shared watcher reach onPathChanged, which maps a path to watch keys; onEvent
 * compares fresh signatures with the baseline and starts a debounce timer, whose timeout leads
 * through notify to the opener's callback and then to finishRun. The per-watch tables share the
 * integer key that watch hands out, and a generation in the run state lets late timers and answers
 * notice that their watch has ended. A rename runs as holdForMove, followRename, releaseMove.
 * Disposal stops the watching first and keeps the run state until a final callback, if wanted, is
 * over.
 */
#include "modules/document/services/working_copy/local_document_watch_manager.h"

#include <algorithm>
#include <memory>
#include <utility>

#include <QDir>
#include <QFileInfo>

#include "core/logging/app_logger.h"

namespace orv {

namespace {

const QString watchSource = QStringLiteral("LocalDocumentWatchManager/watch");

// Gives the spelling used as key in the path tables, so two ways of writing one file meet in one
// entry: "/w/a/../b.txt" becomes "/w/b.txt". The work is textual; symbolic links are not resolved.
QString normalised(const QString& path) {
    return QDir::fromNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
}

} // namespace

LocalDocumentWatchManager::LocalDocumentWatchManager(QObject* parent)
    : LocalDocumentWatchManager(Timing{}, parent) {}

LocalDocumentWatchManager::LocalDocumentWatchManager(Timing timing, QObject* parent)
    : QObject(parent), m_timing(timing) {
    // Both signals share one slot because neither alone sees every kind of save; onPathChanged
    // tells folder and file apart by looking the path up.
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this,
            &LocalDocumentWatchManager::onPathChanged);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &LocalDocumentWatchManager::onPathChanged);
}

LocalDocumentWatchManager::~LocalDocumentWatchManager() {
    // Callbacks still running find no state and end quietly.
    m_runs.clear();
}

// Scans m_documents rather than m_subscriptions, so a watch that has stopped observing but still
// waits for its final callback is included. Keys only grow, so sorting gives the order of
// creation, which the hash itself does not keep.
QList<int> LocalDocumentWatchManager::watchesOf(int documentId) const {
    QList<int> keys;
    for (auto it = m_documents.constBegin(); it != m_documents.constEnd(); ++it) {
        if (it->id == documentId)
            keys.append(it.key());
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Expects a path that is already normalised. The hit may be a former name of the copy and not its
// present file, so callers that care must compare with the subscription's file.
std::optional<int> LocalDocumentWatchManager::watchOf(int documentId, const QString& path) const {
    const auto found = m_watchOfPath.constFind(path);
    if (found == m_watchOfPath.constEnd() || documentOf(*found) != documentId)
        return std::nullopt;
    return *found;
}

void LocalDocumentWatchManager::addFolder(const QString& folder, int key) {
    // Creates the list for the first watch in a folder. This is bookkeeping alone: watch has
    // already added the folder to the watcher.
    QList<int>& keys = m_watchesOfFolder[folder];
    if (!keys.contains(key))
        keys.append(key);
}

void LocalDocumentWatchManager::removeFolder(const QString& folder, int key) {
    const auto found = m_watchesOfFolder.find(folder);
    if (found == m_watchesOfFolder.end())
        return;
    found->removeAll(key);
    // The folder stays watched while another file in it is.
    if (found->isEmpty()) {
        m_watchesOfFolder.erase(found);
        m_watcher.removePath(folder);
    }
}

// Reads the disk anew on each call. The formers come out in the order of the subscription's own
// list, and onEvent, followRename and dropFormerFile rely on equal positions in both; without a
// subscription the list is empty.
LocalDocumentWatchManager::Signatures LocalDocumentWatchManager::signaturesOf(int key) const {
    Signatures now;
    now.file = signatureOf(m_files.value(key));
    const auto subscription = m_subscriptions.constFind(key);
    if (subscription != m_subscriptions.constEnd()) {
        for (const Subscription::Former& former : subscription->formers)
            now.formers.append(signatureOf(former.path));
    }
    return now;
}

// Starts with the copy and lets an existing former name win when it is at least as new. With the
// copy modified at 100 and a former name also at 100, the former name is handed on; a missing copy
// loses to any former name that exists.
QString LocalDocumentWatchManager::newestFileOf(int key) const {
    QString newest = m_files.value(key);
    const auto subscription = m_subscriptions.constFind(key);
    if (subscription == m_subscriptions.constEnd())
        return newest;
    Signature latest = signatureOf(newest);
    // A save under a former name after the rename is the latest edit.
    for (const Subscription::Former& former : subscription->formers) {
        const Signature now = signatureOf(former.path);
        if (now.exists && (!latest.exists || now.modifiedNs >= latest.modifiedNs)) {
            newest = former.path;
            latest = now;
        }
    }
    return newest;
}

// Asks for a subscription, not just a key: a watch that merely waits for its final callback no
// longer counts as watching.
bool LocalDocumentWatchManager::isWatching(int documentId) const {
    const QList<int> keys = watchesOf(documentId);
    return std::any_of(keys.cbegin(), keys.cend(), [this](int key) { return m_subscriptions.contains(key); });
}

bool LocalDocumentWatchManager::isEditorsEarlierName(int documentId, const QString& path) const {
    const QString normal = normalised(path);
    const QList<int> keys = watchesOf(documentId);
    return std::any_of(keys.cbegin(), keys.cend(), [this, &normal](int key) {
        const auto subscription = m_subscriptions.constFind(key);
        if (subscription == m_subscriptions.constEnd())
            return false;
        // Taken from the disk at the time of the question, so a copy overwritten a moment ago no
        // longer matches what the earlier name's editor saw.
        const FileSignature copy = signatureOf(subscription->file);
        return std::any_of(subscription->formers.cbegin(), subscription->formers.cend(),
                           [&normal, &copy](const Subscription::Former& former) {
                               return former.path == normal && former.seen.sameFileAs(copy);
                           });
    });
}

// Sets the former name's seen state to the copy's present signature, which is what makes
// isEditorsEarlierName answer true for that name again. It must therefore be called after the save
// has been put in the copy's place.
void LocalDocumentWatchManager::noteFolded(int documentId, const QString& path) {
    const QString normal = normalised(path);
    for (const int key : watchesOf(documentId)) {
        const auto subscription = m_subscriptions.find(key);
        if (subscription == m_subscriptions.end())
            continue;
        for (Subscription::Former& former : subscription->formers) {
            if (former.path == normal)
                former.seen = signatureOf(subscription->file);
        }
    }
}

bool LocalDocumentWatchManager::isArmed(int documentId) const {
    const QList<int> keys = watchesOf(documentId);
    // The check for an empty list matters: all_of is true for no elements, and an unwatched
    // document would otherwise pass for armed.
    return !keys.isEmpty() && std::all_of(keys.cbegin(), keys.cend(), [this](int key) {
        const auto run = m_runs.constFind(key);
        return run != m_runs.constEnd() && run->armed;
    });
}

// Covers the whole way of a save: waiting in the debounce timer, being handled by a callback,
// queued as a rerun behind one, or kept back by holdForMove.
bool LocalDocumentWatchManager::hasPendingWork(int documentId) const {
    const QList<int> keys = watchesOf(documentId);
    return std::any_of(keys.cbegin(), keys.cend(), [this](int key) {
        if (const QTimer* debounce = m_debounceTimers.value(key); debounce && debounce->isActive())
            return true;
        const auto run = m_runs.constFind(key);
        return run != m_runs.constEnd() && (run->running || run->rerun || run->dueWhileHeld);
    });
}

bool LocalDocumentWatchManager::isDebouncing(int documentId) const {
    const QList<int> keys = watchesOf(documentId);
    return std::any_of(keys.cbegin(), keys.cend(), [this](int key) {
        const QTimer* debounce = m_debounceTimers.value(key);
        return debounce && debounce->isActive();
    });
}

// Builds the watch in an order that can be undone: an earlier watch of the path ends first, the
// tables are filled, and the watcher is asked last, so a failed start needs nothing more than
// forget.
bool LocalDocumentWatchManager::watch(const DocumentModel& document, const QString& file,
                                      ChangeCallback callback) {
    const QString path = normalised(file);
    const QString folder = QFileInfo(path).absolutePath();
    // An editor that opened the copy under a name before a rename may
    // still save there: a new watch of the copy keeps watching those
    // names, and a new watch of such a name takes it over from the copy's
    // watch.
    QList<Subscription::Former> formerFiles;
    if (const std::optional<int> existing = watchOf(document.id, path)) {
        // A copy, not a reference: endWatch below removes the entry together with the former names
        // that the new watch is to inherit.
        const Subscription earlier = m_subscriptions.value(*existing);
        if (earlier.file == path) {
            // The watched id is left out on purpose and starts at zero, because endWatch takes
            // these paths off the watcher and they have to be set again.
            for (const Subscription::Former& former : earlier.formers)
                formerFiles.append(Subscription::Former{.path = former.path, .seen = former.seen});
            endWatch(*existing);
        } else {
            dropFormerFile(*existing, path);
        }
    }
    // Keys are never reused, so a timer or answer that belongs to the replaced watch cannot hit
    // the new one.
    const int id = m_nextKey++;

    m_documents.insert(id, document);
    m_files.insert(id, path);
    m_callbacks.insert(id, std::move(callback));
    RunState run;
    run.generation = m_nextGeneration++;
    m_runs.insert(id, run);

    // The watcher is asked only for a folder no other watch uses yet. QFileSystemWatcher refuses a
    // path it already observes, so adding it twice would look like a failed start.
    if (!QFileInfo(folder).isDir() || (!m_watchesOfFolder.contains(folder) && !m_watcher.addPath(folder))) {
        forget(id);
        AppLogger::error(QStringLiteral("Could not start document file watching"),
                         {.source = watchSource,
                          .error = QStringLiteral("%1 kann nicht beobachtet werden.").arg(folder),
                          .data = {{"documentId", document.id}}});
        return false;
    }
    Subscription& subscription = m_subscriptions[id];
    // The editor opens the file as it is now.
    subscription = Subscription{.folder = folder, .file = path, .seen = signatureOf(path)};
    addFolder(folder, id);
    m_watchOfPath.insert(path, id);
    watchFile(subscription, subscription.seen);
    // Each path belongs to one watch. A former name that has an entry by now stays with the watch
    // that owns it.
    for (const Subscription::Former& formerFile : std::as_const(formerFiles)) {
        if (m_watchOfPath.contains(formerFile.path))
            continue;
        Subscription::Former& former = subscription.formers.emplace_back(formerFile);
        m_watchOfPath.insert(former.path, id);
        watchPath(former.path, former.watchedId, signatureOf(former.path));
    }

    // Until this timer fires, onEvent renews the watcher's paths but reports nothing. With the
    // default delay, a lock or rewrite by the opening application within the first 3000 ms ends up
    // in the baseline.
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
        // The timer is deleted later and not at once because this code runs inside its own timeout
        // signal.
        if (QTimer* timer = m_armTimers.take(id))
            timer->deleteLater();
    });
    m_armTimers.insert(id, arm);
    arm->start(m_timing.armingDelay);
    return true;
}

// A path found in m_watchOfPath concerns one watch. Otherwise it is taken as a folder, and every
// watch in that folder checks its own files, so unrelated entries drop out there by their
// unchanged signatures.
void LocalDocumentWatchManager::onPathChanged(const QString& path) {
    const QString normal = QDir::fromNativeSeparators(path);
    const auto found = m_watchOfPath.constFind(normal);
    if (found != m_watchOfPath.constEnd()) {
        onEvent(*found);
        return;
    }
    // A copy of the list: an event may end a watch.
    const QList<int> keys = m_watchesOfFolder.value(normal);
    for (const int key : keys)
        onEvent(key);
}

void LocalDocumentWatchManager::onEvent(int key) {
    const int documentId = documentOf(key);
    const auto run = m_runs.find(key);
    if (run == m_runs.end() || !m_subscriptions.contains(key))
        return;
    const Signatures now = signaturesOf(key);
    // Done before the armed check: an application that replaces the file while opening it would
    // otherwise leave the new file unobserved, and later writes in place would go unnoticed.
    watchFile(m_subscriptions[key], now.file);
    Subscription& subscription = m_subscriptions[key];
    for (qsizetype i = 0; i < subscription.formers.size() && i < now.formers.size(); ++i)
        watchPath(subscription.formers[i].path, subscription.formers[i].watchedId, now.formers.at(i));
    if (!run->armed)
        return;
    // One save often raises both a folder and a file event. The first moves the baseline, so the
    // second finds nothing new and does not restart the debounce.
    if (now == run->baseline)
        return;
    run->baseline = now;
    emit changeDetected(documentId);

    // A reference into the table, so the timer created below is stored for later saves. Restarting
    // it moves the deadline: with the default 2000 ms, saves at 0 and 1500 ms give one
    // notification at 3500 ms.
    QTimer*& debounce = m_debounceTimers[key];
    if (!debounce) {
        debounce = new QTimer(this);
        debounce->setSingleShot(true);
        connect(debounce, &QTimer::timeout, this, [this, key, documentId] {
            emit notificationDue(documentId);
            // During a move the notification is only noted. followRename may clear the flag, and
            // releaseMove hands on what is left.
            if (m_movesHeld.contains(documentId)) {
                if (const auto run = m_runs.find(key); run != m_runs.end())
                    run->dueWhileHeld = true;
                return;
            }
            notify(key, false, {});
        });
    }
    debounce->start(m_timing.debounceDelay);
}

void LocalDocumentWatchManager::checkNow() {
    for (const int key : m_subscriptions.keys())
        onEvent(key);
}

// To be called after the write is complete, as it reads the disk right away. The baseline keeps
// the write's own events quiet, and handedOn lets followRename and notify see the file as
// unchanged by its editor. A debounce already running goes on.
void LocalDocumentWatchManager::noteOwnWrite(int documentId) {
    for (const int key : watchesOf(documentId)) {
        const auto run = m_runs.find(key);
        if (run != m_runs.end()) {
            run->baseline = signaturesOf(key);
            run->handedOn = run->baseline.file;
        }
    }
}

// Runs between holdForMove and releaseMove. The key, callback and run state stay the same; only
// the paths change, and the name left behind joins the formers.
void LocalDocumentWatchManager::followRename(int documentId, const DocumentModel& renamed,
                                             const QString& oldFile, const QString& newFile) {
    const QList<int> keys = watchesOf(documentId);
    for (const int key : keys)
        m_documents.insert(key, renamed);
    // The watch of the renamed copy moves (the only watch, when the copy
    // had yet another name); that of another file of the folder stays on
    // its file.
    std::optional<int> moving = watchOf(documentId, normalised(oldFile));
    if (!moving && keys.size() == 1)
        moving = keys.first();
    if (!moving)
        return;
    const int key = *moving;
    const auto subscription = m_subscriptions.find(key);
    if (subscription == m_subscriptions.end())
        return;
    const QString path = normalised(newFile);
    if (path == subscription->file)
        return;
    // An editor may hold any name the copy had while watched: each one it
    // leaves is followed on. A rename back to one makes it the file again.
    const QString left = subscription->file;
    // The watcher's entry belongs to the file that has just moved away. The loop further down sets
    // a new one if something exists under the old name.
    if (m_watcher.files().contains(left))
        m_watcher.removePath(left);
    // The editor of the name the copy leaves keeps what it saw; a name the
    // copy comes back to is its editor's again.
    Signature arriving = signatureOf(path);
    for (const Subscription::Former& former : std::as_const(subscription->formers)) {
        if (former.path == path)
            arriving = former.seen;
    }
    // Keeps the present file out of its own former names. Renaming a to b and back to a gives the
    // formers [a] first and then, with a removed and b appended, [b].
    subscription->formers.removeIf(
        [&path](const Subscription::Former& former) { return former.path == path; });
    if (!subscription->hasFormer(left))
        subscription->formers.append(Subscription::Former{.path = left, .seen = subscription->seen});
    subscription->file = path;
    subscription->seen = arriving;
    // Zero means no watch set yet. The watcher may still hold this path from its time as a former
    // name, and a matching id would make watchPath take that entry for current.
    subscription->watchedFileId = 0;
    m_files.insert(key, path);
    m_watchOfPath.insert(path, key);
    m_watchOfPath.insert(left, key);
    // Read after the list of formers has its final order, since the loop below pairs both by
    // position.
    const Signatures now = signaturesOf(key);
    watchFile(*subscription, now.file);
    for (qsizetype i = 0; i < subscription->formers.size(); ++i)
        watchPath(subscription->formers[i].path, subscription->formers[i].watchedId, now.formers.at(i));
    // The move itself is no save: a notification its events started goes,
    // unless the file changed before it moved.
    const auto run = m_runs.find(key);
    // An unarmed watch needs no more: the arming timer takes the baseline itself.
    if (run == m_runs.end() || !run->armed)
        return;
    run->baseline = now;
    // Measured against handedOn, not the baseline, which onEvent may already have moved to a save
    // nobody has received. Such a save, followed by a rename within the debounce, still differs
    // here and keeps its notification.
    const bool untouched = now.file.sameFileAs(run->handedOn);
    const bool formerSaved = std::any_of(now.formers.cbegin(), now.formers.cend(),
                                         [](const Signature& former) { return former.exists; });
    if (untouched && !formerSaved) {
        if (QTimer* debounce = m_debounceTimers.value(key))
            debounce->stop();
        run->dueWhileHeld = false;
    }
    // A changed file keeps the old value, so notify still recognises the change as one its editor
    // made.
    if (untouched)
        run->handedOn = now.file;
}

void LocalDocumentWatchManager::holdForMove(int documentId) {
    // The entry starts at zero on first use. Debounce timers run on meanwhile; what waits is the
    // handing on.
    ++m_movesHeld[documentId];
}

void LocalDocumentWatchManager::releaseMove(int documentId) {
    const auto held = m_movesHeld.find(documentId);
    // A release without a hold does nothing. After two holds the first release counts from 2 to 1
    // and returns, and the second reaches 0 and goes on.
    if (held == m_movesHeld.end() || --*held > 0)
        return;
    m_movesHeld.erase(held);
    for (const int key : watchesOf(documentId)) {
        const auto run = m_runs.find(key);
        // Clearing the flag while reading it hands each kept notification on once.
        if (run != m_runs.end() && std::exchange(run->dueWhileHeld, false))
            notify(key, false, {});
    }
}

// Starts the callback for the newest file and runs afterwards when it has finished, or at once
// when there is nothing to call. A caller that passes afterwards must make sure no callback is
// running, because that branch keeps only the rerun flag; disposeWatch queues through afterRun for
// this reason.
void LocalDocumentWatchManager::notify(int key, bool editCompleted, std::function<void()> afterwards) {
    const auto run = m_runs.find(key);
    if (run == m_runs.end()) {
        if (afterwards)
            afterwards();
        return;
    }
    if (run->running) {
        // A flag and not a counter: five notifications during one upload lead to one rerun, which
        // reads the file as it is then.
        run->rerun = true;
        return;
    }
    const QString file = newestFileOf(key);
    const ChangeCallback callback = m_callbacks.value(key);
    if (!callback || !QFileInfo::exists(file)) {
        if (afterwards)
            afterwards();
        return;
    }
    // Set before the callback is entered, so a notification raised from within it becomes a rerun
    // and does not nest.
    run->running = true;
    // The copy changed since it was last handed on or written by the
    // client: its editor wrote it. A save under an earlier name counts as
    // that editor's only once it takes the copy's place (noteFolded).
    const Signature now = signatureOf(file);
    if (const auto subscription = m_subscriptions.find(key);
        subscription != m_subscriptions.end() && subscription->file == file && !now.sameFileAs(run->handedOn))
        subscription->seen = now;
    run->handedOn = now;
    run->afterRun = std::move(afterwards);
    // Copied because a slot or the callback may end the watch and remove its run; nothing after
    // the signal touches the iterator.
    const quint64 generation = run->generation;
    emit notificationStarted(documentOf(key), editCompleted);
    // Answered once, and never inside the callback's own call.
    auto once = std::make_shared<bool>(false);
    QPointer<QObject> guard(this);
    callback(m_documents.value(key), file, editCompleted, [this, guard, once, key, generation] {
        if (std::exchange(*once, true))
            return;
        postToUi(guard, [this, key, generation] { finishRun(key, generation); });
    });
}

// Ignores an answer whose watch has ended or whose run is already closed. A stored afterRun goes
// before a rerun: it is the final call or the end of the watch, and either makes the rerun
// needless.
void LocalDocumentWatchManager::finishRun(int key, quint64 generation) {
    const auto run = m_runs.find(key);
    if (run == m_runs.end() || run->generation != generation || !run->running)
        return;
    run->running = false;
    // Moved out before the call, since it may end the watch and destroy the run state that held
    // it.
    if (std::function<void()> after = std::exchange(run->afterRun, {})) {
        after();
        return;
    }
    if (std::exchange(run->rerun, false))
        notify(key, false, {});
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
    // Nothing to observe now. The folder's event will report the file when it comes back, and
    // onEvent then sets the watch.
    if (!now.exists) {
        if (watched)
            m_watcher.removePath(path);
        return;
    }
    // The same path with another id means a replaced file: the entry is removed first, because the
    // watcher would refuse to add a path it still holds.
    if (watched && watchedId == now.fileId)
        return;
    if (watched)
        m_watcher.removePath(path);
    m_watcher.addPath(path);
    watchedId = now.fileId;
}

// Used when a former name is opened as a file of its own. The name leaves the path table, the
// watcher, the formers and the baseline together, so that its new watch can claim it.
void LocalDocumentWatchManager::dropFormerFile(int key, const QString& path) {
    const auto subscription = m_subscriptions.find(key);
    if (subscription == m_subscriptions.end())
        return;
    const auto found =
        std::find_if(subscription->formers.cbegin(), subscription->formers.cend(),
                     [&path](const Subscription::Former& former) { return former.path == path; });
    if (found == subscription->formers.cend())
        return;
    const qsizetype index = found - subscription->formers.cbegin();
    if (m_watchOfPath.value(path) == key)
        m_watchOfPath.remove(path);
    if (m_watcher.files().contains(path))
        m_watcher.removePath(path);
    subscription->formers.removeAt(index);
    // The name's state leaves the baseline with it.
    if (const auto run = m_runs.find(key); run != m_runs.end() && index < run->baseline.formers.size())
        run->baseline.formers.removeAt(index);
}

// Ends the observing but leaves document, file, callback and run in place, which a final callback
// still needs. Calling it again does no harm: endWatch does so after disposeWatch already has.
void LocalDocumentWatchManager::stopWatching(int key) {
    if (QTimer* timer = m_armTimers.take(key))
        delete timer;
    if (QTimer* timer = m_debounceTimers.take(key))
        delete timer;
    const auto subscription = m_subscriptions.constFind(key);
    if (subscription == m_subscriptions.constEnd())
        return;
    m_watchOfPath.remove(subscription->file);
    removeFolder(subscription->folder, key);
    if (m_watcher.files().contains(subscription->file))
        m_watcher.removePath(subscription->file);
    for (const Subscription::Former& former : subscription->formers) {
        m_watchOfPath.remove(former.path);
        if (m_watcher.files().contains(former.path))
            m_watcher.removePath(former.path);
    }
    // Removed last, as the iterator used above points into this table.
    m_subscriptions.remove(key);
}

// From here on watchesOf no longer lists the key, and late timers and answers find no run.
void LocalDocumentWatchManager::forget(int key) {
    m_documents.remove(key);
    m_files.remove(key);
    m_callbacks.remove(key);
    m_runs.remove(key);
}

void LocalDocumentWatchManager::disposeDocument(int documentId, bool finalize, QObject* context,
                                                Callback<Unit> done) {
    QPointer<QObject> guard(context);
    // One answer when every watch of the document has ended.
    const QList<int> keys = watchesOf(documentId);
    // Counts the watches still to end, shared by all copies of answer. With two watches, the first
    // answer leaves 1 and the second reaches 0 and delivers done, so disposeWatch must answer once
    // per call.
    auto left = std::make_shared<int>(int(keys.size()));
    std::function<void()> answer = [guard, done, left] {
        if (--*left <= 0)
            deliver<Unit>(guard, done, Unit{});
    };
    if (keys.isEmpty()) {
        *left = 1;
        answer();
        return;
    }
    for (const int key : keys)
        disposeWatch(key, finalize, answer);
}

// Without finalize the watch ends at once, even beside a running callback, whose later answer then
// finds no run. With finalize the answer waits until the last callback is over.
void LocalDocumentWatchManager::disposeWatch(int key, bool finalize, std::function<void()> answer) {
    stopWatching(key);
    const auto run = m_runs.find(key);
    if (run == m_runs.end()) {
        answer();
        return;
    }
    // A pending notification is dropped.
    run->rerun = false;
    run->dueWhileHeld = false;
    if (!finalize) {
        endWatch(key);
        answer();
        return;
    }
    // Queued before the check below, so a second finalizing dispose is answered too, without a
    // second final call.
    run->disposeWaiters.append(std::move(answer));
    // A finalizing dispose under way answers this one as well.
    if (std::exchange(run->disposing, true))
        return;
    const quint64 generation = run->generation;
    // Checks the generation again because it may run much later, after a callback in progress; a
    // dispose without finalize can end the watch in between. If the file is gone, notify calls the
    // inner function directly and the watch still ends.
    auto final = [this, key, generation] {
        const auto current = m_runs.constFind(key);
        if (current == m_runs.constEnd() || current->generation != generation)
            return;
        notify(key, true, [this, key, generation] {
            const auto ended = m_runs.constFind(key);
            if (ended != m_runs.constEnd() && ended->generation == generation)
                endWatch(key);
        });
    };
    // The final call never runs beside another one.
    if (run->running)
        run->afterRun = std::move(final);
    else
        final();
}

// Takes the waiters out before forget destroys the run, and calls them last, so they find the
// watch gone and may start a new one.
void LocalDocumentWatchManager::endWatch(int key) {
    QList<std::function<void()>> waiters;
    if (const auto run = m_runs.find(key); run != m_runs.end())
        waiters = std::move(run->disposeWaiters);
    stopWatching(key);
    forget(key);
    for (const std::function<void()>& waiter : waiters)
        waiter();
}

void LocalDocumentWatchManager::disposeAll(bool finalize, QObject* context, Callback<Unit> done) {
    QList<int> documents;
    // A document with several watches is listed once, since disposeDocument ends all of them
    // together.
    for (const int key : m_subscriptions.keys()) {
        if (!documents.contains(documentOf(key)))
            documents.append(documentOf(key));
    }
    disposeNext(documents, finalize, QPointer<QObject>(context), std::move(done));
}

// Works through the list by handing the remainder to the completion of the first: [4, 7] disposes
// 4, then calls itself with [7], then with an empty list, which delivers done.
void LocalDocumentWatchManager::disposeNext(QList<int> ids, bool finalize, QPointer<QObject> context,
                                            Callback<Unit> done) {
    if (ids.isEmpty()) {
        deliver<Unit>(context, std::move(done), Unit{});
        return;
    }
    const int id = ids.takeFirst();
    // The intermediate steps are bound to this manager; the caller's context matters only for the
    // last delivery, so the chain goes on if that object disappears.
    disposeDocument(id, finalize, this,
                    [this, ids = std::move(ids), finalize, context, done = std::move(done)](Unit) mutable {
                        disposeNext(std::move(ids), finalize, context, std::move(done));
                    });
}

} // namespace orv
