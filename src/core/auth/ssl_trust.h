#pragma once

#include <QSslConfiguration>

#include "core/config/app_config.h"
#include "core/config/app_environment.h"

namespace orv {

// The TLS settings of the program's HTTPS clients (sign-in, REST): the
// system's CA certificates with full verification, plus, on the dev track
// only, the extra CA named by the configuration (the devserver's own).
class SslTrust {
public:
    static QSslConfiguration clientConfiguration(const AppConfig& config, AppEnvironment track);
};

} // namespace orv
