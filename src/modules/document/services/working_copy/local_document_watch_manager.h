#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>

#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include "core/utils/callback.h"
#include "core/utils/result.h"
#include "modules/document/models/document_model.h"
#include "modules/document/services/working_copy/file_signature.h"

namespace orv {

// Watches the working copies that are open in desktop applications and
// reports each save, once the application is done writing, to the callback
// of the opener (which uploads it).
//
// A save counts when the file's stat signature (existence, size,
// modification and status-change time, file id) differs from the last one
// seen: an editor that writes in place, one that renames a temporary file
// over the copy and one that deletes and recreates it all count; lock files,
// "metadata.json" and anything else in the folder never do. The first
// armingDelay after watch is ignored (the opening settles), and a burst of
// saves becomes one notification debounceDelay after its last write.
//
// Each opened file has a watch of its own: a second file of the same
// document's folder, opened beside the first, is watched beside it (both
// editors' saves count), and watching the same file again replaces its
// watch. One callback runs at a time per watch: a notification due while it
// runs becomes a single rerun after it ends, and the final callback of
// disposeDocument waits for a running one.
class LocalDocumentWatchManager : public QObject {
    Q_OBJECT

public:
    struct Timing {
        std::chrono::milliseconds armingDelay{3000};
        std::chrono::milliseconds debounceDelay{2000};
    };

    // Reports a save. editCompleted: the last call, the watch ends. The
    // callback calls finished exactly once when its work (the upload) is done.
    using ChangeCallback = std::function<void(const DocumentModel& document, const QString& file,
                                              bool editCompleted, std::function<void()> finished)>;

    explicit LocalDocumentWatchManager(QObject* parent = nullptr);
    LocalDocumentWatchManager(Timing timing, QObject* parent = nullptr);
    ~LocalDocumentWatchManager() override;

    // Replaces any watch of that file and starts a new one; the document's
    // watches of other files go on. A watch of the copy renamed while open
    // hands its former names on to the new watch of the copy; a former name
    // that is the file now watched goes to that watch. A failed start is
    // logged and leaves the file unwatched (false).
    bool watch(const DocumentModel& document, const QString& file, ChangeCallback callback);
    // Ends every watch of the document; a pending notification is dropped.
    // With finalize each callback runs once more (editCompleted true) when
    // its file exists, after any running one. done follows when all of
    // that is over.
    void disposeDocument(int documentId, bool finalize, QObject* context, Callback<Unit> done);
    // Ends every watch, one after another.
    void disposeAll(bool finalize, QObject* context, Callback<Unit> done);

    // The client itself wrote the document's watched files: their new
    // state is the baseline and starts no upload.
    void noteOwnWrite(int documentId);
    // The working copy was renamed while open: the watch of oldFile moves
    // to the new file, and every watch of the document gets the new record.
    // An editor that still holds a name the copy had while watched (each
    // one it was opened under) may save there again; such a save counts
    // too, and the newest of those files is the one handed on.
    void followRename(int documentId, const DocumentModel& renamed, const QString& oldFile,
                      const QString& newFile);

    // The client is about to move the document's copy (a rename): until
    // releaseMove, what the watch sees may be that move half done (the
    // copy under its new name, the record not yet followed), so a
    // notification that falls due waits. followRename in between drops it
    // when the move was all that changed; releaseMove hands on the rest.
    // Holds nest.
    void holdForMove(int documentId);
    void releaseMove(int documentId);

    // Looks at every watched file now, as a change event of the system
    // would make it: a caller that wrote a file itself (a test driving the
    // watch step by step) needs no wait for the event.
    void checkNow();

    bool isWatching(int documentId) const;
    // Whether path is a name a watch of the document follows from before
    // a rename (one an editor may have opened), and the copy is still the
    // file that name's editor last read or wrote: a save there is then
    // that editor's next edit of the copy. Once the copy holds another
    // content (another editor's save folded into it, a download), the
    // save is of content its editor never saw.
    bool isEditorsEarlierName(int documentId, const QString& path) const;
    // The save under path, an earlier name, took the copy's place: its
    // editor now holds what the copy holds.
    void noteFolded(int documentId, const QString& path);
    // Every watch of the document settled.
    bool isArmed(int documentId) const;
    // A save was seen and is not handed on yet, or its callback runs.
    bool hasPendingWork(int documentId) const;
    // A save was seen and the wait after it (debounceDelay) runs.
    bool isDebouncing(int documentId) const;

signals:
    // A save was seen; the debounce (re)starts.
    void changeDetected(int documentId);
    // The debounce ended; a callback follows unless one runs (it reruns
    // then) or the file is gone.
    void notificationDue(int documentId);
    // A callback starts: the moment a save is handed on.
    void notificationStarted(int documentId, bool editCompleted);

private:
    using Signature = FileSignature;
    // The states of the watched file and of its names before renames, in
    // the order of the subscription's former names.
    struct Signatures {
        Signature file;
        QList<Signature> formers;
        friend bool operator==(const Signatures&, const Signatures&) = default;
    };
    // The paths the shared watcher observes for one watch. Below, every
    // table is keyed by the watch's key.
    struct Subscription {
        QString folder;
        QString file;
        // The file as the editor of its name last read or wrote it.
        Signature seen = {};
        // The file the watch of the path was set on; another one (a
        // replacement) needs the watch set again.
        quint64 watchedFileId = 0;
        // The copy's names before renames while open, oldest first.
        struct Former {
            QString path;
            quint64 watchedId = 0;
            // The copy as the editor of this name last read or wrote it.
            Signature seen = {};
        };
        QList<Former> formers = {};
        bool hasFormer(const QString& path) const {
            return std::any_of(formers.cbegin(), formers.cend(),
                               [&path](const Former& former) { return former.path == path; });
        }
    };
    // The serialisation of callbacks and the change detection of one watch.
    struct RunState {
        quint64 generation = 0;
        bool armed = false;
        Signatures baseline;
        // The file as the opening left it or as last handed on: a move
        // that leaves it so is no save.
        Signature handedOn;
        bool running = false;
        bool rerun = false;
        // A notification fell due while the client moved the copy.
        bool dueWhileHeld = false;
        // Set by disposeDocument while a callback runs: what happens after it.
        std::function<void()> afterRun;
        // A finalizing dispose is under way; these answer when the watch ends.
        bool disposing = false;
        QList<std::function<void()>> disposeWaiters;
    };

    static Signature signatureOf(const QString& path) { return FileSignature::of(path); }
    // The keys of the watches of a document (also of those ending), and of
    // its watch of a file.
    QList<int> watchesOf(int documentId) const;
    std::optional<int> watchOf(int documentId, const QString& path) const;
    int documentOf(int key) const { return m_documents.value(key).id; }
    void addFolder(const QString& folder, int key);
    void removeFolder(const QString& folder, int key);
    Signatures signaturesOf(int key) const;
    // The file a notification hands on: the newest of the copy and the
    // files saved again under its former names.
    QString newestFileOf(int key) const;
    void onPathChanged(const QString& path);
    void onEvent(int key);
    void notify(int key, bool editCompleted, std::function<void()> afterwards);
    void finishRun(int key, quint64 generation);
    void watchFile(Subscription& subscription, const Signature& now);
    void watchPath(const QString& path, quint64& watchedId, const Signature& now);
    // The watch no longer looks at that name of the copy from before a
    // rename.
    void dropFormerFile(int key, const QString& path);
    void stopWatching(int key);
    void forget(int key);
    // Forgets the watch and answers every dispose waiting for its end.
    void endWatch(int key);
    void disposeNext(QList<int> ids, bool finalize, QPointer<QObject> context, Callback<Unit> done);
    void disposeWatch(int key, bool finalize, std::function<void()> answer);

    Timing m_timing;
    // One watcher for every document: a watcher per document would cost
    // one inotify instance each, of which a user has few.
    QFileSystemWatcher m_watcher;
    // Watched files (and former names) by path, each of one watch; a folder
    // may hold several watched files of one document.
    QHash<QString, int> m_watchOfPath;
    QHash<QString, QList<int>> m_watchesOfFolder;
    quint64 m_nextGeneration = 1;
    int m_nextKey = 1;

    QHash<int, Subscription> m_subscriptions;
    QHash<int, QTimer*> m_debounceTimers;
    QHash<int, QTimer*> m_armTimers;
    QHash<int, DocumentModel> m_documents;
    QHash<int, QString> m_files;
    QHash<int, ChangeCallback> m_callbacks;
    QHash<int, RunState> m_runs;
    // Documents whose copy the client is moving, with the number of moves.
    QHash<int, int> m_movesHeld;
};

} // namespace orv
