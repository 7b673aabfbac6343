/*
 * Drives the members repository against a scripted gRPC server and checks both directions of its
 * six read operations: the envelope that goes out, and the model, error value or log entry that
 * comes back. Tests that treat the operations alike go through helpers keyed by Op: goodAnswer
 * supplies a reply, run starts the call and waits for its result, and infoOf holds the action
 * number, log name and failure text to compare with. The reply has to be scripted before the call
 * starts. The mapping tests bypass run and compare whole models instead of sizes. Each test builds
 * its own fixture, so they share no state.
 */
#include <QtTest>

#include "core/grpc/grpc_gateway_service.h"
#include "core/time/app_clock.h"
#include "core/time/app_time.h"
#include "member.pb.h"
#include "modules/member/data/members_repository.h"
#include "support/await_answer.h"
#include "support/log_recorder.h"
#include "support/scripted_gateway.h"
#include "support/test_gateway.h"
#include "support/test_main.h"
#include "wire/any_codec.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_members_repository {
using communicator::ProtoQuery;

namespace {

// Goes into every repository call here, and is expected back in the tenant-id header, in the
// envelope's meta and in the failure logs.
constexpr int kTenant = 7;

// Member order matters: the clock must exist before the repository that receives its address, and
// the context object, declared last, is destroyed before both.
struct Fixture : ScriptedDataClient<> {
    ManualClock clock{AppTime::dateTime(2024, 3, 15, 9, 30)};
    MembersRepository repository{gateway, &clock};
    QObject context;

    // Keeps the pause before a transport retry at 10 ms, so the rows that make the call itself
    // fail stay quick.
    Fixture() { gateway.setTransportRetryDelay(std::chrono::milliseconds(10)); }
};

// Packs a message as the envelope's payload and sets nothing else. A test that needs an action or
// an error in the envelope has to add it afterwards.
template <class M> ProtoQuery envelopeOf(const M& message) {
    ProtoQuery q;
    *q.mutable_data() = wire::pack(message);
    return q;
}

// Sets id and name only, so the remaining header fields are absent on the wire rather than sent
// with a default. The presence test builds on that.
member::ProtoGroupHeader header(int id, const std::string& name) {
    member::ProtoGroupHeader h;
    h.set_id(id);
    h.set_name(name);
    return h;
}

// Leaves the birth date unset, which must come back as no date. The first name is fixed, so
// expected rows differ by id and last name.
member::ProtoMemberSummary summary(int id, const std::string& last) {
    member::ProtoMemberSummary s;
    s.set_bw_id(id);
    s.set_first_name("Anna");
    s.set_last_name(last);
    return s;
}

// Fills in code and message and leaves the details map empty, so a matching repository error must
// have no details either.
communicator::ProtoError errorOf(communicator::ProtoErrorCode code, const std::string& message) {
    communicator::ProtoError e;
    e.set_code(code);
    e.set_message(message);
    return e;
}

// The operations, by what they return reduced to what the tables check.
enum class Op { family, membersByGroup, groupHeaders, groupFolders, birthdays, movements };

struct Outcome {
    bool success = false;
    qsizetype size = -1; // entries (members of a family); -1 without data
    // Empty on success. On failure it is either the server's own error or the one the repository
    // made up locally.
    std::optional<RepoError> error;
};

// Runs one operation with fixed arguments and reduces its typed result to an Outcome, so the
// tables can treat six different model types alike. awaitOne hands in the done callback and gives
// back what arrived there. The person id 41 and the group id 12 return as expected get_id values
// in the envelope table.
Outcome run(Fixture& f, Op op) {
    // Keeps "no data" and "empty data" apart: a failed result without data gives -1, a successful
    // empty list gives 0.
    auto reduce = [](const auto& r, auto sizeOf) {
        return Outcome{r.isSuccess(), r.data() ? sizeOf(*r.data()) : -1, r.error()};
    };
    auto listSize = [](const auto& list) { return list.size(); };
    // The envelope test spells out these same two moments again as expected milliseconds, so both
    // places must change together.
    const QDateTime from = AppTime::dateTime(2024, 1, 1);
    const QDateTime to = AppTime::dateTime(2024, 12, 31, 23, 59);
    switch (op) {
    case Op::family:
        return reduce(awaitOne<RepoResult<FamilyModel>>(
                          [&](auto done) { f.repository.queryFamily(kTenant, 41, &f.context, done); }),
                      [](const FamilyModel& m) { return m.members.size(); });
    case Op::membersByGroup:
        return reduce(awaitOne<RepoResult<QList<PersonSummaryModel>>>([&](auto done) {
                          f.repository.queryStreamMembersByGroup(kTenant, 12, &f.context, done);
                      }),
                      listSize);
    case Op::groupHeaders:
        return reduce(awaitOne<RepoResult<QList<GroupHeaderModel>>>([&](auto done) {
                          f.repository.queryStreamGroupHeaders(kTenant, &f.context, done);
                      }),
                      listSize);
    case Op::groupFolders:
        return reduce(awaitOne<RepoResult<QList<GroupFolderModel>>>([&](auto done) {
                          f.repository.queryStreamGroupFolders(kTenant, &f.context, done);
                      }),
                      listSize);
    case Op::birthdays:
        return reduce(awaitOne<RepoResult<QList<UpcomingBirthdayModel>>>(
                          [&](auto done) { f.repository.queryUpcomingBirthdays(kTenant, &f.context, done); }),
                      listSize);
    case Op::movements:
        return reduce(awaitOne<RepoResult<QList<MemberMovementGroupModel>>>([&](auto done) {
                          f.repository.queryMemberMovementsDashboard(kTenant, from, to, &f.context, done);
                      }),
                      listSize);
    }
    // Reached only for a value outside the enum; the switch has no default, so a compiler can warn
    // when a new Op lacks a case. The blank Outcome counts as a failure without data or error.
    return {};
}

// What differs between the operations: the action is both the key for scripting a reply and the
// number the request must carry, the name appears in the log entry, and failureText is the message
// of a locally made error. streamed decides which faults can be played.
struct OpInfo {
    int action;
    QString name;
    QString failureText;
    bool streamed;
};

// The German texts are compared literally with the repository's error messages, so a changed
// wording there has to be repeated here.
OpInfo infoOf(Op op) {
    switch (op) {
    case Op::family:
        return {300, "queryFamily", "Familiendaten konnten nicht geladen werden.", false};
    case Op::membersByGroup:
        return {303, "queryStreamMembersByGroup", "Mitglieder für Gruppe konnten nicht geladen werden.",
                true};
    case Op::groupHeaders:
        return {305, "queryStreamGroupHeaders", "Gruppen-Header konnten nicht geladen werden.", true};
    case Op::groupFolders:
        return {306, "queryStreamGroupFolders", "Gruppen-Ordner konnten nicht geladen werden.", true};
    case Op::birthdays:
        return {309, "queryUpcomingBirthdays", "Anstehende Geburtstage konnten nicht geladen werden.", false};
    case Op::movements:
        return {310, "queryMemberMovementsDashboard", "Mitgliederbewegungen konnten nicht geladen werden.",
                false};
    }
    return {};
}

// A good answer of the operation's own type.
ProtoQuery goodAnswer(Op op) {
    // Every answer holds exactly one entry, which is why the envelope test can expect size 1 for
    // all operations. Streamed operations get the record itself as payload; the others get a
    // message that wraps a list of records.
    switch (op) {
    case Op::family: {
        member::ProtoHhBwFamily family;
        family.add_entries()->set_id(1);
        return envelopeOf(family);
    }
    case Op::membersByGroup:
        return envelopeOf(summary(1, "Muster"));
    case Op::groupHeaders:
        return envelopeOf(header(1, "Chor"));
    case Op::groupFolders: {
        member::ProtoGroupFolder folder;
        folder.set_id(1);
        return envelopeOf(folder);
    }
    case Op::birthdays: {
        member::ProtoUpcomingBirthdayList list;
        list.add_entries()->set_bw_id(1);
        return envelopeOf(list);
    }
    case Op::movements: {
        member::ProtoMemberMovementsDashboardResponse response;
        response.add_groups()->set_count(1);
        return envelopeOf(response);
    }
    }
    return {};
}

// The failure table loops over this list, so an operation added to Op but not here would get no
// failure rows.
const QList<Op> kOps{Op::family,       Op::membersByGroup, Op::groupHeaders,
                     Op::groupFolders, Op::birthdays,      Op::movements};

// Gives the readable first half of a failure row's label, such as "queryFamily empty".
QString opName(Op op) {
    return infoOf(op).name;
}

} // namespace

} // namespace tst_members_repository

// The macro specialises a Qt template and must stand at global scope, before the first use of Op
// as a test column. That is why the namespace is closed above and opened again below.
Q_DECLARE_METATYPE(tst_members_repository::Op)

namespace tst_members_repository {

// Qt Test calls the private slots one by one and uses a slot ending in _data to fill the table of
// its namesake. Since Q_OBJECT stands in a .cpp file, the .moc include at the end of the file has
// to stay.
class TestMembersRepository : public QObject {
    Q_OBJECT

private slots:
    // hasGetId is a column of its own because an unset get_id also reads as 0. Four operations
    // send an empty-handed message of the record type they want back; birthdays and movements send
    // a separate request message with arguments.
    void eachOperationSendsItsEnvelope_data() {
        QTest::addColumn<Op>("op");
        QTest::addColumn<bool>("hasGetId");
        QTest::addColumn<int>("getId");
        QTest::addColumn<QString>("payloadType");
        QTest::newRow("family") << Op::family << true << 41 << "member.ProtoHhBwFamily";
        QTest::newRow("members") << Op::membersByGroup << true << 12 << "member.ProtoMemberSummary";
        QTest::newRow("headers") << Op::groupHeaders << false << 0 << "member.ProtoGroupHeader";
        QTest::newRow("folders") << Op::groupFolders << false << 0 << "member.ProtoGroupFolder";
        QTest::newRow("birthdays") << Op::birthdays << false << 0 << "member.ProtoUpcomingBirthdaysQuery";
        QTest::newRow("movements") << Op::movements << false << 0
                                   << "member.ProtoMemberMovementsDashboardRequest";
    }
    void eachOperationSendsItsEnvelope() {
        QFETCH(Op, op);
        QFETCH(bool, hasGetId);
        QFETCH(int, getId);
        QFETCH(QString, payloadType);
        Fixture f;
        // The operations that are not streamed are answered here by a stream of one item too, so
        // one script line serves the whole table.
        f.server.reply(infoOf(op).action, Reply::stream({goodAnswer(op)}));
        const Outcome outcome = run(f, op);
        QVERIFY(outcome.success);
        QCOMPARE(outcome.size, 1);

        // A single recorded request also shows that a good answer causes no second call.
        const std::vector<RecordedRequest> requests = f.server.requests();
        QCOMPARE(requests.size(), size_t(1));
        const ProtoQuery& sent = *requests[0].query;
        QCOMPARE(int(sent.action()), infoOf(op).action);
        // Presence is checked before the value: for headers and folders get_id() would return 0
        // whether or not the field had been sent.
        QCOMPARE(sent.has_get_id(), hasGetId);
        QCOMPARE(sent.get_id(), getId);
        // The payload is an Any, so its type can be read from the type URL without unpacking it.
        QCOMPARE(QString::fromStdString(wire::typeNameOfUrl(sent.data().type_url())), payloadType);
        // No page and no filter may be sent, for a server could then return a part of the list
        // where the caller expects all of it.
        QVERIFY(!sent.has_page_number() && !sent.has_page_size() && sent.filters_size() == 0);
        // The tenant goes with the call, never into a payload.
        QCOMPARE(requests[0].header("tenant-id").value_or(""), std::to_string(kTenant));
        QCOMPARE(sent.meta().tenant_id(), kTenant);

        // The caller passes neither value, so the repository supplies them: a limit of 10 and the
        // current time. The manual clock stands at 2024-03-15 09:30, which makes an exact
        // comparison possible.
        if (op == Op::birthdays) {
            member::ProtoUpcomingBirthdaysQuery asked;
            // unpackInto returns something that tests as false when it worked, hence the negation.
            QVERIFY(!wire::unpackInto(sent.data(), asked));
            QCOMPARE(asked.limit(), 10);
            QCOMPARE(asked.from_date_ts(), AppTime::toProtoMillis(AppTime::now(f.clock)));
        }
        if (op == Op::movements) {
            member::ProtoMemberMovementsDashboardRequest asked;
            QVERIFY(!wire::unpackInto(sent.data(), asked));
            // The request type has a tenant field of its own, which must stay unset because the
            // tenant already travels with the call.
            QVERIFY(!asked.has_tenant_id());
            QCOMPARE(asked.from_date(), AppTime::dateTime(2024, 1, 1).toMSecsSinceEpoch());
            QCOMPARE(asked.to_date(), AppTime::dateTime(2024, 12, 31, 23, 59).toMSecsSinceEpoch());
        }
    }

    // Absent wire fields stay absent in the models.
    void optionalFieldsKeepTheirPresence() {
        // Scripts records that differ only in which optional fields were sent, then compares whole
        // models. Zero and the empty string are used as sent values because they are the ones most
        // easily mistaken for absent.
        Fixture f;
        member::ProtoGroupHeader bare = header(5, "Chor");
        member::ProtoGroupHeader full = header(6, "Jugend");
        full.set_name_fr("Jeunesse");
        // Sent as an empty text, so it must arrive as an empty name and not as a missing one. The
        // folder id 0 below makes the same point for a number.
        full.set_name_it("");
        full.set_name_en("Youth");
        full.set_group_folder_id(0);
        full.set_is_rule_based(true);
        f.server.reply(305, Reply::stream({envelopeOf(bare), envelopeOf(full)}));
        auto headers = awaitOne<RepoResult<QList<GroupHeaderModel>>>(
            [&](auto done) { f.repository.queryStreamGroupHeaders(kTenant, &f.context, done); });
        // Fields left out of an initialiser have the model's defaults, so the first row matches
        // only if the bare header's unsent fields were left alone.
        QCOMPARE(*headers.data(), (QList<GroupHeaderModel>{
                                      {.id = 5, .name = "Chor"},
                                      {.id = 6,
                                       .name = "Jugend",
                                       .isRuleBased = true,
                                       .nameFr = "Jeunesse",
                                       .nameIt = "",
                                       .nameEn = "Youth",
                                       .groupFolderId = 0},
                                  }));

        // Members and families depend on the record asked for.
        f.server.setResponder([](const RecordedRequest& r) -> std::optional<Reply> {
            // The ids are derived from the request: asking for group 4 yields the records 4 and 4
            // * 10 = 40. The expected rows therefore also prove that the argument reached the
            // server.
            if (r.action() == 303) {
                member::ProtoMemberSummary born = summary(r.query->get_id() * 10, "Beispiel");
                born.set_birth_date_ts(0); // 1970-01-01, sent
                return Reply::stream({envelopeOf(summary(r.query->get_id(), "Muster")), envelopeOf(born)});
            }
            if (r.action() == 300) {
                member::ProtoHhBwFamily family;
                member::ProtoHhBw* entry = family.add_entries();
                entry->set_id(1);
                entry->set_key_id_hh(900);
                entry->set_key_id_bw(r.query->get_id());
                entry->set_state_id(3);
                // The first data row leaves value and is_hh unset, while the second sets both and
                // is keyed by 900 instead of the person asked for.
                member::ProtoData* bare = family.add_datas();
                bare->set_id(2);
                bare->set_key_id(r.query->get_id());
                bare->set_field_id(17);
                member::ProtoData* valued = family.add_datas();
                valued->set_id(3);
                valued->set_key_id(900);
                valued->set_is_hh(true);
                valued->set_field_id(18);
                valued->set_value("Hauptstrasse 1");
                ProtoQuery answer = envelopeOf(family);
                // envelopeOf sets no action, so this single answer names its own.
                answer.set_action(communicator::MEM_QUERY_FAMILY_BY_KEY);
                return Reply::answer(answer);
            }
            return std::nullopt;
        });
        auto members = awaitOne<RepoResult<QList<PersonSummaryModel>>>(
            [&](auto done) { f.repository.queryStreamMembersByGroup(kTenant, 4, &f.context, done); });
        // The timestamp 0 is expected as 01:00 on 1970-01-01, since the app's local time was one
        // hour ahead of UTC then. Had 0 been taken for "not sent", the second row would show no
        // date.
        QCOMPARE(*members.data(),
                 (QList<PersonSummaryModel>{{4, "Anna", "Muster", std::nullopt},
                                            {40, "Anna", "Beispiel", AppTime::dateTime(1970, 1, 1, 1)}}));
        auto family = awaitOne<RepoResult<FamilyModel>>(
            [&](auto done) { f.repository.queryFamily(kTenant, 55, &f.context, done); });
        // Here absence is not kept: an unsent flag reads as false and an unsent value as an empty
        // text, because these model fields have no empty state in the comparison.
        QCOMPARE(
            *family.data(),
            (FamilyModel{{{1, 900, 55, 3}}, {{2, 55, false, 17, ""}, {3, 900, true, 18, "Hauptstrasse 1"}}}));
    }

    // Covers the two answers that wrap a list, each with values whose absence or zero could get
    // lost on the way into the model.
    void birthdaysAndMovementsAreMappedWithTheirPresence() {
        Fixture f;
        member::ProtoUpcomingBirthdayList list;
        member::ProtoUpcomingBirthday* known = list.add_entries();
        known->set_bw_id(8);
        known->set_full_name("Anna Muster");
        known->set_birth_date_ts(AppTime::dateTime(1950, 3, 20).toMSecsSinceEpoch());
        known->set_next_birthday_ts(AppTime::dateTime(2024, 3, 20).toMSecsSinceEpoch());
        // Matches the two dates above: 2024 - 1950 = 74.
        known->set_turning_age(74);
        // Sends an id and nothing more. The name must become an empty text, while both dates and
        // the age must become absent instead of 1970 or 0.
        list.add_entries()->set_bw_id(9);
        f.server.reply(309, Reply::answer(envelopeOf(list)));
        auto birthdays = awaitOne<RepoResult<QList<UpcomingBirthdayModel>>>(
            [&](auto done) { f.repository.queryUpcomingBirthdays(kTenant, &f.context, done); });
        QCOMPARE(*birthdays.data(),
                 (QList<UpcomingBirthdayModel>{
                     {8, "Anna Muster", AppTime::dateTime(1950, 3, 20), AppTime::dateTime(2024, 3, 20), 74},
                     {9, "", std::nullopt, std::nullopt, std::nullopt}}));

        member::ProtoMemberMovementsDashboardResponse response;
        member::ProtoMemberMovementDashboardGroup* births = response.add_groups();
        births->set_type(member::MEMBER_MOVEMENT_TYPE_BIRTH);
        births->set_count(5); // the server's count, not the items'
        member::ProtoMemberMovementDashboardItem* item = births->add_items();
        item->set_display_name("Lena Muster");
        item->set_type(member::MEMBER_MOVEMENT_TYPE_BIRTH);
        // Lies far outside the period requested below, yet the item is expected back: the
        // repository passes on what the server chose and does not filter by date itself.
        item->set_date(0);
        f.server.reply(310, Reply::answer(envelopeOf(response)));
        auto movements = awaitOne<RepoResult<QList<MemberMovementGroupModel>>>([&](auto done) {
            f.repository.queryMemberMovementsDashboard(kTenant, AppTime::dateTime(2024, 1, 1),
                                                       AppTime::dateTime(2024, 2, 1), &f.context, done);
        });
        // The count must stay 5 although there is one item, so it cannot be taken from the size of
        // the list.
        QCOMPARE(*movements.data(),
                 (QList<MemberMovementGroupModel>{{member::MEMBER_MOVEMENT_TYPE_BIRTH,
                                                   5,
                                                   {{"Lena Muster", member::MEMBER_MOVEMENT_TYPE_BIRTH,
                                                     AppTime::dateTime(1970, 1, 1, 1)}}}}));
    }

    // What each operation gives when the server or the transport fails it.
    void failuresComeBackAsValues_data() {
        // Builds a row for each sensible pair of operation and fault. Six operations times seven
        // faults would be 42; the three unstreamed ones lack two faults each, which leaves 36.
        QTest::addColumn<Op>("op");
        QTest::addColumn<QString>("fault");
        for (Op op : kOps) {
            for (const char* fault : {"error after three", "empty", "other type", "bad bytes", "unavailable",
                                      "dropped", "not found"}) {
                // Both faults need good items to arrive before the failure, which takes a stream.
                // QByteArray makes these comparisons go by text; two char pointers would be
                // compared by address.
                if (!infoOf(op).streamed &&
                    (QByteArray(fault) == "error after three" || QByteArray(fault) == "dropped"))
                    continue;
                QTest::addRow("%s %s", qPrintable(opName(op)), fault) << op << QString::fromLatin1(fault);
            }
        }
    }
    // The first half turns the fault's name into a scripted reply and an expected kind of outcome;
    // the second runs the operation and checks result, error and log against that kind.
    void failuresComeBackAsValues() {
        QFETCH(Op, op);
        QFETCH(QString, fault);
        const OpInfo info = infoOf(op);
        Fixture f;
        LogRecorder log;

        // Separates an error the server stated, which is passed on, from a failure the repository
        // words itself. The local one is the preset, so the branches for a foreign type, broken
        // bytes and a lost call leave it as it is.
        enum class Expect { localFailure, serverError, emptySuccess };
        Expect expect = Expect::localFailure;
        // Set in the same branches that choose serverError, which is the one case that
        // dereferences it below.
        std::optional<communicator::ProtoError> sentError;
        if (fault == "error after three") {
            ProtoQuery bad;
            *bad.mutable_error() = errorOf(communicator::SYSTEM_UNAVAILABLE, "Wartung");
            // The error follows three usable items. The caller must get the error alone and not a
            // result of size 3.
            f.server.reply(info.action, Reply::stream({goodAnswer(op), goodAnswer(op), goodAnswer(op), bad}));
            sentError = bad.error();
            expect = Expect::serverError;
        } else if (fault == "not found") {
            // A missing record stays an error for lists as well; it is not turned into an empty
            // success.
            f.server.reply(info.action, Reply::errorEnvelope(communicator::DATA_NOT_FOUND, "DATA_NOT_FOUND"));
            sentError = errorOf(communicator::DATA_NOT_FOUND, "DATA_NOT_FOUND");
            expect = Expect::serverError;
        } else if (fault == "empty") {
            // No envelope at all for a stream; an answer without payload otherwise.
            ProtoQuery empty;
            empty.set_action(communicator::ProtoAction(info.action));
            f.server.reply(info.action, info.streamed ? Reply::stream({}) : Reply::answer(empty));
            // The family's payload is required.
            expect = op == Op::family ? Expect::localFailure : Expect::emptySuccess;
        } else if (fault == "other type") {
            // This type occurs inside a family answer but is no operation's payload, so the
            // envelope is well formed and only its type is wrong.
            member::ProtoData foreign; // none of the operations' types
            foreign.set_id(3);
            f.server.reply(info.action, Reply::stream({envelopeOf(foreign)}));
        } else if (fault == "bad bytes") {
            ProtoQuery broken = goodAnswer(op);
            // Replaces the payload bytes and keeps the type URL, so the type check passes and it
            // is the parsing that fails.
            broken.mutable_data()->set_value("\xff\xff\xff");
            f.server.reply(info.action, Reply::stream({broken}));
        } else if (fault == "unavailable") {
            f.server.reply(info.action, Reply::failure(grpc::StatusCode::UNAVAILABLE, "gone"));
        } else if (fault == "dropped") {
            // One good item arrives before the call breaks off. It must be discarded, so the size
            // is -1 and not 1.
            f.server.reply(info.action,
                           Reply::stream({goodAnswer(op)}).thenFail(grpc::StatusCode::ABORTED, "cut"));
        }

        const Outcome outcome = run(f, op);
        // The recorder also sees entries from other sources, such as the gateway, so only the
        // repository's own are kept for counting.
        const QList<DebugLogEntry> ours = [&] {
            QList<DebugLogEntry> out;
            for (const DebugLogEntry& e : log.entries) {
                if (e.source.startsWith(QStringLiteral("MembersRepository")))
                    out.append(e);
            }
            return out;
        }();
        switch (expect) {
        case Expect::emptySuccess:
            QVERIFY(outcome.success);
            // Size 0 rather than -1: the result carries a list, and that list is empty. An empty
            // answer is not worth an error entry either.
            QCOMPARE(outcome.size, 0);
            QVERIFY(ours.isEmpty());
            break;
        case Expect::serverError:
            QVERIFY(!outcome.success);
            QCOMPARE(outcome.size, -1); // nothing of what came before
            QCOMPARE(int(outcome.error->code()), int(sentError->code()));
            QCOMPARE(outcome.error->message(), QString::fromStdString(sentError->message()));
            // Comparing the sizes first catches additional keys in the received error, which the
            // loop over the sent pairs would miss.
            QCOMPARE(int(outcome.error->details().size()), int(sentError->details().size()));
            for (const auto& [key, value] : sentError->details())
                QCOMPARE(outcome.error->details().value(QString::fromStdString(key)),
                         QString::fromStdString(value));
            QVERIFY(ours.isEmpty()); // the gateway logs server errors, not the repository
            break;
        case Expect::localFailure: {
            QVERIFY(!outcome.success);
            QCOMPARE(outcome.size, -1);
            // Wrong type, broken bytes and lost transport all look the same to the caller: one
            // general code plus the operation's own text. The cause is left to the log.
            QCOMPARE(int(outcome.error->code()), int(communicator::SYSTEM_INTERNAL_ERROR));
            QCOMPARE(outcome.error->message(), info.failureText);
            // One failure gives one entry. QCOMPARE leaves the test when it fails, so ours[0]
            // below is never read from an empty list.
            QCOMPARE(ours.size(), 1);
            const DebugLogEntry& e = ours[0];
            QCOMPARE(e.level, LogLevel::error);
            QCOMPARE(e.sourceType, LogSourceType::client);
            QCOMPARE(e.message, "Exception in " + info.name);
            QCOMPARE(e.source, "MembersRepository/" + info.name);
            // Checks the tenant alone, because the other keys differ by operation and are compared
            // in the log test below.
            QVERIFY(std::any_of(e.data.begin(), e.data.end(), [](const auto& kv) {
                return kv.first == "tenantId" && kv.second.toInt() == kTenant;
            }));
            break;
        }
        }
        // What remains are the streams with an error envelope, a foreign type or broken bytes. For
        // an empty stream, a refused call and a dropped one the server had already ended the call
        // itself.
        if (info.streamed && expect != Expect::emptySuccess && fault != "unavailable" && fault != "dropped") {
            // The stream was ended by the client where it stopped reading;
            // the server learns of the cancel a moment after the client.
            QVERIFY(TestGateway::settle([&] { return f.gateway.callsInFlight(); }));
            QVERIFY(TestGateway::waitFor([&] { return f.server.openCalls() == 0; }));
        }
    }

    // The context map of each operation's log entry.
    void failureLogsNameTheOperationsArguments() {
        // Lets the four operations fail that take or add arguments beside the tenant, and compares
        // which keys their log entries carry. The two that take only a tenant are left out.
        Fixture f;
        LogRecorder log;
        for (int action : {300, 303, 309, 310})
            f.server.reply(action, Reply::failure(grpc::StatusCode::UNAVAILABLE, "gone"));
        run(f, Op::family);
        run(f, Op::membersByGroup);
        run(f, Op::birthdays);
        run(f, Op::movements);
        // Keys are appended in logged order and later compared as lists, so the order of the
        // entries is checked along with their names. Values are stored under "source.key".
        QMap<QString, QStringList> keys;
        QMap<QString, QString> values;
        for (const DebugLogEntry& e : log.at(LogLevel::error)) {
            for (const auto& [k, v] : e.data) {
                if (k == "exception") // the logger's own
                    continue;
                keys[e.source].append(k);
                values[e.source + "." + k] = logValueText(v);
            }
        }
        QCOMPARE(keys["MembersRepository/queryFamily"], (QStringList{"personId", "tenantId"}));
        QCOMPARE(values["MembersRepository/queryFamily.personId"], "41");
        QCOMPARE(keys["MembersRepository/queryStreamMembersByGroup"],
                 (QStringList{"groupHeaderId", "tenantId"}));
        QCOMPARE(keys["MembersRepository/queryUpcomingBirthdays"],
                 (QStringList{"tenantId", "limit", "fromDate"}));
        QCOMPARE(values["MembersRepository/queryUpcomingBirthdays.limit"], "10");
        // The log shows the caller's argument, which was not given, although the request that went
        // out carries the clock's time.
        QCOMPARE(values["MembersRepository/queryUpcomingBirthdays.fromDate"], "null");
        QCOMPARE(keys["MembersRepository/queryMemberMovementsDashboard"],
                 (QStringList{"tenantId", "fromDate", "toDate"}));
        // Compares the date and time up to the second and leaves open what the logged text has
        // after it.
        QVERIFY(values["MembersRepository/queryMemberMovementsDashboard.fromDate"].startsWith(
            "2024-01-01T00:00:00"));
    }
};

ORV_TEST_GUILESS_MAIN(TestMembersRepository)

} // namespace tst_members_repository

#include "tst_members_repository.moc"
