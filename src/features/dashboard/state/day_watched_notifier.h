#pragma once

#include <chrono>
#include <exception>
#include <optional>
#include <utility>

#include <QDateTime>
#include <QTimer>

#include "core/scope/app_scope.h"
#include "core/scope/async_value.h"
#include "core/scope/state_holder.h"
#include "core/time/app_date.h"
#include "core/time/app_time.h"
#include "core/utils/callback.h"
#include "core/utils/result.h"
#include "features/dashboard/state/dashboard_card_timings.h"

namespace orv {

// A card's loaded value with a periodic look at the date: the holder keeps
// the last value it loaded through loading and error states and reloads
// when a tick finds that value stale for the current date. A failure runs
// again with the program's failed loads (RebuildsWhenFailed), not at a
// tick: a tick loads after one only for a day the failed load was not
// for. Only the newest load publishes: an answer overtaken by a later load
// is dropped.
template <class T> class DayWatchedNotifier : public Notifier<AsyncValue<T>>, public RebuildsWhenFailed {
public:
    // The last value loaded, also while loading again or after a failure.
    const std::optional<T>& lastData() const { return m_lastData; }

    // Shows loading (with the last value kept) and loads again.
    void reload() {
        this->setState(m_lastData ? AsyncValue<T>::reloading(AsyncValue<T>::data(*m_lastData))
                                  : AsyncValue<T>::loading());
        run();
    }

    void rebuildIfFailed() override {
        if (this->state().hasError())
            reload();
    }
    std::optional<FailureMark> lastFailure() const override { return this->state().failureMark(); }

    int tenantId() const { return m_tenantId; }

    // How many loads were started (diagnostics, tests).
    int loads() const { return m_generation; }
    const QTimer& dayWatcher() const { return m_timer; }

protected:
    DayWatchedNotifier(AppScope& scope, int tenantId) : m_scope(scope), m_tenantId(tenantId) {
        m_timer.setInterval(scope.read(dashboardCardTimingsProvider).dayWatchInterval);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    }

    // Starts the watcher and the first load; the subclass calls it once its
    // own members are set.
    void start() {
        m_timer.start();
        run();
    }

    // The object of a provider, or null when it cannot be made; done then
    // gets the failure (later, as from any load).
    template <class S>
    S* readOrFail(const Provider<S>& provider, QObject* context, const Callback<Result<T>>& done) {
        try {
            return &m_scope.read(provider);
        } catch (const std::exception& e) {
            QMetaObject::invokeMethod(
                context, [done, message = QString::fromUtf8(e.what())] { done(Result<T>::fail(message)); },
                Qt::QueuedConnection);
            return nullptr;
        }
    }

    // Loads the value; done runs on the UI thread while context lives.
    virtual void load(QObject* context, Callback<Result<T>> done) = 0;
    // Whether the value was computed for another date than now's.
    virtual bool isStale(const T& value) const = 0;

private:
    void tick() {
        // A load in flight answers (or times out) by itself.
        if (this->state().isLoading())
            return;
        if (this->state().hasError() ? AppDate::dateOnly(AppTime::now()) != m_runDay
                                     : m_lastData && isStale(*m_lastData))
            reload();
    }

    void run() {
        const int generation = ++m_generation;
        m_runDay = AppDate::dateOnly(AppTime::now());
        load(this, [this, generation](Result<T> outcome) {
            if (generation != m_generation)
                return;
            if (outcome) {
                m_lastData = outcome.value();
                this->setState(AsyncValue<T>::data(std::move(outcome).value()));
            } else {
                this->setState(AsyncValue<T>::error(outcome.failure()));
            }
        });
    }

    AppScope& m_scope;
    int m_tenantId;
    QTimer m_timer;
    std::optional<T> m_lastData;
    // The day of the last load's start.
    QDateTime m_runDay;
    int m_generation = 0;
};

} // namespace orv
