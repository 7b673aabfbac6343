/*
 * Supplies a scope's default transfer settings and view hooks, both built by factories that the
 * providers hold.
 */
#include "modules/document/services/actions/document_actions_settings.h"

#include <QDir>
#include <QStandardPaths>

#include "core/scope/app_scope.h"
#include "core/session/session_manager.h"

namespace orv {

const Provider<DocumentActionsSettings> documentActionsSettingsProvider{
    QStringLiteral("documentActionsSettingsProvider"), [](AppScope& scope) {
        auto settings = std::make_unique<DocumentActionsSettings>();
        // Only the path is composed; the directory is not created here.
        settings->scratchDirectory = QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
                                         .filePath(QStringLiteral("document-transfers"));
        // Asked anew at each call, so a tenant switch shows at once; holds the scope by reference
        // and must not outlive it.
        settings->activeTenantId = [&scope] { return scope.read(sessionManagerProvider).activeTenantId(); };
        return settings;
    }};

// The hook starts as an empty std::function, which throws when called, so test it first.
const Provider<DocumentViewHooks> documentViewHooksProvider{
    QStringLiteral("documentViewHooksProvider"),
    [](AppScope&) { return std::make_unique<DocumentViewHooks>(); }};

} // namespace orv
