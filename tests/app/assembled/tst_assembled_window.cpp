/*
 * Runs the assembled application on sample data with a fixed clock and checks what shows only when
 * the parts work together. SampleLife signs in and yields the main shell; the tests then move by
 * router, menu or keyboard and compare the location and the current page. One test opens the
 * licences page and returns by different ways, the other lays the environment ribbon's shape over
 * the controls of several pages. Time support is set up once before the tests, and each row starts
 * its own application.
 */
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QtTest>

#include "app/account/widgets/account_tenant_menu.h"
#include "app/frame/widgets/environment_banner.h"
#include "app/help/widgets/licenses_page.h"
#include "core/config/build_info.h"
#include "core/shell/titlebar/anchored_menu.h"
#include "core/shell/titlebar/desktop_title_bar.h"
#include "core/shell/titlebar/title_bar_right.h"
#include "core/shell/titlebar/window_buttons.h"
#include "core/time/app_time.h"
#include "support/posted_events.h"
#include "support/sample_life.h"
#include "support/screenshot.h"
#include "support/test_main.h"
#include "support/user_input.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_assembled_window {

namespace {

// A fixed moment, so that pages which depend on the date look the same in each run.
QDateTime sampleNow() {
    return AppTime::dateTime(2026, 12, 16, 10, 0);
}

// What a user can press, type into or choose from.
bool isControl(const QWidget* w) {
    // The casts accept subclasses too, so the application's own buttons and fields count.
    // QAbstractItemView covers lists, tables and trees; labels and plain containers do not count,
    // and the ribbon may lie over them.
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractItemView*>(w);
}

// The visible controls of the window that the ribbon's band lies over.
QStringList controlsUnder(const EnvironmentBanner& banner, QWidget& window) {
    // Works with the ribbon's real outline instead of its bounding box, so a control in a corner
    // of the box that the band does not touch is not reported. The band comes in the coordinates
    // of the banner's parent and is moved into those of the window, where the controls are
    // measured too.
    QPainterPath band;
    band.addPolygon(banner.band().translated(banner.parentWidget()->mapTo(&window, QPoint(0, 0))));
    QStringList covered;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        // Hidden controls and those without width cannot be covered, and the search also finds the
        // widgets of pages that are not showing.
        if (!w->isVisible() || !isControl(w) || w->width() == 0)
            continue;
        const QRectF at(w->mapTo(&window, QPoint(0, 0)), w->size());
        // Each hit is given as its class with the button's text, or with the object name for other
        // controls, so that it can be found.
        if (band.intersects(at))
            covered << QStringLiteral("%1 '%2'").arg(QString::fromLatin1(w->metaObject()->className()),
                                                     qobject_cast<QAbstractButton*>(w)
                                                         ? static_cast<QAbstractButton*>(w)->text()
                                                         : w->objectName());
    }
    return covered;
}

} // namespace

class TestAssembledWindow : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before the first test, so the time support is ready when sampleNow() is
    // used.
    void initTestCase() { QVERIFY(AppTime::initialize()); }

    // The licences page lies over the page it was opened from, with the
    // window's title bar, and every way back finds that page as it was.
    void theLicencesHaveTheirWayBack_data() {
        // Three of the six possible pairs are enough to use both ways in and all three ways back.
        QTest::addColumn<QString>("wayIn");
        QTest::addColumn<QString>("wayBack");
        QTest::newRow("account menu, back button") << "menu"
                                                   << "button";
        QTest::newRow("account menu, Escape") << "menu"
                                              << "escape";
        QTest::newRow("shortcut, Alt+Left") << "shortcut"
                                            << "alt-left";
    }
    // Goes to the members page, opens the licences over it and returns. Coming back must uncover
    // the very same page widget, not a new one built for the same location, because a new one
    // would have lost its state.
    void theLicencesHaveTheirWayBack() {
        QFETCH(QString, wayIn);
        QFETCH(QString, wayBack);
        SampleLife f(sampleNow());
        MainShell* shell = f.signIn(true);
        QVERIFY(shell);
        f.app.router().go(QStringLiteral("/members"));
        QTRY_COMPARE(f.app.location(), QStringLiteral("/members"));
        // Kept to be compared by identity at the end.
        QWidget* before = f.app.view().currentPage();
        QVERIFY(before);

        if (wayIn == "menu") {
            TitleBarRight* right = shell->titleBar()->titleBarRight();
            QTRY_VERIFY(right->accountChip()->isVisible());
            right->toggleOverlay();
            QTRY_VERIFY(right->menu() && right->menu()->isVisible());
            auto* menu = right->menu()->findChild<AccountTenantMenu*>();
            QVERIFY(menu);
            QVERIFY(menu->licensesButton()->isVisible());
            QCOMPARE(menu->licensesButton()->text(), QStringLiteral("Lizenzen…"));
            QTest::mouseClick(menu->licensesButton(), Qt::LeftButton);
            // Choosing the licences also has to close the menu, or it would stay open over the new
            // page.
            QTRY_VERIFY(!right->isMenuOpen());
        } else {
            // Where the window put the keyboard when it opened.
            QTRY_VERIFY(QApplication::focusWidget());
            QVERIFY(pressKey(Qt::Key_L, Qt::MetaModifier | Qt::ShiftModifier));
        }
        QPointer<LicensesPage> page;
        // Each poll casts the current page anew. The cast gives null as long as another page is
        // showing, so the wait ends when the licences page is both current and visible.
        QTRY_VERIFY((page = qobject_cast<LicensesPage*>(f.app.view().currentPage())) && page->isVisible());
        QCOMPARE(f.app.location(), QStringLiteral("/help/licenses"));
        // The window stays a window: its title bar with the close button.
        auto* bar = qobject_cast<DesktopTitleBar*>(page->titleBar());
        QVERIFY(bar && bar->isVisible());
        QVERIFY(bar->windowButtons()->closeButton()->isVisible());
        QVERIFY(page->backButton()->isVisible());
        QCOMPARE(page->heading()->text(), QStringLiteral("Lizenzen"));
        keepScreenshot(f.app.window.grab().toImage(), QStringLiteral("licences-%1.png").arg(wayIn));

        if (wayBack == "button") {
            QTest::mouseClick(page->backButton(), Qt::LeftButton);
        } else if (wayBack == "escape") {
            // A licence picked in the list, then Esc.
            QListWidget* entries = page->entries();
            // The entry at index 1 is clicked next, so there must be at least two.
            QVERIFY(entries->count() >= 2);
            // The click goes to the viewport because visualItemRect gives its rectangle in the
            // viewport's coordinates.
            QTest::mouseClick(entries->viewport(), Qt::LeftButton, {},
                              entries->visualItemRect(entries->item(1)).center());
            // The key is pressed once the list has the focus: Escape must lead back from there
            // too, and not just from a page nobody has touched.
            QTRY_VERIFY(entries->hasFocus());
            QVERIFY(pressKey(Qt::Key_Escape));
        } else {
            // A click into the licence text, then Alt+Left.
            QTest::mouseClick(page->text()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
            // The same for the text: Alt+Left has to leave the page even while the licence text
            // has the keyboard.
            QTRY_VERIFY(page->text()->hasFocus());
            QVERIFY(pressKey(Qt::Key_Left, Qt::AltModifier));
        }
        QTRY_COMPARE(f.app.location(), QStringLiteral("/members"));
        QCOMPARE(f.app.view().currentPage(), before);
        QVERIFY(before->isVisible());
        // The page is deleted after the return, which the QPointer shows by turning null.
        QTRY_VERIFY(!page);
    }

    // On a track with the ribbon, it lies over no control of any page: the
    // dashboard's edit button and the key sets' active switch sit in the
    // top trailing corner of their pages.
    void theTrackRibbonCoversNoControl_data() {
        QTest::addColumn<QString>("location");
        // The text of a button to wait for before the check, for a page whose control appears
        // after loading. Empty means no such wait.
        QTest::addColumn<QString>("control");
        QTest::newRow("dashboard") << "/dashboard"
                                   << "Dashboard bearbeiten";
        QTest::newRow("key sets") << "/key-management"
                                  << "";
        QTest::newRow("members") << "/members"
                                 << "";
        QTest::newRow("licences") << "/help/licenses"
                                  << "";
    }
    void theTrackRibbonCoversNoControl() {
        QFETCH(QString, location);
        QFETCH(QString, control);
        // Set before the application starts, so the window is built as a dev build and gets its
        // ribbon. Being declared first, it also outlasts the application.
        ScopedBuildInfo dev(BuildInfo{"dev", "1.0.0", "1"});
        SampleLife f(sampleNow());
        MainShell* shell = f.signIn(true);
        QVERIFY(shell);
        auto* banner = f.app.window.findChild<EnvironmentBanner*>();
        QVERIFY(banner && banner->isVisible());
        // The licences are opened by their shortcut, which acts on the widget with the focus, so
        // the test waits for one. The other pages are reached through the router.
        if (location == "/help/licenses") {
            QTRY_VERIFY(QApplication::focusWidget());
            QVERIFY(pressKey(Qt::Key_L, Qt::MetaModifier | Qt::ShiftModifier));
        } else {
            f.app.router().go(location);
        }
        QTRY_COMPARE(f.app.location(), location);
        if (!control.isEmpty()) {
            const auto shown = [&] {
                // Collected anew at each poll, as the page may create its buttons while loading.
                const QList<QAbstractButton*> buttons = f.app.window.findChildren<QAbstractButton*>();
                return std::any_of(buttons.cbegin(), buttons.cend(), [&](const QAbstractButton* b) {
                    return b->isVisible() && b->text() == control;
                });
            };
            // Allows 15 seconds, more than the usual wait, because the page has to load its data
            // first.
            QTRY_VERIFY_WITH_TIMEOUT(shown(), 15000);
        }
        QVERIFY(postedEventsRan()); // the page's last layout, a posted request
        const QImage shot = f.app.window.grab().toImage();
        // Slashes cannot stand in a file name: "/help/licenses" gives ribbon-_help_licenses.png.
        keepScreenshot(shot, QStringLiteral("ribbon-%1.png").arg(QString(location).replace('/', '_')));
        // The ribbon is there to be seen.
        QVERIFY(hasColorIn(shot, banner->band().boundingRect().toRect(),
                           EnvironmentBanner::colour(AppEnvironment::dev), 8));
        // The colour check before this one matters: without a painted ribbon, an empty list of
        // covered controls would prove nothing.
        QCOMPARE(controlsUnder(*banner, f.app.window), QStringList());
    }
};

ORV_TEST_MAIN(TestAssembledWindow)

} // namespace tst_assembled_window

#include "tst_assembled_window.moc"
