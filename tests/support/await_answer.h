#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include "core/utils/callback.h"

namespace orv::test {

// The answers of one asynchronous call: the last value and how often done
// ran.
template <class T> struct Awaited {
    std::optional<T> value;
    int calls = 0;
};

// How long the event loop keeps turning after the answer, so that a second
// answer queued behind the first would show.
inline constexpr int kSecondAnswerWaitMs = 20;

// Runs an asynchronous call and waits for its completion, as the callback
// contract promises it: later than the call returns, exactly once. The call
// is either call(context, done), with a context that lives until the wait
// ends, or call(done) for a call that brings its own context. A completion
// inside the call ends the test; one that does not come in time is warned
// about and leaves calls at 0; a second one shows in calls.
template <class T, class Call> Awaited<T> awaitCall(Call&& call, int timeoutMs = 15000) {
    QObject context;
    auto result = std::make_shared<Awaited<T>>();
    // Waits in an event loop of its own rather than polling: a poll sleeps
    // between rounds, and what this thread serves meanwhile (a server of the
    // test, the body of an upload) would move only once per round.
    QEventLoop loop;
    QPointer<QEventLoop> waiting(&loop);
    Callback<T> done = [result, waiting](T v) {
        result->value = std::move(v);
        ++result->calls;
        if (waiting)
            waiting->quit();
    };
    if constexpr (std::is_invocable_v<Call&, QObject*, Callback<T>>)
        call(&context, std::move(done));
    else
        call(std::move(done));
    if (result->calls != 0)
        qFatal("the completion ran inside the call");
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    if (result->calls == 0) {
        qWarning("no completion in time");
        return *result;
    }
    QEventLoop after;
    QTimer::singleShot(kSecondAnswerWaitMs, &after, &QEventLoop::quit);
    after.exec();
    return *result;
}

// A completion that takes no value, for a call awaited as one that
// answers true: awaitOne<bool>, Pending<bool>.
inline std::function<void()> noValue(Callback<bool> done) {
    return [done = std::move(done)] { done(true); };
}

// awaitCall for a call that must answer exactly once: anything else ends
// the test, as what follows has no answer to go on with.
template <class T, class Call> T awaitOne(Call&& call, int timeoutMs = 15000) {
    Awaited<T> answer = awaitCall<T>(std::forward<Call>(call), timeoutMs);
    if (!answer.value || answer.calls != 1)
        qFatal("expected exactly one answer, got %d", answer.calls);
    return std::move(*answer.value);
}

// The same contract for a call whose answer the test takes later: made at
// once (never answered inside it), while the test goes on (looks at the
// state meanwhile, releases a held server, makes a second call), then
// take() waits for the answer and hands it over as awaitOne does, ending
// the test unless it came exactly once. The call is call(context, done),
// with a context that lives as long as this, or call(done).
template <class T> class Pending {
public:
    template <class Call> explicit Pending(Call&& call) : m_state(std::make_shared<State>()) {
        Callback<T> done = [state = m_state](T v) {
            state->answer.value = std::move(v);
            ++state->answer.calls;
            if (state->waiting)
                state->waiting->quit();
        };
        if constexpr (std::is_invocable_v<Call&, QObject*, Callback<T>>)
            call(m_context.get(), std::move(done));
        else
            call(std::move(done));
        if (m_state->answer.calls != 0)
            qFatal("the completion ran inside the call");
    }

    bool answered() const { return m_state->answer.calls != 0; }
    // How often it answered so far, for a look after take().
    int answers() const { return m_state->answer.calls; }

    T take(int timeoutMs = 15000) {
        if (m_state->answer.calls == 0) {
            QEventLoop loop;
            m_state->waiting = &loop;
            QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
            loop.exec();
            m_state->waiting = nullptr;
        }
        if (m_state->answer.calls != 0) {
            QEventLoop after;
            QTimer::singleShot(kSecondAnswerWaitMs, &after, &QEventLoop::quit);
            after.exec();
        }
        if (!m_state->answer.value || m_state->answer.calls != 1)
            qFatal("expected exactly one answer, got %d", m_state->answer.calls);
        return std::move(*m_state->answer.value);
    }

private:
    struct State {
        Awaited<T> answer;
        QPointer<QEventLoop> waiting;
    };
    std::unique_ptr<QObject> m_context = std::make_unique<QObject>();
    std::shared_ptr<State> m_state;
};

} // namespace orv::test
