/*
 * Pins the protobuf encoding of the client's message contract byte by byte, then the helpers that
 * wrap messages in an Any and the mapping from action numbers to gateway services. The schema
 * tests walk the generated descriptors by reflection, while the golden tests build messages
 * through the generated setters and compare their bytes with hex text written by hand. Slots
 * ending in _data fill a table, and Qt Test runs the slot of the same name once per row. The test
 * object holds no state, so the tests depend neither on each other nor on their order.
 */
#include <memory>
#include <set>

#include <QtTest>

#include <google/protobuf/descriptor.h>

#include "clientlog.grpc.pb.h"
#include "communicator.grpc.pb.h"
#include "core.pb.h"
#include "support/test_main.h"
#include "tenant.pb.h"
#include "wire/action_routing.h"
#include "wire/any_codec.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_wire_encoding {
using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;

namespace {

// Bytes as spaced lower-case hex, so a failed comparison shows the record.
QByteArray hex(const std::string& bytes) {
    // The conversion carries the length along, so zero bytes inside a record are kept.
    return QByteArray::fromStdString(bytes).toHex(' ');
}

// Protobuf promises no order for map entries, so the messages compared through this helper hold at
// most one entry per map. With two, a correct encoding could still differ from the expected text.
QByteArray encoded(const Message& message) {
    return hex(message.SerializeAsString());
}

// QByteArray::fromHex skips characters that are not hex digits. Zero bytes are spelled as the
// digits 00, so the const char* input is not cut short by them, and the returned string carries
// its own length.
std::string fromHex(const char* text) {
    return QByteArray::fromHex(QByteArray(text)).toStdString();
}

// Each name must match the one the generated code registered, or FindFileByName returns null and
// the schema tests fail with that name. A further proto file is covered by them once it is listed
// here.
const char* const kContractFiles[] = {"communicator.proto", "clientlog.proto", "core.proto", "tenant.proto"};

} // namespace

// The slots come in three groups: the wire format and schema, the Any helpers, and the routing of
// actions. A new table-driven test needs both slots declared here, with the _data slot named
// exactly after its test.
class tst_WireEncoding : public QObject {
    Q_OBJECT

private slots:
    void everySingularFieldHasPresence();
    void schemaUsesOnlyContractKinds();
    void goldenEnvelopes_data();
    void goldenEnvelopes();
    void emptyCollectionsWriteNothing();
    void undeclaredActionSurvivesReencoding();
    void unknownFieldsSurviveChange();
    void systemMessageCarriesMetaAlone();

    void packWritesPrefixAndFullName();
    void typeNameOfUrl_data();
    void typeNameOfUrl();
    void unpackMismatchLeavesTargetUnchanged();
    void unpackMergesIntoTarget();
    void unpackRejectsInvalidBytes();
    void absentAnyValueIsNotPresent();

    void serviceForAction_data();
    void serviceForAction();
    void everyDeclaredActionRoutesByItsPrefix();
    void serviceNamesMatchGeneratedServices();
};

// A field that the client sets to its default value is present and written;
// clearing it removes it from the output again. Checked for every singular
// field of the contract by reflection, so a field declared without presence
// (or a message added later to these files) cannot slip through.
void tst_WireEncoding::everySingularFieldHasPresence() {
    // The generated pool and factory know the types compiled into this program, so no proto file
    // is read at run time.
    const auto* pool = google::protobuf::DescriptorPool::generated_pool();
    auto* factory = google::protobuf::MessageFactory::generated_factory();
    int checked = 0;
    for (const char* fileName : kContractFiles) {
        const google::protobuf::FileDescriptor* file = pool->FindFileByName(fileName);
        QVERIFY2(file, fileName);
        // message_type() lists top-level messages. Nested types, such as the entry types generated
        // for maps, are not visited by this loop.
        for (int m = 0; m < file->message_type_count(); ++m) {
            const Descriptor* type = file->message_type(m);
            for (int f = 0; f < type->field_count(); ++f) {
                const FieldDescriptor* field = type->field(f);
                // Repeated fields, which include maps, have no presence, and asking HasField about
                // one is a usage error that aborts the program. Their empty state is tested in
                // emptyCollectionsWriteNothing.
                if (field->is_repeated())
                    continue;
                const QByteArray where = QByteArray::fromStdString(field->full_name());
                // A fresh message per field means the serialized bytes hold this one field, which
                // is what makes the exact size check below possible.
                std::unique_ptr<Message> message(factory->GetPrototype(type)->New());
                const auto* reflection = message->GetReflection();
                // The setter must match the C++ type of the field, as reflection aborts on a
                // mismatch. Text and bytes fields share CPPTYPE_STRING.
                switch (field->cpp_type()) {
                case FieldDescriptor::CPPTYPE_INT32:
                    reflection->SetInt32(message.get(), field, 0);
                    break;
                case FieldDescriptor::CPPTYPE_INT64:
                    reflection->SetInt64(message.get(), field, 0);
                    break;
                case FieldDescriptor::CPPTYPE_BOOL:
                    reflection->SetBool(message.get(), field, false);
                    break;
                case FieldDescriptor::CPPTYPE_DOUBLE:
                    reflection->SetDouble(message.get(), field, 0.0);
                    break;
                case FieldDescriptor::CPPTYPE_STRING:
                    reflection->SetString(message.get(), field, std::string());
                    break;
                case FieldDescriptor::CPPTYPE_ENUM:
                    // SetEnumValue takes the plain number, so no descriptor of the enum value has
                    // to be looked up.
                    reflection->SetEnumValue(message.get(), field, 0);
                    break;
                case FieldDescriptor::CPPTYPE_MESSAGE:
                    // Asking for the mutable submessage is enough to make it present. Nothing is
                    // set in it, so it is written with length 0.
                    reflection->MutableMessage(message.get(), field);
                    break;
                // Unsigned and float fields end up here. QFAIL returns from the test, so no break
                // is needed.
                default:
                    QFAIL(where.constData());
                }
                QVERIFY2(reflection->HasField(*message, field), where.constData());

                // Written as the key and a zero: varint 0, length 0 or eight zero bytes.
                const std::string bytes = message->SerializeAsString();
                // A key is the varint of number * 8 + wire type, and one byte holds values up to
                // 127. Field 15 gives at most 15 * 8 + 7 = 127, while field 16 starts at 128 and
                // takes two bytes, which last up to field 2047.
                const int keyLength = field->number() < 16 ? 1 : 2;
                // A double in field 5 must therefore give 1 + 8 = 9 bytes, and an int32 there 2. A
                // signed fixed-width field would pass the switch above as CPPTYPE_INT32 or
                // CPPTYPE_INT64, but its zero takes four or eight bytes and fails the size check.
                const int valueLength = field->type() == FieldDescriptor::TYPE_DOUBLE ? 8 : 1;
                QVERIFY2(static_cast<int>(bytes.size()) == keyLength + valueLength, where.constData());
                // Presence must also survive the trip: the receiver has to see a field that was
                // sent as zero, not an absent one.
                std::unique_ptr<Message> decoded(message->New());
                QVERIFY(decoded->ParseFromString(bytes));
                QVERIFY2(decoded->GetReflection()->HasField(*decoded, field), where.constData());

                // Clearing must do more than reset the value to zero, which would still be
                // written. The output has to become empty again.
                reflection->ClearField(message.get(), field);
                QVERIFY2(!reflection->HasField(*message, field), where.constData());
                QVERIFY2(message->SerializeAsString().empty(), where.constData());
                ++checked;
            }
        }
    }
    // Guards against a pass without any work, for instance if the listed files held no singular
    // fields.
    QVERIFY(checked > 0);
}

// Only the field kinds of the contract: no unsigned, zigzag, fixed-width or
// float fields, no oneofs; every enumeration starts with its value 0.
void tst_WireEncoding::schemaUsesOnlyContractKinds() {
    const auto* pool = google::protobuf::DescriptorPool::generated_pool();
    // Compares the declared type rather than the C++ type, because int32, sint32 and sfixed32
    // share one C++ type yet differ on the wire. A zigzag zero is also a single byte, so the size
    // check of the previous test would not notice it.
    const std::set<FieldDescriptor::Type> allowed{
        FieldDescriptor::TYPE_INT32,  FieldDescriptor::TYPE_INT64,  FieldDescriptor::TYPE_BOOL,
        FieldDescriptor::TYPE_DOUBLE, FieldDescriptor::TYPE_STRING, FieldDescriptor::TYPE_BYTES,
        FieldDescriptor::TYPE_ENUM,   FieldDescriptor::TYPE_MESSAGE};
    for (const char* fileName : kContractFiles) {
        const google::protobuf::FileDescriptor* file = pool->FindFileByName(fileName);
        QVERIFY2(file, fileName);
        // Visits the enumerations declared at file level. The first value is the one an absent
        // enum field reads as, which the tests of undeclared and absent actions below rely on.
        for (int e = 0; e < file->enum_type_count(); ++e) {
            const auto* type = file->enum_type(e);
            QVERIFY2(type->value(0)->number() == 0, type->full_name().c_str());
        }
        for (int m = 0; m < file->message_type_count(); ++m) {
            const Descriptor* type = file->message_type(m);
            // The count includes the synthetic oneofs that protobuf creates for proto3 fields
            // marked optional, so such a field would fail here as well.
            QVERIFY2(type->oneof_decl_count() == 0, type->full_name().c_str());
            for (int f = 0; f < type->field_count(); ++f) {
                const FieldDescriptor* field = type->field(f);
                QVERIFY2(allowed.count(field->type()), field->full_name().c_str());
                // On the wire a map is a repeated message with the key in field 1 and the value in
                // field 2. The map field itself counts as TYPE_MESSAGE and passes the check above,
                // so its key and value types need their own.
                if (field->is_map()) {
                    // Map entries: string keys (tag 1) and string values (tag 2).
                    const Descriptor* entry = field->message_type();
                    QCOMPARE(entry->FindFieldByNumber(1)->type(), FieldDescriptor::TYPE_STRING);
                    QCOMPARE(entry->FindFieldByNumber(2)->type(), FieldDescriptor::TYPE_STRING);
                }
            }
        }
    }
    // Field names do not appear in the bytes, so the golden rows cannot notice a changed spelling.
    // The C++ accessor is all lower case, set_txt_tenantid, and hides the capital as well.
    QCOMPARE(QByteArray::fromStdString(core::ProtoTxt::descriptor()->FindFieldByNumber(12)->name()),
             QByteArray("txt_tenantId"));
    // The entry type is named after the map field: fields gives FieldsEntry, nested in the message
    // that declares it.
    QCOMPARE(QByteArray::fromStdString(
                 communicator::ProtoMeta::descriptor()->FindFieldByNumber(4)->message_type()->full_name()),
             QByteArray("communicator.ProtoMeta.FieldsEntry"));
}

// Whole envelopes against hand-encoded bytes: pins every tag and wire type.
void tst_WireEncoding::goldenEnvelopes_data() {
    // Both columns hold spaced hex text. The messages are encoded while the table is built, so
    // they may go out of scope at the end of their blocks.
    QTest::addColumn<QByteArray>("actual");
    QTest::addColumn<QByteArray>("expected");

    {
        // The encoder writes known fields in order of their numbers, whatever the order of the
        // setters. The length after each nested key counts the bytes that follow: data is 0b, or
        // 11, from 2 + 5 for the type URL and 2 + 2 for the value.
        communicator::ProtoQuery q;
        q.mutable_data()->set_type_url("a/b.C");
        q.mutable_data()->set_value(fromHex("0801"));
        q.set_get_id(42);
        // Action 254 needs two varint bytes: its low seven bits are 7e, which with the
        // continuation bit become fe, and the remaining bit follows as 01.
        q.set_action(communicator::EVT_QUERY_STREAM_SEARCH_HISTORY);
        q.set_page_number(1);
        q.set_page_size(50);
        // The error takes 0d, or 13 bytes: 2 for code 30, 3 for the message and 8 for the map
        // entry, which is itself a record of 6 bytes behind its key and length.
        q.mutable_error()->set_code(communicator::DATA_NOT_FOUND);
        q.mutable_error()->set_message("x");
        (*q.mutable_error()->mutable_details())["k"] = "v";
        q.mutable_meta()->set_message_id("m");
        q.mutable_meta()->set_tenant_id(7);
        // The value 0 is set on purpose and must show up as 18 00 inside meta.
        q.mutable_meta()->set_system_action(communicator::SYSTEM_ACTION_NONE);
        (*q.mutable_meta()->mutable_fields())["timestamp"] = "t";
        auto* filter = q.add_filters();
        filter->set_field_id(5);
        filter->set_field_sys("s");
        filter->set_field_searchkey_label("l");
        // The accessor ends in an underscore because operator is a C++ keyword. The wire format
        // carries the field number 4 and is not affected.
        filter->set_operator_("=");
        filter->set_value("v");
        QTest::newRow("ProtoQuery, every field")
            << encoded(q)
            << QByteArray(
                   "0a 0b 0a 05 61 2f 62 2e 43 12 02 08 01 "       // data: type URL, value
                   "10 2a "                                        // getId 42
                   "18 fe 01 "                                     // action 254
                   "20 01 28 32 "                                  // pageNumber 1, pageSize 50
                   "32 0d 08 1e 12 01 78 1a 06 0a 01 6b 12 01 76 " // error
                   "3a 17 0a 01 6d 10 07 18 00 22 0e 0a 09 74 69 6d 65 73 74 61 6d 70 12 01 74 " // meta
                   "42 0e 08 05 12 01 73 1a 01 6c 22 01 3d 2a 01 76");                           // filter
    }
    {
        // ProtoCommand numbers its fields differently from ProtoQuery: action is field 2 here and
        // 3 there, meta is 5 instead of 7. Action 151 is 97 01, as 0x17 + 1 * 128 = 151.
        // ERROR_NONE is 0 and still leaves 08 00 inside the error.
        communicator::ProtoCommand c;
        c.set_action(communicator::DOC_COMMAND_DOCUMENT_FOLDER);
        c.set_operation(communicator::CRUD_DELETE);
        c.mutable_error()->set_code(communicator::ERROR_NONE);
        c.mutable_meta()->set_tenant_id(3);
        QTest::newRow("ProtoCommand") << encoded(c) << QByteArray("10 97 01 18 03 22 02 08 00 2a 02 10 03");
    }
    {
        // Empty texts and tenant 0 are present and written.
        clientlog::ClientLogEntry e;
        e.set_timestamp_unix_ms(1);
        e.set_level(clientlog::WARN);
        e.set_message("");
        e.set_category("App");
        e.set_event_id("");
        (*e.mutable_tags())["a"] = "b";
        e.set_trace_id("");
        e.set_span_id("");
        e.set_tenant_id(0);
        e.set_screen("");
        e.set_route("");
        e.set_exception_type("");
        e.set_exception_message("");
        e.set_stacktrace("");
        // An empty text costs two bytes, its key and the length 00. The last key, 72, is 14 * 8 +
        // 2, so all fields of this message still fit one-byte keys.
        QTest::newRow("ClientLogEntry, empty texts")
            << encoded(e)
            << QByteArray("08 01 10 04 1a 00 22 03 41 70 70 2a 00 32 06 0a 01 61 12 01 62 "
                          "3a 00 42 00 48 00 52 00 5a 00 62 00 6a 00 72 00");
    }
    {
        clientlog::ClientLogBatch b;
        // The entry has nothing but an empty category, so its record is 22 00 with length 2. An
        // entry with no field set at all would be written as 0a 00.
        b.add_entries()->set_category("");
        b.set_app_version("1.0");
        b.set_platform("windows");
        QTest::newRow("ClientLogBatch")
            << encoded(b) << QByteArray("0a 02 22 00 12 03 31 2e 30 1a 07 77 69 6e 64 6f 77 73");
    }
    {
        clientlog::ClientLogAck a;
        a.set_accepted(true);
        a.set_accepted_count(2);
        a.set_dropped_count(0);
        a.set_message("");
        QTest::newRow("ClientLogAck") << encoded(a) << QByteArray("08 01 10 02 18 00 22 00");
    }
    {
        core::ProtoTxt t;
        // The cast comes before the shift because 1 << 40 does not fit an int. Bit 40 lies in the
        // sixth group of seven bits, at position 5, hence five bytes of 80 followed by 20.
        t.set_ts(int64_t(1) << 40);
        t.set_txt_sort(0);
        t.set_txt_tenantid(5);
        t.set_txt_del(true);
        QTest::newRow("ProtoTxt, int64 and high tags")
            << encoded(t) << QByteArray("20 80 80 80 80 80 20 50 00 60 05 78 01");
    }
    {
        core::ProtoDashboardConfig d;
        // add_cards appends a card that the dashboard owns; the pointer is just for filling it in.
        // The card takes 3 + 2 + 2 + 2 = 9 bytes, with row index 0 written as 18 00.
        auto* card = d.add_cards();
        card->set_card_key("c");
        card->set_column_index(1);
        card->set_row_index(0);
        card->set_is_visible(true);
        QTest::newRow("ProtoDashboardConfig") << encoded(d) << QByteArray("0a 09 0a 01 63 10 01 18 00 20 01");
    }
    {
        tenant::ProtoTenant t;
        t.set_id(1);
        t.set_tenant_name("A");
        QTest::newRow("ProtoTenant") << encoded(t) << QByteArray("08 01 12 01 41");
    }
}

// Comparing hex text rather than raw bytes lets a failure be read against the tags in the table.
void tst_WireEncoding::goldenEnvelopes() {
    QFETCH(QByteArray, actual);
    QFETCH(QByteArray, expected);
    QCOMPARE(actual, expected);
}

// Calling a mutable_ accessor makes a singular message present but leaves no trace for a map or a
// repeated field. Code may therefore touch a collection without changing what is sent.
void tst_WireEncoding::emptyCollectionsWriteNothing() {
    communicator::ProtoMeta meta;
    meta.mutable_fields(); // touched, still empty
    QCOMPARE(encoded(meta), QByteArray());
    (*meta.mutable_fields())["timestamp"] = "t";
    // A collection that was filled and emptied again must look the same as one never used.
    meta.mutable_fields()->clear();
    QCOMPARE(encoded(meta), QByteArray());

    core::ProtoDashboardConfig dashboard;
    dashboard.mutable_cards();
    QCOMPARE(encoded(dashboard), QByteArray());

    clientlog::ClientLogBatch batch;
    batch.mutable_entries();
    QCOMPARE(encoded(batch), QByteArray());

    communicator::ProtoQuery query;
    query.mutable_filters();
    // Reaching the details goes through mutable_error, which creates the error. That alone
    // accounts for the key 32 and the length 00.
    query.mutable_error()->mutable_details();
    QCOMPARE(encoded(query), QByteArray("32 00")); // the error is present, its details are not
}

// An action number that the enumeration lacks reads as the default and is
// sent back with the number it came with, also after a change.
void tst_WireEncoding::undeclaredActionSurvivesReencoding() {
    // The bytes e7 07 are 0x67 + 7 * 128 = 103 + 896 = 999. Because the parser stores such a
    // number with the unknown fields, the getter falls back to the default while the number itself
    // is kept.
    communicator::ProtoCommand command;
    QVERIFY(command.ParseFromString(fromHex("10e707"))); // action 999
    QCOMPARE(command.action(), communicator::GATEWAY_ACTION_UNSPECIFIED);
    // Confirms that 999 is still undeclared. If it were added to the enumeration, the test would
    // no longer exercise the unknown case.
    QVERIFY(!communicator::ProtoAction_IsValid(999));
    QCOMPARE(encoded(command), QByteArray("10 e7 07"));

    command.set_operation(communicator::CRUD_ADD);
    // Operation is field 3 and action field 2, yet the operation comes first. Code that compares
    // bytes must expect a received message to be reordered in this way.
    QCOMPARE(encoded(command), QByteArray("18 01 10 e7 07")); // known fields first, then unknown data

    communicator::ProtoQuery query;
    // The same number in ProtoQuery, where the action is field 3 and so has the key 18.
    QVERIFY(query.ParseFromString(fromHex("18e707")));
    QCOMPARE(query.action(), communicator::GATEWAY_ACTION_UNSPECIFIED);
    QCOMPARE(encoded(query), QByteArray("18 e7 07"));
}

void tst_WireEncoding::unknownFieldsSurviveChange() {
    // ProtoTxt with id 1, an unknown text field 99 and an unknown varint 16.
    core::ProtoTxt txt;
    // The key 9a 06 is 0x1a + 6 * 128 = 794 = 99 * 8 + 2, a length-delimited field 99. The key 80
    // 01 is 128 = 16 * 8, a varint field 16.
    QVERIFY(txt.ParseFromString(fromHex("0801"
                                        "9a0602"
                                        "6869"
                                        "8001"
                                        "05")));
    QCOMPARE(txt.id(), 1);
    txt.set_txt_name("N");
    // The new name, field 5, goes in after the id. The unknown records follow in the order of
    // arrival, 99 before 16, and are not sorted by number.
    QCOMPARE(encoded(txt), QByteArray("08 01 2a 01 4e 9a 06 02 68 69 80 01 05"));

    // Nested: the unknown data of a message inside an envelope survives too.
    communicator::ProtoCommand command;
    // Inside meta, 10 07 is the tenant id and f8 01 01 an unknown field: 0x78 + 128 = 248 = 31 *
    // 8, so field 31 with value 1. Changing the tenant from 7 to 8 keeps the nested length at 5.
    QVERIFY(command.ParseFromString(fromHex("2a05"
                                            "1007"
                                            "f80101")));
    command.mutable_meta()->set_tenant_id(8);
    QCOMPARE(encoded(command), QByteArray("2a 05 10 08 f8 01 01"));
}

void tst_WireEncoding::systemMessageCarriesMetaAlone() {
    communicator::ProtoCommand command;
    // An empty meta is enough to mark the message: it is present with length 0, while data and
    // action stay absent and read as their defaults.
    command.mutable_meta();
    QVERIFY(!command.has_data());
    QVERIFY(!command.has_action());
    QCOMPARE(command.action(), communicator::GATEWAY_ACTION_UNSPECIFIED);
    QCOMPARE(command.operation(), communicator::CRUD_UNSPECIFIED);
    QCOMPARE(encoded(command), QByteArray("2a 00"));

    // The heartbeat has number 1 and is field 3 of meta, so the nested record grows to the two
    // bytes 18 01.
    command.mutable_meta()->set_system_action(communicator::SYSTEM_ACTION_HEARTBEAT);
    QCOMPARE(encoded(command), QByteArray("2a 02 18 01"));
}

// The type URL is the standard prefix, a slash and the full name with its package; the value is
// the plain encoding of the message. The empty messages passed to canUnpackInto serve as examples
// of the target type.
void tst_WireEncoding::packWritesPrefixAndFullName() {
    tenant::ProtoTenant tenant;
    tenant.set_id(4);
    const google::protobuf::Any any = wire::pack(tenant);
    QCOMPARE(QByteArray::fromStdString(any.type_url()), QByteArray("type.googleapis.com/tenant.ProtoTenant"));
    QCOMPARE(hex(any.value()), QByteArray("08 04"));
    QVERIFY(wire::canUnpackInto(any, tenant::ProtoTenant()));
    QVERIFY(!wire::canUnpackInto(any, core::ProtoTxt()));
}

// The name is what follows the last slash, so a prefix may contain slashes itself. Without a
// slash, or with nothing after it, the name is empty and matches no type. The comparison respects
// case.
void tst_WireEncoding::typeNameOfUrl_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<bool>("unpacksIntoTxt");

    // Qt Test stores a string literal in a row as a QString, so the text columns have to be
    // declared with that type.
    QTest::newRow("standard prefix") << "type.googleapis.com/core.ProtoTxt"
                                     << "core.ProtoTxt" << true;
    QTest::newRow("other prefix, last slash counts") << "example.org/types/core.ProtoTxt"
                                                     << "core.ProtoTxt" << true;
    QTest::newRow("no slash") << "core.ProtoTxt"
                              << "" << false;
    QTest::newRow("trailing slash") << "type.googleapis.com/"
                                    << "" << false;
    QTest::newRow("empty") << ""
                           << "" << false;
    QTest::newRow("other type") << "type.googleapis.com/core.ProtoField"
                                << "core.ProtoField" << false;
    QTest::newRow("name differs in case") << "type.googleapis.com/core.prototxt"
                                          << "core.prototxt" << false;
}

void tst_WireEncoding::typeNameOfUrl() {
    QFETCH(QString, url);
    QFETCH(QString, typeName);
    QFETCH(bool, unpacksIntoTxt);
    QCOMPARE(QString::fromStdString(wire::typeNameOfUrl(url.toStdString())), typeName);

    // The Any carries no value here, so the type URL alone decides the answer.
    google::protobuf::Any any;
    any.set_type_url(url.toStdString());
    QCOMPARE(wire::canUnpackInto(any, core::ProtoTxt()), unpacksIntoTxt);
}

// unpackInto returns an error text on failure and an empty optional on success, so a true result
// means that nothing was unpacked. The message is compared in full, including its line breaks.
void tst_WireEncoding::unpackMismatchLeavesTargetUnchanged() {
    tenant::ProtoTenant tenant;
    tenant.set_id(9);
    tenant.set_tenant_name("Nord");
    const google::protobuf::Any any = wire::pack(tenant);

    core::ProtoTxt empty;
    const std::optional<std::string> error = wire::unpackInto(any, empty);
    QVERIFY(error);
    QCOMPARE(QString::fromStdString(*error),
             QStringLiteral("The type of the Any message (tenant.ProtoTenant) does not match the given\n"
                            "unpacker (core.ProtoTxt).\n"));
    // Fields set to zero would still take up bytes, so a size of 0 shows that no field became
    // present.
    QCOMPARE(empty.ByteSizeLong(), size_t(0));

    // The type has to be checked before the bytes are merged. The tenant's value starts with 08
    // 09, which ProtoTxt could read as its own id 9, overwriting the 3 without a parse error.
    core::ProtoTxt filled;
    filled.set_id(3);
    filled.set_txt_name("Alt");
    const std::string before = filled.SerializeAsString();
    QVERIFY(wire::unpackInto(any, filled));
    QCOMPARE(filled.SerializeAsString(), before);

    // A type URL without "/" names nothing, not even the matching type.
    google::protobuf::Any bare = any;
    // The copy keeps the value and loses the prefix. The expected text shows empty parentheses
    // where the type name would stand.
    bare.set_type_url("tenant.ProtoTenant");
    tenant::ProtoTenant target;
    const auto bareError = wire::unpackInto(bare, target);
    QVERIFY(bareError);
    QCOMPARE(
        QString::fromStdString(*bareError),
        QStringLiteral(
            "The type of the Any message () does not match the given\nunpacker (tenant.ProtoTenant).\n"));
    QVERIFY(!target.has_id());
}

// Unpacking adds to the target instead of replacing it. Fields that were sent overwrite, fields
// that were not sent keep their value, so a caller that wants the sent message alone must pass an
// empty target.
void tst_WireEncoding::unpackMergesIntoTarget() {
    core::ProtoTxt sent;
    sent.set_id(7);
    sent.set_txt_sort(0);
    core::ProtoTxt target;
    target.set_lang_id(1);
    // The negation reads as success, since the optional holds an error.
    QVERIFY(!wire::unpackInto(wire::pack(sent), target));
    QCOMPARE(target.id(), 7);
    QCOMPARE(target.lang_id(), 1);
    QVERIFY(target.has_txt_sort()); // sent as 0: present
    QVERIFY(!target.has_txt_code());
}

// The type URL matches, so the call gets past the type check and fails on the bytes. The target
// must then be as before: id 2 is kept and the cut-off name, field 5, does not appear. The error
// text is not pinned, only that there is one.
void tst_WireEncoding::unpackRejectsInvalidBytes() {
    google::protobuf::Any any;
    any.set_type_url("type.googleapis.com/core.ProtoTxt");
    any.set_value(fromHex("2a05"
                          "6162")); // a text of 5 bytes with only 2 present
    core::ProtoTxt target;
    target.set_id(2);
    const auto error = wire::unpackInto(any, target);
    QVERIFY(error);
    QVERIFY(!error->empty());
    QCOMPARE(target.id(), 2);
    QVERIFY(!target.has_txt_name());
}

void tst_WireEncoding::absentAnyValueIsNotPresent() {
    // An answer whose Any carries only a type URL.
    communicator::ProtoQuery answer;
    // The nested length 07 covers the key, the length and the five characters of the URL. The data
    // field is present although it brings no value, so has_data alone does not tell whether there
    // is something to unpack.
    QVERIFY(answer.ParseFromString(fromHex("0a07"
                                           "0a05612f622e43")));
    QVERIFY(answer.has_data());
    QCOMPARE(QByteArray::fromStdString(answer.data().type_url()), QByteArray("a/b.C"));
    QVERIFY(!wire::hasValue(answer.data()));

    // ParseFromString clears the message first, so nothing is left over from the answer above.
    QVERIFY(answer.ParseFromString(fromHex("0a0b"
                                           "0a05612f622e43"
                                           "12020801")));
    QVERIFY(wire::hasValue(answer.data()));

    communicator::ProtoQuery noData;
    QVERIFY(!noData.has_data());
    // The getter of an absent message returns the default instance, never null, so hasValue may be
    // asked without checking has_data first.
    QVERIFY(!wire::hasValue(noData.data()));
}

// The rows sit on the edges of each block of a hundred: 100 to 199 go to documents, 200 to 299 to
// events, 300 to 399 to members and 400 to 499 to work time. The other numbers tested, among them
// 99, 500 and -1, go to the core service.
void tst_WireEncoding::serviceForAction_data() {
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("service");

    const std::pair<int, const char*> rows[] = {
        {0, "CommunicatorCore"},        {99, "CommunicatorCore"},      {100, "CommunicatorDocuments"},
        {199, "CommunicatorDocuments"}, {200, "CommunicatorEvents"},   {254, "CommunicatorEvents"},
        {299, "CommunicatorEvents"},    {300, "CommunicatorMembers"},  {399, "CommunicatorMembers"},
        {400, "CommunicatorWorkTime"},  {499, "CommunicatorWorkTime"}, {500, "CommunicatorCore"},
        {600, "CommunicatorCore"},      {655, "CommunicatorCore"},     {699, "CommunicatorCore"},
        {806, "CommunicatorCore"},      {999, "CommunicatorCore"},     {-1, "CommunicatorCore"},
    };
    // addRow formats its name like printf, so the row is named after the action number.
    for (const auto& [action, service] : rows)
        QTest::addRow("%d", action) << action << QString::fromLatin1(service);
}

void tst_WireEncoding::serviceForAction() {
    QFETCH(int, action);
    QFETCH(QString, service);
    QCOMPARE(QString::fromLatin1(wire::serviceName(wire::serviceForAction(action))), service);
}

// The name prefix of each declared action and its number agree on the
// service; 254 is the one streamed query among the event commands.
void tst_WireEncoding::everyDeclaredActionRoutesByItsPrefix() {
    const auto* actions = communicator::ProtoAction_descriptor();
    // Walks the enumeration itself, so an action added later is checked without a new row. It
    // fails if its name prefix and its hundred disagree.
    for (int i = 0; i < actions->value_count(); ++i) {
        const auto* value = actions->value(i);
        const QString name = QString::fromStdString(value->name());
        // Names without one of the four prefixes are expected at the core service.
        const char* expected = "CommunicatorCore";
        if (name.startsWith("DOC_"))
            expected = "CommunicatorDocuments";
        else if (name.startsWith("EVT_"))
            expected = "CommunicatorEvents";
        else if (name.startsWith("MEM_"))
            expected = "CommunicatorMembers";
        else if (name.startsWith("WT_"))
            expected = "CommunicatorWorkTime";
        const auto action = static_cast<communicator::ProtoAction>(value->number());
        QVERIFY2(QString::fromLatin1(wire::serviceName(wire::serviceForAction(action))) == expected,
                 qPrintable(name));
        // Also rules out two names for one number: the lookup by number returns a single name, so
        // the comparison would fail for the other one.
        QCOMPARE(QString::fromStdString(communicator::ProtoAction_Name(action)), name);
    }
    QCOMPARE(
        QString::fromStdString(communicator::ProtoAction_Name(communicator::EVT_QUERY_STREAM_SEARCH_HISTORY)),
        QStringLiteral("EVT_QUERY_STREAM_SEARCH_HISTORY"));
}

// gRPC addresses a method by the full name of its service, package included. The routing names
// leave the package out, so it is put in front here before they are compared with the generated
// names.
void tst_WireEncoding::serviceNamesMatchGeneratedServices() {
    using wire::GatewayService;
    const std::pair<GatewayService, const char*> services[] = {
        {GatewayService::Core, communicator::CommunicatorCore::service_full_name()},
        {GatewayService::Members, communicator::CommunicatorMembers::service_full_name()},
        {GatewayService::Events, communicator::CommunicatorEvents::service_full_name()},
        {GatewayService::Documents, communicator::CommunicatorDocuments::service_full_name()},
        {GatewayService::WorkTime, communicator::CommunicatorWorkTime::service_full_name()},
    };
    for (const auto& [service, fullName] : services)
        QCOMPARE(QByteArray("communicator.") + wire::serviceName(service), QByteArray(fullName));
    // These two services are not in the table above, so their full names are pinned directly.
    QCOMPARE(QByteArray(clientlog::CommunicatorClientLog::service_full_name()),
             QByteArray("clientlog.CommunicatorClientLog"));
    QCOMPARE(QByteArray(communicator::CommunicatorLive::service_full_name()),
             QByteArray("communicator.CommunicatorLive"));
}

// The class is named without its namespace, so the macro has to stand inside it. The moc output is
// included after the namespace is closed, because moc writes qualified names.
ORV_TEST_GUILESS_MAIN(tst_WireEncoding)

} // namespace tst_wire_encoding

#include "tst_wire_encoding.moc"
