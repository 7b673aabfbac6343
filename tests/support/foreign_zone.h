#pragma once

#include <QCoreApplication>
#include <QtTest>

namespace orv::test {

// Sets the machine's time zone of this process. Call first in main(),
// before anything reads the zone.
void setMachineTimeZone(const char* ianaId);

} // namespace orv::test

// A test main() on a machine set to Tokyo: whatever the program shows in
// Zurich time must not depend on the machine's zone.
#define ORV_TEST_MAIN_IN_FOREIGN_ZONE(TestClass)                                                             \
    int main(int argc, char** argv) {                                                                        \
        orv::test::setMachineTimeZone("Asia/Tokyo");                                                         \
        QCoreApplication app(argc, argv);                                                                    \
        TestClass test;                                                                                      \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
