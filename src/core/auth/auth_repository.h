#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>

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
    // refresh runs share it: one request, one answer for all.
    void tryRefresh(QObject* context, Callback<bool> done) override;
    // The stored access token when it is good for expiryMargin more and the
    // server has not refused it, otherwise after a refresh.
    void getValidAccessToken(QObject* context, Callback<Result<QString>> done) override;
    // A refused token that is no longer the stored one was renewed already:
    // true at once, without a request.
    void renewRefused(const QString& accessToken, QObject* context, Callback<bool> done) override;

    std::optional<QString> getAccessToken() override;
    std::optional<QString> getRefreshToken();
    void saveTokens(const QString& refreshToken, const QString& accessToken);
    // Deletes both tokens; on a failure both stay stored.
    Status clearTokens();
    // Signs out: deletes both tokens; the installation id stays.
    Status logout();

    bool isExpiredSoon(const QString& token) const;
    bool isExpired(const QString& token) const;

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

private:
    struct RefreshWaiter {
        QPointer<QObject> context;
        Callback<bool> done;
    };

    void confirm(const char* path, const QString& code, qint64 userId, QObject* context,
                 Callback<std::optional<AuthDto>> done);
    void finishRefresh(bool stored);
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
    // The access token the gateway refused last: not handed out again.
    QString m_refusedAccessToken;
    quint64 m_lastTicket = 0;
    quint64 m_storedTicket = 0;
};

// The scope's sign-in client, on the session store and the configuration
// of this build's track.
extern const Provider<AuthRepository> authRepositoryProvider;

} // namespace orv
