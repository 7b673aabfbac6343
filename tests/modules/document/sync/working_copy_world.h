#pragma once

#include <array>

#include <QtTest>

#include "modules/document/actions/actions_fixture.h"
#include "support/explorer.h"

namespace orv::test {

// One document's working copies under the program's document actions, the
// real store on disk, the real watch and the test REST server, driven step
// by step by the explorer: a user who opens, saves and answers, a
// colleague who renames and uploads, a server that refuses or loses an
// answer, and a stop of the program between two steps. It keeps its own
// account of every content the user saved and checks that none is lost.
//
// The watch's waits are zero and each step ends by making the watch look at
// its files (checkNow) and waiting until what that started is done, so a
// step never waits for time. Editors stamp their saves with the explorer's
// clock: the real time, or just after the previous save when that is not
// later, so no two saves tie.
class WorkingCopyWorld {
public:
    // The answers a question may get, the argument of a step choosing one.
    static constexpr std::array<std::optional<DocumentConflictChoice>, 5> kAnswers{
        std::nullopt, DocumentConflictChoice::cancel, DocumentConflictChoice::keepDraft,
        DocumentConflictChoice::uploadLocal, DocumentConflictChoice::useServer};

    // A fresh document of its own on the servers and the store of f, and a
    // fresh start of the program: the servers are shared by the sequences
    // of a run (starting them is most of a short sequence's time).
    explicit WorkingCopyWorld(ActionsFixture& servers) : f(servers) {
        f.net.rest.clearQueued();
        f.watchTiming = kTiming;
        f.newScope(SyncFixture::kMe);
        m_document = f.seed(u"Brief"_qs, u"docx"_qs, "the letter as first stored");
        m_folder = norm(f.mine().documentDirectory(m_document).value());
        f.watchSeesMovesHalfDone(m_document.id);
    }
    ~WorkingCopyWorld() {
        *f.store.stepHook = {};
        // The program goes first, then the copies, so that the next
        // sequence's overview does not grow with every one before it.
        f.scope.reset();
        QDir(m_folder).removeRecursively();
    }

    // --- the steps ------------------------------------------------------

    // Opens the document as the drawer does, with the record as the server
    // lists it now; arg picks the file of the question which file to open
    // (or closes it) and the answers of the questions that follow.
    std::optional<QString> open(quint32 arg) {
        m_answer = kAnswers.at(arg % kAnswers.size());
        m_fileChoice = arg / quint32(kAnswers.size());
        const DocumentModel listed = record();
        const std::optional<QString> file =
            answer<std::optional<QString>>([&](QObject* c, Callback<std::optional<QString>> done) {
                f.workingCopies().openDocument(listed, {conflictPrompt(), filePrompt()}, savePrompt(),
                                               SyncFixture::kTenant, c, done);
            });
        settle();
        if (!file)
            return u"open: nothing opened%1"_qs.arg(m_lastAsked);
        holdInEditor(*file);
        return u"open: %1 opened%2"_qs.arg(nameOf(*file), m_lastAsked);
    }

    // An editor saves a file: one it holds, one of the folder, or a new one
    // (the document's first name, another extension); arg picks the file
    // and the answer to a question the save brings.
    std::optional<QString> save(quint32 arg) {
        // An editor saves only into a folder the program made and showed.
        if (m_editorFiles.isEmpty() && WorkingCopyFixture::copiesIn(m_folder).isEmpty())
            return std::nullopt;
        QStringList candidates = m_editorFiles;
        for (const QString& name : WorkingCopyFixture::copiesIn(m_folder).keys())
            candidates.append(QDir(m_folder).filePath(name));
        candidates.append(QDir(m_folder).filePath(u"Brief.docx"_qs));
        candidates.append(QDir(m_folder).filePath(u"Brief.odt"_qs));
        candidates.removeDuplicates();
        const QString file = candidates.at(int(arg % quint32(candidates.size())));
        m_answer = kAnswers.at((arg / quint32(candidates.size())) % kAnswers.size());
        return u"save %1%2"_qs.arg(nameOf(file), editorSaves(file));
    }

    // The user renames the document in the program.
    std::optional<QString> renameHere(quint32 arg) {
        const QString name = kNames.at(int(arg % kNames.size()));
        if (record().name == name)
            return std::nullopt;
        answer<Unit>([&](QObject* c, Callback<Unit> done) {
            f.commands().renameDocument(m_document.id, m_document.folderId, name, SyncFixture::kTenant, c,
                                        done);
        });
        settle();
        return u"rename here to %1"_qs.arg(name);
    }

    // A colleague renames it on the server.
    std::optional<QString> renameThere(quint32 arg) {
        const QString name = kNames.at(int(arg % kNames.size()));
        if (record().name == name)
            return std::nullopt;
        f.renameOnServer(m_document, qPrintable(name));
        return u"colleague renames to %1"_qs.arg(name);
    }

    // A colleague uploads a new version. What the server held until then
    // stays in its history: the colleague replaced it, not the program, so
    // a later download over a copy of it loses nothing of the user's.
    std::optional<QString> colleagueUploads(quint32) {
        const QByteArray bytes = "colleague's version " + QByteArray::number(++m_colleagueUploads);
        for (Saved& saved : m_saved) {
            if (saved.bytes == f.serverBytes(m_document))
                saved.superseded = true;
        }
        f.serverEdit(m_document, bytes);
        m_unseenColleague = bytes;
        m_colleagueSeen = false;
        m_getsBefore = f.gets();
        return u"colleague uploads"_qs;
    }

    // The next upload is refused (500) or its answer is lost (the
    // connection closes).
    std::optional<QString> serverFails(quint32 arg) {
        HttpReply reply;
        if (arg % 2 == 0)
            reply = HttpReply::text(500, "refused");
        else
            reply.drop = true;
        f.net.rest.enqueue(QString::fromLatin1(devserver::FileTransfers::uploadPath), reply);
        return arg % 2 == 0 ? u"server refuses the next upload"_qs : u"server loses the next upload"_qs;
    }

    // The program stops between two steps and starts again on the same
    // folder and preferences; the editors stay open.
    std::optional<QString> restart(quint32) {
        f.newScope(SyncFixture::kMe);
        m_opened.clear();
        return u"program restarts"_qs;
    }

    // An action of the working-copy overview on one of its rows. arg picks
    // the row and the action: open, "Lokal hochladen", the discard and keep
    // answers of the conflict, finish work (with a save landing while its
    // confirmation is up, for the second variant).
    std::optional<QString> overview(quint32 arg) {
        const QList<DocumentSyncItem> rows = overviewRows();
        if (rows.isEmpty())
            return std::nullopt;
        DocumentSyncItem row = rows.at(int(arg % quint32(rows.size())));
        const quint32 rest = arg / quint32(rows.size());
        const QString name = nameOf(row.file);
        const QString state = documentSyncStateName(row.state).section(u'.', 1);
        switch (rest % 6) {
        case 0: {
            m_answer = kAnswers.at((rest / 6) % kAnswers.size());
            answer<Unit>([&](QObject* c, Callback<Unit> done) {
                f.workingCopies().openSyncItemForEdit(row, savePrompt(), SyncFixture::kTenant, c, done);
            });
            settle();
            if (!f.opened.isEmpty() && norm(f.opened.last()) == row.file)
                holdInEditor(row.file);
            return u"overview: open %1 (%2)"_qs.arg(name, state);
        }
        case 1:
            return u"overview: upload %1 (%2): %3"_qs.arg(name, state, resolve(row, std::nullopt));
        case 2:
            return u"overview: use the server's version for %1 (%2): %3"_qs.arg(
                name, state, resolve(row, DocumentConflictChoice::useServer));
        case 3:
            return u"overview: keep %1 (%2): %3"_qs.arg(name, state,
                                                        resolve(row, DocumentConflictChoice::keepDraft));
        case 4:
            return u"overview: finish work: %1"_qs.arg(finishWork(rows, std::nullopt));
        default:
            return u"overview: finish work: %1"_qs.arg(finishWork(rows, rest / 6));
        }
    }

    // --- the rules --------------------------------------------------------

    std::optional<explore::Violation> check() {
        if (m_broken)
            return std::exchange(m_broken, std::nullopt);
        const std::optional<document::ProtoDocument> server = f.serverRecord(m_document);
        if (!server)
            return explore::Violation{u"record gone"_qs, u"the server lost the document"_qs};
        if (QString::fromStdString(server->ending()) != u"docx"_qs)
            return explore::Violation{
                u"record lost its extension"_qs,
                u"the server's record is now .%1"_qs.arg(QString::fromStdString(server->ending()))};
        const QByteArray now = f.serverBytes(m_document);
        // A colleague's version replaced by a save of this user: only after
        // the program showed it (a download or the overview) or asked.
        if (m_unseenColleague && now != *m_unseenColleague) {
            const QByteArray unseen = *m_unseenColleague;
            m_unseenColleague.reset();
            if (!m_colleagueSeen && f.gets() == m_getsBefore)
                return explore::Violation{u"unseen server version replaced"_qs,
                                          u"\"%1\" was replaced by \"%2\" without a question"_qs.arg(
                                              QString::fromUtf8(unseen), QString::fromUtf8(now))};
        }
        const QMap<QString, QByteArray> onDisk = WorkingCopyFixture::copiesIn(m_folder);
        for (const Saved& saved : m_saved) {
            if (saved.dropped || saved.superseded || now == saved.bytes ||
                onDisk.values().contains(saved.bytes))
                continue;
            return explore::Violation{
                u"saved content lost"_qs,
                u"\"%1\" is neither the server's version nor on disk (the folder holds %2)"_qs.arg(
                    QString::fromUtf8(saved.bytes), QStringList(onDisk.keys()).join(u", "_qs))};
        }
        for (const Saved& saved : m_saved) {
            if (now == saved.bytes && !saved.file.endsWith(u".docx"_qs))
                return explore::Violation{u"another type's file uploaded as the document"_qs,
                                          u"the server's .docx now holds %1"_qs.arg(nameOf(saved.file))};
        }
        return std::nullopt;
    }

    // A step starts with no question asked yet.
    static auto step(std::optional<QString> (WorkingCopyWorld::*action)(quint32)) {
        return [action](WorkingCopyWorld& w, quint32 arg) {
            w.m_lastAsked.clear();
            return (w.*action)(arg);
        };
    }

    static QList<explore::StepKind<WorkingCopyWorld>> steps() {
        using W = WorkingCopyWorld;
        return {
            {u"open"_qs, step(&W::open), 3},
            {u"save"_qs, step(&W::save), 5},
            {u"rename-here"_qs, step(&W::renameHere), 1},
            {u"rename-there"_qs, step(&W::renameThere), 1},
            {u"colleague-uploads"_qs, step(&W::colleagueUploads), 1},
            {u"server-fails"_qs, step(&W::serverFails), 1},
            {u"restart"_qs, step(&W::restart), 1},
            {u"overview"_qs, step(&W::overview), 3},
        };
    }

    static explore::Explorer<WorkingCopyWorld> explorer(std::shared_ptr<ActionsFixture> servers) {
        return explore::Explorer<WorkingCopyWorld>(
            steps(), [servers] { return std::make_unique<WorkingCopyWorld>(*servers); },
            [](WorkingCopyWorld& w) { return w.check(); });
    }

private:
    static constexpr LocalDocumentWatchManager::Timing kTiming{std::chrono::milliseconds(0),
                                                               std::chrono::milliseconds(0)};
    inline static const QStringList kNames{u"Brief"_qs, u"Memo"_qs, u"Notiz"_qs};

    // A content the user saved, the file it went to, and whether an answer
    // to a question that named that file dropped it or a colleague's
    // upload replaced it on the server.
    struct Saved {
        QByteArray bytes;
        QString file;
        bool dropped = false;
        // Replaced on the server by a colleague's upload: kept in the
        // server's history.
        bool superseded = false;
    };

    // Waits for the answer of a call, turning the event loop: no poll,
    // no wait after it (a step's pace is the program's own).
    template <class T> static T answer(const std::function<void(QObject*, Callback<T>)>& call) {
        QObject context;
        QEventLoop loop;
        auto value = std::make_shared<std::optional<T>>();
        QPointer<QEventLoop> waiting(&loop);
        call(&context, [value, waiting](T v) {
            *value = std::move(v);
            if (waiting)
                waiting->quit();
        });
        if (!*value) {
            QTimer::singleShot(60000, &loop, &QEventLoop::quit);
            loop.exec();
        }
        if (!*value)
            qFatal("no answer in a minute");
        return std::move(**value);
    }

    DocumentModel record() { return DocumentMapper::mapDocument(*f.serverRecord(m_document)); }
    static QString nameOf(const QString& path) { return QFileInfo(path).fileName(); }
    static QString norm(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

    void holdInEditor(const QString& opened) {
        const QString file = norm(opened);
        if (!m_editorFiles.contains(file))
            m_editorFiles.append(file);
        m_loaded.insert(file, WorkingCopyFixture::read(file));
        m_opened.insert(file);
    }

    // The editor writes the file; the watch hands the save on. A save of a
    // file the user opened through the program in this run goes up, or
    // the user hears why.
    QString editorSaves(const QString& file) {
        const QByteArray bytes =
            "save " + QByteArray::number(m_saved.size() + 1) + " of " + nameOf(file).toUtf8();
        // The editor's new save holds what it held before: the file's
        // earlier content, what the editor read when the program opened
        // the file for it (the file may have been renamed away since), and
        // what this editor saved under the name before, are replaced by
        // the user, not lost.
        const QByteArray replaced = WorkingCopyFixture::read(file);
        const std::optional<QByteArray> loaded =
            m_loaded.contains(file) ? std::optional<QByteArray>(m_loaded.value(file)) : std::nullopt;
        for (Saved& saved : m_saved) {
            if (saved.bytes == replaced || saved.bytes == loaded || saved.file == file)
                saved.dropped = true;
        }
        m_clock = qMax(QDateTime::currentDateTimeUtc(), m_clock.addMSecs(5));
        WorkingCopyFixture::write(file, bytes);
        QFile stamped(file);
        if (!stamped.open(QIODevice::ReadWrite) ||
            !stamped.setFileTime(m_clock, QFileDevice::FileModificationTime))
            qFatal("cannot date %s", qPrintable(file));
        stamped.close();
        m_saved.append({bytes, file});
        m_savingFile = file;
        m_savingBytes = bytes;
        const int asked = m_asked;
        const int told = toldCount();
        settle();
        m_savingFile.clear();
        m_savingBytes.clear();
        if (m_opened.contains(file) && f.serverBytes(m_document) != bytes && m_asked == asked &&
            toldCount() == told && !m_broken)
            m_broken = explore::Violation{
                u"opened file's save neither uploaded nor told"_qs,
                u"%1 was opened through the program; its save stayed on disk and nobody was told (notices: %2)"_qs
                    .arg(nameOf(file), noticeTexts())};
        return m_lastAsked;
    }

    QString noticeTexts() {
        QStringList texts;
        for (const AppMessage& m : f.scope->read(appMessageBusProvider).state())
            texts.append(u"%1 \"%2\""_qs.arg(m.id).arg(m.text));
        return texts.join(u", "_qs);
    }

    // The newest notice on the bus other than a save's success (ids grow).
    int toldCount() {
        int newest = -1;
        for (const AppMessage& m : f.scope->read(appMessageBusProvider).state()) {
            if (m.text != u"Dokument wurde gespeichert."_qs && m.text != u"Dokument wurde synchronisiert."_qs)
                newest = qMax(newest, m.id);
        }
        return newest;
    }

    // Every watched save handed on and done; nothing waits for time.
    void settle() {
        LocalDocumentWatchManager& watch = f.workingCopies().watchManager();
        const int id = m_document.id;
        if (watch.isWatching(id))
            ActionsFixture::turnUntil([&] { return watch.isArmed(id); }, "the watch did not arm");
        watch.checkNow();
        ActionsFixture::turnUntil([&] { return !watch.hasPendingWork(id); }, "the watch did not settle");
    }

    QList<DocumentSyncItem> overviewRows() {
        DocumentSyncStatusNotifier& status = f.scope->read(documentSyncStatusProvider, SyncFixture::kTenant);
        status.refresh();
        ActionsFixture::turnUntil([&] { return status.state().hasValue() && !status.state().isLoading(); },
                                  "the overview did not load");
        QList<DocumentSyncItem> rows;
        for (const DocumentSyncItem& item : status.state().value().items) {
            if (item.documentId != m_document.id)
                continue;
            rows.append(item);
            rows.last().file = norm(item.file);
            // The overview shows a newer server version: the user has seen it.
            if (item.state == DocumentSyncState::serverNewer || item.state == DocumentSyncState::conflict)
                m_colleagueSeen = true;
        }
        return rows;
    }

    QString resolve(const DocumentSyncItem& row, std::optional<DocumentConflictChoice> choice) {
        if (choice == DocumentConflictChoice::useServer)
            dropNamed({row.file});
        const DocumentSyncResult result =
            answer<DocumentSyncResult>([&](QObject* c, Callback<DocumentSyncResult> done) {
                if (choice)
                    f.workingCopies().resolveConflict(row, *choice, c, done);
                else
                    f.workingCopies().syncDocument(row, c, done);
            });
        settle();
        return documentSyncResultName(result).section(u'.', 1);
    }

    // "Arbeit beenden", confirmed for the rows as listed; with a save, the
    // editor saves one of them while the confirmation is up.
    QString finishWork(const QList<DocumentSyncItem>& rows, std::optional<quint32> saveDuring) {
        CopySignatures listed;
        QStringList files;
        for (const DocumentSyncItem& row : rows) {
            listed.insert(nameOf(row.file), row.signature);
            files.append(row.file);
        }
        dropNamed(files);
        QString during;
        if (saveDuring) {
            const QString file = files.at(int(*saveDuring % quint32(files.size())));
            during = u", %1 saved while asked"_qs.arg(nameOf(file));
            editorSaves(file);
        }
        const bool removed = answer<bool>([&](QObject* c, Callback<bool> done) {
            f.workingCopies().finishLocalDocumentWork(m_document.id, SyncFixture::kTenant, c, done, listed);
        });
        // Finishing ends the work on every file of the document, also one
        // opened under a name the copy no longer has.
        m_opened.clear();
        settle();
        return (removed ? u"removed"_qs : u"kept some"_qs) + during;
    }

    // The user confirmed losing what these files hold now.
    void dropNamed(const QStringList& files) {
        for (const QString& file : files)
            dropBytes(WorkingCopyFixture::read(file));
    }
    void dropBytes(const QByteArray& bytes) {
        for (Saved& saved : m_saved) {
            if (saved.bytes == bytes)
                saved.dropped = true;
        }
    }

    // The questions, answered by the step's argument. Each names a file:
    // the file being saved, or the one the document opens from.
    DocumentRecordPrompt savePrompt() {
        return [this](const DocumentModel&, const QString& file, QObject* context,
                      Callback<std::optional<DocumentConflictChoice>> done) {
            // It is about the save, wherever the program has put its
            // content by now; outside an editor's save (a rename, say),
            // about the file it names.
            asked(u"save question"_qs, {m_savingFile.isEmpty() ? norm(file) : m_savingFile});
            if (m_answer == DocumentConflictChoice::useServer)
                dropBytes(m_savingBytes);
            deliver<std::optional<DocumentConflictChoice>>(context, std::move(done), m_answer);
        };
    }
    DocumentRecordPrompt conflictPrompt() {
        return [this](const DocumentModel&, const QString& file, QObject* context,
                      Callback<std::optional<DocumentConflictChoice>> done) {
            // It names the file its answer acts on.
            asked(u"open question"_qs, {norm(file)});
            deliver<std::optional<DocumentConflictChoice>>(context, std::move(done), m_answer);
        };
    }
    DocumentFilePrompt filePrompt() {
        return [this](const DocumentModel&, const QList<DocumentSyncItem>& files, QObject* context,
                      Callback<std::optional<QString>> done) {
            ++m_asked;
            const int pick = int(m_fileChoice % quint32(files.size() + 1));
            const std::optional<QString> chosen =
                pick < files.size() ? std::optional<QString>(files.at(pick).file) : std::nullopt;
            m_lastAsked += u"; asked which file, answered %1"_qs.arg(chosen ? nameOf(*chosen) : u"close"_qs);
            deliver<std::optional<QString>>(context, std::move(done), chosen);
        };
    }
    void asked(const QString& question, const QStringList& named) {
        ++m_asked;
        m_colleagueSeen = true;
        const QString answer =
            m_answer ? documentConflictChoiceName(*m_answer).section(u'.', 1) : u"closed"_qs;
        m_lastAsked += u"; %1 answered %2"_qs.arg(question, answer);
        if (m_answer == DocumentConflictChoice::useServer)
            dropNamed(named);
    }

    // The account of the run.
    QList<Saved> m_saved;
    QStringList m_editorFiles;          // files an editor holds open, across restarts
    QMap<QString, QByteArray> m_loaded; // what each of them read when last opened through the program
    QSet<QString> m_opened;             // opened through the program in this run, work not finished
    std::optional<DocumentConflictChoice> m_answer;
    quint32 m_fileChoice = 0;
    QString m_savingFile;
    QByteArray m_savingBytes;
    QString m_lastAsked;
    int m_asked = 0;
    std::optional<QByteArray> m_unseenColleague;
    bool m_colleagueSeen = false;
    int m_getsBefore = 0;
    int m_colleagueUploads = 0;
    QDateTime m_clock = QDateTime::currentDateTimeUtc();
    std::optional<explore::Violation> m_broken;
    DocumentModel m_document;
    QString m_folder;

public:
    ActionsFixture& f;
};

} // namespace orv::test
