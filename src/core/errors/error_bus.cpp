/*
 * Publishes the current error text as a numbered event and, in a separate holder, keeps a bounded
 * list of such events.
 */
#include "core/errors/error_bus.h"

namespace orv {

const Provider<ErrorBus> errorBusProvider{QStringLiteral("errorBusProvider"),
                                          [](AppScope&) { return std::make_unique<ErrorBus>(); }};
const Provider<ErrorLogNotifier> errorLogProvider{
    QStringLiteral("errorLogProvider"), [](AppScope&) { return std::make_unique<ErrorLogNotifier>(); }};

void ErrorBus::show(const QString& message) {
    // Ids run 0, 1, 2 and continue after clear(), so none is reused for a later event.
    setState(ErrorEvent{message, m_counter++});
}

void ErrorBus::clear() {
    setState(std::nullopt);
}

void ErrorLogNotifier::add(const ErrorEvent& event) {
    QList<ErrorEvent> next = state();
    next.append(event);
    // Trims from the front: 201 entries lose the oldest one.
    if (next.size() > maxEntries)
        next.remove(0, next.size() - maxEntries);
    setState(std::move(next));
}

} // namespace orv
