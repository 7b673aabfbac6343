/*
 * Drives ClientLogSender from outside: entries go into its queue, are handed over as batches, and
 * leave it when an upload succeeds or the queue overflows. Most tests use a scripted uploader that
 * records each batch and holds back the answer, so the state during an upload can be inspected;
 * the last one runs a real gRPC client against a local gateway. Answers arrive through the event
 * loop, which is why the tests wait with QTRY macros after giving one. The flush interval is set
 * before init where a test depends on when uploads start.
 */
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include "core/grpc/grpc_client_log_client.h"
#include "core/logging/client_log_sender.h"
#include "core/logging/client_log_uploader.h"
#include "core/time/app_clock.h"
#include "support/auth_fixture.h"
#include "support/foreign_zone.h"
#include "support/test_gateway.h"

using namespace orv;
using namespace orv::test;
using namespace std::chrono_literals;

// QFETCH and addColumn pass these enums through QVariant, so the metatype system has to know them.
// The macro has to stand outside every namespace, hence its place up here.
Q_DECLARE_METATYPE(orv::LogLevel)
Q_DECLARE_METATYPE(clientlog::ClientLogLevel)

// Its own namespace: the tests of an area are compiled together.
namespace tst_client_log_sender {

namespace {

// Stands in for the log service: records every batch and answers when the
// test says so (or at once, from the event loop, when autoAnswer is set).
class ScriptedUploader : public ClientLogUploader {
public:
    // The batch is recorded before any answer is chosen, so batches also counts uploads that are
    // later refused or stay unanswered.
    void submitLogs(clientlog::ClientLogBatch batch, QObject* context, Callback<Status> done) override {
        batches.append(std::move(batch));
        if (autoAnswer) {
            deliver<Status>(context, std::move(done), *autoAnswer);
            return;
        }
        // The context is kept as a QPointer, so it reads as null if the receiver is destroyed
        // before the answer is given.
        pending.push_back({context, std::move(done)});
    }

    // Answers the oldest waiting upload.
    void answer(const Status& status) {
        // The pair is moved out before the erase, which would otherwise destroy the callback still
        // to be delivered. An upload must be waiting, since front() on an empty vector is
        // undefined.
        auto [context, done] = std::move(pending.front());
        pending.erase(pending.begin());
        deliver<Status>(context, std::move(done), status);
    }

    // While empty, uploads wait in pending until answer() is called.
    std::optional<Status> autoAnswer;
    QList<clientlog::ClientLogBatch> batches;
    // Oldest first. A test may move this list out to keep the callbacks alive beyond the uploader.
    std::vector<std::pair<QPointer<QObject>, Callback<Status>>> pending;
};

const Status kOk = Status::ok({});
const Status kDown = Status::fail(QStringLiteral("unavailable"));

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

// Numbering restarts at 0 on each call, so a second call on the same sender needs another prefix
// for its entries to be told apart.
void enqueueNumbered(ClientLogSender& sender, int count, const QString& prefix = QStringLiteral("m")) {
    for (int i = 0; i < count; ++i)
        sender.enqueue({}, LogLevel::info, prefix + QString::number(i));
}

// Keeps the order of the batch, so a comparison with numbered() checks order as well as content.
QStringList messages(const clientlog::ClientLogBatch& batch) {
    QStringList out;
    for (const auto& e : batch.entries())
        out << text(e.message());
    return out;
}

// For tests that start every upload themselves: the periodic flush would
// start one of its own whenever the machine is slow enough for its period
// to pass, and no answer would come for it.
void initWithoutTimer(ClientLogSender& sender, ClientLogUploader* uploader, const QString& appVersion) {
    // Set before init, so that the timer already has the long period when it starts.
    sender.setFlushInterval(std::chrono::hours(24));
    sender.init(uploader, appVersion);
}

// The range excludes its end: numbered(100, 120) gives m100 to m119.
QStringList numbered(int from, int to, const QString& prefix = QStringLiteral("m")) {
    QStringList out;
    for (int i = from; i < to; ++i)
        out << prefix + QString::number(i);
    return out;
}

} // namespace

// Qt Test runs each private slot as a test and calls the slot once per row of the _data slot of
// the same name. Each test builds its own sender, so no queue carries over to the next.
class TestClientLogSender : public QObject {
    Q_OBJECT

private slots:
    void queueIsBoundedAndDropsTheOldest() {
        ClientLogSender sender;
        // One more than the queue holds: m0 is dropped, leaving m1 to m2000.
        enqueueNumbered(sender, 2001);
        QCOMPARE(sender.queueSize(), 2000);
        QCOMPARE(text(sender.queue().front().message()), QStringLiteral("m1"));
        QCOMPARE(text(sender.queue().back().message()), QStringLiteral("m2000"));
        // Without an uploader nothing is sent and nothing is lost.
        sender.flush();
        QVERIFY(!sender.isSending());
        QCOMPARE(sender.queueSize(), 2000);
    }

    // Pairs each level of the application with the level expected in the outgoing entry.
    void entryFields_data() {
        QTest::addColumn<LogLevel>("level");
        QTest::addColumn<clientlog::ClientLogLevel>("wire");
        QTest::newRow("debug") << LogLevel::debug << clientlog::DEBUG;
        QTest::newRow("info") << LogLevel::info << clientlog::INFO;
        QTest::newRow("warning") << LogLevel::warning << clientlog::WARN;
        QTest::newRow("error") << LogLevel::error << clientlog::ERROR;
    }

    void entryFields() {
        QFETCH(LogLevel, level);
        QFETCH(clientlog::ClientLogLevel, wire);
        // The fraction of 417 ms shows that the timestamp is not cut to whole seconds.
        const QDateTime at =
            QDateTime::fromString(QStringLiteral("2026-03-01T09:15:02.417Z"), Qt::ISODateWithMs);
        ManualClock clock(at);
        ClientLogSender sender(&clock);
        sender.enqueue({}, level, QStringLiteral("Speichern fehlgeschlagen"));

        // A reference into the queue, valid only as long as this entry stays there.
        const clientlog::ClientLogEntry& e = sender.queue().front();
        QCOMPARE(e.level(), wire);
        QCOMPARE(e.timestamp_unix_ms(), at.toMSecsSinceEpoch());
        QCOMPARE(text(e.message()), QStringLiteral("Speichern fehlgeschlagen"));
        // No category was passed to enqueue, so this is the default.
        QCOMPARE(text(e.category()), QStringLiteral("App"));
        // Present even where empty or zero: the wire writes them.
        QVERIFY(e.has_tenant_id() && e.tenant_id() == 0);
        // The has_ calls tell a field set to an empty value from one that was not set, which
        // comparing values alone cannot do.
        QVERIFY(e.has_event_id() && e.has_trace_id() && e.has_span_id() && e.has_screen() && e.has_route());
        QVERIFY(e.has_exception_type() && e.has_exception_message() && e.has_stacktrace());
        QVERIFY(e.event_id().empty() && e.exception_message().empty() && e.stacktrace().empty());
    }

    void timeZoneTags_data() {
        QTest::addColumn<qint64>("micros");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("offset");
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("utc");
        // 09:15:02.417 UTC is 10:15:02.417 in winter time, an offset of 60 minutes. With no
        // microseconds beyond the full milliseconds, the texts carry three decimals.
        QTest::newRow("winter") << qint64(1772356502417000) << "CET"
                                << "60"
                                << "2026-03-01T10:15:02.417+0100"
                                << "2026-03-01T09:15:02.417Z";
        // 06:00 UTC is 08:00 in summer time, an offset of 120 minutes. The 456 microseconds beyond
        // the milliseconds make the texts carry six decimals.
        QTest::newRow("summer with microseconds") << qint64(1719813600123456) << "CEST"
                                                  << "120"
                                                  << "2024-07-01T08:00:00.123456+0200"
                                                  << "2024-07-01T06:00:00.123456Z";
    }

    // The expected zone is fixed while the test process runs in another one, so tags built from
    // the machine's own zone would fail here.
    void timeZoneTags() {
        QFETCH(qint64, micros);
        QFETCH(QString, name);
        QFETCH(QString, offset);
        QFETCH(QString, local);
        QFETCH(QString, utc);
        ManualClock clock(AppInstant::fromMicrosecondsSinceEpoch(micros));
        ClientLogSender sender(&clock);
        sender.enqueue({}, LogLevel::info, QStringLiteral("x"));
        const auto& tags = sender.queue().front().tags();
        QCOMPARE(text(tags.at("clientTimezone")), QStringLiteral("Europe/Zurich"));
        QCOMPARE(text(tags.at("clientTimezoneName")), name);
        QCOMPARE(text(tags.at("clientUtcOffsetMinutes")), offset);
        QCOMPARE(text(tags.at("clientLocalIso")), local);
        QCOMPARE(text(tags.at("clientUtcIso")), utc);
    }

    void dataBecomesTags() {
        ClientLogSender sender;
        // Each pair covers one rule of the conversion: a plain number, an invalid QVariant, a key
        // the sender also sets itself, a list, a boolean, and a key naming a password.
        sender.enqueue({{QStringLiteral("tenantId"), 5},
                        {QStringLiteral("absent"), QVariant()},
                        {QStringLiteral("clientTimezone"), QStringLiteral("caller's own")},
                        {QStringLiteral("documentIds"), QVariantList{7, 8}},
                        {QStringLiteral("done"), true},
                        {QStringLiteral("newPassword"), QStringLiteral("hunter2")}},
                       LogLevel::warning, QStringLiteral("x"));
        const auto& tags = sender.queue().front().tags();
        QCOMPARE(text(tags.at("tenantId")), QStringLiteral("5"));
        // An invalid value leaves no tag at all, not an empty one.
        QVERIFY(!tags.contains("absent"));
        // The caller's value wins over the zone tag the sender would add under the same key.
        QCOMPARE(text(tags.at("clientTimezone")), QStringLiteral("caller's own"));
        QCOMPARE(text(tags.at("documentIds")), QStringLiteral("[7, 8]"));
        QCOMPARE(text(tags.at("done")), QStringLiteral("true"));
        // The key stays visible, only its value is masked.
        QCOMPARE(text(tags.at("newPassword")), QStringLiteral("***"));
        // The sender's own tags are still added beside the caller's.
        QVERIFY(tags.contains("clientLocalIso"));
    }

    void entriesGoOutInBatchesOfAHundred() {
        ClientLogSender sender;
        enqueueNumbered(sender, 250); // before init: they wait
        ScriptedUploader uploader;
        uploader.autoAnswer = kOk;
        // A short period keeps the test quick and lets the timer start whatever uploads are still
        // needed.
        sender.setFlushInterval(1ms);
        sender.init(&uploader, QStringLiteral("1.4.2+57"));

        QTRY_COMPARE(sender.queueSize(), 0);
        // With the queue below its bound, entries leave it only after a successful upload. An
        // empty queue therefore means all three batches were answered: 100, 100 and the remaining
        // 50.
        QCOMPARE(uploader.batches.size(), 3);
        QCOMPARE(messages(uploader.batches[0]), numbered(0, 100));
        QCOMPARE(messages(uploader.batches[1]), numbered(100, 200));
        QCOMPARE(messages(uploader.batches[2]), numbered(200, 250));
        for (const auto& b : uploader.batches) {
            QCOMPARE(text(b.app_version()), QStringLiteral("1.4.2+57"));
            QCOMPARE(text(b.platform()), QStringLiteral("windows"));
        }
    }

    void aHundredWaitingEntriesStartAnUploadWithoutTheTimer() {
        ClientLogSender sender;
        ScriptedUploader uploader;
        sender.init(&uploader, QStringLiteral("1"));
        QVERIFY(sender.flushTimer()->isActive());
        // The default period in milliseconds, read before the test replaces it.
        QCOMPARE(sender.flushTimer()->interval(), 2000);
        sender.setFlushInterval(std::chrono::hours(24)); // from here on only the hundredth entry starts one
        enqueueNumbered(sender, 99);
        // Gives an upload that was wrongly queued at 99 entries the chance to run; without this
        // the next check would prove little.
        QCoreApplication::processEvents();
        QVERIFY(uploader.batches.isEmpty());
        sender.enqueue({}, LogLevel::info, QStringLiteral("m99"));
        QVERIFY(uploader.batches.isEmpty()); // never on the logging caller's stack
        // The upload starts once control is back in the event loop, which QTRY_COMPARE runs while
        // it waits.
        QTRY_COMPARE(uploader.batches.size(), 1);
        QCOMPARE(messages(uploader.batches[0]), numbered(0, 100));
    }

    void failedUploadsKeepTheirEntries() {
        ClientLogSender sender;
        ScriptedUploader uploader;
        initWithoutTimer(sender, &uploader, QStringLiteral("1"));
        enqueueNumbered(sender, 150);
        sender.flush();
        // flush() hands the batch over before it returns, so no waiting is needed here.
        QCOMPARE(uploader.pending.size(), size_t(1));
        QVERIFY(sender.isSending());

        // One upload at a time; entries logged meanwhile queue behind it.
        sender.flush();
        enqueueNumbered(sender, 2, QStringLiteral("late"));
        // The second flush did nothing, because the first upload is still open.
        QCOMPARE(uploader.batches.size(), 1);

        uploader.answer(kDown);
        QTRY_VERIFY(!sender.isSending());
        // All 150 entries plus the two late ones: the 100 in flight had stayed in the queue during
        // the upload.
        QCOMPARE(sender.queueSize(), 152);

        sender.flush();
        QCOMPARE(messages(uploader.batches[1]), numbered(0, 100)); // the same entries again
        uploader.answer(kOk);
        QTRY_VERIFY(!sender.isSending());
        // 152 less the 100 now accepted. What remains starts at m100, with the late entries behind
        // m149.
        QCOMPARE(sender.queueSize(), 52);
        QCOMPARE(text(sender.queue().front().message()), QStringLiteral("m100"));
        QCOMPARE(text(sender.queue().back().message()), QStringLiteral("late1"));
    }

    // Covers an overflow during an upload: removing a flat 100 entries on success would also take
    // m100 to m129, which were not sent.
    void aFullQueueDroppingSentEntriesLosesNoOthers() {
        ClientLogSender sender;
        ScriptedUploader uploader;
        initWithoutTimer(sender, &uploader, QStringLiteral("1"));
        enqueueNumbered(sender, 2000);
        sender.flush();                                   // carries m0..m99
        enqueueNumbered(sender, 30, QStringLiteral("n")); // pushes m0..m29 out meanwhile
        uploader.answer(kOk);
        QTRY_VERIFY(!sender.isSending());
        // Only the 70 sent entries still queued are removed; m100 is next.
        QCOMPARE(sender.queueSize(), 1930);
        QCOMPARE(text(sender.queue().front().message()), QStringLiteral("m100"));
    }

    void anUploaderGoneMidUploadReleasesTheQueue() {
        ClientLogSender sender;
        // Held by pointer so that the test can destroy it while its upload is open.
        auto first = std::make_unique<ScriptedUploader>();
        initWithoutTimer(sender, first.get(), QStringLiteral("1"));
        enqueueNumbered(sender, 10);
        sender.flush();
        QVERIFY(sender.isSending());

        // Sign-out: the scope and the uploader in it go while the upload runs.
        auto late = std::move(first->pending);
        // The waiting callbacks were moved out first; they would be destroyed along with the
        // uploader otherwise.
        first.reset();
        // The uploader's destruction alone ends the sending state, without an answer and without
        // waiting. If it did not, no later flush could start an upload.
        QVERIFY(!sender.isSending());
        QCOMPARE(sender.queueSize(), 10);

        ScriptedUploader second;
        // A second init on the same sender directs further uploads to the new uploader.
        sender.init(&second, QStringLiteral("2"));
        sender.flush();
        QCOMPARE(second.batches.size(), 1);
        // The old upload's answer, should it still come, changes nothing.
        deliver<Status>(late.front().first, late.front().second, kOk);
        // Lets the old answer arrive. If it were taken for the second upload's, sending would end
        // and the ten entries would be removed before the second uploader had accepted them.
        QCoreApplication::processEvents();
        QVERIFY(sender.isSending());
        QCOMPARE(sender.queueSize(), 10);
        second.answer(kOk);
        QTRY_COMPARE(sender.queueSize(), 0);
    }

    void initTwiceStartsOneTimer() {
        ClientLogSender sender;
        QVERIFY(!sender.isStarted());
        // The timer does not exist before init.
        QVERIFY(!sender.flushTimer());
        ScriptedUploader a;
        ScriptedUploader b;
        sender.init(&a, QStringLiteral("1.0.0+1"));
        const QTimer* timer = sender.flushTimer();
        sender.init(&b, QStringLiteral("1.0.1+2"));
        // The second init keeps the timer and replaces the uploader and the version.
        QCOMPARE(sender.flushTimer(), timer);
        // Counting the child timers also finds one that flushTimer() would not return.
        QCOMPARE(sender.findChildren<QTimer*>().size(), 1);
        QCOMPARE(sender.appVersion(), QStringLiteral("1.0.1+2"));
        enqueueNumbered(sender, 1);
        sender.flush();
        QVERIFY(a.batches.isEmpty());
        QCOMPARE(b.batches.size(), 1);
    }

    void uploadsReachTheGatewaysLogService() {
        TestCertificate cert = TestCertificate::generate();
        AuthFixture auth(cert);
        auth.seedTokens(3600);
        std::unique_ptr<AuthRepository> tokens = auth.repository();
        TestGateway gateway;
        {
            // Lives in an inner block together with the sender, so both are gone before the
            // gateway and the token repository they depend on. Declared before the sender, it also
            // outlives it.
            GrpcClientLogClient uploader(*tokens, {"127.0.0.1", gateway.port(), true, true, "dev"});
            ClientLogSender sender;
            sender.setFlushInterval(10ms);
            // Set before init, so that the very first upload is refused.
            gateway.replyLogs(Reply::failure(grpc::StatusCode::UNAVAILABLE, "down for maintenance"));
            sender.init(&uploader, QStringLiteral("1.4.2+57"));
            enqueueNumbered(sender, 120);
            // Refused uploads keep everything.
            QVERIFY(gateway.waitFor([&] { return gateway.logBatches().size() >= 2; }));
            // Two attempts have reached the gateway by now, and neither removed an entry.
            QCOMPARE(sender.queueSize(), 120);

            // From here on the gateway accepts uploads, and the sender's next attempts empty the
            // queue without help from the test.
            gateway.clearReplies();
            QTRY_COMPARE(sender.queueSize(), 0);
            QTRY_VERIFY(!sender.isSending());
            // The refused attempts are recorded too; the last two are the
            // ones the service took.
            const auto received = gateway.logBatches();
            // At least two refused attempts and the two accepted ones.
            QVERIFY(received.size() >= 4);
            // 120 entries make one full batch and one of 20, sent in order after the refusals.
            QCOMPARE(messages(received[received.size() - 2]), numbered(0, 100));
            QCOMPARE(messages(received.back()), numbered(100, 120));
            QCOMPARE(text(received.back().app_version()), QStringLiteral("1.4.2+57"));
            QCOMPARE(gateway.requests().back().header("tenant-id"), std::optional<std::string>("0"));
        }
    }
};

// Runs the tests in a time zone other than the application's, which gives the zone checks their
// value.
ORV_TEST_MAIN_IN_FOREIGN_ZONE(TestClientLogSender)

} // namespace tst_client_log_sender

#include "tst_client_log_sender.moc"
