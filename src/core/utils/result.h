#pragma once

#include <chrono>
#include <utility>
#include <variant>

#include <QString>

namespace orv {

// Why a call ended without the server's own answer. A load that failed
// for one of these reasons may succeed once the cause is gone, so it is
// run again then (all but undecodable, see passesByItself); none: the
// server answered (with its error), or the failure lies on this side and
// stays.
enum class FailureCause {
    none,
    transport, // the server out of reach, the connection dropped
    deadline,  // no answer in time
    session,   // the token refused and no new one to be had
    // The server answered, but with bytes that are no valid message. Asking
    // again by itself would most likely bring the same bytes.
    undecodable,
};

// When something happened on the UI thread, to tell which of two events
// came first: a failure and a trigger that runs failed loads again.
using Moment = std::chrono::steady_clock::time_point;
inline Moment momentNow() {
    return std::chrono::steady_clock::now();
}

// A failure published by a holder: why no answer came, and when.
struct FailureMark {
    FailureCause cause = FailureCause::none;
    Moment at;
};

// Whether a failure of this cause may pass without anyone acting, so that
// its load is run again by itself when the connection or the session is
// back.
inline bool passesByItself(FailureCause cause) {
    return cause == FailureCause::transport || cause == FailureCause::deadline ||
           cause == FailureCause::session;
}

// A failure carried as a value.
struct Failure {
    QString message;
    int code = 0;
    FailureCause cause = FailureCause::none;
};

// The value of an operation that may fail; no exception crosses a callback.
template <class T> class Result {
public:
    static Result ok(T value) { return Result(std::move(value)); }
    static Result fail(QString message, int code = 0) { return Result(Failure{std::move(message), code}); }
    static Result fail(Failure f) { return Result(std::move(f)); }

    bool isOk() const { return std::holds_alternative<T>(m_v); }
    explicit operator bool() const { return isOk(); }

    const T& value() const& { return std::get<T>(m_v); }
    T&& value() && { return std::get<T>(std::move(m_v)); }
    const Failure& failure() const { return std::get<Failure>(m_v); }
    const QString& errorMessage() const { return failure().message; }

private:
    explicit Result(T value) : m_v(std::move(value)) {}
    explicit Result(Failure f) : m_v(std::move(f)) {}

    std::variant<T, Failure> m_v;
};

// For operations that yield nothing but success or a failure.
struct Unit {};
using Status = Result<Unit>;

} // namespace orv
