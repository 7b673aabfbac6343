#pragma once

#include <QObject>
#include <QString>

namespace orv {

// The router's branch shell as the main shell sees it: which branch is on
// screen at which location, and the ways to move.
class NavigationShell : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The branch on screen (0 to 6), -1 when none.
    virtual int currentIndex() const = 0;
    // The current location: path and query.
    virtual QString currentLocation() const = 0;
    // Shows a branch at its initial location, or at the one it was left at.
    virtual void goBranch(int index, bool initialLocation) = 0;
    virtual void go(const QString& location) = 0;

signals:
    void locationChanged();
};

} // namespace orv
