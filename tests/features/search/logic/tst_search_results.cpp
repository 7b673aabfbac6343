/*
 * Checks the logic beneath the search result lists without opening a window: how records turn into
 * result entries, how words, labels and page locations map to a category, and which parts of a key
 * or state decide equality. These slots call into the search code with fixed values and compare
 * the answers, independent of one another. The last slot is different: it watches a result view
 * through an AppScope and finishes its load by hand, so that the loading, value and error states
 * can be looked at one after the other. There the order counts, as a load has to be under way
 * before it can be answered.
 */
#include <QtTest>

#include "core/l10n/app_localizations.h"
#include "core/scope/app_scope.h"
#include "core/time/app_time.h"
#include "features/search/mappers/search_result_mapper.h"
#include "features/search/models/result_model.h"
#include "features/search/models/result_person_model.h"
#include "features/search/services/search_family_key.h"
#include "features/search/services/search_service.h"
#include "features/search/state/base_result_view_notifier.h"
#include "features/search/state/result_view_key.h"
#include "modules/document/models/result_document_model.h"
#include "modules/event/models/result_appointment_model.h"
#include "support/meta_types.h"
#include "support/test_main.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_search_results {} // namespace tst_search_results

namespace tst_search_results {

namespace {

// A result list whose load the test finishes by hand.
class ScriptedResultView : public BaseResultViewNotifier {
public:
    explicit ScriptedResultView(const ResultViewKey& key) : BaseResultViewNotifier(key) {}

    // Answers the load under way with a value. The callback is taken out of m_pending before it is
    // called, so one load cannot be answered twice and a new load started from inside the call
    // would not be overwritten. Needs a preceding buildForKey(), since otherwise there is no
    // callback to call.
    void finish(GenericResultViewState state) {
        auto done = std::exchange(m_pending, {});
        done(Result<GenericResultViewState>::ok(std::move(state)));
    }
    void failLoad(const QString& message) {
        auto done = std::exchange(m_pending, {});
        done(Result<GenericResultViewState>::fail(message));
    }
    int loads = 0;

protected:
    // Keeps the callback instead of answering it, which leaves the view loading until finish() or
    // failLoad() is called. The counter shows how often the base class really asked for a load.
    void buildForKey(const ResultViewKey&, QObject*, Callback<Result<GenericResultViewState>> done) override {
        ++loads;
        m_pending = std::move(done);
    }

private:
    // Filled by buildForKey() and emptied again by finish() or failLoad().
    Callback<Result<GenericResultViewState>> m_pending;
};

// The family builds a holder from its key on demand. An equal key gets the holder that already
// exists, which the end of resultViewNotifier() checks.
const Family<ScriptedResultView, ResultViewKey> scriptedResultViewProvider{
    QStringLiteral("scriptedResultViewProvider"), [](AppScope&, const ResultViewKey& key) {
        return BaseResultViewNotifier::create<ScriptedResultView>(key);
    }};

// Makes a new entry on each call, even for an id used before. stateEquality() relies on this to
// tell the same entry from one with equal content.
ResultEntry person(int id) {
    return ResultPersonModel::fromModel({.id = id, .firstName = "P", .lastName = QString::number(id)});
}

} // namespace

// QtTest runs a slot that has a partner ending in _data once for each row that partner adds.
class TestSearchResults : public QObject {
    Q_OBJECT

private slots:
    void resultModels() {
        const auto anna = ResultPersonModel::fromModel(
            {.id = 12, .firstName = "Anna", .lastName = "", .birthDate = AppTime::dateTime(1980, 3, 5)});
        QCOMPARE(anna->key(), QStringLiteral("persons:12"));
        QCOMPARE(anna->id(), QStringLiteral("12"));
        // First and last name are joined by a blank that stays when one of them is empty: "Anna"
        // and "" give "Anna ", while "" and "Muster" give " Muster" below.
        QCOMPARE(anna->name(), QStringLiteral("Anna "));
        QCOMPARE(anna->subtitle().value(), QStringLiteral("05.03.1980"));
        QCOMPARE(anna->category(), SearchCategory::persons);
        const auto noFirst = ResultPersonModel::fromModel({.id = 3, .firstName = "", .lastName = "Muster"});
        QCOMPARE(noFirst->name(), QStringLiteral(" Muster"));
        // Without a birth date the subtitle is present but empty. The appointment further down has
        // no subtitle at all, so callers have to expect both.
        QCOMPARE(noFirst->subtitle().value(), QString());

        DocumentModel link{
            .id = 12, .folderId = 4, .documentTenantId = 1, .description = QStringLiteral("Protokoll")};
        // An origId that differs from the id must not reach the entry: with id 12 and origId 40,
        // both key and id still say 12.
        link.origId = 40;
        const auto document = ResultDocumentModel::fromModel(link);
        QCOMPARE(document->key(), QStringLiteral("normal:documents:12"));
        QCOMPARE(document->id(), QStringLiteral("12"));
        // The link has no name, so a German placeholder stands in, and the description is shown as
        // the subtitle rather than as the name.
        QCOMPARE(document->name(), QStringLiteral("Unbenanntes Dokument"));
        QCOMPARE(document->subtitle().value(), QStringLiteral("Protokoll"));
        QCOMPARE(document->category(), SearchCategory::documents);
        QCOMPARE(ResultDocumentModel::fromModel({.id = 2, .name = QStringLiteral("Brief")})->name(),
                 QStringLiteral("Brief"));

        const auto appointment =
            ResultAppointmentModel::fromModel({.appointmentId = 8,
                                               .title = "Probe",
                                               .start = AppTime::dateTime(2024, 5, 1, 19),
                                               .end = std::nullopt});
        QCOMPARE(appointment->key(), QStringLiteral("events:8"));
        QCOMPARE(appointment->name(), QStringLiteral("Probe"));
        QCOMPARE(appointment->category(), SearchCategory::events);
        QVERIFY(!appointment->subtitle());
    }

    // The rows show the matching rules: surrounding blanks and letter case do not count, "event"
    // and "docs" are accepted beside "Termine" and "Document", and an empty or unknown word falls
    // back to persons.
    void fieldCategory_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<SearchCategory>("category");
        QTest::newRow("empty") << "" << SearchCategory::persons;
        QTest::newRow("hh") << "hh" << SearchCategory::persons;
        QTest::newRow("Termine with blanks") << " Termine " << SearchCategory::events;
        QTest::newRow("event") << "EVENT" << SearchCategory::events;
        QTest::newRow("docs") << "docs" << SearchCategory::documents;
        QTest::newRow("Document") << "Document" << SearchCategory::documents;
        QTest::newRow("unknown word") << "schluessel" << SearchCategory::persons;
    }

    void fieldCategory() {
        QFETCH(QString, word);
        FieldModel field;
        field.fieldModulSysname = word;
        // QTEST compares with the current row's "category" column, which is why that column is not
        // fetched above.
        QTEST(SearchResultMapper::mapFieldToSearchCategory(field), "category");
    }

    void categoryLabels() {
        const AppLocalizations& fr = AppLocalizations::of(AppLanguage::fr);
        QCOMPARE(SearchResultMapper::searchCategoryLabel(fr, SearchCategory::events),
                 QStringLiteral("Événements"));
        QCOMPARE(SearchResultMapper::searchCategoryLabel(AppLocalizations::german(), SearchCategory::persons),
                 QStringLiteral("Mitglieder"));
        // Label and category have to undo each other within one language, otherwise a choice made
        // by its label would end up in another category.
        for (SearchCategory c : {SearchCategory::persons, SearchCategory::events, SearchCategory::documents})
            QCOMPARE(SearchResultMapper::searchCategoryFromLabel(
                         fr, SearchResultMapper::searchCategoryLabel(fr, c)),
                     c);
        // English "Events" is also the German label, but French labels
        // are compared in French only.
        QCOMPARE(SearchResultMapper::searchCategoryFromLabel(fr, QStringLiteral("Events")),
                 SearchCategory::all);
        // The genuine French label for "all" gives the same answer as the unknown label above,
        // because SearchCategory::all is also the fallback.
        QCOMPARE(SearchResultMapper::searchCategoryFromLabel(fr, QStringLiteral("Tous")),
                 SearchCategory::all);
    }

    // A location is matched by how it starts: "/eventsx" still counts as events, and the rest of
    // "/members/4?tenantId=1" is ignored. A page of another module and a missing location both
    // give no category.
    void locationCategory_data() {
        QTest::addColumn<std::optional<QString>>("location");
        QTest::addColumn<std::optional<SearchCategory>>("category");
        QTest::newRow("events") << std::optional<QString>("/events") << std::optional(SearchCategory::events);
        QTest::newRow("prefix only") << std::optional<QString>("/eventsx")
                                     << std::optional(SearchCategory::events);
        QTest::newRow("member page") << std::optional<QString>("/members/4?tenantId=1")
                                     << std::optional(SearchCategory::persons);
        QTest::newRow("documents") << std::optional<QString>("/documents")
                                   << std::optional(SearchCategory::documents);
        QTest::newRow("dashboard") << std::optional<QString>("/dashboard") << std::optional<SearchCategory>();
        QTest::newRow("none") << std::optional<QString>() << std::optional<SearchCategory>();
    }

    void locationCategory() {
        QFETCH(std::optional<QString>, location);
        QFETCH(std::optional<SearchCategory>, category);
        QVERIFY(SearchService::getCategoryForLocation(location) == category);
    }

    // Where a category's results show: its module's tab, and back again.
    void categoryLocation() {
        const std::pair<SearchCategory, std::optional<QString>> rows[] = {
            {SearchCategory::persons, QStringLiteral("/members")},
            {SearchCategory::events, QStringLiteral("/events")},
            {SearchCategory::documents, QStringLiteral("/documents")},
            {SearchCategory::all, std::nullopt}};
        for (const auto& [category, location] : rows) {
            QCOMPARE(SearchService::locationOfCategory(category), location);
            // SearchCategory::all has no tab of its own, so there is no location to map back from.
            if (location)
                QVERIFY(SearchService::getCategoryForLocation(location) == category);
        }
    }

    void resultViewKeys() {
        // The keys folder and renamed differ in the id list, the title and the fifth argument and
        // are still one key. Another node type or another last argument makes a different key.
        const ResultViewKey folder =
            ResultViewKey::fromDrawer({1, 2}, "Gruppe", 7, ResultNodeType::groupFolder, 0, 1);
        const ResultViewKey renamed =
            ResultViewKey::fromDrawer({3}, "Andere", 7, ResultNodeType::groupFolder, 5, 1);
        const ResultViewKey group =
            ResultViewKey::fromDrawer({1, 2}, "Gruppe", 7, ResultNodeType::groupHeader, 0, 1);
        const ResultViewKey otherTenant =
            ResultViewKey::fromDrawer({1, 2}, "Gruppe", 7, ResultNodeType::groupFolder, 0, 2);
        QCOMPARE(folder, renamed);
        // Equal keys need equal hashes, or a hash lookup could miss the entry. Likewise neither
        // may sort before the other, or an ordered map would hold both.
        QCOMPARE(qHash(folder), qHash(renamed));
        QVERIFY(!(folder < renamed) && !(renamed < folder));
        QVERIFY(folder != group);
        QVERIFY(folder < group || group < folder);
        QVERIFY(folder != otherTenant);
    }

    void searchFamilyKeys() {
        // On a desktop the location does not count, so the pages share one key and with it one
        // search.
        const SearchFamilyKey members = SearchFamilyKey::fromContext("/members", DeviceType::desktop);
        const SearchFamilyKey documents = SearchFamilyKey::fromContext("/documents", DeviceType::desktop);
        QCOMPARE(members, documents);
        QCOMPARE(qHash(members), qHash(documents));
        QVERIFY(!(members < documents) && !(documents < members));

        // On a mobile device the whole location counts, its query part included, so "/members" and
        // "/members?x=1" are two keys. A tablet gets the same key as a mobile device.
        const SearchFamilyKey narrow = SearchFamilyKey::fromContext("/members", DeviceType::mobile);
        const SearchFamilyKey narrowQuery = SearchFamilyKey::fromContext("/members?x=1", DeviceType::mobile);
        QVERIFY(narrow != narrowQuery);
        QVERIFY(narrow < narrowQuery || narrowQuery < narrow);
        QVERIFY(narrow != members);
        QCOMPARE(narrow, SearchFamilyKey::fromContext("/members", DeviceType::tablet));
    }

    void stateEquality() {
        const ResultEntry a = person(1);
        const ResultEntry b = person(2);
        const GenericResultViewState state{.headerTitle = "G", .results = {a, b}, .activeNodeId = 3};
        GenericResultViewState same = state;
        // Setting hasLoadedOnce to false leaves the state equal and its hash unchanged.
        same.hasLoadedOnce = false;
        QCOMPARE(state, same);
        QCOMPARE(qHash(state), qHash(same));

        GenericResultViewState reordered = state;
        // The same two entries in another order make another state.
        reordered.results = {b, a};
        QVERIFY(state != reordered);
        // Equal records made twice are other entries.
        GenericResultViewState remade = state;
        remade.results = {person(1), b};
        QVERIFY(state != remade);
        QVERIFY(state != state.withSelectedItem(a));
    }

    void resultViewNotifier() {
        AppScope scope;
        const ResultViewKey key = ResultViewKey::fromDrawer({}, "Ordner", 9, ResultNodeType::folder, 2, 1);
        Watch<ScriptedResultView> view = scope.watch(scriptedResultViewProvider, key);
        // Watching the key is enough to start the load, and it starts exactly once.
        QVERIFY(view->state().isLoading());
        QCOMPARE(view->loads, 1);

        // Before the first load, a selection changes nothing.
        QSignalSpy changed(view.get(), &StateHolder::changed);
        view->setSelectedItem(person(1));
        QCOMPARE(changed.count(), 0);
        QVERIFY(view->state().isLoading());

        const ResultEntry a = person(1);
        // The answer takes effect within this call, so the value can be read on the next line
        // without waiting.
        view->finish({.headerTitle = "Ordner", .results = {a}, .resultNodeType = ResultNodeType::folder});
        QVERIFY(view->state().hasValue());
        QVERIFY(!view->state().value().selectedItem);
        view->setSelectedItem(a);
        QCOMPARE(view->state().value().selectedItem, a);
        QCOMPARE(view->state().value().results, QList<ResultEntry>{a});
        view->setSelectedItem(nullptr);
        QVERIFY(!view->state().value().selectedItem);

        // A reload that fails leaves no state to select in.
        view->build();
        // The reload shows as loading even though a value was there before.
        QVERIFY(view->state().isLoading());
        view->failLoad("weg");
        QVERIFY(view->state().hasError());
        // Counted after the failure, so that a signal sent by the selection is the one thing that
        // could change the number.
        const int before = int(changed.count());
        view->setSelectedItem(a);
        QCOMPARE(int(changed.count()), before);

        // An equal key (other title and root) reaches the same holder.
        Watch<ScriptedResultView> again =
            scope.watch(scriptedResultViewProvider,
                        ResultViewKey::fromDrawer({4}, "Neu", 9, ResultNodeType::folder, 0, 1));
        QCOMPARE(again.get(), view.get());

        // Gone after the last handle.
        view.reset();
        // Both handles refer to one holder, so it can go once the second is reset too. Its removal
        // is waited for, as it need not happen inside reset().
        again.reset();
        QTRY_VERIFY(!scope.existing(scriptedResultViewProvider, key));
    }
};

ORV_TEST_GUILESS_MAIN(TestSearchResults)

} // namespace tst_search_results

#include "tst_search_results.moc"
