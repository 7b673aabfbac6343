#include "modules/event/presentation/appointment_input/tabs/appointment_web_engine.h"

#include <QCryptographicHash>
#include <QDir>
#include <QVBoxLayout>
#include <QWebEngineCertificateError>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include "core/auth/ssl_trust.h"

#ifdef Q_OS_LINUX
#include <unistd.h>
#endif

namespace orv {

namespace {

class EngineView : public AppointmentWebView {
public:
    EngineView(QWebEngineProfile* profile, const QList<QSslCertificate>& trusted, QWidget* parent)
        : AppointmentWebView(parent), m_view(new QWebEngineView(this)),
          m_page(new QWebEnginePage(profile, m_view)) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_view);
        m_view->setPage(m_page);
        // Only the page's own navigation is reported here: images, scripts
        // and frames that fail do not fail the view.
        connect(m_page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
            switch (info.status()) {
            case QWebEngineLoadingInfo::LoadStartedStatus:
                emit pageStarted();
                break;
            case QWebEngineLoadingInfo::LoadFailedStatus:
                emit pageFailed();
                break;
            case QWebEngineLoadingInfo::LoadSucceededStatus:
                if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain &&
                    info.errorCode() >= 400)
                    emit pageFailed();
                else
                    emit pageFinished();
                break;
            case QWebEngineLoadingInfo::LoadStoppedStatus:
                emit pageFinished();
                break;
            }
        });
        connect(m_page, &QWebEnginePage::certificateError, this, [trusted](QWebEngineCertificateError error) {
            // Only an authority the engine does not know is forgiven, and
            // only when the chain leads to one of ours.
            if (error.type() == QWebEngineCertificateError::CertificateAuthorityInvalid &&
                SslTrust::anchoredIn(error.certificateChain(), error.url().host(), trusted))
                error.acceptCertificate();
            else
                error.rejectCertificate();
        });
    }

    void load(const QUrl& url) override { m_view->load(url); }

private:
    QWebEngineView* m_view;
    QWebEnginePage* m_page;
};

class EngineEnvironment : public AppointmentWebEnvironment {
public:
    EngineEnvironment(const QString& folder, QList<QSslCertificate> trusted)
        : m_folder(folder), m_trusted(std::move(trusted)) {
        // A named profile keeps its data on disk; the name only has to be
        // unique per folder.
        const QString name = QString::fromLatin1(
            QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
        m_profile = std::make_unique<QWebEngineProfile>(QStringLiteral("appointment-") + name);
        m_profile->setPersistentStoragePath(folder);
        m_profile->setCachePath(folder + QStringLiteral("/cache"));
        m_profile->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
    }

    QString dataFolder() const override { return m_folder; }
    AppointmentWebView* createView(QWidget* parent) override {
        return new EngineView(m_profile.get(), m_trusted, parent);
    }

private:
    QString m_folder;
    QList<QSslCertificate> m_trusted;
    std::unique_ptr<QWebEngineProfile> m_profile;
};

// Chromium's sandbox refuses to start for root (a container, a build
// machine), and its helper's failure ends the whole program; the engine's
// documented way out is to start it without the sandbox, which is done
// only then. A sandbox switched off by the user's environment stays off.
void startWithoutSandboxAsRoot() {
#ifdef Q_OS_LINUX
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
}

} // namespace

AppointmentWebEngineRuntime::AppointmentWebEngineRuntime(QList<QSslCertificate> extraCas)
    : m_trusted(std::move(extraCas)) {
    startWithoutSandboxAsRoot();
}

std::unique_ptr<AppointmentWebEnvironment>
AppointmentWebEngineRuntime::createEnvironment(const QString& dataFolder) {
    if (!QDir().mkpath(dataFolder))
        return nullptr;
    return std::make_unique<EngineEnvironment>(dataFolder, m_trusted);
}

} // namespace orv
