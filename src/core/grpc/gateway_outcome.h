#pragma once

#include <utility>
#include <variant>

#include <QString>

#include "communicator.pb.h"
#include "core/utils/result.h"

namespace orv {

// What a gateway call ends with, flat: the value, the server's error (an
// answer whose error code is not ERROR_NONE), or a local failure (the
// transport, the token, the set-up, an answer that does not decode).
// Repositories build their RepoResult from it.
template <class T> class GatewayOutcome {
public:
    static GatewayOutcome ok(T value) { return GatewayOutcome(std::in_place_index<0>, std::move(value)); }
    static GatewayOutcome serverError(communicator::ProtoError error) {
        return GatewayOutcome(std::in_place_index<1>, std::move(error));
    }
    static GatewayOutcome failure(Failure failure) {
        return GatewayOutcome(std::in_place_index<2>, std::move(failure));
    }
    static GatewayOutcome failure(QString message, int code = 0) {
        return failure(Failure{std::move(message), code});
    }

    bool isOk() const { return m_v.index() == 0; }
    bool isServerError() const { return m_v.index() == 1; }
    bool isFailure() const { return m_v.index() == 2; }

    const T& value() const& { return std::get<0>(m_v); }
    T&& value() && { return std::get<0>(std::move(m_v)); }
    const communicator::ProtoError& serverError() const { return std::get<1>(m_v); }
    const Failure& failure() const { return std::get<2>(m_v); }
    // The server's message or the failure's text; empty for a value.
    QString errorMessage() const {
        if (isServerError())
            return QString::fromStdString(serverError().message());
        return isFailure() ? failure().message : QString();
    }

    // The same server error or failure for another value type; only for an
    // outcome that holds no value.
    template <class U> GatewayOutcome<U> withoutValue() const {
        if (isServerError())
            return GatewayOutcome<U>::serverError(serverError());
        return GatewayOutcome<U>::failure(failure());
    }

private:
    template <std::size_t I, class V>
    GatewayOutcome(std::in_place_index_t<I> index, V&& v) : m_v(index, std::forward<V>(v)) {}

    std::variant<T, communicator::ProtoError, Failure> m_v;
};

} // namespace orv
