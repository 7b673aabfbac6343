#include "modules/document/data/document_transfer.h"

#include <deque>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <system_error>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QThreadPool>
#include <QTimer>

#include "core/auth/ssl_trust.h"
#include "core/repository/routed_http_client.h"
#include "core/utils/pending_callback.h"
#include "core/utils/sha256.h"
#include "core/utils/url_rules.h"

namespace orv {

namespace {

constexpr qint64 kChunk = 64 * 1024;
// How much of a body Qt may hold before it waits for us to read.
constexpr qint64 kReadBuffer = 1024 * 1024;
// A file upload reads this much at a time and tops the socket up while
// less than the high-water mark waits to be sent.
constexpr qint64 kUploadChunk = 256 * 1024;
constexpr qint64 kUploadHighWater = 4 * kUploadChunk;
// The longest status line and header block an upload's answer may have.
constexpr qint64 kMaxAnswerHead = 64 * 1024;
// A body that is hashed goes to the hash in blocks of this size; while
// this many bytes wait for it, the download pauses.
constexpr qint64 kHashBlock = 1024 * 1024;
constexpr qint64 kHashBacklog = 8 * kHashBlock;

QString secondsText(std::chrono::milliseconds time) {
    return QString::number(double(time.count()) / 1000.0);
}

QString tooLargeText(qint64 maxBytes) {
    return QStringLiteral("Antwort zu gross (mehr als %1 Bytes)").arg(maxBytes);
}

// Hashes a body on a worker thread as its blocks arrive, in order, so
// that the UI thread only hands them over. Answers go to the owner's
// thread while the owner lives.
class BackgroundHash {
public:
    explicit BackgroundHash(QObject* owner) : m_owner(owner), m_state(std::make_shared<State>()) {}

    void add(QByteArray block) {
        bool start = false;
        {
            const std::lock_guard<std::mutex> guard(m_state->mutex);
            m_state->waiting += block.size();
            m_state->blocks.push_back(std::move(block));
            start = !std::exchange(m_state->draining, true);
        }
        if (start)
            drain();
    }

    // A block the hash is done with, to be filled again (fresh memory for
    // every block costs the reader page faults); empty when there is none.
    QByteArray spareBlock() {
        const std::lock_guard<std::mutex> guard(m_state->mutex);
        if (m_state->spare.empty())
            return {};
        QByteArray block = std::move(m_state->spare.back());
        m_state->spare.pop_back();
        return block;
    }

    // True while a full backlog waits: resume is then called once half of
    // it is hashed.
    bool pauseIfFull(std::function<void()> resume) {
        const std::lock_guard<std::mutex> guard(m_state->mutex);
        if (m_state->waiting < kHashBacklog)
            return false;
        m_state->resume = std::move(resume);
        return true;
    }

    // The hash of every block added; nothing may be added after.
    void finish(std::function<void(QString)> done) {
        bool start = false;
        {
            const std::lock_guard<std::mutex> guard(m_state->mutex);
            m_state->done = std::move(done);
            start = !std::exchange(m_state->draining, true);
        }
        if (start)
            drain();
    }

private:
    struct State {
        std::mutex mutex;
        std::deque<QByteArray> blocks;
        std::vector<QByteArray> spare;
        qint64 waiting = 0;
        // A worker is hashing; only it touches hash.
        bool draining = false;
        std::function<void()> resume;
        std::function<void(QString)> done;
        Sha256 hash;
    };

    void drain() {
        QThreadPool::globalInstance()->start([state = m_state, owner = m_owner] {
            while (true) {
                QByteArray block;
                std::function<void(QString)> done;
                {
                    const std::lock_guard<std::mutex> guard(state->mutex);
                    if (state->blocks.empty()) {
                        state->draining = false;
                        done = std::exchange(state->done, nullptr);
                        if (!done)
                            return;
                    } else {
                        block = std::move(state->blocks.front());
                        state->blocks.pop_front();
                    }
                }
                if (done) {
                    postToUi(owner, [done = std::move(done), hex = state->hash.hexResult()] { done(hex); });
                    return;
                }
                state->hash.addData(block);
                std::function<void()> resume;
                {
                    const std::lock_guard<std::mutex> guard(state->mutex);
                    state->waiting -= block.size();
                    if (state->spare.size() < 2)
                        state->spare.push_back(std::move(block));
                    if (state->waiting <= kHashBacklog / 2)
                        resume = std::exchange(state->resume, nullptr);
                }
                if (resume)
                    postToUi(owner, std::move(resume));
            }
        });
    }

    QPointer<QObject> m_owner;
    std::shared_ptr<State> m_state;
};

// One request in flight: reads the body as it comes (into memory or a
// temporary file), watches for progress and delivers the answer once. It is
// a child of its reply, so it goes with the network manager; the caller
// then gets the pending callback's fallback.
class TransferJob : public QObject {
public:
    TransferJob(QNetworkReply* reply, std::chrono::milliseconds stallTimeout, qint64 maxBodyBytes,
                std::unique_ptr<QTemporaryFile> bodyFile, QString targetPath,
                std::shared_ptr<PendingCallback<TransferAnswer>> pending, QObject* cancelWith = nullptr,
                bool hashBody = false)
        : QObject(reply), m_reply(reply), m_stallTimeout(stallTimeout), m_maxBodyBytes(maxBodyBytes),
          m_bodyFile(std::move(bodyFile)), m_targetPath(std::move(targetPath)),
          m_pending(std::move(pending)) {
        if (hashBody && m_bodyFile)
            m_hash.emplace(this);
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
        if (m_finishing)
            return;
        m_stallTimer.start(m_stallTimeout);
        takeBody();
    }

    // Reads what the reply holds. A hash that falls behind holds the
    // download back (the reply's buffer fills and the socket waits) until it
    // caught up, so the body never piles up in memory; the rest of a
    // finished reply is read at once.
    void takeBody() {
        const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        while (m_reply->bytesAvailable() > 0 && m_writeError.isEmpty()) {
            if (m_hash && !m_finishing && m_hash->pauseIfFull([this] { readBody(); }))
                return;
            // Hashed bytes are read straight into the block the hash gets.
            char* into = nullptr;
            qint64 room = kChunk;
            if (m_hash) {
                if (m_block.isEmpty()) {
                    m_block = m_hash->spareBlock();
                    m_block.resize(kHashBlock);
                }
                into = m_block.data() + m_blockUsed;
                room = kHashBlock - m_blockUsed;
            } else {
                m_chunk.resize(kChunk);
                into = m_chunk.data();
            }
            const qint64 read = m_reply->read(into, room);
            if (read <= 0)
                break;
            // Only the body of a success is the file; another answer's body
            // is not wanted.
            if (m_bodyFile && status != 200)
                continue;
            if (m_bodyFile) {
                if (m_bodyFile->write(into, read) != read)
                    m_writeError = QStringLiteral("Datei nicht schreibbar: ") + m_bodyFile->errorString();
                else if (m_hash && (m_blockUsed += read) == kHashBlock)
                    handOverBlock();
            } else if (m_body.size() + read > m_maxBodyBytes) {
                m_writeError = tooLargeText(m_maxBodyBytes);
            } else {
                m_body.append(into, read);
            }
            m_received += read;
        }
        if (!m_writeError.isEmpty())
            m_reply->abort();
    }

    void handOverBlock() {
        if (m_blockUsed == 0)
            return;
        m_block.resize(m_blockUsed);
        m_hash->add(std::exchange(m_block, QByteArray()));
        m_blockUsed = 0;
    }

    void finish() {
        m_stallTimer.stop();
        m_finishing = true;
        takeBody();
        TransferAnswer result = answer();
        if (!m_hash || result.failed() || result.status != 200)
            return deliver(std::move(result));
        handOverBlock();
        m_hash->finish([this, result = std::move(result)](QString hex) mutable {
            result.bodySha256 = std::move(hex);
            deliver(std::move(result));
        });
    }

    void deliver(TransferAnswer result) {
        m_pending->finish(std::move(result));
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
    bool m_finishing = false;
    std::optional<BackgroundHash> m_hash;
    // The block being filled for the hash, and how much of it is body.
    QByteArray m_block;
    qint64 m_blockUsed = 0;
};

// A PUT of a file on a connection of its own. The network manager hands an
// upload body from the caller's thread to its network thread 16 KB at a
// time, each piece a round trip between the two threads, which holds a large
// file to a fraction of what the connection carries; here the file goes to
// the socket in large pieces as fast as the socket takes them. One request
// with "Connection: close"; the answer's body comes by its length, chunked
// or up to the close. A child of the HTTP client, so it goes with it; the
// caller then gets the pending callback's fallback.
class FilePutJob : public QObject {
public:
    FilePutJob(const QNetworkRequest& request, std::unique_ptr<QFile> file, qint64 maxAnswerBytes,
               std::chrono::milliseconds stallTimeout,
               std::shared_ptr<PendingCallback<TransferAnswer>> pending, QObject* parent)
        : QObject(parent), m_file(std::move(file)), m_remaining(m_file->size()),
          m_maxAnswerBytes(maxAnswerBytes), m_stallTimeout(stallTimeout), m_pending(std::move(pending)) {
        const QUrl url = request.url();
        m_head = "PUT " + target(url) + " HTTP/1.1\r\nHost: " + url.authority(QUrl::FullyEncoded).toUtf8() +
                 "\r\n";
        for (const QByteArray& name : request.rawHeaderList())
            m_head += name + ": " + request.rawHeader(name) + "\r\n";
        m_head += "Content-Length: " + QByteArray::number(m_remaining) + "\r\nConnection: close\r\n\r\n";

        m_stallTimer.setSingleShot(true);
        connect(&m_stallTimer, &QTimer::timeout, this, [this] {
            fail(QStringLiteral("TimeoutException: keine Übertragung seit %1 s")
                     .arg(secondsText(m_stallTimeout)));
        });
        if (url.scheme().compare(u"https", Qt::CaseInsensitive) == 0) {
            auto* ssl = new QSslSocket(this);
            ssl->setSslConfiguration(request.sslConfiguration());
            connect(ssl, &QSslSocket::encrypted, this, &FilePutJob::sendHead);
            // Encrypted bytes leave after the plain ones were counted.
            connect(ssl, &QSslSocket::encryptedBytesWritten, this, &FilePutJob::onWritten);
            m_socket = ssl;
            ssl->connectToHostEncrypted(url.host(), quint16(url.port(443)));
        } else {
            m_socket = new QTcpSocket(this);
            connect(m_socket, &QTcpSocket::connected, this, &FilePutJob::sendHead);
            m_socket->connectToHost(url.host(), quint16(url.port(80)));
        }
        connect(m_socket, &QIODevice::bytesWritten, this, &FilePutJob::onWritten);
        connect(m_socket, &QIODevice::readyRead, this, &FilePutJob::readAnswer);
        connect(m_socket, &QAbstractSocket::errorOccurred, this, &FilePutJob::onClosed);
        connect(m_socket, &QAbstractSocket::disconnected, this, &FilePutJob::onClosed);
        m_stallTimer.start(m_stallTimeout);
    }

private:
    enum class BodyBy { length, chunks, close };

    static QByteArray target(const QUrl& url) {
        QByteArray path = url.path(QUrl::FullyEncoded).toUtf8();
        if (path.isEmpty())
            path = "/";
        if (url.hasQuery())
            path += '?' + url.query(QUrl::FullyEncoded).toUtf8();
        return path;
    }

    qint64 queued() const {
        const auto* ssl = qobject_cast<const QSslSocket*>(m_socket);
        return m_socket->bytesToWrite() + (ssl ? ssl->encryptedBytesToWrite() : 0);
    }

    void sendHead() {
        m_socket->write(std::exchange(m_head, {}));
        m_sending = true;
        pump();
    }

    void onWritten() {
        m_stallTimer.start(m_stallTimeout);
        pump();
    }

    void pump() {
        if (!m_sending || m_done)
            return;
        m_chunk.resize(kUploadChunk);
        while (m_remaining > 0 && queued() < kUploadHighWater) {
            const qint64 read = m_file->read(m_chunk.data(), std::min(m_remaining, kUploadChunk));
            if (read <= 0)
                return fail(QStringLiteral("Datei nicht lesbar: %1: %2")
                                .arg(m_file->fileName(), m_file->errorString()));
            m_socket->write(m_chunk.constData(), read);
            m_remaining -= read;
        }
    }

    void readAnswer() {
        if (m_done)
            return;
        m_stallTimer.start(m_stallTimeout);
        m_answer += m_socket->readAll();
        while (!m_headDone) {
            const qsizetype end = m_answer.indexOf("\r\n\r\n");
            if (end < 0) {
                if (m_answer.size() > kMaxAnswerHead)
                    fail(QStringLiteral("NetworkException: Antwortkopf zu lang"));
                return;
            }
            const QList<QByteArray> lines = m_answer.left(end).split('\n');
            m_answer.remove(0, end + 4);
            const QList<QByteArray> status = lines.value(0).trimmed().split(' ');
            bool ok = false;
            const int code = status.value(1).toInt(&ok);
            if (!status.value(0).startsWith("HTTP/") || !ok)
                return fail(QStringLiteral("NetworkException: keine HTTP-Antwort"));
            if (code >= 100 && code < 200)
                continue; // an interim answer ("100 Continue"): the real one follows
            m_result.status = code;
            m_result.reason = lines.value(0).trimmed().split(' ').mid(2).join(' ');
            m_bodyBy = BodyBy::close;
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines[i].trimmed();
                const qsizetype colon = line.indexOf(':');
                const QByteArray name = line.left(colon).trimmed().toLower();
                const QByteArray value = line.mid(colon + 1).trimmed();
                if (colon <= 0)
                    continue;
                if (name == "transfer-encoding" && value.toLower().contains("chunked")) {
                    m_bodyBy = BodyBy::chunks;
                } else if (name == "content-length" && m_bodyBy != BodyBy::chunks) {
                    m_bodyBy = BodyBy::length;
                    m_length = value.toLongLong(&ok);
                    if (!ok || m_length < 0)
                        return fail(QStringLiteral("NetworkException: ungültige Content-Length"));
                }
            }
            m_headDone = true;
        }
        readBody(false);
    }

    // Takes what the body has so far; closed: the connection has ended.
    void readBody(bool closed) {
        switch (m_bodyBy) {
        case BodyBy::length:
            if (m_length > m_maxAnswerBytes)
                return fail(tooLargeText(m_maxAnswerBytes));
            if (m_answer.size() >= m_length)
                return succeed(m_answer.left(m_length));
            break;
        case BodyBy::close:
            if (m_answer.size() > m_maxAnswerBytes)
                return fail(tooLargeText(m_maxAnswerBytes));
            if (closed)
                return succeed(m_answer);
            break;
        case BodyBy::chunks:
            if (std::optional<QByteArray> body = unchunked())
                return succeed(*body);
            if (m_answer.size() > m_maxAnswerBytes + kMaxAnswerHead)
                return fail(tooLargeText(m_maxAnswerBytes));
            break;
        }
        if (closed)
            fail(QStringLiteral("NetworkException: Antwort unvollständig"));
    }

    // The whole body of a chunked answer; nothing while it is incomplete.
    std::optional<QByteArray> unchunked() const {
        QByteArray body;
        qsizetype at = 0;
        while (true) {
            const qsizetype lineEnd = m_answer.indexOf("\r\n", at);
            if (lineEnd < 0)
                return std::nullopt;
            // The size, in hex, may carry extensions after ";".
            const QByteArray sizeText = m_answer.mid(at, lineEnd - at).split(';').value(0).trimmed();
            bool ok = false;
            const qint64 size = sizeText.toLongLong(&ok, 16);
            if (!ok || size < 0)
                return std::nullopt;
            if (size == 0)
                return m_answer.indexOf("\r\n\r\n", lineEnd) >= 0 ? std::optional(body) : std::nullopt;
            if (m_answer.size() < lineEnd + 2 + size + 2)
                return std::nullopt;
            body += m_answer.mid(lineEnd + 2, size);
            at = lineEnd + 2 + size + 2;
        }
    }

    void onClosed() {
        if (m_done)
            return;
        // What arrived before the close still counts.
        m_answer += m_socket->readAll();
        if (m_headDone) {
            readBody(true);
            return;
        }
        readAnswer();
        if (m_done)
            return;
        if (m_headDone)
            readBody(true);
        else
            fail(QStringLiteral("NetworkException: ") + m_socket->errorString());
    }

    void succeed(QByteArray body) {
        m_result.body = std::move(body);
        end(std::move(m_result));
    }

    void fail(const QString& text) { end(TransferAnswer::failing(text)); }

    void end(TransferAnswer answer) {
        if (m_done)
            return;
        m_done = true;
        m_stallTimer.stop();
        // An answer may come before the whole body went (a refusal): the
        // rest is not sent.
        m_socket->abort();
        m_pending->finish(std::move(answer));
        deleteLater();
    }

    std::unique_ptr<QFile> m_file;
    qint64 m_remaining;
    qint64 m_maxAnswerBytes;
    std::chrono::milliseconds m_stallTimeout;
    std::shared_ptr<PendingCallback<TransferAnswer>> m_pending;
    QAbstractSocket* m_socket = nullptr;
    QTimer m_stallTimer;
    QByteArray m_head;
    QByteArray m_chunk;
    QByteArray m_answer;
    TransferAnswer m_result;
    BodyBy m_bodyBy = BodyBy::close;
    qint64 m_length = 0;
    bool m_sending = false;
    bool m_headDone = false;
    bool m_done = false;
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
    // A base names only the server: no user, query or fragment to carry on.
    if (!url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return false;
    return UrlRules::isHttpsOrLoopback(url);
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
        if (!file->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            pending->finish(TransferAnswer::failing(
                QStringLiteral("Datei nicht lesbar: %1: %2").arg(body.filePath, file->errorString())));
            return;
        }
        new FilePutJob(m_http.routed(request), std::move(file), maxAnswerBytes, m_config.stallTimeout,
                       std::move(pending), &m_http);
        return;
    }
    new TransferJob(reply, m_config.stallTimeout, maxAnswerBytes, nullptr, QString(), std::move(pending));
}

void DocumentTransfer::get(const QUrl& url, const Headers& headers, const std::optional<QString>& targetPath,
                           bool hashBody, QObject* context, Callback<TransferAnswer> done) {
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
                    targetPath.value_or(QString()), std::move(pending), nullptr, hashBody);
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
