#pragma once

#include <functional>
#include <map>
#include <memory>

#include <QObject>
#include <QString>

#include "core/scope/provider.h"
#include "core/utils/callback.h"
#include "core/utils/result.h"

class QWidget;

namespace orv {

// A question a module puts to the user over the main shell about the
// active tenant (a timer left running overnight, say). The shell tells it
// which tenant is active; the prompt decides itself when to ask.
class ShellPrompt {
public:
    virtual ~ShellPrompt() = default;

    // The active tenant, whose permissions allow the prompt's module: at
    // every change of the session while that tenant is active, after its
    // modules were started.
    virtual void follow(int tenantId) = 0;
    // The active tenant may not use the prompt's module.
    virtual void stop() = 0;
    // The user switched from tenantId to another tenant (after the new one
    // was followed or stopped).
    virtual void left(int tenantId) = 0;
    virtual bool isOpen() const = 0;
};

// What the main shell calls of the features and modules put together with
// it. They fill these where the scope is made (ResettableProviderScope's
// configure step), reading the providers of that scope; a slot left empty
// does nothing, so the shell works before its neighbours exist.
struct ShellHooks {
    // The user went to the tab of the module under permissionKey (the
    // search then looks in that module's records); done when what follows
    // from it is finished.
    std::function<void(int tenantId, const QString& permissionKey, QObject* context, Callback<Unit> done)>
        tabOpened;

    // The modules' prompts, each under its module's permission key: the
    // shell makes one of each with itself as the parent of its dialogs and
    // keeps it for its life.
    using PromptFactory = std::function<std::unique_ptr<ShellPrompt>(QWidget* shell)>;
    std::map<QString, PromptFactory> prompts;
};

extern const Provider<ShellHooks> shellHooksProvider;

} // namespace orv
