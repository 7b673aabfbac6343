#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

#include "app/widgets/app_window.h"
#include "core/config/app_config.h"
#include "core/config/app_info.h"
#include "core/logging/app_logger.h"
#include "core/scope/resettable_provider_scope.h"
#include "core/time/app_time.h"

using namespace orv;

namespace {

// Stands in for the application frame until it exists: shows the scope's
// version label and is rebuilt with every new scope.
void buildPlaceholder(QWidget& window, AppScope& scope) {
    delete window.layout();
    qDeleteAll(window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    auto* panel = new QWidget(&window);
    panel->setObjectName(QStringLiteral("placeholder"));
    panel->setStyleSheet(QStringLiteral("#placeholder { background: #f4f5f7; border-radius: 8px; }"));
    auto* title = new QLabel(AppConfig::instance().appName, panel);
    auto* version = new QLabel(scope.read(appVersionLabelProvider), panel);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->addStretch();
    panelLayout->addWidget(title, 0, Qt::AlignCenter);
    panelLayout->addWidget(version, 0, Qt::AlignCenter);
    panelLayout->addStretch();
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
}

} // namespace

int main(int argc, char* argv[]) {
    // 1. The toolkit.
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

    // 5-6. The window: options first, then shown, and focused a moment later
    // while the first screen is built.
    QWidget window;
    applyAppWindowOptions(window);

    // 7. The user interface inside the resettable dependency scope; a reset
    // (sign-out) rebuilds it on the fresh scope.
    ResettableProviderScope root;
    buildPlaceholder(window, root.scope());
    QObject::connect(&root, &ResettableProviderScope::scopeReplaced, &window,
                     [&window](AppScope* scope) { buildPlaceholder(window, *scope); });
    showAndFocusAppWindow(window);

    return app.exec();
}
