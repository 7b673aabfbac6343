#pragma once

#include <functional>
#include <utility>

#include <QObject>

#include "core/scope/app_scope.h"
#include "core/scope/async_value.h"
#include "core/scope/state_holder.h"
#include "core/utils/callback.h"
#include "core/utils/result.h"

namespace orv {

// A holder of one asynchronous outcome (a list, a start-up) whose failure
// does not stick for the session: refreshed, or run again by the program's
// retry of failed loads (RebuildsWhenFailed), it runs its work anew. It
// stays the same object, so whoever keeps a reference to it sees the new
// run; reading it again starts nothing.
template <class T> class AsyncNotifier : public Notifier<AsyncValue<T>>, public RebuildsWhenFailed {
public:
    // Runs the work; done receives its outcome on the UI thread while
    // context lives (it may be called at once).
    using Work = std::function<void(QObject* context, Callback<Result<T>> done)>;

    // Starts the work at once.
    explicit AsyncNotifier(Work work) : m_work(std::move(work)) { run(); }

    // Runs the work again; the value so far stays visible while it runs.
    // An outcome of an earlier run that arrives later is ignored.
    void refresh() {
        this->setState(AsyncValue<T>::reloading(this->state()));
        run();
    }

    void rebuildIfFailed() override {
        if (this->state().hasError())
            refresh();
    }
    std::optional<FailureMark> lastFailure() const override { return this->state().failureMark(); }

    // How many times the work was started (diagnostics, tests).
    int runs() const { return m_generation; }

protected:
    // After each outcome was published.
    virtual void settled() {}

private:
    void run() {
        const int generation = ++m_generation;
        m_work(this, [this, generation](Result<T> outcome) {
            if (generation != m_generation)
                return;
            this->setState(outcome ? AsyncValue<T>::data(std::move(outcome).value())
                                   : AsyncValue<T>::error(outcome.failure()));
            settled();
        });
    }

    Work m_work;
    int m_generation = 0;
};

} // namespace orv
