#pragma once

#include <memory>
#include <utility>

#include <QObject>
#include <QPointer>

#include "core/utils/callback.h"

namespace orv {

// A caller's completion that must run exactly once while the caller's
// context lives, even when the object doing the work is destroyed with the
// work in flight. Hold it in a shared_ptr captured by the work's own
// callbacks and call finish(); when the last of those callbacks is dropped
// without finishing (its owner went away), the fallback value is delivered
// instead. An empty callback is allowed: nothing is delivered then.
template <class T> class PendingCallback {
public:
    static std::shared_ptr<PendingCallback> make(QObject* context, Callback<T> done, T fallback) {
        return std::shared_ptr<PendingCallback>(
            new PendingCallback(context, std::move(done), std::move(fallback)));
    }

    ~PendingCallback() { finish(std::move(m_fallback)); }

    PendingCallback(const PendingCallback&) = delete;
    PendingCallback& operator=(const PendingCallback&) = delete;

    // Delivers value later on the UI thread; later calls do nothing.
    void finish(T value) {
        if (m_finished)
            return;
        m_finished = true;
        if (m_done)
            deliver<T>(m_context, std::move(m_done), std::move(value));
    }

private:
    PendingCallback(QObject* context, Callback<T> done, T fallback)
        : m_context(context), m_done(std::move(done)), m_fallback(std::move(fallback)) {}

    QPointer<QObject> m_context;
    Callback<T> m_done;
    T m_fallback;
    bool m_finished = false;
};

} // namespace orv
