#pragma once

// The whole program in one test process: the real frame with the
// program's pages and modules in a frameless window, on a SessionLife (test
// sign-in server over TLS, test gateway answering heartbeats and listing
// each user's tenants). Every module start-up is counted. Header-only: only
// tests that link the application include it.

#include <mutex>
#include <utility>

#include <QJsonDocument>
#include <QWidget>
#include <QtTest>

#include "app/frame/widgets/app_frame_host.h"
#include "app/frame/widgets/app_pages.h"
#include "app/frame/widgets/router_view.h"
#include "app/main/app_modules.h"
#include "app/router/app_router_provider.h"
#include "app/widgets/app_window.h"
#include "core/permissions/module_keys.h"
#include "core/shell/main_navigation.h"
#include "core/shell/main_shell.h"
#include "core/startup/module_bootstrap.h"
#include "core/theme/ui/ui_context.h"
#include "support/screenshot.h"
#include "support/session_fixture.h"
#include "tenant.pb.h"
#include "wire/any_codec.h"

namespace orv::test {

// One run of a module's start-up.
struct StartupRun {
    QString module = ModuleKeys::members;
    int tenantId = 0;
    friend bool operator==(const StartupRun&, const StartupRun&) = default;
};

// The user name in an access token (its "unique_name" claim); read without
// checking the signature, which the client has done already.
inline QString userOfBearer(const std::string& authorization) {
    const QList<QByteArray> parts = QByteArray::fromStdString(authorization).mid(7).split('.');
    if (parts.size() != 3)
        return {};
    const QByteArray payload = QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding);
    return QJsonDocument::fromJson(payload).object().value("unique_name").toString();
}

// The labels of the navigation column, top to bottom.
inline QStringList tabLabels(const MainShell& shell) {
    QStringList out;
    for (const NavigationDestination* d : shell.navigation()->destinations())
        out << d->text();
    return out;
}

struct AppLife {
    struct Tenant {
        int id = 0;
        std::string name;
    };

    // Before the scopes: their configuration reads these.
    QList<StartupRun> startups;
    ResettableProviderScope::Configure moreConfiguration;
    // The modules and features of the frame; none: the program's own.
    ResettableProviderScope::Configure modules;
    std::mutex tenantsMutex;
    std::map<QString, std::vector<Tenant>> tenantsByUser;
    TestGateway::Responder moreAnswers;

    SessionLife life{[this](AppScope& scope) { configure(scope); }};
    UiContext ui{life.root, UiContext::Options{true, Brightness::light}};
    QWidget window;
    AppFrameHost frame{window, life.root, registerAppPages};

    explicit AppLife(ResettableProviderScope::Configure more = {},
                     ResettableProviderScope::Configure mods = {})
        : moreConfiguration(std::move(more)), modules(std::move(mods)) {
        life.auth.server.setActionPermissions(moduleCatalogue());
        life.gateway.setAnswerHeartbeats(true);
        life.gateway.setResponder([this](const RecordedRequest& request) -> std::optional<Reply> {
            if (request.action() != communicator::PROF_QUERY_STREAM_TENANTS) {
                TestGateway::Responder answers;
                {
                    std::lock_guard lock(tenantsMutex);
                    answers = moreAnswers;
                }
                return answers ? answers(request) : std::nullopt;
            }
            std::vector<communicator::ProtoQuery> items;
            std::lock_guard lock(tenantsMutex);
            for (const Tenant& t :
                 tenantsByUser[userOfBearer(request.header("authorization").value_or(""))]) {
                tenant::ProtoTenant message;
                message.set_id(t.id);
                message.set_tenant_name(t.name);
                communicator::ProtoQuery item;
                item.set_action(communicator::PROF_QUERY_STREAM_TENANTS);
                *item.mutable_data() = wire::pack(message);
                items.push_back(std::move(item));
            }
            return Reply::stream(std::move(items));
        });
        applyAppWindowOptions(window);
        window.resize(1280, 820);
    }

    // A user whose tenants each grant the modules listed for them (read).
    void addUser(const QString& username, qint64 userId, const QMap<int, QStringList>& modulesByTenant,
                 const std::vector<Tenant>& tenants) {
        QMap<int, QList<int>> bits;
        for (auto it = modulesByTenant.begin(); it != modulesByTenant.end(); ++it)
            bits.insert(it.key(), moduleReadBits(it.value()));
        life.addUser(username, userId, maskClaims(bits));
        std::lock_guard lock(tenantsMutex);
        tenantsByUser[username] = tenants;
    }

    void show() {
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    // Answers the gateway's calls other than the tenant list (a devserver's
    // record store, say).
    void setAnswers(TestGateway::Responder answers) {
        std::lock_guard lock(tenantsMutex);
        moreAnswers = std::move(answers);
    }

    AppScope& scope() { return life.scope(); }
    RouterView& view() { return frame.app()->routerView(); }
    AppRouter& router() { return scope().read(appRouterProvider).router(); }
    QString location() {
        const auto& current = router().current();
        return current ? current->location : QString();
    }
    // The main shell on screen, or null.
    MainShell* shell() {
        auto* s = window.findChild<MainShell*>();
        return s && s->isVisible() ? s : nullptr;
    }
    // The shell once it shows the window layout of a session.
    MainShell* shellWithLayout(int timeoutMs = 15000) {
        const bool shown = QTest::qWaitFor(
            [this] { return shell() && shell()->content() == MainShell::Content::layout; }, timeoutMs);
        return shown ? shell() : nullptr;
    }
    int startupCount(const QString& module, int tenantId) const {
        return int(startups.count(StartupRun{module, tenantId}));
    }

private:
    void configure(AppScope& scope) {
        if (modules)
            modules(scope);
        else
            registerAppModules(scope);
        ModuleBootstraps& bootstraps = scope.read(moduleBootstrapsProvider);
        for (const QString& m :
             {ModuleKeys::members, ModuleKeys::events, ModuleKeys::documents, ModuleKeys::worktime}) {
            bootstraps.set(m, [this, m](AppScope&, int tenantId, QObject* context, Callback<Status> done) {
                startups.append({m, tenantId});
                deliver<Status>(context, std::move(done), Status::ok({}));
            });
        }
        if (moreConfiguration)
            moreConfiguration(scope);
    }
};

} // namespace orv::test
