#pragma once

#include "modules/worktime/models/hour_model.h"
#include "modules/worktime/models/live_timer_model.h"
#include "modules/worktime/models/project_model.h"
#include "modules/worktime/models/required_hours_model.h"
#include "modules/worktime/models/worktime_config_model.h"
#include "modules/worktime/models/year_balance_model.h"

namespace worktime {
class ProtoHourData;
class ProtoLiveTimer;
class ProtoOvTimeCfg;
class ProtoProject;
class ProtoProjectArticle;
class ProtoProjectSegment;
class ProtoProjectStructure;
class ProtoRequiredHours;
class ProtoYearBalance;
} // namespace worktime

namespace orv {

// Wire messages of the working-time service to the module's records and
// back. A timestamp the wire lacks becomes the epoch in the application
// zone; a time of day it lacks becomes absent, and an absent one is left
// unset on the wire (not zero, which would be midnight).
class WorktimeMapper {
public:
    static HourModel hoursToModel(const worktime::ProtoHourData& proto);
    static worktime::ProtoHourData hoursToProto(const HourModel& model);

    static LiveTimerModel liveTimerToModel(const worktime::ProtoLiveTimer& proto);
    static worktime::ProtoLiveTimer liveTimerToProto(const LiveTimerModel& model);

    static RequiredHoursModel requiredHoursToModel(const worktime::ProtoRequiredHours& proto);
    static YearBalanceModel yearBalanceToModel(const worktime::ProtoYearBalance& proto);
    static WorktimeConfigModel worktimeConfigToModel(const worktime::ProtoOvTimeCfg& proto);

    static ProjectModel projectToModel(const worktime::ProtoProject& proto);
    static ProjectStructureModel projectStructureToModel(const worktime::ProtoProjectStructure& proto);
    static ProjectSegmentModel projectSegmentToModel(const worktime::ProtoProjectSegment& proto);
    static ProjectArticleModel projectArticleToModel(const worktime::ProtoProjectArticle& proto);
};

} // namespace orv
