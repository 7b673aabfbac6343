#include <QAction>
#include <QLabel>
#include <QtTest>

#include "app/frame/widgets/environment_banner.h"
#include "app/frame/widgets/my_app.h"
#include "app/frame/widgets/router_view.h"
#include "app/router/app_router_provider.h"
#include "core/auth/auth_notifier.h"
#include "core/config/build_info.h"
#include "core/l10n/app_locale.h"
#include "core/navigation/module_registry.h"
#include "core/scope/resettable_provider_scope.h"
#include "core/theme/ui/ui_context.h"
#include "support/auth_fixture.h"

using namespace orv;
using namespace orv::test;

namespace {

// A page that says which route and parameters built it.
QWidget* labelPage(const RouteMatch& m, QWidget* parent) {
    // The text is name, id and tenantId joined by colons: /members/42?tenantId=3 gives
    // "member_detail:42:3". A value the route lacks leaves its place empty, so the login page
    // reads "login::".
    auto* label =
        new QLabel(m.route.name + ":" + m.params.value("id") + ":" + m.query.value("tenantId"), parent);
    label->setObjectName("page");
    return label;
}

// Member order matters here: the scope's setup captures this and takes its repository from auth,
// so auth is built before root and destroyed after it, and ui, which refers to root, goes first of
// all.
struct SignedInLife {
    TestCertificate cert = TestCertificate::generate();
    AuthFixture auth{cert};
    ResettableProviderScope root{[this](AppScope& scope) {
        // Replaces the repository provider, so that whatever the scope builds on it talks to the
        // fixture's server and store.
        scope.overrideWith(authRepositoryProvider, [this](AppScope&) { return auth.repository(); });
        // Two modules' pages with parameters; their pages are the test's.
        ModuleRegistry& modules = scope.read(moduleRegistryProvider);
        modules.module(AppTabId::members).add("/members/:id", "member_detail", {});
        modules.module(AppTabId::documents).add("/documents/:id/:ext", "documents_detail", {});
    }};
    UiContext ui{root};

    // With signIn false no tokens are seeded, and the check ends signed out. Tokens must be seeded
    // before the notifier is read and asked to check, or the check would find none.
    explicit SignedInLife(bool signIn = true) {
        if (signIn)
            auth.seedTokens(3600);
        AuthNotifier& notifier = root.scope().read(authNotifierProvider);
        notifier.checkAuthStatus();
        // The check answers through the event loop, so the wait lets it run. Tests can then rely
        // on a settled state when they build MyApp.
        QTRY_VERIFY(!std::holds_alternative<AuthLoading>(notifier.state()));
    }
};

// Gives an empty string when there is no current page or when it is not a label, so a comparison
// fails with readable text instead of following a null pointer.
QString pageText(const RouterView& view) {
    auto* label = qobject_cast<QLabel*>(view.currentPage());
    return label ? label->text() : QString();
}

} // namespace

class TestAppFrame : public QObject {
    Q_OBJECT

private slots:
    void bannerNamesTheTrack_data() {
        // The track travels as an int and is cast back to AppEnvironment in the test, which spares
        // the enum a metatype declaration.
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
        auto* banner = new EnvironmentBanner(AppEnvironment(track), &page);
        // The page has to be shown before the banner's visibility is asked: a child widget never
        // counts as visible while its window is hidden.
        page.show();
        QCOMPARE(EnvironmentBanner::label(AppEnvironment(track)), text);
        QCOMPARE(banner->isVisible(), shown);
        // The stable track shows no banner, so there is no position or colour left to check.
        if (!shown)
            return;
        // QRect's right edge is inclusive: in a page 400 wide the last column is 399.
        QCOMPARE(banner->geometry().topRight(), QPoint(399, 0)); // the top right corner
        const QImage shot = page.grab().toImage();
        // Going from the corner inwards, the ribbon is crossed.
        const QColor ribbon = EnvironmentBanner::colour(AppEnvironment(track));
        bool found = false;
        // Walks the diagonal from (399, 0) down to the left, at most as far as (320, 79), and
        // stops at the first match. Each channel may differ by up to 7, so slightly blended pixels
        // still count as the ribbon.
        for (int d = 0; d < 80 && !found; ++d) {
            const QColor c = shot.pixelColor(399 - d, d);
            found = qAbs(c.red() - ribbon.red()) < 8 && qAbs(c.green() - ribbon.green()) < 8 &&
                    qAbs(c.blue() - ribbon.blue()) < 8;
        }
        QVERIFY(found);
    }

    void devBuildShowsTheBannerInTheFrame() {
        // Stands before MyApp so that the frame is built while the dev build info is in force.
        ScopedBuildInfo dev(BuildInfo{"dev", "1.0.0", "1"});
        SignedInLife life(false);
        MyApp app(life.root.scope(), {});
        app.resize(1280, 820);
        auto* banner = app.findChild<EnvironmentBanner*>();
        QVERIFY(banner);
        // The frame is never shown in this test, so isVisible() would be false whatever the banner
        // does; isHidden() tells whether the banner itself was hidden.
        QVERIFY(!banner->isHidden());
    }

    void signedOutUsersSeeTheSignInPage() {
        SignedInLife life(false);
        MyApp app(life.root.scope(),
                  [](RouterView& view, AppScope&) { view.setPageBuilder("login", labelPage); });
        QCOMPARE(pageText(app.routerView()), QString("login::"));
        // With a fallback in place, a members page that got through would show its own route name,
        // so the second "login::" proves the redirect and not just a page without a builder.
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
        // Remembered by address, to tell the kept page from a new one built for the same location.
        QWidget* membersPage = app.routerView().branchPage(members);

        router.go("/documents/9/pdf");
        // The label prints only id and tenantId, so "pdf" does not appear and the last part is
        // empty.
        QCOMPARE(pageText(app.routerView()), QString("documents_detail:9:"));
        router.goBranch(members);
        // Back in members: the very page that was left, at its location.
        QCOMPARE(app.routerView().branchPage(members), membersPage);
        QCOMPARE(app.routerView().currentPage(), membersPage);
        QCOMPARE(router.current()->location, QString("/members/42?tenantId=3"));
    }

    void aPushedPageLiesOverThePageItCameFrom() {
        SignedInLife life;
        QList<QVariant> extras;
        MyApp app(life.root.scope(), [&extras](RouterView& view, AppScope&) {
            view.setFallbackBuilder([&extras](const RouteMatch& m, QWidget* parent) {
                // Each run of the builder adds one entry, so the list both shows the extra a page
                // received and counts how many pages were built.
                extras << m.extra;
                return labelPage(m, parent);
            });
        });
        RouterView& view = app.routerView();
        AppRouter& router = life.root.scope().read(appRouterProvider).router();
        router.go("/members/42?tenantId=3");
        // A QPointer turns null when its widget is deleted, which lets the test tell a kept page
        // from a destroyed one without touching freed memory.
        QPointer<QWidget> person = view.currentPage();

        QObject caller;
        QList<QVariant> answers;
        // Pushes by route name with path parameters, an empty query, the object the answer belongs
        // to, the answer's callback and an extra value for the page.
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

        // Popping without a value answers the topmost push with an empty QVariant; the next pop
        // hands "gelesen" to the push beneath it. The answers are therefore expected in that
        // order.
        QVERIFY(router.pop());
        QCOMPARE(view.currentPage(), pushed.data());
        QVERIFY(router.pop(QString("gelesen")));
        // The person page as it was left; the pushed ones go.
        QCOMPARE(view.currentPage(), person.data());
        QCOMPARE(pageText(view), QString("member_detail:42:3"));
        QVERIFY(view.pushedPages().isEmpty());
        // Deletion and answers may need a turn of the event loop, hence the waiting forms here and
        // on the next check.
        QTRY_VERIFY(!pushed);
        QTRY_COMPARE(answers, QList<QVariant>({QVariant(), QString("gelesen")}));
        QCOMPARE(extras.size(), 4); // dashboard, person, document, licences: nothing built twice
        // With nothing pushed any more there is nothing to pop, and the router says so by
        // returning false.
        QVERIFY(!router.pop());
    }

    void menuTextsFollowTheLanguage() {
        SignedInLife life(false);
        MyApp app(life.root.scope(), {});
        // Reads the actions afresh on each call, so a check sees the texts of that moment and not
        // a copy from before the language change.
        auto texts = [&] {
            QStringList out;
            for (QAction* a : app.actions())
                out << a->text();
            return out;
        };
        QVERIFY(texts().contains(QString::fromUtf8("Über Orvanta")));
        life.root.scope().read(appLocaleProvider).set(AppLanguage::en);
        // Waits for the new language to reach the menu; once one text has changed, the other is
        // expected to be there without further waiting.
        QTRY_VERIFY(texts().contains("About Orvanta"));
        QVERIFY(texts().contains(QString::fromUtf8("Licenses…")));
    }

    void aboutShowsTheFullVersionLabel() {
        SignedInLife life(false);
        QWidget window;
        window.resize(1280, 820);
        // The window owns the frame and is declared after the scope, so the frame is deleted while
        // its scope still exists.
        auto* app = new MyApp(life.root.scope(), {}, &window);
        app->resize(window.size());
        window.show();
        app->openAboutDialog();
        QLabel* text = nullptr;
        // Searches from the window, so the label is found wherever below it the dialog was placed,
        // and waits because it may not exist right after the call.
        QTRY_VERIFY((text = window.findChild<QLabel*>("aboutText")) != nullptr);
        QVERIFY(text->text().startsWith("Orvanta Plus\n"));
        QVERIFY(text->text().contains(QString::fromUtf8(" • RID 102")));
    }
};

QTEST_MAIN(TestAppFrame)
#include "tst_app_frame.moc"
