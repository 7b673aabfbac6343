#include "core/live/global_event_dispatcher.h"

#include "core/logging/app_logger.h"
#include "core/scope/app_scope.h"

namespace orv {

const Provider<GlobalEventDispatcher> globalEventDispatcherProvider{
    QStringLiteral("globalEventDispatcherProvider"),
    [](AppScope&) { return std::make_unique<GlobalEventDispatcher>(); }};

std::optional<GlobalEventDispatcher::Module> GlobalEventDispatcher::moduleForAction(int action) {
    switch (action) {
    case communicator::DOC_COMMAND_DOCUMENT_FOLDER:
    case communicator::DOC_COMMAND_FOLDER_USER_RIGHT:
    case communicator::DOC_COMMAND_FOLDER_ROLE_RIGHT:
    case communicator::DOC_COMMAND_PROPAGATE_FOLDER_RIGHT:
        return Module::documents;
    case communicator::EVT_COMMAND_APPOINTMENT:
    case communicator::EVT_COMMAND_ADDRESS:
    case communicator::EVT_COMMAND_ROOM:
        return Module::events;
    case communicator::WT_COMMAND_HOUR_DATA:
    case communicator::WT_COMMAND_LIVE_TIMER:
        return Module::worktime;
    default:
        return std::nullopt;
    }
}

void GlobalEventDispatcher::registerDispatcher(Module module, Resolver resolver) {
    m_resolvers[module] = std::move(resolver);
}

void GlobalEventDispatcher::handleMessage(communicator::ProtoAction action,
                                          const communicator::ProtoCommand& command) {
    const auto module = moduleForAction(action);
    if (!module)
        return;
    auto it = m_resolvers.find(*module);
    ModuleEventDispatcher* dispatcher = it == m_resolvers.end() || !it->second ? nullptr : it->second();
    if (!dispatcher) {
        // Until the module is there its pushes have nowhere to go; saying so
        // once is enough.
        if (m_unresolvedReported.insert(*module).second)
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
