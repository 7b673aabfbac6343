/*
 * Asks the repository for a tenant's live timer and sorts the answer into a timer, none, or a
 * failure with a text to show. The free function does the sorting; the notifier hands it to its
 * base class as the loader, and the provider supplies the scope's repository and the tenant id.
 */
#include "modules/worktime/state/input_live/live_timer_query.h"

#include "core/scope/app_scope.h"
#include "modules/worktime/data/worktime_repository.h"

namespace orv {

namespace {

// How the server words "this user has no timer".
const QString kNoTimer = QStringLiteral("Bad state: No element");
const QString kLoadFailed = QStringLiteral("Fehler beim Laden des Timers.");

} // namespace

void liveTimerQuery(WorktimeRepository& repository, int tenantId, QObject* context,
                    Callback<Result<std::optional<LiveTimerModel>>> done) {
    using Outcome = Result<std::optional<LiveTimerModel>>;
    repository.queryLiveTimer(tenantId, context, [done = std::move(done)](RepoResult<LiveTimerModel> result) {
        if (result.isFailure()) {
            Failure failure = result.failureOr(QString());
            // Tested before the fallback text and with contains, so the phrase is also found
            // inside a longer message.
            if (failure.message.contains(kNoTimer))
                return done(Outcome::ok(std::nullopt));
            if (failure.message.isEmpty())
                failure.message = kLoadFailed;
            done(Outcome::fail(std::move(failure)));
            return;
        }
        // A success without data counts as none too; the data is tested before its id is read.
        if (!result.data() || result.data()->id == 0) {
            done(Outcome::ok(std::nullopt));
            return;
        }
        done(Outcome::ok(*result.data()));
    });
}

// The loader keeps a reference to the repository, which must therefore outlive this notifier.
LiveTimerQuery::LiveTimerQuery(WorktimeRepository& repository, int tenantId)
    : AsyncNotifier<std::optional<LiveTimerModel>>(
          [&repository, tenantId](QObject* context, Callback<Result<std::optional<LiveTimerModel>>> done) {
              liveTimerQuery(repository, tenantId, context, std::move(done));
          }),
      m_tenantId(tenantId) {}

const Family<LiveTimerQuery, int> liveTimerQueryProvider{
    QStringLiteral("liveTimerQueryProvider"), [](AppScope& scope, const int& tenantId) {
        return std::make_unique<LiveTimerQuery>(scope.read(worktimeRepositoryProvider), tenantId);
    }};

} // namespace orv
