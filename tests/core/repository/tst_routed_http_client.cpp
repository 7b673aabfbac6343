/*
 * Sends requests through the client to a local TLS test server and checks which routing headers
 * arrive. Both tests go through sendThrough, which returns the network error together with the
 * request as the server recorded it, so the checks see what was sent and not what the request
 * object holds. The first test builds clients by hand; the second takes one from an AppScope, then
 * destroys the scope while a transfer is still open. A test must register the /ticket route before
 * it sends.
 */
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QtTest>

#include "core/config/app_environment.h"
#include "core/config/app_info.h"
#include "core/repository/routed_http_client.h"
#include "core/scope/app_scope.h"
#include "support/test_certificate.h"
#include "support/test_http_server.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_routed_http_client {

namespace {

struct Sent {
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    HttpRequest received;
};

// Sends one request through the client and returns what the server saw.
Sent sendThrough(RoutedHttpClient& client, TestHttpServer& server, QNetworkRequest request,
                 const TestCertificate& cert, const QByteArray& verb = "GET", const QByteArray& body = {}) {
    // The address and TLS settings go onto this copy of the request, so callers pass an empty
    // request or one with only their own headers.
    request.setUrl(QUrl(server.baseUrl() + "/ticket"));
    request.setSslConfiguration(cert.clientConfiguration());
    server.clearRequests();
    QNetworkReply* reply = client.send(request, verb, body);
    // The spy is attached after the send, so a reply that finished earlier would not be seen by
    // it; isFinished() is asked first to avoid waiting ten seconds for nothing.
    QSignalSpy done(reply, &QNetworkReply::finished);
    if (!reply->isFinished() && !done.wait(10000))
        return {QNetworkReply::TimeoutError, {}};
    // value(0) yields an empty HttpRequest when nothing reached the server, so a failed send shows
    // up in the checks instead of as an index error.
    Sent out{reply->error(), server.requests().value(0)};
    reply->deleteLater();
    return out;
}

} // namespace

class TestRoutedHttpClient : public QObject {
    Q_OBJECT

    TestCertificate m_cert = TestCertificate::generate();

private slots:
    void everyRequestSaysWhereItComesFrom() {
        TestHttpServer server(&m_cert);
        QVERIFY(server.listen());
        server.route("", "/ticket", [](const HttpRequest&) { return HttpReply::text(200, "ok"); });
        QNetworkAccessManager nam;
        RoutedHttpClient client(nam, "beta", "1.4.2+57");

        const Sent plain = sendThrough(client, server, QNetworkRequest(), m_cert);
        QCOMPARE(plain.error, QNetworkReply::NoError);
        QCOMPARE(plain.received.header("x-track"), QByteArray("beta"));
        QCOMPARE(plain.received.header("x-release-id"), QByteArray("102"));
        QCOMPARE(plain.received.header("x-build"), QByteArray("1.4.2+57"));

        // Headers the caller set stay as they are, whatever their letter case.
        QNetworkRequest own;
        own.setRawHeader("x-track", "mine");
        own.setRawHeader("X-BUILD", "0.0.1");
        const Sent kept = sendThrough(client, server, own, m_cert, "PUT", "bytes");
        QCOMPARE(kept.received.method, QByteArray("PUT"));
        QCOMPARE(kept.received.body, QByteArray("bytes"));
        QCOMPARE(kept.received.header("x-track"), QByteArray("mine"));
        QCOMPARE(kept.received.header("x-build"), QByteArray("0.0.1"));
        QCOMPARE(kept.received.header("x-release-id"), QByteArray("102"));

        // Without a version text there is no build header at all.
        RoutedHttpClient unversioned(nam, "beta", QString());
        const Sent bare = sendThrough(unversioned, server, QNetworkRequest(), m_cert);
        // Asks for the key and not for its value, so a header sent with an empty text would fail
        // here too.
        QVERIFY(!bare.received.headers.contains("x-build"));
        QCOMPARE(bare.received.header("x-track"), QByteArray("beta"));
    }

    void theScopesClientUsesTheBuildsTrackAndVersion() {
        TestHttpServer server(&m_cert);
        QVERIFY(server.listen());
        server.route("", "/ticket", [](const HttpRequest&) { return HttpReply::text(200, "ok"); });
        auto scope = std::make_unique<AppScope>();
        RoutedHttpClient& client = scope->read(httpClientProvider);
        const Sent sent = sendThrough(client, server, QNetworkRequest(), m_cert);
        QCOMPARE(sent.received.header("x-track"), AppEnv::trackHeader().toUtf8());
        QCOMPARE(sent.received.header("x-build"), AppInfo::getAppVersionString().toUtf8());

        // A transfer still under way goes with the scope.
        HttpReply slow = HttpReply::text(200, "late");
        slow.hold = true;
        server.enqueue("/ticket", slow);
        QNetworkRequest request(QUrl(server.baseUrl() + "/ticket"));
        request.setSslConfiguration(m_cert.clientConfiguration());
        QPointer<QNetworkReply> pending = client.send(request, "GET");
        // The request must have reached the server before the scope goes; otherwise the reset
        // would only meet a transfer that had not started.
        QTRY_COMPARE(server.heldCount(), 1);
        scope.reset();
        // No event loop runs between the reset and this check, so the reply has to be deleted
        // within the reset itself; a deleteLater would still be outstanding.
        QVERIFY(pending.isNull());
        server.releaseHeld();
    }
};

ORV_TEST_MAIN(TestRoutedHttpClient)

} // namespace tst_routed_http_client

#include "tst_routed_http_client.moc"
