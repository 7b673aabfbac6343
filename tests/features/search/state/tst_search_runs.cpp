/*
 * Drives a search notifier against a scripted gateway and checks what it publishes and what it
 * sends. A test scripts the gateway's next reply, changes the notifier by text, filter, category,
 * submit or save, polls the published state, and compares the requests the gateway recorded. The
 * debounce interval steers the timing: an hour keeps a quick search from starting, zero lets it
 * start at once. Held replies put answers in a chosen order, and waiting until a request is held
 * must come before the next input, or the overlap under test need not happen.
 */
#include <QSignalSpy>
#include <QtTest>

#include "core/l10n/app_locale.h"
#include "core/navigation/shell_hooks.h"
#include "core/permissions/module_keys.h"
#include "features/search/search_registration.h"
#include "features/search/state/search_query_translation.h"
#include "member.pb.h"
#include "search_state_fixture.h"
#include "support/await_answer.h"
#include "support/foreign_zone.h"

using namespace orv;
using namespace orv::test;
using namespace std::chrono_literals;

// Its own namespace: the tests of an area are compiled together.
namespace tst_search_runs {

namespace {

constexpr int kPersonSearch = communicator::MEM_QUERY_STREAM_SEARCH_RESULTS;

QStringList namesOf(const QList<ResultEntry>& entries) {
    QStringList names;
    for (const ResultEntry& e : entries)
        names.append(e->name());
    return names;
}

// The person searches the gateway received, as their search texts.
std::vector<core::ProtoSearchText> personSearches(const Fixture& f) {
    std::vector<core::ProtoSearchText> texts;
    for (const RecordedRequest& r : f.life.gateway.requests()) {
        if (r.action() != kPersonSearch)
            continue;
        core::ProtoSearchText text;
        if (wire::unpackInto(r.query->data(), text))
            qFatal("not a search text");
        texts.push_back(text);
    }
    return texts;
}

// Keeps the order in which the gateway received the commands, so a comparison also proves that
// additions go out before deletions.
std::vector<communicator::ProtoOperation> operationsSent(const Fixture& f) {
    std::vector<communicator::ProtoOperation> ops;
    for (const RecordedRequest& r : f.life.gateway.requests()) {
        if (r.action() == communicator::PROF_COMMAND_FIELDCONFSEARCH)
            ops.push_back(r.command->operation());
    }
    return ops;
}

// Reads the store itself rather than the notifier's state, so it shows what was really saved.
// Repeated field ids stay in the list: a choice stored twice counts as two, which the duplicate
// checks with count() depend on.
QList<int> storedChoices(Fixture& f) {
    return f.store.withRecords([](devserver::Records& records) {
        QList<int> ids;
        for (const auto& [id, any] : records.all(kTenant, "fieldconfsearch")) {
            core::ProtoFieldConfSearch c;
            any.UnpackTo(&c);
            ids.append(c.field_id());
        }
        return ids;
    });
}

// Adds two persons' fields that are not stored yet (3 and 12).
void addTwoFields(ProbeNotifier& n) {
    // Nothing is sent here; the additions stay in the notifier until saveFilterConfiguration()
    // works out what has to be stored.
    for (int id : {3, 12}) {
        FieldModel field;
        field.id = id;
        field.fieldModulSysname = "personen";
        n.addFilterField(field);
    }
}

} // namespace

class TestSearchRuns : public QObject {
    Q_OBJECT

private slots:
    void typingRunsOneQuickSearchAfterThePause() {
        Fixture f;
        ProbeNotifier& n = f.open(QStringLiteral("/members"));
        f.life.gateway.reply(kPersonSearch, personHits({"Muster"}));
        n.setDebounceInterval(1h); // typing well within the pause

        n.setQuery(QStringLiteral("M"));
        QTRY_COMPARE(valueOf(n).query(), QStringLiteral("M"));
        QVERIFY(!valueOf(n).isLoading());
        n.setQuery(QStringLiteral("Mu"));
        // From the second character on, the state already shows loading while the pause still runs
        // and nothing has been sent.
        QTRY_VERIFY(valueOf(n).isLoading());
        // An empty list, not an absent one: the optional has a value as soon as a search is
        // pending, which keeps "no hits yet" apart from "no search".
        QCOMPARE(valueOf(n).inlineResults(), std::optional(QList<ResultEntry>{}));
        n.setQuery(QStringLiteral("Mus"));
        QTRY_COMPARE(valueOf(n).query(), QStringLiteral("Mus"));
        QVERIFY(personSearches(f).empty());

        // The new interval also applies to the pause already running; if it counted for later
        // edits alone, the wait below would run into its timeout.
        n.setDebounceInterval(0ms); // the pause ends
        QTRY_VERIFY_WITH_TIMEOUT(!valueOf(n).isLoading(), 15000);
        QCOMPARE(namesOf(valueOf(n).quickResults()), QStringList{"Anna Muster"});
        const auto sent = personSearches(f);
        QCOMPARE(sent.size(), std::size_t(1));
        QCOMPARE(sent[0].contains_text(), "Mus");
    }

    void anAnswerOvertakenByNewerTextIsDropped() {
        Fixture f;
        ProbeNotifier& n = f.open(QStringLiteral("/members"));
        n.setDebounceInterval(0ms);
        // Records the names of each state published with a value: an old hit that shows for a
        // moment and is replaced would escape a check of the final state alone.
        QList<QStringList> published;
        connect(&n, &StateHolder::changed, &n, [&] {
            if (n.state().hasValue())
                published.append(namesOf(valueOf(n).quickResults()));
        });
        // The reply in force when a request arrives belongs to it: Al gets the held Alt, and the
        // reply set after waitForHeld() goes to Ne.
        f.life.gateway.reply(kPersonSearch, personHits({"Alt"}).held());
        n.setQuery(QStringLiteral("Al"));
        QVERIFY(f.life.gateway.waitForHeld(1));
        f.life.gateway.reply(kPersonSearch, personHits({"Neu"}));
        n.setQuery(QStringLiteral("Ne"));
        QTRY_COMPARE_WITH_TIMEOUT(namesOf(valueOf(n).quickResults()), QStringList{"Anna Neu"}, 15000);
        f.life.gateway.releaseHeld();
        // No open call means the old answer has left the gateway; the extra event round then lets
        // the notifier handle whatever is still queued before the test claims that nothing
        // changed.
        QTRY_COMPARE_WITH_TIMEOUT(f.life.gateway.openCalls(), 0, 15000);
        QCoreApplication::processEvents();
        QCOMPARE(namesOf(valueOf(n).quickResults()), QStringList{"Anna Neu"});
        QVERIFY(!published.contains(QStringList{"Anna Alt"}));
    }

    void enterWhileTheQuickSearchIsHeldRunsTheCompleteSearch() {
        Fixture f;
        ProbeNotifier& n = f.open(QStringLiteral("/members"));
        n.setDebounceInterval(0ms);
        f.life.gateway.reply(kPersonSearch, personHits({"Schnell"}).held());
        // The surplus spaces and the order are part of the test: submitting rewrites the line with
        // keyed tokens first and free text after them, here as ort:Bern Anna.
        n.setQuery(QStringLiteral("  Anna   ort:Bern"));
        QVERIFY(f.life.gateway.waitForHeld(1));
        QVERIFY(valueOf(n).isLoading());

        // Must be scripted before the submit, or the complete search would get the held reply as
        // well.
        f.life.gateway.reply(kPersonSearch, personHits({"Komplett"}));
        n.submitSearch();
        QTRY_COMPARE(valueOf(n).query(), QStringLiteral("ort:Bern Anna"));
        QVERIFY(valueOf(n).hasCommittedSearch());
        QTRY_VERIFY_WITH_TIMEOUT(!valueOf(n).isLoading(), 15000);
        // A complete search fills inlineResults, a quick one quickResults.
        QCOMPARE(namesOf(valueOf(n).inlineResults().value_or(QList<ResultEntry>{})),
                 QStringList{"Anna Komplett"});
        const auto sent = personSearches(f);
        QCOMPARE(sent.back().raw_query(), "ort:Bern Anna");

        // The quick answer released now belongs to a search made stale.
        f.life.gateway.releaseHeld();
        QTRY_COMPARE_WITH_TIMEOUT(f.life.gateway.openCalls(), 0, 15000);
        QCoreApplication::processEvents();
        QVERIFY(valueOf(n).quickResults().isEmpty());
        QVERIFY(valueOf(n).hasCommittedSearch());

        // One character drops only the quick hits; an empty field ends the
        // committed search.
        n.setQuery(QStringLiteral("A"));
        QTRY_COMPARE(valueOf(n).query(), QStringLiteral("A"));
        QVERIFY(valueOf(n).hasCommittedSearch() && valueOf(n).inlineResults());
        n.setQuery(QString());
        QTRY_VERIFY(!valueOf(n).hasCommittedSearch());
        QVERIFY(!valueOf(n).inlineResults() && valueOf(n).quickResults().isEmpty());
    }

    void submitSearchesAFilterAloneAndEndsWithNothing() {
        Fixture f;
        ProbeNotifier& n = f.open(QStringLiteral("/members"));
        f.life.gateway.reply(kPersonSearch, personHits({"Bernerin"}));
        n.updateFilterValue(1, makeFilterValue({.text = "Bern"}));
        n.submitSearch(false);
        QTRY_VERIFY_WITH_TIMEOUT(valueOf(n).inlineResults() && !valueOf(n).inlineResults()->isEmpty(), 15000);
        QCOMPARE(valueOf(n).query(), QStringLiteral("ort:Bern"));
        QCOMPARE(personSearches(f).size(), std::size_t(1));

        n.clear();
        // The flag is set by hand after clearing, so the submit has a committed search to end. The
        // state is checked right after the call, without waiting, because this path asks the
        // gateway nothing; the count of one is still the earlier search.
        n.put(valueOf(n).copyWith({.hasCommittedSearch = true}));
        n.submitSearch();
        QVERIFY(!valueOf(n).hasCommittedSearch() && !valueOf(n).inlineResults());
        QCOMPARE(personSearches(f).size(), std::size_t(1));
    }

    void categoryChange() {
        Fixture f;
        ProbeNotifier& n = f.open(QStringLiteral("/dashboard"));
        // Nothing to search: the committed flag stays, no hits show.
        n.put(valueOf(n).copyWith({.hasCommittedSearch = true}));
        awaitOne<bool>([&n](Callback<bool> done) { n.setCategory(SearchCategory::persons, noValue(done)); });
        QCOMPARE(valueOf(n).selectedCategory(), std::optional(SearchCategory::persons));
        QVERIFY(valueOf(n).hasCommittedSearch() && !valueOf(n).inlineResults());

        // With a query: the committed search ends, the quick hits show.
        f.life.gateway.reply(kPersonSearch, personHits({"Muster"}));
        // Text and contains filter are put into the state together and directly; going through
        // setQuery() would start a debounced search of its own and blur which one brought the
        // hits.
        n.put(valueOf(n).copyWith({.query = "Anna", .containsFilter = makeFilterValue({.text = "Anna"})}));
        awaitOne<bool>([&n](Callback<bool> done) { n.setCategory(SearchCategory::persons, noValue(done)); });
        QVERIFY(!valueOf(n).hasCommittedSearch());
        QCOMPARE(namesOf(valueOf(n).quickResults()), QStringList{"Anna Muster"});

        // Back to all: the persons' keyed tokens leave the line.
        n.setQuery(QStringLiteral("ort:Bern Anna"));
        QTRY_COMPARE(valueOf(n).query(), QStringLiteral("ort:Bern Anna"));
        // nullopt stands for all categories. The token ort:Bern leaves the line, but the entry of
        // field 1 still holds Bern.
        awaitOne<bool>([&n](Callback<bool> done) { n.setCategory(std::nullopt, noValue(done)); });
        QCOMPARE(valueOf(n).query(), QStringLiteral("Anna"));
        QCOMPARE(entryOf(valueOf(n).filterEntriesByCategory(), 1)->value->text,
                 std::optional<QString>("Bern"));
    }

    // The main shell's tab switch sets the category of the tenant's desktop
    // search to that of the tab's module, whatever location first made it;
    // a tab without one leaves the search without a category.
    void aTabSwitchSetsTheDesktopSearchCategory() {
        Fixture f;
        registerSearchFeature(f.scope());
        const ShellHooks& hooks = f.scope().read(shellHooksProvider);
        QVERIFY(hooks.tabOpened);
        // All switches are checked on this one notifier. It is made for a members location, yet
        // must follow tabs of other modules too; a switch that made or changed another instance
        // would leave it behind.
        const SearchInputKey desktop{SearchFamilyKey{QStringLiteral("/members/4"), true}, kTenant};
        SearchInputNotifier& shared = f.scope().read(inputSearchProvider, desktop);
        // In this order a leftover shows: each tab without a category follows one that set a
        // category, and documents comes again after worktime to prove that a category can return
        // from none.
        const std::pair<QString, std::optional<SearchCategory>> switches[] = {
            {ModuleKeys::documents, SearchCategory::documents},
            {ModuleKeys::members, SearchCategory::persons},
            {ModuleKeys::events, SearchCategory::events},
            {ModuleKeys::worktime, std::nullopt},
            {ModuleKeys::documents, SearchCategory::documents},
            {ModuleKeys::dashboard, std::nullopt}};
        for (const auto& [tab, category] : switches) {
            // A structured binding cannot be captured yet.
            const QString opened = tab;
            awaitOne<Unit>([&](Callback<Unit> done) { hooks.tabOpened(kTenant, opened, &f.context, done); });
            // Built (the build finds the categories), the switch's choice stays.
            QTRY_VERIFY_WITH_TIMEOUT(
                shared.state().hasValue() && !valueOf(shared).availableCategories().isEmpty(), 15000);
            QVERIFY2(valueOf(shared).selectedCategory() == category, qPrintable(tab));
        }
    }

    void aHeldListReadNeverPublishesOverANewerLine() {
        Fixture f;
        ProbeNotifier& n = f.open(QStringLiteral("/members"));
        // With this pause neither text starts a person search, so the calls held and awaited below
        // are list reads.
        n.setDebounceInterval(1h);
        f.holdLists = true;
        n.setQuery(QStringLiteral("konf:Zürich"));
        QVERIFY(f.life.gateway.waitForHeld(1));
        n.setQuery(QStringLiteral("Anna"));
        QTRY_COMPARE(valueOf(n).query(), QStringLiteral("Anna"));
        f.life.gateway.releaseHeld();
        QTRY_COMPARE_WITH_TIMEOUT(f.life.gateway.openCalls(), 0, 15000);
        QCoreApplication::processEvents();
        QCOMPARE(valueOf(n).query(), QStringLiteral("Anna"));
        QVERIFY(!valueOf(n).hasInvalidQueryFilter());
    }

    // Field 11 takes its values from a list. Bern is not in it, so the line is marked invalid, yet
    // both the typed text and the value stay as entered instead of being thrown away.
    void aTypedListTextWithoutMatchIsPublishedAsInvalid() {
        Fixture f;
        ProbeNotifier& n = f.open(QStringLiteral("/members"));
        n.setDebounceInterval(1h);
        n.setQuery(QStringLiteral("kanton:Bern"));
        QTRY_COMPARE_WITH_TIMEOUT(valueOf(n).query(), QStringLiteral("kanton:Bern"), 15000);
        QVERIFY(valueOf(n).hasInvalidQueryFilter());
        QCOMPARE(entryOf(valueOf(n).filterEntriesByCategory(), 11)->value->text,
                 std::optional<QString>("Bern"));
    }

    // The server's why, in whatever language the user reads: not a hint
    // of the program's own in its place.
    void aFailedRequestCarriesItsWhyUntilTheNextRun_data() {
        QTest::addColumn<AppLanguage>("language");
        QTest::newRow("German") << AppLanguage::de;
        QTest::newRow("Italian") << AppLanguage::it;
    }

    void aFailedRequestCarriesItsWhyUntilTheNextRun() {
        QFETCH(AppLanguage, language);
        Fixture f;
        f.scope().read(appLocaleProvider).set(language);
        ProbeNotifier& n = f.open(QStringLiteral("/members"));
        n.setDebounceInterval(0ms);
        f.life.gateway.reply(kPersonSearch, Reply::errorEnvelope(communicator::SYSTEM_UNAVAILABLE, "weg"));
        n.setQuery(QStringLiteral("Anna"));
        QTRY_VERIFY_WITH_TIMEOUT(valueOf(n).errorMessage().has_value(), 15000);
        QCOMPARE(*valueOf(n).errorMessage(), QStringLiteral("weg"));
        QCOMPARE(valueOf(n).errorCause(), FailureCause::none);
        QVERIFY(!valueOf(n).isLoading() && valueOf(n).quickResults().isEmpty());
        QCOMPARE(valueOf(n).inlineResults(), std::optional(QList<ResultEntry>{}));
        // The good reply has to be in place before the next text: another failure would set the
        // message again and hide that the new run had cleared it.
        f.life.gateway.reply(kPersonSearch, personHits({"Muster"}));
        n.setQuery(QStringLiteral("Ann"));
        QTRY_COMPARE(valueOf(n).query(), QStringLiteral("Ann"));
        QVERIFY(!valueOf(n).errorMessage());
    }

    // A search that brought no answer in time keeps that cause in the
    // state, and runs again, as it was sent, when the program runs its
    // failed loads again; before that, nothing asks again.
    void aSearchWithoutAnswerRunsAgainWithTheFailedLoads_data() {
        QTest::addColumn<QString>("run");
        QTest::newRow("quick search") << QString("quick");
        QTest::newRow("complete search") << QString("complete");
        QTest::newRow("category switch") << QString("category");
    }
    void aSearchWithoutAnswerRunsAgainWithTheFailedLoads() {
        QFETCH(QString, run);
        Fixture f;
        ProbeNotifier& n = f.open(QStringLiteral("/dashboard"));
        n.setDebounceInterval(0ms);
        // The call itself fails with a gRPC status here, in contrast to an answer that carries an
        // error; this is what yields the cause deadline.
        f.life.gateway.reply(kPersonSearch, Reply::failure(grpc::StatusCode::DEADLINE_EXCEEDED, "late"));
        const auto hits = [&n, &run] {
            return run == "complete" ? valueOf(n).inlineResults().value_or(QList<ResultEntry>())
                                     : valueOf(n).quickResults();
        };
        if (run == "category") {
            n.put(
                valueOf(n).copyWith({.query = "Anna", .containsFilter = makeFilterValue({.text = "Anna"})}));
            n.setCategory(SearchCategory::persons);
        } else {
            // Nothing to search yet: the category alone asks nothing.
            awaitOne<bool>(
                [&n](Callback<bool> done) { n.setCategory(SearchCategory::persons, noValue(done)); });
            n.setQuery(QStringLiteral("Anna"));
            // The quick search has to fail first. Submitting earlier could overtake it, and the
            // count taken below would depend on timing.
            if (run == "complete") {
                QTRY_VERIFY_WITH_TIMEOUT(valueOf(n).errorMessage().has_value(), 15000);
                n.submitSearch();
            }
        }
        // For the complete search the message of the failed quick search may still be there, so
        // the wait also asks for the committed flag and the end of loading.
        QTRY_VERIFY_WITH_TIMEOUT(valueOf(n).errorMessage().has_value() && !valueOf(n).isLoading() &&
                                     valueOf(n).hasCommittedSearch() == (run == "complete"),
                                 15000);
        QCOMPARE(valueOf(n).errorCause(), FailureCause::deadline);
        QCOMPARE(valueOf(n).inlineHitsPhase(), SearchHitsPhase::failed);
        // Kept as a base because the runs differ: the complete one has asked twice by now, the
        // others once.
        const std::size_t asked = f.count(kPersonSearch);

        f.life.gateway.reply(kPersonSearch, personHits({"Muster"}));
        QTest::qWait(50);
        QCOMPARE(f.count(kPersonSearch), asked);
        f.scope().rebuildFailed();
        QTRY_COMPARE_WITH_TIMEOUT(namesOf(hits()), QStringList{"Anna Muster"}, 15000);
        QVERIFY(!valueOf(n).errorMessage());
        QCOMPARE(valueOf(n).errorCause(), FailureCause::none);
        QCOMPARE(valueOf(n).hasCommittedSearch(), run == "complete");
        // One more request, also after the complete search: the quick search that failed before it
        // is not repeated.
        QCOMPARE(f.count(kPersonSearch), asked + 1);
        // Nothing failed since: nothing runs again.
        f.scope().rebuildFailed();
        QTest::qWait(50);
        QCOMPARE(f.count(kPersonSearch), asked + 1);
    }

    void savingSendsTheDifferenceAndReloads() {
        Fixture f;
        ProbeNotifier& n = f.open(QStringLiteral("/members"));
        const std::size_t loads = f.count(communicator::PROF_QUERY_STREAM_FIELDCONFSEARCH);

        // Without a change nothing is sent or reloaded.
        n.saveFilterConfiguration(SearchCategory::persons);
        QVERIFY(valueOf(n).isLoading());
        QTRY_VERIFY(!valueOf(n).isLoading());
        QVERIFY(operationsSent(f).empty());
        // No category: nothing is stored.
        n.saveFilterConfiguration(std::nullopt);
        QTRY_VERIFY(!valueOf(n).isLoading());
        QVERIFY(operationsSent(f).empty());
        QCOMPARE(f.count(communicator::PROF_QUERY_STREAM_FIELDCONFSEARCH), loads);

        // Two added, one removed (saved twice: both choices go).
        addTwoFields(n);
        // The entries start as 1, 5, 6 and 11; with 3 and 12 added and 1 removed they end as 3, 5,
        // 6, 11 and 12.
        n.removeFilterField(1);
        // Gives field 5 a value for two reasons: the submit below would have something to search,
        // and the reload is seen to empty it.
        n.updateFilterValue(5, makeFilterValue({.text = "x"}));
        n.saveFilterConfiguration(SearchCategory::persons);
        n.submitSearch(); // ignored while saving
        QTRY_VERIFY_WITH_TIMEOUT(!valueOf(n).isLoading(), 15000);
        // Fields 3 and 12 make two additions, the two stored choices of field 1 two deletions.
        QCOMPARE(operationsSent(f), (std::vector<communicator::ProtoOperation>{
                                        communicator::CRUD_ADD, communicator::CRUD_ADD,
                                        communicator::CRUD_DELETE, communicator::CRUD_DELETE}));
        QCOMPARE(f.count(communicator::PROF_QUERY_STREAM_FIELDCONFSEARCH), loads + 1);
        QVERIFY(!valueOf(n).hasCommittedSearch());
        QVERIFY(personSearches(f).empty());
        QVERIFY(!valueOf(n).errorMessage());
        // The entries are what the server holds, every value empty; the
        // stored choice of a field that is not searchable stays untouched.
        QCOMPARE(idsOf(valueOf(n).filterEntriesByCategory().at(SearchCategory::persons)),
                 (QList<int>{3, 5, 6, 11, 12}));
        // Field 8 is such a choice: stored but not among the entries. Taking each stored id
        // without an entry for removed would delete it.
        QVERIFY(storedChoices(f).contains(8));
        QVERIFY(!entryOf(valueOf(n).filterEntriesByCategory(), 5)->value);
        QVERIFY(!storedChoices(f).contains(1));
    }

    void aFailedCommandReloadsWhatTheServerHolds() {
        Fixture f;
        ProbeNotifier& n = f.open(QStringLiteral("/members"));
        addTwoFields(n);
        // The second command is refused: field 3 is stored, field 12 is not. The value is not
        // reset, so the later save also shows that its command, the third, passes.
        f.failCommand = 2;
        n.saveFilterConfiguration(SearchCategory::persons);
        QTRY_VERIFY_WITH_TIMEOUT(!valueOf(n).isLoading(), 15000);
        // The save's failure, not the search's.
        QVERIFY(!valueOf(n).errorMessage());
        QVERIFY(valueOf(n).saveFailure());
        QCOMPARE(*valueOf(n).saveFailure(), QStringLiteral("Exception: Speichern abgelehnt"));
        // The first addition reached the server and shows; the second not.
        QCOMPARE(idsOf(valueOf(n).filterEntriesByCategory().at(SearchCategory::persons)),
                 (QList<int>{1, 3, 5, 6, 11}));

        // Saving again sends no addition for the field already stored.
        addTwoFields(n); // 3 is there already
        // Taken after the fields were added again: adding sends nothing, and the refused command
        // is part of this base.
        const std::size_t before = operationsSent(f).size();
        n.saveFilterConfiguration(SearchCategory::persons);
        QTRY_VERIFY_WITH_TIMEOUT(!valueOf(n).isLoading(), 15000);
        QVERIFY(!valueOf(n).saveFailure());
        QCOMPARE(operationsSent(f).size(), before + 1);
        // Exactly one each: a repeated addition would store a second choice for the same field, as
        // field 1 has at the start.
        QCOMPARE(storedChoices(f).count(3), 1);
        QCOMPARE(storedChoices(f).count(12), 1);
    }
};

ORV_TEST_MAIN_IN_FOREIGN_ZONE(TestSearchRuns)

} // namespace tst_search_runs

#include "tst_search_runs.moc"
