/*
 * Runs the search repository against sample data for persons, events and documents, with a
 * different set of category sources registered each time, and checks that hits, map keys, history
 * and recorded requests all agree with that set. A host struct builds the session, hands its scope
 * to the caller's registrations and connects the sample store to the session's gateway. Its helper
 * methods wait for the repository's callbacks and return the values, so the tests read in a
 * straight line. Request counts come from the gateway's log and cover the host's whole life, so
 * they are compared after the searches have run.
 */
#include <algorithm>
#include <set>

#include <QtTest>

#include "core/auth/token_source_provider.h"
#include "devserver/file_transfers.h"
#include "devserver/record_store.h"
#include "devserver/sample/sample.h"
#include "features/search/data/search_repository.h"
#include "features/search/data/search_source_registry.h"
#include "modules/document/data/document_search_source.h"
#include "modules/event/data/event_search_source.h"
#include "modules/member/data/member_search_source.h"
#include "support/auth_fixture.h"
#include "support/fixed_token_source.h"
#include "support/session_fixture.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_search_sources {
using Hits = RepoResult<QList<ResultEntry>>;
using Complete = RepoResult<SearchResultsByCategory>;
using Categories = QList<SearchCategory>;

namespace {

constexpr int kTenant = 1;
constexpr int kSampleUser = 1001;
// Passed as the searchable categories with each call, whatever is registered. A category missing
// from a result is therefore missing for want of a source, not because the call left it out.
const Categories kSearchable{SearchCategory::persons, SearchCategory::events, SearchCategory::documents};

// Each category with the calls its source makes and the registration its
// module's registration step runs.
struct ModuleSource {
    SearchCategory category;
    int searchAction;
    int historyAction;
    void (*add)(AppScope&);
};

// One row for each category in kSearchable. A category added there needs a row here too, or
// sourceOf ends the run.
const ModuleSource kModuleSources[] = {
    {SearchCategory::persons, communicator::MEM_QUERY_STREAM_SEARCH_RESULTS,
     communicator::MEM_QUERY_STREAM_SEARCH_HISTORY, &addMemberSearchSource},
    {SearchCategory::events, communicator::EVT_QUERY_STREAM_SEARCH_RESULTS,
     communicator::EVT_QUERY_STREAM_SEARCH_HISTORY, &addEventSearchSource},
    {SearchCategory::documents, communicator::DOC_QUERY_STREAM_SEARCH_RESULTS,
     communicator::DOC_QUERY_STREAM_SEARCH_HISTORY, &addDocumentSearchSource}};

// Returns a reference into the static table, so it stays valid for the whole run.
const ModuleSource& sourceOf(SearchCategory category) {
    for (const ModuleSource& source : kModuleSources) {
        if (source.category == category)
            return source;
    }
    // qFatal does not return, which is why no value follows the loop.
    qFatal("no module searches this category");
}

// The categories of the entries, each once, in ascending order.
Categories categoriesOf(const QList<ResultEntry>& entries) {
    // The set drops repeats and sorts in one go: hits of events, persons, events leave two
    // categories, in enum order.
    std::set<SearchCategory> categories;
    for (const ResultEntry& e : entries)
        categories.insert(e->category());
    return Categories(categories.begin(), categories.end());
}

// Takes a copy, so the caller's list keeps the order in which it registers.
Categories sorted(Categories categories) {
    std::sort(categories.begin(), categories.end());
    return categories;
}

core::ProtoSearchText anyText() {
    core::ProtoSearchText text;
    text.set_raw_query("");
    return text;
}

// A scope whose configure step runs the given registrations, against the
// devserver's sample of the three modules.
struct SourcesLife {
    // The registrations are moved into the configure function, so they live as long as that
    // function does and not just as long as the constructor's argument.
    explicit SourcesLife(std::function<void(AppScope&)> registrations)
        : life([registrations = std::move(registrations)](AppScope& scope) {
              scope.overrideWith(tokenSourceProvider, [](AppScope&) -> std::unique_ptr<TokenSource> {
                  return std::make_unique<FixedTokenSource>();
              });
              registrations(scope);
          }) {
        // All three samples go in whatever is registered. An empty result then means that no
        // source asked, not that there was nothing to find.
        devserver::installMemberSample(store, transfers, {});
        devserver::installEventSample(store, transfers, {});
        devserver::installDocumentSample(store, transfers, {});
        // Comes last, when the store already holds the samples.
        store.serve(life.gateway);
    }

    SearchRepository& search() { return life.scope().read(searchRepositoryProvider); }

    // One completion, later than the call, whether a source answers or
    // none is there.
    template <class T> T await(const std::function<void(QObject*, Callback<T>)>& call) {
        // The call is given a context object and a callback; the value that reaches the callback
        // is what this returns.
        return awaitOne<T>(call, 60000);
    }

    Hits quick(std::optional<SearchCategory> category) {
        // The lambda captures by reference, which relies on the call being made before this method
        // returns.
        return await<Hits>([&](QObject* c, Callback<Hits> d) {
            search().fetchQuickSearch(kTenant, 10, anyText(), {}, category, kSearchable, c, d);
        });
    }
    Complete complete(std::optional<SearchCategory> category) {
        return await<Complete>([&](QObject* c, Callback<Complete> d) {
            search().fetchCompleteSearch(kTenant, anyText(), {}, category, kSearchable, c, d);
        });
    }
    // The callback delivers a bare list with no success flag, so callers can only judge its
    // content.
    QList<ResultEntry> history(std::optional<SearchCategory> category) {
        return await<QList<ResultEntry>>([&](QObject* c, Callback<QList<ResultEntry>> d) {
            search().fetchHistory(kTenant, kSampleUser, category, kSearchable, c, d);
        });
    }

    // Counts since the host was built. Nothing resets the log, so a test that wants exact numbers
    // builds a host of its own.
    std::size_t sent(int action) const {
        std::size_t n = 0;
        for (const RecordedRequest& r : life.gateway.requests())
            n += r.action() == action ? 1 : 0;
        return n;
    }

    // What the gateway's handlers read comes first, so that it goes last.
    QTemporaryDir files;
    devserver::RecordStore store;
    // Built from the store and the directory's path, so both have to be declared above it.
    // Destruction runs the other way: life, transfers, store, files.
    devserver::FileTransfers transfers{store, files.path()};
    SessionLife life;
};

} // namespace

class TestSearchSources : public QObject {
    Q_OBJECT

private slots:
    void onlyRegisteredSourcesAreAsked_data() {
        QTest::addColumn<Categories>("registered");
        // With no source at all the searches must still succeed, with nothing in them.
        QTest::newRow("none") << Categories{};
        QTest::newRow("persons") << Categories{SearchCategory::persons};
        QTest::newRow("events and documents")
            << Categories{SearchCategory::events, SearchCategory::documents};
        // Registers against the order of the results, to show that the results do not follow the
        // registrations.
        QTest::newRow("documents before persons")
            << Categories{SearchCategory::documents, SearchCategory::persons};
        QTest::newRow("all three") << kSearchable;
    }

    void onlyRegisteredSourcesAreAsked() {
        QFETCH(Categories, registered);
        SourcesLife s([registered](AppScope& scope) {
            for (SearchCategory c : registered)
                sourceOf(c).add(scope);
        });
        // categoriesOf and the map keys come in ascending order, so the expectation must too:
        // documents, persons becomes persons, documents.
        const Categories expected = sorted(registered);

        // Over all categories: the hits of the registered ones, in the
        // order persons, events, documents whatever the order of the
        // registrations.
        const Hits quick = s.quick(std::nullopt);
        QVERIFY(quick.isSuccess());
        QCOMPARE(categoriesOf(*quick.data()), expected);
        // categoriesOf lost the order of the hits in its set, so the list itself is checked here.
        // Neighbours of the same category pass, as the comparison is strict.
        QVERIFY(std::is_sorted(
            quick.data()->begin(), quick.data()->end(),
            [](const ResultEntry& a, const ResultEntry& b) { return a->category() < b->category(); }));

        // "All" is asked for by its enum value here and by no value above; both must reach the
        // same categories.
        const Complete complete = s.complete(SearchCategory::all);
        QVERIFY(complete.isSuccess());
        Categories keys;
        // The keys are collected as the map yields them, so the comparison below covers their
        // order as well. A category without hits must have no key, hence the check for an empty
        // list.
        for (const auto& [category, hits] : *complete.data()) {
            keys.append(category);
            QVERIFY(!hits.isEmpty());
            QCOMPARE(categoriesOf(hits), Categories{category});
        }
        QCOMPARE(keys, expected);

        // One category: its source's hits, or none and no map entry.
        for (SearchCategory category : kSearchable) {
            const bool has = expected.contains(category);
            const Hits one = s.quick(category);
            QVERIFY(one.isSuccess());
            QCOMPARE(one.data()->isEmpty(), !has);
            const Complete whole = s.complete(category);
            QVERIFY(whole.isSuccess());
            QCOMPARE(whole.data()->contains(category), has);
            // The size rules out entries for categories that were not asked for.
            QCOMPARE(whole.data()->size(), std::size_t(has ? 1 : 0));
            const Categories recent = categoriesOf(s.history(category));
            // Looser than the searches: a registered category may have no history, but an
            // unregistered one must have none.
            QVERIFY(recent.isEmpty() || (has && recent == Categories{category}));
        }
        for (SearchCategory category : categoriesOf(s.history(std::nullopt)))
            QVERIFY(expected.contains(category));

        // The server heard the searches and histories of the registered
        // categories only.
        for (const ModuleSource& source : kModuleSources) {
            // By now each category was asked alone and together with the others, so a registered
            // source has sent at least one request of either kind. Only zero or more than zero is
            // compared, since the calls add up.
            const bool has = expected.contains(source.category);
            QCOMPARE(s.sent(source.searchAction) > 0, has);
            QCOMPARE(s.sent(source.historyAction) > 0, has);
        }
    }

    void registrationsAreKeptByCategory() {
        // "all" is no category of its own: refused, and a search over all
        // then asks nobody.
        SourcesLife refused([](AppScope& scope) {
            scope.read(searchSourceRegistryProvider).set(SearchCategory::all, [](AppScope& s) {
                return std::make_unique<MemberSearchSource>(s.read(grpcGatewayProvider));
            });
        });
        QVERIFY(!refused.life.scope().read(searchSourceRegistryProvider).has(SearchCategory::all));
        QVERIFY(refused.quick(std::nullopt).data()->isEmpty());
        // The refused source would have sent the persons action, so a count of zero shows that it
        // was never asked.
        QCOMPARE(refused.sent(sourceOf(SearchCategory::persons).searchAction), std::size_t(0));

        // A later registration of a category replaces the earlier one.
        SourcesLife replaced([](AppScope& scope) {
            // An event source is put under persons on purpose. Had it survived the second
            // registration, the search would send the events action and return events.
            scope.read(searchSourceRegistryProvider).set(SearchCategory::persons, [](AppScope& s) {
                return std::make_unique<EventSearchSource>(s.read(grpcGatewayProvider));
            });
            addMemberSearchSource(scope);
        });
        QVERIFY(replaced.life.scope().read(searchSourceRegistryProvider).has(SearchCategory::persons));
        const Hits persons = replaced.quick(SearchCategory::persons);
        QVERIFY(persons.isSuccess());
        QCOMPARE(categoriesOf(*persons.data()), Categories{SearchCategory::persons});
        // One quick search of one category makes one request, and it comes from the later source.
        QCOMPARE(replaced.sent(sourceOf(SearchCategory::persons).searchAction), std::size_t(1));
        QCOMPARE(replaced.sent(sourceOf(SearchCategory::events).searchAction), std::size_t(0));
    }
};

ORV_TEST_GUILESS_MAIN(TestSearchSources)

} // namespace tst_search_sources

#include "tst_search_sources.moc"
