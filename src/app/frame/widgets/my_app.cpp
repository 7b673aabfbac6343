/*
 * Builds the whole frame of one scope: the router view that fills it, the environment ribbon above
 * that, and the window-wide actions. The order in the constructor matters: the page builders go
 * onto the view before it starts, and the ribbon comes after the view so that it lies on top.
 */
#include "app/frame/widgets/my_app.h"

#include <QAction>
#include <QVBoxLayout>

#include "app/frame/widgets/environment_banner.h"
#include "app/frame/widgets/router_view.h"
#include "app/help/widgets/help_registration.h"
#include "app/router/app_router_provider.h"
#include "core/config/app_environment.h"
#include "core/config/app_info.h"
#include "core/diagnostic/debug_log_notifier.h"
#include "core/l10n/app_localizations.h"
#include "core/scope/app_scope.h"
#include "core/theme/ui/build_context.h"
#include "shared/dialogs/widgets/app_dialog.h"
#include "shared/dialogs/widgets/question_dialogs.h"

namespace orv {

MyApp::MyApp(AppScope& scope, const PageRegistry& registerPages, QWidget* parent)
    : QWidget(parent), m_scope(scope) {
    setObjectName(QStringLiteral("MyApp"));
    // The debug log collects from the first page on.
    scope.read(debugLogProvider);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new RouterView(scope.read(appRouterProvider), this);
    layout->addWidget(m_view);
    // An empty registry is allowed; the view then starts without page builders.
    if (registerPages)
        registerPages(*m_view, scope);
    // Only now, since the first page needs its builder to be registered.
    m_view->start();

    // Not kept in a member: the Qt parent owns it and deletes it with this widget.
    new EnvironmentBanner(AppEnv::track(), this);

    // The application menu's entries as window shortcuts; Qt shows a native
    // menu bar only where the platform has one.
    auto* settings = new QAction(this);
    settings->setShortcut(QKeySequence(Qt::META | Qt::Key_Comma));
    auto* about = new QAction(this);
    connect(about, &QAction::triggered, this, &MyApp::openAboutDialog);
    auto* licences = new QAction(this);
    licences->setShortcut(QKeySequence(Qt::META | Qt::SHIFT | Qt::Key_L));
    connect(licences, &QAction::triggered, this, [this] { openLicensesPage(m_scope); });
    // An action's shortcut works only once the action is added to a widget; the window context
    // then makes it fire wherever the focus is in this window.
    for (QAction* a : {settings, about, licences}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    bindUi(this, [this, settings, about, licences] {
        const AppLocalizations& l10n = BuildContextX::l10n(this);
        settings->setText(l10n.pick(QStringLiteral("Einstellungen…"), QStringLiteral("Settings…"),
                                    QStringLiteral("Paramètres…"), QStringLiteral("Impostazioni…")));
        about->setText(l10n.pick(QStringLiteral("Über Orvanta"), QStringLiteral("About Orvanta"),
                                 QStringLiteral("À propos de Orvanta"),
                                 QStringLiteral("Informazioni su Orvanta")));
        licences->setText(l10n.pick(QStringLiteral("Lizenzen…"), QStringLiteral("Licenses…"),
                                    QStringLiteral("Licences…"), QStringLiteral("Licenze…")));
    });
}

void MyApp::openAboutDialog() {
    auto* body = makeDialogMessage(QStringLiteral("Orvanta Plus\n") + AppInfo::getFullVersionLabel());
    body->setObjectName(QStringLiteral("aboutText"));
    // The dialog only informs, so the result handler drops whatever comes back, including no value
    // at all.
    showAppDialog<int>(this, body, AppDialogOptions{.title = QStringLiteral("Orvanta Plus")}, {},
                       [](std::optional<int>) {});
}

} // namespace orv
