/*
 * Puts routing headers on HTTP requests and hands them to a QNetworkAccessManager. Both send
 * overloads pass their request through routed(), which fills in its own copy by way of
 * addRoutingHeaders(). The plain client only borrows its manager; the provider at the end makes a
 * subclass that owns one as well.
 */
#include "core/repository/routed_http_client.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include "core/config/app_environment.h"
#include "core/config/app_info.h"

namespace orv {

namespace {

void setUnlessPresent(QNetworkRequest& request, const QByteArray& name, const QString& value) {
    if (!request.hasRawHeader(name))
        request.setRawHeader(name, value.toUtf8());
}

// Owns the network manager that the client sends with.
class OwningRoutedHttpClient final : public RoutedHttpClient {
public:
    // The base is built before m_manager, so *manager is read while the parameter still owns it.
    // The move changes the owner, not the manager's address, so the base's reference stays good.
    explicit OwningRoutedHttpClient(std::unique_ptr<QNetworkAccessManager> manager)
        : RoutedHttpClient(*manager, AppEnv::trackHeader(), AppInfo::getAppVersionString()),
          m_manager(std::move(manager)) {}

private:
    std::unique_ptr<QNetworkAccessManager> m_manager;
};

} // namespace

RoutedHttpClient::RoutedHttpClient(QNetworkAccessManager& inner, QString track, QString appVersion,
                                   QObject* parent)
    : QObject(parent), m_inner(inner), m_track(std::move(track)), m_appVersion(std::move(appVersion)) {}

void RoutedHttpClient::addRoutingHeaders(QNetworkRequest& request, const QString& track,
                                         const QString& appVersion) {
    setUnlessPresent(request, "X-Track", track);
    setUnlessPresent(request, "X-Release-Id", QString::fromLatin1(AppInfo::releaseId));
    // An empty version leaves "X-Build" out instead of sending it blank.
    if (!appVersion.isEmpty())
        setUnlessPresent(request, "X-Build", appVersion);
}

QNetworkRequest RoutedHttpClient::routed(QNetworkRequest request) const {
    addRoutingHeaders(request, m_track, m_appVersion);
    return request;
}

QNetworkReply* RoutedHttpClient::send(QNetworkRequest request, const QByteArray& verb,
                                      const QByteArray& body) {
    return m_inner.sendCustomRequest(routed(std::move(request)), verb, body);
}

QNetworkReply* RoutedHttpClient::send(QNetworkRequest request, const QByteArray& verb, QIODevice* body) {
    // The device is read while the transfer runs, so it must stay open and alive until the reply
    // has finished.
    return m_inner.sendCustomRequest(routed(std::move(request)), verb, body);
}

const Provider<RoutedHttpClient> httpClientProvider{
    QStringLiteral("httpClientProvider"), [](AppScope&) -> std::unique_ptr<RoutedHttpClient> {
        return std::make_unique<OwningRoutedHttpClient>(std::make_unique<QNetworkAccessManager>());
    }};

} // namespace orv
