#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QHash>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include "core/config/app_config.h"
#include "core/config/app_environment.h"
#include "core/utils/callback.h"

class QNetworkReply;
class QTimer;

namespace orv {

// Where the sign-in server is and how far it is trusted.
struct AuthServerEndpoint {
    static constexpr std::chrono::milliseconds defaultTimeout{20000};

    // Scheme and host (and port), no trailing slash; paths are appended.
    QString baseUrl;
    // CA certificates to trust; verification always stays on. None: made by
    // makeSslConfiguration (else the system's) at the first request, so
    // the TLS backend loads then and not while the first screen is built.
    std::optional<QSslConfiguration> sslConfiguration;
    std::function<QSslConfiguration()> makeSslConfiguration;
    // Every request gives up after this long, so a server that never
    // answers cannot hold up everything that waits for a token.
    std::chrono::milliseconds timeout = defaultTimeout;

    // The configuration's sign-in server with the track's trust (the extra
    // CA on the dev track only).
    static AuthServerEndpoint fromConfig(const AppConfig& config, AppEnvironment track);
};

// The outcome of one request: a status with its body, or, when no status
// arrived, the failure as "<kind>: <text>" (TimeoutException,
// NetworkException, InsecureUrlException, AbortedException).
struct AuthHttpAnswer {
    int status = 0;
    QByteArray body;
    QString exception;

    bool failed() const { return !exception.isEmpty(); }
    static AuthHttpAnswer failure(QString exception) {
        AuthHttpAnswer answer;
        answer.exception = std::move(exception);
        return answer;
    }
};

// JSON over HTTPS to the sign-in server. Redirects are not followed, and a
// URL that is not https is refused unless its host is the loopback one.
class AuthHttpClient : public QObject {
    Q_OBJECT

public:
    explicit AuthHttpClient(AuthServerEndpoint endpoint, QObject* parent = nullptr);
    // Requests in flight end with an AbortedException answer.
    ~AuthHttpClient() override;

    const AuthServerEndpoint& endpoint() const { return m_endpoint; }
    QString urlFor(const QString& path) const { return m_endpoint.baseUrl + path; }

    // POST of a JSON body. done runs later on the UI thread, exactly once
    // while context lives.
    void postJson(const QString& path, const QByteArray& body, QObject* context,
                  Callback<AuthHttpAnswer> done);
    // GET with "Authorization: Bearer <token>".
    void getJson(const QString& path, const QString& bearerToken, QObject* context,
                 Callback<AuthHttpAnswer> done);

    // https anywhere; plain http only to localhost or a loopback address.
    static bool isAllowedUrl(const QUrl& url);

    int requestsInFlight() const { return int(m_pending.size()); }

private:
    struct Pending {
        QPointer<QObject> context;
        Callback<AuthHttpAnswer> done;
        bool timedOut = false;
    };

    void send(const QByteArray& verb, const QString& path, const QByteArray& body, const QString& bearerToken,
              QObject* context, Callback<AuthHttpAnswer> done);
    void finish(QNetworkReply* reply);

    AuthServerEndpoint m_endpoint;
    QNetworkAccessManager m_network;
    QHash<QNetworkReply*, Pending> m_pending;
};

} // namespace orv
