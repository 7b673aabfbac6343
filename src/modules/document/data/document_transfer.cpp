#include "modules/document/data/document_transfer.h"

#include <filesystem>
#include <limits>
#include <memory>
#include <system_error>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkReply>
#include <QTemporaryFile>
#include <QTimer>

#include "core/auth/ssl_trust.h"
#include "core/repository/routed_http_client.h"
#include "core/utils/pending_callback.h"

namespace orv {

namespace {

constexpr qint64 kChunk = 64 * 1024;
// How much of a body Qt may hold before it waits for us to read.
constexpr qint64 kReadBuffer = 1024 * 1024;

QString secondsText(std::chrono::milliseconds time) {
    return QString::number(double(time.count()) / 1000.0);
}

// One request in flight: reads the body as it comes (into memory or a
// temporary file), watches for progress and delivers the answer once. It is
// a child of its reply, so it goes with the network manager; the caller
// then gets the pending callback's fallback.
class TransferJob : public QObject {
public:
    TransferJob(QNetworkReply* reply, std::chrono::milliseconds stallTimeout, qint64 maxBodyBytes,
                std::unique_ptr<QTemporaryFile> bodyFile, QString targetPath,
                std::shared_ptr<PendingCallback<TransferAnswer>> pending, QObject* cancelWith = nullptr)
        : QObject(reply), m_reply(reply), m_stallTimeout(stallTimeout), m_maxBodyBytes(maxBodyBytes),
          m_bodyFile(std::move(bodyFile)), m_targetPath(std::move(targetPath)),
          m_pending(std::move(pending)) {
        if (cancelWith)
            connect(cancelWith, &QObject::destroyed, this, [this] { m_reply->abort(); });
        m_stallTimer.setSingleShot(true);
        connect(&m_stallTimer, &QTimer::timeout, this, [this] {
            m_stalled = true;
            m_reply->abort();
        });
        connect(reply, &QNetworkReply::uploadProgress, this, [this] { m_stallTimer.start(m_stallTimeout); });
        connect(reply, &QNetworkReply::downloadProgress, this,
                [this] { m_stallTimer.start(m_stallTimeout); });
        connect(reply, &QNetworkReply::readyRead, this, [this] { readBody(); });
        connect(reply, &QNetworkReply::finished, this, [this] { finish(); });
        m_stallTimer.start(m_stallTimeout);
    }

private:
    void readBody() {
        m_stallTimer.start(m_stallTimeout);
        const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        m_chunk.resize(kChunk);
        while (m_reply->bytesAvailable() > 0 && m_writeError.isEmpty()) {
            const qint64 read = m_reply->read(m_chunk.data(), kChunk);
            if (read <= 0)
                break;
            // Only the body of a success is the file; another answer's body
            // is not wanted.
            if (m_bodyFile && status != 200)
                continue;
            if (m_bodyFile) {
                if (m_bodyFile->write(m_chunk.constData(), read) != read)
                    m_writeError = QStringLiteral("Datei nicht schreibbar: ") + m_bodyFile->errorString();
            } else if (m_body.size() + read > m_maxBodyBytes) {
                m_writeError = QStringLiteral("Antwort zu gross (mehr als %1 Bytes)").arg(m_maxBodyBytes);
            } else {
                m_body.append(m_chunk.constData(), read);
            }
            m_received += read;
        }
        if (!m_writeError.isEmpty())
            m_reply->abort();
    }

    void finish() {
        m_stallTimer.stop();
        readBody();
        m_pending->finish(answer());
        m_reply->deleteLater();
    }

    TransferAnswer answer() {
        if (m_stalled)
            return TransferAnswer::failing(QStringLiteral("TimeoutException: keine Übertragung seit %1 s")
                                               .arg(secondsText(m_stallTimeout)));
        if (!m_writeError.isEmpty())
            return TransferAnswer::failing(m_writeError);
        TransferAnswer answer;
        answer.status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.reason = m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
        if (answer.status <= 0)
            return TransferAnswer::failing(QStringLiteral("NetworkException: ") + m_reply->errorString());
        if (answer.status != 200)
            return answer;
        // A success whose body broke off is no success.
        if (m_reply->error() != QNetworkReply::NoError)
            return TransferAnswer::failing(QStringLiteral("NetworkException: ") + m_reply->errorString());
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        // A compressed body counts its bytes before decoding.
        if (length.isValid() && m_reply->rawHeader("Content-Encoding").isEmpty() &&
            length.toLongLong() != m_received)
            return TransferAnswer::failing(QStringLiteral("NetworkException: %1 von %2 Bytes erhalten")
                                               .arg(m_received)
                                               .arg(length.toLongLong()));
        if (m_bodyFile) {
            if (QString failure = placeBodyFile(); !failure.isEmpty())
                return TransferAnswer::failing(failure);
        }
        answer.body = std::move(m_body);
        return answer;
    }

    // Renames the complete temporary file over the target.
    QString placeBodyFile() {
        if (!m_bodyFile->flush())
            return QStringLiteral("Datei nicht schreibbar: ") + m_bodyFile->errorString();
        const QString temporary = m_bodyFile->fileName();
        m_bodyFile->close();
        std::error_code error;
        std::filesystem::rename(std::filesystem::path(temporary.toStdU16String()),
                                std::filesystem::path(m_targetPath.toStdU16String()), error);
        if (error)
            return QStringLiteral("Datei nicht ersetzbar: %1: %2")
                .arg(m_targetPath, QString::fromLocal8Bit(error.message()));
        // Renamed away: nothing left for the temporary file to remove.
        m_bodyFile->setAutoRemove(false);
        return {};
    }

    QNetworkReply* m_reply;
    std::chrono::milliseconds m_stallTimeout;
    qint64 m_maxBodyBytes;
    std::unique_ptr<QTemporaryFile> m_bodyFile;
    QString m_targetPath;
    std::shared_ptr<PendingCallback<TransferAnswer>> m_pending;
    QTimer m_stallTimer;
    QByteArray m_chunk;
    QByteArray m_body;
    QString m_writeError;
    qint64 m_received = 0;
    bool m_stalled = false;
};

bool hasControlCharacter(const QString& text) {
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

std::shared_ptr<PendingCallback<TransferAnswer>> pendingOf(QObject* context, Callback<TransferAnswer> done) {
    return PendingCallback<TransferAnswer>::make(
        context, std::move(done),
        TransferAnswer::failing(QStringLiteral("AbortedException: Übertragung abgebrochen")));
}

} // namespace

DocumentTransferConfig DocumentTransferConfig::fromConfig(const AppConfig& config, AppEnvironment track) {
    DocumentTransferConfig transfer;
    transfer.restBase = config.restApiUrl;
    transfer.track = AppEnv::name(track);
    transfer.makeSslConfiguration = [config, track] { return SslTrust::clientConfiguration(config, track); };
    return transfer;
}

DocumentTransfer::DocumentTransfer(RoutedHttpClient& http, DocumentTransferConfig config)
    : m_http(http), m_config(std::move(config)) {}

bool DocumentTransfer::isSafeEndpoint(const QString& endpoint) {
    if (!endpoint.startsWith(u'/') || endpoint.startsWith(QStringLiteral("//")))
        return false;
    if (endpoint.contains(u'\\') || hasControlCharacter(endpoint) || endpoint.contains(u' '))
        return false;
    const qsizetype queryStart = endpoint.indexOf(u'?');
    const QString path = QUrl::fromPercentEncoding(endpoint.left(queryStart).toUtf8());
    if (path.contains(QStringLiteral("//")) || path.contains(u'\\') || hasControlCharacter(path) ||
        path.contains(u'#'))
        return false;
    const QStringList segments = path.split(u'/');
    return !segments.contains(QStringLiteral("..")) && !segments.contains(QStringLiteral("."));
}

bool DocumentTransfer::isAllowedBase(const QString& base) {
    const QUrl url(base, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() ||
        url.hasFragment())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https")
        return true;
    if (scheme != u"http")
        return false;
    const QString host = url.host().toLower();
    return host == u"localhost" || QHostAddress(host).isLoopback();
}

std::optional<QUrl> DocumentTransfer::urlFor(const QString& endpoint) const {
    if (!isAllowedBase(m_config.restBase) || !isSafeEndpoint(endpoint))
        return std::nullopt;
    const QUrl base(m_config.restBase, QUrl::StrictMode);
    const QUrl url(m_config.restBase + endpoint, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != base.scheme() || url.host() != base.host() ||
        url.port() != base.port() || !url.userInfo().isEmpty() || !url.path().startsWith(base.path()))
        return std::nullopt;
    return url;
}

QNetworkRequest DocumentTransfer::requestFor(const QUrl& url, const Headers& headers) {
    QNetworkRequest request(url);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    if (!m_config.sslConfiguration)
        m_config.sslConfiguration = m_config.makeSslConfiguration ? m_config.makeSslConfiguration()
                                                                  : QSslConfiguration::defaultConfiguration();
    request.setSslConfiguration(*m_config.sslConfiguration);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

void DocumentTransfer::put(const QUrl& url, const Headers& headers, const TransferBody& body,
                           qint64 maxAnswerBytes, QObject* context, Callback<TransferAnswer> done) {
    auto pending = pendingOf(context, std::move(done));
    QNetworkRequest request = requestFor(url, headers);
    // Without it the network stack would label the bytes as a form.
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
    QNetworkReply* reply = nullptr;
    if (body.filePath.isEmpty()) {
        reply = m_http.send(request, "PUT", body.bytes);
    } else {
        auto file = std::make_unique<QFile>(body.filePath);
        if (!file->open(QIODevice::ReadOnly)) {
            pending->finish(TransferAnswer::failing(
                QStringLiteral("Datei nicht lesbar: %1: %2").arg(body.filePath, file->errorString())));
            return;
        }
        request.setHeader(QNetworkRequest::ContentLengthHeader, file->size());
        reply = m_http.send(request, "PUT", file.get());
        file.release()->setParent(reply);
    }
    new TransferJob(reply, m_config.stallTimeout, maxAnswerBytes, nullptr, QString(), std::move(pending));
}

void DocumentTransfer::get(const QUrl& url, const Headers& headers, const std::optional<QString>& targetPath,
                           QObject* context, Callback<TransferAnswer> done) {
    auto pending = pendingOf(context, std::move(done));
    std::unique_ptr<QTemporaryFile> bodyFile;
    if (targetPath) {
        const QFileInfo target(*targetPath);
        // Hidden and beside the target, so the rename stays on one volume.
        bodyFile = std::make_unique<QTemporaryFile>(
            target.dir().filePath(QStringLiteral(".%1.XXXXXX.part").arg(target.fileName())));
        if (!bodyFile->open()) {
            pending->finish(TransferAnswer::failing(
                QStringLiteral("Datei nicht anlegbar: %1: %2").arg(*targetPath, bodyFile->errorString())));
            return;
        }
    }
    QNetworkReply* reply = m_http.send(requestFor(url, headers), "GET");
    reply->setReadBufferSize(kReadBuffer);
    new TransferJob(reply, m_config.stallTimeout, std::numeric_limits<qint64>::max(), std::move(bodyFile),
                    targetPath.value_or(QString()), std::move(pending));
}

void DocumentTransfer::fetch(const QUrl& url, const Headers& headers, qint64 maxBodyBytes, QObject* context,
                             Callback<TransferAnswer> done) {
    auto pending = pendingOf(context, std::move(done));
    QNetworkReply* reply = m_http.send(requestFor(url, headers), "GET");
    reply->setReadBufferSize(kReadBuffer);
    new TransferJob(reply, m_config.stallTimeout, maxBodyBytes, nullptr, QString(), std::move(pending),
                    context);
}

} // namespace orv
