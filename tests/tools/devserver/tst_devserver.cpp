/*
 * Runs the devserver inside the test process, and once as the built program, and checks what a
 * client gets from it. The usual path is to start a DevServer, build a Client from its sign-in URL
 * and CA file, get a token through signIn, and open a GatewayClient on the gateway port. Where the
 * sign-in itself is not the subject, a token minted with kKey replaces it. The server is started
 * before the Client is built, because Client copies the sign-in URL once. The tests share one
 * temporary directory, so each sign-in keeps its session in a store file of its own name.
 */
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include "core.pb.h"
#include "core/auth/auth_repository.h"
#include "core/grpc/grpc_gateway_service.h"
#include "core/live/gateway_live_stream.h"
#include "core/permissions/action_permissions_manager.h"
#include "core/permissions/enabled_modules.h"
#include "core/permissions/field_permissions_manager.h"
#include "core/permissions/permission_service.h"
#include "core/repository/account_repository.h"
#include "core/system/secure_storage_desktop.h"
#include "devserver/dev_server.h"
#include "devserver/sample_data.h"
#include "document.pb.h"
#include "event.pb.h"
#include "support/auth_fixture.h"
#include "support/fixed_token_source.h"
#include "support/gateway_client.h"
#include "support/test_jwt.h"
#include "support/test_main.h"
#include "wire/any_codec.h"

using namespace orv;
using namespace orv::devserver;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_devserver {
using communicator::ProtoQuery;

namespace {

// The text has 30 characters; three copies make 90, cut to 64. Server and client must both hold
// this key: the server gets it through options(), the client through its configuration, and minted
// tokens are signed with it.
const QByteArray kKey = QByteArray("devserver-test-key-0123456789-").repeated(3).left(64);

// The sign-in side of a dev-track client whose build's token key is kKey
// and whose extra CA is the file the devserver writes, wired from its
// configuration as the program's scope wires it.
struct Client {
    // The configuration is filled before the repository is built, since
    // AuthRepositorySettings::fromConfig reads it at that moment. The URL is copied, so a sign-in
    // server that goes away has to come back on the same port for this client to find it.
    Client(DevServer& server, const QString& caFile, const QString& storePath) {
        config.authApiUrl = server.signInUrl();
        config.appName = QStringLiteral("Orvanta DEV");
        config.appVersion = QStringLiteral("1.0.0");
        config.clientTypeName = QStringLiteral("windows");
        config.tokenVerificationKey = QString::fromLatin1(kKey);
        config.extraCaFile = caFile;
        auth = std::make_unique<AuthRepository>(
            std::make_unique<SecureStorageDesktop>(storePath, QByteArray(32, '\x33').toBase64()),
            AuthRepositorySettings::fromConfig(config, AppEnvironment::dev));
    }

    // Tests read the verification key back from here, so that they check tokens with the key the
    // client was given.
    AppConfig config;
    std::unique_ptr<AuthRepository> auth;
};

// The tenant list as the program fetches it: the devserver's error
// envelope after the tenants is left out.
RepoResult<QList<TenantModel>> devserverTenants(GatewayClient& client) {
    // The repository is a local object, which is enough because awaitCall holds this function
    // until the answer is there or the wait is over.
    AccountRepository repository(client.gateway);
    return awaitCall<RepoResult<QList<TenantModel>>>(
               [&](QObject* c, Callback<RepoResult<QList<TenantModel>>> d) {
                   // A call that brings no answer leaves value empty. It is turned into a failure
                   // below, so callers need only ask isSuccess().
                   repository.fetchTenantsAsync(1, c, d);
               })
        .value.value_or(RepoResult<QList<TenantModel>>::failureMessage("no answer"));
}

// Signs the sample user in as the sign-in screen does; the access token.
QString signIn(AuthRepository& auth) {
    // Signing in takes three calls in this order: the password gives a user id, the code confirms
    // that id, and then the repository can hand out an access token. A step that fails ends the
    // function with an empty string, which is how callers recognise a refused sign-in.
    const auto login = awaitCall<LoginDto>([&](QObject* c, Callback<LoginDto> d) {
        auth.login(SampleData::userName, SampleData::password, c, d);
    });
    // The message is read only when there is an answer; without one, value is empty and must not
    // be dereferenced.
    if (!login.value || !login.value->isSuccess) {
        qWarning("login failed: %s", login.value ? qPrintable(login.value->message) : "no answer");
        return {};
    }
    // The confirmation needs the user id from the first answer, not the user name.
    const auto confirmed =
        awaitCall<std::optional<AuthDto>>([&](QObject* c, Callback<std::optional<AuthDto>> d) {
            auth.confirmLogin(SampleData::confirmationCode, login.value->userId, c, d);
        });
    // Three layers are checked from the outside in: whether an answer came, whether it holds an
    // AuthDto, and whether that reports success. The order matters, because each check
    // dereferences what the one before it has shown to exist.
    if (!confirmed.value || !*confirmed.value || !(*confirmed.value)->isSuccess)
        return {};
    // The token is asked of the repository instead of being read from the confirmation, so this
    // also shows that the repository kept the session.
    const auto token = awaitCall<Result<QString>>(
        [&](QObject* c, Callback<Result<QString>> d) { auth.getValidAccessToken(c, d); });
    // A missing answer and a failed result both become the empty string.
    return token.value && *token.value ? token.value->value() : QString();
}

// Uses the repository's own HTTP client, so the request goes out with the connection settings the
// sign-in used. Without an answer the result is a failure, which the caller's comparison with
// status 200 then catches.
AuthHttpAnswer getCatalogue(AuthRepository& auth, const char* path, const QString& token) {
    return awaitCall<AuthHttpAnswer>([&](QObject* c, Callback<AuthHttpAnswer> d) {
               auth.http().getJson(QString::fromLatin1(path), token, c, d);
           })
        .value.value_or(AuthHttpAnswer::failure("no answer"));
}

// Whether a connection to the port on loopback is refused, as when no
// server is there; false when it is accepted.
bool refusesConnections(quint16 port) {
    // The connection attempt runs in the event loop. It has settled once the socket is connected
    // or is back in the unconnected state; the states in between mean it is still under way.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!QTest::qWaitFor([&] {
            return socket.state() == QAbstractSocket::ConnectedState ||
                   socket.state() == QAbstractSocket::UnconnectedState;
        }))
        return false;
    // An attempt that ended for another reason, such as a timeout, is not a refusal and gives
    // false, just as one that has not settled in time does.
    return socket.error() == QAbstractSocket::ConnectionRefusedError;
}

// The status of a GET, 0 without an answer.
int httpStatusOf(const QUrl& url) {
    // The manager is declared before the reply so that the reply is destroyed first; the manager
    // would otherwise delete its child reply and the unique_ptr would delete it again.
    QNetworkAccessManager web;
    std::unique_ptr<QNetworkReply> reply(web.get(QNetworkRequest(url)));
    if (!QTest::qWaitFor([&] { return reply->isFinished(); }))
        return 0;
    // When the connection fails, the reply finishes without a status attribute, and the invalid
    // variant converts to 0 as well.
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// Port 0 lets the system choose a free port. The probe closes when the function returns, which
// leaves the number for the caller to bind.
quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

// Every test function that needs a server starts one of its own, so tickets, tokens and changed
// records do not pass from one to the next. A failing QVERIFY or QCOMPARE returns from the
// function, and the local servers and clients go down with it.
class TestDevServer : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Nothing here creates the ca directory or the file; they come from the devserver, so a client
    // can connect over TLS only after the server has written them.
    QString caFile() const { return m_dir.filePath("ca/devserver.pem"); }
    // Sets just the key and the CA file. Tests that need a certain lifetime or port change a copy
    // of the result.
    DevServerOptions options() const { return {.tokenKey = kKey, .caFile = caFile()}; }

private slots:
    void theSampleUserSignsInAndSeesTwoTenants() {
        DevServer server(options());
        QVERIFY(server.start());
        Client client(server, caFile(), m_dir.filePath("session.store"));

        // Sign-in over TLS trusting only what the devserver wrote.
        const QString token = signIn(*client.auth);
        // From here on the token stands for a complete sign-in: password, code and a stored
        // session.
        QVERIFY(!token.isEmpty());

        // The token verifies with the build's key and names both tenants.
        ActionPermissionsManager actions;
        FieldPermissionsManager fields;
        // The service gets both managers and fills them in loadPermissions, which is why the later
        // checks ask actions directly and not the service.
        PermissionService permissions(AccessTokenVerifier(client.config.tokenVerificationKey.toUtf8()),
                                      actions, fields);
        // The extra parentheses keep the comma inside the braces from being read as one between
        // macro arguments.
        QCOMPARE(permissions.getPermittedTenantIds(token), (QList<int>{1, 2}));
        QCOMPARE(permissions.getOwnerUserName(token), QString::fromLatin1(SampleData::userName));
        QCOMPARE(permissions.getOwnerUserId(token), int(SampleData::userId));

        // The catalogues come with the token, and together they grant the
        // sample modules per tenant.
        const AuthHttpAnswer actionAnswer =
            getCatalogue(*client.auth, TestSignInServer::actionPermissionsPath, token);
        const AuthHttpAnswer fieldAnswer =
            getCatalogue(*client.auth, TestSignInServer::fieldPermissionsPath, token);
        // Status 200 is checked before the bodies are parsed, so a refused request is reported as
        // such and not as a parsing error.
        QCOMPARE(actionAnswer.status, 200);
        QCOMPARE(fieldAnswer.status, 200);
        const auto actionCatalogue = ProfileActionDto::listFromResponse(actionAnswer.body);
        const auto fieldCatalogue = ProfileFieldDto::listFromResponse(fieldAnswer.body);
        // errorMessage() is read only for a failed result; the conditional passes an empty text
        // when the catalogue was parsed.
        QVERIFY2(actionCatalogue, qPrintable(actionCatalogue ? QString() : actionCatalogue.errorMessage()));
        QVERIFY(fieldCatalogue);
        // The token says what the user holds and the catalogues what that means, so the module
        // checks below have nothing to go by until this has succeeded.
        QVERIFY(permissions.loadPermissions(token, actionCatalogue.value(), fieldCatalogue.value()));
        QCOMPARE(enabledModules(actions, 1), ModuleKeys::all);
        QCOMPARE(enabledModules(actions, 2),
                 (QStringList{"dashboard", "personendaten", "dokumentverwaltung", "ovtime"}));
        // The numbers are levels. Tenant 2 shows three of them: 2 for dashboard and ovtime, 1 for
        // personendaten, and 0 for raumverwaltung, which is also absent from its enabled modules
        // above.
        QCOMPARE(actions.checkPermission("schluesselverwaltung", 1), 2);
        QCOMPARE(actions.checkPermission("personendaten", 2), 1);
        QCOMPARE(actions.checkPermission("dashboard", 2), 2);
        QCOMPARE(actions.checkPermission("ovtime", 2), 2);
        QCOMPARE(actions.checkPermission("raumverwaltung", 2), 0);

        // The gateway lists the tenants to the signed-in client.
        GatewayClient gateway(*client.auth, server.gatewayPort());
        // The gateway client takes the repository itself as its token source, so this call uses
        // the session signed in above and not a copied token.
        const auto tenants = devserverTenants(gateway);
        QVERIFY2(tenants.isSuccess(), qPrintable(tenants.message().value_or(QString())));
        QCOMPARE(*tenants.data(), (QList<TenantModel>{{1, "Pfarrei St. Anna"}, {2, "Pfarrei St. Josef"}}));
    }

    void theCoreListsAndTheLiveStreamAnswer() {
        DevServer server(options());
        QVERIFY(server.start());
        Client client(server, caFile(), m_dir.filePath("session2.store"));
        QVERIFY(!signIn(*client.auth).isEmpty());
        GatewayClient gateway(*client.auth, server.gatewayPort());

        // These lists are only checked to end without an error. The converter therefore turns each
        // item into 0 and does not look at its content, and an empty list passes too.
        for (auto action :
             {communicator::PROF_QUERY_STREAM_TXTS_BY_ART, communicator::PROF_QUERY_STREAM_VIEW_FIELDS,
              communicator::PROF_QUERY_STREAM_FIELDS, communicator::PROF_QUERY_STREAM_FIELDCONFSEARCH}) {
            const auto list =
                gateway.collect<int>(action, [](const ProtoQuery&) { return Result<int>::ok(0); });
            QVERIFY2(list.isOk(), communicator::ProtoAction_Name(action).c_str());
        }

        using Answer = GatewayOutcome<ProtoQuery>;
        const auto dashboard = awaitCall<Answer>([&](QObject* c, Callback<Answer> d) {
            ProtoQuery q;
            q.set_action(communicator::PROF_QUERY_DASHBOARD_CONFIG);
            gateway.gateway.query(q, 1, c, d);
        });
        QVERIFY(dashboard.value && dashboard.value->isOk());
        // An answer that is ok could still carry another message type, so the type of the payload
        // is checked as well.
        QVERIFY(wire::canUnpackInto(dashboard.value->value().data(), core::ProtoDashboardConfig()));

        // An appointment's detail link leads to its page, over TLS with the
        // devserver's own certificate.
        const auto appointments = gateway.collect<::event::ProtoAppointment>(
            communicator::EVT_QUERY_STREAM_APPOINTMENTS, [](const ProtoQuery& q) {
                ::event::ProtoAppointment a;
                // unpackInto gives a value that counts as true when unpacking failed, so the
                // failure stands in the first branch. The same holds for the other calls in these
                // tests.
                return wire::unpackInto(q.data(), a)
                           ? Result<::event::ProtoAppointment>::fail("not an appointment")
                           : Result<::event::ProtoAppointment>::ok(a);
            });
        // The list must have an entry, because first() below requires one.
        QVERIFY(appointments.isOk() && !appointments.value().isEmpty());
        const ::event::ProtoAppointment& first = appointments.value().first();
        const auto detail = awaitCall<Answer>([&](QObject* c, Callback<Answer> d) {
            ::event::ProtoAppointment wanted;
            // Only the id is sent; the server looks the appointment up and returns it with
            // detail_link filled in.
            wanted.set_id(first.id());
            ProtoQuery q;
            q.set_action(communicator::EVT_QUERY_APPOINTMENT_DETAIL_LINK);
            *q.mutable_data() = wire::pack(wanted);
            gateway.gateway.query(q, 1, c, d);
        });
        QVERIFY(detail.value && detail.value->isOk());
        ::event::ProtoAppointment linked;
        QVERIFY(!wire::unpackInto(detail.value->value().data(), linked));
        // The link is used exactly as the server gave it, so its host, port and path are tested
        // along with the page.
        const QUrl link(QString::fromStdString(linked.detail_link()));
        QCOMPARE(link.scheme(), QString("https"));

        QNetworkAccessManager web;
        // Gives the status and the body, or 0 and an empty body without an answer. Both returns
        // must have the same pair type, since the lambda's return type is deduced from them.
        const auto fetch = [&](const QUrl& url) {
            QNetworkRequest request(url);
            QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
            // This replaces the default CA list instead of adding to it, so a page that loads also
            // proves that the server's certificate is vouched for by the file it wrote.
            tls.setCaCertificates(QSslCertificate::fromPath(caFile()));
            request.setSslConfiguration(tls);
            std::unique_ptr<QNetworkReply> reply(web.get(request));
            if (!QTest::qWaitFor([&] { return reply->isFinished(); }))
                return std::pair(0, QByteArray());
            return std::pair(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                             reply->readAll());
        };
        const auto [status, page] = fetch(link);
        QCOMPARE(status, 200);
        // The page is HTML, so the name is escaped before the search; a name with an ampersand
        // would otherwise not be found.
        QVERIFY(QString::fromUtf8(page).contains(QString::fromStdString(first.name()).toHtmlEscaped()));
        // Only the query changes. Host, port and path stay those of the working link, so the 404
        // comes from the id that does not exist.
        QUrl unknown = link;
        unknown.setQuery(QStringLiteral("tenant=1&id=999999"));
        QCOMPARE(fetch(unknown).first, 404);

        // The live stream opens and its heartbeats are answered.
        LiveStreamTimings timings;
        // At 50 ms between heartbeats, three take about 150 ms, far less than QTRY_VERIFY waits.
        // The timings are set before the stream starts.
        timings.heartbeatInterval = std::chrono::milliseconds(50);
        gateway.liveStream.setTimings(timings);
        // The spy is connected before the stream starts, so the first heartbeat is counted too.
        QSignalSpy heartbeats(&gateway.liveStream, &GatewayLiveStream::heartbeatReceived);
        const auto started = awaitCall<Status>(
            [&](QObject* c, Callback<Status> d) { gateway.liveStream.startLiveStream(true, c, d); });
        QVERIFY(started.value && *started.value);
        QTRY_VERIFY(heartbeats.size() >= 3);
    }

    void whatTheRealServersRefuseIsRefused() {
        DevServer server(options());
        QVERIFY(server.start());
        Client client(server, caFile(), m_dir.filePath("session3.store"));

        const auto wrongPassword = awaitCall<LoginDto>([&](QObject* c, Callback<LoginDto> d) {
            client.auth->login(SampleData::userName, "wrong", c, d);
        });
        // An answer has to arrive and say no. A call without any answer would fail the test, as it
        // proves no refusal.
        QVERIFY(wrongPassword.value && !wrongPassword.value->isSuccess);
        const auto login = awaitCall<LoginDto>([&](QObject* c, Callback<LoginDto> d) {
            client.auth->login(SampleData::userName, SampleData::password, c, d);
        });
        QVERIFY(login.value && login.value->isSuccess);
        // The code is tried with the user id of a successful login, so the code is the one thing
        // wrong with this call.
        const auto wrongCode =
            awaitCall<std::optional<AuthDto>>([&](QObject* c, Callback<std::optional<AuthDto>> d) {
                client.auth->confirmLogin("000000", login.value->userId, c, d);
            });
        // A refusal may come as no AuthDto at all or as one without success; both are accepted,
        // but a missing answer is not.
        QVERIFY(wrongCode.value && !(*wrongCode.value && (*wrongCode.value)->isSuccess));
        // The refused code must not have left a token behind in the repository.
        QVERIFY(!client.auth->getAccessToken());
        // The sign-in stays pending: the right code still confirms it.
        const auto rightCode =
            awaitCall<std::optional<AuthDto>>([&](QObject* c, Callback<std::optional<AuthDto>> d) {
                client.auth->confirmLogin(SampleData::confirmationCode, login.value->userId, c, d);
            });
        QVERIFY(rightCode.value && *rightCode.value && (*rightCode.value)->isSuccess);

        // The gateway wants a token of its sign-in server that has not expired.
        const QJsonObject claims = SampleData::user().extraClaims;
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // Each token has one thing wrong: it is empty, signed with another 64-character key while
        // still valid for 600 seconds, or signed with the right key but expired one second ago.
        const QList<QPair<const char*, QByteArray>> tokens{
            {"no token", QByteArray()},
            {"another key", mintAccessToken(now + 600, QByteArray("x").repeated(64), claims)},
            {"expired", mintAccessToken(now - 1, kKey, claims)},
        };
        for (const auto& [name, token] : tokens) {
            // A fixed source hands over the token as it is, so the bad one reaches the gateway
            // without a repository refreshing or withholding it.
            FixedTokenSource source(QString::fromLatin1(token));
            GatewayClient gateway(source, server.gatewayPort());
            const auto tenants = devserverTenants(gateway);
            QVERIFY2(!tenants.isSuccess(), name);
        }
        // The counterpart to the three refusals: the same claims, the right key and 600 seconds
        // left are accepted, so the refusals above are due to the tokens and not to the setup.
        FixedTokenSource good(QString::fromLatin1(mintAccessToken(now + 600, kKey, claims)));
        GatewayClient gateway(good, server.gatewayPort());
        const auto tenants = devserverTenants(gateway);
        QVERIFY(tenants.isSuccess());
        QCOMPARE(tenants.data()->size(), 2);
    }

    // A short lifetime lets a developer see the client refresh its token.
    void anAccessTokenLivesAsLongAsTold() {
        DevServerOptions o = options();
        o.accessTokenLifetime = std::chrono::seconds(120);
        DevServer server(o);
        QVERIFY(server.start());
        Client client(server, caFile(), m_dir.filePath("lifetime.store"));
        // The token is issued at some second between these two readings, however slow the sign-in
        // is. With readings of 1000 and 1002, an expiry from 1120 to 1122 passes.
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        const QString token = signIn(*client.auth);
        const qint64 after = QDateTime::currentSecsSinceEpoch();
        QVERIFY(!token.isEmpty());
        // Verifying with kKey comes first, so the expiry is read from a token whose signature
        // fits.
        const std::optional<QJsonObject> claims = verifyJwt(token.toLatin1(), kKey);
        QVERIFY(claims);
        // JSON numbers are read as doubles, which hold seconds since the epoch exactly, so the
        // conversion to qint64 loses nothing.
        const qint64 exp = qint64(claims->value("exp").toDouble());
        QVERIFY2(exp >= before + 120 && exp <= after + 120, qPrintable(QString::number(exp - before)));
    }

    // The sign-in server alone goes down, with the connection a client
    // kept open, while REST and the gateway keep answering; it comes back
    // on the same port.
    void theSignInServerGoesAwayAloneAndComesBack() {
        DevServer server(options());
        QVERIFY(server.start());
        Client client(server, caFile(), m_dir.filePath("away.store"));
        const QString token = signIn(*client.auth);
        QVERIFY(!token.isEmpty());
        const quint16 signInPort = QUrl(server.signInUrl()).port();
        // A path the REST server does not serve is enough to see that it is up: a running server
        // says 404, while httpStatusOf gives 0 when nothing answers.
        const auto restAnswers = [&] {
            return httpStatusOf(QUrl(server.restUrl() + "/nothing-here")) == 404;
        };
        // The gateway gets the token fetched above from a fixed source. Its calls therefore need
        // no sign-in server and can show that the gateway works while that server is away.
        FixedTokenSource fixed(token);
        GatewayClient gateway(fixed, server.gatewayPort());

        server.takeSignInAway();
        QVERIFY(server.isSignInAway());
        // A new connection must be refused outright. The sign-in after it goes through the same
        // repository as before, and so covers a connection that was kept open.
        QVERIFY(refusesConnections(signInPort));
        QVERIFY(signIn(*client.auth).isEmpty());
        QVERIFY(restAnswers());
        QVERIFY(devserverTenants(gateway).isSuccess());

        QVERIFY(server.bringSignInBack());
        QVERIFY(!server.isSignInAway());
        // The client still holds the URL from its construction, so the last sign-in below can only
        // work if the port is unchanged.
        QCOMPARE(QUrl(server.signInUrl()).port(), int(signInPort));
        QVERIFY(!refusesConnections(signInPort));
        QVERIFY(!signIn(*client.auth).isEmpty());
        QVERIFY(restAnswers());
    }

    // A command needs write in its module for the call's tenant, as the
    // token grants it: St. Josef only reads members and documents and has
    // no events. A refused command changes nothing; reading and the user's
    // own settings stay open.
    void aCommandNeedsWriteInItsModule_data() {
        // The action travels as an int and is turned back into a ProtoAction in the test. The
        // column refused means refused for lack of permission, not for any other reason.
        QTest::addColumn<int>("tenant");
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("refused");
        QTest::newRow("St. Josef: new folder") << 2 << int(communicator::DOC_COMMAND_DOCUMENT_FOLDER) << true;
        QTest::newRow("St. Josef: appointment") << 2 << int(communicator::EVT_COMMAND_APPOINTMENT) << true;
        QTest::newRow("St. Josef: members") << 2 << int(communicator::MEM_COMMAND_LAST_KEY) << true;
        // Hours are accepted for tenant 2 because it holds level 2 for ovtime, unlike the rows
        // before it.
        QTest::newRow("St. Josef: hours") << 2 << int(communicator::WT_COMMAND_HOUR_DATA) << false;
        QTest::newRow("St. Josef: dashboard layout")
            << 2 << int(communicator::PROF_COMMAND_DASHBOARD_CONFIG) << false;
        // The same folder command that tenant 2 is refused goes through for tenant 1, so the
        // outcome depends on the tenant of the call and not on the command.
        QTest::newRow("St. Anna: new folder") << 1 << int(communicator::DOC_COMMAND_DOCUMENT_FOLDER) << false;
        QTest::newRow("St. Anna: key") << 1 << int(communicator::KEY_COMMAND_SCHLUESSEL) << false;
    }

    void aCommandNeedsWriteInItsModule() {
        QFETCH(int, tenant);
        QFETCH(int, action);
        QFETCH(bool, refused);
        DevServer server(options());
        QVERIFY(server.start());
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // One token serves all rows. It covers both tenants, and the tenant passed with each call
        // decides which permissions count.
        FixedTokenSource token(
            QString::fromLatin1(mintAccessToken(now + 600, kKey, SampleData::user().extraClaims)));
        GatewayClient gateway(token, server.gatewayPort());
        // Reads the folder names of the row's tenant afresh on each call. It runs before the
        // command, after it for the comparison, and once more at the end to show that reading
        // still works.
        const auto folders = [&] {
            ProtoQuery q;
            q.set_action(communicator::DOC_QUERY_STREAM_FOLDERS_BY_TENANT);
            return gateway.collect<QString>(q, tenant, [](const ProtoQuery& item) {
                document::ProtoDocumentFolder f;
                return wire::unpackInto(item.data(), f)
                           ? Result<QString>::fail("not a folder")
                           : Result<QString>::ok(QString::fromStdString(f.name()));
            });
        };
        const auto before = folders();
        QVERIFY(before.isOk());

        communicator::ProtoCommand command;
        command.set_action(communicator::ProtoAction(action));
        command.set_operation(communicator::CRUD_ADD);
        // Only the folder command gets a payload, since only its effect is checked. The others are
        // sent without data and may fail for that, which the check below allows for.
        if (action == communicator::DOC_COMMAND_DOCUMENT_FOLDER) {
            document::ProtoDocumentFolder folder;
            folder.set_name("Neuer Ordner");
            folder.set_parent_id(0);
            folder.set_tenant_id(tenant);
            *command.mutable_data() = wire::pack(folder);
        }
        const auto answer = gateway.command(command, tenant);
        // Only AUTH_FORBIDDEN counts as a refusal here. An accepted row may still end in another
        // error, for instance over the missing payload, without failing the test.
        const bool forbidden =
            answer.isServerError() && answer.serverError().code() == communicator::AUTH_FORBIDDEN;
        QCOMPARE(forbidden, refused);
        if (forbidden)
            QVERIFY(!answer.serverError().message().empty());
        if (action == communicator::DOC_COMMAND_DOCUMENT_FOLDER) {
            QVERIFY(answer.isOk() != refused);
            const auto after = folders();
            QVERIFY(after.isOk());
            // Counts are compared instead of presence, so a sample folder of the same name would
            // not disturb the check. With none before, tenant 1 ends with one and tenant 2 with
            // none.
            QCOMPARE(after.value().count("Neuer Ordner"),
                     before.value().count("Neuer Ordner") + (refused ? 0 : 1));
        }

        // Reading the same module stays open.
        QVERIFY(folders().isOk());
    }

    // The program itself: its options, and one line and status 2 for a
    // start that cannot work.
    void theProgramSaysWhatIsWrong_data() {
        // Each row gives the command line, whether the test occupies port 5002, the exit status,
        // and a text that the output must contain.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("holdRestPort");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("says");
        QTest::newRow("help") << QStringList{"--help"} << false << 0 << "--large";
        QTest::newRow("help names the paused timer")
            << QStringList{"--help"} << false << 0 << "--paused-timer";
        QTest::newRow("help names the token lifetime")
            << QStringList{"--help"} << false << 0 << "--token-seconds";
        QTest::newRow("help names the sign-in server's signals")
            << QStringList{"--help"} << false << 0 << "SIGUSR2";
        QTest::newRow("bad option") << QStringList{"--bogus"} << false << 2 << "bogus";
        QTest::newRow("token lifetime not a number")
            << QStringList{"--token-seconds", "soon"} << false << 2 << "--token-seconds";
        QTest::newRow("token lifetime zero")
            << QStringList{"--token-seconds", "0"} << false << 2 << "--token-seconds";
        QTest::newRow("demo pushes negative")
            << QStringList{"--demo-pushes", "-5"} << false << 2 << "--demo-pushes";
        QTest::newRow("stray argument") << QStringList{"extra"} << false << 2 << "extra";
        // No arguments at all, so the program takes its default ports and runs into the one held
        // by the test.
        QTest::newRow("port in use") << QStringList{} << true << 2 << "5002";
    }

    void theProgramSaysWhatIsWrong() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, holdRestPort);
        QFETCH(int, status);
        QFETCH(QString, says);
        // The REST port is held here or by a devserver already running:
        // either way it is in use. The sign-in port comes first, so one
        // that is busy as well is named instead.
        QTcpServer holder;
        // The result of listen is not checked, because failing means that someone else already
        // holds the port, which serves the row equally well.
        if (holdRestPort)
            holder.listen(QHostAddress::LocalHost, 5002);
        QTcpServer signInProbe;
        // If 5001 cannot be bound here, the program will not get it either and will stop there
        // first, so the expected text changes from 5002 to 5001.
        if (holdRestPort && !signInProbe.listen(QHostAddress::LocalHost, 5001))
            says = "5001";
        // The probe has to let go of 5001 before the program starts, or the test itself would make
        // that port busy.
        signInProbe.close();

        // The build's program, named by the test's environment (CMake).
        const QString path = qEnvironmentVariable("ORV_DEVSERVER_PROGRAM");
        QVERIFY2(!path.isEmpty(), "ORV_DEVSERVER_PROGRAM is not set");
        QProcess program;
        program.start(path, arguments);
        // The program has to end by itself within 30 seconds. One that could not be started or
        // that went on serving fails here.
        QVERIFY(program.waitForFinished(30000));
        // An exit code means something only after a normal exit, so a crash is ruled out first.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), status);
        // Help with status 0 is expected on standard output, and an error with status 2 on
        // standard error.
        const QString out = QString::fromLocal8Bit(status == 0 ? program.readAllStandardOutput()
                                                               : program.readAllStandardError());
        QVERIFY2(out.contains(says), qPrintable(out));
        // trimmed() drops the final line break, so any break that is left would mean a second
        // line.
        if (status != 0)
            QCOMPARE(out.trimmed().count(QLatin1Char('\n')), 0);
    }

    void aBusyPortIsReportedNotShared_data() {
        QTest::addColumn<QString>("which");
        // The names are more than labels: the test picks the port to block by them and expects the
        // error message to start with the same text.
        QTest::newRow("sign-in") << "sign-in";
        QTest::newRow("REST") << "REST";
        QTest::newRow("gateway") << "gateway";
    }

    void aBusyPortIsReportedNotShared() {
        QFETCH(QString, which);
        // The gateway's port is held by another gRPC server, which would
        // share it if asked.
        const quint16 gatewayPort = freePort();
        // Declared before the devserver and alive until the test ends, so the port is still held
        // when start() tries it. The comparison after it makes sure that this server really got
        // the port.
        TestGateway other(gatewayPort);
        QCOMPARE(other.port(), int(gatewayPort));
        QTcpServer busy;
        QVERIFY(busy.listen(QHostAddress::LocalHost, 0));
        DevServerOptions o = options();
        // Only the port named by the row collides. The other two are 0, which leaves the choice to
        // the system, so they cannot cause the failure.
        o.signInPort = which == "sign-in" ? busy.serverPort() : 0;
        o.restPort = which == "REST" ? busy.serverPort() : 0;
        o.gatewayPort = which == "gateway" ? gatewayPort : 0;
        DevServer server(o);
        const Status started = server.start();
        QVERIFY(!started);
        // Beginning with the server's name shows that start() failed over the blocked port and not
        // for some other reason.
        QVERIFY2(started.errorMessage().startsWith(which), qPrintable(started.errorMessage()));
    }
};

ORV_TEST_MAIN(TestDevServer)

} // namespace tst_devserver

#include "tst_devserver.moc"
