/*
 * Checks how the key management models and their mappers carry values: instants into ticks and
 * back, ids, tenants and flags onto the wire, labels out of address parts, optional texts, copies
 * by copyWith, and counts per key set. The mapper tests build a model or a proto message, pass it
 * through a static mapper and compare field by field, some of them going back the other way with
 * the result. No server, widget or system time is involved; the one test that needs a "now" takes
 * it from a ManualClock. The slots share only constants and a small builder, so none depends on
 * another.
 */
#include <QtTest>

#include "core/time/app_clock.h"
#include "modules/key_management/mappers/key_management_key_distribution_mapper.h"
#include "modules/key_management/mappers/key_management_key_mappers.h"
#include "modules/key_management/mappers/key_management_room_key_mapper.h"
#include "modules/key_management/mappers/key_receipt_template_mapper.h"
#include "modules/key_management/models/key_distribution.h"
#include "modules/key_management/models/key_distribution_counts.h"
#include "support/test_main.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_key_models {

namespace {

// Ticks are 100 ns steps, ten thousand to a millisecond, and this is their count at the start of
// 1970. An instant is written as millis * 10000 + kTicksAt1970; New Year 2024, 1704067200000 ms,
// becomes 638396640000000000.
constexpr qint64 kTicksAt1970 = 621355968000000000LL;
// 2024-01-01 00:00 UTC.
const qint64 kNewYear2024 = QDateTime(QDate(2024, 1, 1), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();

// The set comes first, the recipient's member key second. Both are plain qint64, so swapping them
// compiles and changes what is counted. A zurueck of 0 leaves the distribution open.
KeyDistribution distribution(qint64 schluesselId, qint64 keyId, qint64 zurueck = 0) {
    KeyDistribution d;
    d.schluesselId = schluesselId;
    d.keyId = keyId;
    d.schluesselausgabeZurueck = zurueck;
    return d;
}

} // namespace

// Qt Test runs the private slots as tests and feeds a slot from the one of the same name plus
// _data, once per row. A failing QCOMPARE or QVERIFY leaves the slot, so later checks can rely on
// earlier ones. Q_OBJECT stands in a .cpp here, so the .moc include at the end has to stay.
class TestKeyModels : public QObject {
    Q_OBJECT

private slots:
    // Instants leave as ticks and come back from ticks or from plain
    // milliseconds, without overflow at the edges.
    void instantsOnTheWire_data() {
        QTest::addColumn<qint64>("millis");
        QTest::addColumn<qint64>("written");
        QTest::addColumn<qint64>("readBack");
        QTest::newRow("new year 2024") << kNewYear2024 << kNewYear2024 * 10000 + kTicksAt1970 << kNewYear2024;
        // Zero milliseconds marks "no instant" and travels as 0, not as kTicksAt1970; the first
        // instant of 1970 itself can therefore not be sent.
        QTest::newRow("no instant") << qint64(0) << qint64(0) << qint64(0);
        QTest::newRow("before 1970 is none") << qint64(-86400000) << qint64(0) << qint64(0);
        QTest::newRow("far past") << std::numeric_limits<qint64>::min() << qint64(0) << qint64(0);
        // Times 10000 this value leaves the range of qint64, so the row expects none instead of a
        // wrapped number.
        QTest::newRow("beyond what ticks hold")
            << std::numeric_limits<qint64>::max() << qint64(0) << qint64(0);
    }
    void instantsOnTheWire() {
        QFETCH(qint64, millis);
        QFETCH(qint64, written);
        QFETCH(qint64, readBack);
        KeyDistribution d;
        d.schluesselausgabeAusgabe = millis;
        d.schluesselausgabeZurueck = millis;
        const auto proto = KeyManagementKeyDistributionMapper::toProtoSchluesselausgabe(d, 1);
        QCOMPARE(proto.schluesselausgabe_ausgabe(), written);
        QCOMPARE(proto.schluesselausgabe_zurueck(), written);
        const KeyDistribution back = KeyManagementKeyDistributionMapper::fromProtoSchluesselausgabe(proto);
        QCOMPARE(back.schluesselausgabeAusgabe, readBack);
        QCOMPARE(back.schluesselausgabeZurueck, readBack);
        QCOMPARE(back.isOpen(), readBack == 0);
    }

    // The reader tells by size alone whether a number means milliseconds or ticks. Up to
    // 8640000000000000 on either side of zero it is kept as milliseconds, beyond that it is
    // converted from ticks. Unlike the writer, the reader lets negative results through.
    void wireValuesRead_data() {
        QTest::addColumn<qint64>("wire");
        QTest::addColumn<qint64>("millis");
        QTest::newRow("ticks of 2024") << kNewYear2024 * 10000 + kTicksAt1970 << kNewYear2024;
        QTest::newRow("milliseconds of 2024") << kNewYear2024 << kNewYear2024;
        QTest::newRow("widest milliseconds") << 8640000000000000LL << 8640000000000000LL;
        // One past the limit falls from the far future into the far past: minus kTicksAt1970 the
        // number is negative, and the division cuts toward zero to -61271596799999 ms.
        QTest::newRow("one more counts ticks")
            << 8640000000000001LL << (8640000000000001LL - kTicksAt1970) / 10000;
        QTest::newRow("negative widest milliseconds") << -8640000000000000LL << -8640000000000000LL;
        // Subtracting first would overflow qint64, so both terms are divided before:
        // -922337203685477 - 62135596800000 = -984472800485477. No precision is lost by that, as
        // kTicksAt1970 is a multiple of 10000.
        QTest::newRow("most negative value")
            << std::numeric_limits<qint64>::min()
            << std::numeric_limits<qint64>::min() / 10000 - kTicksAt1970 / 10000;
        // Gives 860201606885477 ms, the latest instant that can be expressed in ticks at all.
        QTest::newRow("largest value") << std::numeric_limits<qint64>::max()
                                       << (std::numeric_limits<qint64>::max() - kTicksAt1970) / 10000;
    }
    void wireValuesRead() {
        QFETCH(qint64, wire);
        QFETCH(qint64, millis);
        key_management::ProtoSchluesselausgabe proto;
        proto.set_schluesselausgabe_ausgabe(wire);
        QCOMPARE(
            KeyManagementKeyDistributionMapper::fromProtoSchluesselausgabe(proto).schluesselausgabeAusgabe,
            millis);
    }

    // Writing: the active tenant always, the id 0 for an add, the row
    // version only when there is one, flags as they are.
    void recordsWritten() {
        // The model's own pfarreiId 3 differs from the tenant 5 passed in, and schluesselActiv is
        // 0, so a mapper that copied the tenant or dropped a zero flag would be noticed. The third
        // argument marks an add and holds back id 17; the update below sends it.
        const KeyModel key{.schluesselId = 17,
                           .schluesselNummer = QStringLiteral("A"),
                           .pfarreiId = 3,
                           .schluesselActiv = 0,
                           .schluesselDelete = 1};
        const auto added = KeyManagementKeyMappers::toProtoSchluessel(key, 5, true);
        QCOMPARE(added.schluessel_id(), 0);
        QCOMPARE(added.pfarrei_id(), 5);
        QVERIFY(!added.has_ts());
        QVERIFY(added.has_schluessel_activ());
        QCOMPARE(added.schluessel_delete(), 1);
        const auto updated =
            KeyManagementKeyMappers::toProtoSchluessel(key.copyWith({.ts = QByteArray("\x01\x02", 2)}), 5);
        QCOMPARE(updated.schluessel_id(), 17);
        QCOMPARE(updated.ts(), std::string("\x01\x02", 2));
        QCOMPARE(KeyManagementKeyMappers::fromProtoSchluessel(updated).ts, QByteArray("\x01\x02", 2));

        // This id does not fit into 32 bits. newDraft takes ids of that size from the clock, and
        // an add must not send them on.
        const KeyDistribution d{
            .schluesselausgabeId = 1700000000000, .pfarreiId = 3, .keyId = 44, .schluesselId = 9};
        const auto sent = KeyManagementKeyDistributionMapper::toProtoSchluesselausgabe(d, 5, true);
        QCOMPARE(sent.schluesselausgabe_id(), 0);
        QCOMPARE(sent.pfarrei_id(), 5);
        QCOMPARE(sent.key_id(), 44);
        QCOMPARE(sent.schluessel_id(), 9);

        const RoomKeyModel assignment{.raumschluesselId = 8, .raumId = 12, .schluesselId = 9};
        const auto room = KeyManagementRoomKeyMapper::toProto(assignment, 5, true);
        QCOMPARE(room.raumschluessel_id(), 0);
        QCOMPARE(room.pfarrei_id(), 5);
        QCOMPARE(room.raum_id(), 12);
        QCOMPARE(KeyManagementRoomKeyMapper::toProto(assignment, 5).raumschluessel_id(), 8);
    }

    // A label is the name, a dash, then the street and "plz location" joined by a comma. Parts
    // that are empty or only blanks fall out together with their separator, and with nothing left
    // the id takes their place.
    void roomAndBuildingLabels_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("street");
        QTest::addColumn<QString>("plz");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("label");
        QTest::newRow("name and place") << 3 << "Pfarreizentrum"
                                        << ""
                                        << "6000"
                                        << "Luzern" << QString::fromUtf8("Pfarreizentrum \u2013 6000 Luzern");
        QTest::newRow("street only") << 4 << ""
                                     << "Kirchweg 4"
                                     << " "
                                     << ""
                                     << "Kirchweg 4";
        QTest::newRow("nothing but the id") << 7 << " "
                                            << ""
                                            << ""
                                            << ""
                                            << "(ID: 7)";
        QTest::newRow("all parts, inner blanks kept")
            << 5 << "Kirche"
            << "Platz  1"
            << "6000"
            << "Luzern" << QString::fromUtf8("Kirche \u2013 Platz  1, 6000 Luzern");
    }
    void roomAndBuildingLabels() {
        QFETCH(int, id);
        QFETCH(QString, name);
        QFETCH(QString, street);
        QFETCH(QString, plz);
        QFETCH(QString, location);
        QFETCH(QString, label);
        event::ProtoAddress address;
        address.set_id(id);
        address.set_name(name.toStdString());
        address.set_street(street.toStdString());
        address.set_plz(plz.toStdString());
        address.set_location(location.toStdString());
        const KeyBuildingOptionModel building = KeyManagementRoomKeyMapper::fromProtoAddress(address);
        QCOMPARE(building.id, id);
        QCOMPARE(building.label, label);
    }

    void roomLabels() {
        event::ProtoRoom room;
        room.set_id(12);
        room.set_adr_id(3);
        const KeyRoomOptionModel unnamed = KeyManagementRoomKeyMapper::fromProtoRoom(room);
        QCOMPARE(unnamed.label, QStringLiteral("(ID: 12)"));
        QCOMPARE(unnamed.buildingId, 3);
        room.set_name("Sakristei");
        QCOMPARE(KeyManagementRoomKeyMapper::fromProtoRoom(room).label, QStringLiteral("Sakristei"));
    }

    // Empty texts and logo are none, and none is not written back; a text
    // of blanks is a text.
    void templateTexts() {
        key_management::ProtoKeyReceiptTemplate wire;
        wire.set_pfarrei_id(4);
        wire.set_header_text("");
        wire.set_footer_text("  ");
        wire.set_show_depot(true);
        const KeyReceiptTemplateModel model = KeyReceiptTemplateMapper::fromProto(wire);
        QVERIFY(!model.headerText);
        QCOMPARE(model.footerText, QStringLiteral("  "));
        QVERIFY(!model.logoBytes);
        QVERIFY(!model.primaryColor);
        const auto back = KeyReceiptTemplateMapper::toProto(model);
        QVERIFY(!back.has_header_text());
        QVERIFY(!back.has_logo_bytes());
        QVERIFY(!back.has_custom_template_nextcloud_path());
        QVERIFY(back.has_footer_text());
        QVERIFY(back.has_show_address()); // flags always travel
        QVERIFY(back.show_depot());
        QCOMPARE(back.pfarrei_id(), 4);
    }

    // copyWith tells a field not given (kept) from one given as absent
    // (cleared).
    void templateCopyWith() {
        KeyReceiptTemplateModel t;
        t.headerText = QStringLiteral("Quittung");
        t.logoBytes = QByteArray("png");
        t.showInfo = true;
        const KeyReceiptTemplateModel kept = t.copyWith({.showDepot = true});
        QCOMPARE(kept.headerText, QStringLiteral("Quittung"));
        QCOMPARE(kept.logoBytes, QByteArray("png"));
        QVERIFY(kept.showDepot);
        QVERIFY(kept.showInfo);
        // An empty optional that is given clears the field, while leaving out the designator would
        // keep it. Designators have to follow the order in which the fields are declared, hence
        // logoBytes before headerText.
        const KeyReceiptTemplateModel cleared =
            t.copyWith({.logoBytes = std::optional<QByteArray>(), .headerText = std::optional<QString>()});
        QVERIFY(!cleared.headerText);
        QVERIFY(!cleared.logoBytes);
        QVERIFY(cleared.showInfo);
    }

    // Both functions go by schluesselId and ignore keyId. A set without distributions gets no
    // entry in the hash and an open count of 0.
    void counts() {
        QVERIFY(countsByKeyId({}).isEmpty());
        QCOMPARE(openDistributionCountForKey({}, KeyModel{.schluesselId = 1}), 0);

        // Set 9: one open, one returned. Set 10 has none of its own, but a
        // recipient's member key happens to be 10.
        const QList<KeyDistribution> list{distribution(9, 10), distribution(9, 0, kNewYear2024),
                                          distribution(11, 11), distribution(11, 0)};
        const QHash<qint64, DistributionCounts> byId = countsByKeyId(list);
        // Open comes first, then the total: set 9 has one open of two, set 11 two of two. The
        // distribution whose keyId is 11 as well counts once.
        QCOMPARE(byId.value(9), (DistributionCounts{1, 2}));
        QCOMPARE(byId.value(11), (DistributionCounts{2, 2}));
        QVERIFY(!byId.contains(10));
        QVERIFY(!byId.contains(0));
        QCOMPARE(openDistributionCountForKey(list, KeyModel{.schluesselId = 9}), 1);
        QCOMPARE(openDistributionCountForKey(list, KeyModel{.schluesselId = 10}), 0);
        QCOMPARE(openDistributionCountForKey(list, KeyModel{.schluesselId = 11}), 2);
    }

    void recipientName_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("name");
        QTest::newRow("first only") << "Anna"
                                    << ""
                                    << "Anna";
        QTest::newRow("two blanks") << " "
                                    << " "
                                    << "";
        QTest::newRow("both") << "Anna"
                              << "Keller"
                              << "Anna Keller";
        QTest::newRow("last only, outer blanks go") << ""
                                                    << " Keller "
                                                    << "Keller";
        QTest::newRow("inner blanks stay") << "Anna  Maria"
                                           << "Keller"
                                           << "Anna  Maria Keller";
    }
    // First and last name are joined with a blank and trimmed at the ends only, so a missing half
    // leaves no stray blank and double blanks inside a name survive.
    void recipientName() {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, name);
        const KeyDistribution d{.schluesselausgabeVorname = first, .schluesselausgabeNachname = last};
        QCOMPARE(d.empfaengerName(), name);
    }

    // A new distribution is issued now, from the chosen set, and open.
    void draftOfAKeySet() {
        // The clock stands still, so reading it after the draft gives the same instant the draft
        // took: 1709631000000 ms, or 638452278000000000 ticks on the wire below.
        ManualClock clock(QDateTime(QDate(2024, 3, 5), QTime(9, 30), QTimeZone::utc()));
        const KeyModel key{.schluesselId = 9, .pfarreiId = 3};
        const KeyDistribution draft = KeyDistribution::newDraft(key, &clock);
        const qint64 now = clock.now().toMSecsSinceEpoch();
        // The draft uses its issue instant as id, so two drafts of the same millisecond would
        // share one.
        QCOMPARE(draft.schluesselausgabeId, now);
        QCOMPARE(draft.schluesselausgabeAusgabe, now);
        QCOMPARE(draft.schluesselId, 9);
        QCOMPARE(draft.pfarreiId, 3);
        // keyId belongs to the recipient and is not filled from the set's id.
        QCOMPARE(draft.keyId, 0);
        QVERIFY(draft.isOpen());
        QVERIFY(!draft.ts);
        // Sent as an add it carries id 0 and the issue instant as ticks.
        const auto sent = KeyManagementKeyDistributionMapper::toProtoSchluesselausgabe(draft, 3, true);
        QCOMPARE(sent.schluesselausgabe_id(), 0);
        QCOMPARE(sent.schluesselausgabe_ausgabe(), now * 10000 + kTicksAt1970);
        // The return goes through copyWith and leaves the rest alone.
        const KeyDistribution returned = draft.copyWith({.schluesselausgabeZurueck = now + 1000});
        QVERIFY(!returned.isOpen());
        QCOMPARE(returned.schluesselausgabeAusgabe, now);
    }
};

ORV_TEST_GUILESS_MAIN(TestKeyModels)

} // namespace tst_key_models

#include "tst_key_models.moc"
