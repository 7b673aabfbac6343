#pragma once

#include <atomic>

#include <QtTest>

#include "core.pb.h"
#include "devserver/record_store.h"
#include "features/search/state/search_input_notifier.h"
#include "member.pb.h"
#include "modules/document/data/document_search_source.h"
#include "modules/event/data/event_search_source.h"
#include "modules/member/data/member_search_source.h"
#include "support/session_fixture.h"
#include "wire/any_codec.h"

namespace orv::test {

inline constexpr int kTenant = 3;
inline constexpr int kUserId = 21;

// The holder with a way to put any state, so that the plain operations can
// be tried on states only the search runs make.
class ProbeNotifier : public SearchInputNotifier {
public:
    using SearchInputNotifier::SearchInputNotifier;
    void put(const SearchInputState& s) { publish(s); }
    void putFailed(const QString& message) { setState(AsyncValue<SearchInputState>::error(message)); }
    void armDebounce() { m_debounce.start(); }
    bool debouncePending() const { return m_debounce.isActive(); }
    QList<int> generations() const { return {m_queryGeneration, m_submitGeneration, m_categoryGeneration}; }
};

inline core::ProtoField protoField(int id, const std::string& type, const std::string& key,
                                   const std::string& sys, const std::string& module,
                                   bool searchable = true) {
    core::ProtoField f;
    f.set_id(id);
    f.set_field_sys(sys);
    f.set_field_label("Feld " + std::to_string(id));
    f.set_field_type_name(type);
    f.set_field_searchkey_label(key);
    f.set_field_searchable(searchable);
    f.set_field_modul_sysname(module);
    return f;
}

template <class M> communicator::ProtoQuery envelope(const M& message) {
    communicator::ProtoQuery q;
    *q.mutable_data() = wire::pack(message);
    return q;
}

// The tenant's field definitions, in the server's order: 3 and 8 are not
// saved, 8 is not searchable, 5 and 6 share one selection list.
inline Reply fieldsReply() {
    std::vector<communicator::ProtoQuery> items;
    for (const core::ProtoField& f : {protoField(1, "text", "Ort", "place", "personen"),
                                      protoField(3, "integer", "alter", "alter", "personen"),
                                      protoField(5, "combo", "konf", " konfession ", "personen"),
                                      protoField(6, "comboedit", "", "konfession", "personen"),
                                      protoField(8, "text", "x", "hidden", "personen", false),
                                      protoField(11, "combo", "kanton", "kanton", "personen"),
                                      protoField(12, "text", "beruf", "beruf", "personen"),
                                      protoField(10, "text", "raum", "raum", "events")})
        items.push_back(envelope(f));
    return Reply::stream(std::move(items));
}

// The user's saved choices: out of order, one twice, one without a
// definition (99), one not searchable (8).
inline void seedSavedChoices(devserver::RecordStore& store) {
    store.withRecords([](devserver::Records& records) {
        for (int fieldId : {6, 1, 99, 8, 5, 1, 11, 10}) {
            core::ProtoFieldConfSearch c;
            c.set_field_id(fieldId);
            c.set_user_id(kUserId);
            records.insert(kTenant, "fieldconfsearch", c);
        }
    });
}

// Persons named Anna with these last names, as a person search answers.
inline Reply personHits(const QStringList& lastNames) {
    std::vector<communicator::ProtoQuery> items;
    int id = 0;
    for (const QString& name : lastNames) {
        member::ProtoMemberSummary person;
        person.set_bw_id(++id);
        person.set_first_name("Anna");
        person.set_last_name(name.toStdString());
        items.push_back(envelope(person));
    }
    return Reply::stream(std::move(items));
}

inline QList<int> idsOf(const SearchFilterEntries& entries) {
    QList<int> ids;
    for (const SearchFilterEntryRef& e : entries)
        ids.append(e->field.id);
    return ids;
}

inline SearchFilterEntryRef entryOf(const SearchFilterMap& map, int fieldId) {
    for (const auto& [category, entries] : map) {
        for (const SearchFilterEntryRef& e : entries) {
            if (e->field.id == fieldId)
                return e;
        }
    }
    qFatal("no entry %d", fieldId);
}

// A signed-in user of one tenant with read rights on the modules given;
// the gateway answers the field definitions, the saved choices and the
// selection lists "konfession" (two equal names) and "kanton" (broken).
struct Fixture {
    // Before the session: the gateway calls the responder until it goes.
    devserver::RecordStore store;
    // Set before the calls they concern: the responder reads them on
    // gRPC's threads.
    std::atomic<bool> holdLists{false};
    std::atomic<int> failCommand{0}; // the n-th search-field command fails
    std::atomic<int> commandsSeen{0};
    SessionLife life{[](AppScope& scope) {
        scope.overrideWith(inputSearchProvider, [](AppScope& s, const SearchInputKey& key) {
            return std::make_unique<ProbeNotifier>(s, key);
        });
        // The search sources the modules' registrations add.
        addMemberSearchSource(scope);
        addEventSearchSource(scope);
        addDocumentSearchSource(scope);
    }};
    QObject context;

    explicit Fixture(const QStringList& modules = {ModuleKeys::members, ModuleKeys::events,
                                                   ModuleKeys::documents}) {
        life.auth.server.setActionPermissions(moduleCatalogue());
        QList<int> bits = moduleReadBits(modules);
        bits.append(0); // the dashboard, so that the tenant is permitted with no search module
        life.addUser("dora", kUserId, maskClaims({{kTenant, bits}}));
        store.onQueryStream(communicator::PROF_QUERY_STREAM_FIELDCONFSEARCH,
                            devserver::RecordStore::listOf("fieldconfsearch"));
        store.onCommand(communicator::PROF_COMMAND_FIELDCONFSEARCH,
                        devserver::RecordStore::recordCommand(
                            "fieldconfsearch", core::ProtoFieldConfSearch::default_instance()));
        seedSavedChoices(store);
        life.gateway.setResponder([this](const RecordedRequest& request) -> std::optional<Reply> {
            if (request.action() == communicator::PROF_COMMAND_FIELDCONFSEARCH &&
                ++commandsSeen == failCommand)
                return Reply::errorEnvelope(communicator::SYSTEM_INTERNAL_ERROR, "Speichern abgelehnt");
            if (request.action() == communicator::PROF_COMMAND_FIELDCONFSEARCH ||
                request.action() == communicator::PROF_QUERY_STREAM_FIELDCONFSEARCH)
                return store.answer(request);
            if (request.action() != communicator::PROF_QUERY_STREAM_TXTS_BY_ART)
                return std::nullopt;
            core::ProtoTxt wanted;
            if (wire::unpackInto(request.query->data(), wanted))
                return Reply::errorEnvelope(communicator::VALIDATION_FAILED, "bad request");
            if (wanted.txt_art() == "kanton")
                return Reply::errorEnvelope(communicator::SYSTEM_INTERNAL_ERROR, "kaputt");
            std::vector<communicator::ProtoQuery> items;
            for (auto [id, name] :
                 std::vector<std::pair<int, std::string>>{{9, "Bern"}, {7, " zürich"}, {8, "Zürich"}}) {
                core::ProtoTxt t;
                t.set_id(id);
                t.set_txt_name(name);
                t.set_txt_art(wanted.txt_art());
                items.push_back(envelope(t));
            }
            Reply reply = Reply::stream(std::move(items));
            if (holdLists)
                reply.held();
            return reply;
        });
        life.gateway.reply(communicator::PROF_QUERY_STREAM_FIELDS, fieldsReply());
        life.seedTokensFor("dora");
        if (!life.settled() || !life.session().state().hasValue())
            qFatal("no session");
    }

    AppScope& scope() { return life.scope(); }

    static SearchInputKey keyAt(const QString& location) {
        return {SearchFamilyKey{location, false}, kTenant};
    }

    // The holder of a location, read as a screen reads it, once built.
    ProbeNotifier& open(const QString& location) {
        auto& n = static_cast<ProbeNotifier&>(scope().read(inputSearchProvider, keyAt(location)));
        if (!QTest::qWaitFor([&] { return !n.state().isLoading(); }, 15000))
            qFatal("the search state did not build");
        if (n.state().hasError())
            qWarning() << "the search state failed:" << n.state().errorMessage();
        return n;
    }

    std::size_t count(int action) const {
        std::size_t n = 0;
        for (const RecordedRequest& r : life.gateway.requests())
            n += r.action() == action ? 1 : 0;
        return n;
    }
};

inline const SearchInputState& valueOf(const SearchInputNotifier& n) {
    return n.state().value();
}

} // namespace orv::test
