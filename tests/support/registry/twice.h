#pragma once

// Two tests whose files share one name, twice.cpp, linked into one
// program (see CMakeLists.txt): one passes, one fails. Declared here, as
// two sources of one name cannot each have their own moc file.

#include <QObject>

namespace orv::test {

class TwicePassing : public QObject {
    Q_OBJECT
private slots:
    void passes();
};

class TwiceFailing : public QObject {
    Q_OBJECT
private slots:
    void fails();
};

} // namespace orv::test
