#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QWidget>
#include <QtTest>

#include "support/screenshot.h"

namespace orv::test {

// Drags a grip as the pointer would: presses on its centre, moves to each
// offset from the press and lets go at the last. Each position is a global
// one, delivered to the grip wherever its bar has moved since: the bar
// keeps the pointer while the button is down, and the grip passes the
// events on to it.
inline void dragGrip(QWidget* grip, const QList<QPoint>& offsets) {
    const QPoint pressLocal = grip->rect().center();
    const QPoint pressGlobal = grip->mapToGlobal(pressLocal);
    QTest::mousePress(grip, Qt::LeftButton, {}, pressLocal);
    QPoint last = pressGlobal;
    for (const QPoint& offset : offsets) {
        last = pressGlobal + offset;
        QTest::mouseMove(grip, grip->mapFromGlobal(last));
    }
    QTest::mouseRelease(grip, Qt::LeftButton, {}, grip->mapFromGlobal(last));
}

inline QList<QPoint> sideways(const QList<int>& offsets) {
    QList<QPoint> points;
    for (int x : offsets)
        points << QPoint(x, 0);
    return points;
}

inline QList<QPoint> upAndDown(const QList<int>& offsets) {
    QList<QPoint> points;
    for (int y : offsets)
        points << QPoint(0, y);
    return points;
}

} // namespace orv::test
