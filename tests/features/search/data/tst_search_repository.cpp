/*
 * Runs the search repository with the real person, event and document sources against a gateway
 * whose answers the tests script, and checks the hits together with the requests that produced
 * them. A test first sets its replies, then starts a fetch, waits for the callback and reads the
 * recorded requests back. Replies can be held at the gateway, which is how the tests tell searches
 * that run side by side from searches that run in turn. Documents need more setup than the other
 * two: a search yields mere candidates, which are then checked against a folder tree and a read by
 * ids.
 */
#include <QtTest>

#include "core/l10n/app_localizations.h"
#include "devserver/sample/sample.h"
#include "event.pb.h"
#include "features/search/data/search_repository.h"
#include "member.pb.h"
#include "modules/document/data/document_fixture.h"
#include "modules/document/data/document_search_source.h"
#include "modules/document/models/result_document_model.h"
#include "modules/event/data/event_search_source.h"
#include "modules/member/data/member_search_source.h"
#include "support/log_recorder.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_search_repository {
using communicator::ProtoQuery;
using Hits = RepoResult<QList<ResultEntry>>;
using Complete = RepoResult<SearchResultsByCategory>;

namespace {

constexpr int kTenant = 1;
// The text a failure carries when the server gave no message of its own. It has to equal what the
// fixture's callback returns from the German localizations, since failed results are compared with
// it literally.
const QString kHint = QStringLiteral("Fehler beim Laden");
// Passed as the list of modules the tenant has, so no search is left out for want of a module. The
// order is also the order in which hits of a search over all categories are expected.
const QList<SearchCategory> kEveryCategory{SearchCategory::persons, SearchCategory::events,
                                           SearchCategory::documents};

// Wraps a message the way replies travel in these tests: the payload goes packed into the
// envelope's data field and nothing else is set, so an envelope from here carries no error.
ProtoQuery packed(const google::protobuf::Message& message) {
    ProtoQuery envelope;
    *envelope.mutable_data() = wire::pack(message);
    return envelope;
}

// First and last name are joined with a space in the hit, so "Anna" and "Muster" are expected as
// "Anna Muster". The id ends up in the key: id 4 becomes "persons:4".
ProtoQuery personEnvelope(int id, const std::string& first, const std::string& last) {
    member::ProtoMemberSummary person;
    person.set_bw_id(id);
    person.set_first_name(first);
    person.set_last_name(last);
    return packed(person);
}

// Each appointment gets the same start, so tests tell appointments apart by id and title alone. Id
// 2 is expected back under the key "events:2".
ProtoQuery appointmentEnvelope(int id, const std::string& title) {
    event::ProtoAppointmentSummary appointment;
    appointment.set_appointment_id(id);
    appointment.set_title(title);
    appointment.set_start_date_ts(1'700'000'000'000);
    return packed(appointment);
}

// Carries an id and nothing more: no name, folder or tenant. A search therefore cannot judge a
// candidate from the page itself and has to read the document by its id first.
ProtoQuery candidate(int id) {
    document::ProtoDocument document;
    document.set_id(id);
    return packed(document);
}

// Placed at the end of a stream, it turns the whole search into a failure even when hits came
// before it, and its message is the error text the caller gets.
ProtoQuery errorEnvelope(const std::string& message) {
    ProtoQuery envelope;
    envelope.mutable_error()->set_code(communicator::SYSTEM_UNAVAILABLE);
    envelope.mutable_error()->set_message(message);
    return envelope;
}

// Sends the ids just as given, zeros and repeats included. The length matters to the document
// search: 100 ids make a full page, after which the next page is asked for, while 99 end the
// search.
Reply candidatePage(const QList<int>& ids) {
    std::vector<ProtoQuery> envelopes;
    for (int id : ids)
        envelopes.push_back(candidate(id));
    return Reply::stream(std::move(envelopes));
}

// Consecutive ids beginning with from: range(3000, 99) gives 3000 to 3098. A count of 0 gives an
// empty list.
QList<int> range(int from, int count) {
    QList<int> ids;
    for (int i = 0; i < count; ++i)
        ids.append(from + i);
    return ids;
}

// Fills the raw query and the contains text with the same string. The request check in
// personAndEventSearchesSendTheirPageAndFilters reads the contains text back.
core::ProtoSearchText searchText(const std::string& contains) {
    core::ProtoSearchText text;
    text.set_raw_query(contains);
    text.set_contains_text(contains);
    return text;
}

// Leaves the operator unset, which lets a test check that the sources pass a filter on without
// adding one.
communicator::ProtoFilter filter(int fieldId, const std::string& key, const std::string& value) {
    communicator::ProtoFilter f;
    f.set_field_id(fieldId);
    f.set_field_searchkey_label(key);
    f.set_value(value);
    return f;
}

// Keeps the order of the entries, so comparing with a list of keys checks the order of the hits as
// well as their identity.
QStringList keysOf(const QList<ResultEntry>& entries) {
    QStringList keys;
    for (const ResultEntry& e : entries)
        keys.append(e->key());
    return keys;
}

// Builds the keys expected for documents, in the order of the ids. A link has the same form of key
// with its own id, not that of its target: link 13 is "normal:documents:13".
QStringList documentKeys(const QList<int>& ids) {
    QStringList keys;
    for (int id : ids)
        keys.append(QStringLiteral("normal:documents:%1").arg(id));
    return keys;
}

// A tenant's document tree and documents as the server would answer them:
// the folder list of every folder stream and, for a read by ids, the
// documents among those ids it knows.
struct DocumentServer {
    // One document known to the server. An origId makes it a link to that document, except when it
    // names the document itself, as with id 20 in documentSearchKeepsWhatTheUserMayRead.
    struct Doc {
        int id;
        int folderId;
        int tenantId;
        std::optional<int> origId = std::nullopt;
    };

    // Sets up two kinds of answer: a fixed stream for the folders and a computed one for reads by
    // ids. A test may replace the folder stream later with another reply for the same action, as
    // documentSearchFailures does.
    explicit DocumentServer(TestGateway& gateway) {
        // 1 and 2 are the readable tree; 3 is a root the user may not
        // read; 4 hangs below 1 but belongs to another tenant.
        std::vector<ProtoQuery> folders;
        // Each row is id, parent, tenant and right. A parent of 0 means a root, and its folder is
        // then sent without any parent id instead of with 0. Folder 2 is thus reached by way of
        // root 1.
        for (auto [id, parent, tenant, right] : std::vector<std::array<int, 4>>{
                 {1, 0, kTenant, 1}, {2, 1, kTenant, 1}, {3, 0, kTenant, -1}, {4, 1, 2, 1}}) {
            document::ProtoDocumentFolder folder;
            folder.set_id(id);
            folder.set_name("Ordner " + std::to_string(id));
            if (parent)
                folder.set_parent_id(parent);
            folder.set_tenant_id(tenant);
            folder.set_right(right);
            folders.push_back(packed(folder));
        }
        gateway.reply(communicator::DOC_QUERY_STREAM_FOLDERS_BY_TENANT, Reply::stream(std::move(folders)));
        gateway.setResponder([this](const RecordedRequest& request) -> std::optional<Reply> {
            // Only reads by ids are computed here. Returning nullopt leaves other actions to the
            // replies the tests have scripted, such as the pages of candidates.
            if (request.action() != communicator::DOC_QUERY_DOCUMENTS_BY_IDS)
                return std::nullopt;
            document::ProtoDocumentsByIdsRequest ids;
            // unpackInto returns something that tests true when unpacking failed, so this branch
            // is the error path. The tests check for success with a leading "!" for the same
            // reason.
            if (wire::unpackInto(request.query->data(), ids))
                return Reply::errorEnvelope(communicator::VALIDATION_FAILED, "bad request");
            document::ProtoDocumentsByIdsResponse response;
            for (int id : ids.document_ids()) {
                // An id that is not in the map is left out of the response without an error, so
                // the client must cope with fewer documents than it asked for.
                const auto found = docs.find(id);
                if (found == docs.end())
                    continue;
                document::ProtoDocument* d = response.add_documents();
                d->set_id(id);
                d->set_name("Dokument " + std::to_string(id));
                d->set_folder_id(found->second.folderId);
                d->set_document_tenant_id(found->second.tenantId);
                // The field is set just for documents that have an origin, so ordinary documents
                // arrive without it.
                if (found->second.origId)
                    d->set_orig_id(*found->second.origId);
            }
            return Reply::answer(packed(response));
        });
    }

    // Set before any call: the responder reads it on gRPC's threads.
    void add(const Doc& doc) { docs[doc.id] = doc; }
    // Puts the documents into folder 2 with the searching tenant and no origin. They pass the
    // tenant check and the folder check and need no read of link targets.
    void addReadable(const QList<int>& ids) {
        for (int id : ids)
            add({id, 2, kTenant});
    }

    // Keyed by document id, so adding an id a second time replaces the first entry.
    std::map<int, Doc> docs;
};

// The sources the three modules register, as the scope would make them.
SearchSources moduleSources(DocumentFixture& f) {
    SearchSources sources;
    sources[SearchCategory::persons] = std::make_unique<MemberSearchSource>(f.client.gateway);
    sources[SearchCategory::events] = std::make_unique<EventSearchSource>(f.client.gateway);
    // The document source also gets the fixture's repository, unlike the other two, which work
    // from the gateway alone.
    sources[SearchCategory::documents] =
        std::make_unique<DocumentSearchSource>(f.client.gateway, *f.repository);
    return sources;
}

// Gives a test its own gateway and a search repository built on it, so replies and recorded
// requests do not carry over between fixtures.
struct SearchFixture {
    SearchFixture()
        : search(moduleSources(f), [] { return AppLocalizations::german().searchLoadFailedHint(); }) {}

    // Starts a quick search as a tenant with every module and waits for its result, so a test can
    // use it like a plain call. Tests that must look at open requests while the search runs call
    // fetchQuickSearch themselves instead.
    Hits quick(std::optional<SearchCategory> category, int limit = 10,
               QList<communicator::ProtoFilter> filters = {}) {
        return f.await<Hits>([&](QObject* c, Callback<Hits> d) {
            search.fetchQuickSearch(kTenant, limit, searchText("anna"), filters, category, kEveryCategory, c,
                                    d);
        });
    }

    // Counts the requests recorded for one action since the fixture was made, not since the last
    // search. Tests that search repeatedly with one fixture have to allow for the earlier
    // requests.
    std::size_t count(int action) const { return f.requestsOf(action).size(); }

    // One hit of each category, each search held at the server until the
    // test releases it.
    void holdOneHitEach(DocumentServer& server) {
        // Document 30 must be known to the server, or the document search would drop its one
        // candidate and return no hit.
        server.addReadable({30});
        f.gateway.reply(communicator::MEM_QUERY_STREAM_SEARCH_RESULTS,
                        Reply::stream({personEnvelope(1, "Anna", "Muster")}).held());
        f.gateway.reply(communicator::EVT_QUERY_STREAM_SEARCH_RESULTS,
                        Reply::stream({appointmentEnvelope(2, "Probe")}).held());
        f.gateway.reply(communicator::DOC_QUERY_STREAM_SEARCH_RESULTS, candidatePage({30}).held());
    }

    // Has to stay above search: members are initialised in the order of their declaration, and the
    // constructor builds the sources for search from this fixture.
    DocumentFixture f{false};
    SearchRepository search;
};

} // namespace

// Each test function makes its own fixtures, so the functions do not depend on the order in which
// they run. Within a function the order does count, because a new reply for an action takes the
// place of the one before it.
class TestSearchRepository : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs the function of the same name without "_data" once for each row. Persons and
    // events share one test because both send the same form of request; only action and payload
    // differ.
    void personAndEventSearchesSendTheirPageAndFilters_data() {
        QTest::addColumn<SearchCategory>("category");
        QTest::addColumn<int>("action");
        QTest::newRow("persons") << SearchCategory::persons
                                 << int(communicator::MEM_QUERY_STREAM_SEARCH_RESULTS);
        QTest::newRow("events") << SearchCategory::events
                                << int(communicator::EVT_QUERY_STREAM_SEARCH_RESULTS);
    }

    void personAndEventSearchesSendTheirPageAndFilters() {
        QFETCH(SearchCategory, category);
        QFETCH(int, action);
        SearchFixture s;
        const bool persons = category == SearchCategory::persons;
        const auto hit = [&](int id) {
            return persons ? personEnvelope(id, "Anna", "Muster") : appointmentEnvelope(id, "Probe");
        };
        s.f.gateway.reply(action, Reply::stream({hit(4), hit(9)}));

        // The limit of 7 must reach the server as the page size. Two hits come back, fewer than
        // the limit, and still just one request is expected. The two filters are given out of
        // field order, so the checks below also show that their order is kept.
        const Hits found = s.quick(category, 7, {filter(3, "ort", "Bern"), filter(1, "name", "Anna Maria")});
        QVERIFY(found.isSuccess());
        const QString prefix = persons ? QStringLiteral("persons:") : QStringLiteral("events:");
        QCOMPARE(keysOf(*found.data()), (QStringList{prefix + "4", prefix + "9"}));
        QCOMPARE(found.data()->at(0)->name(),
                 persons ? QStringLiteral("Anna Muster") : QStringLiteral("Probe"));

        const auto sent = s.f.requestsOf(action);
        QCOMPARE(sent.size(), std::size_t(1));
        const ProtoQuery& query = *sent[0].query;
        QCOMPARE(query.page_number(), 1);
        QCOMPARE(query.page_size(), 7);
        // A search carries no id in the envelope. The history requests do:
        // historyOverAllCategories expects the user's id there.
        QVERIFY(!query.has_get_id());
        QCOMPARE(query.filters_size(), 2);
        QCOMPARE(query.filters(0).field_searchkey_label(), "ort");
        QCOMPARE(query.filters(1).value(), "Anna Maria");
        // The trailing underscore belongs to the accessor protobuf generates, as operator is a C++
        // keyword.
        QVERIFY(!query.filters(0).has_operator_());
        core::ProtoSearchText text;
        QVERIFY(!wire::unpackInto(query.data(), text));
        QCOMPARE(text.contains_text(), "anna");

        // An error after two hits is a failure, not a short list.
        s.f.gateway.reply(action, Reply::stream({hit(4), hit(9), errorEnvelope("Suche nicht verfügbar")}));
        const Hits failed = s.quick(category);
        QVERIFY(failed.isFailure());
        QVERIFY(!failed.data());
        QCOMPARE(errorText(failed), QStringLiteral("Suche nicht verfügbar"));

        // A broken transport fails with the hint, logged.
        LogRecorder log;
        s.f.gateway.reply(action, Reply::failure(grpc::StatusCode::INTERNAL, "kaputt"));
        const Hits broken = s.quick(category);
        QVERIFY(broken.isFailure());
        QCOMPARE(errorText(broken), kHint);
        QCOMPARE(log.count(LogLevel::error, persons ? QStringLiteral("Exception in _fetchMemberSearch")
                                                    : QStringLiteral("Exception in _fetchEventSearch")),
                 1);
    }

    // One page of candidates against a small tree: what is kept and why.
    void documentSearchKeepsWhatTheUserMayRead() {
        SearchFixture s;
        DocumentServer server(s.f.gateway);
        server.add({10, 2, kTenant});
        server.add({11, 3, kTenant});     // root the user may not read
        server.add({12, 2, 2});           // another tenant, in a reachable folder
        server.add({19, 4, 2});           // folder of another tenant below a readable one
        server.add({13, 2, kTenant, 10}); // good link
        server.add({14, 2, kTenant, 99}); // target missing
        server.add({15, 2, kTenant, 12}); // target foreign
        server.add({16, 2, kTenant, 11}); // target outside the tree
        server.add({17, 2, kTenant, 13}); // link to a link
        server.add({20, 1, kTenant, 20}); // its own origin: no link
        // 18 the server does not return.
        s.f.gateway.replyOnce(communicator::DOC_QUERY_STREAM_SEARCH_RESULTS,
                              candidatePage({0, 10, 11, 12, 19, 13, 14, 15, 16, 17, 18, 20, 10}));
        LogRecorder log;
        // The limit of 10 is not reached, and the page of 13 candidates is not a full one, so the
        // search ends after a single page.
        const Hits found = s.quick(SearchCategory::documents, 10, {filter(2, "typ", "pdf")});
        QVERIFY(found.isSuccess());
        // Ids 0 and 18 yield no document and the second 10 yields no second hit. 11, 12 and 19
        // fail on tenant or folder, and the links 14 to 17 fail on their targets. A link to
        // another link is dropped even when that link is itself a hit: 17 points to 13. Document
        // 20 names itself as origin and counts as an ordinary document.
        QCOMPARE(keysOf(*found.data()), documentKeys({10, 13, 20}));
        // The link is listed as itself.
        const auto* link = static_cast<const ResultDocumentModel*>(found.data()->at(1).get());
        QCOMPARE(link->model().origId.value(), 10);

        const auto pages = s.f.requestsOf(communicator::DOC_QUERY_STREAM_SEARCH_RESULTS);
        QCOMPARE(pages.size(), std::size_t(1));
        QCOMPARE(pages[0].query->page_number(), 1);
        // Not the caller's limit of 10: candidates can still be dropped after the page has
        // arrived, so the page size does not depend on how many hits are wanted.
        QCOMPARE(pages[0].query->page_size(), 100);
        QCOMPARE(pages[0].query->filters(0).value(), "pdf");
        // One read of the candidates, one of the link targets.
        const auto reads = s.f.requestsOf(communicator::DOC_QUERY_DOCUMENTS_BY_IDS);
        QCOMPARE(reads.size(), std::size_t(2));
        document::ProtoDocumentsByIdsRequest targets;
        QVERIFY(!wire::unpackInto(reads[1].query->data(), targets));
        // Compared as a set, so the order of the ids is left open. These are the origins of 13 to
        // 17. Documents 10 to 13 are asked for again although the first read returned them, while
        // 20 is missing because it is no link.
        QCOMPARE(QSet<int>(targets.document_ids().begin(), targets.document_ids().end()),
                 (QSet<int>{10, 99, 12, 11, 13}));

        // Picks out the entries of the document search by their source, so that log lines from
        // elsewhere do not disturb the count.
        QList<DebugLogEntry> batch;
        for (const DebugLogEntry& e : log.entries) {
            if (e.source == QStringLiteral("SearchRepository/documentSearch"))
                batch.append(e);
        }
        // The 13 candidates include the 0, the unknown 18 and the repeated 10, which leaves 10
        // documents read. Of these, 3 fall to the folder check and 4 are links without a usable
        // target, leaving the 3 hits. The 2 of another tenant, 12 and 19, are already among those
        // 3 and must not be subtracted again.
        QCOMPARE(batch.size(), 1);
        QCOMPARE(batch[0].message, QStringLiteral("Document search batch 1: candidates=13, readable=10, "
                                                  "wrongTenant=2, outsideFolderTree=3, unreadableLinks=4"));
        QCOMPARE(batch[0].sourceType, LogSourceType::service);
    }

    // Covers when the search asks for another page and when it stops: on reaching the limit, or on
    // a page of fewer than 100 candidates. What counts for a full page is the candidates received,
    // not the hits kept.
    void documentSearchPages() {
        struct Case {
            const char* name;
            int limit;
            QList<QList<int>> pages; // the script; a page not scripted is empty
            QList<int> readable;
            QList<int> hits;
            int pagesAsked;
        };
        // In the third case page 1 holds 10 and 99 unknown ids, 100 in all, so page 2 follows;
        // there 10 is a repeat and 20 is new, giving two hits. In the last case page 1 has 99 ids,
        // so page 2 is not asked for and 20 is not found, though it is readable.
        const QList<Case> cases{
            {"limit 0 stops at 20",
             0,
             {range(1000, 100), range(2000, 100)},
             range(1000, 100) + range(2000, 100),
             range(1000, 20),
             1},
            {"limit reached mid-page", 2, {{10, 11, 12}}, {10, 11, 12}, {10, 11}, 1},
            {"one id on two pages is one hit",
             10,
             {QList<int>{10} + range(3000, 99), {10, 20}},
             {10, 20},
             {10, 20},
             2},
            {"a full page leads on though nothing was kept", 10, {range(3000, 100), {20}}, {20}, {20}, 2},
            {"99 candidates end the search", 10, {range(3000, 99), {20}}, {20}, {}, 1},
        };
        for (const Case& c : cases) {
            // A new fixture for each case, so that the request counts below start from zero and no
            // unused page is left over from the case before.
            SearchFixture s;
            DocumentServer server(s.f.gateway);
            server.addReadable(c.readable);
            for (const QList<int>& page : c.pages)
                s.f.gateway.replyOnce(communicator::DOC_QUERY_STREAM_SEARCH_RESULTS, candidatePage(page));
            const Hits found = s.quick(SearchCategory::documents, c.limit);
            QVERIFY2(found.isSuccess(), c.name);
            QVERIFY2(keysOf(*found.data()) == documentKeys(c.hits), c.name);
            const auto asked = s.f.requestsOf(communicator::DOC_QUERY_STREAM_SEARCH_RESULTS);
            // Must hold before the loop below, which indexes the recorded requests up to
            // pagesAsked.
            QVERIFY2(int(asked.size()) == c.pagesAsked, c.name);
            for (int p = 0; p < c.pagesAsked; ++p)
                QVERIFY2(asked[p].query->page_number() == p + 1, c.name);
            // Folders once per search; the candidates at most one read per
            // page (no links here, so no read of targets).
            QVERIFY2(s.count(communicator::DOC_QUERY_STREAM_FOLDERS_BY_TENANT) == 1, c.name);
            QVERIFY2(int(s.count(communicator::DOC_QUERY_DOCUMENTS_BY_IDS)) == c.pagesAsked, c.name);
        }
    }

    void documentSearchFailures() {
        SearchFixture s;
        DocumentServer server(s.f.gateway);
        LogRecorder log;

        // 100 full pages without a readable candidate: no page 101.
        s.f.gateway.reply(communicator::DOC_QUERY_STREAM_SEARCH_RESULTS, candidatePage(range(5000, 100)));
        // The reply stays in place for later requests, so page after page comes back full with the
        // same 100 unknown ids. Running into the page limit is reported as a failure, not as an
        // empty success, and the folders are still read just once.
        const Hits exhausted = s.quick(SearchCategory::documents);
        QVERIFY(exhausted.isFailure());
        QCOMPARE(errorText(exhausted), kHint);
        const auto pages = s.f.requestsOf(communicator::DOC_QUERY_STREAM_SEARCH_RESULTS);
        QCOMPARE(pages.size(), std::size_t(100));
        QCOMPARE(pages.back().query->page_number(), 100);
        QCOMPARE(s.count(communicator::DOC_QUERY_STREAM_FOLDERS_BY_TENANT), std::size_t(1));
        QCOMPARE(log.count(LogLevel::error, QStringLiteral("Exception in _fetchDocumentSearch")), 1);

        // The server's error of the search, of the folders: their message.
        s.f.gateway.reply(communicator::DOC_QUERY_STREAM_SEARCH_RESULTS,
                          Reply::stream({candidate(1), errorEnvelope("Index belegt")}));
        QCOMPARE(errorText(s.quick(SearchCategory::documents)), QStringLiteral("Index belegt"));
        // Puts a good page back in place of the failing one, so that the folder stream is the only
        // thing left that can fail.
        s.f.gateway.reply(communicator::DOC_QUERY_STREAM_SEARCH_RESULTS, candidatePage({1}));
        s.f.gateway.reply(communicator::DOC_QUERY_STREAM_FOLDERS_BY_TENANT,
                          Reply::stream({errorEnvelope("Ordner gesperrt")}));
        QCOMPARE(errorText(s.quick(SearchCategory::documents)), QStringLiteral("Ordner gesperrt"));
    }

    void overAllCategoriesQuickSearchAsksAtOnce() {
        SearchFixture s;
        DocumentServer server(s.f.gateway);
        s.holdOneHitEach(server);

        // The optional stays empty until the callback has run, which tells "no answer yet" from an
        // empty result. The callback owns a share of it, so the value remains valid for a late
        // answer even after a failed check has left the function.
        auto result = std::make_shared<std::optional<Hits>>();
        QObject context;
        s.search.fetchQuickSearch(kTenant, 10, searchText("a"), {}, std::nullopt, kEveryCategory, &context,
                                  [result](Hits h) { *result = std::move(h); });
        // Three streams open at the server at once.
        QVERIFY(s.f.gateway.waitForHeld(3));
        QCOMPARE(s.f.gateway.openCalls(), 3);
        // Released in the reverse of the expected order. The hits must still come as persons,
        // events, documents, so their order follows the category and not the arrival of the
        // answers.
        s.f.gateway.releaseHeld(communicator::DOC_QUERY_STREAM_SEARCH_RESULTS);
        s.f.gateway.releaseHeld(communicator::EVT_QUERY_STREAM_SEARCH_RESULTS);
        s.f.gateway.releaseHeld(communicator::MEM_QUERY_STREAM_SEARCH_RESULTS);
        QTRY_VERIFY(result->has_value());
        QVERIFY((*result)->isSuccess());
        QCOMPARE(keysOf(*(*result)->data()), (QStringList{"persons:1", "events:2", "normal:documents:30"}));

        // One failing part fails the whole.
        s.f.gateway.reply(communicator::MEM_QUERY_STREAM_SEARCH_RESULTS,
                          Reply::stream({personEnvelope(1, "Anna", "Muster")}));
        s.f.gateway.reply(communicator::EVT_QUERY_STREAM_SEARCH_RESULTS,
                          Reply::stream({errorEnvelope("Kalender weg")}));
        s.f.gateway.reply(communicator::DOC_QUERY_STREAM_SEARCH_RESULTS, candidatePage({30}));
        const Hits failed = s.quick(SearchCategory::all);
        QVERIFY(failed.isFailure());
        QCOMPARE(errorText(failed), QStringLiteral("Kalender weg"));
    }

    // Unlike the quick search, a complete search opens the next stream only after the one before
    // it has been answered. The loop steps through the three by releasing one at a time.
    void completeSearchAsksInTurn() {
        SearchFixture s;
        DocumentServer server(s.f.gateway);
        s.holdOneHitEach(server);

        auto result = std::make_shared<std::optional<Complete>>();
        QObject context;
        s.search.fetchCompleteSearch(kTenant, searchText("a"), {}, SearchCategory::all, kEveryCategory,
                                     &context, [result](Complete c) { *result = std::move(c); });
        for (int action : {int(communicator::MEM_QUERY_STREAM_SEARCH_RESULTS),
                           int(communicator::EVT_QUERY_STREAM_SEARCH_RESULTS),
                           int(communicator::DOC_QUERY_STREAM_SEARCH_RESULTS)}) {
            QVERIFY(s.f.gateway.waitForHeld(1));
            // Only the search in turn is open.
            QCOMPARE(s.f.gateway.heldCount(), 1);
            // The newest request must be the search whose turn it is. For documents this also
            // shows that no folder or document read has followed the page request while the page
            // is still held.
            QCOMPARE(s.f.gateway.requests().back().action(), action);
            QCOMPARE(s.f.requestsOf(action).back().query->page_size(), action == 126 ? 100 : 50);
            QCOMPARE(s.f.gateway.releaseHeld(action), 1);
            // Waits for the next search to arrive at the gateway before the loop goes on.
            // QTRY_COMPARE keeps the event loop running meanwhile. After the documents no further
            // search comes, so there is nothing to wait for.
            if (action != int(communicator::DOC_QUERY_STREAM_SEARCH_RESULTS))
                QTRY_COMPARE(s.f.gateway.heldCount(), 1);
        }
        QTRY_VERIFY(result->has_value());
        QVERIFY((*result)->isSuccess());
        const SearchResultsByCategory& byCategory = *(*result)->data();
        QCOMPARE(byCategory.size(), std::size_t(3));
        QCOMPARE(keysOf(byCategory.at(SearchCategory::persons)), QStringList{"persons:1"});
        QCOMPARE(keysOf(byCategory.at(SearchCategory::events)), QStringList{"events:2"});
        QCOMPARE(keysOf(byCategory.at(SearchCategory::documents)), QStringList{"normal:documents:30"});

        // A single category gives a map of that one.
        s.f.gateway.reply(communicator::EVT_QUERY_STREAM_SEARCH_RESULTS,
                          Reply::stream({appointmentEnvelope(2, "Probe")}));
        const Complete events = s.f.await<Complete>([&](QObject* c, Callback<Complete> d) {
            s.search.fetchCompleteSearch(kTenant, searchText("a"), {}, SearchCategory::events, kEveryCategory,
                                         c, d);
        });
        QCOMPARE(events.data()->size(), std::size_t(1));
        QVERIFY(events.data()->contains(SearchCategory::events));
    }

    // The devserver's sample answers the searches as the client asks them:
    // the document search lists the sample document and its link, never
    // the document of another tenant filed in the same folder.
    void sampleDataAnswersEverySearch() {
        SearchFixture s;
        devserver::RecordStore store;
        QTemporaryDir files;
        devserver::FileTransfers transfers(store, files.path());
        devserver::installMemberSample(store, transfers, {});
        devserver::installEventSample(store, transfers, {});
        devserver::installDocumentSample(store, transfers, {});
        // Comes after the samples have been installed and takes the place of scripted replies:
        // from here on the store answers this fixture's requests.
        store.serve(s.f.gateway);

        const Hits documents = s.f.await<Hits>([&](QObject* c, Callback<Hits> d) {
            s.search.fetchQuickSearch(kTenant, 10, searchText("gemeindebrief"), {}, SearchCategory::documents,
                                      kEveryCategory, c, d);
        });
        QVERIFY(documents.isSuccess());
        QStringList names;
        for (const ResultEntry& e : *documents.data())
            names.append(e->name());
        QCOMPARE(names, (QStringList{"Gemeindebrief", QStringLiteral("Gemeindebrief (Verknüpfung)")}));

        // Over all categories: every part answers; persons and appointments
        // are found by a word of their own.
        const Complete all = s.f.await<Complete>([&](QObject* c, Callback<Complete> d) {
            s.search.fetchCompleteSearch(kTenant, searchText(""), {}, std::nullopt, kEveryCategory, c, d);
        });
        QVERIFY(all.isSuccess());
        const QList<ResultEntry> persons = all.data()->at(SearchCategory::persons);
        const QList<ResultEntry> events = all.data()->at(SearchCategory::events);
        QCOMPARE(persons.size(), 50);
        QVERIFY(!events.isEmpty());
        QVERIFY(!all.data()->at(SearchCategory::documents).isEmpty());
        // Takes the last word of a name that was just listed, "Muster" in the case of "Anna
        // Muster". The search by that word must therefore find at least this person, whatever
        // names the sample holds.
        const QString surname = persons.first()->name().section(u' ', -1);
        const Hits byName = s.f.await<Hits>([&](QObject* c, Callback<Hits> d) {
            s.search.fetchQuickSearch(kTenant, 100, searchText(""),
                                      {filter(1, "name", surname.toStdString())}, SearchCategory::persons,
                                      kEveryCategory, c, d);
        });
        QVERIFY(byName.isSuccess());
        QVERIFY(!byName.data()->isEmpty());
        for (const ResultEntry& e : *byName.data())
            QVERIFY2(e->name().contains(surname, Qt::CaseInsensitive), qPrintable(e->name()));

        const auto history = s.f.await<QList<ResultEntry>>([&](QObject* c, Callback<QList<ResultEntry>> d) {
            s.search.fetchHistory(kTenant, 1001, std::nullopt, kEveryCategory, c, d);
        });
        QCOMPARE(history.size(), 9);
    }

    // The history has no failure state: its result is a plain list. A category whose stream fails
    // is left out and the others are still returned, whereas a quick search over all categories
    // fails as a whole.
    void historyOverAllCategories() {
        SearchFixture s;
        LogRecorder log;
        s.f.gateway.reply(communicator::MEM_QUERY_STREAM_SEARCH_HISTORY,
                          Reply::stream({personEnvelope(1, "Anna", "Muster")}).held());
        s.f.gateway.reply(communicator::EVT_QUERY_STREAM_SEARCH_HISTORY,
                          Reply::stream({appointmentEnvelope(2, "Probe"), errorEnvelope("weg")}).held());
        // A history document is listed unchecked: no folders, no reads.
        s.f.gateway.reply(communicator::DOC_QUERY_STREAM_SEARCH_HISTORY, candidatePage({77}).held());

        auto result = std::make_shared<std::optional<QList<ResultEntry>>>();
        QObject context;
        s.search.fetchHistory(kTenant, 42, std::nullopt, kEveryCategory, &context,
                              [result](QList<ResultEntry> e) { *result = std::move(e); });
        QVERIFY(s.f.gateway.waitForHeld(3));
        s.f.gateway.releaseHeld();
        QTRY_VERIFY(result->has_value());
        // The event stream sends one good appointment before its error, and even that one is
        // missing here: a category that fails part of the way contributes nothing.
        QCOMPARE(keysOf(**result), (QStringList{"persons:1", "normal:documents:77"}));
        for (int action : {308, 254, 127}) {
            // History requests carry the user's id and a payload but neither page nor filters, the
            // opposite of what the searches send.
            const ProtoQuery q = *s.f.requestsOf(action).at(0).query;
            QCOMPARE(q.get_id(), 42);
            QVERIFY(!q.has_page_number() && !q.has_page_size() && q.filters_size() == 0);
            QVERIFY(q.has_data());
        }
        QCOMPARE(s.count(communicator::DOC_QUERY_STREAM_FOLDERS_BY_TENANT), std::size_t(0));
        QCOMPARE(s.count(communicator::DOC_QUERY_DOCUMENTS_BY_IDS), std::size_t(0));

        s.f.gateway.reply(communicator::DOC_QUERY_STREAM_SEARCH_HISTORY,
                          Reply::failure(grpc::StatusCode::INTERNAL, "kaputt"));
        // With a single category that fails, the result is an empty list. The log entry is what
        // tells it from a history without entries.
        const auto none = s.f.await<QList<ResultEntry>>([&](QObject* c, Callback<QList<ResultEntry>> d) {
            s.search.fetchHistory(kTenant, 42, SearchCategory::documents, kEveryCategory, c, d);
        });
        QVERIFY(none.isEmpty());
        QCOMPARE(log.count(LogLevel::error, QStringLiteral("Exception in _fetchDocumentHistory")), 1);
    }

    // A tenant without some module: neither its searches nor its history
    // are asked for, over all categories nor for its own; the others' are.
    void asksOnlyTheTenantsModules_data() {
        QTest::addColumn<QString>("call");
        QTest::addColumn<SearchCategory>("category");
        QTest::addColumn<QList<SearchCategory>>("tenantHas");
        QTest::addColumn<QList<SearchCategory>>("asked");
        const QList<SearchCategory> noEvents{SearchCategory::persons, SearchCategory::documents};
        // Three calls with four rows each make twelve runs. The name of the call goes into the
        // row's name, because Qt Test identifies a run by it.
        for (const char* call : {"history", "quick", "complete"}) {
            const auto row = [&](const char* name) -> QTestData& {
                return QTest::addRow("%s, %s", call, name);
            };
            row("all, no events") << QString::fromLatin1(call) << SearchCategory::all << noEvents << noEvents;
            // A category the tenant lacks is not an error: nothing is asked for and the call still
            // succeeds, with an empty result.
            row("events, no events") << QString::fromLatin1(call) << SearchCategory::events << noEvents
                                     << QList<SearchCategory>{};
            row("persons, no events") << QString::fromLatin1(call) << SearchCategory::persons << noEvents
                                      << QList<SearchCategory>{SearchCategory::persons};
            row("all, none") << QString::fromLatin1(call) << SearchCategory::all << QList<SearchCategory>{}
                             << QList<SearchCategory>{};
        }
    }
    void asksOnlyTheTenantsModules() {
        QFETCH(QString, call);
        QFETCH(SearchCategory, category);
        QFETCH(QList<SearchCategory>, tenantHas);
        QFETCH(QList<SearchCategory>, asked);
        SearchFixture s;
        DocumentServer server(s.f.gateway);
        const bool history = call == u"history";
        // History and search use different actions for the same category. Choosing the map here
        // lets the replies and the final count be written once for all three calls.
        const std::map<SearchCategory, int> actions =
            history ? std::map<SearchCategory, int>{{SearchCategory::persons,
                                                     communicator::MEM_QUERY_STREAM_SEARCH_HISTORY},
                                                    {SearchCategory::events,
                                                     communicator::EVT_QUERY_STREAM_SEARCH_HISTORY},
                                                    {SearchCategory::documents,
                                                     communicator::DOC_QUERY_STREAM_SEARCH_HISTORY}}
                    : std::map<SearchCategory, int>{
                          {SearchCategory::persons, communicator::MEM_QUERY_STREAM_SEARCH_RESULTS},
                          {SearchCategory::events, communicator::EVT_QUERY_STREAM_SEARCH_RESULTS},
                          {SearchCategory::documents, communicator::DOC_QUERY_STREAM_SEARCH_RESULTS}};
        s.f.gateway.reply(actions.at(SearchCategory::persons),
                          Reply::stream({personEnvelope(1, "Anna", "Muster")}));
        s.f.gateway.reply(actions.at(SearchCategory::events),
                          Reply::stream({appointmentEnvelope(2, "Probe")}));
        s.f.gateway.reply(actions.at(SearchCategory::documents), candidatePage({77}));
        if (history) {
            const auto recent =
                s.f.await<QList<ResultEntry>>([&](QObject* c, Callback<QList<ResultEntry>> d) {
                    s.search.fetchHistory(kTenant, 42, category, tenantHas, c, d);
                });
            // One entry per category asked. This holds for documents too although the server does
            // not know 77, since a history document is listed unchecked.
            QCOMPARE(recent.size(), asked.size());
        } else if (call == u"quick") {
            const Hits hits = s.f.await<Hits>([&](QObject* c, Callback<Hits> d) {
                s.search.fetchQuickSearch(kTenant, 10, searchText("a"), {}, category, tenantHas, c, d);
            });
            // The number of hits is not compared here: a search does check document 77, which the
            // server does not know, so the document part stays empty.
            QVERIFY(hits.isSuccess());
        } else {
            const Complete complete = s.f.await<Complete>([&](QObject* c, Callback<Complete> d) {
                s.search.fetchCompleteSearch(kTenant, searchText("a"), {}, category, tenantHas, c, d);
            });
            QVERIFY(complete.isSuccess());
            // Counts categories, not hits. A category that was asked has its entry in the map even
            // if its list is empty, as for the documents here, and one the tenant lacks has no
            // entry at all.
            QCOMPARE(complete.data()->size(), std::size_t(asked.size()));
        }
        // Checks both directions: a category in asked must have led to exactly one request, and
        // any other to none.
        for (const auto& [each, action] : actions)
            QVERIFY2(s.count(action) == std::size_t(asked.contains(each) ? 1 : 0),
                     qPrintable(u"asked for %1: %2"_qs.arg(int(each)).arg(s.count(action))));
    }
};

ORV_TEST_GUILESS_MAIN(TestSearchRepository)

} // namespace tst_search_repository

#include "tst_search_repository.moc"
