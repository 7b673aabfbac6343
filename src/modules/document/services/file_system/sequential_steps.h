#pragma once

#include <functional>
#include <memory>

#include <QList>
#include <QPointer>

#include "core/utils/callback.h"

namespace orv {

namespace detail {

template <class T> struct InTurn {
    QList<T> items;
    qsizetype at = 0;
    std::function<void(const T&, std::function<void()>)> step;
    std::function<void()> finished;
    QPointer<QObject> guard;

    // Whoever holds the continuation keeps the run alive; no cycle.
    static void advance(std::shared_ptr<InTurn> run) {
        QPointer<QObject> guard = run->guard;
        postToUi(guard, [run = std::move(run)] {
            if (run->at == run->items.size()) {
                run->finished();
                return;
            }
            const T& item = run->items[run->at++];
            run->step(item, [run] { advance(run); });
        });
    }
};

} // namespace detail

// Runs step on each item in turn, the next only once the one before called
// its continuation; then finished. Every step starts from the event loop,
// so a long run of steps that finish at once does not deepen the stack.
// Nothing runs once context is gone.
template <class T>
void runInTurn(QObject* context, QList<T> items,
               std::function<void(const T&, std::function<void()> next)> step,
               std::function<void()> finished) {
    detail::InTurn<T>::advance(std::make_shared<detail::InTurn<T>>(
        detail::InTurn<T>{std::move(items), 0, std::move(step), std::move(finished), context}));
}

} // namespace orv
