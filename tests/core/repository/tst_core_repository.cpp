/*
 * Runs CoreRepository, its mappers and the per-tenant holders built on it against a scripted
 * gateway. Replies are scripted under the numeric action, the asynchronous call is awaited, and
 * then the result, the recorded request and the client log entries are compared. Streamed lists
 * are all or nothing: an error anywhere in the stream leaves no partial list. The last three tests
 * go through an AppScope whose repository provider is overridden to use the fixture's gateway, and
 * check caching, refreshing and the delivery to waiters. There the order of holding, releasing and
 * settling replies decides what is being tested.
 */
#include <QtTest>

#include "core.pb.h"
#include "core/core_data/core_data_providers.h"
#include "core/grpc/grpc_gateway_service.h"
#include "core/logging/app_logger.h"
#include "core/mappers/core_mappers.h"
#include "core/repository/core_repository.h"
#include "core/scope/app_scope.h"
#include "support/await_answer.h"
#include "support/scripted_gateway.h"
#include "support/test_gateway.h"
#include "support/test_main.h"
#include "wire/any_codec.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_core_repository {
using communicator::ProtoCommand;
using communicator::ProtoQuery;

namespace {

// The context object is the receiver handed to the asynchronous calls. It lives as long as the
// fixture, so answers awaited within a test still find it.
struct Fixture : ScriptedDataClient<CoreRepository> {
    QObject context;

    Fixture() { gateway.setTransportRetryDelay(std::chrono::milliseconds(20)); }

    // Until every answer of the gateway's calls has been delivered or dropped.
    bool settle() {
        return TestGateway::settle([&] { return gateway.callsInFlight(); });
    }
};

// The debug log while a test runs.
struct LogCollector : QObject {
    LogCollector() {
        // The sink captures this object, and the destructor detaches it under the same pointer.
        // Without that, a later log entry would be appended to a destroyed list.
        AppLogger::setDebugSink(this, [this](const DebugLogEntry& e) { entries.append(e); });
    }
    ~LogCollector() override { AppLogger::detachDebugSink(this); }
    // Builds a new list on each call, so a result kept by a test does not grow with later entries.
    // Entries whose source type is not client are left out and do not disturb the exact counts in
    // the tests.
    QList<DebugLogEntry> at(LogLevel level) const {
        QList<DebugLogEntry> out;
        for (const DebugLogEntry& e : entries) {
            if (e.level == level && e.sourceType == LogSourceType::client)
                out.append(e);
        }
        return out;
    }
    QList<DebugLogEntry> entries;
};

// An absent key gives an invalid QVariant, which reads as 0 or as an empty string. The tests
// therefore compare with values such as 3 that a missing key could not produce.
QVariant dataValue(const DebugLogEntry& e, const QString& key) {
    for (const auto& [k, v] : e.data) {
        if (k == key)
            return v;
    }
    return {};
}

// Sets the payload and nothing else; the action under which a reply is scripted is given to the
// server separately.
template <class M> ProtoQuery envelopeOf(const M& message) {
    ProtoQuery q;
    *q.mutable_data() = wire::pack(message);
    return q;
}

// Derives the fields from the id, so id 1 gives ident 10 and "Name 1". Without a sort value the
// field stays unset on the wire, which is not the same as sending 0.
core::ProtoTxt txt(int id, std::optional<int> sort) {
    core::ProtoTxt t;
    t.set_id(id);
    t.set_lang_id(1);
    t.set_ident(id * 10);
    t.set_txt_name("Name " + std::to_string(id));
    if (sort)
        t.set_txt_sort(*sort);
    return t;
}

core::ProtoField field(int id, const std::string& sys) {
    core::ProtoField f;
    f.set_id(id);
    f.set_field_sys(sys);
    return f;
}

communicator::ProtoError errorOf(communicator::ProtoErrorCode code, const std::string& message) {
    communicator::ProtoError e;
    e.set_code(code);
    e.set_message(message);
    return e;
}

// Lets one data-driven test cover four queries whose results have different model types.
enum class ListOp { txt, viewFields, fields, fieldConfSearch };

// A list query by kind, its answer reduced to its size or its error.
struct ListOutcome {
    // A size of -1 means that there was no list at all, while 0 is a list that arrived empty. The
    // tests rely on this difference.
    bool success = false;
    qsizetype size = -1;
    std::optional<RepoError> error;
};

ListOutcome runList(Fixture& f, ListOp op, int tenant) {
    // Generic because each query answers with a different model type; what it reads exists on all
    // of the results. The outcome no longer depends on the type and can be returned from a single
    // function.
    auto reduce = [](const auto& r) {
        return ListOutcome{r.isSuccess(), r.data() ? r.data()->size() : -1, r.error()};
    };
    switch (op) {
    case ListOp::txt:
        return reduce(awaitOne<RepoResult<QList<TxtModel>>>([&](auto done) {
            f.repository.queryTxt(tenant, QStringLiteral("bw_geschlecht"), &f.context, done);
        }));
    case ListOp::viewFields:
        return reduce(awaitOne<RepoResult<QList<ViewFieldModel>>>(
            [&](auto done) { f.repository.queryStreamViewFields(tenant, &f.context, done); }));
    case ListOp::fields:
        return reduce(awaitOne<RepoResult<QList<FieldModel>>>(
            [&](auto done) { f.repository.queryStreamFields(tenant, &f.context, done); }));
    case ListOp::fieldConfSearch:
        return reduce(awaitOne<RepoResult<QList<FieldConfSearchModel>>>(
            [&](auto done) { f.repository.queryStreamFieldConfSearch(tenant, &f.context, done); }));
    }
    // Reached just for a value outside the enumeration; the default outcome is no success, size -1
    // and no error.
    return {};
}

// Gives an item of the type the query expects, so that in a mixed stream the foreign payload is
// the sole reason for a decoding failure. A new ListOp needs a case here, one in runList() and a
// row in the data slot.
ProtoQuery listItem(ListOp op) {
    switch (op) {
    case ListOp::txt:
        return envelopeOf(txt(1, 3));
    case ListOp::viewFields:
        return envelopeOf(core::ProtoViewField());
    case ListOp::fields:
        return envelopeOf(field(1, "name"));
    case ListOp::fieldConfSearch:
        return envelopeOf(core::ProtoFieldConfSearch());
    }
    return {};
}

} // namespace

} // namespace tst_core_repository

// The macro has to stand at global scope, which is why the namespace is closed before it and
// opened again after it. It also has to come before the test class, where ListOp is used as a
// column type.
Q_DECLARE_METATYPE(tst_core_repository::ListOp)

namespace tst_core_repository {

class TestCoreRepository : public QObject {
    Q_OBJECT

private slots:
    void textsAreAskedByKindInLanguageOneAndKeepPresence() {
        Fixture f;
        core::ProtoTxt full = txt(1, 0); // a sort order of 0 that was sent
        full.set_txt_sys("m");
        full.set_txt_short_term("M");
        full.set_txt_art("bw_geschlecht");
        full.set_txt_icon("male");
        // The 0, the empty string and the false below are set on purpose. They are default values
        // that were really sent, so the model must hold them as values and not as absent.
        full.set_txt_code(0);
        full.set_txt_tenantid(5);
        full.set_txt_gui("");
        full.set_txt_plz2("80");
        full.set_txt_del(false);
        full.set_ts(123456);
        // The second text has no sort order, so one reply covers both a field sent as 0 and a
        // field not sent.
        f.server.reply(800, Reply::stream({envelopeOf(full), envelopeOf(txt(2, std::nullopt))}));

        auto result = awaitOne<RepoResult<QList<TxtModel>>>(
            [&](auto done) { f.repository.queryTxt(5, QStringLiteral("bw_geschlecht"), &f.context, done); });
        QVERIFY(result.isSuccess());
        const QList<TxtModel>& list = *result.data();
        QCOMPARE(list.size(), 2);
        // The timestamp set above has no counterpart here; the mapping back is checked for leaving
        // it out.
        const TxtModel expected{.id = 1,
                                .langId = 1,
                                .ident = 10,
                                .txtName = QStringLiteral("Name 1"),
                                .txtSys = QStringLiteral("m"),
                                .txtShortTerm = QStringLiteral("M"),
                                .txtArt = QStringLiteral("bw_geschlecht"),
                                .txtIcon = QStringLiteral("male"),
                                .txtSort = 0,
                                .txtCode = 0,
                                .txtTenantId = 5,
                                .txtGui = QString(),
                                .txtPlz2 = QStringLiteral("80"),
                                .txtDel = false};
        QVERIFY(list[0] == expected);
        // Absent fields must come out as nullopt. A 0 or false here would be sent as a real value
        // when the model is mapped back.
        QCOMPARE(list[1].txtSort, std::nullopt);
        QCOMPARE(list[1].txtArt, std::nullopt);
        QCOMPARE(list[1].txtDel, std::nullopt);

        // And back: only what the model has goes on the wire.
        const core::ProtoTxt sent = CoreMappers::mapTxtToProto(list[1]);
        QVERIFY(!sent.has_txt_sort() && !sent.has_txt_del() && sent.has_id() && sent.has_lang_id());
        // The sort order of the first text is 0, yet it is present on the wire again: presence
        // follows the optional and not the value.
        QVERIFY(CoreMappers::mapTxtToProto(list[0]).has_txt_sort());
        QVERIFY(!CoreMappers::mapTxtToProto(list[0]).has_ts());

        const auto requests = f.server.requests();
        QCOMPARE(int(requests.size()), 1);
        QCOMPARE(requests[0].method, std::string("/communicator.CommunicatorCore/QueryStream"));
        // The tenant passed to queryTxt() travels as a request header, as the decimal text "5".
        QCOMPARE(requests[0].header("tenant-id"), std::optional<std::string>("5"));
        core::ProtoTxt asked;
        // The result of unpackInto() is false on success, so the negation asserts that the payload
        // was decoded.
        QVERIFY(!wire::unpackInto(requests[0].query->data(), asked));
        QCOMPARE(asked.txt_art(), std::string("bw_geschlecht"));
        // Presence is checked apart from the value, so the language must have been set explicitly
        // in the request.
        QVERIFY(asked.has_lang_id());
        QCOMPARE(asked.lang_id(), 1);
    }

    void listsMapEveryField() {
        Fixture f;
        core::ProtoField pf = field(4, "vorname");
        pf.set_field_label("Vorname");
        pf.set_field_type_name("text");
        pf.set_field_modul_sysname("personendaten");
        pf.set_field_searchkey_label("vn");
        pf.set_field_searchable(true);
        pf.set_field_archived(true);
        f.server.reply(804, Reply::stream({envelopeOf(pf)}));
        core::ProtoViewField pv;
        pv.set_id(1);
        pv.set_field_id(4);
        // The value 99 occurs nowhere else in this item, and it is not among the values expected
        // in the model.
        pv.set_view_conf_id(99);
        pv.set_row(2);
        pv.set_row_span(1);
        pv.set_column(3);
        pv.set_column_span(2);
        pv.set_is_hh(true);
        pv.set_viewfield_conf("<c/>");
        f.server.reply(802, Reply::stream({envelopeOf(pv)}));
        core::ProtoFieldConfSearch ps;
        ps.set_id(8);
        ps.set_field_id(4);
        ps.set_user_id(11);
        // The model keeps the ids 8, 4 and 11 but not this 77, so mapping it back leaves the field
        // unset, as the last check of this test shows.
        ps.set_pfarrei_id(77);
        f.server.reply(805, Reply::stream({envelopeOf(ps)}));

        auto fields = awaitOne<RepoResult<QList<FieldModel>>>(
            [&](auto done) { f.repository.queryStreamFields(1, &f.context, done); });
        // The values are given in the order of the model's members. Reordering those members
        // changes what this comparison means, here and for the two lists below.
        QVERIFY(fields.data()->at(0) ==
                (FieldModel{4, "vorname", "Vorname", "text", "personendaten", "vn", true}));
        auto cells = awaitOne<RepoResult<QList<ViewFieldModel>>>(
            [&](auto done) { f.repository.queryStreamViewFields(1, &f.context, done); });
        // Row 2 with span 1 and column 3 with span 2 are chosen so that row and column, or the two
        // spans, cannot be swapped unnoticed.
        QVERIFY(cells.data()->at(0) == (ViewFieldModel{1, 4, 2, 1, 3, 2, true, "<c/>"}));
        auto search = awaitOne<RepoResult<QList<FieldConfSearchModel>>>(
            [&](auto done) { f.repository.queryStreamFieldConfSearch(1, &f.context, done); });
        QVERIFY(search.data()->at(0) == (FieldConfSearchModel{8, 4, 11}));
        QVERIFY(!CoreMappers::mapFieldConfSearchToProto(search.data()->at(0)).has_pfarrei_id());
    }

    // Each row ties a query to the action it is scripted under and to its three fixed texts: the
    // info message at the start, the logged error message and the failure text for the user.
    void streamedListsFailOnErrorsAndNeverShrink_data() {
        QTest::addColumn<ListOp>("op");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("failure");
        QTest::newRow("texts") << ListOp::txt << 800 << "Starte QueryTxt"
                               << "queryTxt Exception"
                               << "Texte für \"bw_geschlecht\" konnten nicht geladen werden.";
        QTest::newRow("view fields") << ListOp::viewFields << 802 << "Starte queryStreamViewFields"
                                     << "queryStreamViewFields Exception"
                                     << "ViewFields konnten nicht geladen werden.";
        QTest::newRow("fields") << ListOp::fields << 804 << "Starte queryStreamFields"
                                << "queryStreamFields Exception"
                                << "Felder konnten nicht geladen werden.";
        QTest::newRow("search fields")
            << ListOp::fieldConfSearch << 805 << "Starte queryStreamFieldConfSearch"
            << "queryStreamFieldConfSearch Exception"
            << "FieldConfSearch konnten nicht geladen werden.";
    }

    void streamedListsFailOnErrorsAndNeverShrink() {
        QFETCH(ListOp, op);
        QFETCH(int, action);
        QFETCH(QString, start);
        QFETCH(QString, error);
        QFETCH(QString, failure);
        Fixture f;
        // One collector spans all four calls below, so the counts add up over the test and depend
        // on the order of the calls.
        LogCollector log;

        // An empty list is a success.
        ListOutcome empty = runList(f, op, 3);
        // Nothing has been scripted for this action yet; the fake server's own answer to a stream
        // is what yields the empty list.
        QVERIFY(empty.success);
        QCOMPARE(empty.size, 0);
        QCOMPARE(log.at(LogLevel::info).size(), 1);
        QCOMPARE(log.at(LogLevel::info)[0].message, start);
        QCOMPARE(log.at(LogLevel::info)[0].source, QStringLiteral("CoreRepository"));
        QCOMPARE(dataValue(log.at(LogLevel::info)[0], "tenantId").toInt(), 3);

        // Entries before an error envelope are dropped with the whole list.
        ProtoQuery bad;
        *bad.mutable_error() = errorOf(communicator::DATA_NOT_FOUND, "weg");
        // Two good items come before the error and one after it. The size of -1 shows that neither
        // the first two nor all three are handed on.
        f.server.replyOnce(action, Reply::stream({listItem(op), listItem(op), bad, listItem(op)}));
        ListOutcome refused = runList(f, op, 3);
        QVERIFY(!refused.success);
        QCOMPARE(refused.size, -1);
        QCOMPARE(refused.error->code(), RepoErrorCode::notFound);
        // An error sent by the server keeps its own text and a code mapped from the server's,
        // unlike the two local failures below, which show the fixed text.
        QCOMPARE(refused.error->message(), QStringLiteral("weg"));

        // A payload of another type is a local failure with the fixed text.
        ProtoQuery foreign = envelopeOf(core::ProtoDashboardConfig());
        f.server.replyOnce(action, Reply::stream({listItem(op), foreign}));
        ListOutcome undecodable = runList(f, op, 3);
        QVERIFY(!undecodable.success);
        QCOMPARE(undecodable.error->code(), RepoErrorCode::internal);
        QCOMPARE(undecodable.error->message(), failure);

        // A failed call too, logged as an error with the operation's context.
        f.server.replyOnce(action, Reply::failure(grpc::StatusCode::PERMISSION_DENIED, "nope"));
        ListOutcome dropped = runList(f, op, 3);
        QCOMPARE(dropped.error->message(), failure);
        const QList<DebugLogEntry> errors = log.at(LogLevel::error);
        // Of the three failures just two are logged as errors: the payload that could not be
        // decoded and the failed call. The refusal by error envelope adds none.
        QCOMPARE(errors.size(), 2);
        for (const DebugLogEntry& e : errors) {
            QCOMPARE(e.message, error);
            QCOMPARE(e.source, QStringLiteral("CoreRepository"));
            QCOMPARE(dataValue(e, "tenantId").toInt(), 3);
        }
        // The entries are in the order of the calls, so index 1 is the failed call. The status
        // text "nope" reaches the log, while the user sees the fixed text.
        QVERIFY(errors[1].error->contains("nope"));
        // Only the text query has a kind, so the other rows carry no such value to compare.
        if (op == ListOp::txt)
            QCOMPARE(dataValue(errors[0], "txtArt").toString(), QStringLiteral("bw_geschlecht"));
    }

    void dashboardLayoutLoads() {
        Fixture f;
        LogCollector log;
        // Each call takes the next reply scripted with replyOnce(), so script and load() must
        // alternate. The number of calls also feeds the count of info entries at the end.
        auto load = [&] {
            return awaitOne<RepoResult<QList<DashboardCardConfigModel>>>(
                [&](auto done) { f.repository.queryDashboardConfig(9, &f.context, done); });
        };

        // No stored layout: an answer without payload, or an empty one.
        f.server.replyOnce(806, Reply::answer(ProtoQuery()));
        auto none = load();
        QVERIFY(none.isSuccess());
        QCOMPARE(none.data()->size(), 0);
        f.server.replyOnce(806, Reply::answer(envelopeOf(core::ProtoDashboardConfig())));
        QCOMPARE(load().data()->size(), 0);

        core::ProtoDashboardConfig stored;
        auto* card = stored.add_cards();
        card->set_card_key("events_upcoming");
        card->set_column_index(1);
        card->set_row_index(0);
        card->set_is_visible(true);
        stored.add_cards()->set_card_key("worktime_today"); // the rest absent
        f.server.replyOnce(806, Reply::answer(envelopeOf(stored)));
        auto cards = load();
        QCOMPARE(cards.data()->size(), 2);
        QVERIFY(cards.data()->at(0) == (DashboardCardConfigModel{"events_upcoming", 1, 0, true}));
        // Fields absent on the wire become plain defaults in the card: column 0, row 0 and not
        // visible. Presence is not kept here as it is for texts.
        QVERIFY(cards.data()->at(1) == (DashboardCardConfigModel{"worktime_today", 0, 0, false}));

        f.server.replyOnce(806, Reply::errorEnvelope(communicator::AUTH_FORBIDDEN, "no"));
        auto refused = load();
        QVERIFY(refused.isFailure());
        QCOMPARE(refused.error()->code(), RepoErrorCode::forbidden);

        // A text is a valid payload but of the wrong type, so the load fails locally with the
        // fixed message.
        f.server.replyOnce(806, Reply::answer(envelopeOf(txt(1, 2))));
        auto foreign = load();
        QCOMPARE(foreign.message(), QStringLiteral("Dashboard-Konfiguration konnte nicht geladen werden."));
        // Five loads ran and each logged its start, but a single error was logged, for the foreign
        // payload. The refusal by the server before it is not among the errors.
        QCOMPARE(log.at(LogLevel::error).size(), 1);
        QCOMPARE(log.at(LogLevel::error)[0].message, QStringLiteral("queryDashboardConfig Exception"));
        QCOMPARE(log.at(LogLevel::info).size(), 5);
        QCOMPARE(log.at(LogLevel::info)[0].message, QStringLiteral("Starte queryDashboardConfig"));
    }

    void dashboardLayoutSaves() {
        Fixture f;
        const QList<DashboardCardConfigModel> cards{{"members_status_overview", 0, 0, true},
                                                    {"events_upcoming", 1, 0, false}};
        // Sends the same cards each time, so the outcomes below differ by the scripted reply
        // alone.
        auto save = [&] {
            return awaitOne<RepoResult<QList<DashboardCardConfigModel>>>(
                [&](auto done) { f.repository.commandDashboardConfig(4, cards, &f.context, done); });
        };

        // Unscripted, the gateway answers with the request: the stored layout.
        auto stored = save();
        QVERIFY(stored.isSuccess());
        QVERIFY(*stored.data() == cards);
        // A command also opens the live stream, which may be recorded after it.
        const RecordedRequest sent = f.server.requestsTo("/communicator.CommunicatorCore/Command").back();
        QCOMPARE(int(sent.command->action()), 851);
        QCOMPARE(sent.command->operation(), communicator::CRUD_UPDATE);
        core::ProtoDashboardConfig wire;
        QVERIFY(!wire::unpackInto(sent.command->data(), wire));
        QCOMPARE(wire.cards_size(), 2);
        QCOMPARE(wire.cards(1).card_key(), std::string("events_upcoming"));
        // The hidden card must be sent as an explicit false. Left unset it would also read as
        // false, so presence is checked as well.
        QVERIFY(wire.cards(1).has_is_visible() && !wire.cards(1).is_visible());

        // An answer without a payload is no success for a save, although the same kind of answer
        // counts as an empty layout when loading.
        f.server.replyOnce(851, Reply::answer(ProtoCommand()));
        QCOMPARE(save().message(),
                 QStringLiteral("Keine gültigen Dashboard-Konfigurationsdaten vom Server erhalten."));

        f.server.replyOnce(851, Reply::errorEnvelope(communicator::DATA_CONFLICT, "later"));
        QCOMPARE(save().error()->code(), RepoErrorCode::conflict);

        // Created this late so that the exact counts below cover the failed call alone and not the
        // earlier saves.
        LogCollector log;
        f.server.replyOnce(851, Reply::failure(grpc::StatusCode::INTERNAL, "boom"));
        QCOMPARE(save().message(),
                 QStringLiteral("Die Dashboard-Konfiguration konnte nicht gespeichert werden."));
        QCOMPARE(log.at(LogLevel::error).size(), 1);
        QCOMPARE(log.at(LogLevel::error)[0].message, QStringLiteral("commandDashboardConfig Exception"));
        QCOMPARE(dataValue(log.at(LogLevel::error)[0], "operation").toString(),
                 QStringLiteral("CRUD_UPDATE"));
        QVERIFY(log.at(LogLevel::info).isEmpty());
    }

    void searchFieldChoiceIsStored() {
        Fixture f;
        LogCollector log;
        const FieldConfSearchModel choice{.id = 3, .fieldId = 12, .userId = 40};
        // The operation is a parameter because it must reach the request unchanged and, on
        // failure, appear by name in the log.
        auto store = [&](communicator::ProtoOperation op) {
            return awaitOne<RepoResult<FieldConfSearchModel>>(
                [&](auto done) { f.repository.commandFieldConfSearch(6, choice, op, &f.context, done); });
        };

        auto echoed = store(communicator::CRUD_DELETE);
        // With nothing scripted the request comes back as the answer. A delete therefore also
        // returns the choice it was asked for.
        QVERIFY(echoed.isSuccess());
        QVERIFY(*echoed.data() == choice);
        // A command also opens the live stream, which may be recorded after it.
        const RecordedRequest sent = f.server.requestsTo("/communicator.CommunicatorCore/Command").back();
        QCOMPARE(int(sent.command->action()), 850);
        QCOMPARE(sent.command->operation(), communicator::CRUD_DELETE);
        core::ProtoFieldConfSearch wire;
        QVERIFY(!wire::unpackInto(sent.command->data(), wire));
        // The model has no value for this field, so it must stay unset and not go out as 0.
        QVERIFY(!wire.has_pfarrei_id());

        // The command was accepted but brought no data back, which gets a message of its own,
        // different from that of a failed call.
        f.server.replyOnce(850, Reply::answer(ProtoCommand()));
        QCOMPARE(store(communicator::CRUD_ADD).message(),
                 QStringLiteral("Keine gültigen FieldConfSearch-Daten vom Server erhalten."));

        f.server.replyOnce(850, Reply::failure(grpc::StatusCode::INTERNAL, "boom"));
        QCOMPARE(store(communicator::CRUD_ADD).message(),
                 QStringLiteral("Der FieldConfSearch konnte nicht verarbeitet werden."));
        const QList<DebugLogEntry> errors = log.at(LogLevel::error);
        // The answer without a payload is not logged as an error; the single entry belongs to the
        // failed call, which comes last.
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors[0].message, QStringLiteral("Failed command FieldConfSearch"));
        QCOMPARE(errors[0].source, QStringLiteral("CoreRepository/commandFieldConfSearch()"));
        QCOMPARE(dataValue(errors[0], "operation").toString(), QStringLiteral("CRUD_ADD"));
        // The repository itself logs no info line for a command (the gateway
        // may, when it restarts its live stream).
        for (const DebugLogEntry& e : log.at(LogLevel::info))
            QVERIFY2(!e.source.startsWith("CoreRepository"), qPrintable(e.message));
    }

    void tenantListsAreKeptPerTenant() {
        Fixture f;
        // Each tenant has fields of its own; the server tells them apart by
        // the envelope's tenant.
        f.server.setResponder([](const RecordedRequest& r) -> std::optional<Reply> {
            // For other actions the responder declines with nullopt, so it does not interfere with
            // calls the gateway makes itself.
            if (r.action() != 804 && r.action() != 800)
                return std::nullopt;
            const int tenant = r.query->meta().tenant_id();
            if (r.action() == 800) {
                core::ProtoTxt asked;
                wire::unpackInto(r.query->data(), asked);
                // The tenant becomes the text's id and the requested kind is copied back, so a
                // mixed-up cache entry shows in the answer.
                core::ProtoTxt t = txt(tenant, std::nullopt);
                t.set_txt_art(asked.txt_art());
                return Reply::stream({envelopeOf(t)});
            }
            // Tenant 13 is the one that is refused, and with an empty text, so that the holder has
            // to supply a message itself.
            if (tenant == 13)
                return Reply::errorEnvelope(communicator::AUTH_FORBIDDEN, "");
            return Reply::stream({envelopeOf(field(tenant, "t" + std::to_string(tenant)))});
        });
        // Declared after the fixture and so destroyed before it: the repository made below refers
        // to the fixture's gateway and must not outlive it.
        AppScope scope;
        scope.overrideWith(coreRepositoryProvider,
                           [&](AppScope&) { return std::make_unique<CoreRepository>(f.gateway); });

        // Reads the holder anew on each call, so the test sees whether the scope returns the one
        // it already has for this tenant.
        auto fieldsOf = [&](int tenant) {
            return awaitOne<Result<QList<FieldModel>>>(
                [&](auto done) { scope.read(fieldsProvider, tenant).get(&f.context, done); });
        };
        QCOMPARE(fieldsOf(1).value().at(0).fieldSys, QStringLiteral("t1"));
        QCOMPARE(fieldsOf(2).value().at(0).fieldSys, QStringLiteral("t2"));
        QCOMPARE(fieldsOf(1).value().at(0).fieldSys, QStringLiteral("t1"));
        // Three loads for two tenants made two requests; the third was answered from the list kept
        // for tenant 1.
        QCOMPARE(f.server.requestCount(), 2); // kept, not asked again
        QCOMPARE(scope.read(fieldsProvider, 2).tenantId(), 2);

        // Holders of the same tenant and kind are one; kinds and tenants apart.
        auto txtsOf = [&](int tenant, const QString& kind) {
            return awaitOne<Result<QList<TxtModel>>>([&](auto done) {
                scope.read(txtsProvider, TxtsKey{tenant, kind}).get(&f.context, done);
            });
        };
        QCOMPARE(txtsOf(1, "a").value().at(0).txtArt, QStringLiteral("a"));
        QCOMPARE(txtsOf(1, "b").value().at(0).txtArt, QStringLiteral("b"));
        QCOMPARE(txtsOf(2, "a").value().at(0).id, 2);
        QCOMPARE(txtsOf(1, "a").value().at(0).id, 1);
        // Two requests for fields plus three for texts: tenant 1 with "a" and "b" and tenant 2
        // with "a". The fourth load repeats the first key and adds none.
        QCOMPARE(f.server.requestCount(), 5);

        // A server error without text fails the holder with the fallback text.
        Result<QList<FieldModel>> refused = fieldsOf(13);
        QVERIFY(!refused);
        // This is the holder's text; the repository's own failure text for the same query ends
        // with a full stop.
        QCOMPARE(refused.errorMessage(), QStringLiteral("Felder konnten nicht geladen werden"));
        // The failure does not stick: a read only looks, a load that asks for
        // the list asks the server anew.
        const int asked = f.server.requestCount();
        QVERIFY(scope.read(fieldsProvider, 13).state().hasError());
        QVERIFY(!fieldsOf(13));
        // Exactly one more request: reading the state of the failed holder sent none, and the load
        // after it sent one.
        QCOMPARE(f.server.requestCount(), asked + 1);
    }

    void aRefreshedListLoadsAgainAndWaitersGetTheNewList() {
        Fixture f;
        core::ProtoFieldConfSearch first;
        first.set_field_id(1);
        core::ProtoFieldConfSearch second;
        second.set_field_id(2);
        // Replies are used in the order they are scripted: the first load gets the held one and
        // the reload the immediate one. Swapped, no late answer would be left to ignore.
        f.server.replyOnce(805, Reply::stream({envelopeOf(first)}).held());
        f.server.replyOnce(805, Reply::stream({envelopeOf(second)}));
        AppScope scope;
        scope.overrideWith(coreRepositoryProvider,
                           [&](AppScope&) { return std::make_unique<CoreRepository>(f.gateway); });

        FieldConfSearchNotifier& holder = scope.read(fieldConfSearchProvider, 4);
        // Reading the holder has already started the load, without a get(). Waiting here makes
        // sure the first request has taken the held reply before the refresh sends a second.
        QVERIFY(f.server.waitForHeld(1));
        QVERIFY(holder.state().isLoading());
        // Refreshed while the first load is under way: its late answer is ignored.
        holder.refresh();
        auto fresh =
            awaitOne<Result<QList<FieldConfSearchModel>>>([&](auto done) { holder.get(&f.context, done); });
        // The waiter came after the refresh and gets the new list although the first request is
        // still open.
        QCOMPARE(fresh.value().at(0).fieldId, 2);
        f.server.releaseHeld();
        // The state may be judged only once the late answer has been delivered or dropped; checked
        // earlier, the comparison would prove nothing about it.
        QVERIFY(f.settle());
        QCOMPARE(holder.state().value().at(0).fieldId, 2);
    }

    void waitersHearOnceWhileTheirContextLives() {
        Fixture f;
        f.server.reply(804, Reply::stream({envelopeOf(field(1, "a"))}).held());
        // Held by pointer so that the test can destroy the scope, and its holders with it, while a
        // load is still running.
        auto scope = std::make_unique<AppScope>();
        scope->overrideWith(coreRepositoryProvider,
                            [&](AppScope&) { return std::make_unique<CoreRepository>(f.gateway); });
        int goneCalls = 0;
        {
            // This context ends with the block, before the held reply is released. Its waiter must
            // then not be called, which the counter shows at the end.
            QObject gone;
            scope->read(fieldsProvider, 1).get(&gone, [&](Result<QList<FieldModel>>) { ++goneCalls; });
        }
        using Fields = Result<QList<FieldModel>>;
        // Joins the load for tenant 1 that the lost waiter began, so a dead context must not keep
        // the remaining waiters from their answer.
        Pending<Fields> first(
            [&](Callback<Fields> done) { scope->read(fieldsProvider, 1).get(&f.context, done); });
        QVERIFY(f.server.waitForHeld(1));
        f.server.releaseHeld();
        QCOMPARE(first.take().value().at(0).fieldSys, QStringLiteral("a"));

        // A holder that goes while loading (sign-out) tells its waiters.
        f.server.reply(804, Reply::stream({envelopeOf(field(2, "b"))}).held());
        Pending<Fields> second(
            [&](Callback<Fields> done) { scope->read(fieldsProvider, 2).get(&f.context, done); });
        QVERIFY(f.server.waitForHeld(1));
        scope.reset();
        // The reply is still held at this point, so the answer comes from the end of the holder
        // and not from the server. It is a failure, and the waiter is not left hanging.
        QVERIFY(!second.take());
        f.server.releaseHeld();
        QVERIFY(f.settle());
        // Counted after the gateway has settled, so a second call caused by the late reply would
        // show: one answer for each living context and none for the destroyed one.
        QCOMPARE(first.answers(), 1);
        QCOMPARE(second.answers(), 1);
        QCOMPARE(goneCalls, 0);
    }
};

ORV_TEST_MAIN(TestCoreRepository)

} // namespace tst_core_repository

#include "tst_core_repository.moc"
