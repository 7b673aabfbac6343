/*
 * Holds the state behind the debug console: the capped log, the level filter and the visibility
 * flag. The logger hands each entry to add(), which builds a new list and publishes it. add() and
 * clear() update the counters before setState(), so a listener that reads them on the change finds
 * them matching the list.
 */
#include "core/diagnostic/debug_log_notifier.h"

#include "core/logging/app_logger.h"
#include "core/scope/app_scope.h"

namespace orv {

DebugLogNotifier::DebugLogNotifier(QObject* parent) : Notifier({}, parent) {
    AppLogger::setDebugSink(this, [this](const DebugLogEntry& entry) { add(entry); });
}

DebugLogNotifier::~DebugLogNotifier() {
    // The sink's lambda captures this, so it must not outlive the holder.
    AppLogger::detachDebugSink(this);
}

void DebugLogNotifier::add(const DebugLogEntry& entry) {
    const QList<DebugLogEntry>& current = state();
    QList<DebugLogEntry> next;
    next.reserve(std::min<qsizetype>(current.size() + 1, kMaxEntries));
    next.append(entry);
    // At 300 entries only the first 299 follow the new one, which keeps the size at 300.
    next.append(current.first(std::min<qsizetype>(current.size(), kMaxEntries - 1)));
    ++m_added;
    setState(std::move(next));
}

void DebugLogNotifier::clear() {
    m_added = 0;
    ++m_clears;
    setState({});
}

void DebugLogFilterNotifier::toggle(LogLevel level) {
    std::set<LogLevel> next = state();
    // erase() returns 0 when the level was hidden, and only then is it inserted.
    if (!next.erase(level))
        next.insert(level);
    setState(std::move(next));
}

const Provider<DebugLogNotifier> debugLogProvider{
    QStringLiteral("debugLogProvider"), [](AppScope&) { return std::make_unique<DebugLogNotifier>(); }};

const Provider<DebugLogFilterNotifier> debugLogFilterProvider{
    QStringLiteral("debugLogFilterProvider"),
    [](AppScope&) { return std::make_unique<DebugLogFilterNotifier>(); }};

const Provider<DebugConsoleVisibleNotifier> debugConsoleVisibleProvider{
    QStringLiteral("debugConsoleVisibleProvider"),
    [](AppScope&) { return std::make_unique<DebugConsoleVisibleNotifier>(); }};

} // namespace orv
