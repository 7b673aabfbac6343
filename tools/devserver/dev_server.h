#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include "core/utils/result.h"
#include "devserver/file_transfers.h"
#include "devserver/record_store.h"
#include "devserver/sample/sample.h"
#include "support/test_certificate.h"
#include "support/test_gateway.h"
#include "support/test_http_server.h"
#include "support/test_signin_server.h"

namespace orv::devserver {

struct DevServerOptions {
    // Loopback ports; 0 lets the system choose (tests).
    quint16 signInPort = 0;
    quint16 restPort = 0;
    quint16 gatewayPort = 0;
    // Access tokens are signed with this key; a client verifies them with
    // its build's token verification key, so the two must be the same.
    QByteArray tokenKey;
    // Where the certificate of the sign-in server is written (PEM), for a
    // client that trusts the CA in this file; empty: not written.
    QString caFile;
    // Seed data of a large parish instead of a small one.
    bool large = false;
    // The first tenant's live timer paused yesterday instead of running
    // since this morning.
    bool pausedTimer = false;
    // The first tenant's live timer started yesterday and paused today at
    // 00:08.
    bool pausedAfterMidnight = false;
    // How long an access token of the sign-in server lives; unset: its
    // own default (an hour). A short one lets a developer see refreshes.
    std::optional<std::chrono::seconds> accessTokenLifetime;
};

// The servers a dev-track client talks to, on loopback, with the sample
// data: the sign-in server over HTTPS with a certificate made at start, the
// REST server over plain HTTP (document bytes by ticket) and the gateway
// over plain gRPC (live stream with heartbeats). The gateway answers from
// the record store, which keeps what clients change and pushes each change
// to every open live stream. Data calls need a valid access token of the
// sign-in server. Lives on the thread that made it, which must run an event
// loop.
class DevServer : public QObject {
    Q_OBJECT

public:
    explicit DevServer(DevServerOptions options, QObject* parent = nullptr);
    ~DevServer() override;

    // Writes the certificate and starts listening; the failure says which
    // server could not start. Start once.
    Status start();

    QString signInUrl() const { return m_signIn.baseUrl(); }
    QString restUrl() const { return m_rest.baseUrl(); }
    int gatewayPort() const { return m_gateway ? m_gateway->port() : 0; }
    const test::TestCertificate& certificate() const { return m_certificate; }

    test::TestSignInServer& signIn() { return m_signIn; }
    test::TestHttpServer& rest() { return m_rest; }
    // Null before start().
    test::TestGateway* gateway() { return m_gateway.get(); }
    RecordStore& store() { return m_store; }
    FileTransfers& files() { return m_files; }

    // Receives one line per request once started (method and path, never
    // a body or a header value); the records are dropped after, so a long
    // run does not grow.
    void setRequestLog(std::function<void(const QString&)> log) { m_log = std::move(log); }

    // The sign-in server alone goes down while REST and the gateway keep
    // serving, as when the real one fails: its port refuses connections and
    // open ones are cut. bringSignInBack() listens on the same port again;
    // its failure says why. Both do nothing before start() or when the
    // sign-in server already is where they would put it.
    void takeSignInAway();
    Status bringSignInBack();
    bool isSignInAway() const { return m_signInAway; }

private:
    Status writeCertificate() const;
    void drainRecords();

    DevServerOptions m_options;
    // The store outlives the gateway, whose calls answer from it.
    RecordStore m_store;
    QTemporaryDir m_fileDirectory;
    FileTransfers m_files;
    test::TestCertificate m_certificate;
    test::TestSignInServer m_signIn;
    test::TestHttpServer m_rest;
    std::unique_ptr<test::TestGateway> m_gateway;
    // The port the sign-in server got at start(), for its return.
    quint16 m_signInPort = 0;
    bool m_signInAway = false;
    std::function<void(const QString&)> m_log;
    QTimer m_drainTimer;
};

} // namespace orv::devserver
