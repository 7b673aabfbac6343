/*
 * Defines a test slot that passes and hands its class to the main macro.
 */
#include <QtTest>

#include "support/test_main.h"
#include "twice.h"

void orv::test::TwicePassing::passes() {
    QVERIFY(true);
}

using orv::test::TwicePassing;
ORV_TEST_GUILESS_MAIN(TwicePassing)
