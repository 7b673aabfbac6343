/*
 * Runs a small HTTP/1.1 server on the loopback interface for tests, over TLS when it is given a
 * certificate. onReadyRead() gathers a request in the connection's buffer, or passes the body of a
 * streamed route to readStreamedBody(), which writes it to a temporary file. Both paths end in
 * handle(), which records the request and picks a queued reply, a route's handler or a 404; send()
 * then writes the reply and closes the connection. State per socket lives in m_connections and
 * goes when the socket disconnects, so late steps look it up again. Qt signals drive all of this,
 * so the event loop has to run.
 */
#include "support/test_http_server.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QTimer>

namespace orv::test {

namespace {

// Bodies move in chunks of this size, and a file reply tops up the socket
// only while less than the high-water mark waits to be sent.
constexpr qint64 kChunk = 64 * 1024;
// 4 * 65536 = 262144 bytes. A chunk is added only below this mark, so a file reply keeps less than
// 320 KiB waiting in the socket however large the file is.
constexpr qint64 kHighWater = 4 * kChunk;

} // namespace

// What one connection is in the middle of.
struct TestHttpServer::Connection {
    QByteArray buffer; // the request so far, until its header is complete
    // A streamed body: the request it belongs to, the file it goes to and
    // how many bytes are still to come.
    std::optional<HttpRequest> streamed;
    // Owns the file on disk: resetting this, or erasing the connection, removes it unless a
    // handler has moved it away.
    std::unique_ptr<QTemporaryFile> bodyFile;
    qint64 bodyRemaining = 0;
    // A reply body sent from a file, and how many of its bytes still go out.
    std::unique_ptr<QFile> replyFile;
    // Starts at the count that send() decides to let out, which can be less than the file's size.
    qint64 replyRemaining = 0;
    bool answered = false; // what the client still sends is ignored
    QByteArray chunk;      // one buffer for every chunk of a streamed body
};

// The number is sent separately from the phrase, so a status missing here still reaches the
// client, with "Unknown" behind it.
QByteArray httpReasonPhrase(int status) {
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 202:
        return "Accepted";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 410:
        return "Gone";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 415:
        return "Unsupported Media Type";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return "Unknown";
    }
}

// Gives an empty object when the body is not valid JSON or holds something other than an object.
// The body of a streamed request is in its file, so this is empty there too.
QJsonObject HttpRequest::json() const {
    return QJsonDocument::fromJson(body).object();
}

HttpReply HttpReply::json(int status, const QJsonObject& body) {
    HttpReply r;
    r.status = status;
    r.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return r;
}

HttpReply HttpReply::text(int status, QByteArray body) {
    HttpReply r;
    r.status = status;
    r.body = std::move(body);
    r.contentType = "text/plain";
    return r;
}

// Only the path is kept. send() opens the file when the reply goes out, so a file that cannot be
// opened shows up then, as a 500.
HttpReply HttpReply::file(const QString& path, QByteArray contentType) {
    HttpReply r;
    r.bodyFile = path;
    r.contentType = std::move(contentType);
    return r;
}

TestHttpServer::TestHttpServer(const TestCertificate* certificate, QObject* parent)
    : QObject(parent), m_certificate(certificate) {
    if (m_certificate) {
        auto* ssl = new QSslServer;
        ssl->setSslConfiguration(m_certificate->serverConfiguration());
        m_server.reset(ssl);
    } else {
        m_server = std::make_unique<QTcpServer>();
    }
    // QSslServer queues a socket only once its handshake is done, and this signal reports the
    // queueing; newConnection could come before there is a socket to take.
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, &TestHttpServer::onNewConnection);
}

TestHttpServer::~TestHttpServer() {
    m_server->close();
}

// Port 0 lets the system choose a free one; port() and baseUrl() give the real number only after
// this has succeeded.
bool TestHttpServer::listen(quint16 port) {
    return m_server->listen(QHostAddress::LocalHost, port);
}

void TestHttpServer::close() {
    m_server->close();
    // The sockets are copied out first because abort() can run the disconnected() handler at once,
    // which erases from m_connections and would break a loop over it.
    std::vector<QTcpSocket*> open;
    for (const auto& [socket, connection] : m_connections)
        open.push_back(socket);
    for (QTcpSocket* socket : open) {
        socket->abort();
        // Forgotten here unless its disconnected() did so.
        if (m_connections.erase(socket) > 0)
            socket->deleteLater();
    }
}

quint16 TestHttpServer::port() const {
    return m_server->serverPort();
}

QString TestHttpServer::baseUrl() const {
    return QStringLiteral("%1://localhost:%2").arg(m_certificate ? "https" : "http").arg(port());
}

void TestHttpServer::route(const QByteArray& method, const QString& path, Handler handler) {
    m_routes.emplace(path, Route{method, std::move(handler), false});
}

void TestHttpServer::routeStreamed(const QByteArray& method, const QString& path, Handler handler) {
    m_routes.emplace(path, Route{method, std::move(handler), true});
}

// Queued replies are used up oldest first, go before any route of the path and ignore the
// request's method.
void TestHttpServer::enqueue(const QString& path, HttpReply reply) {
    m_queued[path].push_back(std::move(reply));
}

// Affects replies chosen from now on. Switching it off does not send those already held; that
// takes releaseHeld().
void TestHttpServer::setHoldReplies(const QString& path, bool hold) {
    if (hold)
        m_holdPaths.insert(path);
    else
        m_holdPaths.remove(path);
}

void TestHttpServer::releaseHeld() {
    // Takes the whole list before sending, so the loop works on its own copy and m_held is free to
    // collect new replies.
    const QList<Held> held = std::exchange(m_held, {});
    for (const Held& h : held) {
        if (h.socket)
            send(h.socket, h.reply);
    }
}

int TestHttpServer::heldCount() const {
    return int(m_held.size());
}

QList<HttpRequest> TestHttpServer::requests() const {
    return m_requests;
}

QList<HttpRequest> TestHttpServer::requestsTo(const QString& path) const {
    QList<HttpRequest> out;
    for (const HttpRequest& r : m_requests) {
        if (r.path == path)
            out.append(r);
    }
    return out;
}

void TestHttpServer::clearRequests() {
    m_requests.clear();
}

void TestHttpServer::onNewConnection() {
    // One signal may stand for several waiting connections, so the queue is emptied each time.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        // Sockets start as children of the listening server; from here their lifetime is tied to
        // this object instead.
        socket->setParent(this);
        // The entry has to exist before any handler runs, since the handlers return at once for a
        // socket they do not find.
        m_connections[socket] = std::make_unique<Connection>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { onBytesWritten(socket); });
        // A body cut short goes with its connection: its file is removed.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_connections.erase(socket);
            // Deleted later, not here, because the socket is still in the middle of emitting this
            // signal.
            socket->deleteLater();
        });
        // Bytes that arrived before readyRead was connected bring no further signal by themselves.
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

// The path must match exactly, without the query. A route with an empty method takes any method,
// and the first entry that fits wins.
const TestHttpServer::Route* TestHttpServer::findRoute(const HttpRequest& request) const {
    auto [begin, end] = m_routes.equal_range(request.path);
    for (auto it = begin; it != end; ++it) {
        if (it->second.method.isEmpty() || it->second.method == request.method)
            return &it->second;
    }
    return nullptr;
}

void TestHttpServer::onReadyRead(QTcpSocket* socket) {
    const auto found = m_connections.find(socket);
    if (found == m_connections.end())
        return;
    Connection& connection = *found->second;
    // Checked before the streamed state, so that after a failed body write the rest of the upload
    // is read and thrown away.
    if (connection.answered) {
        socket->readAll();
        return;
    }
    if (connection.streamed)
        return readStreamedBody(socket, connection);

    QByteArray& buffer = connection.buffer;
    buffer += socket->readAll();
    // Nothing leaves the buffer until the request is complete, so a request that comes in pieces
    // is parsed again from its start on each readyRead.
    const int headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;

    HttpRequest request;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    const QByteArray target = first.value(1);
    // "GET /a?x=1 HTTP/1.1" gives the target "/a?x=1", q = 2, path "/a" and query "x=1". Percent
    // escapes stay as sent, so a route has to be registered in the same form.
    const int q = target.indexOf('?');
    request.path = QString::fromUtf8(q < 0 ? target : target.left(q));
    request.query = q < 0 ? QString() : QString::fromUtf8(target.mid(q + 1));
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        // Splits at the first colon only, so "Host: localhost:80" keeps its port in the value.
        // Names are stored in lower case, which is how lookups must spell them.
        const int colon = line.indexOf(':');
        if (colon > 0)
            request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    // A missing or unreadable length counts as 0, so the request is then complete at the end of
    // its header.
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();

    // The route is needed before the body is in, as it decides where the body goes. A reply queued
    // for a streamed path still has the body stored first.
    const Route* route = findRoute(request);
    if (route && route->streamed) {
        auto file = std::make_unique<QTemporaryFile>(
            QDir(m_bodyDirectory.isEmpty() ? QDir::tempPath() : m_bodyDirectory).filePath("body-XXXXXX"));
        if (!file->open()) {
            send(socket, HttpReply::text(500, "cannot store the body"));
            return;
        }
        // Named at once (not an unnamed file until the end), so that a body
        // on its way can be seen in the folder.
        file->fileName();
        // A client that asks first (curl does for large uploads) waits
        // for this before it sends the body.
        if (request.header("expect").compare("100-continue", Qt::CaseInsensitive) == 0)
            socket->write("HTTP/1.1 100 Continue\r\n\r\n");
        connection.bodyFile = std::move(file);
        connection.bodyRemaining = length;
        request.bodySize = length;
        connection.streamed = std::move(request);
        // Body bytes that came along with the header. With a length of 100000 and 16000 bytes
        // already here, these 16000 go to the file and 84000 remain for readStreamedBody().
        const QByteArray early = buffer.mid(headerEnd + 4, length);
        buffer.clear();
        if (connection.bodyFile->write(early) != early.size()) {
            send(socket, HttpReply::text(500, "cannot store the body"));
            return;
        }
        connection.bodyRemaining -= early.size();
        // Called straight away because the body may already be complete, or empty, and then no
        // further readyRead would come.
        return readStreamedBody(socket, connection);
    }

    // With the header ending at 50 and a length of 10, the request is complete at 64 bytes: 50,
    // the 4 of the blank line, and 10.
    if (buffer.size() < headerEnd + 4 + length)
        return; // body not complete yet
    request.body = buffer.mid(headerEnd + 4, length);
    request.bodySize = request.body.size();
    buffer.remove(0, headerEnd + 4 + length);
    handle(socket, std::move(request));
}

void TestHttpServer::readStreamedBody(QTcpSocket* socket, Connection& connection) {
    connection.chunk.resize(kChunk);
    while (connection.bodyRemaining > 0 && socket->bytesAvailable() > 0) {
        // Never reads past the announced length, so bytes beyond the body do not end up in the
        // file.
        const qint64 read = socket->read(connection.chunk.data(), std::min(connection.bodyRemaining, kChunk));
        if (read <= 0 || connection.bodyFile->write(connection.chunk.constData(), read) != read) {
            connection.streamed.reset();
            send(socket, HttpReply::text(500, "cannot store the body"));
            return;
        }
        connection.bodyRemaining -= read;
    }
    // The request stays in connection.streamed, which leads the next readyRead back here.
    if (connection.bodyRemaining > 0)
        return;
    HttpRequest request = std::move(*connection.streamed);
    // Moving the value out leaves the optional set; without the reset, later data on a connection
    // whose reply is held or delayed would come back into this function.
    connection.streamed.reset();
    // Closing flushes what is still buffered, so the handler finds the full body under the file's
    // name. The file itself stays until bodyFile is reset.
    connection.bodyFile->close();
    request.bodyFile = connection.bodyFile->fileName();
    handle(socket, std::move(request));
    // Whatever the handler left in place goes now. A dropped answer closed
    // the connection, and with it went its state and file.
    if (const auto still = m_connections.find(socket); still != m_connections.end())
        still->second->bodyFile.reset();
}

void TestHttpServer::handle(QTcpSocket* socket, HttpRequest request) {
    // Recorded before the signal and before the handler runs, so both already find this request in
    // requests().
    m_requests.append(request);
    emit requestReceived(request.path);

    HttpReply reply = HttpReply::text(404, "no route");
    auto queued = m_queued.find(request.path);
    if (queued != m_queued.end() && !queued->empty()) {
        reply = std::move(queued->front());
        queued->pop_front();
    } else if (const Route* route = findRoute(request)) {
        reply = route->handler(request);
    }

    // The order sets the precedence: a drop beats a hold, and a hold beats a delay. A held reply
    // goes out as soon as it is released, without its delayMs.
    if (reply.drop) {
        socket->abort();
        return;
    }
    if (reply.hold || m_holdPaths.contains(request.path)) {
        reply.hold = false;
        m_held.append(Held{socket, reply});
        return;
    }
    if (reply.delayMs > 0) {
        // The client may leave during the wait. The guard turns null once the socket is deleted,
        // and send() ignores a socket whose connection has already been forgotten.
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(reply.delayMs, this, [this, guard, reply] {
            if (guard)
                send(guard, reply);
        });
        return;
    }
    send(socket, reply);
}

void TestHttpServer::send(QTcpSocket* socket, const HttpReply& reply) {
    const auto found = m_connections.find(socket);
    if (found == m_connections.end())
        return;
    Connection& connection = *found->second;
    // Set before anything is written, so input that arrives while the reply goes out is discarded.
    connection.answered = true;
    auto file = reply.bodyFile.isEmpty() ? nullptr : std::make_unique<QFile>(reply.bodyFile);
    // The replacement reply names no file, so this calls itself once at most.
    if (file && !file->open(QIODevice::ReadOnly))
        return send(socket, HttpReply::text(500, "cannot read the body"));

    const qint64 length = file ? file->size() : reply.body.size();
    QByteArray out =
        "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + httpReasonPhrase(reply.status) + "\r\n";
    out += "Content-Type: " + reply.contentType + "\r\n";
    bool framed = false; // a body in chunks announces no length
    for (const auto& [name, value] : reply.headers) {
        out += name + ": " + value + "\r\n";
        framed = framed || name.compare("transfer-encoding", Qt::CaseInsensitive) == 0;
    }
    if (!framed)
        out += "Content-Length: " + QByteArray::number(length) + "\r\n";
    out += "Connection: close\r\n\r\n";
    // A negative dropAfterBodyBytes sends everything. With a body of 10 bytes and a value of 4,
    // the header still announces 10 but only 4 follow.
    const qint64 sent = reply.dropAfterBodyBytes >= 0 ? std::min(reply.dropAfterBodyBytes, length) : length;
    if (file) {
        connection.replyFile = std::move(file);
        connection.replyRemaining = sent;
        socket->write(out);
        // Queues the first chunks now; later ones follow as bytesWritten reports progress. With
        // nothing to send it goes straight on to closing.
        onBytesWritten(socket);
        return;
    }
    out += reply.body.left(sent);
    socket->write(out);
    // Closes once the queued bytes are out: a short body reads as dropped.
    socket->disconnectFromHost();
}

// Also runs for replies held in memory and for the 100 Continue line; these have no replyFile and
// leave here at once.
void TestHttpServer::onBytesWritten(QTcpSocket* socket) {
    const auto found = m_connections.find(socket);
    if (found == m_connections.end() || !found->second->replyFile)
        return;
    Connection& connection = *found->second;
    connection.chunk.resize(kChunk);
    while (connection.replyRemaining > 0 && socket->bytesToWrite() < kHighWater) {
        const qint64 read =
            connection.replyFile->read(connection.chunk.data(), std::min(connection.replyRemaining, kChunk));
        if (read <= 0)
            break; // the file shrank: the client sees a short body
        socket->write(connection.chunk.constData(), read);
        connection.replyRemaining -= read;
    }
    // The socket is full for now, and the next bytesWritten continues. At the end of the file it
    // closes even if bytes are still owed, as no more can come.
    if (connection.replyRemaining > 0 && !connection.replyFile->atEnd())
        return;
    connection.replyFile.reset();
    // Kept last, since the socket may disconnect within this call and take the connection's state
    // with it.
    socket->disconnectFromHost();
}

} // namespace orv::test
