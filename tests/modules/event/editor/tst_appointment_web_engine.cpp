#include <QtTest>

#include <QTemporaryDir>

#include "core/scope/app_scope.h"
#include "modules/event/presentation/appointment_input/tabs/appointment_detail_tab.h"
#include "modules/event/presentation/appointment_input/tabs/appointment_web_engine.h"
#include "support/test_certificate.h"
#include "support/test_http_server.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_appointment_web_engine {

namespace {

HttpReply html(int status, QByteArray body) {
    HttpReply reply = HttpReply::text(status, std::move(body));
    reply.contentType = "text/html; charset=utf-8";
    return reply;
}

} // namespace

// The detail view on the real web engine against a loopback HTTPS server.
class TestAppointmentWebEngine : public QObject {
    Q_OBJECT

    TestCertificate m_certificate = TestCertificate::generate();
    TestHttpServer m_server{&m_certificate};
    QTemporaryDir m_dir;
    int m_imageRequests = 0;

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_server.route("GET", QStringLiteral("/termine/7"), [](const HttpRequest&) {
            return html(200, "<html><body><h1>Chorprobe</h1><img src=\"/bild.png\"></body></html>");
        });
        m_server.route("GET", QStringLiteral("/bild.png"), [this](const HttpRequest&) {
            ++m_imageRequests;
            return HttpReply::text(404, "missing");
        });
        m_server.route("GET", QStringLiteral("/termine/8"),
                       [](const HttpRequest&) { return html(404, "<html><body>weg</body></html>"); });
        QVERIFY(m_server.listen());
    }

    void aBrokenImageKeepsThePage() {
        AppointmentWebEngineRuntime runtime({m_certificate.certificate});
        AppointmentDetailTab tab(m_server.baseUrl() + QStringLiteral("/termine/7"), runtime,
                                 appointmentWebDataFolder(m_dir.path(), 1));
        tab.resize(600, 400);
        tab.show();
        QTRY_VERIFY_WITH_TIMEOUT(m_imageRequests > 0 && !tab.isLoading(), 60000);
        QVERIFY(!tab.isFailed());
        QVERIFY(tab.webView());
    }

    void aMainPageAnsweredWithAnErrorFails() {
        AppointmentWebEngineRuntime runtime({m_certificate.certificate});
        AppointmentDetailTab tab(m_server.baseUrl() + QStringLiteral("/termine/8"), runtime,
                                 appointmentWebDataFolder(m_dir.path(), 1));
        tab.resize(600, 400);
        tab.show();
        QTRY_VERIFY_WITH_TIMEOUT(tab.isFailed(), 60000);
        QVERIFY(tab.retryButton()->isVisible());
    }

    // The program's runtime is the engine wherever the build has it.
    void theProgramOffersTheEngine() {
        AppScope scope;
        QVERIFY(scope.read(appointmentWebRuntimeProvider).isAvailable());
    }

    // A page whose certificate leads to no authority the runtime knows
    // does not load.
    void aPageOfAnotherAuthorityFails() {
        const TestCertificate other = TestCertificate::generate();
        AppointmentWebEngineRuntime runtime({other.certificate});
        AppointmentDetailTab tab(m_server.baseUrl() + QStringLiteral("/termine/7"), runtime,
                                 appointmentWebDataFolder(m_dir.path(), 3));
        tab.resize(600, 400);
        tab.show();
        QTRY_VERIFY_WITH_TIMEOUT(tab.isFailed(), 60000);
    }

    void everyUserHasAStorageFolderOfItsOwn() {
        AppointmentWebEngineRuntime runtime({m_certificate.certificate});
        const QString link = m_server.baseUrl() + QStringLiteral("/termine/7");
        AppointmentDetailTab first(link, runtime, appointmentWebDataFolder(m_dir.path(), 1));
        AppointmentDetailTab second(link, runtime, appointmentWebDataFolder(m_dir.path(), 2));
        QVERIFY(first.environment() && second.environment());
        QCOMPARE(first.environment()->dataFolder(),
                 m_dir.path() + QStringLiteral("/appointment-webview/user_1"));
        QCOMPARE(second.environment()->dataFolder(),
                 m_dir.path() + QStringLiteral("/appointment-webview/user_2"));
        QVERIFY(QFileInfo(first.environment()->dataFolder()).isDir());
        QVERIFY(QFileInfo(second.environment()->dataFolder()).isDir());
    }
};

static int appointmentWebEngineMain(int argc, char** argv) {
    // The engine shares its GL context with the widgets. How it starts
    // when the tests run as root (a container, a build machine) is the
    // runtime's to say, as it is in the program.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    QApplication app(argc, argv);
    TestAppointmentWebEngine test;
    return QTest::qExec(&test, argc, argv);
}
ORV_TEST_MAIN_FUNCTION(appointmentWebEngineMain)

} // namespace tst_appointment_web_engine

#include "tst_appointment_web_engine.moc"
