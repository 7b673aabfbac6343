/*
 * Downloads the action and field permission catalogues from a local sign-in server and checks the
 * parsed records, the requests that were sent and the error texts. fetchBoth runs the two
 * downloads in turn and hands back a result only where the callback ran exactly once, so a missing
 * or repeated callback fails a test as well. SessionLife supplies the server, the token store and
 * the scope the repository is read from; tokens and prepared answers must be in place before the
 * fetch.
 */
#include <QtTest>

#include "core/permissions/permission_repository.h"
#include "support/session_fixture.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_permission_repository {

namespace {

const QString kActionPath = QLatin1String(PermissionRepository::actionPermissionsPath);
const QString kFieldPath = QLatin1String(PermissionRepository::fieldPermissionsPath);

// An empty member means that the download did not call back exactly once, which differs from a
// Result that carries an error. The tests check for presence first and only then look inside.
struct Catalogues {
    std::optional<Result<QList<ProfileActionDto>>> actions;
    std::optional<Result<QList<ProfileFieldDto>>> fields;
};

// Both downloads, one after the other.
Catalogues fetchBoth(PermissionRepository& repository) {
    Catalogues c;
    // The generic lambda takes whatever callback awaitCall passes and hands it on; awaitCall
    // counts the calls, which the checks below rely on.
    const auto actions = awaitCall<Result<QList<ProfileActionDto>>>(
        [&](QObject* ctx, auto done) { repository.fetchActionPermissions(ctx, std::move(done)); });
    const auto fields = awaitCall<Result<QList<ProfileFieldDto>>>(
        [&](QObject* ctx, auto done) { repository.fetchFieldPermissions(ctx, std::move(done)); });
    if (actions.calls == 1)
        c.actions = actions.value;
    if (fields.calls == 1)
        c.fields = fields.value;
    return c;
}

} // namespace

class TestPermissionRepository : public QObject {
    Q_OBJECT

private slots:
    void downloadsBothCataloguesWithTheStoredToken() {
        SessionLife life;
        life.auth.server.setActionPermissions(QJsonArray{QJsonObject{
            {"profileactionSys", "personendaten"},
            {"profileactionPermissionMaskRead", QString::fromLatin1(QByteArray("\x04").toBase64())},
            {"profileactionPermissionMaskWrite", QString::fromLatin1(QByteArray("\x08").toBase64())}}});
        life.auth.server.setFieldPermissions(
            QJsonArray{QJsonObject{{"fieldId", 4},
                                   {"fieldSys", "bw_name"},
                                   {"fieldPermissionMaskRead", "AQ=="},
                                   {"fieldPermissionMaskWrite", "Ag=="},
                                   {"fieldPermissionMaskInvisible", "AAE="}}});
        life.addUser("carol", 11, {});
        const TestTokenPair tokens = life.seedTokensFor("carol");

        const Catalogues c = fetchBoth(life.scope().read(permissionRepositoryProvider));
        QVERIFY(c.actions && c.actions->isOk());
        QCOMPARE(c.actions->value().size(), 1);
        QCOMPARE(c.actions->value().at(0).profileactionSys, "personendaten");
        // The write mask was served as the byte 0x08, in which only bit 3 is set (1 << 3 = 8).
        QCOMPARE(c.actions->value().at(0).profileactionPermissionMaskWrite, PermissionMask::fromBits({3}));
        QVERIFY(c.fields && c.fields->isOk());
        QCOMPARE(c.fields->value().at(0).fieldId, 4);
        // Bit 8 is the lowest bit of the second byte, so this checks that bits are numbered on
        // across byte borders.
        QCOMPARE(c.fields->value().at(0).fieldPermissionMaskInvisible, PermissionMask::fromBits({8}));
        for (const QString& path : {kActionPath, kFieldPath}) {
            const QList<HttpRequest> requests = life.auth.server.requestsTo(path);
            // Exactly one request for each catalogue, so neither download repeated itself.
            QCOMPARE(requests.size(), 1);
            QCOMPARE(requests.at(0).method, "GET");
            QCOMPARE(requests.at(0).header("authorization"), "Bearer " + tokens.accessToken.toLatin1());
            QCOMPARE(requests.at(0).header("content-type"), "application/json");
        }
    }

    // A status of 0 means that no answer is prepared. The rows with status 200 pass as HTTP
    // successes and fail only when the body is read.
    void failuresNameTheirCatalogue_data() {
        QTest::addColumn<bool>("withToken");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("actionError");
        QTest::addColumn<QString>("fieldError");
        QTest::newRow("no stored token") << false << 0 << QByteArray() << "Kein Token"
                                         << "Kein Token";
        // The message in the server's body is not passed on; the error names the catalogue that
        // could not be loaded.
        QTest::newRow("refused") << true << 401 << QByteArray(R"({"message":"nein"})")
                                 << "Fehler beim Laden der Action-Permissions"
                                 << "Fehler beim Laden der Field-Permissions";
        QTest::newRow("no data list")
            << true << 200 << QByteArray(R"({"data":{}})") << "FormatException: \"data\" ist keine Liste"
            << "FormatException: \"data\" ist keine Liste";
        // Both catalogues get the same body. Its record has the name key of either kind, so each
        // parser gets past that and reports the first required key it misses, together with the
        // record's index 0.
        QTest::newRow("a record without a required key")
            << true << 200 << QByteArray(R"({"data":[{"profileactionSys":"x","fieldSys":"x"}]})")
            << "FormatException: Eintrag 0: Feld \"profileactionPermissionMaskRead\" fehlt oder ist ungültig"
            << "FormatException: Eintrag 0: Feld \"fieldId\" fehlt oder ist ungültig";
    }
    void failuresNameTheirCatalogue() {
        QFETCH(bool, withToken);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, actionError);
        QFETCH(QString, fieldError);
        SessionLife life;
        life.addUser("carol", 11, {});
        if (withToken)
            life.seedTokensFor("carol");
        if (status) {
            life.auth.server.failNext(kActionPath, status, body);
            life.auth.server.failNext(kFieldPath, status, body);
        }

        const Catalogues c = fetchBoth(life.scope().read(permissionRepositoryProvider));
        QVERIFY(c.actions && c.fields);
        QVERIFY(!c.actions->isOk());
        QCOMPARE(c.actions->errorMessage(), actionError);
        QVERIFY(!c.fields->isOk());
        QCOMPARE(c.fields->errorMessage(), fieldError);
        // Without a token the repository fails before it sends anything, so the server must not
        // have seen a request.
        QCOMPARE(life.auth.server.requestsTo(kActionPath).size(), withToken ? 1 : 0);
    }
};

ORV_TEST_MAIN(TestPermissionRepository)

} // namespace tst_permission_repository

#include "tst_permission_repository.moc"
