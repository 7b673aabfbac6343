/*
 * Checks that files travel by ticket: a gRPC query returns an endpoint, and an HTTP request to
 * that endpoint carries the bytes. TransferFixture joins the parts, with one record store behind
 * both the gateway and the REST server and a temporary directory for the files. The tests go
 * through ticket and request as a client does, then compare the reply with the stored record and
 * the files on disk. Two of them write HTTP by hand on a socket, because they need a transfer that
 * breaks off.
 */
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QtTest>

#include "devserver/file_transfers.h"
#include "document.pb.h"
#include "support/fixed_token_source.h"
#include "support/gateway_client.h"
#include "support/test_main.h"
#include "wire/any_codec.h"

using namespace orv;
using namespace orv::devserver;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_file_transfers {
using communicator::ProtoQuery;
using document::ProtoDocument;

namespace {

// Ticket queries, store lookups and seeded bytes must all name the same tenant, or a test would
// look for its document in the wrong place.
constexpr int kTenant = 3;

// The same size and seed give the same bytes again, so a test can recompute what it expects
// instead of keeping it.
QByteArray randomBytes(qsizetype size, quint32 seed) {
    // The bytes may start uninitialized because the loop sets every one of them, to a value from 0
    // to 255.
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    for (char& c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

// The reason phrase is kept beside the status because the tests also check the text of a refusal.
// Status 0 means that no HTTP status arrived.
struct HttpAnswer {
    int status = 0;
    QByteArray reason;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
};

// The back end as module tests and the devserver share it: the store with
// its files part, the REST server and a gateway answering from the store.
struct TransferFixture {
    // The files part installs its handlers before the REST server listens, so no request can come
    // in ahead of them. A server that does not start ends the whole run through qFatal, since no
    // test could go on without it.
    TransferFixture() : files(store, directory.path()), client(tokens, gateway.port()) {
        files.install(rest);
        if (!rest.listen())
            qFatal("REST server did not start");
        store.serve(gateway);
    }

    // The ticket's endpoint, or the server's error.
    GatewayOutcome<std::string> ticket(communicator::ProtoAction action, int documentId,
                                       const google::protobuf::Message& payload) {
        // The id goes into the query and the document's description into the payload. Downloads
        // pass an empty ProtoDocument, as the id alone says what is wanted.
        ProtoQuery query;
        query.set_action(action);
        query.set_get_id(documentId);
        *query.mutable_data() = wire::pack(payload);
        const auto answer = client.query(query, kTenant);
        // A refusal keeps its server error while the value type changes, so callers can still
        // check the error code.
        if (!answer.isOk())
            return answer.withoutValue<std::string>();
        document::ProtoTransferTicket ticket;
        if (wire::unpackInto(answer.value().data(), ticket))
            return GatewayOutcome<std::string>::failure("not a ticket");
        // The endpoint is a path with its query and without a host; request puts the REST server's
        // base URL in front.
        return GatewayOutcome<std::string>::ok(ticket.endpoint());
    }

    // Id 0 asks for a new document, any other id for a new version of that one. The folder is
    // fixed at 5, which tests find again in the stored record. A refused ticket gives an empty
    // string.
    std::string uploadTicket(int documentId, const std::string& name) {
        ProtoDocument document;
        document.set_id(documentId);
        document.set_name(name);
        document.set_ending("pdf");
        document.set_folder_id(5);
        const auto endpoint = ticket(communicator::DOC_QUERY_UPLOAD_TICKET, documentId, document);
        return endpoint.isOk() ? endpoint.value() : std::string();
    }

    HttpAnswer request(const QByteArray& verb, const std::string& endpoint, const QByteArray& body = {},
                       bool routed = true) {
        QNetworkRequest request(QUrl(rest.baseUrl() + QString::fromStdString(endpoint)));
        // The two headers are the routing an upload needs. Passing false for routed leaves them
        // out to provoke the refusal with status 400.
        if (routed) {
            request.setRawHeader("X-Track", "dev");
            request.setRawHeader("X-Release-Id", "102");
        }
        QNetworkReply* reply = network.sendCustomRequest(request, verb, body);
        // Connecting after sending is early enough, because the reply finishes through the event
        // loop, which runs again only in wait().
        QSignalSpy finished(reply, &QNetworkReply::finished);
        if (!finished.wait(30000))
            qFatal("no HTTP answer");
        HttpAnswer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                          reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray(),
                          reply->readAll(), reply->error()};
        // Status, reason and body have been copied out by now, and deleteLater leaves the reply
        // alive until the event loop is reached again.
        reply->deleteLater();
        return answer;
    }

    // Reads the record straight from the store, without a ticket, and gives nullopt when there is
    // none under this id.
    std::optional<ProtoDocument> storedDocument(int id) {
        return store.withRecords([&](Records& records) {
            return records.get<ProtoDocument>(kTenant, FileTransfers::documentKind, id);
        });
    }

    std::size_t documentCount() {
        return store.withRecords(
            [](Records& records) { return records.all(kTenant, FileTransfers::documentKind).size(); });
    }

    // A new QDir is made on each call because a QDir remembers its listing; the waiting checks
    // need to see files appear and vanish.
    QStringList filesOnDisk() const { return QDir(directory.path()).entryList(QDir::Files); }

    // The order of these members matters: files is built from store and directory, and client from
    // tokens and gateway. Destruction runs the other way, so the servers are gone before the store
    // and the directory they use.
    RecordStore store;
    QTemporaryDir directory;
    FileTransfers files;
    TestHttpServer rest;
    TestGateway gateway;
    FixedTokenSource tokens{QStringLiteral("token")};
    GatewayClient client;
    QNetworkAccessManager network;
};

} // namespace

// Each test makes its own TransferFixture, so it starts with an empty store and an empty
// directory, and the first document it uploads gets id 1.
class TestFileTransfers : public QObject {
    Q_OBJECT

private slots:
    void anUploadIsKeptAndDownloadedByTicket() {
        TransferFixture f;
        // 3 MiB and 17 bytes are 3145745, deliberately no round size, so a lost or repeated
        // remainder would show when the bytes are compared.
        const QByteArray first = randomBytes(3 * 1024 * 1024 + 17, 1);
        const std::string endpoint = f.uploadTicket(0, "Predigt");
        QVERIFY(!endpoint.empty());
        const HttpAnswer put = f.request("PUT", endpoint, first);
        QCOMPARE(put.status, 200);
        // The answer names the new document's id as a string in JSON, not as a number.
        QCOMPARE(QJsonDocument::fromJson(put.body).object().value("fileId").toString(), QStringLiteral("1"));
        const std::optional<ProtoDocument> stored = f.storedDocument(1);
        QVERIFY(stored);
        QCOMPARE(stored->name(), std::string("Predigt"));
        QCOMPARE(stored->folder_id(), 5);
        // The upload ticket's document carried no changed date, so the back end must have set it.
        QVERIFY(stored->has_changed_date());

        // An upload ticket serves one upload.
        const HttpAnswer again = f.request("PUT", endpoint, first);
        // The headers and the body are the same as before, so the refusal comes from the ticket
        // having been used up.
        QCOMPARE(again.status, 404);
        QCOMPARE(again.reason, QByteArray("Not Found"));

        const auto download = f.ticket(communicator::DOC_QUERY_DOWNLOAD_TICKET, 1, ProtoDocument());
        QVERIFY2(download.isOk(), qPrintable(download.errorMessage()));
        const HttpAnswer got = f.request("GET", download.value());
        QCOMPARE(got.status, 200);
        QVERIFY(got.body == first);

        // A new version keeps the id and replaces the bytes and the file.
        const QByteArray second = randomBytes(70000, 2);
        // The ticket is asked for id 1 this time, which makes the upload a new version and not a
        // second document.
        const HttpAnswer version = f.request("PUT", f.uploadTicket(1, "Predigt neu"), second);
        QCOMPARE(version.status, 200);
        QCOMPARE(QJsonDocument::fromJson(version.body).object().value("fileId").toString(),
                 QStringLiteral("1"));
        QCOMPARE(f.storedDocument(1)->name(), std::string("Predigt neu"));
        QCOMPARE(f.storedDocument(1)->folder_id(), 5);
        // The download ticket from before the new version is used again. Unlike an upload ticket
        // it serves more than once, and it leads to the document's current bytes.
        QVERIFY(f.request("GET", download.value()).body == second);
        // One file and one record show that the first version's file was removed and not left
        // beside the new one.
        QCOMPARE(f.filesOnDisk().size(), 1);
        QCOMPARE(f.documentCount(), std::size_t(1));
    }

    void refusedTicketsAndTransfers() {
        TransferFixture f;
        // Unknown tickets and requests without routing say why, with the
        // reason phrase a real server sends.
        const HttpAnswer unknown =
            f.request("GET", std::string(FileTransfers::downloadPath) + "?ticket=nope");
        QCOMPARE(unknown.status, 404);
        QCOMPARE(unknown.reason, QByteArray("Not Found"));
        // The ticket is fresh and valid, so the missing routing headers are the one reason for
        // status 400.
        const HttpAnswer unrouted = f.request("PUT", f.uploadTicket(0, "a"), "bytes", false);
        QCOMPARE(unrouted.status, 400);
        QCOMPARE(unrouted.reason, QByteArray("Bad Request"));
        // The refused upload must not have left a record, although its ticket had been issued.
        QCOMPARE(f.documentCount(), std::size_t(0));

        // Tickets for what is not there, or asked with the wrong payload.
        const auto noBytes = f.ticket(communicator::DOC_QUERY_PREVIEW_TICKET, 9, ProtoDocument());
        QVERIFY(noBytes.isServerError());
        QCOMPARE(noBytes.serverError().code(), communicator::DATA_NOT_FOUND);
        // Id 9 asks for a new version of a document that does not exist; with id 0 the same query
        // would create one.
        const auto noDocument = f.ticket(communicator::DOC_QUERY_UPLOAD_TICKET, 9, ProtoDocument());
        QVERIFY(noDocument.isServerError());
        QCOMPARE(noDocument.serverError().code(), communicator::DATA_NOT_FOUND);
        document::ProtoTransferTicket notADocument;
        notADocument.set_endpoint("/elsewhere");
        // Id 0 needs no existing document, so the wrong message type in the payload is what gets
        // refused.
        const auto wrongType = f.ticket(communicator::DOC_QUERY_UPLOAD_TICKET, 0, notADocument);
        QVERIFY(wrongType.isServerError());
        QCOMPARE(wrongType.serverError().code(), communicator::VALIDATION_FAILED);
    }

    // A client that drops mid-body leaves neither record nor file, and the
    // ticket still takes the whole upload afterwards.
    void aDroppedUploadLeavesNothing() {
        TransferFixture f;
        const std::string endpoint = f.uploadTicket(0, "Abbruch");
        // 256 KiB are 262144 of the 4194304 bytes announced below, so the server goes on waiting
        // for the rest and the upload is still open when the socket is dropped.
        const QByteArray part = randomBytes(256 * 1024, 3);
        QTcpSocket socket;
        // A bare socket is used because QNetworkAccessManager would send the body it announced in
        // full.
        socket.connectToHost(QHostAddress::LocalHost, f.rest.port());
        QVERIFY(socket.waitForConnected(10000));
        socket.write("PUT " + QByteArray::fromStdString(endpoint) +
                     " HTTP/1.1\r\nHost: localhost\r\nX-Track: dev\r\nX-Release-Id: 102\r\n"
                     "Content-Length: 4194304\r\n\r\n" +
                     part);
        // The server is writing the body to a file of its own.
        QTRY_VERIFY(!f.filesOnDisk().isEmpty());
        // abort() closes at once. It comes only after the file has been seen, so the check after
        // it is about removing a file and not about one that was never written.
        socket.abort();
        QTRY_VERIFY(f.filesOnDisk().isEmpty());
        QCOMPARE(f.documentCount(), std::size_t(0));

        const QByteArray whole = randomBytes(4194304, 4);
        // The same endpoint is used as for the broken attempt: a ticket is used up by a completed
        // upload, not by one that broke off.
        const HttpAnswer retried = f.request("PUT", endpoint, whole);
        QCOMPARE(retried.status, 200);
        QCOMPARE(f.documentCount(), std::size_t(1));
        QCOMPARE(f.filesOnDisk().size(), 1);
    }

    // Seeded bytes are kept until a download or a look asks for them: a
    // back end seeds a whole sample of documents for every test, and a file
    // per document written (and removed) each time slowed the tests down to
    // their timeout on a busy disk. What is asked for is served as seeded;
    // seeding again or an upload replaces it.
    void seededBytesAreWrittenWhenAsked() {
        TransferFixture f;
        // Size and seed both follow from the id, so each document's bytes can be told apart and
        // recomputed: document 7 has 2007 bytes from seed 7.
        for (int id = 1; id <= 50; ++id)
            QVERIFY(f.files.putBytes(kTenant, id, randomBytes(2000 + id, quint32(id))));
        QCOMPARE(f.filesOnDisk(), QStringList());

        const auto download = f.ticket(communicator::DOC_QUERY_DOWNLOAD_TICKET, 7, ProtoDocument());
        QVERIFY2(download.isOk(), qPrintable(download.errorMessage()));
        QVERIFY(f.request("GET", download.value()).body == randomBytes(2007, 7));
        // The download wrote the file of the requested document and left the other 49 unwritten.
        QCOMPARE(f.filesOnDisk().size(), 1);

        const QByteArray again = randomBytes(900, 70);
        // Document 7 already has a file at this point, so this covers replacing bytes that were
        // written out, not just bytes still waiting.
        QVERIFY(f.files.putBytes(kTenant, 7, again));
        QVERIFY(
            f.request("GET", f.ticket(communicator::DOC_QUERY_DOWNLOAD_TICKET, 7, ProtoDocument()).value())
                .body == again);
        QCOMPARE(f.filesOnDisk().size(), 1);

        // The store's first document takes id 1, seeded before it.
        const QByteArray uploaded = randomBytes(1200, 80);
        // Seeding stored bytes but no records, so the new document gets id 1 and the upload has to
        // win over the bytes seeded under that id.
        const HttpAnswer put = f.request("PUT", f.uploadTicket(0, "Neu"), uploaded);
        QCOMPARE(put.status, 200);
        QCOMPARE(QJsonDocument::fromJson(put.body).object().value("fileId").toString(), QStringLiteral("1"));
        QVERIFY(
            f.request("GET", f.ticket(communicator::DOC_QUERY_DOWNLOAD_TICKET, 1, ProtoDocument()).value())
                .body == uploaded);
        // The two files belong to documents 7 and 1.
        QCOMPARE(f.filesOnDisk().size(), 2);
        // Asking for the path is enough to have the file written: document 12 has not been
        // downloaded, and its file becomes the third.
        const std::optional<QString> looked = f.files.fileOf(kTenant, 12);
        QVERIFY(looked);
        QFile file(*looked);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll() == randomBytes(2012, 12));
        QCOMPARE(f.filesOnDisk().size(), 3);
    }

    // A test server can cut a reply short: the header announces the whole
    // body, the connection ends after the part.
    void aReplyCanBeCutShort() {
        TransferFixture f;
        QVERIFY(f.files.putBytes(kTenant, 4, randomBytes(500000, 5)));
        const auto download = f.ticket(communicator::DOC_QUERY_DOWNLOAD_TICKET, 4, ProtoDocument());
        QVERIFY(download.isOk());
        HttpReply cut = HttpReply::file(*f.files.fileOf(kTenant, 4));
        // The file has 500000 bytes, so 1000 ends the connection well inside the body.
        cut.dropAfterBodyBytes = 1000;
        // The queued reply takes the place of the normal one for the next request to this path and
        // is then used up, which the last check relies on.
        f.rest.enqueue(QString::fromLatin1(FileTransfers::downloadPath), cut);

        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, f.rest.port());
        QVERIFY(socket.waitForConnected(10000));
        socket.write("GET " + QByteArray::fromStdString(download.value()) +
                     " HTTP/1.1\r\nHost: localhost\r\n\r\n");
        QByteArray received;
        // Collects what arrives while the event loop runs. The read after the wait picks up
        // whatever was still buffered when the connection closed.
        QObject::connect(&socket, &QTcpSocket::readyRead, [&] { received += socket.readAll(); });
        QTRY_COMPARE(socket.state(), QAbstractSocket::UnconnectedState);
        received += socket.readAll();
        // An empty line ends the HTTP header, so the body begins four characters after this
        // position.
        const qsizetype headerEnd = received.indexOf("\r\n\r\n");
        QVERIFY(headerEnd > 0);
        QVERIFY(received.left(headerEnd).contains("Content-Length: 500000"));
        // The 4 is the length of the separator. With a header of 200 bytes, 1204 would have been
        // received, and 1204 - 200 - 4 leaves 1000.
        QCOMPARE(received.size() - headerEnd - 4, 1000);

        // The next download is whole.
        QCOMPARE(f.request("GET", download.value()).body.size(), 500000);
    }
};

ORV_TEST_MAIN(TestFileTransfers)

} // namespace tst_file_transfers

#include "tst_file_transfers.moc"
