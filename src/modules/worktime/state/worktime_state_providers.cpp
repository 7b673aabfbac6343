/*
 * Defines the families that create the working-time holders, one per tenant id. Seven of them
 * share the perTenant() factory, which passes on the tenant id and nothing else, so those holders
 * start without data and are filled from outside. The live timer has a factory of its own, because
 * it also needs the preferences store and a way to find the current user.
 */
#include "modules/worktime/state/worktime_state_providers.h"

#include <memory>

#include "core/scope/app_scope.h"
#include "core/session/session_manager.h"
#include "core/system/preferences_store.h"

namespace orv {

namespace {

// A holder made empty for its tenant; none reads another provider.
template <class Holder> typename Family<Holder, int>::Factory perTenant() {
    // Holder must have a constructor that takes just the tenant id; a type without one fails to
    // compile here.
    return [](AppScope&, const int& tenantId) { return std::make_unique<Holder>(tenantId); };
}

} // namespace

const Family<Hours, int> hoursProvider{QStringLiteral("hoursProvider"), perTenant<Hours>()};
const Family<LiveTimer, int> liveTimerProvider{
    QStringLiteral("liveTimerProvider"), [](AppScope& scope, const int& tenantId) {
        // The timer is connected to its store before it is returned, so no reader of the provider
        // gets one without it.
        auto timer = std::make_unique<LiveTimer>(tenantId);
        // The user is looked up when a mark is read or written: the holder
        // does not bring a session into a scope that has none.
        const AppScope* life = &scope;
        // The lookup is kept beyond this factory call, so it captures the scope's address; the
        // scope has to outlive every call of it.
        timer->keepNotesIn(&scope.read(preferencesStoreProvider), [life]() -> std::optional<int> {
            // existing() may return null, and the result is then no user, the same type of answer
            // as for a session state that yields no id.
            const SessionManager* session = life->existing(sessionManagerProvider);
            return session ? SessionManager::userIdOf(session->state()) : std::nullopt;
        });
        return timer;
    }};
const Family<Projects, int> projectsProvider{QStringLiteral("projectsProvider"), perTenant<Projects>()};
const Family<ProjectStructures, int> projectStructuresProvider{QStringLiteral("projectStructuresProvider"),
                                                               perTenant<ProjectStructures>()};
const Family<ProjectSegments, int> projectSegmentsProvider{QStringLiteral("projectSegmentsProvider"),
                                                           perTenant<ProjectSegments>()};
const Family<ProjectArticles, int> projectArticlesProvider{QStringLiteral("projectArticlesProvider"),
                                                           perTenant<ProjectArticles>()};
const Family<RequiredHours, int> requiredHoursProvider{QStringLiteral("requiredHoursProvider"),
                                                       perTenant<RequiredHours>()};
const Family<WorktimeConfig, int> worktimeConfigProvider{QStringLiteral("worktimeConfigProvider"),
                                                         perTenant<WorktimeConfig>()};

} // namespace orv
