#pragma once

#include <functional>
#include <utility>

#include <QObject>

#include "core/grpc/repo_result.h"
#include "core/utils/callback.h"
#include "core/utils/result.h"

namespace orv {

// The load of an AsyncNotifier from a repository call: a failed result
// becomes the holder's error with the repository's message.
template <class T>
std::function<void(QObject*, Callback<Result<T>>)>
repoWork(std::function<void(QObject*, Callback<RepoResult<T>>)> call) {
    return [call = std::move(call)](QObject* context, Callback<Result<T>> done) {
        call(context, [done = std::move(done)](RepoResult<T> result) {
            if (result.isSuccess() && result.data())
                done(Result<T>::ok(*result.data()));
            else
                done(Result<T>::fail(result.failureOr(QStringLiteral("Keine Daten"))));
        });
    };
}

} // namespace orv
