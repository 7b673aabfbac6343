/*
 * Sends real HTTP and HTTPS requests to a test server and checks both ends: what the client got
 * back and what the server recorded. Each test makes its own server and must have it listening
 * before it builds a URL from baseUrl(). The TLS tests share one generated certificate, whose
 * client configuration decides whether the handshake succeeds.
 */
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QtTest>

#include "support/test_certificate.h"
#include "support/test_http_server.h"
#include "support/test_main.h"

using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_http_server {

namespace {

struct Answer {
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray body;
};

// Runs an event loop until the reply finishes, so it suits only requests that are answered without
// further action by the test. Without ssl the request keeps Qt's default configuration, which does
// not know the test's CA.
Answer post(QNetworkAccessManager& nam, const QString& url, const QByteArray& body,
            const std::optional<QSslConfiguration>& ssl = std::nullopt) {
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    if (ssl)
        request.setSslConfiguration(*ssl);
    QNetworkReply* reply = nam.post(request, body);
    QSignalSpy done(reply, &QNetworkReply::finished);
    // After ten seconds without an end the reply is left to nam, its parent, which deletes it.
    if (!done.wait(10000))
        return Answer{QNetworkReply::TimeoutError, 0, {}};
    // With no HTTP answer, as after a failed handshake, the status attribute is invalid and
    // toInt() gives 0.
    Answer a{reply->error(), reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
             reply->readAll()};
    reply->deleteLater();
    return a;
}

} // namespace

class TestHttpServerHarness : public QObject {
    Q_OBJECT

    TestCertificate m_cert = TestCertificate::generate();

private slots:
    void tlsWithTheInjectedCaAnswersAndRecords() {
        TestHttpServer server(&m_cert);
        QVERIFY(server.listen());
        server.route("POST", "/echo", [](const HttpRequest& r) {
            return HttpReply::json(201, QJsonObject{{"got", r.json().value("x")}});
        });
        QNetworkAccessManager nam;
        const Answer a = post(nam, server.baseUrl() + "/echo", R"({"x":7})", m_cert.clientConfiguration());
        QCOMPARE(a.error, QNetworkReply::NoError);
        QCOMPARE(a.status, 201);
        QCOMPARE(QJsonDocument::fromJson(a.body).object().value("got").toInt(), 7);
        QCOMPARE(server.requestsTo("/echo").size(), 1);
        QCOMPARE(server.requests().first().header("content-type"), QByteArray("application/json"));
    }

    void tlsWithoutTheCaIsRefusedByTheClient() {
        TestHttpServer server(&m_cert);
        QVERIFY(server.listen());
        server.route("POST", "/echo", [](const HttpRequest&) { return HttpReply::json(200, {}); });
        QNetworkAccessManager nam;
        const Answer a = post(nam, server.baseUrl() + "/echo", "{}");
        QCOMPARE(a.error, QNetworkReply::SslHandshakeFailedError);
        // The handshake fails before any HTTP is sent, so there is no request to record.
        QVERIFY(server.requests().isEmpty());
    }

    // The queued reply is used up by the first request, which gets 503 "late"; the second falls
    // through to the route and gets "handler".
    void scriptedRepliesComeFirstAndHeldOnesWait() {
        TestHttpServer server; // plain
        QVERIFY(server.listen());
        server.route("", "/r", [](const HttpRequest&) { return HttpReply::text(200, "handler"); });
        HttpReply held = HttpReply::text(503, "late");
        held.hold = true;
        server.enqueue("/r", held);

        QNetworkAccessManager nam;
        // Not through post(), which would wait for an answer that comes only after releaseHeld().
        QNetworkReply* first = nam.post(QNetworkRequest(QUrl(server.baseUrl() + "/r")), QByteArray("1"));
        // Waiting for the held request first gives the next check its meaning: the reply is
        // unfinished because it is held, not because the request is still on its way.
        QTRY_COMPARE(server.heldCount(), 1);
        QVERIFY(!first->isFinished());
        server.releaseHeld();
        QTRY_VERIFY(first->isFinished());
        QCOMPARE(first->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 503);
        QCOMPARE(first->readAll(), QByteArray("late"));
        delete first;

        const Answer second = post(nam, server.baseUrl() + "/r", "2");
        QCOMPARE(second.body, QByteArray("handler"));
        // Scripted and routed requests are both recorded, in order of arrival.
        QCOMPARE(server.requestsTo("/r").size(), 2);
        QCOMPARE(server.requestsTo("/r").at(1).body, QByteArray("2"));
    }

    void unknownPathIs404AndDropClosesWithoutAnswer() {
        TestHttpServer server;
        QVERIFY(server.listen());
        QNetworkAccessManager nam;
        QCOMPARE(post(nam, server.baseUrl() + "/nothing", "").status, 404);
        HttpReply drop;
        drop.drop = true;
        server.enqueue("/d", drop);
        QVERIFY(post(nam, server.baseUrl() + "/d", "").error != QNetworkReply::NoError);
    }
};

ORV_TEST_MAIN(TestHttpServerHarness)

} // namespace tst_http_server

#include "tst_http_server.moc"
