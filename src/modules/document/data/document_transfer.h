#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QByteArray>
#include <QList>
#include <QNetworkRequest>
#include <QObject>
#include <QPair>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include "core/config/app_config.h"
#include "core/config/app_environment.h"
#include "core/utils/callback.h"

namespace orv {

class RoutedHttpClient;

// Where document bytes go, how far the server is trusted and how long a
// transfer may go without progress before it is given up.
struct DocumentTransferConfig {
    static constexpr std::chrono::milliseconds defaultStallTimeout{60000};

    // The REST server, without a trailing slash; ticket endpoints follow it.
    QString restBase;
    // The track's name, sent as routing data.
    QString track;
    // CA certificates to trust; none: made by makeSslConfiguration (else
    // the system's) at the first transfer.
    std::optional<QSslConfiguration> sslConfiguration;
    std::function<QSslConfiguration()> makeSslConfiguration;
    std::chrono::milliseconds stallTimeout = defaultStallTimeout;

    // The configuration's REST server with the track's trust.
    static DocumentTransferConfig fromConfig(const AppConfig& config, AppEnvironment track);
};

// How one HTTP transfer ended: a status with its reason phrase and (for
// bodies read into memory) the body, or, when no complete answer arrived,
// the failure's text.
struct TransferAnswer {
    int status = 0;
    QByteArray reason;
    QByteArray body;
    QString failure;
    // Of a 200 answer's body written to a file with hashing asked for: its
    // SHA-256 in 64 lower-case hexadecimal characters.
    QString bodySha256;

    bool failed() const { return !failure.isEmpty(); }
    static TransferAnswer failing(QString text) {
        TransferAnswer answer;
        answer.failure = std::move(text);
        return answer;
    }
};

// What an upload sends: bytes held by the caller, or a file read as it goes.
struct TransferBody {
    QByteArray bytes;
    QString filePath; // when set, the body is this file's content
};

// Moves document bytes over HTTP: a PUT from bytes or a file, a GET into
// memory or into a file. Bodies travel in chunks; a download into a file
// goes to a hidden temporary file beside the target that is renamed over it
// once every byte has arrived, so a broken transfer leaves no file behind.
// A transfer that makes no progress for the stall time-out is aborted.
// Redirects are not followed: the bytes go only where the ticket says.
class DocumentTransfer {
public:
    DocumentTransfer(RoutedHttpClient& http, DocumentTransferConfig config);

    const DocumentTransferConfig& config() const { return m_config; }

    // Whether endpoint is a plain path on the REST server: one leading "/",
    // no backslash, no "//", no "." or ".." segment (also percent-encoded),
    // no control characters. A query after "?" is allowed.
    static bool isSafeEndpoint(const QString& endpoint);
    // Whether base may receive document bytes: https, or http to a
    // loopback host (the developer's own server).
    static bool isAllowedBase(const QString& base);
    // The REST base followed by endpoint, when both are acceptable and the
    // result keeps the base's scheme, host, port and path.
    std::optional<QUrl> urlFor(const QString& endpoint) const;

    using Headers = QList<QPair<QByteArray, QByteArray>>;

    // The answer's body is kept in memory up to maxAnswerBytes; a longer
    // one fails the transfer.
    void put(const QUrl& url, const Headers& headers, const TransferBody& body, qint64 maxAnswerBytes,
             QObject* context, Callback<TransferAnswer> done);
    // With targetPath the body of a 200 answer goes into that file (replaced
    // only when the body is complete) and the answer's body stays empty;
    // without, it comes in the answer. With hashBody the bytes written to
    // the file are hashed on a worker thread as they arrive (bodySha256).
    void get(const QUrl& url, const Headers& headers, const std::optional<QString>& targetPath, bool hashBody,
             QObject* context, Callback<TransferAnswer> done);
    // A GET into memory of at most maxBodyBytes that is aborted when
    // context goes: for bytes that only a screen still showing wants.
    void fetch(const QUrl& url, const Headers& headers, qint64 maxBodyBytes, QObject* context,
               Callback<TransferAnswer> done);

private:
    QNetworkRequest requestFor(const QUrl& url, const Headers& headers);

    RoutedHttpClient& m_http;
    DocumentTransferConfig m_config;
};

} // namespace orv
