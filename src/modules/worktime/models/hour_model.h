#pragma once

#include <optional>

#include <QString>

#include "core/auth/json_record.h"
#include "core/time/app_instant.h"
#include "modules/worktime/models/calendar_instant.h"

namespace orv {

// One booked hour entry: work, absence or holiday (its article tells which).
struct HourModel {
    // The four fields copyWith replaces; an absent one keeps its value.
    struct Changes {
        std::optional<bool> lunch;
        std::optional<int> km;
        std::optional<QString> comment;
        std::optional<bool> approval;
    };

    // 0 for an entry not yet stored.
    int id = 0;
    // The instant as the wire has it (UTC); its calendar day in the
    // application zone is the day the entry belongs to.
    CalendarInstant date;
    int projectStructureId = 0;
    int projectSegmentId = 0;
    int projectArticleId = 0;
    // Decimal hours: 7.5 is 7 h 30 min.
    double workHours = 0.0;
    bool lunch = false;
    int km = 0;
    QString comment;
    // An approved entry is read-only in the input form.
    bool approval = false;
    bool rejected = false;
    QString status;
    int absenceApproval = 0;
    // Times of day as spans since 00:00 of the entry's day; absent when the
    // server has none.
    std::optional<AppDuration> startTime;
    std::optional<AppDuration> endTime;
    std::optional<AppDuration> breakTime;
    QString projectName;
    QString projectStructureName;
    QString projectSegmentName;
    QString projectArticleName;

    HourModel copyWith(const Changes& changes) const;

    std::optional<QString> startTimeFormatted() const { return formatDuration(startTime); }
    std::optional<QString> endTimeFormatted() const { return formatDuration(endTime); }
    std::optional<QString> breakTimeFormatted() const { return formatDuration(breakTime); }

    // "HH:MM" with the hours taken modulo 24 and the seconds dropped.
    static std::optional<QString> formatDuration(std::optional<AppDuration> duration);

    // The entry as a keyed record, its twenty members in a fixed order:
    // "date" as ISO 8601 text, the times of day as whole seconds since 00:00
    // or null.
    JsonMembers toJson() const;

    friend bool operator==(const HourModel&, const HourModel&) = default;
};

} // namespace orv
