#pragma once

#include <QList>
#include <QSslCertificate>

#include "modules/event/presentation/appointment_input/tabs/appointment_web_view.h"

namespace orv {

// The detail view on Qt WebEngine: each environment is a profile with
// persistent cookies and storage in its own folder.
class AppointmentWebEngineRuntime : public AppointmentWebRuntime {
public:
    // trusted: certificates accepted although no authority vouches for
    // them (a loopback server in tests); every other certificate error
    // fails the load.
    explicit AppointmentWebEngineRuntime(QList<QSslCertificate> trusted = {})
        : m_trusted(std::move(trusted)) {}

    bool isAvailable() const override { return true; }
    std::unique_ptr<AppointmentWebEnvironment> createEnvironment(const QString& dataFolder) override;

private:
    QList<QSslCertificate> m_trusted;
};

} // namespace orv
