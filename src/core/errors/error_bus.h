#pragma once

#include <optional>

#include <QList>
#include <QString>

#include "core/scope/provider.h"
#include "core/scope/state_holder.h"

namespace orv {

// A user-facing error text (already in the user's language) with a running
// number, so a repeated text is still a new event.
struct ErrorEvent {
    QString message;
    int id = 0;

    bool operator==(const ErrorEvent&) const = default;
};

// Carries error texts from any state holder to the main shell.
class ErrorBus : public Notifier<std::optional<ErrorEvent>> {
    Q_OBJECT

public:
    void show(const QString& message);
    void clear();

private:
    int m_counter = 0;
};

// The recent errors, oldest first, at most 200.
class ErrorLogNotifier : public Notifier<QList<ErrorEvent>> {
    Q_OBJECT

public:
    static constexpr int maxEntries = 200;
    void add(const ErrorEvent& event);
};

extern const Provider<ErrorBus> errorBusProvider;
extern const Provider<ErrorLogNotifier> errorLogProvider;

} // namespace orv
