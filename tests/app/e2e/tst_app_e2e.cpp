#include <QLineEdit>
#include <QtTest>

#include "core/components/widgets/text_fields.h"
#include "core/errors/error_bus.h"
#include "core/logging/app_logger.h"
#include "core/logging/client_log_sender.h"
#include "core/navigation/tenant_nav_store.h"
#include "core/permissions/module_keys.h"
#include "core/shell/app_message/app_message_card.h"
#include "core/shell/app_message/app_message_overlay.h"
#include "core/shell/main_navigation.h"
#include "core/shell/statusbar/app_status_bar.h"
#include "core/shell/titlebar/desktop_title_bar.h"
#include "core/shell/titlebar/title_bar_right.h"
#include "core/signin/ui/busy_button.h"
#include "core/signin/ui/login_confirmation_page.h"
#include "core/signin/ui/login_page.h"
#include "support/app_life.h"
#include "support/test_main.h"
#include "support/user_input.h"

using namespace orv;
using namespace orv::test;
using namespace std::chrono_literals;

// Its own namespace: the tests of an area are compiled together.
namespace tst_app_e2e {

namespace {

template <class Page> Page* pageOnScreen(AppLife& app) {
    return qobject_cast<Page*>(app.view().currentPage());
}

QStringList cardTexts(MainShell& shell) {
    QStringList out;
    for (const AppMessageCard* card : shell.messageOverlay()->cards())
        out << card->message().text;
    return out;
}

// Signs in through the sign-in pages as a user would: name and password,
// then the code on the confirmation page.
void signInThroughThePages(AppLife& app, const QString& user) {
    LoginPage* login = nullptr;
    QTRY_VERIFY((login = pageOnScreen<LoginPage>(app)) != nullptr && login->signInButton()->isEnabled());
    QVERIFY(login->userNameField()->lineEdit()->text().isEmpty());
    QTest::mouseClick(login->userNameField()->lineEdit(), Qt::LeftButton);
    QTRY_VERIFY(login->userNameField()->lineEdit()->hasFocus());
    QVERIFY(typeKeys(user));
    // The keyboard's next action leads to the password.
    QVERIFY(pressKey(Qt::Key_Return));
    QTRY_VERIFY(login->passwordField()->lineEdit()->hasFocus());
    QVERIFY(typeKeys(user + "-pw"));
    QTest::mouseClick(login->signInButton(), Qt::LeftButton);

    LoginConfirmationPage* confirm = nullptr;
    QTRY_VERIFY((confirm = pageOnScreen<LoginConfirmationPage>(app)) != nullptr &&
                confirm->codeField()->isEnabled());
    keepScreenshot(app.window.grab().toImage(), "e2e_confirmation_" + user + ".png");
    // The code field waits with the focus.
    QTRY_VERIFY(confirm->codeField()->lineEdit()->hasFocus());
    QVERIFY(typeKeys("123456"));
    QTRY_VERIFY(confirm->confirmButton()->isEnabled());
    QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
}

} // namespace

class TestAppEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ClientLogSender::instance()->setFlushInterval(20ms); }

    // A token the server never signed, but not expired, passes the start-up
    // check; the session build signs the user out, and the user sees the
    // sign-in page with nothing left in the store.
    void aForgedTokenInTheStoreEndsOnTheSignInPage() {
        AppLife app;
        app.show();
        QJsonObject claims = maskClaims({{3, moduleReadBits({"personendaten"})}});
        claims.insert("unique_name", "anna");
        app.life.seedAccessToken(claims, QByteArray("x").repeated(64));
        const int resets = app.life.root.counter();
        app.life.root.reset();                              // started anew on the stored token
        QTRY_VERIFY(app.life.root.counter() >= resets + 2); // and signed out
        LoginPage* login = nullptr;
        QTRY_VERIFY((login = pageOnScreen<LoginPage>(app)) != nullptr && login->signInButton()->isEnabled());
        QVERIFY(std::holds_alternative<AuthUnauthenticated>(app.scope().read(authNotifierProvider).state()));
        const AuthTokenKeys keys = AuthTokenKeys::forTrack(AppEnvironment::stable);
        QVERIFY(!app.life.auth.openStore()->read(keys.accessToken).has_value());
        QVERIFY(!app.life.auth.openStore()->read(keys.refreshToken).has_value());
    }

    // Access revoked while signed in: the gateway refuses the token (status
    // 16) and the sign-in server the refresh (401). The user lands on the
    // sign-in page with nothing left in the store, as with a forged token,
    // rather than staying in a shell whose every load fails.
    void aRevokedAccessEndsOnTheSignInPage() {
        AppLife app;
        app.addUser("anna", 21, {{3, {ModuleKeys::members}}}, {{3, "St. Peter"}});
        app.show();
        signInThroughThePages(app, "anna");
        MainShell* shell = app.shellWithLayout();
        QVERIFY(shell);
        QTRY_COMPARE(shell->statusBar()->connectionText(), QString("Verbunden"));

        const std::string revoked = "Bearer " + app.life.auth.server.lastIssued().accessToken.toStdString();
        app.setAnswers([revoked](const RecordedRequest& r) -> std::optional<Reply> {
            if (r.header("authorization") == revoked)
                return Reply::failure(grpc::StatusCode::UNAUTHENTICATED, "token revoked");
            return std::nullopt;
        });
        app.life.auth.server.revokeRefreshTokens();
        // Something for the log upload to carry.
        AppLogger::info(QStringLiteral("Nach dem Widerruf"), {.source = QStringLiteral("tst_app_e2e")});

        LoginPage* login = nullptr;
        QTRY_VERIFY((login = pageOnScreen<LoginPage>(app)) != nullptr && login->signInButton()->isEnabled());
        keepScreenshot(app.window.grab().toImage(), "e2e_access_revoked.png");
        QVERIFY(std::holds_alternative<AuthUnauthenticated>(app.scope().read(authNotifierProvider).state()));
        const AuthTokenKeys keys = AuthTokenKeys::forTrack(AppEnvironment::stable);
        QVERIFY(!app.life.auth.openStore()->read(keys.accessToken).has_value());
        QVERIFY(!app.life.auth.openStore()->read(keys.refreshToken).has_value());
        QTest::qWait(200); // ten flushes of the log upload
        int refusedSent = 0;
        for (const RecordedRequest& r :
             app.life.gateway.requestsTo("/clientlog.CommunicatorClientLog/SubmitLogs"))
            refusedSent += r.header("authorization") == revoked;
        QVERIFY2(refusedSent <= 1, qPrintable(QString::number(refusedSent)));
    }

    void signInSwitchTenantsAndSignOut() {
        AppLife app;
        const QStringList all = {ModuleKeys::members, ModuleKeys::events, ModuleKeys::documents,
                                 ModuleKeys::worktime};
        app.addUser("anna", 21, {{3, all}, {12, {ModuleKeys::members, ModuleKeys::keyManagement}}},
                    {{3, "St. Peter"}, {12, "Bern"}});
        app.addUser("beat", 22, {{5, {ModuleKeys::events}}}, {{5, "Basel"}});

        // Every page the frame shows, by path, across both lives.
        QStringList shown;
        auto follow = [&shown](MyApp* frame) {
            QObject::connect(&frame->routerView(), &RouterView::pageShown, frame,
                             [&shown](const RouteMatch& m) { shown << m.path; });
        };
        follow(app.frame.app());
        connect(&app.frame, &AppFrameHost::frameBuilt, this, follow);
        app.show();

        // 1. Sign-in with the code, through the real pages.
        signInThroughThePages(app, "anna");
        MainShell* shell = app.shellWithLayout();
        QVERIFY(shell);
        // The code check kept the confirmation page: no sign-in page between
        // it and the dashboard.
        QCOMPARE(shown.mid(shown.lastIndexOf("/login-confirmation")),
                 QStringList({"/login-confirmation", "/dashboard"}));
        QCOMPARE(app.location(), QString("/dashboard"));
        QCOMPARE(tabLabels(*shell),
                 QStringList({"Dashboard", "Mitglieder", "Events", "Dokumente", "Arbeitszeit"}));
        QTRY_COMPARE(shell->statusBar()->connectionText(), QString("Verbunden"));
        QTRY_COMPARE(shell->statusBar()->tenantText(), QString("St. Peter"));
        QCOMPARE(shell->titleBar()->titleBarRight()->accountChip()->nameLabel()->text(), QString("anna"));
        keepScreenshot(app.window.grab().toImage(), "e2e_signed_in.png");

        // 2. Tenant A on a document, B elsewhere, back to A: A's tab and
        // address come back; each tenant's modules started once.
        app.router().go("/documents?id=9&ext=pdf");
        QTRY_COMPARE(shell->navigation()->selectedIndex(), std::optional<int>(3));
        SessionManager& session = app.scope().read(sessionManagerProvider);
        session.setActiveTenant(12);
        QTRY_VERIFY(!shell->isRestoring());
        QCOMPARE(tabLabels(*shell), QStringList({"Dashboard", "Mitglieder", "Schlüssel"}));
        QCOMPARE(app.location(), QString("/dashboard"));
        QTRY_COMPARE(shell->statusBar()->tenantText(), QString("Bern"));
        QTest::mouseClick(shell->navigation()->destinations().at(2), Qt::LeftButton);
        QCOMPARE(app.location(), QString("/key-management"));
        session.setActiveTenant(3);
        QTRY_VERIFY(!shell->isRestoring());
        QCOMPARE(app.location(), QString("/documents?id=9&ext=pdf"));
        QCOMPARE(shell->navigation()->selectedIndex(), std::optional<int>(3));
        session.setActiveTenant(12);
        QTRY_COMPARE(app.location(), QString("/key-management"));
        QTRY_VERIFY(!shell->isRestoring());
        session.setActiveTenant(3);
        QTRY_COMPARE(app.location(), QString("/documents?id=9&ext=pdf"));
        QTRY_VERIFY(!shell->isRestoring());
        for (const QString& m :
             {ModuleKeys::members, ModuleKeys::events, ModuleKeys::documents, ModuleKeys::worktime})
            QCOMPARE(app.startupCount(m, 3), 1);
        QCOMPARE(app.startupCount(ModuleKeys::members, 12), 1);
        QCOMPARE(app.startupCount(ModuleKeys::documents, 12), 0); // not permitted there
        QCOMPARE(app.startups.size(), 5);

        // 3. A text on the error bus shows as a card and lands in the log.
        app.scope().read(errorBusProvider).show("Termine konnten nicht geladen werden.");
        QTRY_COMPARE(cardTexts(*shell), QStringList({"Termine konnten nicht geladen werden."}));
        QCOMPARE(app.scope().read(errorLogProvider).state().size(), 1);
        keepScreenshot(app.window.grab().toImage(), "e2e_error_card.png");

        // 4. Sign-out replaces the scope; the next user starts from nothing
        // of the first.
        AppScope* first = &app.scope();
        app.scope().read(authNotifierProvider).logout();
        QTRY_VERIFY(&app.scope() != first);
        QVERIFY(app.life.root.counter() >= 1);
        signInThroughThePages(app, "beat");
        shell = app.shellWithLayout();
        QVERIFY(shell);
        QCOMPARE(app.location(), QString("/dashboard"));
        QCOMPARE(tabLabels(*shell), QStringList({"Dashboard", "Events"}));
        QTRY_COMPARE(shell->statusBar()->tenantText(), QString("Basel"));
        QCOMPARE(shell->titleBar()->titleBarRight()->accountChip()->nameLabel()->text(), QString("beat"));
        QVERIFY(cardTexts(*shell).isEmpty());
        QVERIFY(app.scope().read(errorLogProvider).state().isEmpty());
        QVERIFY(!app.scope().read(tenantNavStoreProvider).state().contains(3));
        QCOMPARE(app.startupCount(ModuleKeys::events, 5), 1);
        keepScreenshot(app.window.grab().toImage(), "e2e_second_user.png");
    }
};

ORV_TEST_MAIN(TestAppEndToEnd)

} // namespace tst_app_e2e

#include "tst_app_e2e.moc"
