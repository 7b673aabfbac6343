/*
 * Answers the sign-in endpoints through handlers that serve() wraps, so that a scripted fault is
 * taken first and can replace, refuse, delay or hold the real answer. A login marks the user id as
 * pending, a confirmation or bypass turns that mark into a token pair, and a refresh trades a
 * known refresh token for a new pair. The catalogues need an access token that verifies under the
 * current signing key and clock. An account has to be added before its login can succeed.
 */
#include "support/test_signin_server.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>
#include <QUuid>

#include "support/test_jwt.h"

namespace orv::test {

namespace {

QByteArray randomText(int length) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray out(length, Qt::Uninitialized);
    // The alphabet has 62 characters and sizeof counts the closing NUL as a 63rd; subtracting one
    // keeps the index within 0 to 61.
    for (char& c : out)
        c = alphabet[QRandomGenerator::system()->bounded(int(sizeof(alphabet) - 1))];
    return out;
}

// Gives 32 lower-case hex digits of the UTF-8 bytes. login() compares them exactly, so the same
// hash in upper case is refused.
QString md5Hex(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

// The sign-in answer: every key the client requires.
QJsonObject loginAnswer(bool success, const QString& message, qint64 userId, const QString& username) {
    return QJsonObject{
        {"isSuccess", success},
        {"message", message},
        {"userId", double(userId)},
        {"userName", username},
        {"password", ""},
        {"confirmationCode", ""},
        {"applicationInstallationId", ""},
        {"applicationInstallationVersion", ""},
        {"applicationInstallationType", ""},
        {"deviceinfoType", ""},
        {"deviceinfoOperatingSystem", ""},
    };
}

// The confirmation, bypass and refresh answer.
QJsonObject tokenAnswer(bool success, const TestTokenPair& pair, const QString& message,
                        const QString& installationId) {
    // Refusals pass an empty pair: both token keys are still present, as empty strings.
    return QJsonObject{
        {"isSuccess", success},
        {"accessToken", pair.accessToken},
        {"refreshToken", pair.refreshToken},
        {"message", message},
        {"applicationInstallationId", installationId},
    };
}

} // namespace

// Each instance draws its own key, so a token from one server does not verify on another unless
// setSigningKey() gives both the same. The handlers read the members when a request arrives, so
// accounts, key and permission arrays may be set after construction.
TestSignInServer::TestSignInServer(const TestCertificate* certificate, QObject* parent)
    : QObject(parent), m_http(certificate), m_signingKey(randomText(64)) {
    serve("POST", loginPath, [this](const HttpRequest& r, bool refused) { return login(r, refused); });
    serve("POST", confirmationPath,
          [this](const HttpRequest& r, bool refused) { return confirm(r, refused, true); });
    serve("POST", bypassPath,
          [this](const HttpRequest& r, bool refused) { return confirm(r, refused, false); });
    serve("POST", refreshPath, [this](const HttpRequest& r, bool refused) { return refresh(r, refused); });
    serve("GET", actionPermissionsPath,
          [this](const HttpRequest& r, bool refused) { return catalogue(r, refused, m_actionPermissions); });
    serve("GET", fieldPermissionsPath,
          [this](const HttpRequest& r, bool refused) { return catalogue(r, refused, m_fieldPermissions); });
}

void TestSignInServer::addAccount(const TestSignInAccount& account) {
    m_accounts.append(account);
}

void TestSignInServer::refuseNext(const QString& path) {
    m_faults[path].push_back(Fault{Fault::refuse});
}

void TestSignInServer::failNext(const QString& path, int status, QByteArray body) {
    m_faults[path].push_back(Fault{Fault::fail, status, std::move(body)});
}

void TestSignInServer::dropNext(const QString& path) {
    m_faults[path].push_back(Fault{Fault::drop});
}

void TestSignInServer::delayNext(const QString& path, int milliseconds) {
    Fault fault{Fault::delay};
    fault.delayMs = milliseconds;
    m_faults[path].push_back(fault);
}

void TestSignInServer::holdNext(const QString& path) {
    m_faults[path].push_back(Fault{Fault::hold});
}

void TestSignInServer::failUntilCleared(const QString& path, int status, QByteArray body) {
    // One standing failure is kept per path; a second call replaces the first.
    m_standingFaults.insert(path, Fault{Fault::fail, status, std::move(body)});
}

void TestSignInServer::clearFaults(const QString& path) {
    // Replies already held are not touched here; they still wait for releaseHeld().
    m_faults.remove(path);
    m_standingFaults.remove(path);
}

std::optional<TestSignInServer::Fault> TestSignInServer::takeFault(const QString& path) {
    auto it = m_faults.find(path);
    // Popping the last fault leaves an empty queue in the hash, so a missing and an emptied queue
    // must both lead to the standing fault. With one queued 500 and a standing 503, three requests
    // get 500, 503, 503.
    if (it == m_faults.end() || it->empty()) {
        const auto standing = m_standingFaults.constFind(path);
        if (standing == m_standingFaults.cend())
            return std::nullopt;
        return *standing;
    }
    Fault fault = it->front();
    it->pop_front();
    return fault;
}

void TestSignInServer::servePage(const QString& path, std::function<QByteArray(const QString& query)> page) {
    // Routed directly instead of through serve(), so faults scripted for this path do not affect
    // the page.
    m_http.route("GET", path, [page = std::move(page)](const HttpRequest& request) {
        QByteArray html = page(request.query);
        if (html.isEmpty())
            return HttpReply::text(404, "Not Found");
        HttpReply reply = HttpReply::text(200, std::move(html));
        reply.contentType = "text/html; charset=utf-8";
        return reply;
    });
}

void TestSignInServer::serve(const QByteArray& method, const QString& path, Answer answer) {
    m_http.route(method, path, [this, path, answer = std::move(answer)](const HttpRequest& request) {
        // Taken exactly once per request, before the endpoint runs, because taking a fault uses it
        // up.
        const std::optional<Fault> fault = takeFault(path);
        // Fail and drop return before the endpoint runs and so change no state: after a failed
        // refresh the old refresh token still works.
        if (fault && fault->kind == Fault::fail)
            return HttpReply::text(fault->status, fault->body);
        if (fault && fault->kind == Fault::drop) {
            HttpReply dropped;
            dropped.drop = true;
            return dropped;
        }
        // For delay and hold the endpoint does its work now and only the reply waits. A held
        // refresh has already used up the old token and issued the new pair.
        HttpReply reply = answer(request, fault && fault->kind == Fault::refuse);
        if (fault && fault->kind == Fault::delay)
            reply.delayMs = fault->delayMs;
        if (fault && fault->kind == Fault::hold)
            reply.hold = true;
        return reply;
    });
}

// Matches case-sensitively, and the first of several equal names wins. The pointer leads into
// m_accounts, so it must not be kept across addAccount(), which may move the elements.
const TestSignInAccount* TestSignInServer::accountNamed(const QString& username) const {
    for (const TestSignInAccount& account : m_accounts) {
        if (account.username == username)
            return &account;
    }
    return nullptr;
}

const TestSignInAccount* TestSignInServer::accountWithId(qint64 userId) const {
    for (const TestSignInAccount& account : m_accounts) {
        if (account.userId == userId)
            return &account;
    }
    return nullptr;
}

qint64 TestSignInServer::nowSeconds() const {
    return m_nowSeconds ? m_nowSeconds() : QDateTime::currentSecsSinceEpoch();
}

TestTokenPair TestSignInServer::issueTokens(const QString& username) {
    // At time 1000 with the default lifetime of 3600 seconds, "exp" becomes 4600.
    return issueTokens(username, nowSeconds() + m_lifetime.count());
}

TestTokenPair TestSignInServer::issueTokens(const QString& username, qint64 accessExpSeconds) {
    const TestSignInAccount* account = accountNamed(username);
    // The account's extra claims go in first, so the fixed claims below replace any of the same
    // name. A user name without an account still gets a pair, with "nameid" "0" and no extra
    // claims.
    QJsonObject claims = account ? account->extraClaims : QJsonObject();
    claims.insert("sub", username);
    claims.insert("unique_name", username);
    claims.insert("nameid", QString::number(account ? account->userId : 0));
    // The serial keeps two access tokens different even when user and expiry are the same.
    claims.insert("jti", QString::number(++m_tokenSerial));
    TestTokenPair pair;
    pair.accessToken = QString::fromLatin1(mintAccessToken(accessExpSeconds, m_signingKey, claims));
    pair.refreshToken = QString::fromLatin1(randomText(48));
    // Earlier refresh tokens of the user stay valid; issuing only adds one.
    m_refreshTokens.insert(pair.refreshToken, username);
    m_lastIssued = pair;
    return pair;
}

std::optional<QJsonObject> TestSignInServer::verifyAccessToken(const QString& token, bool checkExpiry) const {
    std::optional<QJsonObject> claims = verifyJwt(token.toLatin1(), m_signingKey);
    // A token is expired from the second it names: with "exp" 4600 it passes at 4599 and fails at
    // 4600.
    if (claims && checkExpiry && qint64(claims->value("exp").toDouble()) <= nowSeconds())
        return std::nullopt;
    return claims;
}

HttpReply TestSignInServer::login(const HttpRequest& request, bool refused) {
    const QJsonObject body = request.json();
    const QString username = body.value("username").toString();
    const TestSignInAccount* account = accountNamed(username);
    // A scripted refusal comes before the password check and leaves a login already pending as it
    // was.
    if (refused)
        return HttpReply::json(401, loginAnswer(false, "Anmeldung abgelehnt", 0, username));
    if (!account || body.value("password").toString() != md5Hex(account->password))
        return HttpReply::json(401, loginAnswer(false, "Benutzername oder Passwort falsch", 0, username));
    // A set, so repeated logins of one user leave a single pending entry, which one confirmation
    // uses up.
    m_awaitingConfirmation.insert(account->userId);
    return HttpReply::json(200, loginAnswer(true, "", account->userId, account->username));
}

HttpReply TestSignInServer::confirm(const HttpRequest& request, bool refused, bool withCode) {
    const QJsonObject body = request.json();
    const qint64 userId = qint64(body.value("userId").toDouble());
    const TestSignInAccount* account = accountWithId(userId);
    // The account check must stand before the code comparison, which dereferences the pointer.
    const bool accepted = !refused && account && m_awaitingConfirmation.contains(userId) &&
                          (withCode ? body.value("confirmationCode").toString() == account->confirmationCode
                                    : account->maySkipConfirmation);
    if (!accepted) {
        const QString message = refused    ? QStringLiteral("Bestätigung abgelehnt")
                                : withCode ? QStringLiteral("Code ungültig")
                                           : QStringLiteral("Bestätigung erforderlich");
        return HttpReply::json(401, tokenAnswer(false, {}, message, ""));
    }
    // Removed on success only, so a second confirmation needs a new login while a mistyped code
    // can be tried again.
    m_awaitingConfirmation.remove(userId);
    QString installationId = body.value("applicationInstallationId").toString();
    if (installationId.isEmpty())
        installationId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return HttpReply::json(200, tokenAnswer(true, issueTokens(account->username), "", installationId));
}

HttpReply TestSignInServer::refresh(const HttpRequest& request, bool refused) {
    const QJsonObject body = request.json();
    const QString refreshToken = body.value("refreshToken").toString();
    const auto owner = m_refreshTokens.constFind(refreshToken);
    // Expiry is ignored, as clients usually refresh because the access token ran out. The
    // signature still counts: after setSigningKey() with another key, older pairs can no longer be
    // refreshed.
    const std::optional<QJsonObject> claims = verifyAccessToken(body.value("accessToken").toString(), false);
    // The end check has to precede the comparison that dereferences owner.
    if (refused || owner == m_refreshTokens.constEnd() || !claims ||
        claims->value("sub").toString() != *owner)
        return HttpReply::json(401, tokenAnswer(false, {}, "Refresh-Token ungültig", ""));
    // Copied before the removal below, which invalidates the iterator.
    const QString username = *owner;
    m_refreshTokens.remove(refreshToken);
    return HttpReply::json(200, tokenAnswer(true, issueTokens(username), "", ""));
}

HttpReply TestSignInServer::catalogue(const HttpRequest& request, bool refused,
                                      const QJsonArray& data) const {
    const QByteArray authorization = request.header("authorization");
    const bool bearer = authorization.startsWith("Bearer ");
    // Skips the 7 characters of "Bearer ", matched case-sensitively. Expiry is checked here,
    // unlike in refresh(), so an expired token gets 401.
    if (refused || !bearer || !verifyAccessToken(QString::fromLatin1(authorization.mid(7))))
        return HttpReply::json(401, QJsonObject{{"message", "Nicht autorisiert"}});
    return HttpReply::json(200, QJsonObject{{"data", data}});
}

} // namespace orv::test
