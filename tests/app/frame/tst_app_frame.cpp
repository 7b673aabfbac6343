/*
 * Drives the application's frame widget from outside and checks its environment ribbon, its
 * routing and its texts. Tests that need a frame build a SignedInLife first: it holds the provider
 * scope with a test auth repository and settles the sign-in state before MyApp is made on that
 * scope. MyApp takes a function that sets page builders on its RouterView. Where that is
 * labelPage, a page's text spells out the route and parameters that built it, and pageText reads
 * the result of a navigation back. The life has to outlive the app, so it is declared before it.
 */
#include <QAction>
#include <QLabel>
#include <QPainterPath>
#include <QtTest>

#include "app/frame/widgets/app_pages.h"
#include "app/frame/widgets/environment_banner.h"
#include "app/frame/widgets/my_app.h"
#include "app/frame/widgets/router_view.h"
#include "app/router/app_router_provider.h"
#include "core/auth/auth_notifier.h"
#include "core/config/app_config.h"
#include "core/config/build_info.h"
#include "core/l10n/app_locale.h"
#include "core/navigation/module_registry.h"
#include "core/navigation/route_links.h"
#include "core/scope/resettable_provider_scope.h"
#include "core/shell/titlebar/desktop_title_bar.h"
#include "core/shell/titlebar/window_buttons.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/theme/ui/ui_context.h"
#include "support/auth_fixture.h"
#include "support/await_answer.h"
#include "support/screenshot.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_app_frame {

namespace {

// A page that says which route and parameters built it.
QWidget* labelPage(const RouteMatch& m, QWidget* parent) {
    // The location /members/42?tenantId=3 gives "member_detail:42:3". A missing parameter leaves
    // its place empty but keeps the colon, so the sign-in page reads "login::".
    auto* label =
        new QLabel(m.route.name + ":" + m.params.value("id") + ":" + m.query.value("tenantId"), parent);
    label->setObjectName("page");
    return label;
}

// Members are initialised in the order they are declared: the certificate before the fixture that
// takes it, the fixture before the scope that gets its repository from it. Destruction runs
// backwards, so the scope goes while the fixture still lives. The set-up functions hold this, so
// an instance must stay where it was built.
struct SignedInLife {
    TestCertificate cert = TestCertificate::generate();
    AuthFixture auth{cert};
    ResettableProviderScope root{[this](AppScope& scope) {
        scope.overrideWith(authRepositoryProvider, [this](AppScope&) { return auth.repository(); });
        // Two modules' pages with parameters; their pages are the test's.
        ModuleRegistry& modules = scope.read(moduleRegistryProvider);
        // The empty last argument registers the route without a page builder, so the view's
        // fallback builder is asked for its page.
        modules.module(AppTabId::members).add("/members/:id", "member_detail", {});
        modules.module(AppTabId::documents).add("/documents/:id/:ext", "documents_detail", {});
    }};
    UiContext ui{root};

    // Seeding comes before checkAuthStatus so that the check can find the tokens. With signIn
    // false it runs with none seeded, and the tests then expect the sign-in page.
    explicit SignedInLife(bool signIn = true) {
        if (signIn)
            auth.seedTokens(3600);
        AuthNotifier& notifier = root.scope().read(authNotifierProvider);
        notifier.checkAuthStatus();
        // The check may end only once the event loop runs. Waiting until the state has left
        // AuthLoading lets a test build its frame on a settled answer.
        QTRY_VERIFY(!std::holds_alternative<AuthLoading>(notifier.state()));
    }
};

// Gives an empty string both when there is no page and when the page is not a QLabel, so a
// comparison is only telling with a text that is not empty.
QString pageText(const RouterView& view) {
    auto* label = qobject_cast<QLabel*>(view.currentPage());
    return label ? label->text() : QString();
}

} // namespace

// The class has no fields: what a test needs, it builds inside its own slot.
class TestAppFrame : public QObject {
    Q_OBJECT

private slots:
    // The track travels as an int, a type a QTest column takes without any declaration, and the
    // test casts it back. The stable row expects an empty label and no visible banner, so its run
    // ends before the drawing is checked.
    void bannerNamesTheTrack_data() {
        QTest::addColumn<int>("track");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("shown");
        QTest::newRow("dev") << int(AppEnvironment::dev) << "DEV" << true;
        QTest::newRow("local") << int(AppEnvironment::local) << "LOCAL" << true;
        QTest::newRow("staging") << int(AppEnvironment::staging) << "STAGING" << true;
        QTest::newRow("beta") << int(AppEnvironment::beta) << "BETA" << true;
        QTest::newRow("stable") << int(AppEnvironment::stable) << "" << false;
    }

    void bannerNamesTheTrack() {
        QFETCH(int, track);
        QFETCH(QString, text);
        QFETCH(bool, shown);
        QWidget page;
        page.resize(400, 300);
        // The banner is made before the page is shown: Qt shows the children it finds along with
        // their parent, while a child added to a visible parent stays hidden until it is shown
        // itself.
        auto* banner = new EnvironmentBanner(AppEnvironment(track), &page);
        page.show();
        QCOMPARE(EnvironmentBanner::label(AppEnvironment(track)), text);
        QCOMPARE(banner->isVisible(), shown);
        if (!shown)
            return;
        // The top leading corner, as high as the window's title bar.
        QCOMPARE(banner->geometry(), QRect(0, 0, DesktopTitleBar::kHeight, DesktopTitleBar::kHeight));
        const QImage shot = page.grab().toImage();
        keepScreenshot(shot, QStringLiteral("banner-%1.png").arg(text));
        // Going from the corner inwards, the ribbon is crossed.
        const QColor ribbon = EnvironmentBanner::colour(AppEnvironment(track));
        // Steps down the diagonal pixel by pixel, from (0,0) to (49,49). The ribbon runs at right
        // angles to this line, so one of these pixels has to lie on it, wherever in the corner it
        // is drawn.
        bool found = false;
        for (int d = 0; d < 50 && !found; ++d)
            found = hasColorIn(shot, QRect(d, d, 1, 1), ribbon, 8);
        QVERIFY(found);
        // Nothing of it beyond the bar's height.
        QVERIFY(!hasColorIn(shot, QRect(0, DesktopTitleBar::kHeight, 400, 250), ribbon, 40));

        // The white text along the ribbon is 10 pixels, not 10 points (13
        // pixels on a 96-dpi screen): the capitals' solid white measures
        // about 6 across the ribbon, at 10 points 8.5. Measured across and
        // along the 45-degree ribbon from its centre.
        const QPointF centre = QPointF(banner->geometry().topLeft()) + QPointF(19.5, 19.5);
        // The cosine of 45 degrees, which turns the sums below into distances along the tilted
        // axes. A pixel 3 right and 3 below the centre has across = 6 * 0.707 = 4.24 and along =
        // 0. Image pixels and widget coordinates are used as one here, which holds at a device
        // pixel ratio of 1.
        const double s = std::sqrt(0.5);
        // The limits start inside out, so the first white pixel sets both ends. With no white
        // pixel at all, capitals would be -2e9 and the range check below would fail.
        double minAcross = 1e9, maxAcross = -1e9, minAlong = 1e9, maxAlong = -1e9;
        for (int y = 0; y < 50; ++y) {
            for (int x = 0; x < 50; ++x) {
                const QColor c = shot.pixelColor(x, y);
                // White means that all three channels reach 200. Letter edges blended with the
                // ribbon's colour fall below that, which leaves the solid strokes to measure.
                if (c.red() < 200 || c.green() < 200 || c.blue() < 200)
                    continue;
                // The half pixel moves the point from the pixel's corner to its middle.
                const QPointF d = QPointF(x + 0.5, y + 0.5) - centre;
                const double along = (d.x() - d.y()) * s;
                const double across = (d.x() + d.y()) * s;
                // A light page background would pass as white too, so whatever lies half a band
                // width or more from the centre line is not counted as text.
                if (std::abs(across) >= EnvironmentBanner::kBandWidth / 2.0)
                    continue; // outside the ribbon
                minAcross = std::min(minAcross, across);
                maxAcross = std::max(maxAcross, across);
                minAlong = std::min(minAlong, along);
                maxAlong = std::max(maxAlong, along);
            }
        }
        const double capitals = maxAcross - minAcross;
        // The bounds allow 1.5 either way around the expected 6 and still shut out the 8.5 that
        // text of 10 points would measure.
        QVERIFY2(capitals >= 4.5 && capitals <= 7.5, qPrintable(QString::number(capitals)));
        QVERIFY(maxAlong - minAlong > capitals); // a word, not a dot
    }

    // On the dev track the ribbon lies in the title bar's leading corner,
    // which the bar keeps free: the logo starts after it, and the close
    // button in the trailing corner is seen and takes the click.
    void devRibbonLeavesTheCloseButtonFree() {
        // Declared first and so destroyed last, after the frame and the scope that are built under
        // it.
        ScopedBuildInfo dev(BuildInfo{"dev", "1.0.0", "1"});
        AppConfig::init(AppConfig::forTrack(AppEnvironment::dev, QStringLiteral("1.0.0")));
        SignedInLife life(false);
        MyApp app(life.root.scope(), registerAppPages);
        app.resize(1280, 820);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        auto* bar = app.findChild<DesktopTitleBar*>();
        QVERIFY(bar && bar->isVisible());
        QWidget* close = bar->windowButtons()->closeButton();
        // Both rectangles are in the frame's coordinates, which are also those of the screenshot
        // and of the click at the end.
        const QRect barRect(bar->mapTo(&app, QPoint(0, 0)), bar->size());
        const QRect closeRect(close->mapTo(&app, QPoint(0, 0)), close->size());
        auto* banner = app.findChild<EnvironmentBanner*>();
        QVERIFY(banner && banner->isVisible());
        QCOMPARE(barRect.topLeft(), QPoint(0, 0));

        const QImage shot = app.grab().toImage();
        keepScreenshot(shot, QStringLiteral("dev-frame.png"));
        const QColor orange = EnvironmentBanner::colour(AppEnvironment::dev);
        QVERIFY(hasColorIn(shot, QRect(0, 0, DesktopTitleBar::kHeight, DesktopTitleBar::kHeight), orange, 8));
        // The two areas overlap: everything right of the corner, and everything below the bar.
        // Together with the corner they cover the whole frame, so orange anywhere else fails the
        // test.
        QVERIFY(!hasColorIn(shot, QRect(DesktopTitleBar::kHeight, 0, 1280 - DesktopTitleBar::kHeight, 820),
                            orange, 40));
        QVERIFY(!hasColorIn(shot, QRect(0, DesktopTitleBar::kHeight, 1280, 820), orange, 40));
        // The band ends before the bar's first part.
        for (QWidget* part : bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // Hidden parts and parts without width cover nothing. The search area is exempt,
            // whatever its rectangle.
            if (!part->isVisible() || part->width() == 0 || part == bar->searchArea())
                continue;
            // The path keeps the band's slanted outline. A part may reach into the banner's square
            // as long as it stays clear of the band itself.
            QPainterPath band;
            band.addPolygon(banner->band());
            QVERIFY2(!band.intersects(QRectF(part->mapTo(&app, QPoint(0, 0)), part->size())),
                     part->metaObject()->className());
        }
        // The cross, in the bar's icon colour.
        const QColor cross = toQColor(BuildContextX::colors(bar).onSurface);
        // The insets, 15 at the sides and 12 above and below, leave only the middle of the button,
        // so a matching colour at its edge does not count.
        QVERIFY(hasColorIn(shot, closeRect.adjusted(15, 12, -15, -12), cross, 60));

        // The click goes to the native window and not to the button, so Qt picks the receiver by
        // position. A widget lying over the button would catch it, and the frame would stay open.
        QTest::mouseClick(app.windowHandle(), Qt::LeftButton, {}, closeRect.center());
        QTRY_VERIFY(!app.isVisible());
    }

    void devBuildShowsTheBannerInTheFrame() {
        ScopedBuildInfo dev(BuildInfo{"dev", "1.0.0", "1"});
        SignedInLife life(false);
        MyApp app(life.root.scope(), {});
        app.resize(1280, 820);
        auto* banner = app.findChild<EnvironmentBanner*>();
        QVERIFY(banner);
        // The frame is never shown here, so isVisible would be false for any child. isHidden asks
        // only whether the banner would stay away once its parent is shown.
        QVERIFY(!banner->isHidden());
    }

    void signedOutUsersSeeTheSignInPage() {
        SignedInLife life(false);
        MyApp app(life.root.scope(),
                  [](RouterView& view, AppScope&) { view.setPageBuilder("login", labelPage); });
        QCOMPARE(pageText(app.routerView()), QString("login::"));
        // From here on any route could get a labelled page. The unchanged text then shows that the
        // routing kept the signed-out user from /members, and not the lack of a page builder.
        app.routerView().setFallbackBuilder(labelPage);
        life.root.scope().read(appRouterProvider).router().go("/members");
        QCOMPARE(pageText(app.routerView()), QString("login::"));
    }

    void branchesKeepTheirPagesAndParametersArrive() {
        SignedInLife life;
        MyApp app(life.root.scope(), [](RouterView& view, AppScope&) { view.setFallbackBuilder(labelPage); });
        AppRouter& router = life.root.scope().read(appRouterProvider).router();
        QCOMPARE(router.current()->path, QString("/dashboard"));

        router.go("/members/42?tenantId=3");
        QCOMPARE(pageText(app.routerView()), QString("member_detail:42:3"));
        const int members = tabById(AppTabId::members).branchIndex;
        // The pointer is what tells a kept page from one built anew: a rebuilt page would carry
        // the same text.
        QWidget* membersPage = app.routerView().branchPage(members);

        router.go("/documents/9/pdf");
        QCOMPARE(pageText(app.routerView()), QString("documents_detail:9:"));
        // Only the branch is named here. The id 42 and the tenantId 3 have to come from what the
        // branch kept.
        router.goBranch(members);
        // Back in members: the very page that was left, at its location.
        QCOMPARE(app.routerView().branchPage(members), membersPage);
        QCOMPARE(app.routerView().currentPage(), membersPage);
        QCOMPARE(router.current()->location, QString("/members/42?tenantId=3"));
    }

    void aPushedPageLiesOverThePageItCameFrom() {
        SignedInLife life;
        // Gets one entry for each call of the page builder, so its size counts the pages built and
        // its last entry is the newest page's extra value. The builder holds a reference to it, so
        // it is declared before the app.
        QList<QVariant> extras;
        MyApp app(life.root.scope(), [&extras](RouterView& view, AppScope&) {
            view.setFallbackBuilder([&extras](const RouteMatch& m, QWidget* parent) {
                extras << m.extra;
                return labelPage(m, parent);
            });
        });
        RouterView& view = app.routerView();
        AppRouter& router = life.root.scope().read(appRouterProvider).router();
        router.go("/members/42?tenantId=3");
        // A QPointer turns null when its widget is deleted. That tells a page that is merely
        // covered from one that is gone.
        QPointer<QWidget> person = view.currentPage();

        QObject caller;
        QList<QVariant> answers;
        QVERIFY(router.pushNamed(
            "documents_detail", {{"id", "9"}, {"ext", "pdf"}}, {}, &caller,
            [&answers](QVariant v) { answers << v; }, QString("Vorschau")));
        QCOMPARE(pageText(view), QString("documents_detail:9:"));
        QCOMPARE(extras.last(), QVariant(QString("Vorschau")));
        QPointer<QWidget> pushed = view.currentPage();
        QCOMPARE(view.pushedPages(), QList<QWidget*>({pushed.data()}));
        QVERIFY(person && pushed != person);

        // A page outside the branches pushed over it all.
        QVERIFY(router.push("/help/licenses", &caller, [&answers](QVariant v) { answers << v; }));
        QCOMPARE(pageText(view), QString("help_licenses::"));
        QCOMPARE(view.pushedPages().size(), 2);

        // This pop carries no value, so the push of the licences page is answered with an invalid
        // QVariant. The next one hands "gelesen" to whoever pushed the document.
        QVERIFY(router.pop());
        QCOMPARE(view.currentPage(), pushed.data());
        QVERIFY(router.pop(QString("gelesen")));
        // The person page as it was left; the pushed ones go.
        QCOMPARE(view.currentPage(), person.data());
        QCOMPARE(pageText(view), QString("member_detail:42:3"));
        QVERIFY(view.pushedPages().isEmpty());
        QTRY_VERIFY(!pushed);
        // The answers come in the order of the pops, the inner page's first. They are waited for,
        // like the deletion above, as both may need the event loop to run.
        QTRY_COMPARE(answers, QList<QVariant>({QVariant(), QString("gelesen")}));
        QCOMPARE(extras.size(), 4); // dashboard, person, document, licences: nothing built twice
        // Only the branch's own page is left, and that one cannot be popped.
        QVERIFY(!router.pop());
    }

    // Screens move through the scope's navigator, never the router itself:
    // none before the frame makes its router, then always the router of
    // the moment.
    void screensNavigateThroughTheScope() {
        SignedInLife life;
        AppScope& scope = life.root.scope();
        QCOMPARE(navigatorOf(scope), nullptr);
        // With no navigator in the scope a link answers false instead of failing harder, so a
        // caller can ask before a frame exists.
        QVERIFY(!scope.read(routeLinksProvider).go("help_licenses"));

        MyApp app(scope, [](RouterView& view, AppScope&) { view.setFallbackBuilder(labelPage); });
        AppRouterHolder& holder = scope.read(appRouterProvider);
        Navigator* navigator = navigatorOf(scope);
        // Both sides are compared as Navigator pointers, since a base class may sit at another
        // address within the holder. The navigator is the holder itself, which is why the same
        // pointer still serves after the router is replaced below.
        QCOMPARE(navigator, static_cast<Navigator*>(&holder));
        QCOMPARE(navigator->current()->location, QString("/dashboard"));

        navigator->go("/members/42?tenantId=3");
        QCOMPARE(pageText(app.routerView()), QString("member_detail:42:3"));
        QCOMPARE(holder.router().current()->location, QString("/members/42?tenantId=3"));
        // Fills the named route's pattern with the parameters and leaves the current page alone. A
        // name that no route has gives an empty optional.
        QCOMPARE(navigator->locationFor("documents_detail", {{"id", "9"}, {"ext", "pdf"}}),
                 std::optional<QString>("/documents/9/pdf"));
        QCOMPARE(navigator->locationFor("nowhere"), std::optional<QString>());

        bool pushed = false;
        // The function given to Pending has run by the time the constructor returns, which the
        // check of pushed relies on. The answer itself is taken after the pop.
        Pending<QVariant> detail([&](QObject* caller, Callback<QVariant> done) {
            pushed =
                navigator->pushNamed("documents_detail", {{"id", "9"}, {"ext", "pdf"}}, {}, caller, done);
        });
        QVERIFY(pushed);
        QCOMPARE(pageText(app.routerView()), QString("documents_detail:9:"));
        // The depth counts pushed pages only: the member page beneath the document is not
        // included.
        QCOMPARE(holder.router().depth(), 1);
        QVERIFY(navigator->pop(QString("gelesen")));
        QCOMPARE(pageText(app.routerView()), QString("member_detail:42:3"));
        QCOMPARE(detail.take(), QVariant(QString("gelesen")));
        QVERIFY(!navigator->pop());

        QVERIFY(scope.read(routeLinksProvider).go("help_licenses"));
        QCOMPARE(pageText(app.routerView()), QString("help_licenses::"));
        // An unknown name is refused with false, and the page on screen stays.
        QVERIFY(!scope.read(routeLinksProvider).go("nowhere"));
        QCOMPARE(pageText(app.routerView()), QString("help_licenses::"));

        // A failed sign-in makes a new router at the sign-in page; the
        // navigator answers for that one.
        const AppRouter* before = &holder.router();
        AuthNotifier& auth = scope.read(authNotifierProvider);
        auth.login("alice", "wrong");
        QTRY_VERIFY(std::holds_alternative<AuthFailure>(auth.state()));
        // The old address is only compared, never followed: the router it pointed to may be
        // deleted by now.
        QVERIFY(&holder.router() != before);
        QCOMPARE(navigator->current()->location, QString("/"));
        QCOMPARE(pageText(app.routerView()), QString("login::"));
    }

    // Reading the provider is enough to make the holder, with no frame around it. After
    // invalidate, asking for the navigator gives null and does not make a new holder.
    void aRouterGoneLeavesNoNavigator() {
        SignedInLife life;
        AppScope& scope = life.root.scope();
        scope.read(appRouterProvider);
        QVERIFY(navigatorOf(scope));
        scope.invalidate(appRouterProvider);
        QCOMPARE(navigatorOf(scope), nullptr);
        QVERIFY(!scope.read(routeLinksProvider).go("help_licenses"));
    }

    void menuTextsFollowTheLanguage() {
        SignedInLife life(false);
        MyApp app(life.root.scope(), {});
        // Collects the texts anew at each call, so the waiting check below sees a change however
        // late it comes.
        auto texts = [&] {
            QStringList out;
            for (QAction* a : app.actions())
                out << a->text();
            return out;
        };
        QVERIFY(texts().contains(QString::fromUtf8("Über Orvanta")));
        life.root.scope().read(appLocaleProvider).set(AppLanguage::en);
        QTRY_VERIFY(texts().contains("About Orvanta"));
        QVERIFY(texts().contains(QString::fromUtf8("Licenses…")));
    }

    void aboutShowsTheFullVersionLabel() {
        SignedInLife life(false);
        QWidget window;
        window.resize(1280, 820);
        // Here the frame is a child of a plain window, which owns it. The life is declared before
        // the window, so the frame is gone before its scope is.
        auto* app = new MyApp(life.root.scope(), {}, &window);
        app->resize(window.size());
        window.show();
        app->openAboutDialog();
        QLabel* text = nullptr;
        // The assignment is repeated at each try, so text holds the label as soon as the dialog
        // has made it. The search starts at the outer window, which covers the frame and whatever
        // is opened beside it.
        QTRY_VERIFY((text = window.findChild<QLabel*>("aboutText")) != nullptr);
        QVERIFY(text->text().startsWith("Orvanta Plus\n"));
        QVERIFY(text->text().contains(QString::fromUtf8(" • RID 102")));
    }
};

ORV_TEST_MAIN(TestAppFrame)

} // namespace tst_app_frame

#include "tst_app_frame.moc"
