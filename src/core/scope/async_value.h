#pragma once

#include <optional>
#include <utility>
#include <variant>

#include <QString>

#include "core/utils/result.h"

namespace orv {

// The state of something loaded asynchronously: loading, a value, or an
// error. A reload (reloading()) is loading that still carries the value it
// replaces, so a screen may keep showing it until the new one arrives.
template <class T> class AsyncValue {
public:
    struct Loading {
        std::optional<T> previous;
    };
    struct Error {
        QString message;
        // Why no answer came (FailureCause::none for the server's own).
        FailureCause cause = FailureCause::none;
        // Made when the failure is published, on the UI thread.
        Moment at = momentNow();
    };

    static AsyncValue loading() { return AsyncValue(Loading{}); }
    // Loading again; keeps the value of current (or the one it kept).
    static AsyncValue reloading(const AsyncValue& current) {
        return AsyncValue(
            Loading{current.hasValue() ? std::optional<T>(current.value()) : current.previousValue()});
    }
    static AsyncValue data(T value) { return AsyncValue(std::move(value)); }
    static AsyncValue error(QString message, FailureCause cause = FailureCause::none) {
        return AsyncValue(Error{std::move(message), cause});
    }
    static AsyncValue error(const Failure& failure) { return error(failure.message, failure.cause); }

    AsyncValue() : m_v(Loading{}) {}

    bool isLoading() const { return std::holds_alternative<Loading>(m_v); }
    bool hasValue() const { return std::holds_alternative<T>(m_v); }
    bool hasError() const { return std::holds_alternative<Error>(m_v); }

    const T& value() const { return std::get<T>(m_v); }
    // Moves the value out, so that a holder can change it without a copy.
    T takeValue() && { return std::get<T>(std::move(m_v)); }
    const QString& errorMessage() const { return std::get<Error>(m_v).message; }
    FailureCause errorCause() const { return std::get<Error>(m_v).cause; }
    // The error with its moment; none in every other state.
    std::optional<FailureMark> failureMark() const {
        if (const Error* e = std::get_if<Error>(&m_v))
            return FailureMark{e->cause, e->at};
        return std::nullopt;
    }
    // The error as a failure value, for a holder that hands it on.
    Failure failure() const { return Failure{errorMessage(), 0, errorCause()}; }

    std::optional<T> valueOrNull() const {
        if (hasValue())
            return value();
        return std::nullopt;
    }
    // While reloading: the value being replaced; none in every other state.
    std::optional<T> previousValue() const {
        if (const Loading* l = std::get_if<Loading>(&m_v))
            return l->previous;
        return std::nullopt;
    }

private:
    explicit AsyncValue(Loading l) : m_v(std::move(l)) {}
    explicit AsyncValue(T value) : m_v(std::move(value)) {}
    explicit AsyncValue(Error e) : m_v(std::move(e)) {}

    std::variant<Loading, T, Error> m_v;
};

} // namespace orv
