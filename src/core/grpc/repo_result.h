#pragma once

#include <optional>
#include <utility>

#include <QString>

#include "communicator.pb.h"
#include "core/grpc/gateway_outcome.h"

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
    static RepoResult failure(communicator::ProtoError error) {
        RepoResult r;
        r.m_error = std::move(error);
        return r;
    }
    static RepoResult failureMessage(const QString& message) {
        communicator::ProtoError error;
        error.set_code(communicator::SYSTEM_INTERNAL_ERROR);
        error.set_message(message.toStdString());
        return failure(std::move(error));
    }
    // A gateway outcome as the caller of a repository sees it: a local
    // failure becomes failureText, the operation's fixed sentence.
    static RepoResult fromOutcome(GatewayOutcome<T> outcome, const QString& failureText) {
        if (outcome.isOk())
            return success(std::move(outcome).value());
        if (outcome.isServerError())
            return failure(outcome.serverError());
        return failureMessage(failureText);
    }

    const std::optional<T>& data() const { return m_data; }
    const std::optional<communicator::ProtoError>& error() const { return m_error; }

    // A result whose error code is ERROR_NONE counts as a success, even
    // without data.
    bool isSuccess() const { return !m_error || m_error->code() == communicator::ERROR_NONE; }
    bool isFailure() const { return !isSuccess(); }
    std::optional<QString> message() const {
        if (!m_error)
            return std::nullopt;
        return QString::fromStdString(m_error->message());
    }

private:
    std::optional<T> m_data;
    std::optional<communicator::ProtoError> m_error;
};

} // namespace orv
