#pragma once

#include <QtTest>

#include "core/l10n/app_locale.h"
#include "core/live/failed_load_retry.h"
#include "core/messages/app_message_bus.h"
#include "core/scope/app_scope.h"
#include "modules/document/services/actions/document_commands.h"
#include "modules/document/services/actions/document_file_opener.h"
#include "modules/document/services/actions/document_folder_refresh.h"
#include "modules/document/services/actions/document_template_actions.h"
#include "modules/document/services/actions/document_working_copies.h"
#include "modules/document/services/working_copy/document_sync_status_provider.h"
#include "modules/document/sync/sync_fixture.h"

namespace orv {
inline char* toString(DocumentSyncResult result) {
    return qstrdup(qPrintable(documentSyncResultName(result)));
}
} // namespace orv

namespace orv::test {

// The default application of the test: records each file it is given and
// answers the kind the test chose.
struct RecordingOpener : DocumentFileOpener {
    explicit RecordingOpener(QStringList& opened, DocumentOpenResultKind& answer)
        : m_opened(opened), m_answer(answer) {}
    DocumentOpenResult openFile(const QString& path) override {
        m_opened.append(path);
        return {m_answer, m_answer == DocumentOpenResultKind::done ? QString() : QStringLiteral("refused")};
    }
    QStringList& m_opened;
    DocumentOpenResultKind& m_answer;
};

struct RecordingLauncher : FileManagerLauncher {
    explicit RecordingLauncher(QStringList& shown) : m_shown(shown) {}
    bool openDirectory(const QString& path) override {
        m_shown.append(path);
        return true;
    }
    QStringList& m_shown;
};

// The scope's document actions over the sync fixture's servers, with the
// store of the signed-in user (the one the server names as uploader), a
// recording opener and launcher, short watch times and German texts.
struct ActionsFixture : SyncFixture {
    static constexpr LocalDocumentWatchManager::Timing kTiming{std::chrono::milliseconds(150),
                                                               std::chrono::milliseconds(250)};

    ActionsFixture() { newScope(kMe); }

    // A fresh signed-in life (a sign-out and sign-in) of that user.
    void newScope(int user) {
        scope.reset();
        scope = std::make_unique<AppScope>();
        scope->overrideWith(documentRepositoryProvider, [this](AppScope&) {
            DocumentTransferConfig config;
            config.restBase = net.rest.baseUrl();
            config.track = QStringLiteral("dev");
            config.sslConfiguration = net.certificate.clientConfiguration();
            return std::make_unique<DocumentRepository>(net.client.gateway, net.http, config);
        });
        // Stopped between two steps by the same hook as the fixture's store.
        scope->overrideWith(localDocumentManagerProvider, [this, user](AppScope&) {
            return std::make_unique<LocalDocumentManager>(WorkingCopyFixture::hooked(
                WorkingCopyFixture::config(store.root.filePath(QStringLiteral("app")), true, user),
                store.stepHook));
        });
        scope->overrideWith(documentFileOpenerProvider, [this](AppScope&) {
            return std::make_unique<RecordingOpener>(opened, openAnswer);
        });
        scope->overrideWith(documentFolderLauncherProvider,
                            [this](AppScope&) { return std::make_unique<RecordingLauncher>(shownFolders); });
        scope->overrideWith(documentActionsSettingsProvider, [this](AppScope&) {
            return std::make_unique<DocumentActionsSettings>(
                DocumentActionsSettings{scratch.path(), watchTiming});
        });
        scope->overrideWith(systemLocaleProvider,
                            [](AppScope&) { return std::make_unique<QLocale>(QLocale::German); });
        // "Erneut versuchen" of a failed load runs the loads of this scope.
        scope->overrideWith(failedLoadRetryProvider, [this](AppScope& s) {
            return std::make_unique<FailedLoadRetry>(s, net.client.gateway);
        });
    }

    // Turns the event loop until done holds, without a poll's sleep.
    static void turnUntil(const std::function<bool()>& done, const char* what) {
        QDeadlineTimer deadline(60000);
        // Wakes the loop now and then, so that the deadline is seen.
        QTimer wake;
        wake.start(100);
        while (!done()) {
            if (deadline.hasExpired())
                qFatal("%s", what);
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
    }

    // The client's own moves of a document's copy, seen half done: at
    // each, the watch looks at the files, and what it takes for a save
    // falls due before the move goes on. With the program's waits that
    // happens or not as the machine's load has it; here it always does.
    void watchSeesMovesHalfDone(int documentId) {
        *store.stepHook = [this, documentId](WorkingCopyStep step, const QString&) {
            if (step != WorkingCopyStep::moved && step != WorkingCopyStep::parked)
                return true;
            const auto look = [this, documentId] { watchLooksNow(documentId); };
            if (QThread::currentThread() == QCoreApplication::instance()->thread())
                look();
            else
                QMetaObject::invokeMethod(QCoreApplication::instance(), look, Qt::BlockingQueuedConnection);
            return true;
        };
    }
    // The watch looks at the document's files now, and every change it
    // saw (now or by an event of the system before) falls due.
    void watchLooksNow(int documentId) {
        LocalDocumentWatchManager& watch = workingCopies().watchManager();
        watch.checkNow();
        turnUntil([&] { return !watch.isDebouncing(documentId); }, "a change the watch saw did not fall due");
    }

    DocumentWorkingCopies& workingCopies() { return scope->read(documentWorkingCopiesProvider); }
    DocumentCommands& commands() { return scope->read(documentCommandsProvider); }
    DocumentTemplateActions& templates() { return scope->read(documentTemplateActionsProvider); }
    DocumentFolderRefresh& folderRefresh() { return scope->read(documentFolderRefreshProvider); }
    const LocalDocumentManager& mine() { return scope->read(localDocumentManagerProvider); }

    // The question which file to open, as the screens ask it.
    DocumentFilePrompt filePrompt() {
        return [this](const DocumentModel&, const QList<DocumentSyncItem>& files, QObject* context,
                      Callback<std::optional<QString>> done) {
            SyncFixture::filePrompt()(files, context, std::move(done));
        };
    }

    // A prompt of the screens that answers later and counts its calls.
    DocumentRecordPrompt recordPrompt(std::optional<DocumentConflictChoice> answer) {
        return [this, answer](const DocumentModel&, const QString& file, QObject* context,
                              Callback<std::optional<DocumentConflictChoice>> done) {
            ++asked;
            askedAbout.append(file);
            deliver<std::optional<DocumentConflictChoice>>(context, std::move(done), answer);
        };
    }

    std::optional<QString> openDocument(const DocumentModel& d, bool isTemplate = false,
                                        std::optional<DocumentConflictChoice> saveAnswer = std::nullopt) {
        return WorkingCopyFixture::await<std::optional<QString>>(
            [&](QObject* c, Callback<std::optional<QString>> done) {
                workingCopies().openDocument(d, {recordPrompt(std::nullopt), filePrompt()},
                                             recordPrompt(saveAnswer), kTenant, c, done, isTemplate);
            });
    }

    // Ends the watch, so that the test's own writes start no upload.
    void unwatch(const DocumentModel& d) {
        WorkingCopyFixture::await<Unit>([&](QObject* c, Callback<Unit> done) {
            workingCopies().watchManager().disposeDocument(d.id, false, c, done);
        });
    }

    // An opened copy that the test then changes by itself.
    std::optional<QString> openCopy(const DocumentModel& d) {
        std::optional<QString> file = openDocument(d);
        if (file)
            unwatch(d);
        return file;
    }

    DocumentSyncResult overview(const std::function<void(QObject*, Callback<DocumentSyncResult>)>& call) {
        return WorkingCopyFixture::await<DocumentSyncResult>(call);
    }

    // The item the overview would show for the copy.
    DocumentSyncItem item(const DocumentModel& d, const QString& file, bool withRecord = true) {
        DocumentSyncItem i;
        i.tenantId = kTenant;
        i.documentId = d.id;
        i.file = file;
        i.signature = FileSignature::of(file);
        i.metadata = mine().readMetadata(d).value();
        if (withRecord)
            i.document = d;
        return i;
    }

    // Texts of the notices on the bus, of one type.
    QStringList notices(AppMessageType type) {
        QStringList texts;
        for (const AppMessage& m : scope->read(appMessageBusProvider).state())
            if (m.type == type)
                texts.append(m.text);
        return texts;
    }

    DocumentSyncStatus status() {
        DocumentSyncStatusNotifier& s = scope->read(documentSyncStatusProvider, kTenant);
        if (!QTest::qWaitFor([&] { return s.state().hasValue() && !s.state().isLoading(); }, 60000))
            qFatal("status did not settle");
        return s.state().value();
    }

    std::optional<document::ProtoDocument> serverRecord(const DocumentModel& d) {
        return backEnd.store.withRecords([&](devserver::Records& records) {
            return records.get<document::ProtoDocument>(kTenant, devserver::FileTransfers::documentKind,
                                                        d.id);
        });
    }

    // The watch's waits of the next scope.
    LocalDocumentWatchManager::Timing watchTiming = kTiming;
    QStringList opened;
    DocumentOpenResultKind openAnswer = DocumentOpenResultKind::done;
    QStringList shownFolders;
    std::unique_ptr<AppScope> scope; // last: goes first, while the servers still run
};

} // namespace orv::test
