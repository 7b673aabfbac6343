/*
 * Drives the search state holder against a gateway that answers from prepared replies, from the
 * first build through editing to the requests a search sends. A Fixture signs a user in, and
 * open() reads the holder of a location and waits until its build has ended. Tests then call the
 * holder's operations and compare its state, its change signals and the number of requests the
 * gateway recorded. Replies that concern the build must be set before the location is first read,
 * because that read starts it. Lower steps such as _loadSearch and _resolveQueryComboFilters are
 * called directly with a state or map made by the test.
 */
#include <QSignalSpy>
#include <QtTest>

#include "core.pb.h"
#include "core/core_data/core_data_providers.h"
#include "core/mappers/core_mappers.h"
#include "devserver/file_transfers.h"
#include "devserver/sample/sample.h"
#include "features/search/state/search_input_notifier.h"
#include "features/search/state/search_query_translation.h"
#include "search_state_fixture.h"
#include "support/await_answer.h"
#include "support/foreign_zone.h"
#include "wire/any_codec.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_search_input_notifier {

// Most tests make a Fixture of their own, as they change replies or permissions. The table of
// plain operations shares one and keeps its rows apart by location.
class TestSearchInputNotifier : public QObject {
    Q_OBJECT

private:
    // Created by the first row of plainOperations and kept for the others; empty until then.
    std::unique_ptr<Fixture> m_signedIn;

private slots:
    // Ends the shared session while the test application still runs, not when the test object is
    // destroyed.
    void cleanupTestCase() { m_signedIn.reset(); }

    // The modules are listed in another order than the expected categories: the result has the
    // order persons, events, documents, whatever order the rights come in.
    void buildFollowsLocationPermissionsAndSavedFields_data() {
        QTest::addColumn<QStringList>("modules");
        QTest::addColumn<QList<SearchCategory>>("available");
        QTest::newRow("all three") << QStringList{ModuleKeys::documents, ModuleKeys::events,
                                                  ModuleKeys::members}
                                   << QList<SearchCategory>{SearchCategory::persons, SearchCategory::events,
                                                            SearchCategory::documents};
        QTest::newRow("members and documents")
            << QStringList{ModuleKeys::documents, ModuleKeys::members}
            << QList<SearchCategory>{SearchCategory::persons, SearchCategory::documents};
        // The fixture adds the dashboard right itself, so the tenant can still be entered and the
        // search is built with no category available.
        QTest::newRow("none of them") << QStringList{ModuleKeys::worktime} << QList<SearchCategory>{};
    }

    void buildFollowsLocationPermissionsAndSavedFields() {
        QFETCH(QStringList, modules);
        QFETCH(QList<SearchCategory>, available);
        // The rights are part of the sign-in, so each row needs its own session.
        Fixture f(modules);

        // The location alone decides the selected category: it is persons even in the row where
        // the tenant has no search module.
        const SearchInputState& members = valueOf(f.open(QStringLiteral("/members/12")));
        QCOMPARE(members.selectedCategory(), std::optional(SearchCategory::persons));
        QCOMPARE(members.availableCategories(), available);
        // Only the initial category's history is read, and only where the
        // tenant has its module.
        const auto askedWhereAvailable = [&available](SearchCategory c) {
            // Gives the expected number of requests, 1 or 0, in the type count() returns.
            return std::size_t(available.contains(c) ? 1 : 0);
        };
        QCOMPARE(f.count(communicator::MEM_QUERY_STREAM_SEARCH_HISTORY),
                 askedWhereAvailable(SearchCategory::persons));
        QCOMPARE(f.count(communicator::EVT_QUERY_STREAM_SEARCH_HISTORY), std::size_t(0));
        QCOMPARE(f.count(communicator::DOC_QUERY_STREAM_SEARCH_HISTORY), std::size_t(0));
        // Definitions' order, once each; no entry without a searchable
        // definition.
        const SearchFilterMap& map = members.filterEntriesByCategory();
        // The saved ids are 6, 1, 99, 8, 5, 1, 11, 10. Going through the definitions in their
        // order keeps 1, 5, 6 and 11 for persons. 99 has no definition, 8 is not searchable, the
        // second 1 adds nothing, and 3 and 12 are defined but not saved.
        QCOMPARE(idsOf(map.at(SearchCategory::persons)), (QList<int>{1, 5, 6, 11}));
        QCOMPARE(idsOf(map.at(SearchCategory::events)), QList<int>{10});
        // A category without fields still has its key with an empty list; at() would throw if it
        // were left out.
        QCOMPARE(idsOf(map.at(SearchCategory::documents)), QList<int>{});
        // A freshly built entry has no value at all, unlike one emptied by clear(), which holds
        // the empty filter value.
        QVERIFY(!entryOf(map, 1)->value);
        QVERIFY(members.query().isEmpty() && !members.isOverlayOpen() && !members.inlineResults() &&
                !members.isLoading() && !members.errorMessage());

        // Another location gives another holder with its own build, so the counts below include
        // what both builds asked.
        ProbeNotifier& onDashboard = f.open(QStringLiteral("/dashboard"));
        const SearchInputState& dashboard = valueOf(onDashboard);
        QCOMPARE(dashboard.selectedCategory(), std::nullopt);
        // All categories: those of the tenant's modules.
        QCOMPARE(f.count(communicator::EVT_QUERY_STREAM_SEARCH_HISTORY),
                 askedWhereAvailable(SearchCategory::events));
        // The members location asked for no document history, so a request counted here comes from
        // the dashboard's build.
        QCOMPARE(f.count(communicator::DOC_QUERY_STREAM_SEARCH_HISTORY),
                 askedWhereAvailable(SearchCategory::documents));
        // The definitions are the tenant's shared list, read once.
        QCOMPARE(f.count(communicator::PROF_QUERY_STREAM_FIELDS), std::size_t(1));

        // A search over all categories, quick and then complete, asks those
        // of the tenant's modules, each once per search.
        const std::map<SearchCategory, int> searches{
            {SearchCategory::persons, communicator::MEM_QUERY_STREAM_SEARCH_RESULTS},
            {SearchCategory::events, communicator::EVT_QUERY_STREAM_SEARCH_RESULTS},
            {SearchCategory::documents, communicator::DOC_QUERY_STREAM_SEARCH_RESULTS}};
        // Empty streams let each search end successfully without hits.
        for (const auto& [category, action] : searches)
            f.life.gateway.reply(action, Reply::stream({}));
        // The typed state is handed to _loadSearch directly and not published, so the holder
        // starts no search of its own that would add to the counts.
        const SearchInputState typed = dashboard.copyWith({.query = "Anna"});
        for (bool complete : {false, true}) {
            using Loaded = Result<SearchLoadResult>;
            // awaitOne turns the callback into a return value, so the quick search has answered
            // before the complete one starts.
            const Loaded answer = awaitOne<Loaded>(
                [&](Callback<Loaded> done) { onDashboard._loadSearch(complete, typed, &f.context, done); });
            QVERIFY(answer.isOk());
        }
        // Two searches ran, so an available category was asked 2 * 1 times and any other 2 * 0
        // times.
        for (const auto& [category, action] : searches)
            QVERIFY2(
                f.count(action) == 2 * askedWhereAvailable(category),
                qPrintable(
                    QStringLiteral("category %1 asked %2 times").arg(int(category)).arg(f.count(action))));
    }

    // Tried with the devserver, the filters start from the sample user's
    // stored choices in every category.
    void sampleDataHasStoredChoicesInEveryCategory() {
        // Declared before the store and the file transfers that use its path, so the directory is
        // removed after they are gone.
        QTemporaryDir dir;
        devserver::RecordStore store;
        devserver::FileTransfers files(store, dir.path());
        devserver::installSamples(store, files, {});
        // Models are copied out inside the callback, so nothing refers to the store's records once
        // it returns. The samples are read for tenant 1, not for the fixture's tenant.
        const auto [fields, saved] = store.withRecords([](devserver::Records& records) {
            QList<FieldModel> fields;
            for (const auto& [id, any] : records.all(1, "field")) {
                core::ProtoField f;
                // UnpackTo returns false for a record of another type, which is then left out.
                if (any.UnpackTo(&f))
                    fields.append(CoreMappers::mapField(f));
            }
            QList<FieldConfSearchModel> saved;
            for (const auto& [id, any] : records.all(1, "fieldconfsearch")) {
                core::ProtoFieldConfSearch c;
                if (any.UnpackTo(&c))
                    saved.append({c.id(), c.field_id(), c.user_id()});
            }
            return std::pair(fields, saved);
        });
        // The static step of the build is called by itself, so no session or gateway is needed.
        const SearchFilterMap map = SearchInputNotifier::_buildFilterEntriesByCategory(saved, fields);
        for (SearchCategory category :
             {SearchCategory::persons, SearchCategory::events, SearchCategory::documents})
            QVERIFY(!map.at(category).isEmpty());
        const SearchInputState state(SearchCategory::persons, {}, map, {});
        // The parser can take "ort:" as a filter only if the key belongs to one of the category's
        // entries, so this is checked before parsing.
        QVERIFY(SearchQueryTranslation::allowedSearchKeysForCategory(SearchCategory::persons, map)
                    .contains(QStringLiteral("ort")));
        // An empty free text shows that the whole of "ort:Bern" went into the field. An unknown
        // key would have left the line as free text.
        QCOMPARE(SearchQueryTranslation::parseInputIntoState(true, state, QStringLiteral("ort:Bern"))
                     .containsFilter,
                 emptySearchFilterValue());
    }

    // The flag in the family key makes the difference: with true, both locations lead to one
    // holder. Addresses are compared because equal states would not prove that.
    void desktopKeysShareOneState() {
        Fixture f;
        const SearchInputKey members{SearchFamilyKey{QStringLiteral("/members/1"), true}, kTenant};
        const SearchInputKey documents{SearchFamilyKey{QStringLiteral("/documents"), true}, kTenant};
        QCOMPARE(&f.scope().read(inputSearchProvider, members),
                 &f.scope().read(inputSearchProvider, documents));
        // The tenant stays part of the key, so the same location under another tenant gets a
        // separate holder.
        QVERIFY(&f.scope().read(inputSearchProvider, members) !=
                &f.scope().read(inputSearchProvider, SearchInputKey{members.key, kTenant + 1}));
    }

    // What the user did while the state was still being built stays once it
    // is built: the category a tab chose and the panel opened from the
    // field, which the build must not shut under the user's eyes.
    void choicesMadeWhileBuildingStayBuilt() {
        Fixture f;
        // A held reply keeps the build waiting for the definitions until the test releases it.
        f.life.gateway.reply(communicator::PROF_QUERY_STREAM_FIELDS, fieldsReply().held());
        // Read directly, because open() waits for the end of loading, which cannot come while the
        // reply is held.
        auto& n =
            static_cast<ProbeNotifier&>(f.scope().read(inputSearchProvider, Fixture::keyAt("/members")));
        // The request has to have arrived first, so that the choices below fall into a running
        // build and there is one reply to release.
        QTRY_VERIFY(f.count(communicator::PROF_QUERY_STREAM_FIELDS) == 1);
        QVERIFY(n.state().isLoading());
        // Choosing a category reports its end through a callback; the overlay is opened after
        // that, so the two changes come in a known order.
        awaitOne<bool>(
            [&n](Callback<bool> done) { n.setCategory(SearchCategory::documents, noValue(done)); });
        n.openQuickResultsOverlay();
        QVERIFY(valueOf(n).isOverlayOpen());

        // Returns the number of replies let go; it is 1 because only the definitions were held.
        QCOMPARE(f.life.gateway.releaseHeld(), 1);
        // The available categories come from the build and are empty before it, so their arrival
        // marks its end.
        QTRY_VERIFY(!valueOf(n).availableCategories().isEmpty());
        QVERIFY(valueOf(n).isOverlayOpen());
        QCOMPARE(valueOf(n).activePanel(), SearchOverlayPanel::quickResults);
        // The build for /members would select persons by itself, so documents can only come from
        // the earlier choice.
        QCOMPARE(valueOf(n).selectedCategory(), std::optional(SearchCategory::documents));
        // The build's own part, the filter fields, is there as well: the choices are merged with
        // its result and do not replace it.
        QCOMPARE(idsOf(valueOf(n).filterEntriesByCategory().at(SearchCategory::persons)),
                 (QList<int>{1, 5, 6, 11}));
    }

    void failingHistoryStillBuilds() {
        Fixture f;
        // Replaced before open(), since the build asks for the history of persons as soon as the
        // location is read.
        f.life.gateway.reply(communicator::MEM_QUERY_STREAM_SEARCH_HISTORY,
                             Reply::failure(grpc::StatusCode::UNAVAILABLE, "weg"));
        const ProbeNotifier& n = f.open(QStringLiteral("/members"));
        // A missing history leaves the recent results empty but does not fail the build, whereas
        // missing definitions do.
        QVERIFY(n.state().hasValue());
        QVERIFY(valueOf(n).recentResults().isEmpty());
        QCOMPARE(idsOf(valueOf(n).filterEntriesByCategory().at(SearchCategory::persons)),
                 (QList<int>{1, 5, 6, 11}));
    }

    // A failed build stays when the search is shown again (a look builds
    // nothing); the program's run of its failed loads builds it again, the
    // failed definitions included.
    void failedBuildIsBuiltAgainWithTheFailedLoads() {
        Fixture f;
        f.life.gateway.reply(communicator::PROF_QUERY_STREAM_FIELDS,
                             Reply::errorEnvelope(communicator::SYSTEM_INTERNAL_ERROR, "Felder weg"));
        // open() also returns when the build has failed; it logs the message and leaves the check
        // to the caller.
        ProbeNotifier& n = f.open(QStringLiteral("/members"));
        QVERIFY(n.state().hasError());
        // The text of the server's error envelope reaches the state unchanged.
        QCOMPARE(n.state().errorMessage(), QStringLiteral("Felder weg"));

        // Without a state the operations do nothing.
        QSignalSpy changes(&n, &StateHolder::changed);
        n.openFilterOverlay();
        n.setFileContentsFilterAdded(true);
        n.clear();
        QCOMPARE(changes.count(), 0);

        // The good reply is ready from here on, so the checks below show that looking again does
        // not ask for it.
        f.life.gateway.reply(communicator::PROF_QUERY_STREAM_FIELDS, fieldsReply());
        // Same holder, still in error, with one build and one request: reading a location a second
        // time repeats nothing.
        QCOMPARE(&f.open(QStringLiteral("/members")), &n);
        QVERIFY(n.state().hasError());
        QCOMPARE(n.builds(), 1);
        QCOMPARE(f.count(communicator::PROF_QUERY_STREAM_FIELDS), std::size_t(1));

        // Runs the failed loads again. The build depends on the shared definitions, so both have
        // to be redone, which gives a second build and a second request.
        f.scope().rebuildFailed();
        QTRY_VERIFY(n.state().hasValue());
        QCOMPARE(n.builds(), 2);
        QCOMPARE(f.count(communicator::PROF_QUERY_STREAM_FIELDS), std::size_t(2));
        QCOMPARE(idsOf(valueOf(n).filterEntriesByCategory().at(SearchCategory::persons)),
                 (QList<int>{1, 5, 6, 11}));
        // A built state stays: reading again builds nothing.
        f.open(QStringLiteral("/members"));
        QCOMPARE(n.builds(), 2);
    }

    void typingIntoAFailedStateStartsFromTheDefaultState() {
        Fixture f;
        f.life.gateway.reply(communicator::PROF_QUERY_STREAM_FIELDS,
                             Reply::errorEnvelope(communicator::SYSTEM_INTERNAL_ERROR, "Felder weg"));
        ProbeNotifier& n = f.open(QStringLiteral("/members"));
        QVERIFY(n.state().hasError());
        // With an hour's delay no debounced search can start during the test. It is set before
        // typing, so that the typing already uses it.
        n.setDebounceInterval(std::chrono::hours(1));
        n.setQuery(QStringLiteral("ort:Bern"));
        // The failed state is replaced by a default one with the typed line in it; the wait allows
        // for this to happen after setQuery() returns.
        QTRY_VERIFY(n.state().hasValue());
        // No category and no fields: the whole line is free text.
        QCOMPARE(valueOf(n).query(), QStringLiteral("ort:Bern"));
        // The location's category is not applied here: a default state knows neither persons nor
        // the tenant's modules.
        QCOMPARE(valueOf(n).selectedCategory(), std::nullopt);
        QVERIFY(valueOf(n).availableCategories().isEmpty() && valueOf(n).filterEntriesByCategory().empty());
        // With no filter entries "ort" is not a known key, so the line stays whole, key and colon
        // included.
        QCOMPARE(valueOf(n).containsFilter()->text, std::optional<QString>("ort:Bern"));
    }

    // The operation's name also serves as the row's tag, and the test builds its location from
    // that tag, so the names have to be unique.
    void plainOperations_data() {
        QTest::addColumn<QString>("operation");
        for (const char* name :
             {"add present field", "add new field", "edits without category", "update by field id",
              "remove field", "file-contents row", "overlay", "clear"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void plainOperations() {
        QFETCH(QString, operation);
        if (!m_signedIn) // one sign-in for the whole table
            m_signedIn = std::make_unique<Fixture>();
        Fixture& f = *m_signedIn;
        // A location per row gives each operation a fresh holder on persons, so edits of one row
        // are not seen by the next although the session is shared.
        ProbeNotifier& n = f.open(QStringLiteral("/members/") + QString::fromLatin1(QTest::currentDataTag()));
        // A copy, because valueOf() returns a reference into the holder, which would not keep the
        // earlier state.
        const SearchInputState before = valueOf(n);
        // Field 3 has a definition but is not among the saved choices, so it counts as new for the
        // persons filters.
        FieldModel age;
        age.id = 3;
        age.fieldSys = "alter";
        age.fieldTypeName = "integer";
        age.fieldSearchkeyLabel = "alter";
        // Only the id is changed; the other properties are still those of the age field. That it
        // counts as present shows that fields are recognized by id.
        FieldModel place = age;
        place.id = 1;
        const SearchFilterValueRef v = makeFilterValue({.text = "Röm"});
        QSignalSpy changes(&n, &StateHolder::changed);
        // Returns a copy of the current list at each call, so it can be used after every
        // operation.
        auto persons = [&] { return valueOf(n).filterEntriesByCategory().at(SearchCategory::persons); };

        if (operation == "add present field") {
            n.addFilterField(place);
            // Adding a field twice is no change, so listeners are not told.
            QCOMPARE(changes.count(), 0);
        } else if (operation == "add new field") {
            n.addFilterField(age);
            QCOMPARE(changes.count(), 1);
            // A field added by hand goes to the end, after 11, although its definition stands
            // between 1 and 5.
            QCOMPARE(idsOf(persons()), (QList<int>{1, 5, 6, 11, 3}));
            QCOMPARE(valueOf(n).filterEntriesByCategory().at(SearchCategory::events),
                     before.filterEntriesByCategory().at(SearchCategory::events));
        } else if (operation == "edits without category") {
            // The dashboard has no selected category, so the edits have no list to work on. It is
            // another holder and needs its own spy.
            ProbeNotifier& all = f.open(QStringLiteral("/dashboard/edits"));
            QSignalSpy allChanges(&all, &StateHolder::changed);
            all.addFilterField(age);
            all.removeFilterField(1);
            all.updateFilterValue(1, v);
            QCOMPARE(allChanges.count(), 0);
        } else if (operation == "update by field id") {
            // 5 and 6 share their selection list; only 5 is meant.
            n.updateFilterValue(5, v);
            QCOMPARE(entryOf(valueOf(n).filterEntriesByCategory(), 5)->value, v);
            QCOMPARE(entryOf(valueOf(n).filterEntriesByCategory(), 6),
                     entryOf(before.filterEntriesByCategory(), 6));
            QCOMPARE(entryOf(valueOf(n).filterEntriesByCategory(), 1),
                     entryOf(before.filterEntriesByCategory(), 1));
            QCOMPARE(valueOf(n).filterEntriesByCategory().at(SearchCategory::events),
                     before.filterEntriesByCategory().at(SearchCategory::events));
        } else if (operation == "remove field") {
            // 6 has the same list as 5 and must stay, since removal goes by id as well.
            n.removeFilterField(5);
            QCOMPARE(idsOf(persons()), (QList<int>{1, 6, 11}));
        } else if (operation == "file-contents row") {
            // The value can be set before the row is shown, and showing the row keeps it.
            n.updateFileContentsFilter(v);
            n.setFileContentsFilterAdded(true);
            QCOMPARE(valueOf(n).fileContentsFilter(), v);
            QVERIFY(valueOf(n).isFileContentsFilterAdded());
            // Taking the row away also empties its value, so a hidden row cannot go on filtering.
            n.setFileContentsFilterAdded(false);
            QCOMPARE(valueOf(n).fileContentsFilter(), emptySearchFilterValue());
            QVERIFY(!valueOf(n).isFileContentsFilterAdded());
        } else if (operation == "overlay") {
            // Closing what is already closed changes nothing and sends no signal.
            n.closeOverlay();
            QCOMPARE(changes.count(), 0);
            n.openFilterOverlay();
            n.openFilterOverlay();
            QCOMPARE(changes.count(), 1);
            QCOMPARE(valueOf(n).activePanel(), SearchOverlayPanel::filters);
            // Switching from filters to quick results is the second change. The two calls after it
            // ask for the panel already shown and add none.
            n.showQuickResultsPanel();
            n.openQuickResultsOverlay();
            n.showQuickResultsPanel();
            QCOMPARE(changes.count(), 2);
            n.closeOverlay();
            QCOMPARE(changes.count(), 3);
            QVERIFY(!valueOf(n).isOverlayOpen());
            QCOMPARE(valueOf(n).activePanel(), SearchOverlayPanel::quickResults);
        } else if (operation == "clear") {
            // The map is a copy and copyWith makes new entries, so the state in before is left as
            // it was.
            SearchFilterMap map = before.filterEntriesByCategory();
            map[SearchCategory::persons][0] = map[SearchCategory::persons][0]->copyWith(v);
            map[SearchCategory::events][0] = map[SearchCategory::events][0]->copyWith(v);
            // Fills every part clear() has to empty and every part it must keep, so that neither
            // check passes just because the value was the default.
            n.put(before.copyWith({.isOverlayOpen = true,
                                   .activePanel = SearchOverlayPanel::filters,
                                   .hasInvalidQueryFilter = true,
                                   .query = "ort:Röm Anna",
                                   .filterEntriesByCategory = map,
                                   .containsFilter = v,
                                   .notContainsFilter = v,
                                   .isFileContentsFilterAdded = true,
                                   .fileContentsFilter = v,
                                   .inlineResults = QList<ResultEntry>{},
                                   .hasCommittedSearch = true,
                                   .isLoading = true,
                                   .errorMessage = QStringLiteral("Fehler beim Laden")}));
            // Started after the state is put in place, so that clear() has a pending search to
            // stop.
            n.armDebounce();
            const QList<int> generations = n.generations();
            n.clear();
            const SearchInputState& s = valueOf(n);
            QVERIFY(!n.debouncePending());
            // The query, submit and category counters each move on by exactly one, whether or not
            // a search of that kind was running.
            for (int i = 0; i < 3; ++i)
                QCOMPARE(n.generations().at(i), generations.at(i) + 1);
            // Kept: category, overlay and panel, the row, the invalid flag.
            QCOMPARE(s.selectedCategory(), std::optional(SearchCategory::persons));
            QVERIFY(s.isOverlayOpen() && s.activePanel() == SearchOverlayPanel::filters);
            QVERIFY(s.isFileContentsFilterAdded() && s.hasInvalidQueryFilter());
            // Emptied: every value (no field removed), the texts, the hits.
            QCOMPARE(idsOf(s.filterEntriesByCategory().at(SearchCategory::persons)),
                     (QList<int>{1, 5, 6, 11}));
            // All entries get the empty filter value, including those that had none before, in
            // every category and not just in the selected one.
            for (const auto& [category, entries] : s.filterEntriesByCategory()) {
                for (const SearchFilterEntryRef& e : entries)
                    QCOMPARE(e->value, emptySearchFilterValue());
            }
            QVERIFY(s.query().isEmpty());
            QCOMPARE(s.containsFilter(), emptySearchFilterValue());
            QCOMPARE(s.fileContentsFilter(), emptySearchFilterValue());
            // The state held an empty list of results, which is not the same as none: clear() has
            // to remove the list itself.
            QVERIFY(!s.inlineResults() && !s.hasCommittedSearch() && !s.isLoading() && !s.errorMessage());
        }
    }

    // The list holds 9 "Bern", 7 " zürich" and 8 "Zürich" in this order. An empty selectedId means
    // that the entry must come back unresolved.
    void typedListTextsResolveThroughTheTenantsLists_data() {
        QTest::addColumn<int>("fieldId");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("selectedId");
        QTest::addColumn<bool>("invalid");
        // Compared without outer blanks and case, " Zürich " fits both 7 and 8. The first in the
        // list wins, even though 8 is spelled exactly alike.
        QTest::newRow("case and blanks, first of two") << 5 << " Zürich "
                                                       << "7" << false;
        QTest::newRow("no match") << 5 << "Genf"
                                  << "" << true;
        // Field 11 uses the list "kanton", which the gateway answers with an error. The result is
        // the same as for a text without a match: invalid, and no failure.
        QTest::newRow("list cannot be loaded") << 11 << "Bern"
                                               << "" << true;
    }

    void typedListTextsResolveThroughTheTenantsLists() {
        QFETCH(int, fieldId);
        QFETCH(QString, typed);
        QFETCH(QString, selectedId);
        QFETCH(bool, invalid);
        Fixture f;
        ProbeNotifier& n = f.open(QStringLiteral("/members"));
        // Edited as a copy; the holder's own state is not touched, and the resolving step works on
        // the map passed to it.
        SearchFilterMap map = valueOf(n).filterEntriesByCategory();
        SearchFilterEntries& persons = map[SearchCategory::persons];
        // Id 8 is deliberately the one a lookup would not choose, so a second lookup would show as
        // 7.
        const SearchFilterValueRef chosen = makeFilterValue({.text = "Zürich", .selectedId = "8"});
        // Taken by reference, so that the new entries replace the old ones in the map.
        for (SearchFilterEntryRef& e : persons) {
            if (e->field.id == fieldId)
                e = e->copyWith(makeFilterValue({.text = typed}));
            else if (e->field.id == 6) // already chosen: not looked up again
                e = e->copyWith(chosen);
        }
        // Kept from before the lookup, for comparison where nothing may change.
        const SearchFilterEntryRef typedEntry = entryOf(map, fieldId);

        const auto resolved =
            awaitOne<ResolvedQueryFiltersState>([&](Callback<ResolvedQueryFiltersState> done) {
                n._resolveQueryComboFilters(SearchCategory::persons, map, &f.context, done);
            });
        QCOMPARE(resolved.hasInvalidQueryFilter, invalid);
        const SearchFilterEntryRef after = entryOf(resolved.filterEntriesByCategory, fieldId);
        if (selectedId.isEmpty()) {
            // An unresolved entry keeps its text as typed, so the user's input is not lost.
            QCOMPARE(after, typedEntry);
        } else {
            QCOMPARE(after->value->selectedId, std::optional(selectedId));
            // The text is the user's own without the outer blanks, "Zürich", and not the list's
            // spelling "zürich".
            QCOMPARE(after->value->text, std::optional(typed.trimmed()));
        }
        QCOMPARE(entryOf(resolved.filterEntriesByCategory, 6)->value, chosen);
        // One request for the typed entry: the chosen entry 6 and the entries without a value ask
        // for no list.
        QCOMPARE(f.count(communicator::PROF_QUERY_STREAM_TXTS_BY_ART), std::size_t(1));

        // With no category nothing is looked up.
        const auto none = awaitOne<ResolvedQueryFiltersState>([&](Callback<ResolvedQueryFiltersState> done) {
            // The same map with its typed text, so the missing category is the only reason that
            // nothing is resolved or marked invalid.
            n._resolveQueryComboFilters(std::nullopt, map, &f.context, done);
        });
        QVERIFY(!none.hasInvalidQueryFilter);
        QCOMPARE(entryOf(none.filterEntriesByCategory, fieldId), typedEntry);
    }

    // The quick search asks for 10 hits and the complete one for 50; the limit travels as the page
    // size of the request.
    void searchSendsTheCanonicalLineAndItsLimit_data() {
        QTest::addColumn<bool>("complete");
        QTest::addColumn<int>("pageSize");
        QTest::newRow("quick") << false << 10;
        QTest::newRow("complete") << true << 50;
    }

    void searchSendsTheCanonicalLineAndItsLimit() {
        QFETCH(bool, complete);
        QFETCH(int, pageSize);
        Fixture f;
        f.life.gateway.reply(communicator::MEM_QUERY_STREAM_SEARCH_RESULTS, Reply::stream({}));
        ProbeNotifier& n = f.open(QStringLiteral("/members"));
        SearchFilterMap map = valueOf(n).filterEntriesByCategory();
        // Index 0 is field 1, the place field with the key "Ort", as the entries follow the order
        // of the definitions.
        map[SearchCategory::persons][0] =
            map[SearchCategory::persons][0]->copyWith(makeFilterValue({.text = "Bern"}));
        // The typed line, the filter and the free text describe the same search, but the line has
        // extra blanks and the free text first. This tells a line that was rebuilt from one that
        // was passed on.
        const SearchInputState state =
            valueOf(n).copyWith({.query = "  Anna   ort:Bern",
                                 .filterEntriesByCategory = map,
                                 .containsFilter = makeFilterValue({.text = "Anna"})});

        using Loaded = Result<SearchLoadResult>;
        // Kept as a function because the same search is run again at the end against a failing
        // reply.
        const auto load = [&] {
            return awaitOne<Loaded>(
                [&](Callback<Loaded> done) { n._loadSearch(complete, state, &f.context, done); });
        };
        const Loaded answer = load();
        QVERIFY(answer.isOk());
        // Full results belong to the complete search; a quick one must leave them unset and not
        // merely empty.
        QCOMPARE(answer.value().fullResults.has_value(), complete);

        std::optional<communicator::ProtoQuery> sent;
        // Each match overwrites the one before, so the last request sent is the one examined.
        for (const RecordedRequest& r : f.life.gateway.requests()) {
            if (r.action() == communicator::MEM_QUERY_STREAM_SEARCH_RESULTS)
                sent = *r.query;
        }
        QVERIFY(sent);
        QCOMPARE(sent->page_size(), pageSize);
        core::ProtoSearchText text;
        // unpackInto returns something true on failure, hence the negation.
        QVERIFY(!wire::unpackInto(sent->data(), text));
        // The line is put together anew: the filter comes first with its key in lower case, then
        // the free text, with single blanks between them.
        QCOMPARE(text.raw_query(), "ort:Bern Anna");
        // The free text "Anna" travels in the line alone, while the field also goes as a
        // structured filter. That filter names the field by its system name "place" and not by the
        // typed key.
        QCOMPARE(sent->filters_size(), 1);
        QCOMPARE(sent->filters(0).field_sys(), "place");

        // A failing search reaches the caller as a failure.
        f.life.gateway.reply(communicator::MEM_QUERY_STREAM_SEARCH_RESULTS,
                             Reply::errorEnvelope(communicator::SYSTEM_UNAVAILABLE, "weg"));
        // Without a successful answer the caller gets an error and no empty result, which would
        // look like a search without hits.
        QVERIFY(!load().isOk());
    }
};

ORV_TEST_MAIN_IN_FOREIGN_ZONE(TestSearchInputNotifier)

} // namespace tst_search_input_notifier

#include "tst_search_input_notifier.moc"
