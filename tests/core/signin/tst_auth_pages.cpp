/*
 * Runs the sign-in, code confirmation and forgotten-password pages as widgets, the first two
 * against a local test server, and checks what they show, send and navigate to. Session joins
 * server, clock, scope and UI context; Frame swaps pages by location as the program would and
 * records the path taken. Input goes from the page into the form state, then to the server through
 * the sign-in state, whose changes come back through the event loop. Time for the code's 60-second
 * window is the fixture's clock, which moves when a test advances it, while the page's countdown
 * ticks in real time. Pages refer to the session's objects, so the session has to outlive them.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QtTest>

#include "core/auth/auth_notifier.h"
#include "core/components/widgets/text_fields.h"
#include "core/l10n/app_locale.h"
#include "core/scope/resettable_provider_scope.h"
#include "core/signin/ui/busy_button.h"
#include "core/signin/ui/forgot_password_page.h"
#include "core/signin/ui/login_confirmation_page.h"
#include "core/signin/ui/login_page.h"
#include "core/theme/theme_controller.h"
#include "core/theme/ui/theme_qt.h"
#include "core/theme/ui/ui_context.h"
#include "support/auth_fixture.h"
#include "support/meta_types.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;
using namespace std::chrono_literals;

// Its own namespace: the tests of an area are compiled together.
namespace tst_auth_pages {

namespace {

// The sign-in server, a scope whose sign-in state talks to it, the UI
// context over that scope, and the fixture's clock as the program's.
struct Session {
    // The order of the members matters. The clock and the repository override use the fixture, and
    // the UI context uses the scope, so each is built after what it needs and destroyed before it.
    AuthFixture f;
    ScopedAppClock clock{f.clock};
    ResettableProviderScope root;
    UiContext ui;

    explicit Session(const TestCertificate& cert)
        : f(cert), root([this](AppScope& scope) {
              // Sends the sign-in state to the test server by replacing its repository. The
              // override captures this session, which therefore must stay where it was built.
              scope.overrideWith(authRepositoryProvider, [this](AppScope&) { return f.repository(); });
          }),
          ui(root, UiContext::Options{true, Brightness::light}) {}

    AuthNotifier& auth() { return root.scope().read(authNotifierProvider); }
    LoginFormNotifier& form() { return root.scope().read(loginFormProvider); }
    // Null when the sign-in is in another state. The pointer reaches into the notifier's current
    // state, so it should be used at once and not kept across a change of state.
    template <class S> const S* as() { return std::get_if<S>(&auth().state()); }

    // Waits until the state is no longer loading and gives false on a timeout. Whatever state
    // follows counts, so a test that needs a particular one has to check it separately.
    bool signedOut() {
        return QTest::qWaitFor([this] { return !std::holds_alternative<AuthLoading>(auth().state()); });
    }
    // The password step done as the sign-in page does it.
    bool passwordAccepted(const QString& user, const QString& password) {
        if (!signedOut())
            return false;
        // The form is filled as well as the login call, because the confirmation page later takes
        // name and password from there when it asks for a new code.
        form().setEmail(user);
        form().setPassword(password);
        // True only if the callback came exactly once and the state now waits for a code. The
        // second condition catches a login that answered but was refused.
        return awaitCall<Unit>([&](QObject* c, Callback<Unit> d) {
                   auth().login(user, password, c, d);
               }).calls == 1 &&
               as<AuthAwaitingConfirmation>();
    }

    // A tick of 5 milliseconds lets the page notice a moved clock almost at once. The tick sets
    // how often the page looks, not how fast the countdown runs: that follows the fixture's clock.
    LoginConfirmationPage::Options pageOptions(std::chrono::milliseconds tick = 5ms,
                                               const QString& review = QString()) {
        return {.clock = &f.clock, .reviewAccountUserName = review, .tick = tick};
    }
};

// What the program's frame does with the pages: one shown at a time, the
// one for the location asked for, the old one deleted after the event.
struct Frame {
    // Held by reference; pages made by go() use the session's notifiers, so the session is
    // declared first in the tests and destroyed last.
    Session& s;
    QWidget window;
    QStackedLayout* stack = new QStackedLayout(&window);
    // Each location asked for, in order and with repeats, starting with "/" from the constructor.
    // A test can thus see a detour or a double navigation that the last location alone would hide.
    QStringList visited;
    // Weak, because pages are also children of the window through the layout and can be deleted
    // without this pointer being told.
    QPointer<QWidget> page;
    // Read when the confirmation page is built, so it has to be set before go() is called for that
    // location; a later change does not reach a page already shown.
    QString confirmationReviewName;

    explicit Frame(Session& session) : s(session) {
        window.resize(1050, 700);
        go("/");
        window.show();
    }

    void go(const QString& location) {
        // Recorded before the page is built, so a navigation started by the new page itself would
        // still be listed after this one.
        visited << location;
        QWidget* next = nullptr;
        AuthNavigate navigate = [this](const QString& l) { go(l); };
        if (location == "/")
            next = new LoginPage(s.auth(), s.form(), navigate);
        else if (location == "/login-confirmation")
            next = new LoginConfirmationPage(s.auth(), s.form(), navigate,
                                             s.pageOptions(5ms, confirmationReviewName));
        else
            next = new QLabel(location);
        // A page usually calls navigate from its own event handler, so it is still on the call
        // stack here. Deleting it directly would return into a destroyed object; deleteLater waits
        // for the event loop.
        if (page)
            page->deleteLater();
        page = next;
        stack->addWidget(next);
        // Adding a widget to the layout does not bring it to the front once another page is there,
        // so the new one has to be made current explicitly.
        stack->setCurrentWidget(next);
    }

    QString location() const { return visited.isEmpty() ? QString() : visited.last(); }
    // Null when the page shown is of another type. Locations without a page of their own, such as
    // "/dashboard", show a plain label, which no test mistakes for a sign-in page.
    template <class P> P* current() const { return qobject_cast<P*>(page.data()); }
};

// Types like a keyboard, also letters beyond ASCII (the password has an
// umlaut).
void type(QWidget* w, const QString& text) {
    for (const QChar c : text) {
        // QTest's character form is meant for ASCII. Other letters are sent with their text and
        // the key code of the capital: ä is U+00E4, its capital U+00C4, and that is the value of
        // Qt's key for it. The field takes the text, so the letter arrives in lower case.
        if (c.unicode() < 0x80)
            QTest::keyClick(w, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
    }
}

// isVisible() is true only when the parents are shown as well, so the check also fails for a label
// with the right text inside a hidden view or an unshown window.
bool isVisibleText(const QLabel* label, const QString& text) {
    return label->isVisible() && label->text() == text;
}

QImage grabbed(QWidget& w, const char* name) {
    QCoreApplication::processEvents(); // pending layouts first, as before a paint
    const QImage image = w.grab().toImage();
    // A picture is written only if the directory variable is set. The image is returned either
    // way, so the pixel checks do not depend on it.
    if (const QByteArray dir = qgetenv("ORV_SCREENSHOT_DIR"); !dir.isEmpty())
        image.save(QString::fromLocal8Bit(dir) + "/" + name + ".png");
    return image;
}

// Whether any pixel inside the widget's box has (nearly) the colour.
bool shows(const QImage& image, const QWidget* root, const QWidget* w, const QColor& c) {
    // Turns the widget's place into coordinates of the grabbed root, so the image must be a grab
    // of that same root and the widget must lie inside it. QRect's bottom and right are the last
    // pixels within the box, hence the inclusive loops.
    const QRect box(w->mapTo(root, QPoint(0, 0)), w->size());
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor p = image.pixelColor(x, y);
            // The differences of the three channels are added up. Off by 3, 4 and 4 gives 11 and
            // counts as the colour; 4, 4 and 4 gives 12 and does not. This leaves room for small
            // rounding when painting.
            if (std::abs(p.red() - c.red()) + std::abs(p.green() - c.green()) +
                    std::abs(p.blue() - c.blue()) <
                12)
                return true;
        }
    return false;
}

} // namespace

// The certificate is generated once and shared, while each test makes its own scope and, where it
// needs one, its own server. Requests counted in one test therefore cannot come from another.
class TestAuthPages : public QObject {
    Q_OBJECT

    TestCertificate m_cert = TestCertificate::generate();

private slots:
    void signInThroughThePages() {
        Session s(m_cert);
        Frame frame(s);
        // Focus is checked further down, and a window that is not on screen yet cannot give it to
        // its fields.
        QVERIFY(QTest::qWaitForWindowExposed(&frame.window));
        QVERIFY(s.signedOut());
        auto* login = frame.current<LoginPage>();
        QVERIFY(login);
        QVERIFY(login->signInButton()->isEnabled());

        // The blanks stay in the field and in the form, which mirror the typing exactly. They are
        // removed only for the request, as the check on the sent user name shows.
        QTest::keyClicks(login->userNameField()->lineEdit(), " alice ");
        QCOMPARE(s.form().state().email, QString(" alice "));
        login->userNameField()->lineEdit()->setFocus();
        QTest::keyClick(login->userNameField()->lineEdit(), Qt::Key_Return);
        QVERIFY(login->passwordField()->lineEdit()->hasFocus()); // Enter moves on, sends nothing
        QVERIFY(s.f.server.requestsTo(TestSignInServer::loginPath).isEmpty());
        // Uses the helper and not keyClicks because of the umlaut. The comparison below it makes
        // sure that the whole password arrived in the form.
        type(login->passwordField()->lineEdit(), alicePassword);
        QCOMPARE(s.form().state().password, alicePassword);
        QTest::mouseClick(login->signInButton(), Qt::LeftButton);

        QTRY_COMPARE(frame.location(), QString("/login-confirmation"));
        const auto logins = s.f.server.requestsTo(TestSignInServer::loginPath);
        // One request in total: Return in the name field sent nothing, and the click sent a single
        // login.
        QCOMPARE(logins.size(), 1);
        QCOMPARE(logins.at(0).json().value("username").toString(), QString("alice")); // trimmed

        auto* confirm = frame.current<LoginConfirmationPage>();
        QVERIFY(confirm);
        QTRY_VERIFY(confirm->isVisible());
        QVERIFY(isVisibleText(confirm->countdownLabel(), "Code gültig für 01:00"));
        QVERIFY(confirm->codeForm()->isVisible());
        QVERIFY(!confirm->reviewView()->isVisible());
        QVERIFY(!confirm->confirmButton()->isEnabled()); // no code yet
        // Typing goes into the code field at once, and back there after a
        // refused code.
        QTRY_VERIFY(confirm->codeField()->lineEdit()->hasFocus());

        // A wrong code: the server's message, the page stays.
        QTest::keyClicks(confirm->codeField()->lineEdit(), "000000");
        QVERIFY(confirm->confirmButton()->isEnabled());
        QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(isVisibleText(confirm->errorLabel(), "Code ungültig"));
        // The field is locked while the code is being checked, and a locked field cannot hold
        // focus. The test waits for it to open again before it looks at the focus.
        QTRY_VERIFY(confirm->codeField()->isEnabled());
        QVERIFY(confirm->codeField()->lineEdit()->hasFocus());
        QCOMPARE(frame.location(), QString("/login-confirmation"));

        confirm->codeField()->lineEdit()->clear();
        QTest::keyClicks(confirm->codeField()->lineEdit(), "482913");
        // Return in the code field confirms like the button, which was used for the wrong code
        // above, so both ways are covered.
        QTest::keyClick(confirm->codeField()->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(frame.location(), QString("/dashboard"));
        QVERIFY(s.as<AuthAuthenticated>());
        // The token held in memory must equal the one in the store, read back through openStore(),
        // because a later start depends on what was stored.
        QCOMPARE(s.as<AuthAuthenticated>()->accessToken, s.f.openStore()->read("access_token").value());
        QCOMPARE(frame.visited, (QStringList{"/", "/login-confirmation", "/dashboard"}));
    }

    void signInFailureShowsOnThePage_data() {
        QTest::addColumn<int>("status"); // 0: the server's own refusal
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong password") << 0 << "Benutzername oder Passwort falsch";
        // For an answer that is not the server's own refusal the page shows the status and, on a
        // second line, the body: 503 with "Wartung" gives exactly this text.
        QTest::newRow("server down") << 503 << "Login fehlgeschlagen. HTTP 503\nWartung";
    }

    void signInFailureShowsOnThePage() {
        QFETCH(int, status);
        QFETCH(QString, message);
        Session s(m_cert);
        Frame frame(s);
        QVERIFY(s.signedOut());
        auto* login = frame.current<LoginPage>();
        // Applies to the next login request alone. The second attempt at the end of this test
        // therefore reaches a working server.
        if (status)
            s.f.server.failNext(TestSignInServer::loginPath, status, "Wartung");
        QTest::keyClicks(login->userNameField()->lineEdit(), "alice");
        // The 503 row types the right password, since the repeated attempt has to succeed without
        // typing again. The other row needs a wrong one to be refused.
        type(login->passwordField()->lineEdit(), status ? alicePassword : QString("falsch"));
        QTest::keyClick(login->passwordField()->lineEdit(), Qt::Key_Return);

        // The answer comes through the event loop: until then the button
        // is busy and nothing is sent twice.
        QVERIFY(login->signInButton()->isBusy());
        QVERIFY(!login->signInButton()->isEnabled());
        // Return and a direct submit() both go round the locked button, so the page itself has to
        // turn them away. That only one login is counted further down proves that it does.
        QTest::keyClick(login->passwordField()->lineEdit(), Qt::Key_Return);
        login->submit();

        QTRY_VERIFY(isVisibleText(login->errorLabel(), message));
        QTRY_VERIFY(!login->signInButton()->isBusy()); // the page's own mark clears just after
        QVERIFY(login->signInButton()->isEnabled());
        QCOMPARE(s.f.server.requestsTo(TestSignInServer::loginPath).size(), 1);
        QCOMPARE(frame.visited, QStringList{"/"});
        // Only the form forgets the password; the input field keeps its text. This is why the
        // retry below can send the same again with a single click.
        QCOMPARE(s.form().state().password, QString()); // a failure forgets it

        // Trying the same again once the server is back: what is sent is
        // what a new code will need.
        if (status) {
            QTest::mouseClick(login->signInButton(), Qt::LeftButton);
            QTRY_COMPARE(frame.location(), QString("/login-confirmation"));
            // Submitting fills the form anew from the fields. If it stayed empty after the
            // failure, the confirmation page would have no password with which to ask for another
            // code.
            QCOMPARE(s.form().state(), (LoginFormState{"alice", alicePassword}));
        }
    }

    void signInPageLanguages_data() {
        QTest::addColumn<AppLanguage>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("userLabel");
        QTest::newRow("de") << AppLanguage::de << "Anmelden"
                            << "Benutzername";
        QTest::newRow("en") << AppLanguage::en << "Sign in"
                            << "Username";
        QTest::newRow("fr") << AppLanguage::fr << "Se connecter"
                            << "Nom d'utilisateur";
        QTest::newRow("it") << AppLanguage::it << "Accedi"
                            << "Nome utente";
    }

    void signInPageLanguages() {
        QFETCH(AppLanguage, language);
        QFETCH(QString, title);
        QFETCH(QString, userLabel);
        Session s(m_cert);
        LoginPage page(s.auth(), s.form(), {});
        // The language changes after the page was built, so the page has to renew its texts in
        // place and not just choose them in its constructor.
        s.root.scope().read(appLocaleProvider).set(language); // while the page is shown
        QCOMPARE(page.title(), title);
        QCOMPARE(page.signInButton()->text(), title);
        QCOMPARE(page.userNameField()->label(), userLabel);
        // The same text in all four rows: the password label does not follow the language, unlike
        // the title and the user label.
        QCOMPARE(page.passwordField()->label(), QString("Passwort"));
    }

    void signInPageStartsFromTheForm() {
        Session s(m_cert);
        QVERIFY(s.signedOut());
        // The form is filled before the page exists. The page has to read it while being built,
        // since no change follows that could bring the values in later.
        s.form().setEmail("alice");
        s.form().setPassword("geheim");
        LoginPage page(s.auth(), s.form(), {});
        QCOMPARE(page.userNameField()->text(), QString("alice"));
        QCOMPARE(page.passwordField()->text(), QString("geheim"));
        QVERIFY(page.passwordField()->lineEdit()->echoMode() == QLineEdit::Password);
    }

    void codeWindowRunsOut() {
        Session s(m_cert);
        QVERIFY(s.passwordAccepted("alice", alicePassword));
        // The window runs from the server's answer and not from the opening of the page, so of 60
        // seconds 40 are left when the page first appears.
        s.f.clock.advance(20s); // the page opens late
        LoginConfirmationPage page(s.auth(), s.form(), {}, s.pageOptions());
        page.resize(500, 600);
        page.show();
        QVERIFY(isVisibleText(page.countdownLabel(), "Code gültig für 00:40"));
        // 21 seconds have now passed and 39 remain. The label changes at the page's next tick, so
        // this comparison waits where the one before did not.
        s.f.clock.advance(1s);
        QTRY_COMPARE(page.countdownLabel()->text(), QString("Code gültig für 00:39"));

        // Half a code is left in the field on purpose, to show that expiry clears it.
        QTest::keyClicks(page.codeField()->lineEdit(), "4829");
        QCOMPARE(page.code(), QString("4829"));
        // Brings the total to exactly 60 seconds, which already counts as over: the label stands
        // at 00:00 and the field is locked and empty.
        s.f.clock.advance(39s);
        QTRY_VERIFY(!page.codeField()->isEnabled());
        QCOMPARE(page.countdownLabel()->text(), QString("Code gültig für 00:00"));
        QCOMPARE(page.codeField()->text(), QString());
        QCOMPARE(page.code(), QString());
        QVERIFY(!page.confirmButton()->isVisible());
        QVERIFY(page.newCodeButton()->isVisible());
        QCOMPARE(page.newCodeButton()->text(), QString("Neuen Code anfordern"));
        QVERIFY(page.newCodeButton()->isEnabled());
        QVERIFY(page.backButton()->isEnabled());

        // A new code: a fresh 60 seconds from its answer.
        s.f.server.holdNext(TestSignInServer::loginPath);
        QTest::mouseClick(page.newCodeButton(), Qt::LeftButton);
        // Waits until the request is held at the server, so the busy button is examined while the
        // answer is surely still outstanding.
        QTRY_COMPARE(s.f.server.http().heldCount(), 1);
        QVERIFY(page.newCodeButton()->isBusy());
        QVERIFY(!page.newCodeButton()->isEnabled());
        page.requestNewCode(); // a second press while it runs sends nothing
        // Five seconds pass while the request waits, yet the countdown below starts at 01:00 and
        // not at 00:55. The new window is measured from the answer, not from the press.
        s.f.clock.advance(5s);
        s.f.server.releaseHeld();
        QTRY_VERIFY(page.codeField()->isEnabled());
        QCOMPARE(page.countdownLabel()->text(), QString("Code gültig für 01:00"));
        QVERIFY(page.confirmButton()->isVisible());
        QVERIFY(!page.newCodeButton()->isVisible());
        const auto logins = s.f.server.requestsTo(TestSignInServer::loginPath);
        // The first login came from passwordAccepted and the second from the new code. A third
        // would mean that the extra call to requestNewCode had been sent.
        QCOMPARE(logins.size(), 2);
        // The password travels as a digest and comes from the form filled at the start; the
        // confirmation page has no field for it.
        QCOMPARE(logins.at(1).json().value("password").toString(), LoginDto::passwordDigest(alicePassword));

        // Typed into the field that had been locked, which shows that the page is fully usable
        // again after a renewal.
        QTest::keyClicks(page.codeField()->lineEdit(), "482913");
        QTest::mouseClick(page.confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(s.as<AuthAuthenticated>());
    }

    void codeAfterTheWindowIsNeverSent() {
        Session s(m_cert);
        QVERIFY(s.passwordAccepted("alice", alicePassword));
        // The countdown would tick only after an hour: the submit itself
        // must see that the window closed.
        LoginConfirmationPage page(s.auth(), s.form(), {}, s.pageOptions(1h));
        // With a tick of one hour no countdown can close the window during the test, which leaves
        // the check inside the submit as the only thing that can.
        page.show();
        QTest::keyClicks(page.codeField()->lineEdit(), "   ");
        QVERIFY(!page.confirmButton()->isEnabled()); // blanks are no code
        // Typed after the three blanks, which are still in the field. Digits anywhere in the text
        // are enough to enable the button.
        QTest::keyClicks(page.codeField()->lineEdit(), "482913");
        QVERIFY(page.confirmButton()->isEnabled());
        // One second past the 60 of the window. The page has not looked at the clock since, so its
        // field is still open on the next line.
        s.f.clock.advance(61s);
        QVERIFY(page.codeField()->isEnabled()); // no tick yet
        QTest::keyClick(page.codeField()->lineEdit(), Qt::Key_Return);
        // Checked without waiting: the submit switches the page to its expired view during the key
        // press itself and leaves nothing to the next tick.
        QVERIFY(page.newCodeButton()->isVisible());
        QVERIFY(!page.confirmButton()->isVisible());
        QVERIFY(!page.codeField()->isEnabled());
        QCOMPARE(page.codeField()->text(), QString());
        // A request sent by mistake would need a moment to arrive, so the server's list is read
        // only after 50 milliseconds.
        QTest::qWait(50);
        QVERIFY(s.f.server.requestsTo(TestSignInServer::confirmationPath).isEmpty());
        // An expired window does not end the sign-in attempt. The state still waits for a code,
        // which is what makes asking for a new one possible.
        QVERIFY(s.as<AuthAwaitingConfirmation>());
    }

    void reviewAccount_data() {
        QTest::addColumn<QString>("configured");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("reviewView");
        QTest::addColumn<QString>("action"); // "skip" or "back"
        QTest::addColumn<QString>("location");
        QTest::newRow("review account skips") << "review"
                                              << "review"
                                              << "r" << true << "skip"
                                              << "/dashboard";
        QTest::newRow("review account goes back") << "review"
                                                  << "review"
                                                  << "r" << true << "back"
                                                  << "/";
        // The configured name belongs to somebody else, so alice gets the ordinary code form. The
        // view depends on the user who signed in and not on the setting alone.
        QTest::newRow("other user: code form") << "review"
                                               << "alice" << alicePassword << false << "back"
                                               << "/";
        // Without a configured name even the user called review gets the code form, so an empty
        // setting switches the special view off.
        QTest::newRow("no review account configured") << ""
                                                      << "review"
                                                      << "r" << false << "back"
                                                      << "/";
    }

    void reviewAccount() {
        QFETCH(QString, configured);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, reviewView);
        QFETCH(QString, action);
        QFETCH(QString, location);
        Session s(m_cert);
        QVERIFY(s.passwordAccepted(user, password));
        Frame frame(s);
        // Has to come before go(), because the name is passed to the page's constructor there.
        frame.confirmationReviewName = configured;
        frame.go("/login-confirmation");
        auto* page = frame.current<LoginConfirmationPage>();
        QTRY_VERIFY(page->isVisible());
        // The two views exclude each other, so both are checked: showing the right one is not
        // enough if the other stays visible as well.
        QCOMPARE(page->reviewView()->isVisible(), reviewView);
        QCOMPARE(page->codeForm()->isVisible(), !reviewView);
        if (reviewView) {
            QCOMPARE(page->greetingLabel()->text(), QString("Hello Review \U0001F44B"));
            QVERIFY(page->skipButton()->isEnabled());
        }
        // The two views have separate back buttons. In the second row the one in the review view
        // is clicked, in the last two rows the one of the code form; a hidden button would not be
        // what a user can reach.
        QPushButton* button = action == "skip" ? page->skipButton()
                              : reviewView     ? page->reviewBackButton()
                                               : page->backButton();
        QTest::mouseClick(button, Qt::LeftButton);
        if (action == "skip") {
            // Looked at right after the click, before the event loop can deliver the answer. The
            // locked button keeps a second click from sending the request again.
            QVERIFY(!page->skipButton()->isEnabled()); // while the server decides
            QVERIFY(page->reviewView()->isVisible());
        }
        QTRY_COMPARE(frame.location(), location);
        if (location == "/")
            QVERIFY(s.as<AuthUnauthenticated>());
        else
            QVERIFY(s.as<AuthAuthenticated>());
        // Holds for skipping too: the review account gets in without the confirmation request, and
        // going back sends none either.
        QVERIFY(s.f.server.requestsTo(TestSignInServer::confirmationPath).isEmpty());
    }

    void forgotPasswordSendsNothing_data() {
        QTest::addColumn<AppLanguage>("language");
        QTest::addColumn<QString>("notice");
        QTest::newRow("de") << AppLanguage::de << "Das Zurücksetzen des Passworts ist hier nicht verfügbar.";
        QTest::newRow("en") << AppLanguage::en << "Password reset is not available here.";
        QTest::newRow("fr") << AppLanguage::fr
                            << "La réinitialisation du mot de passe n'est pas disponible ici.";
        QTest::newRow("it") << AppLanguage::it << "Il ripristino della password non è disponibile qui.";
    }

    void forgotPasswordSendsNothing() {
        QFETCH(AppLanguage, language);
        QFETCH(QString, notice);
        // No session and no server here. The page needs only the UI context and a function for
        // navigating, so there is nothing it could send a request to.
        ResettableProviderScope root;
        UiContext ui(root, UiContext::Options{true, Brightness::light});
        root.scope().read(appLocaleProvider).set(language);
        QStringList visited;
        // The second argument is how long the notice stays, shortened so that the test can watch
        // it disappear.
        ForgotPasswordPage page([&](const QString& l) { visited << l; }, 200ms);
        page.show();
        QCOMPARE(page.notice(), QString());
        QTest::keyClicks(page.userNameField()->lineEdit(), "alice");
        QTest::mouseClick(page.resetButton(), Qt::LeftButton);
        QCOMPARE(page.notice(), notice);
        // The button is not locked while the notice shows, since no answer is awaited.
        QVERIFY(page.resetButton()->isEnabled());
        QTRY_COMPARE(page.notice(), QString()); // gone after its time
        QTest::mouseClick(page.backButton(), Qt::LeftButton);
        QCOMPARE(visited, QStringList{"/"});
    }

    void screenshots() {
        Session s(m_cert);
        Frame frame(s);
        QVERIFY(QTest::qWaitForWindowExposed(&frame.window));
        QVERIFY(s.signedOut());
        const ColorScheme& colors = s.ui.theme().colorScheme;

        // Sign-in page while the server thinks: a spinner in place of the
        // label; then the refused password.
        auto* login = frame.current<LoginPage>();
        QTest::keyClicks(login->userNameField()->lineEdit(), "alice");
        QTest::keyClicks(login->passwordField()->lineEdit(), "falsch");
        // Held so that the page stays busy while the picture is taken. Without it the answer could
        // arrive first and the spinner would be gone.
        s.f.server.holdNext(TestSignInServer::loginPath);
        QTest::mouseClick(login->signInButton(), Qt::LeftButton);
        QTRY_COMPARE(s.f.server.http().heldCount(), 1);
        QImage image = grabbed(frame.window, "login-busy");
        const QRect buttonBox(login->signInButton()->mapTo(&frame.window, QPoint()),
                              login->signInButton()->size());
        // Sampled 8 pixels from the left edge at half height, where neither spinner nor rounded
        // corner is expected. It is the colour the other pixels of the button are measured
        // against.
        const QColor fill = image.pixelColor(buttonBox.left() + 8, buttonBox.center().y());
        QRect circle(0, 0, BusyButton::circleSize, BusyButton::circleSize);
        circle.moveCenter(buttonBox.center());
        // Clearly differing pixels add 1 inside the spinner's box, widened by one pixel, and take
        // away 1000 outside it. With 30 arc pixels and one stray label pixel the sum is -970, so a
        // single pixel of text fails the check. The loops leave out the button's edge, which
        // differs from the fill anyway.
        int arc = 0;
        for (int y = buttonBox.top() + 4; y <= buttonBox.bottom() - 4; ++y)
            for (int x = buttonBox.left() + 8; x <= buttonBox.right() - 8; ++x)
                if (std::abs(image.pixelColor(x, y).lightness() - fill.lightness()) > 40)
                    arc += circle.adjusted(-1, -1, 1, 1).contains(x, y) ? 1 : -1000; // no label
        QVERIFY2(arc > 10, qPrintable(QString::number(arc)));
        s.f.server.releaseHeld();
        QTRY_VERIFY(login->errorLabel()->isVisible());
        // The error text can appear slightly before the page clears its busy mark, so the picture
        // of the normal button waits for both.
        QTRY_VERIFY(login->signInButton()->isEnabled());
        image = grabbed(frame.window, "login");
        QCOMPARE(image.pixelColor(5, 5), toQColor(colors.surface));
        QVERIFY(shows(image, &frame.window, login->signInButton(), toQColor(colors.primary)));
        QVERIFY(shows(image, &frame.window, login->errorLabel(), toQColor(colors.error)));
        // Together with the next line this allows the column's width or one pixel less, enough for
        // rounding in the layout but not for a button that shrinks to its label.
        QVERIFY(login->signInButton()->width() <= AuthTemplate::columnWidth);
        QVERIFY(login->signInButton()->width() >= AuthTemplate::columnWidth - 1); // stretched
        // Centred in the window.
        const QPoint buttonCentre =
            login->signInButton()->mapTo(&frame.window, login->signInButton()->rect().center());
        QVERIFY(std::abs(buttonCentre.x() - frame.window.width() / 2) <= 2);

        // Confirmation page with its countdown; the buttons as a user finds them.
        QVERIFY(s.passwordAccepted("alice", alicePassword));
        // The password step was done on the session directly and not through the page, so the test
        // moves the frame on itself.
        frame.go("/login-confirmation");
        auto* confirm = frame.current<LoginConfirmationPage>();
        QTRY_VERIFY(confirm->isVisible());
        QTest::keyClicks(confirm->codeField()->lineEdit(), "48");
        image = grabbed(frame.window, "login-confirmation");
        QCOMPARE(confirm->title(), QString("Login bestätigen"));
        QVERIFY(isVisibleText(confirm->countdownLabel(), "Code gültig für 01:00"));
        QVERIFY(shows(image, &frame.window, confirm->confirmButton(), toQColor(colors.primary)));
        QVERIFY(confirm->backButton()->isVisible());
        QCOMPARE(confirm->backButton()->text(), QString("Zurück zum Login"));

        // Window over: only a new code or the way back.
        s.f.clock.advance(60s);
        // The window has run for exactly 60 seconds, and the page switches at its next tick, hence
        // the wait before the picture.
        QTRY_VERIFY(confirm->newCodeButton()->isVisible());
        image = grabbed(frame.window, "login-confirmation-expired");
        QVERIFY(shows(image, &frame.window, confirm->newCodeButton(), toQColor(colors.primary)));
        QVERIFY(!confirm->confirmButton()->isVisible());
    }

    void forgotPasswordScreenshot() {
        ResettableProviderScope root;
        UiContext ui(root, UiContext::Options{true, Brightness::dark});
        // Dark is set in the theme controller as well as in the context's options. The colours
        // compared below are read afterwards, so they belong to the theme the page was painted
        // with.
        root.scope().read(themeControllerProvider).setDark();
        ForgotPasswordPage page({});
        page.resize(1050, 700);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Clicked before the picture is taken so that the notice is part of it; the last check
        // confirms that it was still showing.
        QTest::mouseClick(page.resetButton(), Qt::LeftButton);
        const QImage image = grabbed(page, "forgot-password");
        const ColorScheme& colors = ui.theme().colorScheme;
        QCOMPARE(image.pixelColor(5, 5), toQColor(colors.surface));
        QCOMPARE(page.title(), QString("Passwort vergessen"));
        QVERIFY(shows(image, &page, page.header(), toQColor(colors.primary))); // the lock icon
        QVERIFY(shows(image, &page, page.resetButton(), toQColor(colors.primary)));
        QCOMPARE(page.userNameField()->label(), QString("Benutzername"));
        QVERIFY(!page.notice().isEmpty());
    }
};

ORV_TEST_MAIN(TestAuthPages)

} // namespace tst_auth_pages

#include "tst_auth_pages.moc"
