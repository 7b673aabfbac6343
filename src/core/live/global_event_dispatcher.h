#pragma once

#include <functional>
#include <map>

#include <QObject>

#include "communicator.pb.h"
#include "core/scope/provider.h"

namespace orv {

// A module's handler of pushed changes (documents, events, working time).
class ModuleEventDispatcher {
public:
    virtual ~ModuleEventDispatcher() = default;
    virtual void handle(communicator::ProtoAction action, const communicator::ProtoCommand& command) = 0;
};

// Hands each pushed envelope to its module by the action number. The
// modules' dispatchers are looked up at the moment of dispatch, so each
// push reaches the dispatcher of the current dependency scope.
class GlobalEventDispatcher : public QObject {
    Q_OBJECT

public:
    enum class Module { documents, events, worktime };
    using Resolver = std::function<ModuleEventDispatcher*()>;

    using QObject::QObject;

    // The module a pushed action belongs to; none for every other number.
    static std::optional<Module> moduleForAction(int action);

    void registerDispatcher(Module module, Resolver resolver);

    // Unknown actions, and modules without a dispatcher, are ignored. A
    // dispatcher that fails is logged; the next push still arrives.
    void handleMessage(communicator::ProtoAction action, const communicator::ProtoCommand& command);

private:
    std::map<Module, Resolver> m_resolvers;
};

extern const Provider<GlobalEventDispatcher> globalEventDispatcherProvider;

} // namespace orv
