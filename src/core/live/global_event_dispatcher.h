#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>

#include <QObject>

#include "communicator.pb.h"
#include "core/scope/provider.h"
#include "core/utils/result.h"

namespace orv {

// A module's handler of pushed changes (documents, events, working time).
// It reports what went wrong as a value; it never throws.
class ModuleEventDispatcher {
public:
    virtual ~ModuleEventDispatcher() = default;
    virtual Status handle(communicator::ProtoAction action, const communicator::ProtoCommand& command) = 0;
};

// Hands each pushed envelope to its module by the action number. The
// modules' dispatchers are looked up at the moment of dispatch, so each
// push reaches the dispatcher of the current dependency scope. The modules
// register their resolvers in their registration step.
class GlobalEventDispatcher : public QObject {
    Q_OBJECT

public:
    enum class Module { documents, events, worktime };
    using Resolver = std::function<ModuleEventDispatcher*()>;

    using QObject::QObject;

    // The module a pushed action belongs to; none for every other number.
    static std::optional<Module> moduleForAction(int action);

    void registerDispatcher(Module module, Resolver resolver);

    // Unknown actions are ignored. A push for a module without a dispatcher
    // is dropped (logged the first time for that module). A dispatcher's
    // failure is logged once and the next push still arrives. Nothing is
    // thrown from here.
    void handleMessage(communicator::ProtoAction action, const communicator::ProtoCommand& command);

private:
    void reportFailure(communicator::ProtoAction action, const QString& message);

    std::map<Module, Resolver> m_resolvers;
    std::set<Module> m_unresolvedReported;
};

extern const Provider<GlobalEventDispatcher> globalEventDispatcherProvider;

} // namespace orv
