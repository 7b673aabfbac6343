/*
 * Checks the mapping between the protobuf messages of the event area, the application's models and
 * the nodes of the tree view. Most tests fill a message, map it and compare fields; the round
 * trips also map back and compare the serialized bytes. Much of it turns on presence: a field that
 * is absent has to stay distinguishable from one set to zero or to an empty text. Times are
 * compared as UTC instants and in places as wall clock time too, so AppTime has to be initialised
 * before the tests run.
 */
#include <QtTest>

#include "core/time/app_time.h"
#include "event.pb.h"
#include "modules/event/mappers/events_mapper.h"
#include "modules/event/mappers/events_treeview_mapper.h"
#include "support/test_main.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_events_mapper {
using event::ProtoAppointment;

namespace {

// The tag numbers a message carries.
QList<int> setTags(const google::protobuf::Message& message) {
    std::vector<const google::protobuf::FieldDescriptor*> fields;
    // ListFields reports the fields that are set, ordered by number, so the result can be compared
    // with an ascending list.
    message.GetReflection()->ListFields(message, &fields);
    QList<int> tags;
    for (const auto* f : fields)
        tags.append(f->number());
    return tags;
}

// The text has to end in Z, or Qt would read it as local time. Two QDateTime values are equal when
// they mean the same instant, so results in another zone can be compared with this.
QDateTime utc(const char* iso) {
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// Which series fields a wire appointment carries, for the readOnly table.
enum Series {
    // Each value is a bit of its own, so a row can combine them: recurrenceZero | emptyTexts is 2
    // + 16 = 18 and sets both groups of fields.
    none = 0,
    pattern = 1,
    recurrenceZero = 2,
    recurrenceSeven = 4,
    exception = 8,
    emptyTexts = 16
};

} // namespace

// The tests share no state: each builds its own messages and models, so the order of the slots
// after initTestCase does not matter.
class TestEventsMapper : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(AppTime::initialize()); }

    // A value stated by the server wins. If none is stated, a rule, a series id other than 0 or
    // exception dates make the appointment read-only.
    void readOnlyFollowsTheServerElseTheSeriesData_data() {
        QTest::addColumn<int>("series");
        QTest::addColumn<int>("stated"); // -1: field 36 absent
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("weekly rule, not stated") << int(pattern) << -1 << true;
        // Carries the same rule as the row above, so only the stated false can turn the result
        // round.
        QTest::newRow("weekly rule, stated false") << int(pattern) << 0 << false;
        QTest::newRow("series id 7 alone") << int(recurrenceSeven) << -1 << true;
        QTest::newRow("exception dates alone") << int(exception) << -1 << true;
        // These fields are present on the wire but say nothing: id 0 and empty texts do not count
        // as a series.
        QTest::newRow("series id 0 and empty texts") << (recurrenceZero | emptyTexts) << -1 << false;
        QTest::newRow("nothing at all") << int(none) << -1 << false;
        QTest::newRow("no series, stated true") << int(none) << 1 << true;
    }
    void readOnlyFollowsTheServerElseTheSeriesData() {
        QFETCH(int, series);
        QFETCH(int, stated);
        QFETCH(bool, readOnly);
        ProtoAppointment p;
        p.set_id(5);
        if (series & pattern)
            p.set_recrrence_pattern("FREQ=WEEKLY;BYDAY=MO");
        if (series & recurrenceZero)
            p.set_recurrence_id(0);
        if (series & recurrenceSeven)
            p.set_recurrence_id(7);
        if (series & exception)
            p.set_exception("2025-03-08");
        // Setting an empty text makes the field present, which is not the same as leaving it out.
        // It would also overwrite a pattern set above, so a row should not combine the two.
        if (series & emptyTexts) {
            p.set_recrrence_pattern("");
            p.set_exception("");
        }
        // With -1 the setter is not called at all. Calling it with false would state a value and
        // hide the fallback under test.
        if (stated >= 0)
            p.set_read_only(stated == 1);
        QCOMPARE(EventsMapper::mapProtoToAppointment(p).readOnly, readOnly);
    }

    // A field absent from the message becomes none in the model, and none in the model writes no
    // field to the message.
    void optionalFieldsFollowPresenceBothWays() {
        ProtoAppointment bare;
        bare.set_id(1);
        const AppointmentModel fromBare = EventsMapper::mapProtoToAppointment(bare);
        QCOMPARE(fromBare.description, std::nullopt);
        QCOMPARE(fromBare.colorHex, std::nullopt);
        QCOMPARE(fromBare.recurrenceId, std::nullopt);
        QCOMPARE(fromBare.userId, std::nullopt);
        // An absent time reads as the epoch, seen in the application zone.
        QCOMPARE(fromBare.start, utc("1970-01-01T00:00:00Z"));
        // Checked separately, because the comparison above looks at the instant and would pass in
        // any zone.
        QCOMPARE(fromBare.start.timeZone(), AppTime::zone());

        ProtoAppointment empty = bare;
        // The field is now present though empty, so the model holds an empty text and not none.
        empty.set_description("");
        QCOMPARE(EventsMapper::mapProtoToAppointment(empty).description, std::optional<QString>(QString()));

        // A record without optional values writes tags 1 to 8 only, and
        // readOnly never.
        AppointmentModel record = fromBare;
        // Set to true so that a mapper writing it would add a ninth tag to the list below.
        record.readOnly = true;
        // The eight plain fields are written even where they hold zero or an empty text, so the
        // server sees them as given.
        QCOMPARE(setTags(EventsMapper::mapAppointmentToProto(record)), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    }

    // Fills required and optional fields, maps there and back, and expects the same bytes.
    void anAppointmentSurvivesTheRoundTrip() {
        ProtoAppointment p;
        p.set_id(42);
        p.set_tenant_id(1);
        p.set_room_id(7);
        p.set_name("Chorprobe");
        p.set_full_day(false);
        p.set_txt_id_appointment_typ(3);
        p.set_start_time(1740819600000); // 2025-03-01T09:00Z
        // 7,200,000 ms after the start, which is two hours: 11:00Z.
        p.set_end_time(1740826800000);
        // Set but empty on purpose: the way back has to write the field again and not leave it
        // out.
        p.set_description("");
        p.set_color_hex("#3366FF");
        p.set_recurrence_id(9);
        p.set_recrrence_pattern("FREQ=WEEKLY;INTERVAL=1;BYDAY=SA");
        p.set_exception("2025-03-08");
        p.set_user_id(1001);
        p.set_read_only(false);
        p.set_detail_link("https://example.invalid/a/42"); // read by the detail query only
        const AppointmentModel m = EventsMapper::mapProtoToAppointment(p);
        QCOMPARE(m.start, utc("2025-03-01T09:00:00Z"));
        QCOMPARE(m.start.time(), QTime(10, 0)); // wall clock in Zurich
        ProtoAppointment back = EventsMapper::mapAppointmentToProto(m);
        // The way back does not write these two fields, so they are removed from the original
        // before the bytes are compared.
        p.clear_read_only();
        p.clear_detail_link();
        // Comparing bytes also covers presence: a field that was set but empty and came back
        // absent would shorten the result.
        QCOMPARE(back.SerializeAsString(), p.SerializeAsString());
        // The wire spelling of the rule's field is the server's.
        QVERIFY(ProtoAppointment::descriptor()->FindFieldByName("recrrence_pattern"));
    }

    void exceptionDatesKeepWhatReadsAsADate() {
        AppointmentModel m;
        // Split at the semicolons this gives four pieces, and the empty one and "abc" are dropped.
        // The others carry no zone and are read as Zurich time: 10:00 becomes 09:00Z, and the bare
        // date 8 March is midnight there, 23:00Z the day before.
        m.exception = QStringLiteral("2025-03-01T10:00:00;;abc;2025-03-08");
        QCOMPARE(m.exceptionDates(),
                 (QList<QDateTime>{utc("2025-03-01T09:00:00Z"), utc("2025-03-07T23:00:00Z")}));
        m.exception = QStringLiteral("2025-03-08T00:00:00Z;2025-03-08T00:00:00Z");
        QCOMPARE(m.exceptionDates().size(), 2); // duplicates stay
        // An empty text and, below, no text at all both give an empty list, so callers need not
        // tell them apart.
        m.exception = QString();
        QVERIFY(m.exceptionDates().isEmpty());
        m.exception.reset();
        QVERIFY(m.exceptionDates().isEmpty());
    }

    // Six digits after the hash give an opaque colour, and eight bring their own alpha. Without
    // the hash, or with something that is not hex, there is no colour at all.
    void backgroundColorReadsTheHashAsAnOpaquePrefix_data() {
        QTest::addColumn<std::optional<QString>>("colorHex");
        QTest::addColumn<std::optional<Argb>>("color");
        QTest::newRow("#3366FF opaque")
            << std::optional<QString>("#3366FF") << std::optional<Argb>(0xFF3366FF);
        QTest::newRow("#803366FF keeps alpha")
            << std::optional<QString>("#803366FF") << std::optional<Argb>(0x803366FF);
        QTest::newRow("3366FF is no number") << std::optional<QString>("3366FF") << std::optional<Argb>();
        QTest::newRow("#nothex") << std::optional<QString>("#nothex") << std::optional<Argb>();
        QTest::newRow("empty") << std::optional<QString>("") << std::optional<Argb>();
        QTest::newRow("none") << std::optional<QString>() << std::optional<Argb>();
    }
    void backgroundColorReadsTheHashAsAnOpaquePrefix() {
        QFETCH(std::optional<QString>, colorHex);
        QFETCH(std::optional<Argb>, color);
        AppointmentModel m;
        m.colorHex = colorHex;
        QCOMPARE(m.backgroundColor(), color);
    }

    // For this copyWith a colour passed as nullopt is cleared, so a caller that wants to keep it
    // hands over the old one, as the second call does.
    void copyWithKeepsWhatItCannotClear() {
        AppointmentModel m;
        m.id = 3;
        m.roomId = 4;
        m.colorHex = QStringLiteral("#112233");
        m.description = QStringLiteral("Notiz");
        m.recurrencePattern = QStringLiteral("FREQ=DAILY");
        m.exception = QStringLiteral("2025-03-08");
        m.readOnly = true;
        const AppointmentModel c = m.copyWith({.name = QStringLiteral("Neu"),
                                               .fullDay = true,
                                               .start = utc("2025-03-01T09:00:00Z"),
                                               .end = utc("2025-03-01T10:00:00Z"),
                                               .colorHex = std::nullopt});
        QCOMPARE(c.name, QStringLiteral("Neu"));
        QCOMPARE(c.colorHex, std::nullopt);
        // The description was left out of the call and is kept, unlike in the second copy, where
        // an empty optional is passed for it.
        QCOMPARE(c.description, m.description);
        QCOMPARE(c.recurrencePattern, m.recurrencePattern);
        // Room, exception dates and the read-only flag are not named in the call and have to come
        // over unchanged.
        QCOMPARE(c.roomId, 4);
        QCOMPARE(c.exception, m.exception);
        QVERIFY(c.readOnly);
        // A description passed as none clears it.
        const AppointmentModel cleared = m.copyWith({.name = m.name,
                                                     .fullDay = m.fullDay,
                                                     .start = m.start,
                                                     .end = m.end,
                                                     .colorHex = m.colorHex,
                                                     .description = std::optional<QString>()});
        QCOMPARE(cleared.description, std::nullopt);
        QCOMPARE(cleared.colorHex, m.colorHex);
    }

    void roomChargesFollowTheWrapper() {
        event::ProtoRoom p;
        p.set_id(2);
        p.set_reservation_color("#00AA00");
        QCOMPARE(EventsMapper::mapRoom(p).leaseRentalChargesIntern, std::nullopt);
        // Setting a value inside the wrapper makes the wrapper itself present, even for 0. A
        // charge of 0 is thereby different from no charge given, which the check above reads as
        // none.
        p.mutable_lease_rental_charges_intern()->set_value(0);
        p.mutable_lease_rental_charges_extern()->set_value(80.5);
        const RoomModel m = EventsMapper::mapRoom(p);
        QCOMPARE(m.leaseRentalChargesIntern, std::optional<double>(0));
        QCOMPARE(m.leaseRentalChargesExtern, std::optional<double>(80.5));
        // The message was given nothing on these two, and they stay at false and 0.
        QCOMPARE(m.isReservation, false);
        QCOMPARE(m.txtIdAppointmentTyp, 0);
    }

    void overlaysMapBothWaysInOrder() {
        event::ProtoRoomOverlay p;
        p.set_id(4);
        p.set_name("Kirche und Saal");
        p.set_tenant_id(1);
        // Makes items 10, 11 and 12. The first points to address 5 with room 0, the others to
        // rooms 21 and 22 with address 0, so both kinds of item are covered.
        for (int i = 0; i < 3; ++i) {
            event::ProtoRoomOverlayItem* item = p.add_items();
            item->set_id(10 + i);
            item->set_room_overlay_id(4);
            item->set_tenant_id(1);
            item->set_adr_id(i == 0 ? 5 : 0);
            item->set_room_id(i == 0 ? 0 : 20 + i);
        }
        const RoomOverlayModel m = EventsMapper::mapRoomOverlay(p);
        QCOMPARE(m.items.size(), 3);
        // The third item has i = 2 and so room 20 + 2 = 22, which shows that the order is kept.
        QCOMPARE(m.items[2].roomId, 22);
        // Equal bytes mean that the zeros set above and the order of the items survive the way
        // back too.
        QCOMPARE(EventsMapper::mapRoomOverlayToProto(m).SerializeAsString(), p.SerializeAsString());
    }

    // Start and end treat absence differently: a missing start becomes the epoch, a missing end
    // stays none.
    void summaryStartDefaultsToTheEpoch() {
        event::ProtoAppointmentSummary p;
        p.set_appointment_id(8);
        p.set_title("Taufe");
        const AppointmentSummaryModel m = EventsMapper::fromProtoToSummary(p);
        QCOMPARE(m.start, utc("1970-01-01T00:00:00Z"));
        // The epoch is midnight in UTC and 01:00 on the clock in Zurich.
        QCOMPARE(m.start.time(), QTime(1, 0));
        QCOMPARE(m.end, std::nullopt);
        // An end of 0 is present and so gives the epoch, where the absent end above gave none.
        p.set_end_date_ts(0);
        QCOMPARE(EventsMapper::fromProtoToSummary(p).end,
                 std::optional<QDateTime>(utc("1970-01-01T00:00:00Z")));
    }

    void treeNodesHangTenantAddressRoom() {
        const EventTreeNode tenant =
            EventsTreeviewMapper::mapTenantToTreeNode(1, QStringLiteral("Pfarrei St. Anna"));
        const EventTreeNode address =
            EventsTreeviewMapper::mapAddressToTreeNode({.id = 5, .tenantId = 1, .name = "Pfarrhaus"});
        RoomModel room;
        room.id = 9;
        room.adrId = 5;
        room.name = QStringLiteral("Saal");
        // Deliberately not a colour, to reach the fallback checked further down.
        room.reservationColor = QStringLiteral("kein Farbwert");
        const EventTreeNode roomNode = EventsTreeviewMapper::mapRoomToTreeNode(room);

        QVERIFY(tenant.isExpanded());
        QCOMPARE(tenant.parentKey(), std::nullopt);
        QVERIFY(!address.isExpanded() && !roomNode.isExpanded());
        // The nodes are linked by key: the address finds its tenant through tenantId 1, the room
        // its address through adrId 5. The keys have to be built the same way on both sides, or a
        // node would hang nowhere.
        QCOMPARE(address.parentKey(), std::optional(tenant.key()));
        QCOMPARE(roomNode.parentKey(), std::optional(address.key()));
        for (const EventTreeNode& n : {tenant, address, roomNode}) {
            QVERIFY(n.isSelectable());
            QVERIFY(!n.isChecked() && !n.isSelected());
            // The mapper returns single nodes without children; the hierarchy exists only in the
            // parent keys.
            QVERIFY(n.children().isEmpty());
        }
        QCOMPARE(roomNode.iconColor(), 0xFFFFFFFFu); // an unreadable colour gives white
        room.reservationColor = QStringLiteral("#336699");
        // The same room with a readable colour now gives that colour, fully opaque.
        QCOMPARE(EventsTreeviewMapper::mapRoomToTreeNode(room).iconColor(), 0xFF336699u);
        QCOMPARE(toString(EventTreeNodeTypes::room), QStringLiteral("EventTreeNodeTypes.room"));
    }
};

// As the class with Q_OBJECT is defined in this source file, its moc output has to be included
// below.
ORV_TEST_GUILESS_MAIN(TestEventsMapper)

} // namespace tst_events_mapper

#include "tst_events_mapper.moc"
