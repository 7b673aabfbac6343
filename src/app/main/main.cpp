#include <optional>
#include <stdexcept>

#include <QApplication>
#include <QMessageBox>

#include "app/frame/widgets/program_window.h"
#include "app/main/app_modules.h"

#include "core/config/app_config.h"
#include "core/config/app_info.h"
#include "core/logging/app_logger.h"
#include "core/time/app_time.h"

using namespace orv;

int main(int argc, char* argv[]) {
    // 1. The toolkit. The detail view's web engine shares its OpenGL
    // contexts with the widgets; that must be said before the application
    // exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvanta Plus"));
    QApplication::setApplicationVersion(AppInfo::getAppVersionString());

    // 2. The application zone: all times are Zurich's, whatever the machine's zone.
    if (!AppTime::initialize()) {
        QMessageBox::critical(nullptr, QStringLiteral("Orvanta Plus"),
                              QStringLiteral("Die Zeitzonen-Datenbank enth\u00e4lt Europe/Zurich nicht."));
        return 1;
    }

    // 3. Date formatting data: Qt carries every locale's data; nothing to load.

    // 4. The configuration of this build's track.
    AppConfig::init();
    AppLogger::info(QStringLiteral("Start ") + AppInfo::getFullVersionLabel(),
                    {.source = QStringLiteral("main")});

    // 5-7. The window with its options, the user interface inside the
    // resettable dependency scope with the modules plugged in (a reset at
    // sign-out rebuilds it on the fresh scope); shown, and focused a moment
    // later while the first screen is built.
    std::optional<ProgramWindow> program;
    try {
        program.emplace(registerAppModules);
    } catch (const std::logic_error& e) {
        // A fault in how the program is put together (two routes of one
        // name): nothing can run.
        AppLogger::error(QStringLiteral("Programm kann nicht starten"),
                         {.source = QStringLiteral("main"), .error = QString::fromUtf8(e.what())});
        QMessageBox::critical(nullptr, QStringLiteral("Orvanta Plus"), QString::fromUtf8(e.what()));
        return 1;
    }
    program->show();

    return app.exec();
}
