#pragma once

#include <optional>

#include <QObject>

#include "core/scope/async_notifier.h"
#include "core/scope/provider.h"
#include "core/utils/callback.h"
#include "core/utils/result.h"
#include "modules/worktime/models/live_timer_model.h"

namespace orv {

class WorktimeRepository;

// The user's live timer in the tenant as the server has it: none when the
// server says there is none (its "no element" answer, or a timer with id
// 0); any other refusal fails with the server's text, or a fixed sentence
// when it gave none.
void liveTimerQuery(WorktimeRepository& repository, int tenantId, QObject* context,
                    Callback<Result<std::optional<LiveTimerModel>>> done);

// The query's outcome for one tenant, asked when the holder is made.
class LiveTimerQuery : public AsyncNotifier<std::optional<LiveTimerModel>> {
public:
    LiveTimerQuery(WorktimeRepository& repository, int tenantId);

    int tenantId() const { return m_tenantId; }

private:
    int m_tenantId;
};

// Keyed by tenant id; goes when nothing watches it any more.
extern const Family<LiveTimerQuery, int> liveTimerQueryProvider;

} // namespace orv
