/*
 * Checks the messages of the member, event, document, worktime and key management packages at the
 * level of their bytes: which fields tell zero from absent, how messages are encoded, and what
 * happens to data the schema does not know. The tables carry messages through the common base type
 * Message, so one test body serves all types by reflection. Rows that need content own a filled
 * message, while the others point to the default instance of a type and use it as a prototype for
 * decoding. The tests share no state and may run in any order.
 */
#include <QtTest>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/util/message_differencer.h>

#include "core.pb.h"
#include "document.pb.h"
#include "event.pb.h"
#include "key_management.pb.h"
#include "member.pb.h"
#include "support/test_main.h"
#include "wire/any_codec.h"
#include "worktime.pb.h"

// Its own namespace: the tests of an area are compiled together.
namespace tst_module_messages {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using MessagePtr = std::shared_ptr<const Message>;

} // namespace tst_module_messages

// The macro has to be used at global scope and before the types appear in a column, which is why
// the namespace is closed above and reopened below. The shared pointer keeps a built message alive
// for as long as its row. The raw pointers refer to default instances, which nobody has to free.
Q_DECLARE_METATYPE(tst_module_messages::MessagePtr)
Q_DECLARE_METATYPE(const google::protobuf::Message*)

namespace tst_module_messages {

namespace {

// Characters that are not hex digits are skipped, so the rows below can use spaces to separate
// fields.
QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}

// An empty result is a valid encoding of a message with no fields set. The marker text keeps a
// failed encoding from being taken for one.
QByteArray encode(const Message& m) {
    std::string out;
    if (!m.SerializeToString(&out))
        return QByteArray("<encode failed>");
    return QByteArray::fromStdString(out);
}

// New() creates an empty message of the prototype's actual type, so the caller needs no template
// argument. Malformed bytes give a null pointer, which callers must check before use.
std::unique_ptr<Message> decode(const Message& prototype, const QByteArray& bytes) {
    std::unique_ptr<Message> m(prototype.New());
    if (!m->ParseFromArray(bytes.constData(), static_cast<int>(bytes.size())))
        return nullptr;
    return m;
}

// The type is named by the caller and the lambda's type is deduced. The message can be changed
// while it is being filled and becomes const when it is returned as a MessagePtr.
template <typename T, typename Fill> MessagePtr make(Fill fill) {
    auto m = std::make_shared<T>();
    fill(*m);
    return m;
}

} // namespace

class TstModuleMessages : public QObject {
    Q_OBJECT

private slots:
    // A type from a different package must be refused before the target is touched, and the same
    // Any must still unpack into its own type. The optional returned by unpackInto holds an error,
    // so the negated call means success.
    void anyOfAnotherPackageDoesNotUnpack() {
        worktime::ProtoOvTimeCfg cfg;
        cfg.set_time_minute_interval_input(15);
        const google::protobuf::Any any = orv::wire::pack(cfg);
        QVERIFY(QString::fromStdString(any.type_url()).endsWith("/worktime.ProtoOvTimeCfg"));
        core::ProtoTxt txt;
        const std::optional<std::string> error = orv::wire::unpackInto(any, txt);
        QVERIFY(error.has_value());
        QCOMPARE(
            QString::fromStdString(*error),
            QStringLiteral("The type of the Any message (worktime.ProtoOvTimeCfg) does not match the given\n"
                           "unpacker (core.ProtoTxt).\n"));
        // A field set to zero would take up bytes too, so size 0 proves that nothing was merged.
        QCOMPARE(txt.ByteSizeLong(), size_t(0));
        worktime::ProtoOvTimeCfg back;
        QVERIFY(!orv::wire::unpackInto(any, back));
        QCOMPARE(back.time_minute_interval_input(), 15);
    }

    void packagesAndPresence_data();
    void packagesAndPresence();
    void golden_data();
    void golden();
    void presence_data();
    void presence();
    void unknownDataTravelsOn_data();
    void unknownDataTravelsOn();
    void changedMessageKeepsUnknownData();
    void packedListsAcceptUnpackedInput();
};

// The package name travels in every Any's type URL, and every singular field
// must tell "set to its default" from "absent".
void TstModuleMessages::packagesAndPresence_data() {
    // One sample message per package is enough, as its descriptor leads to the whole proto file.
    // The number counts the top-level messages of that file and has to be adjusted when one is
    // added or removed.
    QTest::addColumn<const Message*>("sample");
    QTest::addColumn<QString>("package");
    QTest::addColumn<int>("messages");

    // The cast is needed because Qt Test compares the type of the value with that of the column. A
    // pointer to the concrete message class would be rejected.
    QTest::newRow("member") << static_cast<const Message*>(&member::ProtoHhBwFamily::default_instance())
                            << "member" << 13;
    QTest::newRow("event") << static_cast<const Message*>(&event::ProtoRoom::default_instance()) << "event"
                           << 6;
    QTest::newRow("document") << static_cast<const Message*>(&document::ProtoDocument::default_instance())
                              << "document" << 15;
    QTest::newRow("worktime") << static_cast<const Message*>(&worktime::ProtoHourData::default_instance())
                              << "worktime" << 13;
    QTest::newRow("key_management") << static_cast<const Message*>(
                                           &key_management::ProtoSchluessel::default_instance())
                                    << "key_management" << 7;
}

void TstModuleMessages::packagesAndPresence() {
    QFETCH(const Message*, sample);
    QFETCH(QString, package);
    QFETCH(int, messages);

    const auto* file = sample->GetDescriptor()->file();
    QCOMPARE(QString::fromStdString(file->package()), package);
    QCOMPARE(file->message_type_count(), messages);
    for (int i = 0; i < file->message_type_count(); ++i) {
        const Descriptor* d = file->message_type(i);
        QVERIFY2(QString::fromStdString(d->name()).startsWith("Proto"), d->full_name().c_str());
        // Synthetic oneofs, which protobuf creates for proto3 fields marked optional, are counted
        // as well.
        QCOMPARE(d->oneof_decl_count(), 0);
        for (int f = 0; f < d->field_count(); ++f) {
            const FieldDescriptor* fd = d->field(f);
            // Repeated fields have no presence, so they are let through first and the rule applies
            // to singular fields.
            QVERIFY2(fd->is_repeated() || fd->has_presence(), fd->full_name().c_str());
            // Packed lists are a single record holding all numbers. Texts and messages cannot be
            // packed, and the check looks at int32 lists alone.
            if (fd->is_repeated() && fd->type() == FieldDescriptor::TYPE_INT32)
                QVERIFY2(fd->is_packed(), fd->full_name().c_str());
        }
    }
}

// Expected bytes worked out by hand from the wire format, not by the encoder.
void TstModuleMessages::golden_data() {
    QTest::addColumn<MessagePtr>("message");
    QTest::addColumn<QByteArray>("bytes");

    // Field 4 is written as 20 00 because it was set, although its value is the default.
    QTest::newRow("member summary, birth date 0 is present") << make<member::ProtoMemberSummary>([](auto& m) {
        m.set_bw_id(7);
        m.set_first_name("Al");
        m.set_birth_date_ts(0);
    }) << hex("0807 1202416c 2000");
    // A negative number is encoded as 64 bits. Nine bytes of ff carry 63 of them and the final 01
    // carries the last, which makes ten bytes for -1. The empty value follows as 4a 00.
    QTest::newRow("member data, negative stamp and empty value") << make<member::ProtoData>([](auto& m) {
        m.set_from(-1);
        m.set_value("");
    }) << hex("38ffffffffffffffffff01 4a00");
    // The item takes 07 bytes: 2 for the id, 2 for the type and 3 for the date, where 1000 = 0x68
    // + 7 * 128 becomes e8 07.
    QTest::newRow("member movement group with item")
        << make<member::ProtoMemberMovementDashboardGroup>([](auto& m) {
               m.set_type(member::MEMBER_MOVEMENT_TYPE_DEATH);
               m.set_count(1);
               auto* item = m.add_items();
               item->set_bw_key_id(5);
               item->set_type(member::MEMBER_MOVEMENT_TYPE_BIRTH);
               item->set_date(1000);
           })
        << hex("0802 1001 1a07 0805 1801 20e807");

    // The charges are nested messages with a single value. 12.5 is written as key 09 and eight
    // little-endian bytes, 9 in all. For 0.0 the inner value is left out, yet the record 5a 00
    // remains and keeps a free room apart from one with no charge given.
    QTest::newRow("room, charge 12.5 and charge 0.0") << make<event::ProtoRoom>([](auto& m) {
        m.set_id(3);
        m.mutable_lease_rental_charges_intern()->set_value(12.5);
        m.mutable_lease_rental_charges_extern()->set_value(0.0);
    }) << hex("0803 5209 090000000000002940 5a00");
    // Both fields need two-byte keys: 9a 02 is 0x1a + 2 * 128 = 282 = 35 * 8 + 2, and a0 02 is 288
    // = 36 * 8. The value false still appears as 00.
    QTest::newRow("appointment, detail link and readOnly false")
        << make<event::ProtoAppointment>([](auto& m) {
               m.set_id(1);
               m.set_detail_link("x");
               m.set_read_only(false);
           })
        << hex("0801 9a020178 a00200");
    // The original tenant id is a nested message too, so 0 leaves an empty record, 52 00, instead
    // of nothing.
    QTest::newRow("address with room and tenantIdOrig 0") << make<event::ProtoAddress>([](auto& m) {
        m.set_id(2);
        m.add_rooms()->set_id(3);
        m.mutable_tenant_id_orig()->set_value(0);
    }) << hex("0802 42020803 5200");

    // The two user ids share one record of 3 bytes: 01, then ac 02 for 300 = 0x2c + 2 * 128. The
    // profile ids, field 3, are empty and leave no trace.
    QTest::newRow("propagate rights, no profile ids")
        << make<document::ProtoPropagateRightsRequest>([](auto& m) {
               m.set_folderid(9);
               m.add_user_ids(1);
               m.add_user_ids(300);
               m.set_overwriteall(true);
           })
        << hex("0809 120301ac02 2001");
    QTest::newRow("propagate rights, no ids at all")
        << make<document::ProtoPropagateRightsRequest>([](auto& m) { m.set_folderid(9); }) << hex("0809");
    QTest::newRow("propagate result, empty changed folders")
        << make<document::ProtoPropagateRightsResult>([](auto& m) { m.set_affectedchildren(0); })
        << hex("0800");
    // Adding an id and clearing the list must give the same bytes as never touching it, which here
    // means none at all.
    QTest::newRow("documents by ids, emptied list")
        << make<document::ProtoDocumentsByIdsRequest>([](auto& m) {
               m.add_document_ids(4);
               m.clear_document_ids();
           })
        << QByteArray();
    // ALL has number 0, and the explicit choice is sent as 10 00 rather than dropped.
    QTest::newRow("documents by folder, filter ALL is written")
        << make<document::ProtoDocumentsByFolderRequest>([](auto& m) {
               m.set_folder_id(4);
               m.set_filter_type(document::ALL);
           })
        << hex("0804 1000");
    QTest::newRow("transfer ticket with header") << make<document::ProtoTransferTicket>([](auto& m) {
        m.set_endpoint("/x");
        (*m.mutable_headers())["a"] = "b";
    }) << hex("1a022f78 2a06 0a0161 120162");

    // 86400 seconds becomes 80 a3 05, as 35 * 128 + 5 * 16384 = 86400. The break is touched but
    // not filled, so it is present with length 0. Its accessor ends in an underscore because break
    // is a C++ keyword, and its field number 17 needs the two-byte key 8a 01.
    QTest::newRow("hour data, zero break") << make<worktime::ProtoHourData>([](auto& m) {
        m.set_id(1);
        m.mutable_date()->set_seconds(86400);
        m.set_work_hours(7.5);
        m.mutable_start_time()->set_seconds(30600);
        m.mutable_break_();
    }) << hex("0801 1204 0880a305 390000000000001e40 7a04 0888ef01 8a0100");
    // The lengths nest: the start time takes 4 bytes, and the timer 8, from 2 for its id and 2 + 4
    // for the start time. The saved flag comes after it as 18 00.
    QTest::newRow("rollover result, hour not saved")
        << make<worktime::ProtoRolloverLiveTimerResult>([](auto& m) {
               auto* timer = m.mutable_restarted_timer();
               timer->set_id(1);
               timer->mutable_start_time_utc()->set_seconds(1);
               timer->mutable_start_time_utc()->set_nanos(5);
               m.set_hour_saved(false);
           })
        << hex("0a08 0801 3204 0801 1005 1800");

    // 2024-01-01T00:00Z as ticks: 1704067200000 * 10000 + 621355968000000000.
    QTest::newRow("key hand-out, ticks and open return")
        << make<key_management::ProtoSchluesselausgabe>([](auto& m) {
               // The id 0 and the return stamp 0 are both set and must appear, as 08 00 and 60 00.
               // Leaving them unset would drop these bytes.
               m.set_schluesselausgabe_id(0);
               m.set_schluesselausgabe_depot(20.0);
               m.set_schluesselausgabe_ausgabe(638396640000000000);
               m.set_schluesselausgabe_zurueck(0);
               m.set_ts(std::string("\x01\x02", 2));
           })
        << hex("0800 51 0000000000003440 58 808083c8c9cb82ee08 6000 ba0102 0102");
    QTest::newRow("receipt template, flags only")
        << make<key_management::ProtoKeyReceiptTemplate>([](auto& m) {
               m.set_pfarrei_id(3);
               m.set_show_address(false);
               m.set_show_info(true);
           })
        << hex("0803 3000 5001");
}

// Works in both directions: the built message must give the expected bytes, and those bytes must
// give back an equal message. Both sides are printed as spaced hex, so the grouping in the table
// does not matter.
void TstModuleMessages::golden() {
    QFETCH(MessagePtr, message);
    QFETCH(QByteArray, bytes);

    QCOMPARE(encode(*message).toHex(' '), bytes.toHex(' '));

    const auto decoded = decode(*message, bytes);
    QVERIFY(decoded);
    // Equals treats a field set to its default and an absent field as different, so a loss of
    // presence while decoding would show up here.
    QVERIFY2(google::protobuf::util::MessageDifferencer::Equals(*decoded, *message),
             decoded->ShortDebugString().c_str());
    QCOMPARE(encode(*decoded).toHex(' '), bytes.toHex(' '));
}

// Most rows come in pairs, the same field once absent and once sent with its default. Fields are
// named as in the proto file, so the break is called break, without the underscore of its C++
// accessor.
void TstModuleMessages::presence_data() {
    QTest::addColumn<const Message*>("prototype");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("present");

    const Message* summary = &member::ProtoMemberSummary::default_instance();
    const Message* birthday = &member::ProtoUpcomingBirthday::default_instance();
    const Message* room = &event::ProtoRoom::default_instance();
    const Message* appointment = &event::ProtoAppointment::default_instance();
    const Message* document = &document::ProtoDocument::default_instance();
    const Message* hour = &worktime::ProtoHourData::default_instance();
    const Message* timer = &worktime::ProtoLiveTimer::default_instance();
    const Message* receipt = &key_management::ProtoKeyReceiptTemplate::default_instance();

    // The input lists its fields in ascending order, as the encoder does. The test compares the
    // re-encoded bytes with it, so a new row has to keep that order.
    QTest::newRow("birthDateTs absent") << summary << hex("0807") << "birth_date_ts" << false;
    QTest::newRow("birthDateTs 0") << summary << hex("0807 2000") << "birth_date_ts" << true;
    QTest::newRow("turningAge absent") << birthday << hex("0801") << "turning_age" << false;
    QTest::newRow("turningAge 0") << birthday << hex("2800") << "turning_age" << true;
    QTest::newRow("internal charge absent") << room << hex("0803") << "lease_rental_charges_intern" << false;
    QTest::newRow("internal charge 0.0") << room << hex("5200") << "lease_rental_charges_intern" << true;
    QTest::newRow("readOnly absent") << appointment << hex("0801 6202 2a2a") << "read_only" << false;
    QTest::newRow("readOnly false") << appointment << hex("a00200") << "read_only" << true;
    QTest::newRow("document name empty") << document << hex("1200") << "name" << true;
    QTest::newRow("document content absent") << document << hex("0801") << "content" << false;
    QTest::newRow("start time absent") << hour << hex("0801") << "start_time" << false;
    // A time with no seconds set is an empty record, 7a 00. It is still a time, unlike the row
    // before, where the field is missing.
    QTest::newRow("start time midnight") << hour << hex("7a00") << "start_time" << true;
    QTest::newRow("break absent") << hour << hex("7a00") << "break" << false;
    QTest::newRow("break zero") << hour << hex("8a0100") << "break" << true;
    // The record 32 00 is the timer's start time, present but empty. It must not make the start of
    // a break appear.
    QTest::newRow("no break running") << timer << hex("3200") << "break_start_time_utc" << false;
    // No bytes at all are a valid message with every field absent, so decoding succeeds.
    QTest::newRow("template from empty payload") << receipt << QByteArray() << "header_text" << false;
    QTest::newRow("logo absent") << receipt << hex("3001") << "logo_bytes" << false;
    QTest::newRow("flag false present") << receipt << hex("3000") << "show_address" << true;
}

void TstModuleMessages::presence() {
    QFETCH(const Message*, prototype);
    QFETCH(QByteArray, input);
    QFETCH(QString, field);
    QFETCH(bool, present);

    const auto m = decode(*prototype, input);
    QVERIFY(m);
    // A misspelled name gives a null descriptor. It has to be caught here, as HasField needs a
    // valid one.
    const FieldDescriptor* fd = m->GetDescriptor()->FindFieldByName(field.toStdString());
    QVERIFY(fd);
    QCOMPARE(m->GetReflection()->HasField(*m, fd), present);
    // What arrived is what leaves.
    QCOMPARE(encode(*m).toHex(' '), input.toHex(' '));
}

// Tags the schema leaves out and enum numbers it does not declare are kept
// and written back after the known fields.
void TstModuleMessages::unknownDataTravelsOn_data() {
    // The last column names an enum field that must read as absent because its number is not
    // declared. It is empty for rows about a field number the schema lacks.
    QTest::addColumn<const Message*>("prototype");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("readsAbsent");

    const Message* roleRight = &document::ProtoFolderRoleRight::default_instance();
    const Message* hour = &worktime::ProtoHourData::default_instance();
    const Message* movement = &member::ProtoMemberMovementDashboardItem::default_instance();
    const Message* byFolder = &document::ProtoDocumentsByFolderRequest::default_instance();

    // 28 07 is field 5 as a varint and is moved behind the known 30 02. The next row sends field 5
    // as text, 2a 02 68 69, since unknown data must be kept whatever its wire type.
    QTest::newRow("role right tag 5, varint")
        << roleRight << hex("0801 2807 3002") << hex("0801 3002 2807") << QString();
    QTest::newRow("role right tag 5, text")
        << roleRight << hex("2a026869 3002") << hex("3002 2a026869") << QString();
    QTest::newRow("hour data tag 3, varint")
        << hour << hex("0801 1805 2002") << hex("0801 2002 1805") << QString();
    QTest::newRow("hour data tag 3, text")
        << hour << hex("1a026869 4801") << hex("4801 1a026869") << QString();
    // 18 63 sets the type, field 3, to 99. The field is known but the number is not, so it is kept
    // as unknown data and written after the key id.
    QTest::newRow("movement type 99") << movement << hex("1863 0805") << hex("0805 1863") << "type";
    QTest::newRow("filter type 7") << byFolder << hex("1007 0801") << hex("0801 1007") << "filter_type";
}

void TstModuleMessages::unknownDataTravelsOn() {
    QFETCH(const Message*, prototype);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, output);
    QFETCH(QString, readsAbsent);

    const auto m = decode(*prototype, input);
    QVERIFY(m);
    // Makes sure the row really contains something unknown; otherwise a plain round trip would
    // pass as well.
    QVERIFY(!m->GetReflection()->GetUnknownFields(*m).empty());
    if (!readsAbsent.isEmpty()) {
        const FieldDescriptor* fd = m->GetDescriptor()->FindFieldByName(readsAbsent.toStdString());
        QVERIFY(fd);
        QVERIFY(!m->GetReflection()->HasField(*m, fd));
        // The getter falls back to 0, so a caller that needs to tell an undeclared number from a
        // real 0 has to ask for presence.
        QCOMPARE(m->GetReflection()->GetEnumValue(*m, fd), 0);
    }
    QCOMPARE(encode(*m).toHex(' '), output.toHex(' '));
}

// A record received, edited and sent back keeps what this client does not
// know, also inside a nested message.
void TstModuleMessages::changedMessageKeepsUnknownData() {
    // Setting the right replaces 30 02 by 30 03, while the unknown 28 07 stays and moves to the
    // end.
    document::ProtoFolderRoleRight right;
    QVERIFY(right.ParseFromString(hex("2807 3002").toStdString()));
    right.set_right(3);
    QCOMPARE(encode(right).toHex(' '), hex("3003 2807").toHex(' '));

    worktime::ProtoFinalizeLiveTimerRequest request;
    // The nested hour data arrives with unknown field 3 before its id. On output the id comes
    // first within the nested record, whose length stays 4, and the new timer id, field 1, goes in
    // front of the whole record.
    QVERIFY(request.ParseFromString(hex("1204 1805 0801").toStdString()));
    QCOMPARE(request.hour_data().id(), 1);
    request.set_timer_id(4);
    QCOMPARE(encode(request).toHex(' '), hex("0804 1204 0801 1805").toHex(' '));
}

// A sender may write each number as a record of its own, here 10 01 and 10 02, and a parser must
// accept that form for a packed list. On output the two ids are joined into one record, 12 02 01
// 02, so the bytes differ from the input while the content is the same.
void TstModuleMessages::packedListsAcceptUnpackedInput() {
    document::ProtoPropagateRightsRequest request;
    QVERIFY(request.ParseFromString(hex("1001 1002 1a0103").toStdString()));
    QCOMPARE(request.user_ids_size(), 2);
    QCOMPARE(request.user_ids(1), 2);
    QCOMPARE(request.profile_ids_size(), 1);
    QCOMPARE(encode(request).toHex(' '), hex("12020102 1a0103").toHex(' '));
}

// Stands inside the namespace because the class is named without it.
ORV_TEST_GUILESS_MAIN(TstModuleMessages)

} // namespace tst_module_messages

#include "tst_module_messages.moc"
