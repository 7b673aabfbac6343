/*
 * Drives an AuthRepository against a local sign-in server and checks sign-in, code confirmation,
 * token refresh and logging from the outside. The helpers turn the repository's callback calls
 * into blocking ones that report both the answer and how often the callback ran, so a test can
 * tell a double answer from a single one. A typical test builds an AuthFixture, scripts faults on
 * its server, seeds tokens, then creates the repository and compares its answers with the requests
 * the server recorded and with a freshly opened token store. That order matters: faults must be in
 * place before the call they affect, and tokens before the repository that is to use them. Time in
 * the expiry and retry tests comes from the fixture's clock, which a test moves by hand, so waits
 * of a minute cost nothing.
 */
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include "core/auth/auth_repository.h"
#include "core/auth/json_web_token.h"
#include "core/auth/ssl_trust.h"
#include "core/logging/app_logger.h"
#include "support/auth_fixture.h"
#include "support/await_answer.h"
#include "support/log_recorder.h"
#include "support/test_jwt.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;
using namespace std::chrono_literals;

// Its own namespace: the tests of an area are compiled together.
namespace tst_auth_repository {

namespace {

using Path = const char*;
constexpr Path loginPath = TestSignInServer::loginPath;
constexpr Path confirmationPath = TestSignInServer::confirmationPath;
constexpr Path refreshPath = TestSignInServer::refreshPath;

Awaited<LoginDto> login(AuthRepository& repo, const QString& user, const QString& password) {
    return awaitCall<LoginDto>([&](QObject* c, Callback<LoginDto> d) { repo.login(user, password, c, d); });
}

// The answer has two layers: the outer value says whether a callback came at all, the inner
// optional whether the server's record could be had. Tests must check the outer one before they
// dereference the inner one.
Awaited<std::optional<AuthDto>> confirm(AuthRepository& repo, const QString& code, qint64 userId) {
    return awaitCall<std::optional<AuthDto>>(
        [&](QObject* c, Callback<std::optional<AuthDto>> d) { repo.confirmLogin(code, userId, c, d); });
}

// Returns the token or an error message. Unlike refresh(), this call may be answered from the
// stored token without a request, when that token is not close to its expiry.
Awaited<Result<QString>> validToken(AuthRepository& repo) {
    return awaitCall<Result<QString>>(
        [&](QObject* c, Callback<Result<QString>> d) { repo.getValidAccessToken(c, d); });
}

// Asks for a refresh whatever the age of the stored access token, so a test can force a request
// while the token is still fresh.
Awaited<bool> refresh(AuthRepository& repo) {
    return awaitCall<bool>([&](QObject* c, Callback<bool> d) { repo.tryRefresh(c, d); });
}

// Builds a token of three parts around any payload bytes, including ones that are not JSON. The
// last part is a fixed text and no real signature, so the result suits checks that read the
// payload but not a server that verifies it.
QString tokenWithPayload(const QByteArray& payload) {
    // The parts of a JWT use the URL alphabet of Base64 without trailing equals signs; the padded
    // row of the expiry checks adds them back on purpose.
    const auto b64 = [](const QByteArray& b) {
        return b.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    return QString::fromLatin1(b64(R"({"alg":"HS256"})") + '.' + b64(payload) + ".c2ln");
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for its
// namesake, which then runs once per row. The certificate is generated once with the test object
// and shared by the fixtures, while each test or row builds its own AuthFixture and so starts with
// its own server, clock and store.
class TestAuthRepository : public QObject {
    Q_OBJECT

    TestCertificate m_cert = TestCertificate::generate();

private slots:
    void loginPostsTheExactRecord() {
        AuthFixture f(m_cert);
        auto repo = f.repository();
        const auto answer = login(*repo, "alice", alicePassword);
        QCOMPARE(answer.calls, 1);
        QVERIFY(answer.value->isSuccess);
        QCOMPARE(answer.value->userId, 7);
        QCOMPARE(answer.value->username, QString("alice")); // read from "userName"

        // The body is compared byte for byte, so the order of the keys, the empty fields and the
        // lack of spaces are all part of what is pinned here. A reordered or added field in the
        // record fails this test even if the JSON means the same.
        const QList<HttpRequest> sent = f.server.requestsTo(loginPath);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].method, QByteArray("POST"));
        QCOMPARE(sent[0].header("content-type"), QByteArray("application/json"));
        // MD5 of the UTF-8 bytes of "Grüezi-42!", worked out with md5sum.
        QCOMPARE(sent[0].body,
                 QByteArray(R"({"isSuccess":false,"message":"","userId":0,"username":"alice",)"
                            R"("password":"522c00d28432c75320974cd2ea5810b5","confirmationCode":"",)"
                            R"("applicationInstallationId":"","applicationInstallationVersion":"1.4.2",)"
                            R"("applicationInstallationType":"Orvanta","deviceinfoType":"windows",)"
                            R"("deviceinfoOperatingSystem":"platform"})"));
    }

    // Each row is one way a sign-in can fail, with the text the user gets. A row with status 0
    // leaves the server to judge the password itself, and that is why the first one passes a wrong
    // password while the others pass the right one.
    void loginFailuresBecomeMessages_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status"); // scripted answer; 0: the server's own, -1: dropped
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected"); // the message, or its start when it ends in "*"

        // Complete except for the "message" key, so the missing key alone can cause the failure,
        // although the record claims success.
        const QByteArray missingMessage =
            R"({"isSuccess":true,"userId":7,"userName":"a","password":"","confirmationCode":"",)"
            R"("applicationInstallationId":"","applicationInstallationVersion":"",)"
            R"("applicationInstallationType":"","deviceinfoType":"","deviceinfoOperatingSystem":""})";
        // Puts the missing "message" back and turns the number 7 into the text "7", so the wrong
        // type is the one defect left.
        QByteArray userIdAsText = missingMessage;
        userIdAsText.replace(R"("userId":7)", R"("message":"","userId":"7")");

        QTest::newRow("401 with a body: its message")
            << "wrong" << 0 << QByteArray() << "Benutzername oder Passwort falsch";
        QTest::newRow("other status: status and body")
            << alicePassword << 503 << QByteArray("Wartung") << "Login fehlgeschlagen. HTTP 503\nWartung";
        QTest::newRow("a required key missing")
            << alicePassword << 200 << missingMessage << "FormatException: *";
        QTest::newRow("a key of another type")
            << alicePassword << 200 << userIdAsText << "FormatException: *";
        // A 401 is read as a record, so a body that is no JSON ends as a format error. The 503 row
        // above is also no JSON, yet it is quoted as plain text, because other statuses do not go
        // through the parser.
        QTest::newRow("401 that is no JSON")
            << alicePassword << 401 << QByteArray("<html>") << "FormatException: *";
        QTest::newRow("connection dropped") << alicePassword << -1 << QByteArray() << "NetworkException: *";
    }

    void loginFailuresBecomeMessages() {
        QFETCH(QString, password);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        AuthFixture f(m_cert);
        if (status > 0)
            f.server.failNext(loginPath, status, body);
        else if (status < 0) {
            // The network stack itself tries a closed connection again,
            // a few times.
            for (int i = 0; i < 5; ++i)
                f.server.dropNext(loginPath);
        }
        auto repo = f.repository();
        const auto answer = login(*repo, "alice", password);
        QCOMPARE(answer.calls, 1);
        // A failed sign-in still delivers a full record: isSuccess is false, the user id is 0 and
        // the reason sits in the message, whether the server or the network caused it.
        QVERIFY(!answer.value->isSuccess);
        QCOMPARE(answer.value->userId, 0);
        // The star marks a prefix, since the rest of such a message is the detail of the
        // exception. For "FormatException: *" the star is cut off and the message must start with
        // "FormatException: ".
        if (expected.endsWith('*'))
            QVERIFY2(answer.value->message.startsWith(expected.chopped(1)),
                     qPrintable(answer.value->message));
        else
            QCOMPARE(answer.value->message, expected);
    }

    void hungServerTimesOut() {
        AuthFixture f(m_cert);
        AuthRepositorySettings s = f.settings();
        s.endpoint.timeout = 1000ms; // short, yet ample for a loopback answer
        auto repo = f.repository(s);
        // The server takes the request but keeps the answer back until releaseHeld(), so the
        // timeout set above is what ends the call.
        f.server.holdNext(loginPath);
        const auto answer = login(*repo, "alice", alicePassword);
        QVERIFY2(answer.value->message.startsWith("TimeoutException: "), qPrintable(answer.value->message));

        // A refresh that hangs fails every waiting caller, and the next
        // caller after the wait starts a new one instead of waiting for ever.
        f.seedTokens(10);
        // Built anew after seeding, so it works with the seeded pair. That access token has 10 s
        // left, less than the 30 s margin, so asking for a valid token needs a refresh.
        repo = f.repository(s);
        f.server.holdNext(refreshPath);
        QObject context;
        QList<Result<QString>> results;
        for (int i = 0; i < 3; ++i)
            repo->getValidAccessToken(&context, [&](Result<QString> r) { results.append(r); });
        // The limit of 10 s is in real time and well above the timeout of 1 s, so running into it
        // means a caller was left without an answer.
        QTRY_COMPARE_WITH_TIMEOUT(results.size(), 3, 10000);
        for (const auto& r : results)
            QCOMPARE(r.errorMessage(), QString("Token expired and refresh failed"));
        f.server.releaseHeld();

        // The server used up the refresh token when the lost request
        // reached it, so the new attempt is refused, but it is made.
        f.clock.advance(2s);
        // Checks that a callback comes, not that it brings a token. The count below is 2 because
        // the three callers before shared one request and this caller caused the second; the clock
        // had to move 2 s first, as a failed refresh blocks new ones for that long.
        QCOMPARE(validToken(*repo).calls, 1);
        QCOMPARE(f.server.requestsTo(refreshPath).size(), 2);
    }

    void onlyHttpsOrLoopback_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://signin.example.com" << true;
        QTest::newRow("http localhost") << "http://localhost:5001" << true;
        QTest::newRow("http 127.0.0.1") << "http://127.0.0.1:5001" << true;
        QTest::newRow("http ::1") << "http://[::1]:5001" << true;
        QTest::newRow("http elsewhere") << "http://signin.example.com" << false;
        // This row and the next one fail if the host is compared by its beginning: both names
        // start like a loopback host but belong to another domain. The whole host must match.
        QTest::newRow("loopback name as a prefix") << "http://localhost.example.com" << false;
        QTest::newRow("loopback address as a prefix") << "http://127.0.0.1.example.com" << false;
        QTest::newRow("other scheme") << "ftp://localhost" << false;
        // Three slashes leave the host empty, so the right scheme alone is not enough.
        QTest::newRow("no host") << "https:///api" << false;
    }

    void onlyHttpsOrLoopback() {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(AuthHttpClient::isAllowedUrl(QUrl(url)), allowed);
    }

    void plainHttpIsRefusedBeforeAnyRequest() {
        AuthFixture f(m_cert);
        AuthRepositorySettings s = f.settings();
        // The top-level name "invalid" is reserved and never resolves. If the URL check came after
        // the connection attempt, the message would report a network error instead of the insecure
        // URL.
        s.endpoint.baseUrl = "http://signin.example.invalid";
        auto repo = f.repository(s);
        const auto answer = login(*repo, "alice", alicePassword);
        QVERIFY2(answer.value->message.startsWith("InsecureUrlException: "),
                 qPrintable(answer.value->message));

        // Plain HTTP on loopback is the developer's own server and works.
        TestSignInServer plain;
        QVERIFY(plain.listen());
        plain.addAccount({.username = "bob", .password = "pw", .confirmationCode = "1", .userId = 3});
        s.endpoint.baseUrl = plain.baseUrl();
        // The temporary repository lives until the end of the full expression, so it is still
        // there while login() waits for the answer.
        QVERIFY(login(*f.repository(s), "bob", "pw").value->isSuccess);
    }

    void devTrackTrustsItsExtraCa_data() {
        QTest::addColumn<AppEnvironment>("track");
        QTest::addColumn<bool>("trusted");
        QTest::newRow("dev") << AppEnvironment::dev << true;
        QTest::newRow("stable ignores the setting") << AppEnvironment::stable << false;
    }

    // The same server and the same CA file are used for both rows, so the track alone decides
    // whether the connection succeeds.
    void devTrackTrustsItsExtraCa() {
        QFETCH(AppEnvironment, track);
        QFETCH(bool, trusted);
        AuthFixture f(m_cert);
        QFile pem(f.dir.filePath("devserver-ca.pem"));
        QVERIFY(pem.open(QIODevice::WriteOnly));
        pem.write(m_cert.certificatePem);
        // Closing writes the buffered data out; the file has to be complete before the endpoint is
        // made from the config.
        pem.close();

        AppConfig config;
        config.authApiUrl = f.server.baseUrl();
        config.extraCaFile = pem.fileName();
        AuthRepositorySettings s = f.settings(track);
        // Replaces the endpoint the fixture prepared, so the certificates accepted are those that
        // follow from the config file entry and the track.
        s.endpoint = AuthServerEndpoint::fromConfig(config, track);
        QCOMPARE(s.endpoint.timeout, 20000ms);
        const auto answer = login(*f.repository(s), "alice", alicePassword);
        QCOMPARE(answer.value->isSuccess, trusted);
        // On the stable track the connection breaks off during the TLS handshake, before any HTTP
        // is sent. The server must therefore have recorded no sign-in request, which means the
        // password digest did not leave the client.
        if (!trusted) {
            QVERIFY2(answer.value->message.startsWith("NetworkException: "),
                     qPrintable(answer.value->message));
            QVERIFY(f.server.requestsTo(loginPath).isEmpty());
        }
    }

    // The same anchor for clients that ask about each certificate (the web
    // runtime): a chain counts only when it leads to one of the extra CAs
    // and its leaf names the host.
    void extraCaAnchorsOnlyItsOwnChainForItsHost_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("ownAnchor");
        QTest::addColumn<bool>("anchored");
        QTest::newRow("loopback address") << "127.0.0.1" << true << true;
        QTest::newRow("loopback name") << "localhost" << true << true;
        QTest::newRow("another host") << "example.org" << true << false;
        // Also a loopback address, but not one the certificate names. Being loopback does not
        // replace the match between host and leaf.
        QTest::newRow("another address") << "127.0.0.2" << true << false;
        // The host matches here, but the list holds an unrelated certificate, so the chain leads
        // to none of the extra CAs.
        QTest::newRow("another authority") << "127.0.0.1" << false << false;
        QTest::newRow("no host") << "" << true << false;
    }

    void extraCaAnchorsOnlyItsOwnChainForItsHost() {
        QFETCH(QString, host);
        QFETCH(bool, ownAnchor);
        QFETCH(bool, anchored);
        // Static, so this second certificate is generated once and reused by the rows that follow.
        static const TestCertificate other = TestCertificate::generate();
        const QList<QSslCertificate> chain{m_cert.certificate};
        QCOMPARE(SslTrust::anchoredIn(chain, host, {ownAnchor ? m_cert.certificate : other.certificate}),
                 anchored);
        // With no extra CA configured nothing is anchored, not even the chain and host that pass
        // with the right one.
        QVERIFY(!SslTrust::anchoredIn(chain, host, {}));
    }

    // The tracks do not each have their own keys: stable and beta share the plain names, dev and
    // staging share the "_dev" ones, and local stands alone. Renaming a key would make the tokens
    // already stored under it unreachable.
    void confirmationStoresTokensAndInstallationId_data() {
        QTest::addColumn<AppEnvironment>("track");
        QTest::addColumn<QString>("accessKey");
        QTest::addColumn<QString>("refreshKey");
        QTest::newRow("stable") << AppEnvironment::stable << "access_token"
                                << "refresh_token";
        QTest::newRow("beta") << AppEnvironment::beta << "access_token"
                              << "refresh_token";
        QTest::newRow("dev") << AppEnvironment::dev << "access_token_dev"
                             << "refresh_token_dev";
        QTest::newRow("staging") << AppEnvironment::staging << "access_token_dev"
                                 << "refresh_token_dev";
        QTest::newRow("local") << AppEnvironment::local << "access_token_local"
                               << "refresh_token_local";
    }

    void confirmationStoresTokensAndInstallationId() {
        QFETCH(AppEnvironment, track);
        QFETCH(QString, accessKey);
        QFETCH(QString, refreshKey);
        AuthFixture f(m_cert);
        auto repo = f.repository(f.settings(track));
        QVERIFY(login(*repo, "alice", alicePassword).value->isSuccess);
        const auto answer = confirm(*repo, "482913", 7);
        QCOMPARE(answer.calls, 1);
        // The order of the three checks matters: a callback came, it brought a record, and the
        // record reports success. Each one guards the dereference in the next.
        QVERIFY(answer.value && *answer.value && (*answer.value)->isSuccess);
        const QString installationId = (*answer.value)->applicationInstallationId;
        QVERIFY(!installationId.isEmpty());

        // The confirmation reuses the sign-in record but identifies the user by id and code alone.
        // Name and password must stay out of it.
        const QJsonObject sent = f.server.requestsTo(confirmationPath).at(0).json();
        QCOMPARE(sent.value("userId").toInt(), 7);
        QCOMPARE(sent.value("confirmationCode").toString(), QString("482913"));
        QCOMPARE(sent.value("username").toString(), QString());
        QCOMPARE(sent.value("password").toString(), QString());

        // Opened separately from the repository, so the values come from what was written and not
        // from what the repository holds in memory.
        auto store = f.openStore(); // what the next start reads
        QCOMPARE(store->read(refreshKey), f.server.lastIssued().refreshToken);
        QCOMPARE(store->read(accessKey), f.server.lastIssued().accessToken);
        // The key of the installation id has no suffix on any of the tracks, unlike the token
        // keys.
        QCOMPARE(store->read("installation_id"), installationId);

        // The installation id goes with every later confirmation.
        auto next = f.repository(f.settings(track));
        // A second repository on the same store stands for the next start of the program. Its
        // confirmation is the second one the server sees, hence index 1 below.
        QVERIFY(login(*next, "alice", alicePassword).value->isSuccess);
        QVERIFY(confirm(*next, "482913", 7).value->has_value());
        QCOMPARE(
            f.server.requestsTo(confirmationPath).at(1).json().value("applicationInstallationId").toString(),
            installationId);
    }

    // A wrong code is an answer, so the caller gets the server's record and its message. A status
    // of 500 gives no record at all, and the caller gets an empty optional.
    void failedConfirmationsStoreNothing_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("answered");
        QTest::newRow("wrong code: the server's record") << 0 << true;
        QTest::newRow("unknown status: none") << 500 << false;
    }

    void failedConfirmationsStoreNothing() {
        QFETCH(int, status);
        QFETCH(bool, answered);
        AuthFixture f(m_cert);
        auto repo = f.repository();
        QVERIFY(login(*repo, "alice", alicePassword).value->isSuccess);
        if (status)
            f.server.failNext(confirmationPath, status, "kaputt");
        const auto answer = confirm(*repo, "000000", 7);
        QCOMPARE(answer.calls, 1);
        QCOMPARE(answer.value->has_value(), answered);
        if (answered) {
            QVERIFY(!(*answer.value)->isSuccess);
            QCOMPARE((*answer.value)->message, QString("Code ungültig"));
        }
        // The installation id is checked as well as the token: a failed confirmation must not
        // leave half of a sign-in behind.
        QVERIFY(!f.openStore()->read("access_token"));
        QVERIFY(!f.openStore()->read("installation_id"));
    }

    void expiryChecks_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("expiredSoon");
        QTest::addColumn<bool>("expired");
        // Must stay the same instant as the clock set in expiryChecks(), which counts in
        // milliseconds and therefore has three more zeros.
        const qint64 now = 1'700'000'000;
        const QByteArray key = "k";
        // Takes a double so that rows can use fractions of a second and values far beyond a 64-bit
        // integer.
        const auto at = [&](double exp) { return QString::fromLatin1(mintJwt({{"exp", exp}}, key)); };
        // The margin is 30 s and its edge still counts as valid: with exactly 30 s left the token
        // is not expiring soon, with 29 s left it is.
        QTest::newRow("30 s ahead") << at(now + 30) << false << false;
        QTest::newRow("29 s ahead") << at(now + 29) << true << false;
        QTest::newRow("29.9 s ahead: cut to whole seconds") << at(now + 29.9) << true << false;
        // A token expires after its exp second and not at it. At exp equal to now it is due for a
        // refresh but not yet expired; one second later it is both.
        QTest::newRow("expiring now") << at(now) << true << false;
        QTest::newRow("one second past") << at(now - 1) << true << true;
        // Cut from a token that is valid for another hour, so the number of parts is the sole
        // reason to reject it. The row with four parts works the same way.
        QTest::newRow("two parts") << at(now + 3600).section('.', 0, 1) << true << true;
        QTest::newRow("four parts") << at(now + 3600) + ".x" << true << true;
        QTest::newRow("no exp") << QString::fromLatin1(mintJwt({{"sub", "a"}}, key)) << true << true;
        // The number inside the text lies an hour ahead, but exp has to be a JSON number. Like the
        // other unreadable tokens, this one counts as expired, so a caller goes for a refresh
        // instead of sending it.
        QTest::newRow("exp as text") << tokenWithPayload(R"({"exp":"1700003600"})") << true << true;
        // Far outside the range of a 64-bit time. It must count as expired and must not be
        // converted to some arbitrary instant.
        QTest::newRow("exp beyond any instant") << at(1e300) << true << true;
        QTest::newRow("payload not base64") << "a.%%%%.c" << true << true;
        QTest::newRow("payload not JSON") << tokenWithPayload("exp=1700003600") << true << true;
        // The space after the colon matters: it makes the payload 19 bytes long, one more than a
        // multiple of three, which is the length that Base64 pads with two equals signs. The
        // replacement puts them at the end of the second part, and the token must still be read.
        QTest::newRow("padded payload")
            << tokenWithPayload(R"({"exp": 1700003600})").replace(".c2ln", "==.c2ln") << false << false;
        QTest::newRow("empty") << QString() << true << true;
    }

    void expiryChecks() {
        QFETCH(QString, token);
        QFETCH(bool, expiredSoon);
        QFETCH(bool, expired);
        AuthFixture f(m_cert);
        f.clock.setNow(AppInstant::fromMSecsSinceEpoch(1'700'000'000'000));
        auto repo = f.repository();
        QCOMPARE(repo->isExpiredSoon(token), expiredSoon);
        QCOMPARE(repo->isExpired(token), expired);
    }

    void expiringSoonStartsOneSecondPastTheMargin() {
        AuthFixture f(m_cert);
        auto repo = f.repository();
        // Starts on the edge with 30 s left. One second later 29 s are left, which is inside the
        // margin, while the token itself is still good.
        const QString token = QString::fromLatin1(mintAccessToken(f.nowSeconds() + 30, "k"));
        QVERIFY(!repo->isExpiredSoon(token));
        f.clock.advance(1s);
        QVERIFY(repo->isExpiredSoon(token));
        QVERIFY(!repo->isExpired(token));
    }

    void freshTokenNeedsNoRequest() {
        AuthFixture f(m_cert);
        // With 31 s left the token lies just outside the 30 s margin, so it has to be handed out
        // as stored.
        const TestTokenPair pair = f.seedTokens(31);
        auto repo = f.repository();
        const auto token = validToken(*repo);
        QCOMPARE(token.calls, 1);
        QCOMPARE(token.value->value(), pair.accessToken);
        // Looks at all requests and not just those to the refresh path, so any other traffic would
        // show as well.
        QVERIFY(f.server.http().requests().isEmpty());
    }

    // The first caller starts the refresh and the others join it. This matters because the server
    // uses up a refresh token when it gets it, so a second request with the same one would be
    // refused.
    void tenConcurrentCallersShareOneRefresh() {
        AuthFixture f(m_cert);
        const TestTokenPair old = f.seedTokens(20);
        auto repo = f.repository();
        QObject context;
        QList<Result<QString>> results;
        for (int i = 0; i < 10; ++i)
            repo->getValidAccessToken(&context, [&](Result<QString> r) { results.append(r); });
        // No callback may run inside the call itself: all ten callers are registered before the
        // first answer arrives.
        QVERIFY(results.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(results.size(), 10, 15000);
        // Gives a surplus callback the chance to arrive; without this pass a caller answered twice
        // could go unnoticed.
        QCoreApplication::processEvents();
        QCOMPARE(results.size(), 10);

        const TestTokenPair fresh = f.server.lastIssued();
        QVERIFY(fresh.accessToken != old.accessToken);
        for (const auto& r : results)
            QCOMPARE(r.value(), fresh.accessToken);
        const QList<HttpRequest> sent = f.server.requestsTo(refreshPath);
        QCOMPARE(sent.size(), 1);
        // The request carries the old access token along with the refresh token, in a record of
        // fixed form that is compared byte for byte.
        QCOMPARE(sent[0].body, QStringLiteral(R"({"isSuccess":true,"accessToken":"%1","refreshToken":"%2",)"
                                              R"("message":"","applicationId":""})")
                                   .arg(old.accessToken, old.refreshToken)
                                   .toUtf8());
        // The new pair replaces both stored tokens. Keeping the old refresh token would make the
        // next start present one that is already used up.
        auto store = f.openStore();
        QCOMPARE(store->read("access_token"), fresh.accessToken);
        QCOMPARE(store->read("refresh_token"), fresh.refreshToken);
    }

    void noRefreshTokenFailsWithoutARequest_data() {
        QTest::addColumn<QString>("access"); // "-": none stored
        QTest::addColumn<QString>("refresh");
        const QString expiring = QString::fromLatin1(mintAccessToken(1'700'000'010, "k"));
        QTest::newRow("no tokens") << "-"
                                   << "-";
        QTest::newRow("expiring, no refresh token") << expiring << "-";
        QTest::newRow("expiring, empty refresh token") << expiring << "";
        QTest::newRow("malformed, no refresh token") << "a.b"
                                                     << "-";
        // A refresh token alone is not enough: the request needs both tokens of the pair, so
        // nothing is sent.
        QTest::newRow("refresh token without access token") << "-"
                                                            << "r";
    }

    void noRefreshTokenFailsWithoutARequest() {
        QFETCH(QString, access);
        QFETCH(QString, refresh);
        AuthFixture f(m_cert);
        {
            // The inner block closes this store before the repository is made. A "-" leaves its
            // key out altogether, which differs from storing an empty text.
            auto store = f.openStore();
            if (access != "-")
                store->write("access_token", access);
            if (refresh != "-")
                store->write("refresh_token", refresh);
        }
        auto repo = f.repository();
        const auto token = validToken(*repo);
        QCOMPARE(token.calls, 1);
        QCOMPARE(token.value->errorMessage(), QString("Token expired and refresh failed"));
        QVERIFY(f.server.http().requests().isEmpty());
    }

    void refusedRefreshKeepsTheStoredTokens_data() {
        QTest::addColumn<int>("fault"); // 0 refused, 1 status 500, 2 unreadable 200
        QTest::newRow("refused") << 0;
        QTest::newRow("server error") << 1;
        QTest::newRow("unreadable answer") << 2;
    }

    // The three faults end alike for the caller: false, with the old pair still in place. Deleting
    // the pair on a passing fault would force the user to sign in again.
    void refusedRefreshKeepsTheStoredTokens() {
        QFETCH(int, fault);
        AuthFixture f(m_cert);
        const TestTokenPair old = f.seedTokens(5);
        if (fault == 0)
            f.server.refuseNext(refreshPath);
        else
            f.server.failNext(refreshPath, fault == 1 ? 500 : 200, R"({"isSuccess":true})");
        auto repo = f.repository();
        // A callback that never came would leave the value empty; value_or(true) turns that into a
        // failed comparison instead of a false pass. The same pattern is used in the test by
        // status below.
        QCOMPARE(refresh(*repo).value.value_or(true), false);
        QCOMPARE(repo->getAccessToken(), old.accessToken);
        QCOMPARE(f.openStore()->read("refresh_token"), old.refreshToken);

        // Nothing sticks: the next caller after the wait refreshes afresh.
        f.clock.advance(2s);
        // The scripted fault covered one request, so this one gets the server's real answer. It
        // succeeds because the stored refresh token was kept and had not been used up.
        QVERIFY(validToken(*repo).value->isOk());
        QCOMPARE(f.server.requestsTo(refreshPath).size(), 2);
    }

    // What the refresh endpoint's status says: every 4xx but 408 and 429
    // refuses the refresh token (the usual answers to a revoked one are 400,
    // 401, 403, 404 and 410); the others are a server that may answer later,
    // asked again only after a wait. Either way the stored pair stays.
    void refusalsByStatus_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("refusal");
        for (int status : {400, 401, 403, 404, 409, 410, 422})
            QTest::addRow("%d", status) << status << true;
        // Includes 302 and 204: neither brings a new pair, but neither says anything against the
        // refresh token, so they count as failures that may pass.
        for (int status : {408, 429, 500, 502, 503, 504, 302, 204})
            QTest::addRow("%d", status) << status << false;
    }
    void refusalsByStatus() {
        QFETCH(int, status);
        QFETCH(bool, refusal);
        AuthFixture f(m_cert);
        const TestTokenPair old = f.seedTokens(5);
        // The body is the same for each status, so the status alone decides. Even with
        // "invalid_grant" in the message, a 500 must not be taken for a refusal.
        f.server.failNext(refreshPath, status, R"({"isSuccess":false,"message":"invalid_grant"})");
        auto repo = f.repository();
        // Has to be connected before the refresh, since a spy records just the signals sent after
        // its creation.
        QSignalSpy refused(repo.get(), &AuthRepository::refreshRefused);
        QCOMPARE(refresh(*repo).value.value_or(true), false);
        QCOMPARE(refused.count(), refusal ? 1 : 0);
        QCOMPARE(repo->getAccessToken(), old.accessToken);
        QCOMPARE(f.openStore()->read("refresh_token"), old.refreshToken);

        // A refusal is an answer: the next caller asks at once. A failure
        // makes it wait.
        const auto next = validToken(*repo);
        // The clock has not moved. After a refusal the second request goes out and succeeds, as
        // the scripted answer is used up. After a failure the wait is still running, so the count
        // stays at 1 and the caller gets an error.
        QCOMPARE(f.server.requestsTo(refreshPath).size(), refusal ? 2 : 1);
        QCOMPARE(next.value->isOk(), refusal);
    }

    // A sign-in server that keeps failing is asked again only after a wait
    // that doubles from 2 s up to 60 s; every caller during the wait fails
    // at once, as after a failed refresh. A new pair ends it: the next
    // failure waits 2 s again.
    void aFailingServerIsAskedAgainOnlyAfterAWait_data() {
        QTest::addColumn<int>("status"); // 0: no server listens
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("500") << 500 << QByteArray("{}");
        QTest::newRow("503") << 503 << QByteArray("Service Unavailable");
        QTest::newRow("408") << 408 << QByteArray();
        QTest::newRow("429") << 429 << QByteArray();
        QTest::newRow("no connection") << 0 << QByteArray();
        QTest::newRow("unreadable answer") << 200 << QByteArray(R"({"isSuccess":true})");
    }
    void aFailingServerIsAskedAgainOnlyAfterAWait() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        AuthFixture f(m_cert);
        LogRecorder log;
        f.seedTokens(5);
        // Remembered because closing the server gives the port up; it must come back on the same
        // one to match the base URL the repository already holds.
        const quint16 port = f.server.http().port();
        // Starts a lasting fault, unlike failNext(), because the loop below needs one failure
        // after another.
        const auto fail = [&] {
            if (status == 0)
                f.server.http().close();
            else
                f.server.startOutage(refreshPath, status, body);
        };
        // Requests the server received, and those that found no server.
        const auto asked = [&] {
            // With the server closed its request list stops growing, so failed attempts are
            // counted by their error entries in the log. The requests received before the closing
            // stay in the sum, which keeps both kinds of row on the same numbers.
            return int(f.server.requestsTo(refreshPath).size()) +
                   (status == 0 ? log.count(LogLevel::error, QStringLiteral("Token Refresh Exception")) : 0);
        };
        auto repo = f.repository();
        QSignalSpy refused(repo.get(), &AuthRepository::refreshRefused);
        const QString failed = QStringLiteral("Token expired and refresh failed");
        // A working server first, as in a session that ran a while.
        QCOMPARE(refresh(*repo).value, std::optional<bool>(true));
        // Without this step the new token would be handed out as it is, and the outage would not
        // be noticed.
        f.clock.advance(1h); // the new token's lifetime
        fail();

        QCOMPARE(validToken(*repo).value->errorMessage(), failed);
        // One successful refresh before the outage and the first failed one after it.
        int expected = 2;
        QCOMPARE(asked(), expected);
        // The wait doubles from 2 to 32 s; the next step would be 64 and is cut to 60, where it
        // stays, hence 60 twice.
        for (const int wait : {2, 4, 8, 16, 32, 60, 60}) {
            // One millisecond before the wait ends, both ways of asking must fail at once and
            // leave the request count alone. An attempt refused by the wait must not lengthen it
            // either, or the request after the last millisecond would not go out.
            f.clock.advance(std::chrono::seconds(wait) - 1ms);
            QCOMPARE(validToken(*repo).value->errorMessage(), failed);
            QCOMPARE(refresh(*repo).value, std::optional<bool>(false));
            QVERIFY2(asked() == expected,
                     qPrintable(QStringLiteral("%1 requests within %2 s").arg(asked()).arg(wait)));
            // The wait ends exactly at its length. This caller's request is sent and fails, which
            // starts the next, longer wait.
            f.clock.advance(1ms);
            QCOMPARE(validToken(*repo).value->errorMessage(), failed);
            QCOMPARE(asked(), ++expected);
        }

        // The server answers again: the first caller after the wait gets a
        // new pair, and a later failure waits 2 s, not 60.
        if (status == 0)
            QVERIFY(f.server.http().listen(port));
        else
            f.server.endOutage(refreshPath);
        // The last failure in the loop started another wait of 60 s, so the recovered server is
        // asked again once that is over.
        f.clock.advance(60s);
        QVERIFY(validToken(*repo).value->isOk());
        QCOMPARE(asked(), ++expected);
        fail();
        // The token is new at this point, so getValidAccessToken() would return it without asking.
        // tryRefresh() sends a request regardless and so meets the new outage.
        QCOMPARE(refresh(*repo).value, std::optional<bool>(false));
        QCOMPARE(asked(), ++expected);
        // Shows that the success reset the wait: a request is held back at 1.999 s and sent at 2
        // s. Had the wait carried on from before, it would last 60 s.
        f.clock.advance(2s - 1ms);
        QCOMPARE(refresh(*repo).value, std::optional<bool>(false));
        QCOMPARE(asked(), expected);
        f.clock.advance(1ms);
        QCOMPARE(refresh(*repo).value, std::optional<bool>(false));
        QCOMPARE(asked(), ++expected);
        // None of these failures may count as a refusal, however often they repeat.
        QCOMPARE(refused.count(), 0);
    }

    void signOutDuringARefreshStaysSignedOut() {
        AuthFixture f(m_cert);
        f.seedTokens(5);
        auto repo = f.repository();
        f.server.holdNext(refreshPath);
        // Starts the refresh without waiting for it; take() collects the answer later. This lets
        // the test act while the request is under way.
        Pending<bool> refreshed(
            [&](QObject* context, Callback<bool> done) { repo->tryRefresh(context, done); });
        // The sign-out must fall between request and answer, so the test first waits until the
        // request has reached the server.
        QTRY_COMPARE(f.server.http().heldCount(), 1);
        repo->logout();
        f.server.releaseHeld();
        // The late answer must be dropped. If its token pair were stored, the user would be signed
        // in again after having signed out.
        QCOMPARE(refreshed.take(), false);
        QVERIFY(!repo->getAccessToken());
        QVERIFY(!f.openStore()->read("refresh_token"));
    }

    void completionsFollowTheirContext() {
        AuthFixture f(m_cert);
        auto repo = f.repository();

        // A caller gone before the answer hears nothing.
        int calls = 0;
        // Deleted by hand below while the request is held. The callback captures a local by
        // reference, so it must not run once its context is gone.
        auto* gone = new QObject;
        f.server.holdNext(loginPath);
        repo->login("alice", alicePassword, gone, [&](LoginDto) { ++calls; });
        QTRY_COMPARE(f.server.http().heldCount(), 1);
        delete gone;
        f.server.releaseHeld();
        // Zero requests in flight shows that the client has dealt with the released answer; the
        // event pass after it lets a queued callback run if there is one.
        QTRY_COMPARE(repo->http().requestsInFlight(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(calls, 0);

        // A caller that outlives the repository hears exactly once.
        f.seedTokens(5);
        repo = f.repository();
        f.server.holdNext(loginPath);
        f.server.holdNext(refreshPath);
        QObject caller;
        // Both calls name the caller as context, and that object lives on after the repository.
        // Destroying the repository must therefore answer them and not leave them waiting.
        Pending<LoginDto> login(
            [&](Callback<LoginDto> done) { repo->login("alice", alicePassword, &caller, done); });
        Pending<Result<QString>> token(
            [&](Callback<Result<QString>> done) { repo->getValidAccessToken(&caller, done); });
        // Both requests must be at the server before the repository goes, or the test would not
        // cover calls that are under way.
        QTRY_COMPARE(f.server.http().heldCount(), 2);
        repo.reset();
        // Each call fails in its usual form: the sign-in as a record with a message, the token as
        // the same error a failed refresh gives.
        QVERIFY(login.take().message.startsWith("AbortedException: "));
        QCOMPARE(token.take().errorMessage(), QString("Token expired and refresh failed"));
        f.server.releaseHeld();
    }

    void catalogueRequestsCarryTheBearer() {
        AuthFixture f(m_cert);
        const QJsonArray actions{QJsonObject{{"profileactionSys", "members"}}};
        f.server.setActionPermissions(actions);
        const TestTokenPair pair = f.seedTokens(3600);
        auto repo = f.repository();
        // Goes through the repository's own HTTP client and passes the token explicitly, so a
        // token that was never stored can be tried as well. A missing callback becomes a failure
        // answer instead of an empty optional.
        const auto get = [&](const QString& token) {
            return awaitCall<AuthHttpAnswer>([&](QObject* c, Callback<AuthHttpAnswer> d) {
                       repo->http().getJson(TestSignInServer::actionPermissionsPath, token, c, d);
                   })
                .value.value_or(AuthHttpAnswer::failure("none"));
        };
        const AuthHttpAnswer answer = get(pair.accessToken);
        QCOMPARE(answer.status, 200);
        QCOMPARE(QJsonDocument::fromJson(answer.body).object().value("data").toArray(), actions);
        const QList<HttpRequest> sent = f.server.requestsTo(TestSignInServer::actionPermissionsPath);
        QCOMPARE(sent.at(0).method, QByteArray("GET"));
        QCOMPARE(sent.at(0).header("authorization"), "Bearer " + pair.accessToken.toLatin1());
        // The expiry is fine and just the signing key differs. The 401 shows that the server
        // verifies the signature, so the 200 above does depend on the right token.
        QCOMPARE(get(QString::fromLatin1(mintAccessToken(f.nowSeconds() + 3600, "other key"))).status, 401);
    }

    void logsCarryNoSecrets() {
        AuthFixture f(m_cert);
        QObject owner;
        QStringList texts;
        // The sink is bound to an owner, which is what detaches it later. It flattens source,
        // message, error and data fields into one text, so a secret is found in whichever of them
        // it appears.
        AppLogger::setDebugSink(&owner, [&](const DebugLogEntry& e) {
            QString text = e.source + ' ' + e.message + ' ' + e.error.value_or(QString());
            for (const auto& [key, value] : e.data)
                text += ' ' + key + '=' + logValueText(value);
            texts.append(text);
        });
        const TestTokenPair seeded = f.seedTokens(5);
        auto repo = f.repository();
        // From here on the calls walk through a server error, an unreadable answer, a success, a
        // wrong code, a right code and a broken refresh, as each may log something different.
        f.server.failNext(loginPath, 500, "kaputt");
        login(*repo, "alice", alicePassword);
        f.server.failNext(loginPath, 200, "not json");
        login(*repo, "alice", alicePassword);
        QVERIFY(login(*repo, "alice", alicePassword).value->isSuccess);
        confirm(*repo, "000000", 7);
        QVERIFY(confirm(*repo, "482913", 7).value->has_value());
        f.server.failNext(refreshPath, 200, "not json");
        refresh(*repo);
        // The sink writes into a local list by reference, so it is detached once the last call is
        // done.
        AppLogger::detachDebugSink(&owner);

        const QString all = texts.join('\n');
        // These checks come first for a reason: with an empty log the search for secrets would
        // pass without proving anything. They show that both failures and the success were
        // recorded.
        QVERIFY2(all.contains("Login fehlgeschlagen. HTTP 500"), qPrintable(all));
        QVERIFY(all.contains("Login Exception"));
        QVERIFY(all.contains("Login erfolgreich – Tokens gespeichert"));
        QVERIFY(all.contains("Token Refresh Exception"));
        // The digest counts as a secret too, since it is what the server receives in place of the
        // password. The list also covers the seeded pair, the last issued pair and the
        // confirmation code.
        const QStringList secrets{alicePassword,
                                  LoginDto::passwordDigest(alicePassword),
                                  seeded.accessToken,
                                  seeded.refreshToken,
                                  f.server.lastIssued().accessToken,
                                  f.server.lastIssued().refreshToken,
                                  "482913"};
        for (const QString& secret : secrets)
            QVERIFY2(!all.contains(secret), qPrintable(secret));
    }
};

// The test class is declared in a source file, so the code moc generates for Q_OBJECT has to be
// included at the end, after the class is complete.
ORV_TEST_MAIN(TestAuthRepository)

} // namespace tst_auth_repository

#include "tst_auth_repository.moc"
