#pragma once

#include "core/scope/provider.h"
#include "modules/worktime/models/live_timer_model.h"
#include "modules/worktime/models/project_model.h"
#include "modules/worktime/models/worktime_config_model.h"
#include "modules/worktime/state/hours.h"
#include "modules/worktime/state/live_timer.h"
#include "modules/worktime/state/required_hours.h"
#include "modules/worktime/state/tenant_state.h"

namespace orv {

// The other per-tenant holders: the configuration is one record or none;
// the project levels are set whole by the start-up.
class WorktimeConfig : public TenantValueNotifier<WorktimeConfigModel> {
public:
    using TenantValueNotifier::TenantValueNotifier;
};
class Projects : public TenantListNotifier<ProjectModel> {
public:
    using TenantListNotifier::TenantListNotifier;
};
class ProjectStructures : public TenantListNotifier<ProjectStructureModel> {
public:
    using TenantListNotifier::TenantListNotifier;
};
class ProjectSegments : public TenantListNotifier<ProjectSegmentModel> {
public:
    using TenantListNotifier::TenantListNotifier;
};
class ProjectArticles : public TenantListNotifier<ProjectArticleModel> {
public:
    using TenantListNotifier::TenantListNotifier;
};

// The tenant's copy of the server's working-time data, keyed by tenant id.
// Read them with AppScope::read: they then stay for the scope's life, also
// while no screen shows them, and a push for a tenant not yet loaded
// creates its holders empty.
extern const Family<Hours, int> hoursProvider;
extern const Family<LiveTimer, int> liveTimerProvider;
extern const Family<Projects, int> projectsProvider;
extern const Family<ProjectStructures, int> projectStructuresProvider;
extern const Family<ProjectSegments, int> projectSegmentsProvider;
extern const Family<ProjectArticles, int> projectArticlesProvider;
extern const Family<RequiredHours, int> requiredHoursProvider;
extern const Family<WorktimeConfig, int> worktimeConfigProvider;

} // namespace orv
