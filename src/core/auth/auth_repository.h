#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

#include "core/auth/auth_dto.h"
#include "core/auth/auth_http_client.h"
#include "core/auth/auth_token_keys.h"
#include "core/auth/login_dto.h"
#include "core/auth/token_source.h"
#include "core/config/app_config.h"
#include "core/config/app_environment.h"
#include "core/scope/provider.h"
#include "core/system/secure_storage.h"
#include "core/time/app_clock.h"

namespace orv {

// What the sign-in client needs besides its store.
struct AuthRepositorySettings {
    AuthServerEndpoint endpoint;
    // Chooses the store keys of the tokens.
    AppEnvironment track = AppEnvironment::stable;
    // Sent with every sign-in request.
    QString appVersion;
    QString appName;
    QString clientTypeName;
    // Judges token expiry; null: the process-wide clock.
    const AppClock* clock = nullptr;

    static AuthRepositorySettings fromConfig(const AppConfig& config, AppEnvironment track);
};

// The client of the sign-in server and the keeper of the user's tokens:
// sign-in with user name and password, confirmation by code (or without
// one for the review account), token refresh, and valid access tokens for
// the gateway. Tokens and the installation id live in the session store.
//
// Every asynchronous operation delivers later on the UI thread, exactly
// once while its context lives, also when the repository is destroyed
// with the request in flight. Failures arrive as values.
class AuthRepository : public QObject, public TokenSource {
    Q_OBJECT

public:
    static constexpr const char* loginPath = "/api/Auth/login";
    static constexpr const char* confirmationPath = "/api/Auth/loginconfirmation";
    static constexpr const char* bypassPath = "/api/Auth/loginconfirmationbypassed";
    static constexpr const char* refreshPath = "/api/Auth/refresh-token";
    // A token closer than this to its expiry is refreshed before use.
    static constexpr std::chrono::seconds expiryMargin{30};
    // After a refresh that failed (no answer, a server error, an answer that
    // cannot be read) the next one waits this long, doubling with every
    // further failure up to the longest wait; a new pair ends the wait.
    static constexpr std::chrono::seconds refreshRetryFirstWait{2};
    static constexpr std::chrono::seconds refreshRetryLongestWait{60};

    // Whether a status of the refresh endpoint refuses the refresh token, as
    // opposed to a server that fails or is busy and may answer later: every
    // 4xx but 408 and 429.
    static bool isRefusal(int httpStatus);

    AuthRepository(std::unique_ptr<SecureStorage> store, AuthRepositorySettings settings,
                   QObject* parent = nullptr);
    ~AuthRepository() override;

    // The server's answer, or on failure a record with isSuccess false and
    // the reason as message; never throws, never "none".
    void login(const QString& username, const QString& password, QObject* context, Callback<LoginDto> done);
    // On success the tokens and the installation id are stored before done
    // runs. None when the server's answer is unusable.
    void confirmLogin(const QString& code, qint64 userId, QObject* context,
                      Callback<std::optional<AuthDto>> done);
    void loginConfirmationBypassed(qint64 userId, QObject* context, Callback<std::optional<AuthDto>> done);

    // True when a new token pair was stored. Callers that ask while a
    // refresh runs share it: one request, one answer for all. While the
    // wait after a failed refresh lasts, false without a request.
    void tryRefresh(QObject* context, Callback<bool> done) override;
    // The stored access token when it is good for expiryMargin more and the
    // server has not refused it, otherwise after a refresh. Judged when the
    // answer is due, so a token refused in between is not handed out.
    void getValidAccessToken(QObject* context, Callback<Result<QString>> done) override;
    // The token is never handed out again. When the stored one is another
    // that the server has not refused, it was renewed already: true at
    // once, without a request.
    void renewRefused(const QString& accessToken, QObject* context, Callback<bool> done) override;

    std::optional<QString> getAccessToken() override;
    std::optional<QString> getUnrefusedAccessToken() override;
    std::optional<QString> getRefreshToken();
    void saveTokens(const QString& refreshToken, const QString& accessToken);
    // Deletes both tokens; on a failure both stay stored.
    Status clearTokens();
    // Signs out: deletes both tokens; the installation id stays.
    Status logout();

    bool isExpiredSoon(const QString& token) const;
    bool isExpired(const QString& token) const;

    // Whether the wait after a failed refresh lasts: tryRefresh() asks no
    // server until it ends.
    bool isRefreshWaiting() const;
    // The user asked to try again: the wait ends without its signal, so the
    // next caller asks the server at once. The failures still count, so a
    // refresh that fails again waits longer.
    void endRefreshWait();

    const AuthTokenKeys& tokenKeys() const { return m_keys; }
    // The same server and trust, for the permission catalogues.
    AuthHttpClient& http() { return *m_http; }

signals:
    // The sign-in server refused the stored refresh token: no new pair can
    // be had with it. Emitted before those waiting for the refresh hear of it.
    void refreshRefused();
    // A refresh stored a new token pair: calls refused for the old token
    // can go through again. Emitted before those waiting hear of it.
    void tokensRenewed();
    // The wait after a failed refresh is over: the next caller asks the
    // server again. Nothing asks on its own, so a load that failed for the
    // session learns here when to try once more.
    void refreshWaitEnded();

private:
    struct RefreshWaiter {
        QPointer<QObject> context;
        Callback<bool> done;
    };

    void confirm(const char* path, const QString& code, qint64 userId, QObject* context,
                 Callback<std::optional<AuthDto>> done);
    void finishRefresh(bool stored);
    void noteFailedRefresh();
    std::chrono::seconds refreshWait() const;
    // Stores the pair (and the installation id) unless tokens were stored
    // or cleared after the request with this ticket went out.
    bool storeIfNewest(quint64 ticket, const AuthDto& answer, bool withInstallationId);
    quint64 nextTicket() { return ++m_lastTicket; }
    bool isExpiredWithMargin(const QString& token, std::chrono::seconds margin) const;

    std::unique_ptr<SecureStorage> m_store;
    AuthRepositorySettings m_settings;
    AuthTokenKeys m_keys;
    std::unique_ptr<AuthHttpClient> m_http;
    std::vector<RefreshWaiter> m_refreshWaiters;
    bool m_refreshRunning = false;
    // Failed refreshes since the last new pair, and when the last one failed.
    int m_failedRefreshes = 0;
    AppInstant m_lastRefreshFailure;
    QTimer m_refreshWaitTimer;
    // The access tokens the gateway refused: never handed out again. One
    // per refresh of this signed-in life at most.
    QSet<QString> m_refusedAccessTokens;
    quint64 m_lastTicket = 0;
    quint64 m_storedTicket = 0;
};

// The scope's sign-in client, on the session store and the configuration
// of this build's track.
extern const Provider<AuthRepository> authRepositoryProvider;

} // namespace orv
