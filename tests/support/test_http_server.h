#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include "support/test_certificate.h"

class QTcpServer;
class QTcpSocket;

namespace orv::test {

struct HttpRequest {
    QByteArray method;
    QString path;                          // without the query
    QString query;                         // after "?", undecoded
    QHash<QByteArray, QByteArray> headers; // keys lower case
    QByteArray body{};
    // A streamed route's body, written to this file as it arrived (body
    // stays empty). Removed once the handler returns, unless it moved it.
    QString bodyFile{};
    // The body's length, also of a streamed one.
    qint64 bodySize = 0;

    QJsonObject json() const;
    QByteArray header(const QByteArray& lowerName) const { return headers.value(lowerName); }
};

struct HttpReply {
    int status = 200;
    QByteArray body{};
    QByteArray contentType = "application/json";
    // With "Transfer-Encoding" among them the body goes as it is, framed by
    // its sender, and no "Content-Length" is sent.
    QList<QPair<QByteArray, QByteArray>> headers{};
    int delayMs = 0;   // answer this much later (the event loop keeps running)
    bool hold = false; // keep the request open until releaseHeld()
    bool drop = false; // close the connection without an answer
    // Sent in chunks from this file in place of body, as the client reads.
    QString bodyFile{};
    // Closes the connection after this many bytes of the body (the
    // header announces the whole length); negative: the whole body.
    qint64 dropAfterBodyBytes = -1;

    static HttpReply json(int status, const QJsonObject& body);
    static HttpReply text(int status, QByteArray body);
    static HttpReply file(const QString& path, QByteArray contentType = "application/octet-stream");
};

// The standard reason phrase of a status ("Not Found"); "Unknown" for
// numbers without one.
QByteArray httpReasonPhrase(int status);

// A small HTTP/1.1 server on 127.0.0.1 for tests and the devserver, over TLS
// with a generated certificate or in plain text. Answers come from handlers
// per method and path, or from scripted replies queued per path; every
// request is recorded. Bodies of streamed routes and file replies move in
// chunks, so a large file never sits in memory; a connection that drops
// before its body is complete reaches no handler and leaves no file. Runs
// in the thread that made it, on its event loop.
class TestHttpServer : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<HttpReply(const HttpRequest&)>;

    // With a certificate the server speaks TLS; without, plain HTTP.
    explicit TestHttpServer(const TestCertificate* certificate = nullptr, QObject* parent = nullptr);
    ~TestHttpServer() override;

    bool listen(quint16 port = 0);
    // Stops listening and closes every connection: a client finds no
    // server until listen() on the same port again.
    void close();
    quint16 port() const;
    // "https://localhost:<port>" (or http), without a trailing slash.
    QString baseUrl() const;

    // A handler for requests to this exact path (any method when empty).
    void route(const QByteArray& method, const QString& path, Handler handler);
    // The same, with the request body written to a temporary file in the
    // body directory (HttpRequest::bodyFile) instead of held in memory.
    void routeStreamed(const QByteArray& method, const QString& path, Handler handler);
    // Where streamed bodies are written; the system's temporary folder
    // unless set. A handler can rename a body file within it cheaply.
    void setBodyDirectory(const QString& directory) { m_bodyDirectory = directory; }
    // A scripted reply, used once, before any handler of the path.
    void enqueue(const QString& path, HttpReply reply);
    // Forgets the scripted replies not used yet.
    void clearQueued() { m_queued.clear(); }

    // Holds every later reply to a path (a handler's as well as a queued
    // one) until releaseHeld(), so that a test can act while a transfer is
    // under way.
    void setHoldReplies(const QString& path, bool hold);

    // Sends the replies of held requests now.
    void releaseHeld();
    int heldCount() const;

    QList<HttpRequest> requests() const;
    QList<HttpRequest> requestsTo(const QString& path) const;
    void clearRequests();

signals:
    void requestReceived(const QString& path);

private:
    struct Route {
        QByteArray method;
        Handler handler;
        bool streamed = false;
    };
    struct Connection;
    struct Held {
        QPointer<QTcpSocket> socket;
        HttpReply reply;
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void readStreamedBody(QTcpSocket* socket, Connection& connection);
    void onBytesWritten(QTcpSocket* socket);
    const Route* findRoute(const HttpRequest& request) const;
    void handle(QTcpSocket* socket, HttpRequest request);
    void send(QTcpSocket* socket, const HttpReply& reply);

    const TestCertificate* m_certificate;
    std::unique_ptr<QTcpServer> m_server;
    std::multimap<QString, Route> m_routes;
    QHash<QString, std::deque<HttpReply>> m_queued;
    std::map<QTcpSocket*, std::unique_ptr<Connection>> m_connections;
    QString m_bodyDirectory;
    QList<HttpRequest> m_requests;
    QList<Held> m_held;
    QSet<QString> m_holdPaths;
};

} // namespace orv::test
