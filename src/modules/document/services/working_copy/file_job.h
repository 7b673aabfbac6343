#pragma once

#include <functional>
#include <utility>

#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include "core/utils/callback.h"

namespace orv {

// Runs file work (hashing, writing, scanning) on a worker thread and hands
// its value to done on the UI thread, later, while context lives. The work
// touches only the file system and its own values, never program state.
template <class T> void runFileJob(QObject* context, std::function<T()> work, Callback<T> done) {
    QPointer<QObject> guard(context);
    QThreadPool::globalInstance()->start([guard, work = std::move(work), done = std::move(done)]() mutable {
        deliver<T>(guard, std::move(done), work());
    });
}

} // namespace orv
