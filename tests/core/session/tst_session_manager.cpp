/*
 * Runs whole sessions against a local sign-in server and gateway: building one from stored tokens
 * or a sign-in, choosing the tenant, loading permissions, and ending it once a token is refused
 * for good. SessionLife holds the servers, the token store and the resettable scope. Users, tokens
 * and prepared failures come first, because reading the session starts its build; settled() then
 * waits for the outcome. A sign-out replaces the scope, so tests fetch objects again through life
 * afterwards and do not use earlier references. LogRecorder and the servers' request lists show
 * how often something was tried.
 */
#include <atomic>
#include <memory>

#include <QFileInfo>
#include <QSignalSpy>
#include <QUuid>
#include <QtTest>

#include "core/config/app_info.h"
#include "core/grpc/grpc_gateway_service.h"
#include "core/live/gateway_live_stream.h"
#include "core/live/live_providers.h"
#include "core/logging/app_logger.h"
#include "core/logging/client_log_sender.h"
#include "core/permissions/action_permissions_manager.h"
#include "core/permissions/enabled_modules.h"
#include "core/permissions/field_permissions_manager.h"
#include "core/permissions/permission_repository.h"
#include "support/log_recorder.h"
#include "support/session_fixture.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;
using namespace std::chrono_literals;

// Its own namespace: the tests of an area are compiled together.
namespace tst_session_manager {

namespace {

const QString kActionPath = QLatin1String(PermissionRepository::actionPermissionsPath);
const QString kFieldPath = QLatin1String(PermissionRepository::fieldPermissionsPath);
const QString kTenantKey = QLatin1String(SessionManager::activeTenantKey);

// Writes a mask as the catalogue carries it, base64 over the mask's bytes, so the tests can name
// plain bit numbers.
QString catalogueMask(std::initializer_list<int> bits) {
    return QString::fromLatin1(PermissionMask::fromBits(bits).bytes().toBase64());
}

// Logged as a warning for each failed build attempt, so the tests count attempts by counting this
// text.
const QString kAttemptFailed = QStringLiteral("Sitzung konnte nicht aufgebaut werden");

// Folds a state into one text, so a single comparison covers both its kind and its error message,
// and a failed check prints something readable.
QString describe(const AsyncValue<SessionModel>& state) {
    if (state.hasError())
        return QStringLiteral("error: ") + state.errorMessage();
    return state.isLoading() ? QStringLiteral("loading") : QStringLiteral("data");
}

// Access revoked on the gateway: every call of the method (of any, when
// empty) that carries the token is refused with status 16.
TestGateway::Responder refusing(const std::string& bearer, const std::string& method = {}) {
    // The strings are copied into the lambda because the gateway keeps it after this function has
    // returned. An empty optional means the responder has no say, and the gateway answers as
    // usual.
    return [bearer, method](const RecordedRequest& r) -> std::optional<Reply> {
        if ((method.empty() || r.method == method) && r.header("authorization") == bearer)
            return Reply::failure(grpc::StatusCode::UNAUTHENTICATED, "token revoked");
        return std::nullopt;
    };
}

} // namespace

class TestSessionManager : public QObject {
    Q_OBJECT

private slots:
    // The sender is shared by the whole process, so this holds for all tests here. At 20 ms a
    // flush, a wait of 300 ms covers about fifteen of them.
    void initTestCase() { ClientLogSender::instance()->setFlushInterval(20ms); }

    // The user is granted tenants 3, 7 and 12. A remembered value counts only if it is a number
    // among these; in the other rows the session starts in 3, the lowest.
    void startsInTheRememberedTenantWhileItIsGranted_data() {
        QTest::addColumn<QVariant>("remembered");
        QTest::addColumn<int>("active");
        QTest::newRow("nothing remembered: the lowest") << QVariant() << 3;
        QTest::newRow("remembered and granted") << QVariant(12) << 12;
        QTest::newRow("remembered, no longer granted") << QVariant(5) << 3;
        QTest::newRow("remembered value is no number") << QVariant(QStringLiteral("zwölf")) << 3;
    }
    void startsInTheRememberedTenantWhileItIsGranted() {
        QFETCH(QVariant, remembered);
        QFETCH(int, active);
        SessionLife life;
        // The tenants are given out of order on purpose: the model below must list them sorted as
        // 3, 7, 12.
        life.addUser("carol", 11, maskClaims({{7, {0}}, {3, {0}}, {12, {0}}}));
        life.seedTokensFor("carol");
        if (remembered.isValid())
            life.rememberTenant(remembered);

        QVERIFY(life.settled());
        const AsyncValue<SessionModel>& state = life.session().state();
        QVERIFY2(state.hasValue(), qPrintable(describe(state)));
        QCOMPARE(state.value(), (SessionModel{11, "carol", {3, 7, 12}, active}));
        QCOMPARE(life.scope().read(activeTenantIdProvider).state(), std::optional<int>(active));
        // Choosing wrote nothing back.
        const auto preferences = life.openPreferences();
        // Falling back to 3 must not replace a remembered 5. Where nothing was remembered, the key
        // must still be missing, and both texts compare as empty.
        QCOMPARE(preferences->contains(kTenantKey), remembered.isValid());
        QCOMPARE(preferences->value(kTenantKey).toString(), remembered.toString());
    }

    void setActiveTenantSwitchesOnlyToAnotherGrantedTenant_data() {
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("switches");
        QTest::newRow("the active tenant") << 3 << false;
        QTest::newRow("a tenant not granted") << 5 << false;
        QTest::newRow("another granted tenant") << 12 << true;
    }
    void setActiveTenantSwitchesOnlyToAnotherGrantedTenant() {
        QFETCH(int, target);
        QFETCH(bool, switches);
        SessionLife life;
        life.addUser("carol", 11, maskClaims({{7, {0}}, {3, {0}}, {12, {0}}}));
        life.seedTokensFor("carol");
        QVERIFY(life.settled());
        SessionManager& session = life.session();
        ActiveTenantIdNotifier& activeTenant = life.scope().read(activeTenantIdProvider);
        // The spies are attached after the session has settled, so the signals of the build itself
        // are not counted.
        QSignalSpy sessionChanged(&session, &StateHolder::changed);
        QSignalSpy tenantChanged(&activeTenant, &StateHolder::changed);
        // What the preferences hold at the moment readers learn of the switch.
        std::optional<QVariant> storedWhenPublished;
        // Runs inside the signal, so it sees the preferences at that very moment. The outer
        // optional stays empty if the signal never comes, and an invalid variant inside it means
        // the key was not stored yet.
        connect(&session, &StateHolder::changed, this,
                [&] { storedWhenPublished = life.openPreferences()->value(kTenantKey); });

        session.setActiveTenant(target);

        if (!switches) {
            QCOMPARE(sessionChanged.count(), 0);
            QCOMPARE(tenantChanged.count(), 0);
            QCOMPARE(session.state().value().activeTenantId, 3);
            // The missing file shows that neither the build nor the ignored switch wrote anything.
            QVERIFY(!QFileInfo::exists(life.preferencesPath()));
            return;
        }
        QCOMPARE(sessionChanged.count(), 1);
        QCOMPARE(tenantChanged.count(), 1);
        QCOMPARE(session.state().value(), (SessionModel{11, "carol", {3, 7, 12}, target}));
        QCOMPARE(activeTenant.state(), std::optional<int>(target));
        QVERIFY(storedWhenPublished.has_value());
        // The session publishes the new tenant first and stores it afterwards; at the time of the
        // signal the key must still be absent.
        QVERIFY2(!storedWhenPublished->isValid(), "written before the switch was published");
        // On disk, for the next start.
        QSettings reopened(life.preferencesPath(), QSettings::IniFormat);
        // Read once setActiveTenant has returned and without an event loop turn, so storing the
        // choice belongs to the call itself.
        QCOMPARE(reopened.value(kTenantKey).toInt(), target);
    }

    void aTokenWithoutUserNameGivesAnEmptyName() {
        SessionLife life;
        QJsonObject claims = maskClaims({{4, {0}}});
        // The user id arrives as text in this claim and becomes the number 21 in the model. No
        // user name claim is set, which is the case under test.
        claims.insert("nameid", "21");
        life.seedAccessToken(claims);
        QVERIFY(life.settled());
        QVERIFY2(life.session().state().hasValue(), qPrintable(describe(life.session().state())));
        QCOMPARE(life.session().state().value(), (SessionModel{21, QString(), {4}, 4}));
    }

    // A token the server never signed, but not expired, passes the start-up
    // check; the session build then signs the user out, as no retry could
    // mend it: the store is emptied and the sign-in page is next.
    void aTokenThatIsNotGenuineSignsTheUserOut_data() {
        QTest::addColumn<QString>("damage");
        QTest::newRow("signed with another key") << "forged";
        QTest::newRow("signature damaged") << "damaged";
    }
    void aTokenThatIsNotGenuineSignsTheUserOut() {
        QFETCH(QString, damage);
        SessionLife life;
        LogRecorder log;
        QJsonObject claims = maskClaims({{3, {0, 1}}});
        claims.insert("unique_name", "carol");
        QString token =
            life.seedAccessToken(claims, damage == "forged" ? QByteArray("x").repeated(64) : QByteArray());
        if (damage == "damaged") {
            // Swaps the third character from the end, and the choice between A and B makes sure
            // that it changes. The last character of unpadded base64 may carry unused bits, so a
            // change there could leave the signature as it was.
            token[token.size() - 3] =
                token[token.size() - 3] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
            // The damaged token has to be stored over the genuine one that seedAccessToken put
            // there.
            life.storeTokens(token, QStringLiteral("refresh-unknown-to-the-server"));
        }
        QSignalSpy replaced(&life.root, &ResettableProviderScope::scopeReplaced);
        QVERIFY(std::holds_alternative<AuthAuthenticated>(life.authNotifier().state()));
        // The call is made only to start the build. The reference is dropped, as the scope that
        // owns the session is about to be replaced.
        life.session();
        QTRY_COMPARE(replaced.count(), 1);
        QTRY_VERIFY(std::holds_alternative<AuthUnauthenticated>(life.authNotifier().state()));
        const AuthTokenKeys keys = AuthTokenKeys::forTrack(AppEnvironment::stable);
        QVERIFY(!life.auth.openStore()->read(keys.accessToken).has_value());
        QVERIFY(!life.auth.openStore()->read(keys.refreshToken).has_value());
        // This session comes from the new scope, which starts without tokens.
        QCOMPARE(describe(life.session().state()), QStringLiteral("error: Nicht eingeloggt"));
        // A single error entry: the user is signed out once, and the failed check is not logged
        // again by another attempt.
        QCOMPARE(log.at(LogLevel::error).size(), 1);
        QCOMPARE(log.at(LogLevel::error).at(0).message, QStringLiteral("Zugangstoken ungültig, Abmeldung"));
        QCOMPARE(log.count(LogLevel::warning, kAttemptFailed), 0);
        QCOMPARE(life.auth.server.requestsTo(kActionPath).size(), 0);
        // The third part of a token is its signature and the first 20 characters belong to its
        // header. Neither may show up in a log entry.
        QVERIFY(!log.everything().contains(token.section('.', 2)));
        QVERIFY(!log.everything().contains(token.left(20)));
    }

    // A genuine token that is not valid yet may be a matter of clocks: it is
    // tried like any failed attempt and ends without permissions.
    void aTokenNotValidYetEndsWithoutPermissions() {
        SessionLife life;
        LogRecorder log;
        QJsonObject claims = maskClaims({{3, {0, 1}}});
        claims.insert("unique_name", "carol");
        // The token becomes valid 60 seconds from the test's present and is signed with the
        // server's own key, so its start time is the only thing wrong with it.
        claims.insert("nbf", double(life.auth.nowSeconds() + 60));
        const QString token = life.seedAccessToken(claims);

        QVERIFY(life.settled());
        QCOMPARE(describe(life.session().state()), QStringLiteral("error: Keine Berechtigungen gefunden"));
        // Every attempt looked at the token again, and no attempt got further.
        QCOMPARE(log.count(LogLevel::error, "[PermissionService] JWT Claim Parsing fehlgeschlagen"),
                 life.timings.maxAttempts);
        // One warning for each attempt, matching the one parsing error for each attempt above. The
        // token was refused every time, so the catalogues were not asked for.
        QCOMPARE(log.count(LogLevel::warning, kAttemptFailed), life.timings.maxAttempts);
        QCOMPARE(life.auth.server.requestsTo(kActionPath).size(), 0);
        QVERIFY(!log.everything().contains(token.section('.', 2)));
        QVERIFY(!log.everything().contains(token.left(20)));
    }

    void notBeingSignedInFailsAtOnce_data() {
        QTest::addColumn<bool>("signInRefused");
        QTest::newRow("no stored tokens") << false;
        QTest::newRow("sign-in refused") << true;
    }
    void notBeingSignedInFailsAtOnce() {
        QFETCH(bool, signInRefused);
        SessionLife life;
        LogRecorder log;
        life.addUser("carol", 11, maskClaims({{3, {0}}}));
        SessionManager& session = life.session();
        AuthNotifier& auth = life.authNotifier();
        // The start-up check has to finish first; only then has the session an auth state it can
        // fail on.
        QTRY_VERIFY(std::holds_alternative<AuthUnauthenticated>(auth.state()));
        if (signInRefused) {
            auth.login("carol", "falsch");
            QTRY_VERIFY(std::holds_alternative<AuthFailure>(auth.state()));
        }
        // A failed sign-in and missing tokens give the same error, and it is there without another
        // turn of the event loop.
        QCOMPARE(describe(session.state()), QStringLiteral("error: Nicht eingeloggt"));

        // Many retry pauses later nothing was tried again.
        QSignalSpy changed(&session, &StateHolder::changed);
        // Ten retry pauses would be enough for further attempts to show as a changed state or a
        // logged warning.
        QTest::qWait(int(life.timings.retryDelay.count()) * 10);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(log.count(LogLevel::warning, kAttemptFailed), 0);
    }

    void waitsWhileTheUserSignsInAndBuildsOnceConfirmed() {
        SessionLife life;
        life.addUser("carol", 11, maskClaims({{3, {0}}}));
        SessionManager& session = life.session();
        AuthNotifier& auth = life.authNotifier();
        QTRY_VERIFY(std::holds_alternative<AuthUnauthenticated>(auth.state()));

        auth.login("carol", "carol-pw");
        // Already loading directly after the call, before the event loop runs: the session follows
        // the sign-in state at once and does not keep showing its earlier error.
        QVERIFY(session.state().isLoading());
        QTRY_VERIFY(std::holds_alternative<AuthAwaitingConfirmation>(auth.state()));
        // Several polls of the sign-in state later it still waits.
        QTest::qWait(int(life.timings.signInPollInterval.count()) * 6);
        // A sign-in that waits for its code is no failure, so six poll intervals must neither end
        // the wait nor start a download.
        QVERIFY(session.state().isLoading());
        QCOMPARE(life.auth.server.requestsTo(kActionPath).size(), 0);

        auth.confirmLogin("123456", 11);
        QVERIFY(life.settled());
        QVERIFY2(session.state().hasValue(), qPrintable(describe(session.state())));
        QCOMPARE(session.state().value(), (SessionModel{11, "carol", {3}, 3}));
        // One request in all, so the repeated polls did not lead to more than one build.
        QCOMPARE(life.auth.server.requestsTo(kActionPath).size(), 1);
    }

    void catalogueFailuresAreRetriedThenReported_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // The number of prepared bad answers, used up one for each request to the path. With 5 of
        // them each attempt meets one, and the error is reported.
        QTest::addColumn<int>("failures");
        QTest::addColumn<QString>("error"); // how the failure starts; empty: the session builds
        QTest::addColumn<int>("actionRequests");
        QTest::addColumn<int>("fieldRequests");
        const QByteArray refused = R"({"message":"nein"})";
        // The field catalogue is asked for only after the action catalogue has arrived, hence 5
        // requests for the first and none for the second.
        QTest::newRow("action catalogue refused every time")
            << kActionPath << 500 << refused << 5 << "Fehler beim Laden der Action-Permissions" << 5 << 0;
        // Each attempt starts over with the action catalogue, even though that one loaded before,
        // so both paths see 5 requests.
        QTest::newRow("field catalogue refused every time")
            << kFieldPath << 403 << refused << 5 << "Fehler beim Laden der Field-Permissions" << 5 << 5;
        QTest::newRow("field catalogue unreadable every time")
            << kFieldPath << 200 << QByteArray(R"({"data":5})") << 5 << "FormatException: " << 5 << 5;
        // Attempts 1 and 2 fail at the action catalogue and attempt 3 gets through both: 3 action
        // requests and 1 field request.
        QTest::newRow("action catalogue refused twice") << kActionPath << 500 << refused << 2 << "" << 3 << 1;
    }
    void catalogueFailuresAreRetriedThenReported() {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, failures);
        QFETCH(QString, error);
        QFETCH(int, actionRequests);
        QFETCH(int, fieldRequests);
        SessionLife life;
        life.addUser("carol", 11, maskClaims({{3, {0}}}));
        life.seedTokensFor("carol");
        for (int i = 0; i < failures; ++i)
            life.auth.server.failNext(path, status, body);

        QVERIFY(life.settled());
        const AsyncValue<SessionModel>& state = life.session().state();
        if (error.isEmpty()) {
            QVERIFY2(state.hasValue(), qPrintable(describe(state)));
        } else {
            // Only the start is compared, because a format error goes on with details after its
            // prefix.
            QVERIFY2(state.hasError() && state.errorMessage().startsWith(error), qPrintable(describe(state)));
        }
        QCOMPARE(life.auth.server.requestsTo(kActionPath).size(), actionRequests);
        QCOMPARE(life.auth.server.requestsTo(kFieldPath).size(), fieldRequests);
    }

    void permissionsComeFromTheServedCataloguesAndTheToken() {
        SessionLife life;
        life.auth.server.setActionPermissions(moduleCatalogue());
        life.auth.server.setFieldPermissions(
            QJsonArray{QJsonObject{{"fieldId", 1},
                                   {"fieldSys", "bw_name"},
                                   {"fieldPermissionMaskRead", catalogueMask({0})},
                                   {"fieldPermissionMaskWrite", catalogueMask({1})},
                                   {"fieldPermissionMaskInvisible", catalogueMask({2})}}});
        // Tenant 3: reads members (bit 2), writes rooms (bit 5); tenant 7:
        // writes the dashboard (bit 1).
        QJsonObject claims = maskClaims({{3, {2, 5}}, {7, {1}}});
        // Field permissions travel in the same token under their own claim prefix, so the two sets
        // of claims can be merged without overwriting each other.
        const QJsonObject fieldClaims = maskClaims({{3, {0, 9}}}, QStringLiteral("FieldPermission_"));
        for (auto it = fieldClaims.begin(); it != fieldClaims.end(); ++it)
            claims.insert(it.key(), it.value());
        life.addUser("carol", 11, claims);
        const TestTokenPair tokens = life.seedTokensFor("carol");

        QVERIFY(life.settled());
        QVERIFY2(life.session().state().hasValue(), qPrintable(describe(life.session().state())));
        const ActionPermissionsManager& actions = life.scope().read(actionPermissionsManagerProvider);
        // The result is 1 for reading, 2 for writing and 0 for neither. Tenant 3 holds bit 2, the
        // read bit of this module, which gives 1; spaces around the name and its letter case do
        // not matter.
        QCOMPARE(actions.checkPermission(" Personendaten ", 3), 1);
        QCOMPARE(actions.checkPermission("raumverwaltung", 3), 2);
        QCOMPARE(actions.checkPermission("dashboard", 3), 0);
        // The same module gave 0 for tenant 3 above. Bit 1 is granted to tenant 7 alone, so masks
        // must not mix between tenants.
        QCOMPARE(actions.checkPermission("dashboard", 7), 2);
        QCOMPARE(actions.checkPermission("personendaten", 7), 0);
        // The token says nothing about tenant 12, and the next check asks for a module no
        // catalogue names. Both give 0 and not an error.
        QCOMPARE(actions.checkPermission("personendaten", 12), 0);
        QCOMPARE(actions.checkPermission("unbekannt", 3), 0);
        // A module counts as enabled with reading or writing allowed; the dashboard, at 0 for this
        // tenant, is left out.
        QCOMPARE(life.scope().read(enabledModulesProvider, 3).state(),
                 (QStringList{"personendaten", "raumverwaltung"}));
        const FieldPermissionsManager& fields = life.scope().read(fieldPermissionsManagerProvider);
        // Tenant 7 has action claims but no field claims, so it has no entry here at all.
        QCOMPARE(fields.tenantMasks().keys(), QList<int>{3});
        QCOMPARE(fields.tenantMasks().value(3), PermissionMask::fromBits({0, 9}));
        // Both catalogues were asked for with the user's token.
        for (const QString& path : {kActionPath, kFieldPath})
            QCOMPARE(life.auth.server.requestsTo(path).at(0).header("authorization"),
                     "Bearer " + tokens.accessToken.toLatin1());
    }

    void aTokenAboutToExpireIsRefreshedBeforeTheBuild() {
        SessionLife life;
        life.addUser("carol", 11, maskClaims({{3, {0}}}));
        // Still valid, but within the refresh margin.
        const TestTokenPair old = life.auth.server.issueTokens("carol", life.auth.nowSeconds() + 10);
        // This token runs out 10 seconds from now. The refresh token stored with it is one the
        // server issued, so the refresh can succeed.
        life.storeTokens(old.accessToken, old.refreshToken);

        QVERIFY(life.settled());
        QVERIFY2(life.session().state().hasValue(), qPrintable(describe(life.session().state())));
        QCOMPARE(life.auth.server.requestsTo(AuthRepository::refreshPath).size(), 1);
        const QString fresh = life.auth.server.lastIssued().accessToken;
        QVERIFY(fresh != old.accessToken);
        // Already the first catalogue request carries the new token: the refresh comes before the
        // build and not as an answer to a refusal.
        QCOMPARE(life.auth.server.requestsTo(kActionPath).at(0).header("authorization"),
                 "Bearer " + fresh.toLatin1());
    }

    void aNewSignInStateDropsTheRunningBuild() {
        SessionLife life;
        life.addUser("carol", 11, maskClaims({{3, {0}}}));
        life.seedTokensFor("carol");
        // Holding this answer stops the first build halfway, with its request sent and its result
        // still to come.
        life.auth.server.holdNext(kActionPath);
        SessionManager& session = life.session();
        QTRY_COMPARE(life.auth.server.requestsTo(kActionPath).size(), 1);

        // The user signs in anew and fails while the first build waits.
        AuthNotifier& auth = life.authNotifier();
        auth.login("carol", "falsch");
        QTRY_VERIFY(std::holds_alternative<AuthFailure>(auth.state()));
        // The new sign-in state decides at once, although the older build is still waiting for its
        // answer.
        QCOMPARE(describe(session.state()), QStringLiteral("error: Nicht eingeloggt"));

        // The first build's answers arrive, and change nothing.
        QSignalSpy changed(&session, &StateHolder::changed);
        life.auth.server.releaseHeld();
        // The abandoned build goes on to its second download once the first is released. Seeing
        // that request proves its answers did arrive, so the unchanged state below means they were
        // discarded.
        QTRY_COMPARE(life.auth.server.requestsTo(kFieldPath).size(), 1);
        AuthRepository& repository = life.scope().read(authRepositoryProvider);
        // Waits until the last answer is in, then gives callbacks still queued one turn to run
        // before the state is checked.
        QTRY_COMPARE(repository.http().requestsInFlight(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(changed.count(), 0);
        QCOMPARE(describe(session.state()), QStringLiteral("error: Nicht eingeloggt"));
        // The old build must not have filled in the permissions either; tenant 3 would show that
        // it had.
        QVERIFY(!life.scope().read(actionPermissionsManagerProvider).hasTenant(3));
    }

    void theSessionBuildStartsTheLogUpload() {
        SessionLife life;
        life.addUser("carol", 11, maskClaims({{3, {0}}}));
        life.seedTokensFor("carol");
        QVERIFY(life.settled());
        QVERIFY(life.session().state().hasValue());

        // The random part makes the message unique, so an entry left by another test cannot be
        // taken for it.
        const QString probe = QStringLiteral("Probe nach der Anmeldung ") + QUuid::createUuid().toString();
        AppLogger::info(probe, {.source = QStringLiteral("tst_session_manager")});
        std::optional<clientlog::ClientLogBatch> carrier;
        // Uploads happen in batches, and the probe may sit in any of them among other entries. The
        // search therefore runs over all batches until one contains it, and keeps a copy of that
        // batch.
        QVERIFY(life.gateway.waitFor([&] {
            for (const clientlog::ClientLogBatch& batch : life.gateway.logBatches()) {
                for (const clientlog::ClientLogEntry& entry : batch.entries()) {
                    if (QString::fromStdString(entry.message()) == probe)
                        carrier = batch;
                }
            }
            return carrier.has_value();
        }));
        QCOMPARE(QString::fromStdString(carrier->app_version()), AppInfo::getAppVersionString());
    }

    // Access revoked: the gateway refuses the token (status 16) on one of
    // its channels, and the sign-in server refuses the refresh (401). The
    // session ends as for a token that is not genuine: the scope goes, the
    // store is emptied, the sign-in page is next. The channel does not send
    // the refused token again, and what was logged meanwhile goes out with
    // the next session.
    void aRefusedRefreshEndsTheSession_data() {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<int>("refusal"); // 0: the server's own (401, isSuccess false)
        const QString query = QStringLiteral("/communicator.CommunicatorWorkTime/Query");
        const QString logs = QStringLiteral("/clientlog.CommunicatorClientLog/SubmitLogs");
        const QString live = QStringLiteral("/communicator.CommunicatorLive/LiveData");
        QTest::newRow("a data query") << query << 0;
        QTest::newRow("the log upload") << logs << 0;
        QTest::newRow("the live stream") << live << 0;
        // Statuses 400, 404 and 410 on the refresh end the session just as 401 does. The next test
        // shows the other side: a 500 or a missing connection leaves it standing.
        QTest::newRow("a data query, 400") << query << 400;
        QTest::newRow("the log upload, 404") << logs << 404;
        QTest::newRow("the live stream, 410") << live << 410;
    }
    void aRefusedRefreshEndsTheSession() {
        QFETCH(QString, channel);
        QFETCH(int, refusal);
        const std::string path = channel.toStdString();
        SessionLife life;
        LogRecorder log;
        life.addUser("carol", 11, maskClaims({{3, {0}}}));
        const TestTokenPair revoked = life.seedTokensFor("carol");
        QVERIFY(life.settled());
        QVERIFY(life.session().state().hasValue());

        const std::string refusedBearer = "Bearer " + revoked.accessToken.toStdString();
        // Only the channel under test refuses the token, so the end of the session can be traced
        // to that channel.
        life.gateway.setResponder(refusing(refusedBearer, path));
        // The live stream's answer is set separately from the responder, through replyLive.
        if (path.find("LiveData") != std::string::npos)
            life.gateway.replyLive(Reply::failure(grpc::StatusCode::UNAUTHENTICATED, "token revoked"));
        if (refusal == 0)
            life.auth.server.revokeRefreshTokens();
        else
            life.auth.server.failNext(QLatin1String(TestSignInServer::refreshPath), refusal,
                                      R"({"error":"invalid_grant"})");
        QSignalSpy replaced(&life.root, &ResettableProviderScope::scopeReplaced);

        const QString probe = QStringLiteral("Während des Widerrufs ") + QUuid::createUuid().toString();
        QObject context;
        // Uses the chosen channel once. For the log upload, writing the probe entry is enough,
        // since the next flush sends it.
        if (path.find("Query") != std::string::npos) {
            communicator::ProtoQuery q;
            q.set_action(communicator::WT_QUERY_OVTIME_CFG);
            life.scope()
                .read(grpcGatewayProvider)
                .query(q, 3, &context, [](GatewayOutcome<communicator::ProtoQuery>) {});
        } else if (path.find("LiveData") != std::string::npos) {
            life.scope().read(gatewayLiveStreamProvider).startLiveStream(true, &context, [](Status) {});
        } else {
            AppLogger::info(probe, {.source = QStringLiteral("tst_session_manager")});
        }

        QTRY_COMPARE(replaced.count(), 1);
        QTRY_VERIFY(std::holds_alternative<AuthUnauthenticated>(life.authNotifier().state()));
        const AuthTokenKeys keys = AuthTokenKeys::forTrack(AppEnvironment::stable);
        QVERIFY(!life.auth.openStore()->read(keys.accessToken).has_value());
        QVERIFY(!life.auth.openStore()->read(keys.refreshToken).has_value());
        QCOMPARE(log.count(LogLevel::error, QStringLiteral("Zugangstoken ungültig, Abmeldung")), 1);
        // At a flush every 20 ms that is about fifteen chances to send the refused token again, if
        // the sender still held it.
        QTest::qWait(300); // many flushes of the log upload
        int refusedSent = 0;
        for (const RecordedRequest& r : life.gateway.requestsTo(path))
            refusedSent += r.header("authorization") == refusedBearer;
        // Exactly one: the call that was refused. Zero would mean that the channel was not used at
        // all, more than one that the token was tried again.
        QCOMPARE(refusedSent, 1);

        // In the log upload rows the probe was written before the session ended. In the others it
        // is written now, with nobody signed in, and has to wait for the next session as well.
        if (!path.ends_with("SubmitLogs"))
            AppLogger::info(probe, {.source = QStringLiteral("tst_session_manager")});
        life.gateway.clearReplies();
        // The sign-in brings a new token, which the responder does not refuse, so the waiting
        // entries can go out.
        life.signIn("carol", 11);
        QVERIFY(life.settled());
        QVERIFY(life.gateway.waitFor([&] {
            for (const clientlog::ClientLogBatch& batch : life.gateway.logBatches())
                for (const clientlog::ClientLogEntry& entry : batch.entries())
                    if (QString::fromStdString(entry.message()) == probe)
                        return true;
            return false;
        }));
    }

    // A sign-in server that fails (a server error, or no connection) has not
    // refused anything: the session stays. While it fails, the log upload at
    // each flush and the live stream at each restart (every command starts
    // it anew) find the refused token and need a new one: after a failed
    // refresh the next one waits, 2 s and then 4 s, and they fail at once.
    // The refused token is not sent again; once the server answers, the
    // entries go with the new token.
    void aFailingSignInServerIsAskedAgainOnlyAfterAWait_data() {
        QTest::addColumn<int>("status"); // 0: no server listens
        QTest::newRow("server error") << 500;
        QTest::newRow("no connection") << 0;
    }
    void aFailingSignInServerIsAskedAgainOnlyAfterAWait() {
        QFETCH(int, status);
        SessionLife life;
        life.addUser("carol", 11, maskClaims({{3, {0}}}));
        const TestTokenPair revoked = life.seedTokensFor("carol");
        QVERIFY(life.settled());
        QVERIFY(life.session().state().hasValue());
        const std::string refusedBearer = "Bearer " + revoked.accessToken.toStdString();
        // Without a method name the responder refuses this token on every call, so several
        // channels run into the same refusal at about the same time.
        life.gateway.setResponder(refusing(refusedBearer));
        life.gateway.replyLive(Reply::failure(grpc::StatusCode::UNAUTHENTICATED, "token revoked"));
        const QString refreshPath = QLatin1String(TestSignInServer::refreshPath);
        // Noted before the server closes, as it has to come back on the same port for the client
        // to find it.
        const quint16 port = life.auth.server.http().port();
        LogRecorder log;
        if (status == 0)
            life.auth.server.http().close();
        else
            life.auth.server.startOutage(refreshPath, status, "{}");
        // Requests the server received, and those that found no server.
        const auto refreshes = [&] {
            // An attempt without a listening server never gets into the request list, so in that
            // row the logged exceptions are added. Once the server is back, its own requests count
            // on top.
            return int(life.auth.server.requestsTo(refreshPath).size()) +
                   (status == 0 ? log.count(LogLevel::error, QStringLiteral("Token Refresh Exception")) : 0);
        };
        QSignalSpy replaced(&life.root, &ResettableProviderScope::scopeReplaced);

        QObject context;
        GrpcGatewayService& gateway = life.scope().read(grpcGatewayProvider);
        life.scope().read(gatewayLiveStreamProvider).startLiveStream(true, &context, [](Status) {});
        const QString probe = QStringLiteral("Während der Störung ") + QUuid::createUuid().toString();
        AppLogger::info(probe, {.source = QStringLiteral("tst_session_manager")});
        // Flushes every 20 ms and a command every 30 ms, each with its
        // restart of the live stream.
        const auto callersRun = [&](int rounds) {
            // Ten rounds last about 300 ms and put ten commands and some fifteen flushes in the
            // way, each of which finds no usable token.
            for (int i = 0; i < rounds; ++i) {
                communicator::ProtoCommand c;
                c.set_action(communicator::WT_COMMAND_HOUR_DATA);
                gateway.command(c, 3, &context, [](GatewayOutcome<communicator::ProtoCommand>) {});
                QTest::qWait(30);
            }
        };
        QTRY_COMPARE(refreshes(), 1);
        callersRun(10);
        // The test clock has not moved, so the first wait is not over, however many callers ask.
        QCOMPARE(refreshes(), 1);
        // Probes each wait at its edge. After the first failure the clock moves 1999 ms and
        // nothing may be sent; 1 ms later exactly one refresh goes out. The same follows with 3999
        // ms and 1 ms. The count goes from 1 to 2 to 3.
        for (const auto wait : {2s, 4s}) {
            const int before = refreshes();
            life.auth.clock.advance(wait - 1ms);
            callersRun(5);
            QCOMPARE(refreshes(), before);
            life.auth.clock.advance(1ms);
            QTRY_COMPARE(refreshes(), before + 1);
            callersRun(5);
            QCOMPARE(refreshes(), before + 1);
        }

        // The server answers again: after the wait a new pair, and the entries.
        if (status == 0)
            QVERIFY(life.auth.server.http().listen(port));
        else
            life.auth.server.endOutage(refreshPath);
        // Enough for the third wait, after which the refresh succeeds and the log upload gets a
        // token it can use.
        life.auth.clock.advance(8s);
        std::optional<std::string> carriedBy;
        // Looks for an upload that holds the probe and carries another token than the refused one.
        // The same entry may also be in the refused upload, so the message alone would not do.
        QVERIFY(life.gateway.waitFor([&] {
            for (const RecordedRequest& r :
                 life.gateway.requestsTo("/clientlog.CommunicatorClientLog/SubmitLogs"))
                for (const clientlog::ClientLogEntry& entry : r.logBatch->entries())
                    if (QString::fromStdString(entry.message()) == probe &&
                        r.header("authorization") != refusedBearer)
                        carriedBy = r.header("authorization");
            return carriedBy.has_value();
        }));
        // The first refresh, one after each of the two probed waits, and the last one that
        // succeeds: 1 + 2 + 1.
        QCOMPARE(refreshes(), 4);
        QCOMPARE(*carriedBy, "Bearer " + life.auth.server.lastIssued().accessToken.toStdString());
        for (const std::string method :
             {"/clientlog.CommunicatorClientLog/SubmitLogs", "/communicator.CommunicatorWorkTime/Command",
              "/communicator.CommunicatorLive/LiveData"}) {
            int refusedSent = 0;
            for (const RecordedRequest& r : life.gateway.requestsTo(method))
                refusedSent += r.header("authorization") == refusedBearer;
            // At most one and not exactly one: a channel that starts after the token is known to
            // be refused does not send it at all.
            QVERIFY2(refusedSent <= 1, method.c_str());
        }
        QCOMPARE(replaced.count(), 0);
        QVERIFY(life.session().state().hasValue());
    }

    // A token the gateway refused is never sent again, whichever call held
    // it: a call that went out with an older token and comes back refused
    // after the stored one was refused too is not repeated with the stored
    // one, and no later call takes it either.
    void aRefusedTokenIsNotSentAgainByACallThatHeldAnOlderOne() {
        SessionLife life;
        life.addUser("carol", 11, maskClaims({{3, {0}}}));
        const TestTokenPair first = life.seedTokensFor("carol");
        QVERIFY(life.settled());
        QVERIFY(life.session().state().hasValue());
        const std::string firstBearer = "Bearer " + first.accessToken.toStdString();
        constexpr int heldAction = communicator::WT_QUERY_OVTIME_CFG;
        // The responder holds its own copies of these pointers, so it may run after this
        // function's locals are gone. Being atomic, the values may be used from another thread as
        // well.
        auto secondRevoked = std::make_shared<std::atomic<bool>>(false);
        auto secondQueries = std::make_shared<std::atomic<int>>(0);
        life.gateway.setResponder([=](const RecordedRequest& r) -> std::optional<Reply> {
            // Other methods, such as the log upload, get the usual answers and do not touch the
            // counter.
            if (r.method != "/communicator.CommunicatorWorkTime/Query")
                return std::nullopt;
            const std::string bearer = r.header("authorization").value_or("");
            if (bearer == firstBearer) {
                Reply refused = Reply::failure(grpc::StatusCode::UNAUTHENTICATED, "token revoked");
                // All queries with the first token are refused, but the refusal of this one action
                // is held back until releaseHeld().
                return r.action() == heldAction ? refused.held() : refused;
            }
            // Any token other than the first ends up here. It works until the flag is set; from
            // then on each refused query is counted.
            if (*secondRevoked) {
                ++*secondQueries;
                return Reply::failure(grpc::StatusCode::UNAUTHENTICATED, "token revoked");
            }
            return std::nullopt;
        });
        GrpcGatewayService& gateway = life.scope().read(grpcGatewayProvider);
        QObject context;
        // Returns at once with an optional that is still empty. The callback sets it to whether
        // the call succeeded, and sharing it keeps it alive until then.
        const auto query = [&](int action) {
            communicator::ProtoQuery q;
            q.set_action(communicator::ProtoAction(action));
            auto outcome = std::make_shared<std::optional<bool>>();
            gateway.query(q, 3, &context,
                          [outcome](GatewayOutcome<communicator::ProtoQuery> o) { *outcome = o.isOk(); });
            return outcome;
        };

        // One call waits at the gateway with the first token; another is
        // refused with it, and repeated with the second after a refresh.
        const auto waiting = query(heldAction);
        // The first call must be at the gateway before the second starts; otherwise it might go
        // out with the renewed token, and the case under test would not arise.
        QVERIFY(life.gateway.waitFor([&] { return life.gateway.heldCount() == 1; }));
        const auto renewed = query(communicator::WT_QUERY_LIVE_TIMER);
        QTRY_VERIFY(renewed->has_value());
        // The first star reaches the optional and the second the result in it. Success here means
        // the call was repeated with the second token.
        QVERIFY(**renewed);
        const QString second = life.auth.server.lastIssued().accessToken;
        QVERIFY(second != first.accessToken);

        // The second is revoked too, and the sign-in server fails.
        *secondRevoked = true;
        // With the sign-in server failing, the second token cannot be replaced, so it stays in the
        // store as a refused one.
        life.auth.server.startOutage(QLatin1String(TestSignInServer::refreshPath), 503, "{}");
        const auto refused = query(communicator::WT_QUERY_LIVE_TIMER);
        QTRY_VERIFY(refused->has_value());
        QVERIFY(!**refused);
        // The query went out once with the second token. This count must not change for the rest
        // of the test.
        QCOMPARE(secondQueries->load(), 1);

        // The waiting call comes back refused with the first token.
        life.gateway.releaseHeld();
        QTRY_VERIFY(waiting->has_value());
        QVERIFY(!**waiting);
        // The call held the first token while the store has the second, which would normally be a
        // reason to repeat it. As the second was refused meanwhile, it has to fail without being
        // sent again.
        QCOMPARE(secondQueries->load(), 1);
        const auto later = query(communicator::WT_QUERY_LIVE_TIMER);
        QTRY_VERIFY(later->has_value());
        QVERIFY(!**later);
        // A call that starts afresh fails too, without reaching the gateway.
        QCOMPARE(secondQueries->load(), 1);
    }

    // Whose data a scope may hold: a session of another user than the one
    // the scope served replaces it, as a sign-out does.
    void aDifferentUserGetsAFreshScope_data() {
        QTest::addColumn<QString>("next");
        QTest::addColumn<qint64>("nextId");
        QTest::addColumn<bool>("signOutFirst");
        QTest::addColumn<int>("resets");
        QTest::newRow("the same user again") << "carol" << qint64(11) << false << 0;
        QTest::newRow("another user") << "dave" << qint64(12) << false << 1;
        // One reset and not two: the sign-out has replaced the scope already, and the new scope
        // has not served anybody when the other user signs in.
        QTest::newRow("another user after signing out") << "dave" << qint64(12) << true << 1;
    }
    void aDifferentUserGetsAFreshScope() {
        QFETCH(QString, next);
        QFETCH(qint64, nextId);
        QFETCH(bool, signOutFirst);
        QFETCH(int, resets);
        SessionLife life;
        life.addUser("carol", 11, maskClaims({{3, {0}}}));
        life.addUser("dave", 12, maskClaims({{4, {0}}}));
        life.seedTokensFor("carol");
        QVERIFY(life.settled());
        QVERIFY(life.session().state().hasValue());
        // Makes sure the scope really holds something of the first user before the change.
        QVERIFY(life.scope().read(actionPermissionsManagerProvider).hasTenant(3));

        QSignalSpy replaced(&life.root, &ResettableProviderScope::scopeReplaced);
        if (signOutFirst) {
            life.authNotifier().logout();
            QTRY_COMPARE(replaced.count(), 1);
        }
        life.signIn(next, nextId);
        // With no reset expected this passes at once, before anything could go wrong, so the count
        // is checked again after the wait below.
        QTRY_COMPARE(replaced.count(), resets);
        QVERIFY(life.settled());
        const AsyncValue<SessionModel>& state = life.session().state();
        QVERIFY2(state.hasValue(), qPrintable(describe(state)));
        QCOMPARE(state.value().userName, next);
        // A few more turns of the event loop: the fresh scope stays.
        QTest::qWait(20);
        QCOMPARE(replaced.count(), resets);
        const ActionPermissionsManager& actions = life.scope().read(actionPermissionsManagerProvider);
        // Tenant 3 belongs to carol and tenant 4 to dave, so the two checks show both that the
        // right permissions came and that none of the earlier user's were left.
        QCOMPARE(actions.hasTenant(3), next == "carol");
        QCOMPARE(actions.hasTenant(4), next == "dave");
    }
};

ORV_TEST_MAIN(TestSessionManager)

} // namespace tst_session_manager

#include "tst_session_manager.moc"
