#include <QtTest>

#include "support/test_main.h"

// Its own namespace: the tests of an area are compiled together.
namespace tst_test_main {

// What the test's initMain() saw when it ran.
bool g_initMainRan = false;
bool g_applicationExisted = false;

// A test's initMain() runs before its application is made, as under Qt's
// own main macros: it is where a test sets what must be set before then.
class TestTestMain : public QObject {
    Q_OBJECT
public:
    static void initMain() {
        g_initMainRan = true;
        g_applicationExisted = QCoreApplication::instance() != nullptr;
    }

private slots:
    void initMainRunsBeforeTheApplicationIsMade() {
        QVERIFY(g_initMainRan);
        QVERIFY(!g_applicationExisted);
        QVERIFY(qobject_cast<QApplication*>(QCoreApplication::instance()));
    }
};

} // namespace tst_test_main

using tst_test_main::TestTestMain;
ORV_TEST_MAIN(TestTestMain)

#include "tst_test_main.moc"
