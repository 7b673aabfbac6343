#pragma once

#include <functional>
#include <vector>

#include <QObject>

#include "communicator.pb.h"
#include "core/scope/provider.h"
#include "core/utils/result.h"

namespace orv {

// A module's handler of pushed changes.
// It reports what went wrong as a value; it never throws.
class ModuleEventDispatcher {
public:
    virtual ~ModuleEventDispatcher() = default;
    virtual Status handle(communicator::ProtoAction action, const communicator::ProtoCommand& command) = 0;
};

// The action numbers from first to last, both included, that one module
// handles.
struct ActionRange {
    int first = 0;
    int last = -1;

    bool contains(int action) const { return action >= first && action <= last; }
    friend bool operator==(const ActionRange&, const ActionRange&) = default;
};

// Hands each pushed envelope to the module whose range holds its action
// number. The modules register their ranges with a resolver in their
// registration step; the dispatcher is looked up at the moment of dispatch,
// so each push reaches the dispatcher of the current dependency scope.
class GlobalEventDispatcher : public QObject {
    Q_OBJECT

public:
    using Resolver = std::function<ModuleEventDispatcher*()>;

    using QObject::QObject;

    // The ranges of the modules do not overlap; the same range registered
    // again replaces its resolver.
    void registerDispatcher(ActionRange actions, Resolver resolver);

    // Actions outside every range are ignored. A push whose resolver gives
    // no dispatcher is dropped (logged the first time for that range). A
    // dispatcher's failure is logged once and the next push still arrives.
    // Nothing is thrown from here.
    void handleMessage(communicator::ProtoAction action, const communicator::ProtoCommand& command);

private:
    struct Route {
        ActionRange actions;
        Resolver resolver;
        bool unresolvedReported = false;
    };

    Route* routeOf(int action);
    void reportFailure(communicator::ProtoAction action, const QString& message);

    std::vector<Route> m_routes;
};

extern const Provider<GlobalEventDispatcher> globalEventDispatcherProvider;

} // namespace orv
