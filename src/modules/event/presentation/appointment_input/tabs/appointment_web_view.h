#pragma once

#include <memory>

#include <QString>
#include <QUrl>
#include <QWidget>

#include "core/scope/provider.h"

namespace orv {

// One embedded web page of the detail tab. It reports the start and the
// end of each page load, and a failure only when it concerns the page
// itself (its main frame); failed images, scripts and the like stay quiet.
class AppointmentWebView : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

    virtual void load(const QUrl& url) = 0;

signals:
    void pageStarted();
    void pageFinished();
    void pageFailed();
};

// The web views' shared data (cookies, storage, cache) in one folder.
class AppointmentWebEnvironment {
public:
    virtual ~AppointmentWebEnvironment() = default;
    virtual QString dataFolder() const = 0;
    virtual AppointmentWebView* createView(QWidget* parent) = 0;
};

// The platform's web runtime, if the program was built with one.
class AppointmentWebRuntime {
public:
    virtual ~AppointmentWebRuntime() = default;
    // false: the detail view is not offered on this platform.
    virtual bool isAvailable() const { return false; }
    // An environment whose data lives in dataFolder; null when it could not
    // be made.
    virtual std::unique_ptr<AppointmentWebEnvironment> createEnvironment(const QString& dataFolder) {
        Q_UNUSED(dataFolder);
        return nullptr;
    }
};

// The folder of one user's web data below the application-support folder,
// so one user's sessions on the detail site never reach the next user of
// the same computer account.
QString appointmentWebDataFolder(const QString& appSupportFolder, int userId);

// The runtime the program was built with (Qt WebEngine when installed).
extern const Provider<AppointmentWebRuntime> appointmentWebRuntimeProvider;

} // namespace orv
