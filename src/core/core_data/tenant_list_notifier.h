#pragma once

#include <functional>
#include <utility>
#include <vector>

#include <QList>
#include <QPointer>
#include <QString>

#include "core/grpc/repo_result.h"
#include "core/scope/async_value.h"
#include "core/scope/state_holder.h"
#include "core/utils/callback.h"
#include "core/utils/result.h"

namespace orv {

// One list of one tenant, loaded once when the holder is made and kept
// for the life of the scope. The tenant is part of the holder's key, so a
// reader of another tenant gets another holder and never this list.
template <class T> class TenantListNotifier : public Notifier<AsyncValue<QList<T>>> {
public:
    // Runs the repository operation for this holder's tenant.
    using Loader = std::function<void(QObject* context, Callback<RepoResult<QList<T>>> done)>;

    TenantListNotifier(int tenantId, Loader loader, QString fallbackFailure)
        : m_tenantId(tenantId), m_loader(std::move(loader)), m_fallbackFailure(std::move(fallbackFailure)) {
        load();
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
    // while context lives.
    void get(QObject* context, Callback<Result<QList<T>>> done) {
        const auto& state = this->state();
        if (state.isLoading()) {
            m_waiting.push_back({QPointer<QObject>(context), std::move(done)});
            return;
        }
        deliver<Result<QList<T>>>(context, std::move(done), current());
    }

    // Forgets the list and loads it again (after the user changed it).
    // A load still under way is ignored when it ends.
    void refresh() {
        this->setState(AsyncValue<QList<T>>::loading());
        load();
    }

private:
    struct Waiter {
        QPointer<QObject> context;
        Callback<Result<QList<T>>> done;
    };

    void load() {
        const int generation = ++m_generation;
        m_loader(this, [this, generation](RepoResult<QList<T>> result) {
            if (generation != m_generation)
                return;
            if (result.isSuccess() && result.data()) {
                this->setState(AsyncValue<QList<T>>::data(*result.data()));
            } else {
                const QString message = result.message().value_or(QString());
                this->setState(AsyncValue<QList<T>>::error(message.isEmpty() ? m_fallbackFailure : message));
            }
            std::vector<Waiter> waiting = std::exchange(m_waiting, {});
            for (Waiter& w : waiting) {
                if (w.context)
                    deliver<Result<QList<T>>>(w.context, std::move(w.done), current());
            }
        });
    }

    Result<QList<T>> current() const {
        const auto& state = this->state();
        if (state.hasValue())
            return Result<QList<T>>::ok(state.value());
        return Result<QList<T>>::fail(state.errorMessage());
    }

    int m_tenantId;
    Loader m_loader;
    QString m_fallbackFailure;
    int m_generation = 0;
    std::vector<Waiter> m_waiting;
};

} // namespace orv
