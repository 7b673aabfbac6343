#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include <QObject>
#include <QString>

#include "core/navigation/search_category.h"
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
    // Makes category the selected one of the tenant's search state that all
    // desktop views share, running the search again when there is a query;
    // done when that is finished.
    std::function<void(int tenantId, std::optional<SearchCategory> category, QObject* context,
                       Callback<Unit> done)>
        setSearchCategory;

    // The modules' prompts, each under its module's permission key: the
    // shell makes one of each with itself as the parent of its dialogs and
    // keeps it for its life.
    using PromptFactory = std::function<std::unique_ptr<ShellPrompt>(QWidget* shell)>;
    std::map<QString, PromptFactory> prompts;
};

extern const Provider<ShellHooks> shellHooksProvider;

} // namespace orv
