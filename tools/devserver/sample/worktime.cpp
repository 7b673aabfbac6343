/*
 * Registers the working-time queries and commands on the record store and fills each tenant with
 * projects, required hours, year balances, booked hours and a live timer. Plain lists and record
 * changes go to the store's generic handlers; the functions here add the configuration and timer
 * answers and the commands that change an hour entry and a timer together. Handlers and seeds meet
 * in the store, through the kind names and the tenant id. TenantSeed writes one tenant after
 * another from one shared random source and places bookings relative to today, so the data stay
 * recent at each start.
 */
#include <algorithm>
#include <random>

#include "core/time/app_date.h"
#include "core/time/app_time.h"
#include "devserver/record_store.h"
#include "devserver/sample/sample.h"
#include "devserver/sample_data.h"
#include "wire/any_codec.h"
#include "worktime.pb.h"

namespace orv::devserver {

namespace {

using communicator::ProtoCommand;
using communicator::ProtoQuery;

// Seeds and handlers have to use the same kind name: a list answers with what was stored under its
// kind.
constexpr const char* kConfigKind = "ovtime_cfg";
constexpr const char* kProjectKind = "project";
constexpr const char* kStructureKind = "project_structure";
constexpr const char* kSegmentKind = "project_segment";
constexpr const char* kArticleKind = "project_article";
constexpr const char* kHourKind = "hour";
constexpr const char* kRequiredKind = "required_hours";
constexpr const char* kBalanceKind = "year_balance";
constexpr const char* kTimerKind = "live_timer";
// A tenant's one configuration.
constexpr qint64 kConfigId = 1;
// How the server says that the user has no live timer.
constexpr const char* kNoTimer = "Bad state: No element";
// The meta field of a pushed hour entry that names its user: the entry
// itself has no user field, and every open stream receives the push.
constexpr const char* kOwnerField = "userId";

// The hours of a full working day. Holiday and sick entries book this amount, and the yearly
// holiday claim is a multiple of it.
constexpr double kRequiredHours = 8.4;
constexpr int kLargeHourEntries = 20000;
constexpr int kLargeRequiredDays = 5000;

// The articles hours are booked on: two kinds of work and both kinds of
// time off.
struct Article {
    int id;
    const char* name;
    // "produktiv", "unproduktiv" or "absenz". hour() compares it with "absenz" to decide whether
    // an entry needs an absence approval.
    const char* productiv;
    // Empty for work and training, "einzeln" or "ferien" for time off.
    const char* worktype;
};
// hours() picks from this table by index while segmentOf goes by id, and the index is the id minus
// 1. Inserting or reordering rows would change which article the seeded days are booked on.
constexpr Article kArticles[] = {
    {1, "Seelsorge", "produktiv", ""},         {2, "Verwaltung", "produktiv", ""},
    {3, "Weiterbildung", "unproduktiv", ""},   {4, "Krankheit", "absenz", "einzeln"},
    {5, "Arzttermin", "absenz", "einzeln"},    {6, "Ferien", "absenz", "ferien"},
    {7, "Ferien Vorjahr", "absenz", "ferien"},
};
// Ids are unique within a kind across all projects of a tenant: structures run from 1 to 7,
// segments from 1 to 9 (1 and 2 come from segmentOf), articles from 1 to 16. The same ids recur in
// each tenant, as records are kept per tenant.
constexpr int kStructureId = 1;
constexpr int kChoirProjectId = 2;
constexpr int kChoirStructureId = 2;
constexpr int kChoirSegmentId = 3;
constexpr Article kChoirArticle{8, "Chorprobe", "produktiv", ""};
constexpr int kPersonalProjectId = 3;
constexpr int kPersonalStructureId = 3;
constexpr int kPersonalSegmentId = 4;
constexpr Article kPersonalArticle{9, "Mitarbeitergespräch", "unproduktiv", ""};
constexpr int kRenovationProjectId = 4;
constexpr int kChurchStructureId = 4;
constexpr int kRectoryStructureId = 5;
constexpr int kInteriorSegmentId = 5;
constexpr int kFacadeSegmentId = 6;
constexpr int kConversionSegmentId = 7;
constexpr int kYouthProjectId = 5;
constexpr int kConfirmationStructureId = 6;
constexpr int kAltarServersStructureId = 7;
constexpr int kCoursesSegmentId = 8;
constexpr int kEventsSegmentId = 9;
// Work in the first segment, time off and training in the second.
int segmentOf(const Article& article) {
    // Holds for the articles of kArticles alone. Those of the other projects have ids from 8 up
    // and get their segment passed in.
    return article.id <= 2 ? 1 : 2;
}
const char* segmentName(int segment) {
    return segment == 1 ? "Pfarreiarbeit" : "Allgemein";
}

google::protobuf::Timestamp midnightOf(QDate day) {
    return AppTime::toProtoTimestamp(AppTime::dateTime(day.year(), day.month(), day.day()));
}

google::protobuf::Duration at(int hour, int minute) {
    return AppTime::toProtoDuration(AppDuration(std::chrono::hours(hour) + std::chrono::minutes(minute)));
}

bool isWeekday(QDate day) {
    // Qt counts from Monday as 1 to Sunday as 7. Public holidays count as weekdays here.
    return day.dayOfWeek() <= 5;
}

// Names the calling user on the hour entries among the pushes.
std::vector<ProtoCommand> ownedBy(const StoreCall& call, std::vector<ProtoCommand> pushes) {
    // A call without a user leaves the pushes unnamed rather than naming user 0.
    if (call.userId == 0)
        return pushes;
    for (ProtoCommand& p : pushes) {
        // Timer pushes are passed over, since a timer record carries its user id itself.
        if (p.action() == communicator::WT_COMMAND_HOUR_DATA)
            (*p.mutable_meta()->mutable_fields())[kOwnerField] = std::to_string(call.userId);
    }
    return pushes;
}

// Repeats the action and operation of the command, with the result as payload and no pushes;
// callers that changed records add the pushes afterwards.
StoreAnswer commandAnswer(const StoreCall& call, const google::protobuf::Message& payload) {
    ProtoCommand answer;
    answer.set_action(call.command->action());
    answer.set_operation(call.command->operation());
    *answer.mutable_data() = wire::pack(payload);
    return {test::Reply::answer(std::move(answer)), {}};
}

// ---- handlers ----

StoreAnswer config(Records& records, const StoreCall& call) {
    const google::protobuf::Any* stored = records.find(call.tenantId, kConfigKind, kConfigId);
    if (!stored)
        return StoreAnswer::error(communicator::DATA_NOT_FOUND, "no working-time configuration");
    // The stored payload goes out as it is, without being unpacked.
    ProtoQuery answer;
    answer.set_action(call.query->action());
    *answer.mutable_data() = *stored;
    return {test::Reply::answer(std::move(answer)), {}};
}

// The sample user's timer: the one timer of the tenant, or the server's
// "no timer" error.
StoreAnswer liveTimer(Records& records, const StoreCall& call) {
    const RecordMap& timers = records.all(call.tenantId, kTimerKind);
    if (timers.empty())
        return StoreAnswer::error(communicator::DATA_NOT_FOUND, kNoTimer);
    ProtoQuery answer;
    answer.set_action(call.query->action());
    *answer.mutable_data() = timers.begin()->second;
    return {test::Reply::answer(std::move(answer)), {}};
}

// Books the entry under a new id and ends the timer.
StoreAnswer finalize(Records& records, const StoreCall& call) {
    worktime::ProtoFinalizeLiveTimerRequest request;
    if (const auto failure = wire::unpackInto(call.command->data(), request))
        return StoreAnswer::error(communicator::VALIDATION_FAILED, *failure);
    // Checked before anything is written: a second request for the same timer ends here with an
    // error and books no second entry.
    const auto timer = records.get<worktime::ProtoLiveTimer>(call.tenantId, kTimerKind, request.timer_id());
    if (!timer)
        return StoreAnswer::error(communicator::DATA_NOT_FOUND,
                                  "ProtoLiveTimer " + std::to_string(request.timer_id()) + " does not exist");
    worktime::ProtoHourData hour = request.hour_data();
    // The id sent by the client is dropped, so that the booking becomes a new entry and can't
    // replace an existing one.
    hour.set_id(0);
    records.insert(call.tenantId, kHourKind, hour);
    records.remove(call.tenantId, kTimerKind, request.timer_id());

    worktime::ProtoFinalizeLiveTimerResult result;
    result.set_timer_id(request.timer_id());
    *result.mutable_hour_data() = hour;
    StoreAnswer answer = commandAnswer(call, result);
    // Other streams learn of both changes, the new entry and the ended timer. The timer was read
    // before its removal, so the delete push can still carry its last state.
    answer.pushes =
        ownedBy(call, {
                          RecordStore::pushOf(communicator::WT_COMMAND_HOUR_DATA, communicator::CRUD_ADD,
                                              call.tenantId, wire::pack(hour)),
                          RecordStore::pushOf(communicator::WT_COMMAND_LIVE_TIMER, communicator::CRUD_DELETE,
                                              call.tenantId, wire::pack(*timer)),
                      });
    return answer;
}

// Books the finished day's entry when one is given and keeps the restarted
// timer (a timer the store does not know is added).
StoreAnswer rollover(Records& records, const StoreCall& call) {
    worktime::ProtoRolloverLiveTimerRequest request;
    if (const auto failure = wire::unpackInto(call.command->data(), request))
        return StoreAnswer::error(communicator::VALIDATION_FAILED, *failure);
    worktime::ProtoRolloverLiveTimerResult result;
    std::vector<ProtoCommand> pushes;
    // Without a finished day, hour_saved keeps its default of false and the timer is the only
    // thing pushed.
    if (request.has_completed_hour()) {
        worktime::ProtoHourData hour = request.completed_hour();
        hour.set_id(0);
        records.insert(call.tenantId, kHourKind, hour);
        *result.mutable_completed_hour() = hour;
        result.set_hour_saved(true);
        pushes.push_back(RecordStore::pushOf(communicator::WT_COMMAND_HOUR_DATA, communicator::CRUD_ADD,
                                             call.tenantId, wire::pack(hour)));
    }
    worktime::ProtoLiveTimer timer = request.restarted_timer();
    // Has to be decided before the insert, after which the timer would be found in any case. A
    // timer sent with id 7 that the store doesn't hold loses that id, is added as new and is
    // pushed as CRUD_ADD; a stored one keeps its id and is pushed as CRUD_UPDATE. Unlike in
    // finalize, an unknown timer is no error.
    const bool known = timer.id() != 0 && records.find(call.tenantId, kTimerKind, timer.id());
    if (!known)
        timer.set_id(0);
    records.insert(call.tenantId, kTimerKind, timer);
    *result.mutable_restarted_timer() = timer;
    pushes.push_back(RecordStore::pushOf(communicator::WT_COMMAND_LIVE_TIMER,
                                         known ? communicator::CRUD_UPDATE : communicator::CRUD_ADD,
                                         call.tenantId, wire::pack(timer)));
    StoreAnswer answer = commandAnswer(call, result);
    answer.pushes = ownedBy(call, std::move(pushes));
    return answer;
}

// ---- seed records ----

struct TenantSeed {
    // Both references belong to the caller, so a seed must not outlive the withRecords callback
    // that it is made in.
    Records& records;
    int tenantId;
    QString tenantName;
    // Shared by the tenants. One more or one less draw shifts the values of everything seeded
    // after it.
    std::mt19937& random;

    // Writes the configuration and the tree of projects, structures, segments and articles. The
    // tenant's main project comes first; hour() and liveTimer() book on its structure and segments
    // by fixed id, so these have to stay in step.
    void master() {
        worktime::ProtoOvTimeCfg cfg;
        cfg.set_tenant_id(tenantId);
        cfg.set_time_minute_interval_input(15);
        cfg.set_return_booking_duration(7);
        cfg.set_max_hours_day_limit(10.0);
        cfg.set_max_hours_week_limit(50);
        records.put(tenantId, kConfigKind, kConfigId, wire::pack(cfg));

        worktime::ProtoProject project;
        project.set_id(1);
        project.set_name(tenantName.toStdString());
        // The bases of the projects lie 100 apart: tenant 2 gets P-102 here and P-202 for the
        // choir. Numbers stay distinct within a tenant in any case, and across tenants as long as
        // their ids differ by less than 100.
        project.set_project_number("P-" + std::to_string(100 + tenantId));
        records.insert(tenantId, kProjectKind, project);

        worktime::ProtoProjectStructure structure;
        structure.set_id(kStructureId);
        structure.set_name("Mitarbeitende");
        structure.set_project_id(1);
        records.insert(tenantId, kStructureKind, structure);

        for (int segment : {1, 2}) {
            worktime::ProtoProjectSegment s;
            s.set_id(segment);
            s.set_name(segmentName(segment));
            s.set_project_structure_id(kStructureId);
            records.insert(tenantId, kSegmentKind, s);
        }
        for (const Article& a : kArticles)
            article(a, kStructureId, segmentOf(a));
        // The values follow the field order of ChainProject: project, structure, segment, then the
        // article that closes the chain.
        chainProject({kChoirProjectId, "Kirchenchor", 200, kChoirStructureId, "Chor", kChoirSegmentId,
                      "Proben", kChoirArticle});
        // The staff office's own project: booked through the hour input,
        // never offered for the live timer.
        chainProject({kPersonalProjectId, "Personal", 300, kPersonalStructureId, "Personalwesen",
                      kPersonalSegmentId, "Personaladministration", kPersonalArticle});
        multiLevelProjects();
    }

    void addProject(int id, const char* name, int numberBase) {
        worktime::ProtoProject project;
        project.set_id(id);
        project.set_name(name);
        project.set_project_number("P-" + std::to_string(numberBase + tenantId));
        records.insert(tenantId, kProjectKind, project);
    }
    void addStructure(int projectId, int id, const char* name) {
        worktime::ProtoProjectStructure structure;
        structure.set_id(id);
        structure.set_name(name);
        structure.set_project_id(projectId);
        records.insert(tenantId, kStructureKind, structure);
    }
    void addSegment(int structureId, int id, const char* name) {
        worktime::ProtoProjectSegment segment;
        segment.set_id(id);
        segment.set_name(name);
        segment.set_project_structure_id(structureId);
        records.insert(tenantId, kSegmentKind, segment);
    }

    // Two projects of two structures each, so that choosing one after the
    // other offers lists of the same length at every level; the church's
    // two segments have two articles each.
    void multiLevelProjects() {
        addProject(kRenovationProjectId, "Kirchenrenovation", 400);
        addStructure(kRenovationProjectId, kChurchStructureId, "Kirche");
        addStructure(kRenovationProjectId, kRectoryStructureId, "Pfarrhaus");
        addSegment(kChurchStructureId, kInteriorSegmentId, "Innenraum");
        addSegment(kChurchStructureId, kFacadeSegmentId, "Fassade");
        addSegment(kRectoryStructureId, kConversionSegmentId, "Umbau");
        article({10, "Planung", "produktiv", ""}, kChurchStructureId, kInteriorSegmentId);
        article({11, "Bauleitung", "produktiv", ""}, kChurchStructureId, kInteriorSegmentId);
        article({12, "Offerten", "produktiv", ""}, kChurchStructureId, kFacadeSegmentId);
        article({13, "Abnahme", "produktiv", ""}, kChurchStructureId, kFacadeSegmentId);
        article({14, "Bauherrenvertretung", "produktiv", ""}, kRectoryStructureId, kConversionSegmentId);

        addProject(kYouthProjectId, "Jugendarbeit", 500);
        addStructure(kYouthProjectId, kConfirmationStructureId, "Firmung");
        addStructure(kYouthProjectId, kAltarServersStructureId, "Ministranten");
        addSegment(kConfirmationStructureId, kCoursesSegmentId, "Firmkurs");
        addSegment(kAltarServersStructureId, kEventsSegmentId, "Anlässe");
        article({15, "Kursabend", "produktiv", ""}, kConfirmationStructureId, kCoursesSegmentId);
        article({16, "Ministrantenprobe", "produktiv", ""}, kAltarServersStructureId, kEventsSegmentId);
    }

    // Links the article to its structure and its segment. The segment has to belong to that same
    // structure, which nothing here checks.
    void article(const Article& a, int structureId, int segmentId) {
        worktime::ProtoProjectArticle article;
        article.set_id(a.id);
        article.set_name(a.name);
        article.set_project_structure_id(structureId);
        article.set_project_segment_id(segmentId);
        article.set_txt_sys_productiv(a.productiv);
        article.set_txt_sys_worktype(a.worktype);
        records.insert(tenantId, kArticleKind, article);
    }

    // A project with one record on every level, which the cascade of the
    // hour input fills in by itself down to the article.
    struct ChainProject {
        int id;
        const char* name;
        // The tenant id is added to it to form the project number.
        int numberBase;
        int structureId;
        const char* structureName;
        int segmentId;
        const char* segmentName;
        Article article;
    };
    void chainProject(const ChainProject& p) {
        worktime::ProtoProject project;
        project.set_id(p.id);
        project.set_name(p.name);
        project.set_project_number("P-" + std::to_string(p.numberBase + tenantId));
        records.insert(tenantId, kProjectKind, project);

        worktime::ProtoProjectStructure structure;
        structure.set_id(p.structureId);
        structure.set_name(p.structureName);
        structure.set_project_id(p.id);
        records.insert(tenantId, kStructureKind, structure);

        worktime::ProtoProjectSegment segment;
        segment.set_id(p.segmentId);
        segment.set_name(p.segmentName);
        segment.set_project_structure_id(p.structureId);
        records.insert(tenantId, kSegmentKind, segment);

        article(p.article, p.structureId, p.segmentId);
    }

    // Stores one day's target. The message is given no id, so its key in the store comes from
    // allocateId.
    void requiredDay(QDate day, double hours, double percent) {
        worktime::ProtoRequiredHours r;
        r.set_required_hours(hours);
        r.set_work_time_in_percent(percent);
        *r.mutable_date() = midnightOf(day);
        records.put(tenantId, kRequiredKind, records.allocateId(tenantId, kRequiredKind), wire::pack(r));
    }

    // Each weekday of last year and this one; the autumn of last year at
    // 80 %.
    void requiredHours(QDate today) {
        const QDate reduced(today.year() - 1, 9, 1);
        const QDate reducedEnd(today.year() - 1, 12, 31);
        // Runs to 31 December of this year, so that days still ahead have a target too.
        for (QDate d(today.year() - 1, 1, 1); d.year() <= today.year(); d = d.addDays(1)) {
            // The hours stay at 8.4 in the reduced months and just the percentage drops to 80.
            // Both ends of the range count, 1 September and 31 December.
            if (isWeekday(d))
                requiredDay(d, kRequiredHours, d >= reduced && d <= reducedEnd ? 80.0 : 100.0);
        }
    }

    // One record for every day (weekends at 0 h), up to the end of this year.
    void requiredHoursLarge(QDate today) {
        const QDate last(today.year(), 12, 31);
        // Both ends count, hence the 1: 5000 records start 4999 days before the last one. That
        // reaches further back than the entries of hoursLarge, so each of these falls on a day
        // with a target.
        for (QDate d = last.addDays(1 - kLargeRequiredDays); d <= last; d = d.addDays(1))
            requiredDay(d, isWeekday(d) ? kRequiredHours : 0.0, 100.0);
    }

    void balances(QDate today) {
        for (int year : {today.year() - 1, today.year()}) {
            worktime::ProtoYearBalance b;
            b.set_per_year_id(year);
            b.set_per_id(int(SampleData::userId));
            // 25 days of 8.4 hours, 210 in all. The holiday balances below are two such days for
            // this year (16.8) and one for last year (8.4).
            b.set_required_holiday_hours(25 * kRequiredHours);
            b.set_balance_holiday_hours(year == today.year() ? 16.8 : 8.4);
            // Last year ends in the negative, so that both signs of flex time occur.
            b.set_flex_time(year == today.year() ? 4.5 : -2.25);
            b.set_balance_overtime_hours(year == today.year() ? 12.25 : 6.0);
            *b.mutable_per_year_date() = midnightOf(QDate(year, 1, 1));
            records.put(tenantId, kBalanceKind, records.allocateId(tenantId, kBalanceKind), wire::pack(b));
        }
    }

    // Stores one entry on the tenant's main project. Structure and segment are not passed in but
    // follow from the article, so this fits the articles of kArticles alone. Without a start the
    // entry holds its hours only, with no start, end or break.
    void hour(QDate day, const Article& article, double hours, std::optional<std::pair<int, int>> start,
              bool approved, const std::string& comment = {}) {
        worktime::ProtoHourData h;
        *h.mutable_date() = midnightOf(day);
        h.set_project_structure_id(kStructureId);
        h.set_project_segment_id(segmentOf(article));
        h.set_project_article_id(article.id);
        h.set_work_hours(hours);
        // Set for entries of four hours or more that begin before noon: 8:15 with 4 hours has it,
        // 13:15 with 4.25 hours and 6:00 with 1.25 hours don't. An entry without a start never has
        // it.
        h.set_lunch(start && start->first < 12 && hours >= 4);
        h.set_km(0);
        h.set_comment(comment);
        h.set_approval(approved);
        h.set_rejected(false);
        h.set_status(approved ? "freigegeben" : "offen");
        // 2 for approved time off, 1 for time off still open, 0 for anything else. The std::string
        // makes this a comparison of the text, not of two pointers.
        h.set_absence_approval(std::string(article.productiv) == "absenz" ? (approved ? 2 : 1) : 0);
        if (start) {
            // Start and length in minutes of the day: 13:15 with 4.25 hours is 795 + 255 = 1050,
            // which is 17:30. The sum isn't wrapped at midnight, so an entry has to end on the day
            // it starts.
            const int minutes = start->first * 60 + start->second + int(hours * 60);
            *h.mutable_start_time() = at(start->first, start->second);
            *h.mutable_end_time() = at(minutes / 60, minutes % 60);
            *h.mutable_break_() = at(0, 0);
        }
        // The names are stored beside the ids and have to match the records that master() writes.
        h.set_project_name(tenantName.toStdString());
        h.set_project_structure_name("Mitarbeitende");
        h.set_project_segment_name(segmentName(segmentOf(article)));
        h.set_project_article_name(article.name);
        records.insert(tenantId, kHourKind, h);
    }

    // Some 150 past weekdays: a morning and an afternoon of work, a holiday
    // week, two planned holidays, sick days and a doctor's appointment.
    // Entries older than a month are approved, and so is the third weekday
    // back, still within the booking window; the second weekday back has an
    // afternoon booked as hours only.
    void hours(QDate today) {
        int weekday = 0;
        // Starts with yesterday and counts weekdays, not calendar days: 150 of them are 30 weeks.
        // The special days below are given by this count, so they fall on weekdays whatever day
        // the server starts.
        for (QDate d = today.addDays(-1); weekday < 150; d = d.addDays(-1)) {
            if (!isWeekday(d))
                continue;
            ++weekday;
            // The third weekday back is at most five calendar days ago: on a Monday it is the
            // Wednesday before. It gives an approved entry among recent ones that are still open.
            const bool approved = d.daysTo(today) > 30 || weekday == 3;
            // Five weekdays in a row, which may span a weekend. They lie more than 30 days back,
            // so this holiday is approved, unlike the planned one below.
            if (weekday >= 40 && weekday < 45) {
                hour(d, kArticles[5], kRequiredHours, std::nullopt, approved, "Sommerferien");
                continue;
            }
            // Two recent days of holiday, not yet approved: planned.
            if (weekday == 8 || weekday == 9) {
                hour(d, kArticles[5], kRequiredHours, std::nullopt, approved, "Brückentage");
                continue;
            }
            // One sick day is about two weeks old and still open, the other is months old and
            // approved, so both states of an absence occur.
            if (weekday == 12 || weekday == 77) {
                hour(d, kArticles[3], kRequiredHours, std::nullopt, approved);
                continue;
            }
            // Drawn on worked days only, as the full days off have left the loop by now. The
            // generator's plain output is used because it is fixed by the standard, while the
            // distributions may differ between libraries.
            const int quarter = int(random() % 4);
            // Begins between 8:00 and 8:45 and so ends by 12:45, before the afternoon entry at
            // 13:15 or the appointment at 14:00.
            hour(d, kArticles[0], 4.0, std::pair(8, quarter * 15), approved);
            if (weekday == 23) {
                hour(d, kArticles[4], 2.0, std::pair(14, 0), approved, "Kontrolle");
                continue;
            }
            if (weekday == 2) {
                hour(d, kArticles[1], 4.25, std::nullopt, approved, "Nachtrag");
                continue;
            }
            // Each ninth weekday has training instead of administration, first the 18th, since the
            // ninth is a holiday. The afternoon ends at 17:30.
            hour(d, kArticles[weekday % 9 == 0 ? 2 : 1], 4.25, std::pair(13, 15), approved);
        }
    }

    // The user's live timer, running since start, or paused since
    // pausedAt.
    void liveTimer(const QDateTime& start, std::optional<QDateTime> pausedAt = std::nullopt) {
        worktime::ProtoLiveTimer timer;
        timer.set_user_id(int(SampleData::userId));
        timer.set_project_structure_id(kStructureId);
        timer.set_project_segement_id(segmentOf(kArticles[0]));
        timer.set_project_article_id(kArticles[0].id);
        *timer.mutable_start_time_utc() = AppTime::toProtoTimestamp(start);
        if (pausedAt)
            *timer.mutable_break_start_time_utc() = AppTime::toProtoTimestamp(*pausedAt);
        *timer.mutable_break_duration() = at(0, 0);
        // Running and paused exclude each other: a timer has a break start exactly when it isn't
        // running. The break duration stays at zero, so the open pause is not yet counted in it.
        timer.set_is_running(!pausedAt);
        timer.set_note(pausedAt ? "Hausbesuche" : "");
        records.insert(tenantId, kTimerKind, timer);
    }

    // 20,000 entries of an hour or two, eight per weekday going back.
    void hoursLarge(QDate today) {
        int written = 0;
        for (QDate d = today.addDays(-1); written < kLargeHourEntries; d = d.addDays(-1)) {
            if (!isWeekday(d))
                continue;
            // Slots start on the hour from 8:00 to 15:00 and last one hour each, so they don't
            // overlap; the articles take turns through the first three. At eight a day, 20,000
            // entries need 2500 weekdays, about nine and a half years.
            for (int slot = 0; slot < 8 && written < kLargeHourEntries; ++slot, ++written)
                hour(d, kArticles[slot % 3], 1.0, std::pair(8 + slot, 0), d.daysTo(today) > 30);
        }
    }
};

} // namespace

// Registers the handlers once and then seeds tenant by tenant. The amount of data depends on the
// large option, while the timer options concern the first tenant alone.
void installWorktimeSample(RecordStore& store, FileTransfers&, const SampleOptions& options) {
    store.onQuery(communicator::WT_QUERY_OVTIME_CFG, &config);
    store.onQueryStream(communicator::WT_QUERY_STREAM_PROJECTS, RecordStore::listOf(kProjectKind));
    store.onQueryStream(communicator::WT_QUERY_STREAM_PROJECT_STRUCTURES,
                        RecordStore::listOf(kStructureKind));
    store.onQueryStream(communicator::WT_QUERY_STREAM_PROJECT_SEGMENTS, RecordStore::listOf(kSegmentKind));
    store.onQueryStream(communicator::WT_QUERY_STREAM_PROJECT_ARTICLES, RecordStore::listOf(kArticleKind));
    store.onQueryStream(communicator::WT_QUERY_STREAM_HOUR_DATA, RecordStore::listOf(kHourKind));
    store.onQueryStream(communicator::WT_QUERY_STREAM_REQUIRED_HOURS, RecordStore::listOf(kRequiredKind));
    store.onQueryStream(communicator::WT_QUERY_STREAM_YEARLY_BALANCE, RecordStore::listOf(kBalanceKind));
    store.onQuery(communicator::WT_QUERY_LIVE_TIMER, &liveTimer);
    // Wraps the store's generic handler to name the user on the pushes it made. The generic
    // handler is built once and kept in the lambda.
    store.onCommand(
        communicator::WT_COMMAND_HOUR_DATA,
        [command = RecordStore::recordCommand(kHourKind, worktime::ProtoHourData::default_instance())](
            Records& records, const StoreCall& call) {
            StoreAnswer answer = command(records, call);
            answer.pushes = ownedBy(call, std::move(answer.pushes));
            return answer;
        });
    store.onCommand(communicator::WT_COMMAND_LIVE_TIMER,
                    RecordStore::recordCommand(kTimerKind, worktime::ProtoLiveTimer::default_instance()));
    store.onCommand(communicator::WT_COMMAND_FINALIZE_LIVE_TIMER, &finalize);
    store.onCommand(communicator::WT_COMMAND_ROLLOVER_LIVE_TIMER, &rollover);

    // Read once, so that all tenants share the same today even if midnight passes during the
    // seeding.
    const QDateTime now = AppTime::now();
    const QDate today = AppDate::calendarDate(now);
    // Made outside the loop: each tenant continues the sequence instead of repeating the minutes
    // of the one before.
    std::mt19937 random = sampleRandom("worktime");
    store.withRecords([&](Records& records) {
        for (const SampleTenant& t : SampleData::tenants()) {
            TenantSeed seed{records, t.id, t.name, random};
            seed.master();
            seed.balances(today);
            if (options.large) {
                seed.requiredHoursLarge(today);
                seed.hoursLarge(today);
            } else {
                seed.requiredHours(today);
                seed.hours(today);
            }
            // The first tenant clocked in this morning and booked the early
            // hours, or (with an option) paused yesterday at noon and never
            // came back, or paused only at 00:08 today; in the second the
            // user clocked in three days ago and never clocked out.
            if (t.id == SampleData::tenants().first().id) {
                // Ends at 7:15, before 7:30, the latest start of the running timer below, so the
                // two don't overlap later in the day. On a weekend there is no such entry.
                if (isWeekday(today))
                    seed.hour(today, kArticles[1], 1.25, std::pair(6, 0), false, "Post");
                const QDate yesterday = today.addDays(-1);
                // pausedAfterMidnight wins when both options are set. Its pause is capped at now,
                // since a server started at 00:05 would otherwise have a pause that begins in the
                // future. The running timer starts an hour ago, held between the start of today
                // and 7:30: at 10:00 it started at 7:30, at 5:00 at 4:00, and at 00:20 at midnight
                // instead of yesterday.
                if (options.pausedAfterMidnight)
                    seed.liveTimer(
                        AppTime::dateTime(yesterday.year(), yesterday.month(), yesterday.day(), 8, 0),
                        std::min(now, AppTime::dateTime(today.year(), today.month(), today.day(), 0, 8)));
                else if (options.pausedTimer)
                    seed.liveTimer(
                        AppTime::dateTime(yesterday.year(), yesterday.month(), yesterday.day(), 8, 0),
                        AppTime::dateTime(yesterday.year(), yesterday.month(), yesterday.day(), 12, 0));
                else
                    seed.liveTimer(
                        std::clamp(now.addSecs(-3600), AppDate::dateOnly(now),
                                   AppTime::dateTime(today.year(), today.month(), today.day(), 7, 30)));
            } else {
                // Taken by each tenant but the first, whatever the options say. Three days ago at
                // 8:00 is past at any time of day, so no limit is needed.
                const QDate started = today.addDays(-3);
                seed.liveTimer(AppTime::dateTime(started.year(), started.month(), started.day(), 8, 0));
            }
        }
    });
}

} // namespace orv::devserver
