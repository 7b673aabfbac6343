/*
 * Keeps a board's card layout in step with the server through a queue that runs one request at a
 * time. A load or save publishes an interim state at once, takes a new generation number and
 * queues a step; the step waits for the gateway connection, calls the repository and ends in
 * finishStep, which starts the next one. An answer is published only while its generation is still
 * the newest. Layouts are merged against the defaults given to load, so load has to come before
 * setCards and save.
 */
#include "features/dashboard/state/dashboard_config_notifier.h"

#include <algorithm>
#include <memory>

#include <QHash>

#include "core/errors/error_bus.h"
#include "core/l10n/app_locale.h"
#include "core/l10n/app_localizations.h"
#include "core/live/gateway_connection.h"
#include "core/repository/core_repository.h"

namespace orv {

DashboardConfigNotifier::DashboardConfigNotifier(AppScope& scope, int tenantId)
    : Notifier(AsyncValue<DashboardConfigState>::data({})), m_scope(scope), m_tenantId(tenantId) {}

DashboardConfigState DashboardConfigNotifier::layout() const {
    return m_layout;
}

// The order of the defaults settles ties. With A at row 0 and B at row 1 of column 0 by default,
// and only B stored, at row 0, both carry row 0 after the merge; reindexing then leaves A at 0 and
// B at 1.
DashboardCardConfigs DashboardConfigNotifier::normalizeCards(const DashboardCardConfigs& defaults,
                                                             const DashboardCardConfigs& cards) {
    QHash<QString, DashboardCardConfigModel> byKey;
    for (const DashboardCardConfigModel& card : cards)
        byKey.insert(card.cardKey, card);
    DashboardCardConfigs merged;
    merged.reserve(defaults.size());
    for (const DashboardCardConfigModel& def : defaults) {
        const auto stored = byKey.constFind(def.cardKey);
        merged.append(
            stored == byKey.constEnd() ? def : def.copyWith(stored->column, stored->row, stored->isVisible));
    }
    return reindexRows(merged);
}

DashboardCardConfigs DashboardConfigNotifier::reindexRows(const DashboardCardConfigs& cards) {
    DashboardCardConfigs out;
    for (int column = 0; column < 2; ++column) {
        DashboardCardConfigs inColumn;
        std::copy_if(cards.cbegin(), cards.cend(), std::back_inserter(inColumn),
                     [column](const DashboardCardConfigModel& c) { return c.column == column; });
        // Stable, so cards with the same row keep their incoming order: X, Y, Z with rows 5, 2, 2
        // become Y 0, Z 1, X 2.
        std::stable_sort(inColumn.begin(), inColumn.end(),
                         [](const DashboardCardConfigModel& a, const DashboardCardConfigModel& b) {
                             return a.row < b.row;
                         });
        for (int row = 0; row < inColumn.size(); ++row)
            out.append(inColumn.at(row).copyWith(column, row));
    }
    return out;
}

void DashboardConfigNotifier::publish(DashboardConfigState state) {
    m_layout = state;
    setState(AsyncValue<DashboardConfigState>::data(std::move(state)));
}

void DashboardConfigNotifier::publishError(const QString& message) {
    setState(AsyncValue<DashboardConfigState>::error(message));
}

void DashboardConfigNotifier::load(const DashboardCardConfigs& defaults) {
    m_defaults = defaults;
    m_loadFailure.reset();
    publish(m_layout.copyWith(m_savesPending > 0, std::nullopt));
    // Counted up at the call, not when the step runs, so answers still under way are outdated from
    // here on.
    const int generation = ++m_generation;
    enqueue([this, generation] { runLoad(generation); });
}

// Goes by the failure mark and not by the state, because a failed query still publishes a data
// state.
void DashboardConfigNotifier::rebuildIfFailed() {
    if (m_loadFailure)
        load(m_defaults);
}

void DashboardConfigNotifier::setCards(const DashboardCardConfigs& cards) {
    publish(m_layout.copyWith(std::nullopt, std::nullopt, normalizeCards(m_defaults, cards)));
}

void DashboardConfigNotifier::save(QObject* context, Callback<bool> done) {
    // A snapshot: what setCards changes while the save waits in the queue is not sent with it.
    const DashboardConfigState sent = m_layout;
    publish(sent.copyWith(true, std::nullopt));
    ++m_savesPending;
    const int generation = ++m_generation;
    enqueue([this, generation, sent, guard = QPointer<QObject>(context), done = std::move(done)] {
        runSave(generation, sent, guard, done);
    });
}

void DashboardConfigNotifier::enqueue(Step step) {
    m_queue.push_back(std::move(step));
    if (!m_running)
        finishStep();
}

// Each step must lead here exactly once on every path; one that never does would leave m_running
// set and the queue standing still.
void DashboardConfigNotifier::finishStep() {
    m_running = false;
    if (m_queue.empty())
        return;
    m_running = true;
    // Taken off the queue before the call, since a step may add further steps or finish while it
    // runs.
    Step next = std::move(m_queue.front());
    m_queue.pop_front();
    next();
}

void DashboardConfigNotifier::whenConnected(std::function<void(std::optional<QString>)> done) {
    GatewayConnection& connection = m_scope.read(gatewayConnectionProvider);
    // Two layers: the outer one is empty while the connection has not settled, the inner one is
    // empty on success and holds the error text on failure.
    auto settled = [&connection]() -> std::optional<std::optional<QString>> {
        const auto& state = connection.state();
        if (state && state->hasValue())
            return std::optional<QString>();
        if (state && state->hasError())
            return std::optional<QString>(state->errorMessage());
        return std::nullopt;
    };
    if (const auto now = settled()) {
        // Later, never inside the call that asked.
        QMetaObject::invokeMethod(
            this, [done, failure = *now] { done(failure); }, Qt::QueuedConnection);
        return;
    }
    // Shared because the lambda needs the handle that connect returns only after the lambda is
    // built. It disconnects first, so done runs once even if the connection changes again.
    auto link = std::make_shared<QMetaObject::Connection>();
    *link = connect(&connection, &StateHolder::changed, this, [link, settled, done] {
        if (const auto now = settled()) {
            QObject::disconnect(*link);
            done(*now);
        }
    });
}

void DashboardConfigNotifier::runLoad(int generation) {
    whenConnected([this, generation](std::optional<QString> failure) {
        if (failure) {
            // Silent: the board goes on with the layout it shows.
            if (generation == m_generation) {
                // No channel to the server: nothing answered.
                m_loadFailure = FailureMark{FailureCause::transport, momentNow()};
                publishError(*failure);
            }
            finishStep();
            return;
        }
        m_scope.read(coreRepositoryProvider)
            .queryDashboardConfig(
                m_tenantId, this, [this, generation](RepoResult<DashboardCardConfigs> result) {
                    if (generation == m_generation) {
                        if (result.isSuccess()) {
                            publish(DashboardConfigState{
                                m_savesPending > 0, std::nullopt,
                                normalizeCards(m_defaults, result.data().value_or(DashboardCardConfigs{}))});
                        } else {
                            const QString message = result.message().value_or(
                                m_scope.read(appLocalizationsProvider).l10n().dashboardConfigLoadFailed());
                            if (result.error()->code() != RepoErrorCode::unavailable)
                                m_scope.read(errorBusProvider).show(message);
                            m_loadFailure = FailureMark{result.cause(), momentNow()};
                            // Unlike a failed connection, a failed query falls back to the
                            // defaults, published as data with the message beside them.
                            publish(DashboardConfigState{m_savesPending > 0, message,
                                                         normalizeCards(m_defaults, {})});
                        }
                    }
                    finishStep();
                });
    });
}

void DashboardConfigNotifier::runSave(int generation, DashboardConfigState sent, QPointer<QObject> context,
                                      Callback<bool> done) {
    // The one end for both outcomes: the counter, done and finishStep are served even when a later
    // request has outdated this answer.
    auto settle = [this, generation, sent, context, done](std::optional<DashboardCardConfigs> stored,
                                                          std::optional<QString> failure) {
        --m_savesPending;
        // A failed save is always told: the page leaves the edit mode
        // either way, and silence would read as saved.
        if (failure)
            m_scope.read(errorBusProvider).show(*failure);
        if (generation == m_generation) {
            if (failure) {
                publish(sent.copyWith(false, failure));
            } else {
                // Saving can be plainly false: the newest request is the last in the queue, so
                // earlier saves have settled. If the answer brings no cards, the sent ones stand.
                publish(DashboardConfigState{false, std::nullopt,
                                             normalizeCards(m_defaults, stored.value_or(sent.cards))});
            }
        }
        // Comes before finishStep, so a load or save asked for in done is queued and not started
        // inside it. done is dropped when its context is gone or was null.
        if (done && context)
            done(!failure);
        finishStep();
    };
    whenConnected([this, sent, settle](std::optional<QString> failure) {
        if (failure) {
            settle(std::nullopt, failure);
            return;
        }
        m_scope.read(coreRepositoryProvider)
            .commandDashboardConfig(
                m_tenantId, sent.cards, this, [this, settle](RepoResult<DashboardCardConfigs> result) {
                    if (result.isSuccess()) {
                        settle(result.data(), std::nullopt);
                        return;
                    }
                    settle(std::nullopt,
                           result.message().value_or(
                               m_scope.read(appLocalizationsProvider).l10n().dashboardConfigSaveFailed()));
                });
    });
}

const Family<DashboardConfigNotifier, int> dashboardConfigNotifierProvider{
    QStringLiteral("dashboardConfigNotifierProvider"), [](AppScope& scope, const int& tenantId) {
        return std::make_unique<DashboardConfigNotifier>(scope, tenantId);
    }};

} // namespace orv
