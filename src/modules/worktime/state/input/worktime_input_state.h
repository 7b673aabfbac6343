#pragma once

#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>

#include "core/time/time_of_day.h"
#include "modules/worktime/models/project_model.h"
#include "modules/worktime/models/worktime_config_model.h"

namespace orv {

// What the hour-entry form shows and the save reads. Holders publish it
// through a const reference, so readers see read-only lists; a change
// copies the state and replaces the fields it names, and lists it does not
// touch stay shared with the previous state.
struct WorktimeInputState {
    // The tenant's projects, and the levels below the selected ones.
    QList<ProjectModel> projectList;
    std::optional<QList<ProjectStructureModel>> projectStructureList;
    std::optional<QList<ProjectSegmentModel>> projectSegmentList;
    std::optional<QList<ProjectArticleModel>> projectArticleList;
    std::optional<ProjectModel> selectedProject;
    std::optional<ProjectStructureModel> selectedProjectStructure;
    std::optional<ProjectSegmentModel> selectedProjectSegment;
    // Its kind tells work from time off.
    std::optional<ProjectArticleModel> selectedProjectArticle;
    // 0 for a new entry.
    int hourDataId = 0;
    bool isApproval = false;
    // The day of a work entry.
    QDateTime selectedDate;
    // From/to mode: the period and the break within it.
    TimeOfDay startTime;
    TimeOfDay endTime;
    TimeOfDay breakDuration;
    // The hours to book: the work of a work entry, the hours per day of time
    // off.
    TimeOfDay totalHours;
    // The open required hours the form filled in itself for new time off,
    // in decimal hours as the day has them. While totalHours still shows
    // them they are booked as they are, off the minute interval or not: the
    // interval governs only hours the user picks. None once the user does.
    std::optional<double> filledTotalHours;
    bool isLunch = false;
    // Prefill of the kilometre and comment fields, which the form keeps
    // itself while the user types.
    int initialKm = 0;
    QString initialComment;
    std::optional<QString> validationMessage;
    // True: from/to mode with break; false: hours mode.
    bool uiHelperTimeSpacewithBreak = false;
    double maxWorkHoursPerDay = 0.0;
    // Booking window and approval.
    bool isEditable = true;
    // The range of a time-off booking.
    QDateTime selectedStartDate;
    std::optional<QDateTime> selectedEndDate;
    // The configuration as read when the form was loaded.
    std::optional<WorktimeConfigModel> config;

    // Before the first load: nothing selected, the dates now and the four
    // times the time of day of now.
    static WorktimeInputState placeholder(const QDateTime& now);

    // Every field as "WorktimeInputState(projectList: [...], ...)".
    QString toString() const;

    friend bool operator==(const WorktimeInputState&, const WorktimeInputState&) = default;
};

size_t qHash(const WorktimeInputState& state, size_t seed = 0);

} // namespace orv
