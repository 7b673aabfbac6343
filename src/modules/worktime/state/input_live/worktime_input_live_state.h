#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

#include "core/auth/json_record.h"
#include "core/time/app_instant.h"

namespace orv {

// What the live capture shows and starts from: the server's live timer
// while one exists, otherwise the project selection for the next start.
struct WorktimeInputLiveState {
    // 0 when no timer exists.
    int liveTimerId = 0;
    std::optional<QDateTime> startTimeUtc;
    // The finished pauses together.
    AppDuration breakDuration{0};
    // Running, or paused or absent.
    bool isRunning = false;
    // The start of the pause in progress.
    std::optional<QDateTime> breakStartTimeUtc;
    std::optional<int> projectStructureId;
    // Named as the wire's field.
    std::optional<int> projectSegementId;
    std::optional<int> projectArticleId;
    // Set for a selection; a state taken from a timer leaves it none.
    std::optional<int> selectedProjectId;
    // "Project / Article".
    std::optional<QString> displaySelectedProjNames;
    std::optional<QString> note;

    // The eleven fields as "WorktimeInputLiveState(liveTimerId: 0, ...)".
    QString toString() const;
    // The eleven fields in order: instants as ISO 8601 text or null, the
    // break as whole microseconds.
    JsonMembers toJson() const;

    friend bool operator==(const WorktimeInputLiveState&, const WorktimeInputLiveState&) = default;
};

size_t qHash(const WorktimeInputLiveState& state, size_t seed = 0);

} // namespace orv
