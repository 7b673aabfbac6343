/*
 * Defines a test slot that fails whenever it runs, so reaching it shows.
 */
#include <QtTest>

#include "support/test_main.h"
#include "twice.h"

void orv::test::TwiceFailing::fails() {
    QFAIL("a test of this name ran instead of the program refusing the pair");
}

using orv::test::TwiceFailing;
ORV_TEST_GUILESS_MAIN(TwiceFailing)
