/*
 * Plugs a small module into the documents tab and records what reaches it. registerTestModule
 * enters its drawer view, start-up, push handler and routes in the registries of the given scope.
 * Start-ups and pushes are appended to the TestModuleState held by the same scope, where a test
 * reads them back.
 */
#include "test_module/test_module_registration.h"

#include <QLabel>
#include <QPointer>

#include "core/navigation/module_registry.h"
#include "core/permissions/module_keys.h"
#include "core/scope/app_scope.h"
#include "core/shell/views/shell_views.h"
#include "core/startup/module_bootstrap.h"

namespace orv::test {

// Accepts whatever action arrives; which actions are sent here is settled by the list given at
// registration.
Status TestModuleState::handle(communicator::ProtoAction action, const communicator::ProtoCommand& command) {
    pushes.append({int(action), command.meta().tenant_id()});
    return Status::ok({});
}

const Provider<TestModuleState> testModuleStateProvider{
    QStringLiteral("testModuleStateProvider"), [](AppScope&) { return std::make_unique<TestModuleState>(); }};

namespace {

QLabel* named(const QString& text, const QString& objectName, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    return label;
}

} // namespace

void registerTestModule(AppScope& scope) {
    scope.read(shellViewsProvider)
        .setModuleView(AppTabId::documents, ModuleViewRole::drawer, [](const ModuleView&, QWidget* parent) {
            return named(QStringLiteral("Testablage"), QStringLiteral("testDrawer"), parent);
        });

    scope.read(moduleBootstrapsProvider)
        .set(ModuleKeys::documents, [](AppScope& s, int tenantId, QObject* context, Callback<Status> done) {
            s.read(testModuleStateProvider).startups.append(tenantId);
            // There is nothing to load, but done is how the caller learns that the start-up has
            // ended, so it is answered all the same.
            deliver<Status>(context, std::move(done), Status::ok({}));
        });

    // The function below is called later, when the scope may be gone. The QPointer is null once
    // the scope is deleted, and isDisposing covers the time of its teardown; in both cases no
    // handler is offered.
    QPointer<AppScope> pushesGoTo(&scope);
    scope.read(globalEventDispatcherProvider)
        .registerDispatcher(
            {communicator::DOC_COMMAND_DOCUMENT_FOLDER, communicator::DOC_COMMAND_PROPAGATE_FOLDER_RIGHT},
            [pushesGoTo]() -> ModuleEventDispatcher* {
                if (!pushesGoTo || pushesGoTo->isDisposing())
                    return nullptr;
                return &pushesGoTo->read(testModuleStateProvider);
            });

    ModuleRoutes& routes = scope.read(moduleRegistryProvider).module(AppTabId::documents);
    routes.setShellRule(ModuleShellRule::wideOrOwnPath);
    routes.add(QStringLiteral("/documents"), QStringLiteral("test_documents"),
               [](const RouteMatch&, QWidget* parent) {
                   return named(QStringLiteral("Ablage"), QStringLiteral("testPage"), parent);
               });
    routes.add(QStringLiteral("/documents/:id/:ext"), QStringLiteral("test_document"),
               [](const RouteMatch& match, QWidget* parent) {
                   QString text = QStringLiteral("Dokument ") + match.params.value(QStringLiteral("id")) +
                                  QLatin1Char('.') + match.params.value(QStringLiteral("ext"));
                   // With the extra value "Vorschau" the text is "Dokument 9.pdf Vorschau",
                   // without one it ends after "pdf".
                   if (match.extra.isValid())
                       text += QLatin1Char(' ') + match.extra.toString();
                   return named(text, QStringLiteral("testPage"), parent);
               });
}

} // namespace orv::test
