#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

#include "core/time/app_instant.h"

namespace orv {

// The signed-in user's live timer in a tenant, as the server keeps it.
struct LiveTimerModel {
    // 0 for a timer not yet stored.
    int id = 0;
    int userId = 0;
    int projectStructureId = 0;
    // Named as the server's field.
    int projectSegementId = 0;
    int projectArticleId = 0;
    // When the timer was started (the epoch when the server sent none).
    QDateTime startTimeUtc;
    // The start of the pause in progress; absent while none runs.
    std::optional<QDateTime> breakStartTimeUtc;
    // The finished pauses together.
    AppDuration breakDuration{0};
    QString note;
    // Running, or paused.
    bool isRunning = false;

    friend bool operator==(const LiveTimerModel&, const LiveTimerModel&) = default;
};

// Which timer something was made from: its id and its start.
struct LiveTimerIdentity {
    int id = 0;
    QDateTime startTimeUtc;

    friend bool operator==(const LiveTimerIdentity&, const LiveTimerIdentity&) = default;
};

} // namespace orv
