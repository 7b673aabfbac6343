/*
 * Sends JSON requests to the sign-in server and turns each outcome into one AuthHttpAnswer.
 * postJson and getJson both go through send, which checks the URL, starts the reply and a timeout
 * timer, and files the caller's callback in m_pending under the reply. finish takes that entry out
 * again and delivers the answer; whoever removes the entry owes the callback, which keeps it to
 * one call.
 */
#include "core/auth/auth_http_client.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include "core/auth/ssl_trust.h"
#include "core/utils/url_rules.h"

namespace orv {

AuthServerEndpoint AuthServerEndpoint::fromConfig(const AppConfig& config, AppEnvironment track) {
    AuthServerEndpoint endpoint;
    endpoint.baseUrl = config.authApiUrl;
    // Captures config by value, because the function runs at the first request, when the caller's
    // reference may be gone.
    endpoint.makeSslConfiguration = [config, track] { return SslTrust::clientConfiguration(config, track); };
    return endpoint;
}

AuthHttpClient::AuthHttpClient(AuthServerEndpoint endpoint, QObject* parent)
    : QObject(parent), m_endpoint(std::move(endpoint)) {}

AuthHttpClient::~AuthHttpClient() {
    // Emptied first and disconnected below, so the finished signal that abort() raises cannot
    // reach finish() and answer a request twice.
    const auto pending = std::exchange(m_pending, {});
    for (auto it = pending.begin(); it != pending.end(); ++it) {
        QNetworkReply* reply = it.key();
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        delete reply;
        deliver<AuthHttpAnswer>(
            it->context, it->done,
            AuthHttpAnswer::failure(QStringLiteral("AbortedException: Anfrage abgebrochen")));
    }
}

bool AuthHttpClient::isAllowedUrl(const QUrl& url) {
    return UrlRules::isHttpsOrLoopback(url);
}

void AuthHttpClient::postJson(const QString& path, const QByteArray& body, QObject* context,
                              Callback<AuthHttpAnswer> done) {
    send("POST", path, body, QString(), context, std::move(done));
}

void AuthHttpClient::getJson(const QString& path, const QString& bearerToken, QObject* context,
                             Callback<AuthHttpAnswer> done) {
    send("GET", path, QByteArray(), bearerToken, context, std::move(done));
}

void AuthHttpClient::send(const QByteArray& verb, const QString& path, const QByteArray& body,
                          const QString& bearerToken, QObject* context, Callback<AuthHttpAnswer> done) {
    const QUrl url(urlFor(path));
    // A refused URL is still answered through deliver, but nothing is sent and m_pending gets no
    // entry.
    if (!isAllowedUrl(url)) {
        deliver<AuthHttpAnswer>(
            context, std::move(done),
            AuthHttpAnswer::failure(
                QStringLiteral("InsecureUrlException: Anmeldung nur über https erlaubt: ") +
                url.toString(QUrl::RemoveUserInfo)));
        return;
    }

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (!bearerToken.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + bearerToken.toUtf8());
    // Made once and kept in the endpoint, so later requests reuse the same configuration.
    if (!m_endpoint.sslConfiguration)
        m_endpoint.sslConfiguration = m_endpoint.makeSslConfiguration
                                          ? m_endpoint.makeSslConfiguration()
                                          : QSslConfiguration::defaultConfiguration();
    request.setSslConfiguration(*m_endpoint.sslConfiguration);
    // A redirect could carry the password digest to another host; the
    // server's answer is taken as it is.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    QNetworkReply* reply = verb == "POST" ? m_network.post(request, body) : m_network.get(request);
    m_pending.insert(reply, Pending{context, std::move(done)});

    // Child of the reply, so it goes when the reply is deleted.
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, reply] {
        auto it = m_pending.find(reply);
        if (it == m_pending.end())
            return;
        // Must be set before abort(), which emits finished synchronously: finish() reads the flag
        // and erases the entry, leaving this iterator invalid.
        it->timedOut = true;
        reply->abort(); // finishes the reply at once
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finish(reply); });
    timer->start(m_endpoint.timeout);
}

void AuthHttpClient::finish(QNetworkReply* reply) {
    auto it = m_pending.find(reply);
    if (it == m_pending.end())
        return;
    const Pending pending = *it;
    m_pending.erase(it);
    reply->deleteLater();

    AuthHttpAnswer answer;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Tested before the status, so a reply cut off halfway through its body counts as a timeout.
    // With the default 20000 ms the text says 20 s.
    if (pending.timedOut) {
        answer.exception = QStringLiteral("TimeoutException: Keine Antwort nach %1 s")
                               .arg(double(m_endpoint.timeout.count()) / 1000.0);
    } else if (status > 0) {
        answer.status = status;
        answer.body = reply->readAll();
    } else {
        answer.exception = QStringLiteral("NetworkException: ") + reply->errorString();
    }
    deliver<AuthHttpAnswer>(pending.context, pending.done, std::move(answer));
}

} // namespace orv
