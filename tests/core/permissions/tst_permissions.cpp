/*
 * Checks the path from a signed access token to a permission level: tokens are minted here,
 * verified by PermissionService, and their mask claims are matched bit by bit against a catalogue
 * of actions. The helpers build tokens, masks and catalogue bodies in the form the production
 * parsers read, and Fixture joins a service to its two managers and a clock that stands still.
 * Most tests come as a pair, where the _data slot fills a table and the slot of the same name runs
 * once per row. Grants enter through loadPermissions and are read back from the managers, so a
 * load has to come before a check. The last test follows a load further, into the lists of enabled
 * modules and their change signals.
 */
#include <QMessageAuthenticationCode>
#include <QSignalSpy>
#include <QtTest>

#include "core/config/app_config.h"
#include "core/logging/app_logger.h"
#include "core/permissions/action_permissions_manager.h"
#include "core/permissions/enabled_modules.h"
#include "core/permissions/field_permissions_manager.h"
#include "core/permissions/permission_service.h"
#include "core/scope/app_scope.h"
#include "core/time/app_clock.h"
#include "support/gzip.h"
#include "support/log_recorder.h"
#include "support/test_jwt.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_permissions {

namespace {

// The text is also valid hexadecimal. One test decodes it to 32 bytes and signs with those, to pin
// down that the key is the text's own 64 bytes.
const QByteArray kKey = QByteArray("0123456789abcdef").repeated(4); // 64 characters
// A fixed instant, so that the nbf rows lie exactly 60 seconds before or after the verifier's
// clock.
const QDateTime kNow = QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC);

// Tokens use the URL alphabet without padding, while the masks inside them use plain base64 with
// padding. The two are not interchangeable.
QByteArray b64url(const QByteArray& bytes) {
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray json(const QJsonObject& o) {
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// A token with any header, signed with the header's HMAC under key.
QString signedToken(const QJsonObject& header, const QJsonObject& payload, const QByteArray& key = kKey) {
    const QString alg = header.value("alg").toString();
    // Any other alg, such as RS256, is signed with HMAC-SHA256. Such a token carries a correct
    // HMAC under the right key, so only its header can be the reason to refuse it.
    const auto algorithm = alg == "HS512"   ? QCryptographicHash::Sha512
                           : alg == "HS384" ? QCryptographicHash::Sha384
                                            : QCryptographicHash::Sha256;
    // The signature covers the encoded text with its dot, not the JSON, so header and payload must
    // be encoded before hashing.
    const QByteArray input = b64url(json(header)) + '.' + b64url(json(payload));
    return QString::fromLatin1(input + '.' + b64url(QMessageAuthenticationCode::hash(input, key, algorithm)));
}

QString token(const QJsonObject& payload, const QByteArray& key = kKey) {
    return QString::fromLatin1(mintJwt(payload, key));
}

// The form of a mask claim: base64 of gzip of the bytes, least significant first.
QString maskClaim(const QByteArray& littleEndian) {
    return QString::fromLatin1(gzip(littleEndian).toBase64());
}

// The form of a catalogue mask: base64 of the bytes.
QString catalogueMask(const QByteArray& littleEndian) {
    return QString::fromLatin1(littleEndian.toBase64());
}

// Turns bit numbers into mask bytes: {2, 5, 13} gives 0x24 0x20, because bit 13 is bit 5 of the
// second byte.
QByteArray bitBytes(std::initializer_list<int> bits) {
    return PermissionMask::fromBits(bits).bytes();
}

// An empty list stands for a mask without bits, so an action can be made read-only or write-only.
QJsonObject action(const QString& sys, std::initializer_list<int> readBits,
                   std::initializer_list<int> writeBits) {
    return {{"profileactionSys", sys},
            {"profileactionPermissionMaskRead", catalogueMask(bitBytes(readBits))},
            {"profileactionPermissionMaskWrite", catalogueMask(bitBytes(writeBits))}};
}

QByteArray catalogueBody(const QJsonArray& actions) {
    return json(QJsonObject{{"data", actions}, {"success", true}});
}

// The order of the members matters: the service works on the clock and the two managers declared
// above it, so they must be built before it and outlive it.
struct Fixture {
    ManualClock clock{kNow};
    ActionPermissionsManager actions;
    FieldPermissionsManager fields;
    PermissionService service{AccessTokenVerifier(kKey, &clock), actions, fields};
};

// Runs the fixtures through the real response parser, so the load tests depend on the parser as
// well.
QList<ProfileActionDto> catalogue(const QJsonArray& actions) {
    Result<QList<ProfileActionDto>> parsed = ProfileActionDto::listFromResponse(catalogueBody(actions));
    // A broken fixture ends the program. QVERIFY is no use here, since it returns without a value
    // and this function has to return a list.
    if (!parsed)
        qFatal("catalogue fixture does not parse: %s", qPrintable(parsed.errorMessage()));
    return parsed.value();
}

// The module catalogue of the fixtures: each module reads with bit 2m and
// writes with bit 2m + 1.
const QJsonArray kModuleCatalogue{
    action(ModuleKeys::dashboard, {0}, {1}), action(ModuleKeys::members, {2}, {3}),
    action(ModuleKeys::events, {4}, {5}),    action(ModuleKeys::documents, {6}, {7}),
    action(ModuleKeys::worktime, {8}, {9}),  action(ModuleKeys::keyManagement, {10}, {11}),
};

} // namespace

// Qt Test runs the private slots as tests. As the class has Q_OBJECT and lives in a .cpp file, the
// .moc file must be included after it.
class TestPermissions : public QObject {
    Q_OBJECT

private slots:
    void tenantsComeFromVerifiedActionClaims_data() {
        QTest::addColumn<QJsonObject>("claims");
        QTest::addColumn<QList<int>>("tenants");
        const QString mask = maskClaim(QByteArray(1, '\x05'));
        // The tenant id is the number at the end of the claim name. FieldPermission_9 shows that a
        // field claim alone does not make tenant 9 permitted.
        QTest::newRow("two tenants, ascending") << QJsonObject{{"ApplicationActionPermission_7", mask},
                                                               {"ApplicationActionPermission_3", mask},
                                                               {"FieldPermission_9", mask}}
                                                << QList<int>{3, 7};
        // A bad name costs only its own claim; tenant 7 stays.
        QTest::newRow("a tail that is no integer is skipped")
            << QJsonObject{{"ApplicationActionPermission_abc", mask}, {"ApplicationActionPermission_7", mask}}
            << QList<int>{7};
        QTest::newRow("the tail after the last underscore")
            << QJsonObject{{"ApplicationActionPermission_x_12", mask}} << QList<int>{12};
        // A bad value is treated more harshly than a bad name: the number 5 under tenant 7 also
        // takes away tenant 3, whose claim is sound.
        QTest::newRow("a value that is no text spoils all")
            << QJsonObject{{"ApplicationActionPermission_3", mask}, {"ApplicationActionPermission_7", 5}}
            << QList<int>{};
        QTest::newRow("names are case-sensitive")
            << QJsonObject{{"applicationActionPermission_3", mask}, {"FieldPermission_4", mask}}
            << QList<int>{};
        QTest::newRow("a past nbf is fine") << QJsonObject{{"ApplicationActionPermission_5", mask},
                                                           {"nbf", double(kNow.toSecsSinceEpoch() - 60)}}
                                            << QList<int>{5};
        // The token is otherwise valid, so the minute until nbf alone must empty the result. A
        // tolerance of 60 seconds or more would break this row.
        QTest::newRow("a future nbf gives nothing")
            << QJsonObject{{"ApplicationActionPermission_5", mask},
                           {"nbf", double(kNow.toSecsSinceEpoch() + 60)}}
            << QList<int>{};
        QTest::newRow("an nbf that is no number gives nothing")
            << QJsonObject{{"ApplicationActionPermission_5", mask}, {"nbf", "soon"}} << QList<int>{};
    }

    void tenantsComeFromVerifiedActionClaims() {
        QFETCH(QJsonObject, claims);
        QFETCH(QList<int>, tenants);
        Fixture f;
        QCOMPARE(f.service.getPermittedTenantIds(token(claims)), tenants);
    }

    void aTokenThatDoesNotVerifyGrantsNothingAndLeaksNothing_data() {
        QTest::addColumn<QString>("accessToken");
        QTest::addColumn<bool>("verifies");
        const QJsonObject claims{
            {"ApplicationActionPermission_3", maskClaim("\x01")}, {"unique_name", "anna"}, {"nameid", "41"}};
        const QString good = token(claims);

        QTest::newRow("good") << good << true;
        QTest::newRow("HS384") << signedToken({{"alg", "HS384"}, {"typ", "JWT"}}, claims) << true;
        QTest::newRow("HS512") << signedToken({{"alg", "HS512"}, {"typ", "JWT"}}, claims) << true;
        QTest::newRow("another key") << token(claims, QByteArray("x").repeated(64)) << false;
        // Guards against a verifier that decodes the key: this token is signed with the 32 bytes
        // that kKey gives when read as hexadecimal.
        QTest::newRow("key as hexadecimal bytes") << token(claims, QByteArray::fromHex(kKey)) << false;
        QString flipped = good;
        // Not the last character: in a 32-byte signature of 43 characters the last one has two
        // spare bits, so changing it might decode to the same bytes. Choosing between A and B
        // makes sure that the character really changes.
        flipped[flipped.size() - 3] = flipped[flipped.size() - 3] == 'A' ? 'B' : 'A';
        QTest::newRow("signature changed") << flipped << false;
        QString truncated = good;
        // For a 32-byte signature this leaves 39 characters, which still decode cleanly to 29
        // bytes. The comparison must therefore refuse a matching prefix.
        truncated.chop(4);
        QTest::newRow("signature cut short") << truncated << false;
        // Each part is well formed by itself, but the signature belongs to the old payload, so
        // tenant 99 must not appear.
        const QStringList parts = good.split('.');
        QTest::newRow("payload swapped")
            << parts[0] + '.' +
                   QString::fromLatin1(
                       b64url(json(QJsonObject{{"ApplicationActionPermission_99", maskClaim("\x01")}}))) +
                   '.' + parts[2]
            << false;
        // The dot at the end keeps the count at three parts with an empty signature, so the token
        // is not refused just for its shape.
        QTest::newRow("alg none") << QString::fromLatin1(b64url(R"({"alg":"none","typ":"JWT"})") + '.' +
                                                         b64url(json(claims)) + '.')
                                  << false;
        QTest::newRow("alg RS256") << signedToken({{"alg", "RS256"}, {"typ", "JWT"}}, claims) << false;
        // The signature is correct here; the missing typ alone has to make the token fail.
        QTest::newRow("typ missing") << signedToken({{"alg", "HS256"}}, claims) << false;
        QTest::newRow("two parts") << parts[0] + '.' + parts[1] << false;
        // The first three parts form a valid token, so a parser that ignores what follows them
        // would let this one through.
        QTest::newRow("four parts") << good + ".x" << false;
        QTest::newRow("header not json")
            << QString::fromLatin1(b64url("{alg")) + '.' + parts[1] + '.' + parts[2] << false;
        QTest::newRow("empty") << QString() << false;
    }

    void aTokenThatDoesNotVerifyGrantsNothingAndLeaksNothing() {
        QFETCH(QString, accessToken);
        QFETCH(bool, verifies);
        Fixture f;
        // Has to exist before the service is called, as the counts and indexes below rely on it
        // seeing each error.
        LogRecorder log;
        QCOMPARE(f.service.getPermittedTenantIds(accessToken), verifies ? QList<int>{3} : QList<int>{});
        QCOMPARE(f.service.getOwnerUserName(accessToken), verifies ? QStringLiteral("anna") : QString());
        QCOMPARE(f.service.getOwnerUserId(accessToken), verifies ? 41 : 0);
        // Each of the three calls above logs one error when the token fails, in the order of the
        // calls. Adding or moving a call shifts the indexes below.
        QCOMPARE(log.at(LogLevel::error).size(), verifies ? 0 : 3);
        if (!verifies) {
            QCOMPARE(log.at(LogLevel::error)[0].message,
                     QStringLiteral("[PermissionService] JWT Claim Parsing fehlgeschlagen"));
            QCOMPARE(log.at(LogLevel::error)[0].source, QStringLiteral("PermissionService"));
            QCOMPARE(
                log.at(LogLevel::error)[1].message,
                QStringLiteral("[PermissionService] Benutzer-Name konnte nicht aus Token gelesen werden"));
            QCOMPARE(log.at(LogLevel::error)[2].message,
                     QStringLiteral("[PermissionService] Benutzer-ID konnte nicht aus Token gelesen werden"));
        }
        // Not even the token's header makes it into a log line.
        const QString logged = log.everything();
        for (const QString& part : accessToken.split('.')) {
            // Short parts are left out because they would match by chance: an empty part, as in
            // the alg none row, is contained in every text, and the "x" of the four-part row in
            // many.
            if (part.size() >= 8)
                QVERIFY2(!logged.contains(part.left(8)), qPrintable(part.left(8)));
        }
    }

    // The token is signed with the same empty key, so its signature would match. The verifier has
    // to refuse because the key is empty, not because of a mismatch.
    void anEmptyKeyVerifiesNothing() {
        ManualClock clock{kNow};
        ActionPermissionsManager actions;
        FieldPermissionsManager fields;
        PermissionService service(AccessTokenVerifier(QByteArray(), &clock), actions, fields);
        const QJsonObject claims{{"ApplicationActionPermission_3", maskClaim("\x01")}};
        QCOMPARE(service.getPermittedTenantIds(token(claims, QByteArray())), QList<int>{});
    }

    void theScopesServiceVerifiesWithTheBuildKey() {
        AppConfig config;
        config.tokenVerificationKey = QString::fromLatin1(QByteArray("k").repeated(64));
        // Set before the scope is created and read, so that the service it hands out finds this
        // key.
        AppConfig::init(config);
        AppScope scope;
        PermissionService& service = scope.read(permissionServiceProvider);
        const QJsonObject claims{{"ApplicationActionPermission_8", maskClaim("\x01")}};
        QCOMPARE(service.getPermittedTenantIds(token(claims, QByteArray("k").repeated(64))), QList<int>{8});
        // Signed with kKey, which is not the configured key. Without this check a service that
        // accepts any signature would pass.
        QCOMPARE(service.getPermittedTenantIds(token(claims)), QList<int>{});
        // Repeated reads must give the same manager; otherwise grants loaded through one reader
        // would be missing for another.
        QCOMPARE(&scope.read(actionPermissionsManagerProvider),
                 &scope.read(actionPermissionsManagerProvider));
    }

    void userIdAndName_data() {
        QTest::addColumn<QJsonObject>("claims");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("name");
        // nameid and unique_name come before sub, so the id is 17 and not 99.
        QTest::newRow("own claims") << QJsonObject{{"nameid", "17"}, {"unique_name", "anna"}, {"sub", "99"}}
                                    << 17 << "anna";
        QTest::newRow("sub for both") << QJsonObject{{"sub", "23"}} << 23 << "23";
        // The id may be text or a whole JSON number. The name falls back to sub by itself,
        // independently of the id.
        QTest::newRow("integer id") << QJsonObject{{"nameid", 31}, {"sub", "x"}} << 31 << "x";
        QTest::newRow("id text not decimal")
            << QJsonObject{{"nameid", "4a"}, {"unique_name", "b"}} << 0 << "b";
        // The fallback is for a missing claim, not for an unusable one: nameid is present with the
        // wrong type, so the id is 0 although sub holds a valid 5.
        QTest::newRow("id of another type") << QJsonObject{{"nameid", true}, {"sub", "5"}} << 0 << "5";
        QTest::newRow("fractional id") << QJsonObject{{"nameid", 2.5}} << 0 << "";
        // The same rule for the name: a number in unique_name gives an empty name, and "s" from
        // sub is not used.
        QTest::newRow("name of another type") << QJsonObject{{"unique_name", 5}, {"sub", "s"}} << 0 << "";
        // A null counts as missing, unlike a value of the wrong type, so sub supplies the name.
        QTest::newRow("null falls back to sub")
            << QJsonObject{{"unique_name", QJsonValue::Null}, {"sub", "7"}} << 7 << "7";
        QTest::newRow("nothing") << QJsonObject{} << 0 << "";
    }

    void userIdAndName() {
        QFETCH(QJsonObject, claims);
        QFETCH(int, id);
        QFETCH(QString, name);
        Fixture f;
        const QString t = token(claims);
        QCOMPARE(f.service.getOwnerUserId(t), id);
        QCOMPARE(f.service.getOwnerUserName(t), name);
    }

    void masksAreLittleEndianBitsOfAnyLength_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<int>>("setBits");
        QTest::addColumn<qint64>("value"); // -1: beyond 64 bits
        QTest::newRow("0x05: values 1 and 4") << QByteArray("\x05", 1) << QList<int>{0, 2} << qint64(5);
        // The length must be given, because a QByteArray made from a bare literal would end at its
        // first zero byte.
        QTest::newRow("0x00 0x01: 256") << QByteArray("\x00\x01", 2) << QList<int>{8} << qint64(256);
        // Zero bytes at the end change neither the bits nor the number.
        QTest::newRow("trailing zeros") << QByteArray("\x02\x00\x00", 3) << QList<int>{1} << qint64(2);
        QTest::newRow("empty") << QByteArray() << QList<int>{} << qint64(0);
        QByteArray wide(12, '\0');
        // Byte 0 holds bit 0, and 0x80 in byte 11 is bit 11 * 8 + 7 = 95. A 64-bit number cannot
        // hold that, hence the -1.
        wide[0] = '\x01';
        wide[11] = '\x80';
        QTest::newRow("twelve bytes") << wide << QList<int>{0, 95} << qint64(-1);
        QByteArray huge(4000, '\0');
        // 0x40 is bit 6 of its byte, so this is bit 3999 * 8 + 6 = 31998.
        huge[3999] = '\x40';
        QTest::newRow("four thousand bytes") << huge << QList<int>{31998} << qint64(-1);
    }

    void masksAreLittleEndianBitsOfAnyLength() {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<int>, setBits);
        QFETCH(qint64, value);
        Result<PermissionMask> mask = PermissionMask::fromCompressedBase64(maskClaim(bytes));
        // The error text is asked for only when the parse failed, as a successful result has none
        // to give.
        QVERIFY2(mask, qPrintable(mask ? QString() : mask.errorMessage()));
        // Goes 16 bits past the end of the mask: bits beyond the stored bytes must read as unset,
        // and the empty mask still gets 16 checks.
        const int totalBits = int(bytes.size()) * 8 + 16;
        for (int bit = 0; bit < totalBits; ++bit)
            QCOMPARE(mask.value().testBit(bit), setBits.contains(bit));
        // A mask too wide for 64 bits must give no number at all, rather than its lowest 64 bits.
        if (value >= 0)
            QCOMPARE(mask.value().toUInt64(), std::optional<quint64>(quint64(value)));
        else
            QCOMPARE(mask.value().toUInt64(), std::nullopt);

        // The same through a token and the catalogue: one action per bit.
        Fixture f;
        // Action "a8" is readable with bit 8 alone and has no write bits, so its level is 1 if the
        // claim has bit 8 and 0 if not; level 2 would be wrong for each of them.
        QJsonArray actions;
        for (int bit = 0; bit < totalBits; ++bit)
            actions.append(action(QStringLiteral("a%1").arg(bit), {bit}, {}));
        const QJsonObject claims{{"ApplicationActionPermission_1", maskClaim(bytes)}};
        QVERIFY(f.service.loadPermissions(token(claims), catalogue(actions), {}));
        for (int bit = 0; bit < totalBits; ++bit)
            QCOMPARE(f.actions.checkPermission(QStringLiteral("a%1").arg(bit), 1),
                     setBits.contains(bit) ? 1 : 0);
    }

    void badMaskClaimsFailTheLoad_data() {
        QTest::addColumn<QString>("claim");
        QTest::newRow("not base64") << "@@@";
        // Decodes as base64, but the two bytes are raw mask bytes without a gzip wrapper.
        QTest::newRow("not gzip") << QString::fromLatin1(QByteArray("\x05\x01").toBase64());
        // qCompress puts a four-byte length before its zlib stream. Dropping it leaves a sound
        // zlib stream, so only the wrong container is tested.
        QTest::newRow("zlib instead of gzip")
            << QString::fromLatin1(qCompress(QByteArray("\x05")).mid(4).toBase64());
        // A gzip stream ends with eight bytes of checksum and length. Cutting six leaves the
        // compressed data whole, so the reader must insist on a complete trailer.
        QTest::newRow("cut short") << QString::fromLatin1(
            gzip(QByteArray(100, '\x07')).chopped(6).toBase64());
        QTest::newRow("something after the stream")
            << QString::fromLatin1((gzip("\x05") + QByteArray("tail")).toBase64());
        // One byte over the limit, to catch a bound that is off by one.
        QTest::newRow("inflates beyond the bound")
            << QString::fromLatin1(gzip(QByteArray(PermissionMask::maxBytes + 1, '\x01')).toBase64());
        QTest::newRow("empty") << QString();
    }

    void badMaskClaimsFailTheLoad() {
        QFETCH(QString, claim);
        Fixture f;
        LogRecorder log;
        QSignalSpy changed(&f.actions, &StateHolder::changed);
        // Tenant 1 is sound and tenant 2 is bad, for both kinds of mask. What becomes of tenant 1
        // shows whether a failed load leaves anything behind.
        const QJsonObject claims{{"ApplicationActionPermission_1", maskClaim("\x01")},
                                 {"ApplicationActionPermission_2", claim},
                                 {"FieldPermission_1", maskClaim("\x01")},
                                 {"FieldPermission_2", claim}};
        const Status loaded = f.service.loadPermissions(token(claims), catalogue(kModuleCatalogue), {});
        QVERIFY(!loaded);
        // The message has to name the tenant whose mask is bad.
        QVERIFY(loaded.errorMessage().contains("2"));
        // No half-loaded grants: the good tenant has nothing either.
        QCOMPARE(f.actions.checkPermission(ModuleKeys::dashboard, 1), 0);
        QVERIFY(!f.actions.hasTenant(1));
        // Listeners must hear of a failed load too. The exact number of signals is left open.
        QVERIFY(changed.count() >= 1);

        // Field masks only log, and keep what came before the bad one.
        f.fields.loadTenantPermissions({{1, maskClaim("\x01")}, {2, claim}, {3, maskClaim("\x01")}});
        QCOMPARE(f.fields.tenantMasks().keys(), QList<int>{1});
        // The recorder also covers the loadPermissions call above, so that failure must reach the
        // caller only as a status and log no error of its own.
        QCOMPARE(log.at(LogLevel::error).size(), 1);
        QCOMPARE(log.at(LogLevel::error)[0].message,
                 QStringLiteral(
                     "[FieldPermissionsManager][loadTenantPermissions] Fehler beim Laden der Feldrechte"));
        // The first value logged with the error is 3, not the single mask that was kept.
        QCOMPARE(log.at(LogLevel::error)[0].data.value(0).second.toInt(), 3);
    }

    void checkPermissionAgainstTheCatalogue_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("tenant");
        QTest::addColumn<int>("level");
        // Tenant 3 holds bits 2 (personendaten read), 5 (raumverwaltung write), 13.
        QTest::newRow("read") << ModuleKeys::members << 3 << 1;
        QTest::newRow("blanks and capitals") << " Personendaten " << 3 << 1;
        // Bit 5 writes and bit 4 reads. The tenant holds only bit 5, and write alone is enough for
        // level 2.
        QTest::newRow("write without read") << ModuleKeys::events << 3 << 2;
        QTest::newRow("nothing shared") << ModuleKeys::worktime << 3 << 0;
        QTest::newRow("unknown action") << "geheim" << 3 << 0;
        QTest::newRow("catalogue name with blanks and capitals") << "extra" << 3 << 2;
        // The first entry reads with bit 2 and the second writes with it. Level 2 here would mean
        // that the later entry had replaced or joined the first.
        QTest::newRow("first of a duplicate wins") << "doppelt" << 3 << 1;
        QTest::newRow("tenant without a mask") << ModuleKeys::members << 4 << 0;
        QTest::newRow("empty name") << "" << 3 << 0;
        QTest::newRow("blank name") << "  " << 3 << 0;
    }

    void checkPermissionAgainstTheCatalogue() {
        QFETCH(QString, name);
        QFETCH(int, tenant);
        QFETCH(int, level);
        Fixture f;
        QJsonArray actions = kModuleCatalogue;
        // Blanks and capitals are on the catalogue's side here, so both the stored and the
        // requested name have to be normalised.
        actions.append(action("  EXTRA ", {}, {13}));
        actions.append(action("doppelt", {2}, {}));
        actions.append(action("Doppelt", {}, {2}));
        // This nameless entry matches bits the tenant holds and would give level 2. It makes the
        // rows with an empty or blank name meaningful: they must give 0 even so.
        actions.append(action("", {2}, {5}));
        const QJsonObject claims{{"ApplicationActionPermission_3", maskClaim(bitBytes({2, 5, 13}))}};
        QVERIFY(f.service.loadPermissions(token(claims), catalogue(actions), {}));
        QCOMPARE(f.actions.checkPermission(name, tenant), level);
    }

    void cataloguesAreReadStrictly_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::newRow("good") << catalogueBody({action("a", {1}, {2})}) << true;
        // A catalogue without actions is valid, unlike one without a list.
        QTest::newRow("empty list") << catalogueBody({}) << true;
        // One faulty entry makes the whole parse fail; it is not skipped. The same holds for the
        // faulty entries in the rows below.
        QTest::newRow("read mask missing")
            << catalogueBody(
                   {QJsonObject{{"profileactionSys", "a"}, {"profileactionPermissionMaskWrite", ""}}})
            << false;
        QTest::newRow("mask not base64")
            << catalogueBody({QJsonObject{{"profileactionSys", "a"},
                                          {"profileactionPermissionMaskRead", "!!"},
                                          {"profileactionPermissionMaskWrite", ""}}})
            << false;
        QTest::newRow("mask as a number")
            << catalogueBody({QJsonObject{{"profileactionSys", "a"},
                                          {"profileactionPermissionMaskRead", 4},
                                          {"profileactionPermissionMaskWrite", ""}}})
            << false;
        QTest::newRow("name null") << catalogueBody({QJsonObject{{"profileactionSys", QJsonValue::Null},
                                                                 {"profileactionPermissionMaskRead", ""},
                                                                 {"profileactionPermissionMaskWrite", ""}}})
                                   << false;
        QTest::newRow("entry not an object") << catalogueBody({QJsonValue(3)}) << false;
        // The success flag does not make up for a missing list.
        QTest::newRow("no data") << QByteArray(R"({"success":true})") << false;
        QTest::newRow("data not a list") << QByteArray(R"({"data":{}})") << false;
        QTest::newRow("not json") << QByteArray("<html>") << false;
        // Valid JSON, but the top level has to be an object.
        QTest::newRow("top level list") << QByteArray("[]") << false;
    }

    void cataloguesAreReadStrictly() {
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QCOMPARE(bool(ProfileActionDto::listFromResponse(body)), ok);
    }

    void theFieldCatalogueReadsItsFiveKeys() {
        // The empty invisible mask is allowed and means no bits, whereas leaving the key out is an
        // error, as the loop below checks.
        const QJsonObject good{{"fieldId", 12},
                               {"fieldSys", "vorname"},
                               {"fieldPermissionMaskRead", catalogueMask("\x01")},
                               {"fieldPermissionMaskWrite", catalogueMask(QByteArray("\x00\x01", 2))},
                               {"fieldPermissionMaskInvisible", ""}};
        auto parsed = ProfileFieldDto::listFromResponse(json(QJsonObject{{"data", QJsonArray{good}}}));
        QVERIFY(parsed);
        QCOMPARE(parsed.value().at(0).fieldId, 12);
        QCOMPARE(parsed.value().at(0).fieldSys, QStringLiteral("vorname"));
        QCOMPARE(parsed.value().at(0).fieldPermissionMaskWrite.toUInt64(), std::optional<quint64>(256));
        QVERIFY(parsed.value().at(0).fieldPermissionMaskInvisible.isZero());

        for (const char* key : {"fieldId", "fieldSys", "fieldPermissionMaskInvisible"}) {
            // Each round starts from a fresh copy, so exactly one key is missing at a time.
            QJsonObject missing = good;
            missing.remove(key);
            QVERIFY2(!ProfileFieldDto::listFromResponse(json(QJsonObject{{"data", QJsonArray{missing}}})),
                     key);
        }
        QJsonObject fractional = good;
        // Must be refused, not cut to 1, which would be the id of another field.
        fractional["fieldId"] = 1.5;
        QVERIFY(!ProfileFieldDto::listFromResponse(json(QJsonObject{{"data", QJsonArray{fractional}}})));
    }

    void enabledModulesFollowTheTenantAndTheLoad() {
        AppScope scope;
        ActionPermissionsManager& actions = scope.read(actionPermissionsManagerProvider);
        // Both notifiers are created before the load, so they must follow the manager and not just
        // read it once.
        EnabledModulesNotifier& tenant3 = scope.read(enabledModulesProvider, 3);
        EnabledModulesNotifier& tenant4 = scope.read(enabledModulesProvider, 4);
        QVERIFY(tenant3.state().isEmpty()); // nothing loaded yet
        QSignalSpy changed3(&tenant3, &StateHolder::changed);
        QSignalSpy changed4(&tenant4, &StateHolder::changed);

        ManualClock clock{kNow};
        FieldPermissionsManager fields;
        // Built by hand around the scope's own action manager: the load then reaches the scope's
        // notifiers, while key and clock stay those of the test.
        PermissionService service(AccessTokenVerifier(kKey, &clock), actions, fields);
        // Tenant 3: ovtime write, personendaten read, dashboard read;
        // tenant 7: only key management.
        const QJsonObject claims{{"ApplicationActionPermission_3", maskClaim(bitBytes({9, 2, 0}))},
                                 {"ApplicationActionPermission_7", maskClaim(bitBytes({11}))}};
        QVERIFY(service.loadPermissions(token(claims), catalogue(kModuleCatalogue), {}));

        // Read or write alone enables a module: worktime is here through write bit 9 only. The
        // list comes in module order, not in the order of the bits in the claim.
        QCOMPARE(tenant3.state(),
                 (QStringList{ModuleKeys::dashboard, ModuleKeys::members, ModuleKeys::worktime}));
        // One load gives one signal, even though it also brings grants for tenant 7.
        QCOMPARE(changed3.count(), 1);
        // This notifier is first read after the load and must start from the grants already there,
        // without waiting for a change.
        QCOMPARE(scope.read(enabledModulesProvider, 7).state(), QStringList{ModuleKeys::keyManagement});
        QVERIFY(tenant4.state().isEmpty()); // not granted
        // The list of tenant 4 was empty and stays empty, so its listeners must not be woken.
        QCOMPARE(changed4.count(), 0);
        // Without a tenant no module is enabled, even while the manager holds grants for others.
        QCOMPARE(enabledModules(actions, std::nullopt), QStringList());
    }
};

ORV_TEST_MAIN(TestPermissions)

} // namespace tst_permissions

#include "tst_permissions.moc"
