/*
 * Checks how local working copies are judged against the server's records. Each test saves copies
 * in a temporary store, changes files or sync records on disk, and only then creates the notifier,
 * whose first result settle() waits for. The cases cover a normal answer, a failed query and a
 * tenant without copies. The log is compared too, since problems with single copies or the query
 * are reported there and not as a failed status.
 */
#include <QtTest>

#include "modules/document/data/document_fixture.h"
#include "modules/document/services/helpers/document_path_helper.h"
#include "modules/document/services/working_copy/document_sync_status_provider.h"
#include "support/log_recorder.h"
#include "support/test_main.h"
#include "working_copy_fixture.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_working_copy_status {

namespace {

constexpr int kTenant = 1;

// The time of the last update, or of the creation if there was none. Saving a copy with this time
// makes it count as synced with the server's version.
AppInstant changeTimeOf(const DocumentModel& d) {
    return AppInstant::fromDateTime(d.updatedAtUtc().value_or(d.createdAtUtc().value_or(QDateTime())));
}

// Returns only a finished status with a value. A timeout after 60 seconds or an error state aborts
// the program, so using this also asserts that the notifier did not fail.
DocumentSyncStatus settle(DocumentSyncStatusNotifier& status) {
    if (!QTest::qWaitFor([&] { return !status.state().isLoading(); }, 60000))
        qFatal("status did not settle");
    if (!status.state().hasValue())
        qFatal("status failed: %s", qPrintable(status.state().errorMessage()));
    return status.state().value();
}

} // namespace

class WorkingCopyStatusTest : public QObject {
    Q_OBJECT

private slots:
    // Copies of sample documents judged against the server's records.
    void statusAgainstServer() {
        DocumentFixture f;
        SampleBackEnd backEnd(f);
        WorkingCopyFixture store;
        QList<int> ids;
        // Which ids the sample data uses is not assumed: the test asks for 1 to 400 and needs at
        // least four hits.
        for (int id = 1; id <= 400; ++id)
            ids.append(id);
        const auto records = f.await<RepoResult<QList<DocumentModel>>>(
            [&](QObject* c, Callback<RepoResult<QList<DocumentModel>>> d) {
                f.repository->queryDocumentsByIds(kTenant, ids, c, d);
            });
        QVERIFY(records.isSuccess() && records.data()->size() >= 4);
        const QList<DocumentModel> docs = records.data()->mid(0, 4);

        // 0 synced with the server's version; 1 edited; 2 synced with an
        // older server version; 3 with a broken sync record; 999 unknown there.
        for (const DocumentModel& d : docs)
            QVERIFY(store.save(d, "content", changeTimeOf(d)));
        // Changes the file but not its sync record. The content no longer matches what was saved,
        // which makes the copy localNewer.
        WorkingCopyFixture::write(store.manager.getIfExists(docs[1]).value().value(), "edited");
        LocalDocumentMetadata older = *store.manager.readMetadata(docs[2]).value();
        // One second before the server's own change time is enough for the server's version to
        // count as newer, while the local file stays unchanged.
        older.serverChangedAtUtc = changeTimeOf(docs[2]) - std::chrono::seconds(1);
        QVERIFY(store.manager.saveMetadata(docs[2], older));
        // Without a readable record nothing shows that the copy matches the server, and the
        // expected state is localNewer.
        WorkingCopyFixture::write(store.folderOf(docs[3]) + u"/metadata.json"_qs, "{broken");
        const DocumentModel unknown = WorkingCopyFixture::document(999999, u"Gone"_qs, u"pdf"_qs, kTenant);
        QVERIFY(store.save(unknown, "gone", changeTimeOf(unknown)));

        // Created before the notifier so that it catches what the first run logs.
        LogRecorder log;
        DocumentSyncStatusNotifier notifier(kTenant, store.manager, *f.repository);
        const DocumentSyncStatus status = settle(notifier);
        QCOMPARE(status.items.size(), 5);
        QMap<qint64, DocumentSyncItem> byId;
        // Looked up by id, so the test does not depend on the order of the items.
        for (const DocumentSyncItem& item : status.items)
            byId.insert(item.documentId, item);
        QCOMPARE(byId[docs[0].id].state, DocumentSyncState::synced);
        QCOMPARE(byId[docs[1].id].state, DocumentSyncState::localNewer);
        QCOMPARE(byId[docs[2].id].state, DocumentSyncState::serverNewer);
        QCOMPARE(byId[docs[3].id].state, DocumentSyncState::localNewer);
        QCOMPARE(byId[docs[0].id].document->id, docs[0].id);
        // The server returned no record for this copy, so the item has no document. It still
        // counts as synced, as its file was not changed since it was saved.
        QVERIFY(!byId[unknown.id].document);
        QCOMPARE(byId[unknown.id].state, DocumentSyncState::synced);
        // The edited copy and the one with the broken record make two; the copy with the older
        // server time is the single serverNewer.
        QCOMPARE(status.localNewerCount, 2);
        QCOMPARE(status.serverNewerCount, 1);
        QCOMPARE(status.conflictCount, 0);
        QCOMPARE(log.at(LogLevel::warning).size(), 1);
        QCOMPARE(log.at(LogLevel::warning).first().source, u"documentSyncStatus"_qs);
    }

    void statusWhenQueryFails() {
        DocumentFixture f;
        // The query fails for the whole test. The status must still arrive, judged from the local
        // files alone.
        f.gateway.reply(communicator::DOC_QUERY_DOCUMENTS_BY_IDS,
                        Reply::errorEnvelope(communicator::SYSTEM_INTERNAL_ERROR, "kaputt"));
        WorkingCopyFixture store;
        const DocumentModel d = WorkingCopyFixture::document(5, u"Plan"_qs, u"pdf"_qs, kTenant);
        QVERIFY(store.save(d, "content", changeTimeOf(d)));
        WorkingCopyFixture::write(store.folderOf(d) + u"/metadata.json"_qs, "{broken");

        LogRecorder log;
        DocumentSyncStatusNotifier notifier(kTenant, store.manager, *f.repository);
        const DocumentSyncStatus status = settle(notifier);
        QCOMPARE(status.items.size(), 1);
        QCOMPARE(status.items.first().state, DocumentSyncState::localNewer);
        // With no answer from the server there is no record to attach, but the item itself is
        // still listed.
        QVERIFY(!status.items.first().document);
        QCOMPARE(status.localNewerCount, 1);
        QCOMPARE(log.count(LogLevel::error, u"queryDocumentsByIds failed"_qs), 1);
        // The result of the search is dereferenced directly; the count of 1 checked just before
        // guarantees a match.
        const DebugLogEntry entry =
            *std::find_if(log.entries.begin(), log.entries.end(), [](const DebugLogEntry& e) {
                return e.message == u"queryDocumentsByIds failed"_qs;
            });
        QCOMPARE(entry.source, u"documentSyncStatus"_qs);
    }

    void emptyTenantAsksNothing() {
        DocumentFixture f;
        WorkingCopyFixture store;
        DocumentSyncStatusNotifier notifier(kTenant, store.manager, *f.repository);
        const DocumentSyncStatus status = settle(notifier);
        QVERIFY(status.items.isEmpty());
        QCOMPARE(status.localNewerCount + status.serverNewerCount + status.conflictCount, 0);
        // Without local copies there are no ids to ask for, so no request may reach the gateway.
        QVERIFY(f.requestsOf(communicator::DOC_QUERY_DOCUMENTS_BY_IDS).empty());
    }
};

ORV_TEST_GUILESS_MAIN(WorkingCopyStatusTest)

} // namespace tst_working_copy_status

#include "tst_working_copy_status.moc"
