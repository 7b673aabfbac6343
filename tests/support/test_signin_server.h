#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <optional>

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include "support/test_certificate.h"
#include "support/test_http_server.h"

namespace orv::test {

// One user of the test sign-in server.
struct TestSignInAccount {
    QString username;
    QString password; // as typed; the client sends its MD5
    QString confirmationCode;
    qint64 userId = 0;
    // The review account: may confirm without a code.
    bool maySkipConfirmation = false;
    // Added to every access token of this user (permission claims).
    QJsonObject extraClaims = {};
};

struct TestTokenPair {
    QString accessToken;
    QString refreshToken;
};

// The sign-in server as tests and the devserver need it, on a
// TestHttpServer (TLS with the given certificate, else plain HTTP):
//
//   POST /api/Auth/login                    user name and MD5 of the password;
//                                           200 with the user id, or 401
//   POST /api/Auth/loginconfirmation        the user id and its code after a
//                                           successful login; 200 with a new
//                                           token pair and the installation id
//                                           (the one sent, else a new one), or
//                                           401 (the login stays pending)
//   POST /api/Auth/loginconfirmationbypassed  the same without a code, for
//                                           accounts that may skip it
//   POST /api/Auth/refresh-token            a known refresh token with an
//                                           access token of the same user
//                                           (expired is fine); 200 with a new
//                                           pair, the old refresh token is
//                                           used up; else 401
//   GET  /api/Auth/get-all-application-action-permissions
//   GET  /api/Auth/get-all-field-permissions
//                                           with a valid bearer token:
//                                           200 {"data": <the set array>}
//
// Access tokens are JWTs signed with HMAC-SHA256 under signingKey() (64
// random characters unless set), carrying "exp", "sub", "unique_name",
// "nameid", a unique "jti" and the account's extra claims. "exp" follows
// the given clock (else the system's).
//
// Faults are scripted per path and used up one per request, in order:
// refuse (the endpoint's own refusal: 401 with isSuccess false), fail (any
// status and body), drop (connection closed without an answer), delay and
// hold (the real answer, later or on releaseHeld()); a standing failure
// answers every request until it is cleared. Every request is recorded by
// http().
class TestSignInServer : public QObject {
    Q_OBJECT

public:
    static constexpr const char* loginPath = "/api/Auth/login";
    static constexpr const char* confirmationPath = "/api/Auth/loginconfirmation";
    static constexpr const char* bypassPath = "/api/Auth/loginconfirmationbypassed";
    static constexpr const char* refreshPath = "/api/Auth/refresh-token";
    static constexpr const char* actionPermissionsPath = "/api/Auth/get-all-application-action-permissions";
    static constexpr const char* fieldPermissionsPath = "/api/Auth/get-all-field-permissions";

    explicit TestSignInServer(const TestCertificate* certificate = nullptr, QObject* parent = nullptr);

    bool listen(quint16 port = 0) { return m_http.listen(port); }
    QString baseUrl() const { return m_http.baseUrl(); }
    TestHttpServer& http() { return m_http; }
    QList<HttpRequest> requestsTo(const QString& path) const { return m_http.requestsTo(path); }

    void addAccount(const TestSignInAccount& account);

    QByteArray signingKey() const { return m_signingKey; }
    void setSigningKey(const QByteArray& key) { m_signingKey = key; }
    void setAccessTokenLifetime(std::chrono::seconds lifetime) { m_lifetime = lifetime; }
    // Seconds since 1970 (a test passes its manual clock).
    void setClock(std::function<qint64()> nowSeconds) { m_nowSeconds = std::move(nowSeconds); }

    // A pair as a confirmation would issue it (to seed a client's store);
    // the refresh token is then known to the server.
    TestTokenPair issueTokens(const QString& username);
    TestTokenPair issueTokens(const QString& username, qint64 accessExpSeconds);
    // The pair issued last, by any means.
    TestTokenPair lastIssued() const { return m_lastIssued; }
    // Every refresh token issued so far stops working.
    void revokeRefreshTokens() { m_refreshTokens.clear(); }

    // The claims of a token signed under signingKey(); with checkExpiry an
    // expired token is refused too.
    std::optional<QJsonObject> verifyAccessToken(const QString& token, bool checkExpiry = true) const;

    // The "data" arrays of the permission catalogues.
    void setActionPermissions(const QJsonArray& data) { m_actionPermissions = data; }
    void setFieldPermissions(const QJsonArray& data) { m_fieldPermissions = data; }

    void refuseNext(const QString& path);
    void failNext(const QString& path, int status, QByteArray body);
    void dropNext(const QString& path);
    void delayNext(const QString& path, int milliseconds);
    void holdNext(const QString& path);
    void releaseHeld() { m_http.releaseHeld(); }
    // Every request to the path fails with the status and body (once the
    // faults scripted one by one are used up) until clearFaults(): a
    // server that is down for as long as the test says.
    void failUntilCleared(const QString& path, int status, QByteArray body);
    // Drops the faults of the path, those scripted one by one and the
    // standing one.
    void clearFaults(const QString& path);

    // An HTML page beside the sign-in endpoints, over the same TLS (pages
    // the devserver links to). page gets the request's query; an empty
    // answer is "404 Not Found".
    void servePage(const QString& path, std::function<QByteArray(const QString& query)> page);

private:
    struct Fault {
        enum Kind { refuse, fail, drop, delay, hold };
        Kind kind = refuse;
        int status = 0;
        QByteArray body = {};
        int delayMs = 0;
    };
    // The answer of an endpoint; refused: a scripted refusal is due.
    using Answer = std::function<HttpReply(const HttpRequest& request, bool refused)>;

    void serve(const QByteArray& method, const QString& path, Answer answer);
    std::optional<Fault> takeFault(const QString& path);
    const TestSignInAccount* accountNamed(const QString& username) const;
    const TestSignInAccount* accountWithId(qint64 userId) const;
    qint64 nowSeconds() const;

    HttpReply login(const HttpRequest& request, bool refused);
    HttpReply confirm(const HttpRequest& request, bool refused, bool withCode);
    HttpReply refresh(const HttpRequest& request, bool refused);
    HttpReply catalogue(const HttpRequest& request, bool refused, const QJsonArray& data) const;

    TestHttpServer m_http;
    QList<TestSignInAccount> m_accounts;
    QSet<qint64> m_awaitingConfirmation;     // user ids whose password was accepted
    QHash<QString, QString> m_refreshTokens; // refresh token -> user name
    QHash<QString, std::deque<Fault>> m_faults;
    QHash<QString, Fault> m_standingFaults;
    QByteArray m_signingKey;
    std::chrono::seconds m_lifetime{3600};
    std::function<qint64()> m_nowSeconds;
    TestTokenPair m_lastIssued;
    qint64 m_tokenSerial = 0;
    QJsonArray m_actionPermissions;
    QJsonArray m_fieldPermissions;
};

} // namespace orv::test
