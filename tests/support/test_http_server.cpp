#include "support/test_http_server.h"

#include <QJsonDocument>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace orv::test {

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

TestHttpServer::TestHttpServer(const TestCertificate* certificate, QObject* parent)
    : QObject(parent), m_certificate(certificate) {
    if (m_certificate) {
        auto* ssl = new QSslServer;
        ssl->setSslConfiguration(m_certificate->serverConfiguration());
        m_server.reset(ssl);
    } else {
        m_server = std::make_unique<QTcpServer>();
    }
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, &TestHttpServer::onNewConnection);
}

TestHttpServer::~TestHttpServer() {
    m_server->close();
}

bool TestHttpServer::listen(quint16 port) {
    return m_server->listen(QHostAddress::LocalHost, port);
}

quint16 TestHttpServer::port() const {
    return m_server->serverPort();
}

QString TestHttpServer::baseUrl() const {
    return QStringLiteral("%1://localhost:%2").arg(m_certificate ? "https" : "http").arg(port());
}

void TestHttpServer::route(const QByteArray& method, const QString& path, Handler handler) {
    m_routes.emplace(path, Route{method, std::move(handler)});
}

void TestHttpServer::enqueue(const QString& path, HttpReply reply) {
    m_queued[path].push_back(std::move(reply));
}

void TestHttpServer::releaseHeld() {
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
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void TestHttpServer::onReadyRead(QTcpSocket* socket) {
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    const int headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;

    HttpRequest request;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    const QByteArray target = first.value(1);
    const int q = target.indexOf('?');
    request.path = QString::fromUtf8(q < 0 ? target : target.left(q));
    request.query = q < 0 ? QString() : QString::fromUtf8(target.mid(q + 1));
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const int colon = line.indexOf(':');
        if (colon > 0)
            request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    if (buffer.size() < headerEnd + 4 + length)
        return; // body not complete yet
    request.body = buffer.mid(headerEnd + 4, length);
    buffer.remove(0, headerEnd + 4 + length);
    handle(socket, std::move(request));
}

void TestHttpServer::handle(QTcpSocket* socket, HttpRequest request) {
    m_requests.append(request);
    emit requestReceived(request.path);

    HttpReply reply = HttpReply::text(404, "no route");
    auto queued = m_queued.find(request.path);
    if (queued != m_queued.end() && !queued->empty()) {
        reply = std::move(queued->front());
        queued->pop_front();
    } else {
        auto [begin, end] = m_routes.equal_range(request.path);
        for (auto it = begin; it != end; ++it) {
            if (it->second.method.isEmpty() || it->second.method == request.method) {
                reply = it->second.handler(request);
                break;
            }
        }
    }

    if (reply.drop) {
        socket->abort();
        return;
    }
    if (reply.hold) {
        reply.hold = false;
        m_held.append(Held{socket, reply});
        return;
    }
    if (reply.delayMs > 0) {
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
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\n";
    out += "Content-Type: " + reply.contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    for (const auto& [name, value] : reply.headers)
        out += name + ": " + value + "\r\n";
    out += "Connection: close\r\n\r\n";
    out += reply.body;
    socket->write(out);
    socket->disconnectFromHost();
}

} // namespace orv::test
