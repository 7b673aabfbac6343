#include "devserver/dev_server.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QSaveFile>
#include <QTcpServer>

#include "core/permissions/module_keys.h"
#include "core/permissions/permission_mask.h"
#include "core/permissions/permission_service.h"
#include "core/permissions/profile_dtos.h"
#include "devserver/sample_data.h"
#include "support/test_jwt.h"

namespace orv::devserver {

namespace {

using test::RecordedRequest;
using test::Reply;

// A data call needs a bearer token of the sign-in server that has not
// expired, as the real gateway does: a client that sends none, or a stale
// one, learns it here rather than in production. The token's claims, or
// none.
std::optional<QJsonObject> signedInClaims(const RecordedRequest& request, const QByteArray& key) {
    const std::string prefix = "Bearer ";
    const std::optional<std::string> authorization = request.header("authorization");
    if (!authorization || authorization->rfind(prefix, 0) != 0)
        return std::nullopt;
    std::optional<QJsonObject> claims =
        test::verifyJwt(QByteArray::fromStdString(authorization->substr(prefix.size())), key);
    if (!claims || qint64(claims->value("exp").toDouble()) <= QDateTime::currentSecsSinceEpoch())
        return std::nullopt;
    return claims;
}

// The module whose right a command needs, by the hundred of its action;
// none for the user's own settings (search fields, dashboard layout).
std::optional<QString> moduleOfCommand(int action) {
    switch (action / 100) {
    case 1:
        return ModuleKeys::documents;
    case 2:
        return ModuleKeys::events;
    case 3:
        return ModuleKeys::members;
    case 4:
        return ModuleKeys::worktime;
    case 6:
        return ModuleKeys::keyManagement;
    default:
        return std::nullopt;
    }
}

// The write bit of each module in the sign-in server's catalogue.
QHash<QString, PermissionMask> writeMasks(const QJsonArray& catalogue) {
    QHash<QString, PermissionMask> masks;
    for (const QJsonValue& entry : catalogue) {
        if (Result<ProfileActionDto> action = ProfileActionDto::fromJson(entry.toObject()))
            masks.insert(action.value().profileactionSys, action.value().profileactionPermissionMaskWrite);
    }
    return masks;
}

// A command of a module the token does not let its user write in the
// call's tenant is refused with the error a gateway gives for a missing
// right, and changes nothing; queries stay open to every signed-in user.
std::optional<Reply> refusedCommand(const RecordedRequest& request, const QJsonObject& claims,
                                    const QHash<QString, PermissionMask>& writeMasks) {
    if (!request.command)
        return std::nullopt;
    const std::optional<QString> module = moduleOfCommand(request.action());
    if (!module)
        return std::nullopt;
    const QString claim =
        QLatin1String(PermissionService::actionClaimPrefix) + QString::number(tenantOfCall(request));
    const Result<PermissionMask> granted =
        PermissionMask::fromCompressedBase64(claims.value(claim).toString());
    if (granted && granted.value().intersects(writeMasks.value(*module)))
        return std::nullopt;
    return Reply::errorEnvelope(communicator::AUTH_FORBIDDEN,
                                "Sie haben in diesem Mandanten keine Schreibrechte für diesen Bereich.");
}

// gRPC shares a port with another server unless told not to, and fails
// hard when it cannot bind: ask the system first for a clear message.
bool isPortFree(quint16 port) {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, port);
}

Status portInUse(const char* server, quint16 port) {
    return Status::fail(QStringLiteral("%1: port %2 is in use").arg(QLatin1String(server)).arg(port));
}

QString gatewayLine(const RecordedRequest& request) {
    const std::string& method = request.method;
    const auto service = method.rfind('.');
    QString line = QStringLiteral("gateway  ") +
                   QString::fromStdString(service == std::string::npos ? method : method.substr(service + 1));
    if (const int action = request.action(); action != 0) {
        line +=
            QLatin1Char(' ') +
            (communicator::ProtoAction_IsValid(action)
                 ? QString::fromStdString(communicator::ProtoAction_Name(communicator::ProtoAction(action)))
                 : QString::number(action));
    }
    if (const std::optional<std::string> tenant = request.header("tenant-id"))
        line += QStringLiteral(" tenant ") + QString::fromStdString(*tenant);
    return line;
}

} // namespace

DevServer::DevServer(DevServerOptions options, QObject* parent)
    : QObject(parent), m_options(std::move(options)),
      m_fileDirectory(QDir::temp().filePath(QStringLiteral("orvanta-devserver-XXXXXX"))),
      m_files(m_store, m_fileDirectory.path()), m_certificate(test::TestCertificate::generate()),
      m_signIn(&m_certificate) {
    if (!m_options.tokenKey.isEmpty())
        m_signIn.setSigningKey(m_options.tokenKey);
    if (m_options.accessTokenLifetime)
        m_signIn.setAccessTokenLifetime(*m_options.accessTokenLifetime);
    m_signIn.addAccount(SampleData::user());
    m_signIn.setActionPermissions(SampleData::actionCatalogue());
    m_signIn.setFieldPermissions(SampleData::fieldCatalogue());
    m_files.install(m_rest);
    installSamples(
        m_store, m_files,
        SampleOptions{.large = m_options.large,
                      .pausedTimer = m_options.pausedTimer,
                      .pausedAfterMidnight = m_options.pausedAfterMidnight,
                      .servePage =
                          [this](const QString& path, std::function<QByteArray(const QString&)> page) {
                              m_signIn.servePage(path, std::move(page));
                          },
                      .pageBaseUrl = [this] { return m_signIn.baseUrl(); }});
    connect(&m_drainTimer, &QTimer::timeout, this, &DevServer::drainRecords);
}

DevServer::~DevServer() = default;

Status DevServer::writeCertificate() const {
    if (m_options.caFile.isEmpty())
        return Status::ok({});
    const QString path = m_options.caFile;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(m_certificate.certificatePem) != m_certificate.certificatePem.size() || !file.commit())
        return Status::fail(
            QStringLiteral("cannot write the certificate to %1: %2").arg(path, file.errorString()));
    return Status::ok({});
}

Status DevServer::start() {
    if (m_gateway)
        return Status::fail(QStringLiteral("already started"));
    if (!m_signIn.listen(m_options.signInPort))
        return portInUse("sign-in server", m_options.signInPort);
    m_signInPort = m_signIn.http().port();
    if (!m_rest.listen(m_options.restPort))
        return portInUse("REST server", m_options.restPort);
    if (m_options.gatewayPort != 0 && !isPortFree(m_options.gatewayPort))
        return portInUse("gateway", m_options.gatewayPort);
    // Only a server that listens replaces the certificate a client trusts:
    // one that failed leaves the file of the one already running alone.
    if (!m_fileDirectory.isValid())
        return Status::fail(
            QStringLiteral("REST server: no folder for files: %1").arg(m_fileDirectory.errorString()));
    if (Status written = writeCertificate(); !written)
        return written;

    m_gateway = std::make_unique<test::TestGateway>(m_options.gatewayPort);
    m_gateway->setAnswerHeartbeats(true);
    m_store.serve(*m_gateway);
    m_gateway->setResponder(
        [this, key = m_signIn.signingKey(), writes = writeMasks(SampleData::actionCatalogue())](
            const RecordedRequest& request) -> std::optional<Reply> {
            if (request.logBatch)
                return std::nullopt; // the gateway's own acknowledgement
            const std::optional<QJsonObject> claims = signedInClaims(request, key);
            if (!claims)
                return Reply::failure(grpc::StatusCode::UNAUTHENTICATED, "no valid access token");
            if (std::optional<Reply> refused = refusedCommand(request, *claims, writes))
                return refused;
            return m_store.answer(request);
        });
    m_drainTimer.start(500);
    return Status::ok({});
}

void DevServer::takeSignInAway() {
    if (!m_gateway || m_signInAway)
        return;
    // The requests it answered are logged before the line that it went.
    drainRecords();
    m_signIn.http().close();
    m_signInAway = true;
}

Status DevServer::bringSignInBack() {
    if (!m_gateway || !m_signInAway)
        return Status::ok({});
    if (!m_signIn.listen(m_signInPort))
        return portInUse("sign-in server", m_signInPort);
    m_signInAway = false;
    return Status::ok({});
}

void DevServer::drainRecords() {
    const auto httpLines = [this](const char* name, test::TestHttpServer& server) {
        for (const test::HttpRequest& r : server.requests()) {
            if (m_log)
                m_log(QStringLiteral("%1 %2 %3")
                          .arg(QLatin1String(name), QString::fromLatin1(r.method), r.path));
        }
        server.clearRequests();
    };
    httpLines("sign-in ", m_signIn.http());
    httpLines("REST    ", m_rest);
    for (const RecordedRequest& r : m_gateway->takeRecords()) {
        if (m_log)
            m_log(gatewayLine(r));
    }
}

} // namespace orv::devserver
