#pragma once

#include <QMetaObject>
#include <QObject>
#include <QTest>

namespace orv::test {

// Returns once every event posted to the UI thread before the call has
// run: posted events run in the order posted, so work queued by then (a
// queued answer, a deferred run) has happened when this returns true. The
// event that proves a queued thing did not happen, without waiting a time.
inline bool postedEventsRan() {
    bool ran = false;
    QObject marker;
    QMetaObject::invokeMethod(
        &marker, [&ran] { ran = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&ran] { return ran; });
}

} // namespace orv::test
