#pragma once

#include <functional>
#include <utility>

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

namespace orv {

// The completion of an asynchronous operation. It runs on the UI thread,
// after the call returned, exactly once while the caller's context lives.
template <class T> using Callback = std::function<void(T)>;

// Runs fn on the UI thread, later, and only if guard still lives then.
// Safe to call from any thread: the guard is only looked at on the UI
// thread, and the event goes to the application object, which outlives
// every context.
inline void postToUi(QPointer<QObject> guard, std::function<void()> fn) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(
        app,
        [guard = std::move(guard), fn = std::move(fn)] {
            if (guard)
                fn();
        },
        Qt::QueuedConnection);
}

// The same for a callback with a value.
template <class T> void deliver(QPointer<QObject> guard, Callback<T> done, T value) {
    postToUi(std::move(guard),
             [done = std::move(done), value = std::move(value)]() mutable { done(std::move(value)); });
}

// Hands the value to done at once (inside an answer that already runs on
// the UI thread), but only while context lives.
template <class T> Callback<T> guarded(QObject* context, Callback<T> done) {
    return [context = QPointer<QObject>(context), done = std::move(done)](T value) {
        if (context)
            done(std::move(value));
    };
}

} // namespace orv
