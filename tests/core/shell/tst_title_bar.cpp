/*
 * Checks the title bar of the frameless window: the centred search area, the theme switch and
 * account chip on the right, the account menu, the tooltips and the window buttons. A test sets up
 * a ShellWorld, usually signs a user in, and builds a Window on its scope; later changes to the
 * session reach the bar through that scope. The world is declared before the window, so it
 * outlives the widgets that read from it. Factories for the search panel or the account menu are
 * set before the window is built. Results are read from geometry, widget state and grabbed pixels.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtTest>

#include "core/shell/titlebar/anchored_menu.h"
#include "core/shell/titlebar/delayed_tool_tip.h"
#include "core/shell/titlebar/desktop_title_bar.h"
#include "core/shell/titlebar/title_bar_right.h"
#include "core/shell/titlebar/window_buttons.h"
#include "core/shell/views/shell_views.h"
#include "core/theme/theme_controller.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/widgets/window_translucency.h"
#include "shell_fixture.h"
#include "support/test_main.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_title_bar {

namespace {

using Tenants = AsyncValue<QList<ShellTenant>>;

// User 42 with active tenant 12. The expected tooltip "User Id: 42" and the tenant lists that
// contain 12 depend on these numbers.
const ShellUser kUser{42, QStringLiteral("Anna Muster"), 12};

// Wraps the list as loaded data, so an empty list means loaded without tenants, which is a
// different state from loading.
Tenants tenantsWith(QList<ShellTenant> tenants) {
    return Tenants::data(std::move(tenants));
}

// Counts the events of one type that reach a widget.
struct EventCounter : QObject {
    // Stores the pointer to the caller's count, which has to live as long as this object. Qt
    // removes the event filter when the object is destroyed, so a local variable will do.
    EventCounter(QWidget* widget, QEvent::Type type, int* count) : m_type(type), m_count(count) {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == m_type)
            ++*m_count;
        // False lets the event go on to the widget, so counting doesn't change what the widget
        // does.
        return false;
    }
    QEvent::Type m_type;
    int* m_count;
};

// The frameless window with its title bar on top.
struct Window {
    // Owns the bar through the parent relation; the bar pointer below is valid as long as this
    // widget.
    QWidget window;
    DesktopTitleBar* bar = nullptr;

    // The scope is kept by the bar's widgets and not owned here, so it has to outlive this object.
    // Search is on unless a test passes other options.
    Window(AppScope& scope, int width, DesktopTitleBar::Options options = {.showSearch = true}) {
        window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        bar = new DesktopTitleBar(scope, std::move(options), &window);
        column->addWidget(bar);
        // The stretch takes the rest of the 300 pixels, so the bar keeps its own height at the
        // top.
        column->addStretch(1);
        window.resize(width, 300);
        window.show();
    }

    TitleBarRight& right() const { return *bar->titleBarRight(); }
    // A point of the bar where nothing lies in front of it.
    QPoint emptySpot() const { return QPoint(60, DesktopTitleBar::kHeight / 2); }
};

// geometry() is relative to the direct parent. Mapping to a common ancestor makes rectangles from
// different depths comparable; w has to lie somewhere inside ancestor.
QRect geometryIn(const QWidget* w, const QWidget* ancestor) {
    return QRect(w->mapTo(ancestor, QPoint(0, 0)), w->size());
}

} // namespace

class TestTitleBar : public QObject {
    Q_OBJECT

private slots:
    // The allowed width jumps at a bar width of 1100, so the first two rows sit one pixel apart on
    // either side of it. The signed-in rows add the wider right part that the area has to avoid.
    void searchAreaWidth_data() {
        QTest::addColumn<int>("barWidth");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("limit");
        // Signed out only the window buttons stand on the right, so the
        // limit is what bounds the area.
        QTest::newRow("1099") << 1099 << false << 720;
        QTest::newRow("1100") << 1100 << false << 900;
        QTest::newRow("1280 signed in") << 1280 << true << 900;
        QTest::newRow("1600 signed in") << 1600 << true << 900;
    }
    void searchAreaWidth() {
        QFETCH(int, barWidth);
        QFETCH(bool, signedIn);
        QFETCH(int, limit);
        ShellWorld world;
        if (signedIn)
            world.signIn(kUser, tenantsWith({{12, QStringLiteral("Pfarrei St. Peter")}}));
        Window w(world.scope(), barWidth);
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        // Makes sure the window really got the requested width, as the limit depends on it.
        QCOMPARE(w.bar->width(), barWidth);
        QCOMPARE(w.bar->searchAreaMaxWidth(), limit);

        const QRect area = geometryIn(w.bar->searchArea(), w.bar);
        QVERIFY2(area.width() <= limit, qPrintable(QString::number(area.width())));
        // Centred; clear of the logo and of the right part in front of it.
        QVERIFY(std::abs(area.center().x() - barWidth / 2) <= 1);
        // The chip's side and the window buttons are separate widgets; together they are the
        // region the search area must keep out of.
        const QRect right = geometryIn(&w.right(), w.bar).united(geometryIn(w.bar->windowButtons(), w.bar));
        QVERIFY(!area.intersects(right));
        // The logo starts at x 16 and is 24 wide, so the area has to begin beyond 40.
        QVERIFY(area.left() > 16 + 24);
        if (barWidth == 1099)
            QCOMPARE(area.width(), 720);
        // One pixel more than in the row before, and the area already grows past the old limit of
        // 720.
        if (barWidth == 1100)
            QVERIFY(area.width() > 720);
        // Here the limit decides and not the room: a centred area of 900 leaves 350 pixels on both
        // sides.
        if (barWidth == 1600)
            QCOMPARE(area.width(), 900);
        if (!signedIn)
            return;
        // The search control fills the area: the field the user types in.
        auto* field = qobject_cast<QLineEdit*>(w.bar->searchControl());
        // The cast gives null if the bar shows its empty box, which isn't a line edit.
        QVERIFY(field);
        QCOMPARE(field->width(), area.width());
        QVERIFY(field->isVisible());

        // A longer name widens the chip; the search area makes room.
        world.signIn({42, QStringLiteral("Anna-Barbara Muster-Zimmermann von Allmen"), 12},
                     tenantsWith({{12, QStringLiteral("Pfarrei St. Peter")}}));
        // The wider chip takes effect with the next layout, so this waits for it.
        QTRY_VERIFY(!geometryIn(w.bar->searchArea(), w.bar).intersects(geometryIn(&w.right(), w.bar)));
        // Because the area stays centred, the chip's extra width costs it room on both sides. At
        // 1280 it has to shrink, since an area of 900 would leave just 190 on the right; at 1600
        // there may be room enough to keep its width.
        QVERIFY(geometryIn(w.bar->searchArea(), w.bar).width() < area.width() || barWidth == 1600);
    }

    // Walks one bar through loading, signed in and failed, then builds a second one with search
    // switched off. This tells apart what depends on the session and what depends on the options.
    void noSearchWithoutSessionOrOnSignInScreens() {
        ShellWorld world; // the session is still loading
        Window w(world.scope(), 1280);
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        QCOMPARE(w.bar->searchControl()->objectName(), QStringLiteral("emptySearchBox"));
        QCOMPARE(w.bar->searchControl()->height(), 36);
        // Without a field to focus the call reports false and has no other effect to check.
        QVERIFY(!w.bar->focusSearchField());
        QVERIFY(!w.right().themeSwitch()->isVisible());
        QVERIFY(!w.right().accountChip()->isVisible());
        QVERIFY(w.bar->windowButtons()->isVisible());

        // An empty tenant list is enough: the session alone brings the search field and the chip.
        world.signIn(kUser, tenantsWith({}));
        QVERIFY(qobject_cast<QLineEdit*>(w.bar->searchControl()));
        QVERIFY(w.right().accountChip()->isVisible());
        QVERIFY(!w.right().themeSwitch()->icon().isNull());
        QVERIFY(w.bar->focusSearchField());
        // Asks the window for its focus widget and not the application, so the check doesn't need
        // the window to be the active one.
        QTRY_COMPARE(w.window.focusWidget(), w.bar->searchControl());

        // A failed session takes the search and the right part away again.
        world.session().setSession(
            AsyncValue<ShellUser>::error(QStringLiteral("Keine Berechtigungen gefunden")));
        QCOMPARE(w.bar->searchControl()->objectName(), QStringLiteral("emptySearchBox"));
        QVERIFY(!w.right().accountChip()->isVisible());

        // The sign-in screens: no search even with a session.
        ShellWorld signedIn;
        signedIn.signIn(kUser, tenantsWith({}));
        Window signIn(signedIn.scope(), 1280, {.showSearch = false});
        QCOMPARE(signIn.bar->searchControl()->objectName(), QStringLiteral("emptySearchBox"));
        // Switching the search off leaves the right part as it is; the theme switch still follows
        // the session.
        QVERIFY(signIn.right().themeSwitch()->isVisible());
    }

    // The search control belongs to one tenant. It is rebuilt when the active tenant's id changes
    // and is kept when just the list of tenants changes.
    void searchControlFollowsTheTenant() {
        ShellWorld world;
        QList<SearchPanelArgs> made;
        int closedCalls = 0;
        // Set before the window exists, so the first control already comes from this factory and
        // is counted.
        world.scope()
            .read(shellViewsProvider)
            .setSearchPanel([&](const SearchPanelArgs& args, QWidget* parent) {
                made << args;
                return new QLineEdit(parent);
            });
        world.signIn(kUser, tenantsWith({}));
        Window w(world.scope(), 1280, {.showSearch = true, .onSearchClosed = [&] { ++closedCalls; }});
        QCOMPARE(made.size(), 1);
        QCOMPARE(made[0].tenantId, 12);
        // Calls what the panel would call on closing, and expects the bar to pass it on to the
        // option given to the window.
        made[0].onPanelClosed();
        QCOMPARE(closedCalls, 1);
        world.session().setTenants(tenantsWith({{12, QStringLiteral("X")}})); // same tenant: kept
        QCOMPARE(made.size(), 1);
        // The user is the same and the tenant goes from 12 to 7, which is enough for a second
        // panel.
        world.signIn({42, QStringLiteral("Anna Muster"), 7});
        QCOMPARE(made.size(), 2);
        QCOMPARE(made[1].tenantId, 7);
    }

    // The tooltip needs a loaded list but not a matching tenant: a list without tenant 12 still
    // gives "User Id: 42", while loading and failure give none. The avatar shows a question mark
    // if the tenant can't be found, and "SP" for "St. Peter und Paul".
    void avatarAndChip_data() {
        QTest::addColumn<Tenants>("tenants");
        QTest::addColumn<bool>("spinner");
        QTest::addColumn<QString>("avatar");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("loading") << Tenants::loading() << true << QString() << QString();
        QTest::newRow("failed") << Tenants::error(QStringLiteral("x")) << false << "?" << QString();
        QTest::newRow("active tenant missing")
            << tenantsWith({{3, QStringLiteral("Pfarrei Bern")}}) << false << "?"
            << "User Id: 42";
        QTest::newRow("active tenant")
            << tenantsWith({{3, QStringLiteral("Pfarrei Bern")}, {12, QStringLiteral("St. Peter und Paul")}})
            << false << "SP"
            << "User Id: 42";
    }
    void avatarAndChip() {
        QFETCH(Tenants, tenants);
        QFETCH(bool, spinner);
        QFETCH(QString, avatar);
        QFETCH(QString, tooltip);
        ShellWorld world;
        world.signIn(kUser, tenants);
        Window w(world.scope(), 1280);
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        AccountChip* chip = w.right().accountChip();
        QCOMPARE(chip->nameLabel()->text(), QStringLiteral("Anna Muster"));
        // isLoading is the state and isSpinning the running animation; both have to stop when the
        // tenants arrive or fail.
        QCOMPARE(chip->avatar()->isLoading(), spinner);
        QCOMPARE(chip->avatar()->isSpinning(), spinner);
        QCOMPARE(chip->avatar()->text(), avatar);
        QCOMPARE(chip->toolTip(), tooltip);
        QCOMPARE(chip->avatar()->size(), QSize(28, 28));

        // What the user sees: the avatar's text drawn in its circle.
        if (!avatar.isEmpty()) {
            // Grabs the avatar by itself, so the coordinates below count from its own corner in a
            // square of 28.
            const QImage image = chip->avatar()->grab().toImage();
            const ColorScheme& s = BuildContextX::colors(chip);
            // Lies 10 pixels left of the centre, inside the circle of radius 14 but outside the
            // box from 6 to 22 where the text is looked for.
            QCOMPARE(image.pixelColor(4, 14), toQColor(s.primaryContainer));
            QVERIFY(hasColorIn(image, QRect(6, 6, 16, 16), toQColor(s.onPrimaryContainer), 30));
        }
    }

    // The button offers the opposite of what is shown: on a dark desktop it reads "Light Mode",
    // and after the click, with the light theme on, "Dark Mode".
    void themeSwitchFollowsTheDesktopInSystemMode_data() {
        QTest::addColumn<Brightness>("desktop");
        QTest::addColumn<QString>("tooltip");
        QTest::addColumn<int>("glyph");
        QTest::addColumn<QString>("afterClick");
        QTest::addColumn<ThemeMode>("mode");
        QTest::newRow("dark desktop: sun")
            << Brightness::dark << "Light Mode" << 0xe518 << "Dark Mode" << ThemeMode::light;
        QTest::newRow("light desktop: moon")
            << Brightness::light << "Dark Mode" << 0xe51c << "Light Mode" << ThemeMode::dark;
    }
    void themeSwitchFollowsTheDesktopInSystemMode() {
        QFETCH(Brightness, desktop);
        QFETCH(QString, tooltip);
        QFETCH(int, glyph);
        QFETCH(QString, afterClick);
        QFETCH(ThemeMode, mode);
        ShellWorld world(desktop);
        world.signIn(kUser, tenantsWith({}));
        Window w(world.scope(), 1280);
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        // The mode is still system at this point, so the tooltip and glyph checked next have to
        // come from the desktop's brightness and not from a stored choice.
        QCOMPARE(world.scope().read(themeControllerProvider).state(), ThemeMode::system);
        QToolButton* button = w.right().themeSwitch();
        QCOMPARE(button->toolTip(), tooltip);
        QCOMPARE(button->property("glyph").toInt(), glyph);
        QCOMPARE(button->iconSize(), QSize(18, 18));

        QTest::mouseClick(button, Qt::LeftButton);
        // One click leaves system mode and fixes the theme opposite to the desktop's.
        QCOMPARE(world.scope().read(themeControllerProvider).state(), mode);
        QCOMPARE(button->toolTip(), afterClick);
        // The bar itself changed colour with the theme.
        const QImage image = w.bar->grab().toImage();
        // The image is of the bar, so the spot can be used as it is; it lies between the logo and
        // the search area, where the bar's own colour shows.
        QCOMPARE(image.pixelColor(w.emptySpot()),
                 QColor::fromRgba(mode == ThemeMode::dark ? 0xFF252525 : 0xFFEBEBEB));
    }

    // Each row names one way of closing. They reach the menu by different routes, through a key,
    // through the content's callback, through the chip or through the widget itself, and all have
    // to end in the same state.
    void accountMenuFlagClearsHoweverItCloses_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("escape") << "escape";
        QTest::newRow("menu's own close") << "content";
        QTest::newRow("chip again") << "chip";
        QTest::newRow("closed from outside") << "close";
    }
    void accountMenuFlagClearsHoweverItCloses() {
        QFETCH(QString, how);
        ShellWorld world;
        // Filled by the factory each time the menu is built, so onClose below belongs to the menu
        // that is open in the current round.
        AccountMenuArgs lastArgs;
        world.scope()
            .read(shellViewsProvider)
            .setAccountMenu([&](const AccountMenuArgs& args, QWidget* parent) {
                lastArgs = args;
                return new QLabel(QStringLiteral("Mandanten"), parent);
            });
        world.signIn(kUser, tenantsWith({{12, QStringLiteral("Pfarrei St. Peter")}}));
        Window w(world.scope(), 1280);
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        TitleBarRight& right = w.right();
        AccountChip* chip = right.accountChip();

        // A second round shows that closing left nothing behind: had the flag stayed set, the next
        // click would close instead of open.
        for (int round = 0; round < 2; ++round) {
            QTest::mouseClick(chip, Qt::LeftButton);
            QVERIFY(right.isMenuOpen());
            // The menu is deleted after closing, and a QPointer turns null at that moment, which
            // the end of the round waits for.
            QPointer<AnchoredMenu> menu = right.menu();
            QVERIFY(menu && menu->isVisible());
            QVERIFY(QTest::qWaitForWindowExposed(menu));
            // Hung under the chip row: its top-right corner 8 right and 4
            // below the row's bottom-right corner, 320 wide.
            const QWidget* row = chip->parentWidget();
            const QPoint anchor = row->mapToGlobal(QPoint(row->width(), row->height()));
            const QRect panel = menu->panelGeometry();
            QCOMPARE(panel.width(), 320);
            // left() + width() is the edge just past the panel. QRect::right() would give one
            // pixel less and miss the anchor by one.
            QCOMPARE(QPoint(panel.left() + panel.width(), panel.top()), anchor + QPoint(8, 4));
            QVERIFY(menu->findChild<QLabel*>()->isVisible());

            if (how == "escape")
                QTest::keyClick(menu, Qt::Key_Escape);
            else if (how == "content")
                lastArgs.onClose();
            else if (how == "chip")
                QTest::mouseClick(chip, Qt::LeftButton);
            else
                menu->close();
            // The flag has to be clear as soon as the closing call returns, while the deletion of
            // the menu may take a turn of the event loop.
            QVERIFY(!right.isMenuOpen());
            QTRY_VERIFY(!menu); // it goes once closed
        }
    }

    void accountMenuWithAndWithoutCompositing_data() {
        QTest::addColumn<bool>("compositing");
        QTest::newRow("compositing") << true;
        QTest::newRow("no compositing") << false;
    }
    // Without compositing the menu's shadow and rounded corners would draw
    // black: the panel then fills its window, square and outlined, hung
    // where it always is, its content clear of the outline.
    void accountMenuWithAndWithoutCompositing() {
        QFETCH(bool, compositing);
        // This setting applies beyond this test, so the guard in the next line puts it back. The
        // guard also runs when a failed check returns early.
        overrideTopLevelTranslucency(compositing);
        const auto restore = qScopeGuard([] { overrideTopLevelTranslucency(std::nullopt); });
        ShellWorld world;
        world.scope().read(shellViewsProvider).setAccountMenu([](const AccountMenuArgs&, QWidget* parent) {
            auto* content = new QLabel(QStringLiteral("Mandanten"), parent);
            content->setMinimumHeight(120);
            return content;
        });
        world.signIn(kUser, tenantsWith({{12, QStringLiteral("Pfarrei St. Peter")}}));
        Window w(world.scope(), 1280);
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        AccountChip* chip = w.right().accountChip();
        QTest::mouseClick(chip, Qt::LeftButton);
        QPointer<AnchoredMenu> menu = w.right().menu();
        QVERIFY(menu);
        QVERIFY(QTest::qWaitForWindowExposed(menu));

        QCOMPARE(menu->testAttribute(Qt::WA_TranslucentBackground), compositing);
        const QRect panel = menu->panelGeometry();
        // One comparison covers both cases: the panel equals its window without compositing, and
        // differs from it when the shadow needs room around it.
        QCOMPARE(panel == menu->geometry(), !compositing);
        const QWidget* row = chip->parentWidget();
        const QPoint anchor = row->mapToGlobal(QPoint(row->width(), row->height()));
        QCOMPARE(panel.width(), 320);
        // The same anchor as with compositing, so losing the shadow doesn't move the panel.
        QCOMPARE(QPoint(panel.left() + panel.width(), panel.top()), anchor + QPoint(8, 4));
        const QLabel* content = menu->findChild<QLabel*>();
        const QRect inner(content->mapToGlobal(QPoint(0, 0)), content->size());
        const int clear = compositing ? 0 : 1;
        // With compositing the content fills the panel's 320 pixels; without it the outline takes
        // one pixel on each side and leaves 318.
        QCOMPARE(inner, panel.adjusted(clear, clear, -clear, -clear));

        const QImage image = menu->grab().toImage();
        keepScreenshot(image, compositing ? QStringLiteral("account-menu.png")
                                          : QStringLiteral("account-menu-without-compositing.png"));
        // The window's corner: shadow fading out, or the panel's outline.
        QCOMPARE(image.pixelColor(0, 0).alpha() == 255, !compositing);
        const ColorScheme& s = BuildContextX::colors(menu);
        if (!compositing) {
            // Opposite corners are checked, so the outline has to run round the whole window and
            // be square.
            QCOMPARE(image.pixelColor(0, 0), toQColor(s.outlineVariant));
            QCOMPARE(image.pixelColor(image.width() - 1, image.height() - 1), toQColor(s.outlineVariant));
        }
        // Inside the outline, at the panel's corner, the panel's own colour.
        const QPoint corner = panel.bottomLeft() - menu->geometry().topLeft() + QPoint(clear, -clear);
        // The corner was moved from screen to image coordinates and then inside the outline. A
        // square panel shows its own colour there; with compositing the rounded corner leaves this
        // pixel outside the shape.
        QCOMPARE(image.pixelColor(corner) == toQColor(s.surfaceContainer), !compositing);
        menu->close();
    }

    // Uses one window for the whole sequence, so the order matters: every step returns it to its
    // normal state, and closing comes last because nothing can be clicked afterwards.
    void windowButtonsMinimiseMaximiseRestoreAndClose() {
        ShellWorld world;
        world.signIn(kUser, tenantsWith({}));
        Window w(world.scope(), 1280);
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        WindowButtons* buttons = w.bar->windowButtons();
        for (WinButton* b : {buttons->minimizeButton(), buttons->maximizeButton(), buttons->closeButton()})
            QCOMPARE(b->size(), QSize(46, 40));
        QCOMPARE(buttons->minimizeButton()->toolTip(), QStringLiteral("Minimize"));
        QCOMPARE(buttons->closeButton()->toolTip(), QStringLiteral("Close"));
        QCOMPARE(buttons->maximizeButton()->toolTip(), QStringLiteral("Maximize"));
        QVERIFY(!buttons->isMaximized());

        QTest::mouseClick(buttons->maximizeButton(), Qt::LeftButton);
        // The window system carries out the change in its own time, so the state is waited for and
        // not read at once. The same holds for the steps below.
        QTRY_VERIFY(w.window.isMaximized());
        QVERIFY(buttons->isMaximized());
        QCOMPARE(buttons->maximizeButton()->toolTip(), QStringLiteral("Restore"));
        // The button swaps its glyph together with its tooltip, so it shows what the next click
        // will do.
        QCOMPARE(buttons->maximizeButton()->glyph(), char16_t(0xe3e0));

        QTest::mouseClick(buttons->maximizeButton(), Qt::LeftButton);
        QTRY_VERIFY(!w.window.isMaximized());
        QCOMPARE(buttons->maximizeButton()->toolTip(), QStringLiteral("Maximize"));

        // A double click on the bar does the same, and the buttons follow.
        QTest::mouseDClick(w.bar, Qt::LeftButton, {}, w.emptySpot());
        QTRY_VERIFY(w.window.isMaximized());
        QCOMPARE(buttons->maximizeButton()->toolTip(), QStringLiteral("Restore"));
        QTest::mouseDClick(w.bar, Qt::LeftButton, {}, w.emptySpot());
        QTRY_VERIFY(!w.window.isMaximized());
        // A double click on the logo's right still reaches the bar; one on
        // a button does not.
        QTest::mouseDClick(buttons->closeButton(), Qt::LeftButton);
        QVERIFY(w.window.isVisible());

        QTest::mouseClick(buttons->minimizeButton(), Qt::LeftButton);
        QTRY_VERIFY(w.window.isMinimized());
        // Brings the window back from the minimised state, so the last click meets a window that
        // is shown.
        w.window.showNormal();
        QTRY_VERIFY(!w.window.isMinimized());

        QTest::mouseClick(buttons->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!w.window.isVisible());
    }

    // The window buttons' tooltip waits 500 ms, the account chip's 2 s
    // (shown below it), both counted from the pointer's arrival: the wait
    // starts as the pointer comes in, long before Qt's own tooltip event.
    void tooltipsWaitFromThePointersArrival_data() {
        // The rows name the widget by a word, because the widgets don't exist yet when the table
        // is built.
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("text");
        QTest::newRow("close button") << "close"
                                      << "Close";
        QTest::newRow("account chip") << "chip"
                                      << "User Id: 42";
    }
    void tooltipsWaitFromThePointersArrival() {
        QFETCH(QString, target);
        QFETCH(QString, text);
        ShellWorld world;
        world.signIn(kUser, tenantsWith({{12, QStringLiteral("St. Peter und Paul")}}));
        Window w(world.scope(), 1280);
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        // The cast gives both branches of the conditional one type; pointers to two different
        // widget classes would not convert to each other.
        QWidget* widget = target == "close" ? static_cast<QWidget*>(w.bar->windowButtons()->closeButton())
                                            : w.right().accountChip();
        // The tooltip object is a child of the widget it serves, which is how it is found here.
        auto* tip = widget->findChild<DelayedToolTip*>();
        QVERIFY(tip);
        // Exists once the window has been shown. Moves sent to it pass through Qt's own delivery,
        // which produces the enter and leave events for the widgets.
        QWindow* window = w.window.windowHandle();
        // Puts the pointer outside the target first, as the next move has to be an arrival. The
        // bar fills the top of the window without margins, so the spot is the same in both
        // coordinate systems.
        QTest::mouseMove(window, w.emptySpot());
        QVERIFY(!tip->isPending());

        int qtToolTipEvents = 0;
        EventCounter counter(widget, QEvent::ToolTip, &qtToolTipEvents);
        QTest::mouseMove(window, widget->mapTo(&w.window, widget->rect().center()));
        QVERIFY(tip->isPending());
        // The wait is already running though no tooltip event has come from Qt, so it was the
        // arrival that started it.
        QCOMPARE(qtToolTipEvents, 0);
        // The default limit of 5 seconds covers the longer of the two waits, 2 seconds.
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), text);
        if (target == "chip") {
            const QWidget* label = nullptr;
            // QToolTip offers no access to the widget it shows, so the visible label is looked up
            // among the top-level windows by Qt's internal class name.
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (top->inherits("QTipLabel") && top->isVisible())
                    label = top;
            }
            QVERIFY(label);
            // Both sides are screen coordinates: the label's top has to lie at or below the chip's
            // lower edge.
            QVERIFY(label->geometry().top() >= widget->mapToGlobal(QPoint(0, widget->height())).y());
        }

        // Leaving takes it away; coming back waits afresh.
        QTest::mouseMove(window, w.emptySpot());
        QTRY_VERIFY(!QToolTip::isVisible());
        // The pointer has left, so no new wait may be running either.
        QVERIFY(!tip->isPending());
    }

    void screenshot() {
        ShellWorld world;
        world.signIn(kUser, tenantsWith({{12, QStringLiteral("St. Peter und Paul")}}));
        Window w(world.scope(), 1280);
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        const QImage image = w.bar->grab().toImage();
        keepScreenshot(image, QStringLiteral("title-bar.png"));
        // Fixes the scale as well: with exactly 1280 by 50 pixels, the widget coordinates used
        // below are valid in the image.
        QCOMPARE(image.size(), QSize(1280, 50));
        QCOMPARE(image.pixelColor(w.emptySpot()), QColor::fromRgba(0xFFEBEBEB));
        const ColorScheme& s = BuildContextX::colors(w.bar);
        // The logo at the left edge, the user's name and avatar, the dark
        // window icons on the right.
        QVERIFY(hasColorIn(image, QRect(16, 13, 24, 24), toQColor(s.primary), 30));
        QLabel* name = w.right().accountChip()->nameLabel();
        QVERIFY(hasColorIn(image, geometryIn(name, w.bar), toQColor(s.onSurface), 60));
        QCOMPARE(w.right().accountChip()->avatar()->text(), QStringLiteral("SP"));
        const QRect close = geometryIn(w.bar->windowButtons()->closeButton(), w.bar);
        // Trims the 46 by 40 button to its middle 16 by 16 pixels, so the colour has to come from
        // the icon and not from the button's edge.
        QVERIFY(hasColorIn(image, close.adjusted(15, 12, -15, -12), toQColor(s.onSurface), 60));
        // The search field sits in the centre.
        const QRect field = geometryIn(w.bar->searchControl(), w.bar);
        // Half of 1280 is 640; one pixel of tolerance allows for rounding when the field's width
        // is even.
        QVERIFY(std::abs(field.center().x() - 640) <= 1);
        QVERIFY(field.top() >= 6 && field.bottom() <= 50 - 6);
    }
};

ORV_TEST_MAIN(TestTitleBar)

} // namespace tst_title_bar

#include "tst_title_bar.moc"
