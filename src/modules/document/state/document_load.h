#pragma once

#include <utility>

#include <QString>

#include "core/grpc/repo_result.h"
#include "core/utils/result.h"

namespace orv {

// A repository result as the outcome of a documents state holder: the data
// of a success. A failure keeps the message of its error exactly as the
// server or the repository wrote it (even an empty one); fallback stands
// only for a result that reports success without data.
template <class T> Result<T> loadedOrFailure(RepoResult<T> result, const QString& fallback) {
    if (result.isFailure())
        return Result<T>::fail(result.failureOr(QString()));
    if (!result.data())
        return Result<T>::fail(fallback);
    return Result<T>::ok(std::move(*result.data()));
}

} // namespace orv
