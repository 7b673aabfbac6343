/*
 * Exercises sign-in from the start-up check to sign-out against a test server, a token store and a
 * clock that moves only when told to. Rig puts a notifier on these without a scope and turns its
 * callback methods into calls that wait for their answer; the outcome is then read from the
 * notifier's state, the login form, the store and the requests the server recorded. Server
 * failures are queued before the request they are meant for. Further tests cover the countdown of
 * the code's time window and the replacement of the whole scope on logout.
 */
#include <QSignalSpy>
#include <QtTest>

#include "core/auth/auth_notifier.h"
#include "core/auth/auth_repository.h"
#include "core/auth/confirmation_code_cooldown.h"
#include "core/auth/confirmation_countdown.h"
#include "core/auth/token_source_provider.h"
#include "core/scope/resettable_provider_scope.h"
#include "support/auth_fixture.h"
#include "support/await_answer.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;
using namespace std::chrono_literals;

// Its own namespace: the tests of an area are compiled together.
namespace tst_auth_notifier {

namespace {

// A notifier on the fixture's server and store, outside any scope.
struct Rig {
    // Members are built in this order and destroyed in reverse. The notifier holds on to the
    // repository and the form, so it has to stay last.
    std::unique_ptr<AuthRepository> repository;
    LoginFormNotifier form;
    int resets = 0;
    std::unique_ptr<AuthNotifier> notifier;

    explicit Rig(const AuthFixture& f)
        : repository(f.repository()), notifier(std::make_unique<AuthNotifier>(
                                          *repository, form, [this] { ++resets; }, &f.clock)) {}

    const AuthState& state() const { return notifier->state(); }
    // Null when the state is another alternative, so tests verify the pointer before they look
    // inside it.
    template <class S> const S* as() const { return std::get_if<S>(&notifier->state()); }

    // Only waits; it does not start a check. Whatever the check should meet, such as seeded tokens
    // or a queued refusal, must be in place before the Rig is built.
    void settle() { QTRY_VERIFY(!std::holds_alternative<AuthLoading>(state())); }
    // What the sign-in page stores as the user types.
    void type(const QString& user, const QString& password) {
        form.setEmail(user);
        form.setPassword(password);
    }

    // True means that the callback ran exactly once, not that the sign-in succeeded: a wrong
    // password also gives true. The outcome is in the state.
    bool login(const QString& user, const QString& password) {
        return awaitCall<Unit>([&](QObject* c, Callback<Unit> d) {
                   notifier->login(user, password, c, d);
               }).calls == 1;
    }
    bool confirm(const QString& code, qint64 userId) {
        return awaitCall<Unit>([&](QObject* c, Callback<Unit> d) {
                   notifier->confirmLogin(code, userId, c, d);
               }).calls == 1;
    }
    // Password and email come from the form, so this works only while the form still holds what
    // was typed. The result is the notifier's own answer: true for a new code sent, false for a
    // failed request.
    std::optional<bool> resend(qint64 userId, const QString& username) {
        return awaitCall<bool>([&](QObject* c, Callback<bool> d) {
                   notifier->resendConfirmationCode(form.state().password, userId, username,
                                                    form.state().email, c, d);
               })
            .value;
    }
    // As with login(), true reports one answer and says nothing about whether the bypass was
    // granted.
    bool bypass(qint64 userId) {
        return awaitCall<Unit>([&](QObject* c, Callback<Unit> d) {
                   notifier->confirmLoginBypassed(userId, c, d);
               }).calls == 1;
    }
};

} // namespace

class TestAuthNotifier : public QObject {
    Q_OBJECT

    TestCertificate m_cert = TestCertificate::generate();

private slots:
    void startUpCheck_data() {
        QTest::addColumn<int>("seed"); // 0 none, else the access token's lifetime in seconds
        QTest::addColumn<bool>("refusesRefresh");
        QTest::addColumn<bool>("authenticated");
        QTest::addColumn<int>("refreshes");
        QTest::newRow("no tokens") << 0 << false << false << 0;
        // No margin at start-up, unlike the gateway's 30 seconds.
        QTest::newRow("expires in 10 s: taken as it is") << 10 << false << true << 0;
        QTest::newRow("expired, refresh works") << -5 << false << true << 1;
        QTest::newRow("expired, refresh refused") << -5 << true << false << 1;
    }

    void startUpCheck() {
        QFETCH(int, seed);
        QFETCH(bool, refusesRefresh);
        QFETCH(bool, authenticated);
        QFETCH(int, refreshes);
        AuthFixture f(m_cert);
        // A seed of 0 leaves the store empty; a negative one stores a token that has already
        // expired, which is what forces a refresh.
        const TestTokenPair seeded = seed ? f.seedTokens(seed) : TestTokenPair{};
        if (refusesRefresh)
            f.server.refuseNext(TestSignInServer::refreshPath);
        Rig rig(f);
        rig.settle();
        if (authenticated) {
            QVERIFY(rig.as<AuthAuthenticated>());
            // After a refresh the state must carry the token the server has just issued, otherwise
            // the seeded one unchanged.
            const QString expected = refreshes ? f.server.lastIssued().accessToken : seeded.accessToken;
            QCOMPARE(rig.as<AuthAuthenticated>()->accessToken, expected);
        } else {
            QVERIFY(rig.as<AuthUnauthenticated>());
        }
        // Counting requests shows that a token still valid costs no refresh and that a refused
        // refresh is not tried again.
        QCOMPARE(f.server.requestsTo(TestSignInServer::refreshPath).size(), refreshes);
    }

    void signInAndConfirm() {
        AuthFixture f(m_cert);
        Rig rig(f);
        rig.settle();
        rig.type("alice", alicePassword);

        // Started without waiting, unlike rig.login(), so that the state between request and
        // answer can be seen. take() then waits for the answer.
        Pending<Unit> login([&](QObject* context, Callback<Unit> done) {
            rig.notifier->login("alice", alicePassword, context, done);
        });
        // The loading state is set before login() returns; no event has been processed yet.
        QVERIFY(rig.as<AuthLoading>());
        login.take();
        QVERIFY(rig.as<AuthAwaitingConfirmation>());
        // The window ends 60 seconds after the answer. The comparison can be exact because the
        // manual clock has not moved since the request.
        QVERIFY(*rig.as<AuthAwaitingConfirmation>() ==
                (AuthAwaitingConfirmation{7, "alice", std::nullopt, f.clock.now() + 60s}));
        QCOMPARE(rig.form.state().password, alicePassword); // a new code may still need it

        f.clock.advance(12s);
        QVERIFY(rig.confirm("482913", 7));
        QVERIFY(rig.as<AuthAuthenticated>());
        // Reads through a newly opened store, so the token must have been written and not merely
        // be held in the state.
        QCOMPARE(rig.as<AuthAuthenticated>()->accessToken, f.openStore()->read("access_token").value());
        // Once signed in, the password is gone from the form while the name stays.
        QCOMPARE(rig.form.state(), (LoginFormState{"alice", QString()}));
    }

    void wrongCodeKeepsTheWindowOpen() {
        AuthFixture f(m_cert);
        Rig rig(f);
        rig.settle();
        rig.form.setPassword(alicePassword);
        QVERIFY(rig.login("alice", alicePassword));
        // Kept to show that a failed attempt neither extends nor shortens the window.
        const std::optional<AppInstant> expiry = rig.as<AuthAwaitingConfirmation>()->codeExpiresAt;

        f.clock.advance(10s);
        QVERIFY(rig.confirm("000000", 7));
        QVERIFY(rig.as<AuthAwaitingConfirmation>());
        // A wrong code leads back to the same step with the server's message, not to AuthFailure,
        // so the user can try again.
        QVERIFY(*rig.as<AuthAwaitingConfirmation>() ==
                (AuthAwaitingConfirmation{7, "alice", QString("Code ungültig"), expiry}));
        // Ten of the 60 seconds have passed, which leaves 50 and the text "00:50".
        const auto window = ConfirmationCodeCooldown::endingAt(*expiry);
        QVERIFY(!window.isExpired(f.clock.now()));
        QCOMPARE(window.formattedRemaining(f.clock.now()), QString("00:50"));
        QCOMPARE(rig.form.state().password, alicePassword);

        // No usable answer at all: the fixed text, same window.
        f.server.failNext(TestSignInServer::confirmationPath, 500, "kaputt");
        QVERIFY(rig.confirm("482913", 7));
        QVERIFY(*rig.as<AuthAwaitingConfirmation>() ==
                (AuthAwaitingConfirmation{7, "alice", QString("Bestätigung fehlgeschlagen"), expiry}));

        // The queued failure was used up by the attempt before, so the same code now reaches the
        // server's real check and signs in.
        QVERIFY(rig.confirm("482913", 7));
        QVERIFY(rig.as<AuthAuthenticated>());
    }

    void signInFailures_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status"); // 0: the server's own answer
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // The server reports success but gives user id 0. Without a usable id there is no one to
        // confirm a code for, so this has to count as a failed sign-in.
        const QByteArray acceptedWithoutId =
            R"({"isSuccess":true,"message":"","userId":0,"userName":"alice","password":"","confirmationCode":"",)"
            R"("applicationInstallationId":"","applicationInstallationVersion":"",)"
            R"("applicationInstallationType":"","deviceinfoType":"","deviceinfoOperatingSystem":""})";
        QTest::newRow("wrong password")
            << "falsch" << 0 << QByteArray() << "Benutzername oder Passwort falsch";
        QTest::newRow("accepted without a user id")
            << alicePassword << 200 << acceptedWithoutId << "Ungültige Anmeldedaten";
        // Here the message is put together from the HTTP status and, on a second line, the body of
        // the answer.
        QTest::newRow("server down") << alicePassword << 503 << QByteArray("Wartung")
                                     << "Login fehlgeschlagen. HTTP 503\nWartung";
    }

    void signInFailures() {
        QFETCH(QString, password);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        AuthFixture f(m_cert);
        if (status)
            f.server.failNext(TestSignInServer::loginPath, status, body);
        Rig rig(f);
        rig.settle();
        rig.type("alice", password);
        QVERIFY(rig.login("alice", password));
        QVERIFY(rig.as<AuthFailure>());
        QCOMPARE(rig.as<AuthFailure>()->message, message);
        // A failed sign-in clears the password and keeps the name. This differs from a wrong code,
        // after which the password stays for a possible resend.
        QCOMPARE(rig.form.state(), (LoginFormState{"alice", QString()}));
    }

    void newCodeAfterTheWindowIsOver() {
        AuthFixture f(m_cert);
        Rig rig(f);
        rig.settle();
        rig.type("alice", alicePassword);
        QVERIFY(rig.login("alice", alicePassword));
        // One second beyond the 60 second window.
        f.clock.advance(61s);

        QCOMPARE(rig.resend(7, "alice"), std::optional<bool>(true));
        // The new window counts from the resend and not from the first sign-in; the clock has
        // stood still since, so now plus 60 seconds is exact.
        const AppInstant newExpiry = f.clock.now() + 60s;
        QVERIFY(*rig.as<AuthAwaitingConfirmation>() ==
                (AuthAwaitingConfirmation{7, "alice", std::nullopt, newExpiry}));
        // A new code is obtained by signing in again, so the login path has two requests, and the
        // second one carries the digest of the password and not its plain text.
        QCOMPARE(f.server.requestsTo(TestSignInServer::loginPath).size(), 2);
        QCOMPARE(f.server.requestsTo(TestSignInServer::loginPath).at(1).json().value("password").toString(),
                 LoginDto::passwordDigest(alicePassword));

        f.clock.advance(61s);
        f.server.refuseNext(TestSignInServer::loginPath);
        QCOMPARE(rig.resend(7, "alice"), std::optional<bool>(false));
        // A refused resend stays on the confirmation step with a message and keeps the last
        // expiry, even though that moment passed a second ago.
        QVERIFY(*rig.as<AuthAwaitingConfirmation>() ==
                (AuthAwaitingConfirmation{7, "alice", QString("Anmeldung abgelehnt"), newExpiry}));
    }

    void reviewBypass_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("userId");
        QTest::addColumn<bool>("serverRefuses");
        QTest::addColumn<bool>("authenticated");
        QTest::newRow("review account") << "review"
                                        << "r" << 9 << false << true;
        // Nothing is queued for this row: the server turns the bypass down by itself because the
        // account is an ordinary one. The last row makes it refuse an account it would otherwise
        // let through.
        QTest::newRow("ordinary account") << "alice" << alicePassword << 7 << false << false;
        QTest::newRow("review account refused") << "review"
                                                << "r" << 9 << true << false;
    }

    void reviewBypass() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(int, userId);
        QFETCH(bool, serverRefuses);
        QFETCH(bool, authenticated);
        AuthFixture f(m_cert);
        if (serverRefuses)
            f.server.refuseNext(TestSignInServer::bypassPath);
        Rig rig(f);
        rig.settle();
        // Filled in so that the check for an empty password at the end proves that it was cleared,
        // whichever way the bypass went.
        rig.form.setPassword(password);
        QVERIFY(rig.login(user, password));
        QVERIFY(rig.bypass(userId));
        if (authenticated) {
            QVERIFY(rig.as<AuthAuthenticated>());
            QCOMPARE(rig.as<AuthAuthenticated>()->accessToken, f.openStore()->read("access_token").value());
        } else {
            QVERIFY(rig.as<AuthFailure>());
            QCOMPARE(rig.as<AuthFailure>()->message, QString("Skip fehlgeschlagen"));
            // A refused bypass must leave no token behind, or the next start would find the user
            // signed in.
            QVERIFY(!f.openStore()->read("access_token"));
        }
        QCOMPARE(rig.form.state().password, QString());
        // The bypass has its own path on the server; no confirmation code is sent along the way.
        QVERIFY(f.server.requestsTo(TestSignInServer::confirmationPath).isEmpty());
    }

    void cancelOnlyFromTheConfirmationStep() {
        AuthFixture f(m_cert);
        Rig rig(f);
        rig.settle();
        // Connected after settle(), so the start-up change is not counted and zero means that the
        // refused cancel emitted nothing.
        QSignalSpy changes(rig.notifier.get(), &StateHolder::changed);
        QVERIFY(!rig.notifier->cancelLoginConfirmation());
        QCOMPARE(changes.count(), 0);
        QVERIFY(rig.as<AuthUnauthenticated>());

        rig.form.setPassword(alicePassword);
        QVERIFY(rig.login("alice", alicePassword));
        QVERIFY(rig.notifier->cancelLoginConfirmation());
        QVERIFY(rig.as<AuthUnauthenticated>());
        QCOMPARE(rig.form.state().password, QString());
        // The first cancel has already left the confirmation step, so a second one finds nothing
        // to cancel and returns false.
        QVERIFY(!rig.notifier->cancelLoginConfirmation());
    }

    void callersOutliveTheNotifier() {
        AuthFixture f(m_cert);
        auto rig = std::make_unique<Rig>(f);
        rig->settle();
        // The server keeps this answer back, so the login is certain to be still open when the
        // notifier is destroyed.
        f.server.holdNext(TestSignInServer::loginPath);
        // Lives outside the rig: the callbacks belong to this object, so destroying the notifier
        // does not take away the one who waits for them.
        QObject caller;
        Pending<Unit> login(
            [&](Callback<Unit> done) { rig->notifier->login("alice", alicePassword, &caller, done); });
        // Waits until the login has arrived at the server; destroying the rig earlier would test a
        // request that was never sent.
        QTRY_COMPARE(f.server.http().heldCount(), 1);
        Pending<bool> resent([&](Callback<bool> done) {
            rig->notifier->resendConfirmationCode(alicePassword, 7, "alice", "alice", &caller, done);
        });
        rig.reset(); // the scope went with both requests in flight
        // Both calls must still be answered after the notifier is gone, the resend with false. A
        // caller left without an answer would wait for good, for example behind a busy button.
        login.take();
        QCOMPARE(resent.take(), false);
        f.server.releaseHeld();
    }

    // Remaining time is rounded up to whole seconds: 50500 ms elapsed leaves 9500 ms, shown as
    // "00:10", and the last millisecond still shows "00:01". "00:00" therefore appears only when
    // the window has expired, and it stays there instead of going negative.
    void cooldownText_data() {
        QTest::addColumn<int>("elapsedMs");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expired");
        QTest::newRow("start") << 0 << "01:00" << false;
        QTest::newRow("all of the first second") << 999 << "01:00" << false;
        QTest::newRow("one second") << 1000 << "00:59" << false;
        QTest::newRow("9.5 s left") << 50500 << "00:10" << false;
        QTest::newRow("9 s left") << 51000 << "00:09" << false;
        QTest::newRow("last millisecond") << 59999 << "00:01" << false;
        QTest::newRow("over") << 60000 << "00:00" << true;
        QTest::newRow("long over") << 75000 << "00:00" << true;
    }

    void cooldownText() {
        QFETCH(int, elapsedMs);
        QFETCH(QString, text);
        QFETCH(bool, expired);
        const AppInstant start = AppInstant::fromMSecsSinceEpoch(1'700'000'000'000);
        // Built from its start, with the end 60 seconds later, whereas endingAt() takes the end
        // itself.
        const ConfirmationCodeCooldown window{start};
        const AppInstant now = start + std::chrono::milliseconds(elapsedMs);
        QCOMPARE(window.formattedRemaining(now), text);
        QCOMPARE(window.isExpired(now), expired);
    }

    void countdownFollowsTheClock() {
        ManualClock clock(AppInstant::fromMSecsSinceEpoch(1'700'000'000'000));
        // Ticks every 5 ms of real time but reads the time left from the manual clock, so 40
        // seconds pass without waiting for them.
        ConfirmationCountdown countdown(&clock, 5ms);
        QSignalSpy closed(&countdown, &ConfirmationCountdown::windowClosed);

        // Opened 20 seconds after the sign-in answer: the window is the
        // state's, not the page's.
        countdown.start(clock.now() + 40s);
        // start() takes effect at once; no tick is needed before the window is open and its text
        // is right.
        QVERIFY(countdown.isOpen());
        QCOMPARE(countdown.formattedRemaining(), QString("00:40"));
        clock.advance(39s);
        QTRY_COMPARE(countdown.formattedRemaining(), QString("00:01"));
        QCOMPARE(closed.count(), 0);
        // Brings the clock exactly to the end. Zero time left already counts as closed, and the
        // signal comes with the next tick.
        clock.advance(1s);
        QTRY_COMPARE(closed.count(), 1);
        QVERIFY(!countdown.isOpen());
        QCOMPARE(countdown.formattedRemaining(), QString("00:00"));
        QTest::qWait(30); // further ticks do not close it again
        QCOMPARE(closed.count(), 1);

        // The same object can be started again after it has closed.
        countdown.start(clock.now() + 60s); // a new code
        QVERIFY(countdown.isOpen());
        QCOMPARE(countdown.formattedRemaining(), QString("01:00"));
        countdown.stop();
        QVERIFY(!countdown.isRunning());
    }

    void submitSeesTheWindowClosedAtOnce() {
        ManualClock clock(AppInstant::fromMSecsSinceEpoch(1'700'000'000'000));
        ConfirmationCountdown countdown(&clock); // ticks each second
        QSignalSpy closed(&countdown, &ConfirmationCountdown::windowClosed);
        countdown.start(clock.now() + 60s);
        // The clock has passed the end, but the next tick may be up to a second away. Without
        // refresh() the countdown would still report an open window.
        clock.advance(61s);
        countdown.refresh(); // what a submit does before sending
        QVERIFY(!countdown.isOpen());
        // Checked without waiting: refresh() emits the signal before it returns.
        QCOMPARE(closed.count(), 1);
    }

    void signOutReplacesTheScope() {
        AuthFixture f(m_cert);
        // Puts the fixture's clock in place for code that takes the app's clock, as the notifier
        // here is made by its provider and not handed a clock as in Rig.
        ScopedAppClock scopedClock(f.clock);
        ResettableProviderScope root([&f](AppScope& scope) {
            scope.overrideWith(authRepositoryProvider, [&f](AppScope&) { return f.repository(); });
        });

        AppScope& first = root.scope();
        AuthNotifier& notifier = first.read(authNotifierProvider);
        QTRY_VERIFY(std::holds_alternative<AuthUnauthenticated>(notifier.state()));
        LoginFormNotifier& form = first.read(loginFormProvider);
        form.setEmail("alice");
        form.setPassword(alicePassword);
        QVERIFY(awaitCall<Unit>([&](QObject* c, Callback<Unit> d) {
                    notifier.login("alice", alicePassword, c, d);
                }).calls == 1);
        QVERIFY(awaitCall<Unit>([&](QObject* c, Callback<Unit> d) {
                    notifier.confirmLogin("482913", 7, c, d);
                }).calls == 1);
        QVERIFY(std::holds_alternative<AuthAuthenticated>(notifier.state()));

        // The gateway's view of the same tokens.
        const auto bearer = awaitCall<Result<QString>>([&](QObject* c, Callback<Result<QString>> d) {
            first.read(tokenSourceProvider).getValidAccessToken(c, d);
        });
        QCOMPARE(bearer.value->value(), f.openStore()->read("access_token").value());
        const QString installationId = f.openStore()->read("installation_id").value();

        // These watch the old objects without keeping them alive. Once the scope has been
        // replaced, the references first, notifier and form dangle, so from then on only the
        // pointers may be asked.
        const QPointer<AppScope> oldScope(&first);
        const QPointer<AuthNotifier> oldNotifier(&notifier);
        const QPointer<AuthRepository> oldRepository(&first.read(authRepositoryProvider));
        const QPointer<LoginFormNotifier> oldForm(&form);

        notifier.logout();
        QVERIFY(std::holds_alternative<AuthAuthenticated>(notifier.state())); // until the scope goes
        // Logout clears the stored tokens before it returns, but the scope is replaced later from
        // the event loop. The notifier thus survives its own call, and its state stays as it was
        // until then.
        QCOMPARE(root.counter(), 0);
        auto store = f.openStore();
        QVERIFY(!store->read("access_token"));
        QVERIFY(!store->read("refresh_token"));
        // The installation id belongs to the device's installation and not to the session, so it
        // must survive a logout unchanged.
        QCOMPARE(store->read("installation_id"), installationId);

        QTRY_COMPARE(root.counter(), 1);
        QVERIFY(!oldScope);
        QVERIFY(!oldNotifier);
        QVERIFY(!oldRepository);
        QVERIFY(!oldForm);
        // Read from root.scope() again, which now returns the new scope. Its notifier runs its own
        // start-up check and finds no tokens.
        AuthNotifier& fresh = root.scope().read(authNotifierProvider);
        QTRY_VERIFY(std::holds_alternative<AuthUnauthenticated>(fresh.state()));
        QCOMPARE(root.scope().read(loginFormProvider).state(), LoginFormState{});
        // The access token was valid throughout and the new scope found none to renew, so no step
        // should have asked for a refresh.
        QVERIFY(f.server.requestsTo(TestSignInServer::refreshPath).isEmpty());
    }
};

ORV_TEST_MAIN(TestAuthNotifier)

} // namespace tst_auth_notifier

#include "tst_auth_notifier.moc"
