#pragma once

#include <functional>
#include <utility>
#include <vector>

#include <QList>
#include <QPointer>
#include <QString>

#include "core/grpc/repo_result.h"
#include "core/scope/async_notifier.h"
#include "core/utils/callback.h"
#include "core/utils/result.h"

namespace orv {

// One list of one tenant, loaded when the holder is made and kept for the
// life of the scope. A failed load does not stick: a refresh or the
// program's retry of failed loads (RebuildsWhenFailed) loads again. The
// tenant is part of the holder's key, so a reader of another tenant gets
// another holder and never this list.
template <class T> class TenantListNotifier : public AsyncNotifier<QList<T>> {
public:
    // Runs the repository operation for this holder's tenant.
    using Loader = std::function<void(QObject* context, Callback<RepoResult<QList<T>>> done)>;

    TenantListNotifier(int tenantId, Loader loader, QString fallbackFailure)
        : AsyncNotifier<QList<T>>(work(std::move(loader), std::move(fallbackFailure))), m_tenantId(tenantId) {
    }

    // Whoever still waits hears that the list will not come.
    ~TenantListNotifier() override {
        for (Waiter& w : m_waiting) {
            if (w.context)
                deliver<Result<QList<T>>>(w.context, std::move(w.done),
                                          Result<QList<T>>::fail(QStringLiteral("Abgebrochen")));
        }
    }

    int tenantId() const { return m_tenantId; }

    // The list once loaded, or the failure; later, on the UI thread, once
    // while context lives. A list whose last load failed loads again for
    // the load that asks for it (that load runs only when it is made, run
    // again with the failed loads, or asked by the user), not for a read.
    void get(QObject* context, Callback<Result<QList<T>>> done) {
        this->rebuildIfFailed();
        const auto& state = this->state();
        if (state.isLoading()) {
            m_waiting.push_back({QPointer<QObject>(context), std::move(done)});
            return;
        }
        deliver<Result<QList<T>>>(context, std::move(done), current());
    }

private:
    struct Waiter {
        QPointer<QObject> context;
        Callback<Result<QList<T>>> done;
    };

    static typename AsyncNotifier<QList<T>>::Work work(Loader loader, QString fallbackFailure) {
        return
            [loader = std::move(loader), fallbackFailure](QObject* context, Callback<Result<QList<T>>> done) {
                loader(context, [done = std::move(done), fallbackFailure](RepoResult<QList<T>> result) {
                    if (result.isSuccess() && result.data()) {
                        done(Result<QList<T>>::ok(*result.data()));
                        return;
                    }
                    // The cause stays with the failure: a screen names it, and
                    // the load runs again when it may be gone.
                    Failure failure = result.failureOr(fallbackFailure);
                    if (failure.message.isEmpty())
                        failure.message = fallbackFailure;
                    done(Result<QList<T>>::fail(std::move(failure)));
                });
            };
    }

    void settled() override {
        std::vector<Waiter> waiting = std::exchange(m_waiting, {});
        for (Waiter& w : waiting) {
            if (w.context)
                deliver<Result<QList<T>>>(w.context, std::move(w.done), current());
        }
    }

    Result<QList<T>> current() const {
        const auto& state = this->state();
        if (state.hasValue())
            return Result<QList<T>>::ok(state.value());
        return Result<QList<T>>::fail(state.failure());
    }

    int m_tenantId;
    std::vector<Waiter> m_waiting;
};

} // namespace orv
