#pragma once

#include <optional>
#include <utility>

#include <QString>

#include "core/grpc/repo_error.h"

namespace orv {

// The outcome of every repository operation: data, or the server's error
// (or a local failure wrapped as an internal error).
template <class T> class RepoResult {
public:
    static RepoResult success(T data) {
        RepoResult r;
        r.m_data = std::move(data);
        return r;
    }
    static RepoResult failure(RepoError error) {
        RepoResult r;
        r.m_error = std::move(error);
        return r;
    }
    // A failure on the client's side; cause says why no answer came.
    static RepoResult failureMessage(const QString& message, FailureCause cause = FailureCause::none) {
        return failure(RepoError(RepoErrorCode::internal, message, {}, cause));
    }

    const std::optional<T>& data() const { return m_data; }
    const std::optional<RepoError>& error() const { return m_error; }

    // A result whose error code is none counts as a success, even without
    // data.
    bool isSuccess() const { return !m_error || m_error->code() == RepoErrorCode::none; }
    bool isFailure() const { return !isSuccess(); }
    std::optional<QString> message() const {
        if (!m_error)
            return std::nullopt;
        return m_error->message();
    }
    // Why no answer of the server came; none for a success or the server's
    // own error.
    FailureCause cause() const { return m_error ? m_error->cause() : FailureCause::none; }
    // The error as a failure value with its cause; fallback is the text
    // when there is no error (a success without data).
    Failure failureOr(const QString& fallback) const {
        return m_error ? m_error->toFailure() : Failure{fallback};
    }

private:
    std::optional<T> m_data;
    std::optional<RepoError> m_error;
};

} // namespace orv
