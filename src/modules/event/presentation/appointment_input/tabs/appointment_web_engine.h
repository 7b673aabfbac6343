#pragma once

#include <QList>
#include <QSslCertificate>

#include "modules/event/presentation/appointment_input/tabs/appointment_web_view.h"

namespace orv {

// The detail view on Qt WebEngine: each environment is a profile with
// persistent cookies and storage in its own folder.
class AppointmentWebEngineRuntime : public AppointmentWebRuntime {
public:
    // extraCas: authorities trusted besides the system's, as the program's
    // other HTTPS clients trust them (the devserver's on the dev track): a
    // page whose certificate leads to one of them loads; every other
    // certificate error fails the load.
    // Made before the engine's first profile: the engine reads how to
    // start when that is made.
    explicit AppointmentWebEngineRuntime(QList<QSslCertificate> extraCas = {});

    bool isAvailable() const override { return true; }
    std::unique_ptr<AppointmentWebEnvironment> createEnvironment(const QString& dataFolder) override;

private:
    QList<QSslCertificate> m_trusted;
};

} // namespace orv
