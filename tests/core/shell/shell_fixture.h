#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include "core/navigation/shell_session.h"
#include "core/scope/resettable_provider_scope.h"
#include "core/theme/ui/ui_context.h"
#include "support/screenshot.h"

// One signed-in life for the shell's widgets: a resettable scope with the
// UI context that follows it, on a light or a dark desktop. The shell's view
// of the session is set by the test, not fed by a session manager.
struct ShellWorld {
    explicit ShellWorld(orv::Brightness desktop = orv::Brightness::light,
                        orv::ResettableProviderScope::Configure configure = {})
        : scopes([configure = std::move(configure)](orv::AppScope& scope) {
              scope.overrideWith(orv::shellSessionProvider, [](orv::AppScope&) {
                  return std::make_unique<orv::ShellSessionNotifier>();
              });
              if (configure)
                  configure(scope);
          }),
          ui(scopes, orv::UiContext::Options{true, desktop}) {}

    orv::AppScope& scope() { return scopes.scope(); }
    orv::ShellSessionNotifier& session() { return scope().read(orv::shellSessionProvider); }

    void
    signIn(orv::ShellUser user,
           orv::AsyncValue<QList<orv::ShellTenant>> tenants = orv::AsyncValue<QList<orv::ShellTenant>>()) {
        session().setSession(orv::AsyncValue<orv::ShellUser>::data(std::move(user)));
        session().setTenants(std::move(tenants));
    }

    orv::ResettableProviderScope scopes;
    orv::UiContext ui;
};

// Test data columns of the shell's tenants.
Q_DECLARE_METATYPE(orv::AsyncValue<QList<orv::ShellTenant>>)
