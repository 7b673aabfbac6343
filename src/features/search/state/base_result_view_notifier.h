#pragma once

#include <memory>

#include "core/scope/app_scope.h"
#include "core/scope/async_value.h"
#include "core/scope/state_holder.h"
#include "core/utils/callback.h"
#include "core/utils/result.h"
#include "features/search/state/generic_result_view_state.h"
#include "features/search/state/result_view_key.h"

namespace orv {

// The base of a module result list's holder: one per ResultViewKey, loading
// the list of its key. Reach it through a Family keyed by ResultViewKey and
// watch it: the scope disposes it after its last Watch handle goes (a
// module may keep one alive by reading it plainly). Make it with create(),
// which starts the first load once the subclass is complete. A failed list
// loads again when the program runs its failed loads again
// (RebuildsWhenFailed).
class BaseResultViewNotifier : public Notifier<AsyncValue<GenericResultViewState>>,
                               public RebuildsWhenFailed {
public:
    const ResultViewKey& key() const { return m_key; }

    // Loads the key's list again; the list so far stays visible while it
    // runs, and an answer of an earlier load that arrives later is dropped.
    void build();

    void rebuildIfFailed() override {
        if (state().hasError())
            build();
    }
    std::optional<FailureMark> lastFailure() const override { return state().failureMark(); }

    // Marks an entry of the loaded list (null clears the mark); before the
    // first load, and after a failed one, nothing happens.
    void setSelectedItem(ResultEntry item);

    template <class N, class... Args>
    static std::unique_ptr<N> create(const ResultViewKey& key, Args&&... args) {
        auto notifier = std::make_unique<N>(key, std::forward<Args>(args)...);
        notifier->build();
        return notifier;
    }

protected:
    explicit BaseResultViewNotifier(ResultViewKey key) : m_key(std::move(key)) {}

    // Loads the list of the key; done runs on the UI thread while context
    // lives.
    virtual void buildForKey(const ResultViewKey& key, QObject* context,
                             Callback<Result<GenericResultViewState>> done) = 0;

private:
    ResultViewKey m_key;
    int m_generation = 0;
};

} // namespace orv
