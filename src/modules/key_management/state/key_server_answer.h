#pragma once

#include <functional>
#include <utility>

#include <QObject>
#include <QPointer>

#include "core/grpc/repo_result.h"
#include "core/utils/callback.h"

namespace orv {

// The completion of a state holder's server call: a stored record first
// changes the holder's state (onStored), then the caller hears the outcome
// when its context still lives. A failure changes nothing.
template <class T>
Callback<RepoResult<T>> applyStoredThenAnswer(QObject* context, Callback<RepoResult<T>> done,
                                              std::function<void(const T&)> onStored) {
    return [guard = QPointer<QObject>(context), done = std::move(done),
            onStored = std::move(onStored)](RepoResult<T> result) {
        if (result.isSuccess() && result.data())
            onStored(*result.data());
        if (guard && done)
            done(std::move(result));
    };
}

} // namespace orv
