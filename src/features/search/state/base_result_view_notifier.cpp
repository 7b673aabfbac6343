/*
 * Loads the list of one key through the subclass's buildForKey() and publishes its progress; a
 * counter ties an answer to the load that asked for it.
 */
#include "features/search/state/base_result_view_notifier.h"

namespace orv {

void BaseResultViewNotifier::build() {
    const int generation = ++m_generation;
    // On the first load the state is left as it starts, since there is no earlier list to keep
    // showing.
    if (m_generation > 1)
        setState(AsyncValue<GenericResultViewState>::reloading(state()));
    buildForKey(m_key, this, [this, generation](Result<GenericResultViewState> outcome) {
        if (generation != m_generation)
            return;
        if (!outcome) {
            setState(AsyncValue<GenericResultViewState>::error(outcome.failure()));
            return;
        }
        GenericResultViewState next = std::move(outcome).value();
        next.hasLoadedOnce = true;
        setState(AsyncValue<GenericResultViewState>::data(std::move(next)));
    });
}

void BaseResultViewNotifier::setSelectedItem(ResultEntry item) {
    if (!state().hasValue())
        return;
    setState(AsyncValue<GenericResultViewState>::data(state().value().withSelectedItem(std::move(item))));
}

} // namespace orv
