#pragma once

#include <set>

#include <QList>

#include "core/logging/debug_log_entry.h"
#include "core/scope/provider.h"
#include "core/scope/state_holder.h"

namespace orv {

// The short in-memory log behind the debug console: every entry the logger
// writes while this holder lives, newest first, at most 300. Nothing of it
// is stored or sent.
class DebugLogNotifier : public Notifier<QList<DebugLogEntry>> {
    Q_OBJECT

public:
    static constexpr int kMaxEntries = 300;

    // Installs itself as the logger's debug sink.
    explicit DebugLogNotifier(QObject* parent = nullptr);
    // Detaches the sink when it is still this holder's.
    ~DebugLogNotifier() override;

    // The sink: the entry goes first, the oldest beyond 300 go.
    void add(const DebugLogEntry& entry);
    void clear();

    // Entries added since the last clear, also those dropped since: lets a
    // view tell which entries of a new list are new.
    quint64 addedSinceClear() const { return m_added; }
    // How often the log was cleared.
    int clearCount() const { return m_clears; }

private:
    quint64 m_added = 0;
    int m_clears = 0;
};

// The levels the console shows; all four at first.
class DebugLogFilterNotifier : public Notifier<std::set<LogLevel>> {
    Q_OBJECT

public:
    explicit DebugLogFilterNotifier(QObject* parent = nullptr)
        : Notifier({LogLevel::debug, LogLevel::info, LogLevel::warning, LogLevel::error}, parent) {}

    // Shown levels lose it, hidden ones gain it.
    void toggle(LogLevel level);
    bool shows(LogLevel level) const { return state().count(level) != 0; }
};

// Whether the debug console is shown; Ctrl+D (Meta+D) flips it.
class DebugConsoleVisibleNotifier : public Notifier<bool> {
    Q_OBJECT

public:
    explicit DebugConsoleVisibleNotifier(QObject* parent = nullptr) : Notifier(false, parent) {}

    void toggle() { setState(!state()); }
};

// The frame reads it once while it builds, so the log collects from the
// first page on.
extern const Provider<DebugLogNotifier> debugLogProvider;
extern const Provider<DebugLogFilterNotifier> debugLogFilterProvider;
extern const Provider<DebugConsoleVisibleNotifier> debugConsoleVisibleProvider;

} // namespace orv
