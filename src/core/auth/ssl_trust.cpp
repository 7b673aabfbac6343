#include "core/auth/ssl_trust.h"

#include <QSslCertificate>

#include "core/logging/app_logger.h"

namespace orv {

QSslConfiguration SslTrust::clientConfiguration(const AppConfig& config, AppEnvironment track) {
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (track != AppEnvironment::dev || config.extraCaFile.isEmpty())
        return ssl;
    const QList<QSslCertificate> extra =
        QSslCertificate::fromPath(config.extraCaFile, QSsl::Pem, QSslCertificate::PatternSyntax::FixedString);
    if (extra.isEmpty()) {
        AppLogger::warning(QStringLiteral("Zusätzliches CA-Zertifikat nicht lesbar"),
                           {.source = QStringLiteral("SslTrust"), .data = {{"file", config.extraCaFile}}});
        return ssl;
    }
    ssl.addCaCertificates(extra);
    return ssl;
}

} // namespace orv
