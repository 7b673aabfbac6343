#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QObject>
#include <QString>

#include "core/scope/provider.h"

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;

namespace orv {

// The HTTP client of document transfers: every request tells the server
// which track and release it comes from. A header the caller set already
// is left as it is.
class RoutedHttpClient : public QObject {
    Q_OBJECT

public:
    // inner stays the caller's; track is the "X-Track" value and
    // appVersion the "X-Build" value (none when empty).
    RoutedHttpClient(QNetworkAccessManager& inner, QString track, QString appVersion,
                     QObject* parent = nullptr);

    // Adds "X-Track", "X-Release-Id" "102" and "X-Build", each only when
    // the request has no header of that name (in any letter case).
    static void addRoutingHeaders(QNetworkRequest& request, const QString& track, const QString& appVersion);

    // The request with this client's routing headers added, for bytes sent
    // another way than through the manager.
    QNetworkRequest routed(QNetworkRequest request) const;

    // Sends the request with the routing headers; the reply belongs to the
    // inner manager and goes with it.
    QNetworkReply* send(QNetworkRequest request, const QByteArray& verb, const QByteArray& body = {});
    QNetworkReply* send(QNetworkRequest request, const QByteArray& verb, QIODevice* body);

    QNetworkAccessManager& inner() const { return m_inner; }

private:
    QNetworkAccessManager& m_inner;
    QString m_track;
    QString m_appVersion;
};

// The scope's client for document transfers, on a network manager of its
// own that goes (aborting what is still under way) with the scope.
extern const Provider<RoutedHttpClient> httpClientProvider;

} // namespace orv
