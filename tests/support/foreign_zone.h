#pragma once

#include <QCoreApplication>
#include <QtTest>

#include "support/test_main.h"

namespace orv::test {

// Sets the machine's time zone of this process. Call first in main(),
// before anything reads the zone.
void setMachineTimeZone(const char* ianaId);

} // namespace orv::test

// A test main() on a machine set to Tokyo: whatever the program shows in
// Zurich time must not depend on the machine's zone.
#define ORV_TEST_MAIN_IN_FOREIGN_ZONE(TestClass)                                                             \
    ORV_TEST_MAIN_WITH(TestClass, orv::test::setMachineTimeZone("Asia/Tokyo");                               \
                       QCoreApplication app(argc, argv);)
