#pragma once

#include <optional>

#include <QList>
#include <QObject>

#include "core/grpc/repo_result.h"
#include "core/scope/provider.h"
#include "core/utils/callback.h"
#include "modules/worktime/models/hour_model.h"
#include "modules/worktime/models/live_timer_model.h"
#include "modules/worktime/models/project_model.h"
#include "modules/worktime/models/required_hours_model.h"
#include "modules/worktime/models/worktime_config_model.h"
#include "modules/worktime/models/year_balance_model.h"

namespace orv {

class GrpcGatewayService;

// What a day rollover of the live timer booked and restarted.
struct LiveTimerRollover {
    // The entry booked for the day that ended; absent when none was.
    std::optional<HourModel> completedHour;
    LiveTimerModel timer;
};

// The working-time module's only road to the server: one envelope per
// operation, sent for the tenant the caller names, the answer checked and
// mapped. It keeps nothing; every call goes to the server. Nothing throws:
// the server's refusal comes back as its error unchanged, a local failure
// (transport, an answer that does not decode) is logged and comes back as
// the operation's fixed German sentence with code 41. A list query is all
// or a failure, never part of a list.
class WorktimeRepository {
public:
    explicit WorktimeRepository(GrpcGatewayService& gateway) : m_gateway(gateway) {}

    void queryWorktimeConfig(int tenantId, QObject* context, Callback<RepoResult<WorktimeConfigModel>> done);
    void queryProjects(int tenantId, QObject* context, Callback<RepoResult<QList<ProjectModel>>> done);
    void queryProjectStructures(int tenantId, QObject* context,
                                Callback<RepoResult<QList<ProjectStructureModel>>> done);
    void queryProjectSegments(int tenantId, QObject* context,
                              Callback<RepoResult<QList<ProjectSegmentModel>>> done);
    void queryProjectArticles(int tenantId, QObject* context,
                              Callback<RepoResult<QList<ProjectArticleModel>>> done);
    void queryHours(int tenantId, QObject* context, Callback<RepoResult<QList<HourModel>>> done);
    void queryRequiredHours(int tenantId, QObject* context,
                            Callback<RepoResult<QList<RequiredHoursModel>>> done);
    void queryYearlyBalance(int tenantId, QObject* context,
                            Callback<RepoResult<QList<YearBalanceModel>>> done);
    // The user's timer; the server's "no timer" comes back as its error.
    void queryLiveTimer(int tenantId, QObject* context, Callback<RepoResult<LiveTimerModel>> done);

    // Each answers the record as the server stored (or deleted) it.
    void addHour(int tenantId, const HourModel& hour, QObject* context, Callback<RepoResult<HourModel>> done);
    void updateHour(int tenantId, const HourModel& hour, QObject* context,
                    Callback<RepoResult<HourModel>> done);
    void deleteHour(int tenantId, const HourModel& hour, QObject* context,
                    Callback<RepoResult<HourModel>> done);
    void addLiveTimer(int tenantId, const LiveTimerModel& timer, QObject* context,
                      Callback<RepoResult<LiveTimerModel>> done);
    void updateLiveTimer(int tenantId, const LiveTimerModel& timer, QObject* context,
                         Callback<RepoResult<LiveTimerModel>> done);
    void deleteLiveTimer(int tenantId, const LiveTimerModel& timer, QObject* context,
                         Callback<RepoResult<LiveTimerModel>> done);
    // Books the entry and ends the timer in one step; answers the booked
    // entry.
    void finalizeLiveTimer(int tenantId, const HourModel& hour, const LiveTimerModel& timer, QObject* context,
                           Callback<RepoResult<HourModel>> done);
    // Books the finished day's entry (when given) and restarts the timer.
    void rolloverLiveTimer(int tenantId, const std::optional<HourModel>& completedHour,
                           const LiveTimerModel& restartedTimer, QObject* context,
                           Callback<RepoResult<LiveTimerRollover>> done);

private:
    GrpcGatewayService& m_gateway;
};

// The one working-time repository of the scope, over the scope's gateway.
extern const Provider<WorktimeRepository> worktimeRepositoryProvider;

} // namespace orv
