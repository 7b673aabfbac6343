#pragma once

// The tests of one area are built into one executable (see orv_add_test in
// cmake/orv.cmake): each test registers its main here under its file's
// name ("tst_x" for tst_x.cpp), and the executable runs the test its first
// argument names, with the remaining arguments as QtTest's options. Each
// test still runs in a process of its own. A name registered twice stops
// the executable before it runs any test.

#include <QtTest/QTest>
#include <QtWidgets/QApplication>

namespace orv::test {

using TestMain = int (*)(int argc, char** argv);

struct TestMainRegistration {
    TestMainRegistration(const char* file, TestMain main);
};

} // namespace orv::test

// As QTEST_MAIN, QTEST_GUILESS_MAIN and QTEST_APPLESS_MAIN, without main():
// the test's static initMain(), where it has one, runs first. The names
// carry the test class's, as the tests of an area are compiled together.
#define ORV_TEST_MAIN_WITH(TestObject, ...)                                                                  \
    static int orvTestMain_##TestObject(int argc, char** argv) {                                             \
        QTest::Internal::callInitMain<TestObject>();                                                         \
        __VA_ARGS__                                                                                          \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }                                                                                                        \
    static const ::orv::test::TestMainRegistration orvTestRegistration_##TestObject(                         \
        __FILE__, orvTestMain_##TestObject);

#define ORV_TEST_MAIN(TestObject)                                                                            \
    ORV_TEST_MAIN_WITH(TestObject, QApplication app(argc, argv); app.setAttribute(Qt::AA_Use96Dpi, true);)
#define ORV_TEST_GUILESS_MAIN(TestObject)                                                                    \
    ORV_TEST_MAIN_WITH(TestObject, QCoreApplication app(argc, argv); app.setAttribute(Qt::AA_Use96Dpi, true);)
#define ORV_TEST_APPLESS_MAIN(TestObject) ORV_TEST_MAIN_WITH(TestObject)

// For a test with a main of its own: `static int fooMain(int argc, char** argv)`.
#define ORV_TEST_MAIN_FUNCTION(function)                                                                     \
    static const ::orv::test::TestMainRegistration orvTestRegistration_##function(__FILE__, function);
