#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>

#include "core/config/app_config.h"
#include "core/config/app_environment.h"

namespace orv {

// The TLS settings of the program's HTTPS clients (sign-in, REST, the
// detail web view): the system's CA certificates with full verification,
// plus, on the dev track only, the extra CA named by the configuration
// (the devserver's own).
class SslTrust {
public:
    static QSslConfiguration clientConfiguration(const AppConfig& config, AppEnvironment track);

    // The extra CA certificates of the dev track; empty on other tracks,
    // without a file or when it cannot be read (logged).
    static QList<QSslCertificate> extraCaCertificates(const AppConfig& config, AppEnvironment track);

    // Whether a chain a server presented for host (leaf first) leads, with
    // valid signatures and dates, to one of the anchors, and its leaf names
    // host. For a client whose TLS cannot take the configuration above
    // (the web runtime asks about each certificate it does not trust).
    static bool anchoredIn(const QList<QSslCertificate>& chain, const QString& host,
                           const QList<QSslCertificate>& anchors);
};

} // namespace orv
