/*
 * Exercises document uploads, downloads and links through DocumentRepository. A call first asks
 * the gateway for a ticket, then uses the ticket's endpoint below the REST base, either for an
 * HTTP request or to build a link; an upload ends by reading the stored document through the
 * gateway. Each test builds its own DocumentFixture, sets up what the gateway and the REST server
 * will answer, makes the call and waits in f.await for the callback's result. It then checks that
 * result, and often also the requests the two servers recorded and the entries that reached the
 * log.
 */
#include <QDir>
#include <QRandomGenerator>
#include <QtTest>

#include "devserver/sample_data.h"
#include "document_fixture.h"
#include "support/log_recorder.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_document_transfer {
using communicator::ProtoQuery;
using document::ProtoDocument;
using Uploaded = RepoResult<DocumentModel>;
using Link = RepoResult<QString>;

namespace {

constexpr int kTenant = 1;

// The fixed seed makes the bytes the same on each run, so a failure can be repeated. The bytes
// cover the whole range from 0 to 255, so a body may hold zero bytes and line breaks, which would
// show up code that treats it as text. Size 0 gives an empty array.
QByteArray randomBytes(qsizetype size, quint32 seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    // The array starts uninitialized, so this loop has to write each byte. The bound of 256 is
    // exclusive.
    for (char& c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

// Packs a document into the data field of an answer, as the gateway would return it. The ending is
// fixed to pdf and kept apart from the name: "Protokoll" goes in here, and the model's
// displayName() gives "Protokoll.pdf".
ProtoQuery documentAnswer(int id, const std::string& name) {
    ProtoDocument document;
    document.set_id(id);
    document.set_name(name);
    document.set_ending("pdf");
    ProtoQuery answer;
    *answer.mutable_data() = wire::pack(document);
    return answer;
}

// Leaves existingDocumentId unset, which makes the upload one of a new document; its ticket query
// then carries id 0.
DocumentRepository::UploadRequest newPdf() {
    return {.folderId = 12, .fileName = QStringLiteral("Protokoll"), .ext = QStringLiteral("pdf")};
}

// The body in HTTP's chunked framing, in pieces of at most piece bytes.
QByteArray chunked(const QByteArray& body, qsizetype piece) {
    // Each piece is its length in hex, an extension, a line end, the bytes and another line end; a
    // piece of length 0 closes the body. With 2500 bytes and a piece of 1000 the lengths read 3e8,
    // 3e8 and 1f4. The extension forces a reader to stop parsing the length at the semicolon. An
    // empty body gives just the closing piece, and piece must be above 0 or the loop would not
    // advance.
    QByteArray out;
    for (qsizetype at = 0; at < body.size(); at += piece) {
        const QByteArray part = body.mid(at, piece);
        out += QByteArray::number(part.size(), 16) + ";ext=1\r\n" + part + "\r\n";
    }
    return out + "0\r\n\r\n";
}

// Uploads body as bytes held, or from a file written into dir first.
Uploaded uploadThrough(DocumentFixture& f, const QByteArray& body, bool fromFile, const QTemporaryDir& dir) {
    // Bytes held in memory go straight to the repository; dir is then not touched.
    if (!fromFile)
        return f.await<Uploaded>([&](QObject* c, Callback<Uploaded> d) {
            f.repository->uploadFile(kTenant, body, newPdf(), c, d);
        });
    const QString path = dir.filePath(QStringLiteral("Protokoll.pdf"));
    QFile file(path);
    // Stops the whole run, because a missing or short file would otherwise look like a failure of
    // the upload under test.
    if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size())
        qFatal("cannot write the upload's file");
    // QFile buffers what it writes, so the file has to be closed before the repository reads it by
    // its path; otherwise the end of the body could still be missing.
    file.close();
    return f.await<Uploaded>([&](QObject* c, Callback<Uploaded> d) {
        f.repository->uploadFileFromPath(kTenant, path, newPdf(), c, d);
    });
}

// Counts entries that have both the error level and exactly this source, so a test can demand that
// a failure is logged once and not twice.
int errorsFrom(const LogRecorder& log, const QString& source) {
    return int(std::count_if(log.entries.begin(), log.entries.end(), [&](const DebugLogEntry& e) {
        return e.level == LogLevel::error && e.source == source;
    }));
}

} // namespace

// Qt Test runs each private slot as a test, apart from those ending in _data: such a slot fills
// the table for the test of the same name, which then runs once per row. The class has no fields,
// so no state passes from one test to the next.
class TestDocumentTransfer : public QObject {
    Q_OBJECT

private slots:
    void anUploadAsksForATicketPutsTheBytesAndReadsTheStoredDocument() {
        DocumentFixture f;
        // The endpoint carries a query, while the route below is registered for the path alone.
        // The query is checked separately on the recorded request.
        f.gateway.reply(communicator::DOC_QUERY_UPLOAD_TICKET,
                        Reply::answer(DocumentFixture::ticket("/api/put?t=1")));
        // The id comes back as a JSON string. The 42 has to travel from here into the document
        // query, which is checked at the end.
        f.rest.route("PUT", QStringLiteral("/api/put"), [](const HttpRequest&) {
            return HttpReply::json(200, {{"fileId", "42"}});
        });
        f.gateway.reply(communicator::DOC_QUERY_DOCUMENT_BY_ID,
                        Reply::answer(documentAnswer(42, "Protokoll")));
        // 300 * 1024 + 3 = 307203 bytes, so the length is no round multiple of a buffer size.
        const QByteArray bytes = randomBytes(300 * 1024 + 3, 7);

        const Uploaded uploaded = f.await<Uploaded>([&](QObject* c, Callback<Uploaded> d) {
            f.repository->uploadFile(kTenant, bytes, newPdf(), c, d);
        });
        // A failed check leaves the test at once, so the at(0) calls below run only after an
        // upload that succeeded.
        QVERIFY2(uploaded.isSuccess(), qPrintable(errorText(uploaded)));
        QCOMPARE(uploaded.data()->id, 42);
        QCOMPARE(uploaded.data()->displayName(), QStringLiteral("Protokoll.pdf"));

        const RecordedRequest ticket = f.requestsOf(communicator::DOC_QUERY_UPLOAD_TICKET).at(0);
        QCOMPARE(ticket.query->get_id(), 0);
        ProtoDocument payload;
        // unpackInto gives a value that tests false on success, hence the negation here and
        // further down.
        QVERIFY(!wire::unpackInto(ticket.query->data(), payload));
        // Presence is checked as well as value: an unset field would also read as 0 or as an empty
        // string, so the comparison alone could not tell that the client really sent it.
        QVERIFY(payload.has_id() && payload.id() == 0);
        QVERIFY(payload.has_type() && payload.type().empty());
        QCOMPARE(payload.name(), std::string("Protokoll"));
        QCOMPARE(payload.folder_id(), 12);
        QCOMPARE(payload.ending(), std::string("pdf"));

        const HttpRequest put = f.rest.requestsTo(QStringLiteral("/api/put")).at(0);
        QCOMPARE(put.method, QByteArray("PUT"));
        QCOMPARE(put.query, QStringLiteral("t=1"));
        QCOMPARE(put.body, bytes);
        QCOMPARE(put.header("x-track"), QByteArray("dev"));
        QCOMPARE(put.header("x-release-id"), QByteArray("102"));
        QCOMPARE(put.header("x-build"), QByteArray("1.4.2+57"));

        // The last step names the document twice, as the id of the query and inside its payload,
        // and both must be the fileId from the PUT's answer.
        const RecordedRequest stored = f.requestsOf(communicator::DOC_QUERY_DOCUMENT_BY_ID).at(0);
        QCOMPARE(stored.query->get_id(), 42);
        ProtoDocument only;
        QVERIFY(!wire::unpackInto(stored.query->data(), only));
        QCOMPARE(only.id(), 42);
    }

    // Every answer once for bytes held and once for a file read as it is
    // sent, which go to the server different ways.
    void uploadAnswers_data() {
        QTest::addColumn<bool>("fromFile");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("drop");
        QTest::addColumn<QString>("expected");
        // Tells whether the failure must also leave an error in the log. In this table the rows
        // with a message of their own leave none, while those that end in the general message
        // leave one.
        QTest::addColumn<bool>("logged");
        const QString unexpected = QStringLiteral("Unerwarteter Fehler beim Upload.");
        // Eleven rows for each way of sending give 22 in all.
        for (const bool fromFile : {false, true}) {
            // Starts a row and fills its first column, so each use below streams just the other
            // five, in the order the columns were added. The suffix keeps the names of the two
            // passes apart, as in "500" and "500 (file)". Bodies need an explicit QByteArray
            // because QTestData takes a bare literal as a QString, which is what the expected
            // column wants.
            const auto row = [fromFile](const char* name) -> QTestData& {
                return QTest::newRow(qPrintable(QString::fromLatin1(name) + (fromFile ? " (file)" : "")))
                       << fromFile;
            };
            // The body would be a valid answer, so this row shows that the status is judged first
            // and that 200 is the one expected.
            row("201 is not 200") << 201 << QByteArray(R"({"fileId":"42"})") << false
                                  << "Upload fehlgeschlagen (HTTP 201)." << false;
            row("500") << 500 << QByteArray("kaputt") << false << "Upload fehlgeschlagen (HTTP 500)."
                       << false;
            row("not a number") << 200 << QByteArray(R"({"fileId":"abc"})") << false
                                << "Ungültige fileId erhalten: abc" << false;
            // A missing, a null and an empty fileId share one message, unlike a string that is
            // there but is no number, which is quoted back.
            row("missing") << 200 << QByteArray(R"({"id":"42"})") << false
                           << "Upload erfolgreich, aber keine fileId im Response." << false;
            row("null") << 200 << QByteArray(R"({"fileId":null})") << false
                        << "Upload erfolgreich, aber keine fileId im Response." << false;
            row("empty") << 200 << QByteArray(R"({"fileId":""})") << false
                         << "Upload erfolgreich, aber keine fileId im Response." << false;
            // The fileId has to be a string: the bare number 42 is not converted but ends in the
            // general error.
            row("a JSON number") << 200 << QByteArray(R"({"fileId":42})") << false << unexpected << true;
            row("malformed") << 200 << QByteArray(R"({"fileId":)") << false << unexpected << true;
            row("an array") << 200 << QByteArray("[42]") << false << unexpected << true;
            // 1024 * 1024 + 1 = 1048577 bytes, one more than a mebibyte.
            row("an answer longer than any upload's")
                << 200 << QByteArray(1024 * 1024 + 1, ' ') << false << unexpected << true;
            // The 200 and the empty body just fill their columns here, as the connection closes
            // before the client gets an answer.
            row("closed without an answer") << 200 << QByteArray() << true << unexpected << true;
        }
    }
    void uploadAnswers() {
        QFETCH(bool, fromFile);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, drop);
        QFETCH(QString, expected);
        QFETCH(bool, logged);
        DocumentFixture f;
        QTemporaryDir dir;
        // Has to exist before the call, so that it sees what the upload logs.
        LogRecorder log;
        f.gateway.reply(communicator::DOC_QUERY_UPLOAD_TICKET,
                        Reply::answer(DocumentFixture::ticket("/put")));
        HttpReply reply = HttpReply::text(status, body);
        // Each row is labelled as JSON, the broken ones too, so the rows differ in status and
        // content but not in type.
        reply.contentType = "application/json";
        reply.drop = drop;
        // Qt's network manager sends a request again when the connection
        // closed before any answer: every attempt is dropped.
        if (drop)
            f.rest.route("PUT", QStringLiteral("/put"), [reply](const HttpRequest&) { return reply; });
        else
            f.rest.enqueue(QStringLiteral("/put"), reply);
        const Uploaded result = uploadThrough(f, QByteArray("%PDF"), fromFile, dir);
        // All rows share this error code; the text and the log entry tell them apart.
        QCOMPARE(errorCode(result), 41);
        QCOMPARE(errorText(result), expected);
        QCOMPARE(errorsFrom(log, QStringLiteral("DocumentRepository/uploadFile")), logged ? 1 : 0);
        if (logged)
            QCOMPARE(log.count(LogLevel::error, QStringLiteral("uploadFile failed")), 1);
        // A failed PUT must end the upload, so the stored document is never asked for.
        QVERIFY(f.requestsOf(communicator::DOC_QUERY_DOCUMENT_BY_ID).empty());
    }

    // The bytes arrive whole with the routing headers, over TLS or not, and
    // the answer is read whether its body comes by length or in chunks.
    void anUploadArrivesWholeAndReadsItsAnswer_data() {
        QTest::addColumn<bool>("fromFile");
        QTest::addColumn<bool>("tls");
        QTest::addColumn<bool>("chunks");
        QTest::newRow("bytes, TLS, by length") << false << true << false;
        QTest::newRow("bytes, TLS, in chunks") << false << true << true;
        QTest::newRow("file, TLS, by length") << true << true << false;
        QTest::newRow("file, TLS, in chunks") << true << true << true;
        QTest::newRow("file, plain, by length") << true << false << false;
        QTest::newRow("file, plain, in chunks") << true << false << true;
    }
    void anUploadArrivesWholeAndReadsItsAnswer() {
        QFETCH(bool, fromFile);
        QFETCH(bool, tls);
        QFETCH(bool, chunks);
        DocumentFixture f(tls);
        QTemporaryDir dir;
        // The percent-encoded query must reach the server as it stands. Decoding it, or encoding
        // it a second time into %25C3%25A4, would change what the ticket says.
        f.gateway.reply(communicator::DOC_QUERY_UPLOAD_TICKET,
                        Reply::answer(DocumentFixture::ticket("/api/put?t=%C3%A4&u=1")));
        // The padding takes the body past 3000 bytes, so pieces of 1000 split it into at least
        // four, and the JSON can be parsed only once they are joined again.
        HttpReply answer = HttpReply::json(200, {{"fileId", "42"}, {"padding", QString(3000, u'x')}});
        if (chunks) {
            // The body handed to the server is already framed, so the header has to announce the
            // chunks. Without it the client would take the lengths between them for part of the
            // JSON.
            answer.body = chunked(answer.body, 1000);
            answer.headers = {{"Transfer-Encoding", "chunked"}};
        }
        f.rest.enqueue(QStringLiteral("/api/put"), answer);
        f.gateway.reply(communicator::DOC_QUERY_DOCUMENT_BY_ID,
                        Reply::answer(documentAnswer(42, "Protokoll")));
        // 3 * 1024 * 1024 + 5 = 3145733 bytes, large enough that the body cannot be expected to
        // leave in a single write.
        const QByteArray bytes = randomBytes(3 * 1024 * 1024 + 5, 17);

        const Uploaded uploaded = uploadThrough(f, bytes, fromFile, dir);
        QVERIFY2(uploaded.isSuccess(), qPrintable(errorText(uploaded)));
        QCOMPARE(uploaded.data()->id, 42);
        const HttpRequest put = f.rest.requestsTo(QStringLiteral("/api/put")).at(0);
        QCOMPARE(put.method, QByteArray("PUT"));
        QCOMPARE(put.query, QStringLiteral("t=%C3%A4&u=1"));
        // The size is compared first, so a truncated body is reported with both numbers; the
        // content check after it just says equal or not.
        QCOMPARE(put.body.size(), bytes.size());
        QVERIFY(put.body == bytes);
        // The length is announced up front for a file as well as for bytes held, so the request
        // itself is not sent in chunks.
        QCOMPARE(put.header("content-length"), QByteArray::number(bytes.size()));
        QCOMPARE(put.header("content-type"), QByteArray("application/octet-stream"));
        QCOMPARE(put.header("x-track"), QByteArray("dev"));
        QCOMPARE(put.header("x-release-id"), QByteArray("102"));
        QCOMPARE(put.header("x-build"), QByteArray("1.4.2+57"));
        // The server does not listen on the scheme's default port, so the port has to be part of
        // the host header.
        QCOMPARE(put.header("host"), QByteArray("localhost:") + QByteArray::number(f.rest.port()));
    }

    void aServerErrorOnTheTicketComesBackAsItIs() {
        DocumentFixture f;
        f.gateway.reply(communicator::DOC_QUERY_DOWNLOAD_TICKET,
                        Reply::errorEnvelope(communicator::AUTH_FORBIDDEN, "kein Zugriff"));
        const auto result =
            f.await<RepoResult<QByteArray>>([&](QObject* c, Callback<RepoResult<QByteArray>> d) {
                f.repository->downloadFile(kTenant, 5, c, d);
            });
        // Code and text come through unchanged rather than wrapped in a download message, and with
        // no ticket there is no endpoint to call, so the REST server must see nothing.
        QCOMPARE(errorCode(result), int(communicator::AUTH_FORBIDDEN));
        QCOMPARE(errorText(result), QStringLiteral("kein Zugriff"));
        QVERIFY(f.rest.requests().isEmpty());
    }

    void aDownloadGivesTheBytesOrTheStatusWithItsReason() {
        DocumentFixture f;
        f.gateway.reply(communicator::DOC_QUERY_DOWNLOAD_TICKET,
                        Reply::answer(DocumentFixture::ticket("/get?t=9")));
        const QByteArray bytes = randomBytes(2 * 1024 * 1024 + 11, 3);
        HttpReply ok;
        ok.body = bytes;
        ok.contentType = "application/octet-stream";
        // Replies queued for one path are used in order: the first download gets the bytes, the
        // second the 404. Both calls draw on the single ticket answer set above.
        f.rest.enqueue(QStringLiteral("/get"), ok);
        f.rest.enqueue(QStringLiteral("/get"), HttpReply::text(404, "weg"));

        const auto downloaded =
            f.await<RepoResult<QByteArray>>([&](QObject* c, Callback<RepoResult<QByteArray>> d) {
                f.repository->downloadFile(kTenant, 9, c, d);
            });
        QVERIFY2(downloaded.isSuccess(), qPrintable(errorText(downloaded)));
        QCOMPARE(*downloaded.data(), bytes);
        QCOMPARE(f.requestsOf(communicator::DOC_QUERY_DOWNLOAD_TICKET).at(0).query->get_id(), 9);
        const HttpRequest get = f.rest.requestsTo(QStringLiteral("/get")).at(0);
        QCOMPARE(get.header("x-track"), QByteArray("dev"));
        QCOMPARE(get.header("x-release-id"), QByteArray("102"));
        QCOMPARE(get.header("x-build"), QByteArray("1.4.2+57"));

        const auto missing =
            f.await<RepoResult<QByteArray>>([&](QObject* c, Callback<RepoResult<QByteArray>> d) {
                f.repository->downloadFile(kTenant, 9, c, d);
            });
        // The message is made from the status and its reason phrase; the body "weg" does not
        // appear in it.
        QCOMPARE(errorText(missing), QStringLiteral("Download fehlgeschlagen: 404 Not Found"));
    }

    void linksCarryTheRoutingDataInTheirQuery_data() {
        QTest::addColumn<bool>("preview");
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("expected");
        // The endpoint's own parameters stay and the routing data follows them.
        QTest::newRow("preview with a query") << true << "/api/preview/5?ticket=ab"
                                              << "/api/preview/5?ticket=ab&track=dev&releaseId=102";
        // A track already in the endpoint is overwritten where it stands, not added a second time:
        // track=stable becomes track=dev ahead of x=1, and just releaseId goes to the end.
        QTest::newRow("an old track keeps its place") << true << "/p?track=stable&x=1"
                                                      << "/p?track=dev&x=1&releaseId=102";
        QTest::newRow("download without a query") << false << "/d/5"
                                                  << "/d/5?track=dev&releaseId=102";
    }
    void linksCarryTheRoutingDataInTheirQuery() {
        QFETCH(bool, preview);
        QFETCH(QString, endpoint);
        QFETCH(QString, expected);
        DocumentFixture f;
        // Both kinds of link are made the same way but ask for different tickets.
        f.gateway.reply(preview ? communicator::DOC_QUERY_PREVIEW_TICKET
                                : communicator::DOC_QUERY_DOWNLOAD_TICKET,
                        Reply::answer(DocumentFixture::ticket(endpoint.toStdString())));
        const Link link = f.await<Link>([&](QObject* c, Callback<Link> d) {
            if (preview)
                f.repository->getPreviewUrl(kTenant, 5, c, d);
            else
                f.repository->getDownloadUrl(kTenant, 5, c, d);
        });
        QVERIFY2(link.isSuccess(), qPrintable(errorText(link)));
        QCOMPARE(*link.data(), f.rest.baseUrl() + expected);
        // Making a link takes the ticket alone; fetching it is left to whoever opens it.
        QVERIFY(f.rest.requests().isEmpty());
    }

    void hostileEndpointsAreRefused_data() {
        QTest::addColumn<QString>("endpoint");
        QTest::newRow("user info") << "@evil.test/x";
        QTest::newRow("authority") << "//evil.test/x";
        QTest::newRow("scheme") << "https://evil.test/x";
        QTest::newRow("host suffix") << ".evil.test/x";
        QTest::newRow("backslash") << "\\evil";
        // Climbing is refused in plain and in encoded form, since %2e is just another spelling of
        // a dot.
        QTest::newRow("climbs out") << "/a/../../x";
        QTest::newRow("climbs out, encoded") << "/a/%2e%2e/x";
        QTest::newRow("double slash inside") << "/a//evil.test/x";
        QTest::newRow("empty") << "";
        // These rows aim at a second listener on this machine, whose port replaces %1. A request
        // that went astray would be recorded there, which a made-up host name could not show.
        QTest::newRow("other listener, user info") << "@localhost:%1/x";
        QTest::newRow("other listener, authority") << "//localhost:%1/x";
        QTest::newRow("other listener, encoded") << "/%2f%2flocalhost:%1/x";
    }
    void hostileEndpointsAreRefused() {
        QFETCH(QString, endpoint);
        DocumentFixture f(false);
        TestHttpServer other;
        QVERIFY(other.listen());
        // arg() replaces the lowest-numbered marker and would read the start of %2e or %2f as
        // marker 2. Where %1 is present it is the lowest, so %2f survives; a row without it, such
        // as "/a/%2e%2e/x", must skip arg() or the port would be written into its escapes.
        endpoint = endpoint.contains(u"%1") ? endpoint.arg(other.port()) : endpoint;
        LogRecorder log;
        // Three tickets serve the four calls below, because downloading and making a download link
        // ask for the same one.
        for (int action : {communicator::DOC_QUERY_UPLOAD_TICKET, communicator::DOC_QUERY_DOWNLOAD_TICKET,
                           communicator::DOC_QUERY_PREVIEW_TICKET})
            f.gateway.reply(action, Reply::answer(DocumentFixture::ticket(endpoint.toStdString())));

        const Uploaded upload = f.await<Uploaded>([&](QObject* c, Callback<Uploaded> d) {
            f.repository->uploadFile(kTenant, "geheim", newPdf(), c, d);
        });
        const auto download =
            f.await<RepoResult<QByteArray>>([&](QObject* c, Callback<RepoResult<QByteArray>> d) {
                f.repository->downloadFile(kTenant, 5, c, d);
            });
        const Link preview = f.await<Link>(
            [&](QObject* c, Callback<Link> d) { f.repository->getPreviewUrl(kTenant, 5, c, d); });
        const Link link = f.await<Link>(
            [&](QObject* c, Callback<Link> d) { f.repository->getDownloadUrl(kTenant, 5, c, d); });
        // The download and the download link fail on the same ticket but keep separate messages,
        // so the text tells which call was refused.
        QCOMPARE(errorText(upload), QStringLiteral("Upload-Ticket ungültig (endpoint fehlt)."));
        QCOMPARE(errorText(download), QStringLiteral("Download-Ticket ungültig (endpoint fehlt)."));
        QCOMPARE(errorText(preview), QStringLiteral("Preview-Ticket ungültig."));
        QCOMPARE(errorText(link), QStringLiteral("Download-URL ungültig."));
        // One warning for each of the four refused calls. An empty endpoint counts as absent and
        // is refused without a warning.
        QCOMPARE(int(log.at(LogLevel::warning).size()), endpoint.isEmpty() ? 0 : 4);
        QVERIFY(log.at(LogLevel::error).isEmpty());
        QTest::qWait(50); // a request on its way would arrive now
        QVERIFY(f.rest.requests().isEmpty());
        QVERIFY(other.requests().isEmpty());
    }

    void aRestBaseWithoutTlsIsRefusedOffLoopback() {
        // https is accepted for a remote host, plain http for loopback only, with or without a
        // path. Another scheme or user info is refused even on loopback.
        QVERIFY(DocumentTransfer::isAllowedBase(QStringLiteral("https://docs.example.test")));
        QVERIFY(DocumentTransfer::isAllowedBase(QStringLiteral("http://127.0.0.1:5002")));
        QVERIFY(DocumentTransfer::isAllowedBase(QStringLiteral("http://localhost:5002/rest")));
        QVERIFY(!DocumentTransfer::isAllowedBase(QStringLiteral("http://docs.example.test")));
        QVERIFY(!DocumentTransfer::isAllowedBase(QStringLiteral("ftp://127.0.0.1")));
        QVERIFY(!DocumentTransfer::isAllowedBase(QStringLiteral("http://user@localhost")));

        DocumentFixture f;
        DocumentTransferConfig config;
        config.restBase = QStringLiteral("http://docs.example.test");
        config.track = QStringLiteral("dev");
        // A second repository on the fixture's client and HTTP access, with a configuration of its
        // own in place of the fixture's.
        DocumentRepository plain(f.client.gateway, f.http, config);
        // A usable ticket stands ready, so the failure below cannot come from a gateway without an
        // answer.
        f.gateway.reply(communicator::DOC_QUERY_UPLOAD_TICKET,
                        Reply::answer(DocumentFixture::ticket("/put")));
        LogRecorder log;
        const Uploaded upload = f.await<Uploaded>(
            [&](QObject* c, Callback<Uploaded> d) { plain.uploadFile(kTenant, "geheim", newPdf(), c, d); });
        QCOMPARE(errorText(upload), QStringLiteral("Unerwarteter Fehler beim Upload."));
        QCOMPARE(errorsFrom(log, QStringLiteral("DocumentRepository/uploadFile")), 1);
        // The base is checked before the ticket is requested, so not even the gateway hears of the
        // upload.
        QCOMPARE(f.gateway.requestCount(), 0);
    }

    void theBaseKeepsItsPathPrefix() {
        DocumentFixture f(false);
        DocumentTransferConfig config;
        // The ticket's "/p/1" has to be appended to this path, giving /rest/p/1. Resolving it as a
        // relative reference would drop /rest, because it starts with a slash.
        config.restBase = f.rest.baseUrl() + QStringLiteral("/rest");
        config.track = QStringLiteral("dev");
        DocumentRepository prefixed(f.client.gateway, f.http, config);
        f.gateway.reply(communicator::DOC_QUERY_PREVIEW_TICKET,
                        Reply::answer(DocumentFixture::ticket("/p/1")));
        const Link link =
            f.await<Link>([&](QObject* c, Callback<Link> d) { prefixed.getPreviewUrl(kTenant, 1, c, d); });
        QCOMPARE(*link.data(), f.rest.baseUrl() + QStringLiteral("/rest/p/1?track=dev&releaseId=102"));
    }

    void aStalledUploadFailsAfterTheTimeout_data() {
        QTest::addColumn<bool>("fromFile");
        QTest::newRow("bytes") << false;
        QTest::newRow("file") << true;
    }
    void aStalledUploadFailsAfterTheTimeout() {
        QFETCH(bool, fromFile);
        // A timeout of 300 milliseconds keeps the test short.
        DocumentFixture f(true, std::chrono::milliseconds(300));
        QTemporaryDir dir;
        LogRecorder log;
        f.gateway.reply(communicator::DOC_QUERY_UPLOAD_TICKET,
                        Reply::answer(DocumentFixture::ticket("/put")));
        // The answer itself is valid but the server holds it back, so the upload can fail only by
        // waiting too long.
        HttpReply held = HttpReply::json(200, {{"fileId", "1"}});
        held.hold = true;
        f.rest.enqueue(QStringLiteral("/put"), held);
        const Uploaded upload = uploadThrough(f, randomBytes(64 * 1024, 1), fromFile, dir);
        QCOMPARE(errorText(upload), QStringLiteral("Unerwarteter Fehler beim Upload."));
        QCOMPARE(errorsFrom(log, QStringLiteral("DocumentRepository/uploadFile")), 1);
        // One held request shows that the upload did reach the server and was not sent again after
        // the timeout.
        QCOMPARE(f.rest.heldCount(), 1);
        f.rest.releaseHeld();
        QVERIFY(f.requestsOf(communicator::DOC_QUERY_DOCUMENT_BY_ID).empty());
    }

    void aDownloadDroppedMidBodyLeavesNoFile() {
        DocumentFixture f;
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("Bericht.pdf"));
        {
            // The block ends the file's life here, which flushes and closes it before the download
            // starts.
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("alte Fassung");
        }
        f.gateway.reply(communicator::DOC_QUERY_DOWNLOAD_TICKET,
                        Reply::answer(DocumentFixture::ticket("/get")));
        HttpReply cut;
        cut.body = randomBytes(4 * 1024 * 1024, 5);
        cut.contentType = "application/octet-stream";
        // The connection breaks after 1 of 4 MiB, so the client has already received part of the
        // body when it fails.
        cut.dropAfterBodyBytes = 1024 * 1024;
        f.rest.enqueue(QStringLiteral("/get"), cut);
        LogRecorder log;
        const Link result = f.await<Link>(
            [&](QObject* c, Callback<Link> d) { f.repository->downloadFileTo(kTenant, 3, target, c, d); });
        QCOMPARE(errorText(result), QStringLiteral("Unerwarteter Fehler beim Download."));
        QCOMPARE(errorsFrom(log, QStringLiteral("DocumentRepository/downloadFile")), 1);
        // Hidden files are listed too, so a partial file left under a temporary name would also
        // fail the test.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("Bericht.pdf")});
        // The earlier version must still be whole, so a download may not write into its target
        // before the body is complete.
        QFile kept(target);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("alte Fassung"));
    }

    // A hashed download gives the SHA-256 of exactly the bytes in its file,
    // whatever the body's length against the blocks the hash takes and
    // however it is framed; a broken one gives neither file nor hash.
    void aHashedDownloadHashesItsFile_data() {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<bool>("framed");
        // The number of body bytes after which the connection breaks; -1 lets the reply go out
        // whole.
        QTest::addColumn<qint64>("dropAfter");
        const qsizetype mb = 1024 * 1024;
        // The casts give each value the exact type of its column, which a plain 0 or 1, being an
        // int, would not have.
        QTest::newRow("empty") << qsizetype(0) << false << qint64(-1);
        QTest::newRow("one byte") << qsizetype(1) << false << qint64(-1);
        QTest::newRow("one block") << mb << false << qint64(-1);
        QTest::newRow("one block and a byte") << mb + 1 << false << qint64(-1);
        QTest::newRow("beyond the backlog") << 11 * mb + 17 << false << qint64(-1);
        QTest::newRow("chunked framing") << 3 * mb + 5 << true << qint64(-1);
        // Breaks after 1048579 bytes, three past the first mebibyte, when a good part of the file
        // has already been received.
        QTest::newRow("dropped mid-body") << 4 * mb << false << qint64(mb + 3);
    }

    void aHashedDownloadHashesItsFile() {
        QFETCH(qsizetype, size);
        QFETCH(bool, framed);
        QFETCH(qint64, dropAfter);
        DocumentFixture f;
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("Bericht.pdf"));
        f.gateway.reply(communicator::DOC_QUERY_DOWNLOAD_TICKET,
                        Reply::answer(DocumentFixture::ticket("/get")));
        const QByteArray bytes = randomBytes(size, 7);
        HttpReply reply;
        reply.contentType = "application/octet-stream";
        // Frames of 100000 bytes do not line up with a mebibyte: 3 * 1024 * 1024 + 5 bytes make 31
        // full frames and a last one of 45733.
        reply.body = framed ? chunked(bytes, 100 * 1000) : bytes;
        if (framed)
            reply.headers = {{"Transfer-Encoding", "chunked"}};
        reply.dropAfterBodyBytes = dropAfter;
        f.rest.enqueue(QStringLiteral("/get"), reply);
        using Hashed = RepoResult<DocumentRepository::DownloadedFile>;
        const Hashed result = f.await<Hashed>([&](QObject* c, Callback<Hashed> d) {
            f.repository->downloadHashedFileTo(kTenant, 3, target, c, d);
        });
        // No file stood at the target beforehand, so after a broken download the directory has to
        // be empty, hidden files included. The return keeps the checks below from reading the data
        // of a failed result.
        if (dropAfter >= 0) {
            QVERIFY(result.isFailure());
            QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
            return;
        }
        QVERIFY2(result.isSuccess(), qPrintable(errorText(result)));
        QCOMPARE(result.data()->path, target);
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
        // The expected hash is computed here from the bytes the server was given, as 64 lowercase
        // hex digits, independently of the one taken during the download.
        QCOMPARE(result.data()->sha256,
                 QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));
    }

    // Files both ways through the devserver's ticket routes: bytes are read
    // from and written to files, and the stored record names the uploader.
    void filesMoveThroughTheDevserversTickets() {
        DocumentFixture f(false);
        // Answers the fixture's requests in this test, so no ticket or document is scripted by
        // hand and what an upload stores can be read back.
        SampleBackEnd backEnd(f);

        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("Jahresbericht.pdf"));
        const QByteArray bytes = randomBytes(5 * 1024 * 1024 + 1, 11);
        {
            QFile file(source);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        DocumentRepository::UploadRequest upload{
            .folderId = 1, .fileName = QStringLiteral("Jahresbericht"), .ext = QStringLiteral("pdf")};
        const Uploaded created = f.await<Uploaded>([&](QObject* c, Callback<Uploaded> d) {
            f.repository->uploadFileFromPath(kTenant, source, upload, c, d);
        });
        QVERIFY2(created.isSuccess(), qPrintable(errorText(created)));
        QCOMPARE(created.data()->displayName(), QStringLiteral("Jahresbericht.pdf"));
        QCOMPARE(created.data()->folderId, 1);
        QCOMPARE(created.data()->lastEditorUserName(),
                 std::optional<QString>(devserver::SampleData::userName));
        QVERIFY(created.data()->updatedAtUtc());
        // The recorded request keeps the size of this body but not its bytes, so the content is
        // checked by downloading it again below.
        QCOMPARE(f.rest.requests().last().bodySize, bytes.size());
        QVERIFY(f.rest.requests().last().body.isEmpty());

        const QString target = dir.filePath(QStringLiteral("Kopie.pdf"));
        const Link fetched = f.await<Link>([&](QObject* c, Callback<Link> d) {
            f.repository->downloadFileTo(kTenant, created.data()->id, target, c, d);
        });
        QVERIFY2(fetched.isSuccess(), qPrintable(errorText(fetched)));
        QFile copy(target);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), bytes);
        // The source and the copy and nothing else: neither direction leaves a temporary file
        // behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);

        // A new version of a seeded document keeps its record.
        upload.existingDocumentId = 1;
        // The request is reused with its folder and name, and the id now set makes it a version:
        // the answer must carry id 1 rather than a new one.
        const Uploaded version = f.await<Uploaded>([&](QObject* c, Callback<Uploaded> d) {
            f.repository->uploadFile(kTenant, QByteArray("neu"), upload, c, d);
        });
        QVERIFY2(version.isSuccess(), qPrintable(errorText(version)));
        QCOMPARE(version.data()->id, 1);
        QCOMPARE(version.data()->changedUserName, std::optional<QString>(devserver::SampleData::userName));
        // Reading the document back shows that the new version's bytes are now the ones served
        // under the same id.
        const auto bytesNow =
            f.await<RepoResult<QByteArray>>([&](QObject* c, Callback<RepoResult<QByteArray>> d) {
                f.repository->downloadFile(kTenant, 1, c, d);
            });
        QCOMPARE(*bytesNow.data(), QByteArray("neu"));
    }
};

ORV_TEST_GUILESS_MAIN(TestDocumentTransfer)

} // namespace tst_document_transfer

#include "tst_document_transfer.moc"
