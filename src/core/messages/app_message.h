#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QDateTime>
#include <QObject>
#include <QString>

#include "core/utils/callback.h"
#include "core/utils/result.h"

namespace orv {

enum class AppMessageType { info, success, warning, error };

// Progress of a long operation (import, export).
struct AppMessageProgress {
    int done = 0;
    int total = 0;
    std::optional<QString> detail{};

    // "3 / 10"
    QString label() const { return QStringLiteral("%1 / %2").arg(done).arg(total); }
    // done / total, 0 for a total of 0 or less (not clamped).
    double value() const { return total <= 0 ? 0.0 : double(done) / double(total); }

    bool operator==(const AppMessageProgress&) const = default;
};

// The action of a message's button. It may work asynchronously: it calls
// done (on the UI thread, exactly once while context lives) when finished,
// and the card then closes the message.
using AppMessageAction = std::function<void(QObject* context, Callback<Unit> done)>;

// An action that finishes as soon as fn returns.
inline AppMessageAction syncMessageAction(std::function<void()> fn) {
    return [fn = std::move(fn)](QObject* context, Callback<Unit> done) {
        fn();
        deliver(QPointer<QObject>(context), std::move(done), Unit{});
    };
}

// One notice of the message bus. Immutable: the bus replaces it whole.
struct AppMessage {
    int id = 0;
    QString text{};
    std::optional<QString> title{};
    AppMessageType type = AppMessageType::info;
    QDateTime createdAt{}; // application time, in the application zone
    std::optional<QString> actionLabel{};
    AppMessageAction onAction{}; // empty: none
    bool persistent = false;
    std::chrono::milliseconds duration{4000};
    std::optional<AppMessageProgress> progress{};

    bool hasAction() const { return actionLabel.has_value() && bool(onAction); }
};

} // namespace orv
