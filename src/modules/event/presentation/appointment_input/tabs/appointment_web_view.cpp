/*
 * Names each user's web data folder and settles at build time which runtime the provider makes: Qt
 * WebEngine with ORV_HAVE_WEBENGINE, else the base class, which reports itself unavailable.
 */
#include "modules/event/presentation/appointment_input/tabs/appointment_web_view.h"

#include "core/scope/app_scope.h"

#ifdef ORV_HAVE_WEBENGINE
#include "core/auth/ssl_trust.h"
#include "core/config/app_config.h"
#include "core/config/app_environment.h"
#include "modules/event/presentation/appointment_input/tabs/appointment_web_engine.h"
#endif

namespace orv {

QString appointmentWebDataFolder(const QString& appSupportFolder, int userId) {
    // User 7 below /data gets /data/appointment-webview/user_7; the path is only put together
    // here, not created.
    return appSupportFolder + QStringLiteral("/appointment-webview/user_") + QString::number(userId);
}

const Provider<AppointmentWebRuntime> appointmentWebRuntimeProvider{
    QStringLiteral("appointmentWebRuntimeProvider"), [](AppScope&) -> std::unique_ptr<AppointmentWebRuntime> {
#ifdef ORV_HAVE_WEBENGINE
        return std::make_unique<AppointmentWebEngineRuntime>(
            AppConfig::isInitialized() ? SslTrust::extraCaCertificates(AppConfig::instance(), AppEnv::track())
                                       : QList<QSslCertificate>{});
#else
        return std::make_unique<AppointmentWebRuntime>();
#endif
    }};

} // namespace orv
