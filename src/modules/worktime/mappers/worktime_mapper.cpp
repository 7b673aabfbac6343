/*
 * Copies wire messages into plain records, and hour entries and live timers back into messages,
 * field by field and without keeping state. Strings, instants and times of day go through the
 * small helpers at the top, so the handling of an absent value is mostly decided there or by a
 * has_ check beside the field. Hour entries and live timers travel both ways, so a change to how
 * one of their fields is read needs its counterpart in the writing method. The other records are
 * only read.
 */
#include "modules/worktime/mappers/worktime_mapper.h"

#include "core/time/app_time.h"
#include "worktime.pb.h"

namespace orv {

namespace {

// Decodes the bytes as UTF-8; toStdString() in the writing methods encodes them as UTF-8 again, so
// text survives the round trip.
QString text(const std::string& s) {
    return QString::fromStdString(s);
}

// A wire instant in UTC, as hour entries and the live timer keep it.
QDateTime utcInstant(const google::protobuf::Timestamp& timestamp) {
    return AppTime::fromProtoTimestamp(timestamp).toUtc();
}

// A wire instant seen in the application zone; the epoch when absent.
QDateTime zonedOrEpoch(bool present, const google::protobuf::Timestamp& timestamp) {
    // Reading an unset message field yields a default message, not an error, so the caller has to
    // pass the presence flag separately.
    return present ? AppTime::fromProtoTimestamp(timestamp).toDateTime() : CalendarInstant::epochFallback();
}

// Keeps an unset field apart from a zero one: a set duration of 0 s is 00:00, an unset one gives
// no value.
std::optional<AppDuration> timeOfDay(bool present, const google::protobuf::Duration& duration) {
    if (!present)
        return std::nullopt;
    return AppTime::fromProtoDuration(duration);
}

} // namespace

// The date stays in UTC while CalendarInstant derives its day number in the application zone:
// 23:30Z on 10 March belongs to 11 March in a zone one hour ahead. The designated initializers
// must follow the declaration order of HourModel, so a field moved there has to move here too.
HourModel WorktimeMapper::hoursToModel(const worktime::ProtoHourData& p) {
    return HourModel{
        .id = p.id(),
        .date = p.has_date() ? CalendarInstant(utcInstant(p.date())) : CalendarInstant(),
        .projectStructureId = p.project_structure_id(),
        .projectSegmentId = p.project_segment_id(),
        .projectArticleId = p.project_article_id(),
        .workHours = p.work_hours(),
        .lunch = p.lunch(),
        .km = p.km(),
        .comment = text(p.comment()),
        .approval = p.approval(),
        .rejected = p.rejected(),
        .status = text(p.status()),
        .absenceApproval = p.absence_approval(),
        .startTime = timeOfDay(p.has_start_time(), p.start_time()),
        .endTime = timeOfDay(p.has_end_time(), p.end_time()),
        .breakTime = timeOfDay(p.has_break_(), p.break_()),
        .projectName = text(p.project_name()),
        .projectStructureName = text(p.project_structure_name()),
        .projectSegmentName = text(p.project_segment_name()),
        .projectArticleName = text(p.project_article_name()),
    };
}

// The date is written unconditionally because a CalendarInstant holds a valid date-time in every
// case; an entry read without a date therefore goes out with the epoch set. The day number is not
// sent, since hoursToModel() derives it again.
worktime::ProtoHourData WorktimeMapper::hoursToProto(const HourModel& m) {
    worktime::ProtoHourData p;
    p.set_id(m.id);
    *p.mutable_date() = AppTime::toProtoTimestamp(m.date.dateTime());
    p.set_project_structure_id(m.projectStructureId);
    p.set_project_segment_id(m.projectSegmentId);
    p.set_project_article_id(m.projectArticleId);
    p.set_work_hours(m.workHours);
    p.set_lunch(m.lunch);
    p.set_km(m.km);
    p.set_comment(m.comment.toStdString());
    p.set_approval(m.approval);
    p.set_rejected(m.rejected);
    p.set_status(m.status.toStdString());
    p.set_absence_approval(m.absenceApproval);
    // Calling mutable_start_time() is enough to mark the field as set, even with a zero value, so
    // it must only be reached when there is a time to write. The same holds for the end and the
    // break below.
    if (m.startTime)
        *p.mutable_start_time() = AppTime::toProtoDuration(*m.startTime);
    if (m.endTime)
        *p.mutable_end_time() = AppTime::toProtoDuration(*m.endTime);
    if (m.breakTime)
        *p.mutable_break_() = AppTime::toProtoDuration(*m.breakTime);
    p.set_project_name(m.projectName.toStdString());
    p.set_project_structure_name(m.projectStructureName.toStdString());
    p.set_project_segment_name(m.projectSegmentName.toStdString());
    p.set_project_article_name(m.projectArticleName.toStdString());
    return p;
}

// A missing start falls back to the epoch, but a missing break start stays absent, because an
// epoch there would read as a pause in progress.
LiveTimerModel WorktimeMapper::liveTimerToModel(const worktime::ProtoLiveTimer& p) {
    return LiveTimerModel{
        .id = p.id(),
        .userId = p.user_id(),
        .projectStructureId = p.project_structure_id(),
        .projectSegementId = p.project_segement_id(),
        .projectArticleId = p.project_article_id(),
        .startTimeUtc =
            p.has_start_time_utc() ? utcInstant(p.start_time_utc()) : CalendarInstant::epochFallback(),
        .breakStartTimeUtc = p.has_break_start_time_utc()
                                 ? std::optional<QDateTime>(utcInstant(p.break_start_time_utc()))
                                 : std::nullopt,
        // An absent wire value reads as zero, as the default message does.
        .breakDuration = AppTime::fromProtoDuration(p.break_duration()),
        .note = text(p.note()),
        .isRunning = p.is_running(),
    };
}

// The start and the finished pauses are written every time, a zero pause total included; only the
// break start depends on the record.
worktime::ProtoLiveTimer WorktimeMapper::liveTimerToProto(const LiveTimerModel& m) {
    worktime::ProtoLiveTimer p;
    p.set_id(m.id);
    p.set_user_id(m.userId);
    p.set_project_structure_id(m.projectStructureId);
    p.set_project_segement_id(m.projectSegementId);
    p.set_project_article_id(m.projectArticleId);
    *p.mutable_start_time_utc() = AppTime::toProtoTimestamp(m.startTimeUtc);
    // Without this check a timer with no pause running would be sent with a break start, and
    // liveTimerToModel() would read it back as paused since that instant.
    if (m.breakStartTimeUtc)
        *p.mutable_break_start_time_utc() = AppTime::toProtoTimestamp(*m.breakStartTimeUtc);
    *p.mutable_break_duration() = AppTime::toProtoDuration(m.breakDuration);
    p.set_note(m.note.toStdString());
    p.set_is_running(m.isRunning);
    return p;
}

// Unlike an hour entry's date, this one is kept in the application zone; the day number is the
// same either way, as it depends on the instant alone.
RequiredHoursModel WorktimeMapper::requiredHoursToModel(const worktime::ProtoRequiredHours& p) {
    return RequiredHoursModel{
        .workTimeInPercent = p.work_time_in_percent(),
        .date = CalendarInstant(zonedOrEpoch(p.has_date(), p.date())),
        .requiredHours = p.required_hours(),
    };
}

// The year's date is stored as the zoned date-time itself, with no day number worked out for it.
YearBalanceModel WorktimeMapper::yearBalanceToModel(const worktime::ProtoYearBalance& p) {
    return YearBalanceModel{
        .requiredHolidayHours = p.required_holiday_hours(),
        .balanceHolidayHours = p.balance_holiday_hours(),
        .flexTime = p.flex_time(),
        .balanceOvertimeHours = p.balance_overtime_hours(),
        .perYearDate = zonedOrEpoch(p.has_per_year_date(), p.per_year_date()),
    };
}

// The interval and the limits are taken over as received, with no range check or rounding here.
WorktimeConfigModel WorktimeMapper::worktimeConfigToModel(const worktime::ProtoOvTimeCfg& p) {
    return WorktimeConfigModel{
        .timeMinuteIntervalInput = p.time_minute_interval_input(),
        .returnBookingDuration = p.return_booking_duration(),
        .maxHoursDayLimit = p.max_hours_day_limit(),
        .maxHoursWeekLimit = p.max_hours_week_limit(),
    };
}

// The four project levels are mapped as flat records linked by id, so each can be converted on its
// own and in whatever order the lists arrive.
ProjectModel WorktimeMapper::projectToModel(const worktime::ProtoProject& p) {
    return ProjectModel{.id = p.id(), .name = text(p.name())};
}

ProjectStructureModel WorktimeMapper::projectStructureToModel(const worktime::ProtoProjectStructure& p) {
    return ProjectStructureModel{.id = p.id(), .name = text(p.name()), .projectId = p.project_id()};
}

ProjectSegmentModel WorktimeMapper::projectSegmentToModel(const worktime::ProtoProjectSegment& p) {
    return ProjectSegmentModel{
        .id = p.id(), .name = text(p.name()), .projectStructureId = p.project_structure_id()};
}

// An article carries the ids of both its structure and its segment. The two type texts are copied
// without trimming or case folding, so later comparisons see the server's exact spelling.
ProjectArticleModel WorktimeMapper::projectArticleToModel(const worktime::ProtoProjectArticle& p) {
    return ProjectArticleModel{
        .id = p.id(),
        .name = text(p.name()),
        .projectStructureId = p.project_structure_id(),
        .projectSegmentId = p.project_segment_id(),
        .txtSysProductiv = text(p.txt_sys_productiv()),
        .txtSysWorktype = text(p.txt_sys_worktype()),
    };
}

} // namespace orv
