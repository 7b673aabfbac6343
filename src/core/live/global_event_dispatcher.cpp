/*
 * Routes each pushed message to the module registered for its action. Modules register a range of
 * actions with a resolver; handleMessage() picks the matching route, asks the resolver for the
 * dispatcher at that moment and runs it. Messages without a route are dropped silently, and a
 * failure, whether returned or thrown by the dispatcher, ends as an error log entry.
 */
#include "core/live/global_event_dispatcher.h"

#include <utility>

#include "core/logging/app_logger.h"
#include "core/scope/app_scope.h"

namespace orv {

const Provider<GlobalEventDispatcher> globalEventDispatcherProvider{
    QStringLiteral("globalEventDispatcherProvider"),
    [](AppScope&) { return std::make_unique<GlobalEventDispatcher>(); }};

void GlobalEventDispatcher::registerDispatcher(ActionRange actions, Resolver resolver) {
    for (Route& route : m_routes) {
        // Registering an equal range again replaces the resolver in place; the route keeps its
        // position and its record of having reported a missing module.
        if (route.actions == actions) {
            route.resolver = std::move(resolver);
            return;
        }
    }
    m_routes.push_back({actions, std::move(resolver)});
}

GlobalEventDispatcher::Route* GlobalEventDispatcher::routeOf(int action) {
    for (Route& route : m_routes) {
        // The first match wins, so where ranges overlap the one registered earlier gets the
        // action.
        if (route.actions.contains(action))
            return &route;
    }
    return nullptr;
}

void GlobalEventDispatcher::handleMessage(communicator::ProtoAction action,
                                          const communicator::ProtoCommand& command) {
    Route* route = routeOf(action);
    if (!route)
        return;
    // A copy: the resolver may register again and move the routes.
    const Resolver resolver = route->resolver;
    ModuleEventDispatcher* dispatcher = resolver ? resolver() : nullptr;
    if (!dispatcher) {
        // Until the module is there its pushes have nowhere to go; saying so
        // once is enough.
        route = routeOf(action);
        // The route was looked up again because the resolver may have changed m_routes and left
        // the old pointer dangling. The exchange sets the flag and returns its former value, so
        // only the first drop on a route is logged.
        if (route && !std::exchange(route->unresolvedReported, true))
            AppLogger::info(
                QStringLiteral("Push-Nachricht ohne Empfänger verworfen"),
                {.source = QStringLiteral("GlobalEventDispatcher/handleMessage"),
                 .data = {{"action", QString::fromStdString(communicator::ProtoAction_Name(action))}},
                 .sourceType = LogSourceType::system});
        return;
    }
    Status outcome = Status::ok({});
    // A module that throws all the same must not take the live stream down.
    try {
        outcome = dispatcher->handle(action, command);
    } catch (const std::exception& e) {
        outcome = Status::fail(QString::fromUtf8(e.what()));
    } catch (...) {
        outcome = Status::fail(QStringLiteral("unbekannter Fehler"));
    }
    if (!outcome)
        reportFailure(action, outcome.errorMessage());
}

void GlobalEventDispatcher::reportFailure(communicator::ProtoAction action, const QString& message) {
    AppLogger::error(QStringLiteral("Push-Nachricht konnte nicht verarbeitet werden"),
                     {.source = QStringLiteral("GlobalEventDispatcher/handleMessage"),
                      .error = message,
                      .data = {{"action", QString::fromStdString(communicator::ProtoAction_Name(action))}}});
}

} // namespace orv
