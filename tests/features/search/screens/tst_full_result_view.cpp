/*
 * Drives the full search result page through a scripted gateway and hand-built search states, and
 * checks what a user would see and where a hit leads. PageHost sets up routes, router, search
 * notifier and a shown window; tests then put a state into the notifier and read the view's form,
 * header, sections and placeholder. Two paths feed the page: most tests write finished states
 * directly, while thePageFollowsTheSearch also submits real searches whose replies the gateway
 * holds or releases. The route test builds the page from the registered route instead of using
 * PageHost. The last test follows clicks and openHit calls into the shared router, popping after
 * each opened page so that the next hit starts from the same place.
 */
#include <QLabel>
#include <QScrollArea>
#include <QtTest>

#include "../state/search_state_fixture.h"
#include "app/router/app_router_provider.h"
#include "core/l10n/app_locale.h"
#include "core/navigation/module_registry.h"
#include "core/theme/ui/ui_context.h"
#include "core/time/app_time.h"
#include "core/widgets/elided_label.h"
#include "features/search/models/result_person_model.h"
#include "features/search/presentation/filters/search_category_selector.h"
#include "features/search/presentation/search_result/full_result_view.h"
#include "features/search/presentation/search_result/search_shell.h"
#include "features/search/presentation/search_tile/result_tiles.h"
#include "modules/document/models/result_document_model.h"
#include "modules/event/models/result_appointment_model.h"
#include "shared/layout/widgets/base_feature_shell_layout.h"
#include "shared/layout/widgets/empty_selection_placeholder.h"
#include "support/screenshot.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;
using namespace std::chrono_literals;

// Its own namespace: the tests of an area are compiled together.
namespace tst_full_result_view {

namespace {

// The gateway matches scripted replies to this query, so the person searches in
// thePageFollowsTheSearch get their answers under this key.
constexpr int kPersonSearch = communicator::MEM_QUERY_STREAM_SEARCH_RESULTS;
// Opens the notifier and also yields the key given to the view. Both must use the same location,
// or the page would watch another search than the one the tests change.
const QString kMembers = QStringLiteral("/members");

// Goes through the same fromModel conversion for each person, so the displayed name is composed by
// the model: "Anna" and "Keller" are read back as "Anna Keller".
ResultEntry person(int id, const QString& first, const QString& last) {
    PersonSummaryModel p;
    p.id = id;
    p.firstName = first;
    p.lastName = last;
    return ResultPersonModel::fromModel(p);
}

// A missing ext is passed on as std::nullopt, which aHitOpensItsRecord uses for a document that
// cannot be opened. The id is also part of the name, so 4 gives "Bericht 4".
ResultEntry documentEntry(int id, std::optional<QString> ext) {
    DocumentModel d;
    d.id = id;
    d.name = QStringLiteral("Bericht %1").arg(id);
    d.ext = std::move(ext);
    return ResultDocumentModel::fromModel(d);
}

// Title and start are fixed because the tests only depend on the category and on the calendar
// opening; the start does not follow the current day.
ResultEntry appointment(int id) {
    AppointmentSummaryModel a;
    a.appointmentId = id;
    a.title = QStringLiteral("Probe");
    a.start = QDateTime(QDate(2025, 3, 4), QTime(19, 0));
    return ResultAppointmentModel::fromModel(a);
}

// A hit of a category that has no page.
class OtherHit : public ResultModel {
public:
    // Uses SearchCategory::all, which makes the hit land in the last section of the grouped page
    // and leaves openHit without a route. Key and id are the same for each instance, so two of
    // them in one list would share a key.
    explicit OtherHit(QString name)
        : ResultModel(QStringLiteral("other:1"), QStringLiteral("1"), std::move(name), std::nullopt,
                      SearchCategory::all, SearchResultType::normal) {}
};

// Wraps plain text as a filter value and leaves its spaces in place, so that trimming is left to
// the page under test.
SearchFilterValueRef contents(const QString& text) {
    return makeFilterValue({.text = text});
}

// The search of the members tab with the routes of the two modules a hit
// opens, and the full result page on it.
struct PageHost {
    // Member order matters: ui is built from f.life.root and so must come after f. Destruction
    // runs in reverse, so the window deletes its child view while the theme context and the scope
    // still exist.
    Fixture f;
    UiContext ui{f.life.root, UiContext::Options{true, Brightness::light}};
    AppRouter* router = nullptr;
    ProbeNotifier* n = nullptr;
    // The state as it was right after opening. Each put() starts from this copy, not from the
    // latest state, so nothing from an earlier put() leaks into the next one.
    SearchInputState built;
    QWidget window;
    FullResultView* view = nullptr;

    // Registers the detail routes and the search routes before the router is read, then opens the
    // search before the view is made for the same key. Keep this order when adding modules.
    PageHost() {
        ModuleRegistry& modules = f.scope().read(moduleRegistryProvider);
        modules.module(AppTabId::members).add("/members/:id", "member_detail", {});
        modules.module(AppTabId::documents).add("/documents/:id/:ext", "documents_detail", {});
        addSearchRoutes(f.scope());
        router = &f.scope().read(appRouterProvider).router();
        n = &f.open(kMembers);
        // Without a delay, a changed query does not make a test wait for the typing pause.
        n->setDebounceInterval(0ms);
        built = valueOf(*n);
        view = new FullResultView(f.scope(), Fixture::keyAt(kMembers).key, kTenant, &window);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        window.resize(1000, 700);
        window.show();
        // A QVERIFY here would only leave the constructor and let the test go on with a half-built
        // host, so a window that never appears ends the program.
        if (!QTest::qWaitForWindowExposed(&window))
            qFatal("not shown");
    }

    // Replaces the notifier's state as a whole: fields not named in the change fall back to those
    // in built. To change the current state instead, copy from valueOf(*n), as the failure case
    // does.
    void put(SearchInputState::Change change) { n->put(built.copyWith(std::move(change))); }
    // The default query has a space on each side on purpose: headers are expected to show „Anna“,
    // so tests using it also check the trimming. Without a category the hits are grouped; with one
    // they form a flat list.
    void showHits(QList<ResultEntry> hits, std::optional<SearchCategory> category = std::nullopt,
                  const QString& query = QStringLiteral(" Anna ")) {
        // hasCommittedSearch marks the query as submitted. The untouched opening state, by
        // contrast, shows the notSubmitted form.
        put({.query = query,
             .selectedCategory = category,
             .inlineResults = std::optional<QList<ResultEntry>>(std::move(hits)),
             .hasCommittedSearch = true});
    }
    // Gives title and message in that order, or an empty list when the view has no placeholder.
    // Callers that use value(0) therefore get an empty string instead of an out-of-range access.
    QStringList placeholder() const {
        const EmptySelectionPlaceholder* p = view->placeholder();
        if (!p)
            return {};
        return {p->titleLabel()->text(), p->messageLabel()->text()};
    }
};

// isVisibleTo asks whether the spinner would show if the page did, so the answer does not hinge on
// the page's own window. A spinner that was never created counts as not shown.
bool spinnerShown(const QWidget& page) {
    const auto* spinner = page.findChild<QWidget*>(QStringLiteral("searchSpinner"));
    return spinner && spinner->isVisibleTo(&page);
}

// Reads the names from the cards' tiles and not from the hits passed in, so a comparison covers
// both which cards were made and their order.
QList<QString> namesOf(const FullResultView::Section& section) {
    QList<QString> names;
    for (const ResultCard* card : section.cards)
        names.append(card->tile()->result()->name());
    return names;
}

} // namespace

class TestFullResultView : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all tests here; the fixtures include an appointment with a start time, and
    // the time service has to be ready by then.
    void initTestCase() { QVERIFY(AppTime::initialize()); }

    // "7a" and "-3" are the telling rows: a parser that stops at the first non-digit would take 7,
    // and a plain signed conversion would accept -3. Both must count as missing.
    void theRouteNeedsAWholeTenantId_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("usable");
        QTest::newRow("absent") << "/fullsearch" << false;
        QTest::newRow("empty") << "/fullsearch?tenantId=" << false;
        QTest::newRow("letters after digits") << "/fullsearch?tenantId=7a" << false;
        QTest::newRow("signed") << "/fullsearch?tenantId=-3" << false;
        QTest::newRow("whole number") << "/fullsearch?tenantId=3" << true;
    }

    // Matches the location in the router first, then builds the page from the registry's route
    // with that match. A bad tenant still matches the route; it is the page that shows the
    // message.
    void theRouteNeedsAWholeTenantId() {
        QFETCH(QString, location);
        QFETCH(bool, usable);
        Fixture f;
        UiContext ui{f.life.root, UiContext::Options{true, Brightness::light}};
        addSearchRoutes(f.scope());
        const ModuleRegistry& modules = f.scope().read(moduleRegistryProvider);
        QCOMPARE(modules.searchRoutes().size(), 1);
        // A reference into the registry, which lives in the fixture's scope, so it must not be
        // used after f is gone.
        const ModuleRoutes::Route& route = modules.searchRoutes().first();
        QCOMPARE(route.name, QStringLiteral("full_search"));
        // The router finds the page's route in the search branch, no placeholder.
        AppRouter& router = f.scope().read(appRouterProvider).router();
        const std::optional<RouteMatch> match = router.table().match(location);
        QVERIFY(match);
        QCOMPARE(match->route.name, QStringLiteral("full_search"));
        QCOMPARE(match->route.branch, kSearchBranchIndex);

        // Counted after the setup and before the page is built, so that a difference can only come
        // from the page.
        const std::size_t requestsBefore = f.life.gateway.requests().size();
        // The page is made without a parent, so the unique_ptr is its sole owner and deletes it
        // before the fixture goes.
        std::unique_ptr<QWidget> page(route.page(*match, nullptr));
        auto* shell = qobject_cast<SearchShell*>(page.get());
        QVERIFY(shell);
        auto* frame = shell->findChild<BaseFeatureShellLayout*>();
        QVERIFY(frame);
        QCOMPARE(frame->permissionKey(), QStringLiteral("search"));
        // Either no drawer was made or it is hidden; both are accepted.
        QVERIFY(!frame->drawerPane() || !frame->drawerPane()->isVisibleTo(frame));
        auto* message = shell->findChild<QLabel*>(QStringLiteral("missingTenant"));
        if (usable) {
            QVERIFY(!message);
            QVERIFY(qobject_cast<FullResultView*>(shell->page()));
            // Building the page must create the search state for this tenant, and under the
            // default family key, not under the key of a module's tab.
            QVERIFY(f.scope().contains(inputSearchProvider, SearchInputKey{SearchFamilyKey{}, kTenant}));
            // The request is sent after the page is built, so the test waits for the count to rise
            // instead of comparing it at once.
            QTRY_VERIFY_WITH_TIMEOUT(f.life.gateway.requests().size() > requestsBefore, 15000);
        } else {
            QVERIFY(message);
            QCOMPARE(message->text(), QStringLiteral("Die Mandanten-ID fehlt für die Suche."));
            QVERIFY(!shell->findChild<FullResultView*>());
            // No search state was read (none exists for the tenant), and
            // nothing was asked of the server.
            QVERIFY(!f.scope().contains(inputSearchProvider, SearchInputKey{SearchFamilyKey{}, kTenant}));
            QCOMPARE(f.life.gateway.requests().size(), requestsBefore);
        }
    }

    void thePageFollowsTheSearch() {
        // Steps through the forms in the order a user meets them. Each step builds on the notifier
        // state left by the one before, so the steps cannot be reordered freely.
        PageHost h;
        QCOMPARE(h.view->form(), FullResultView::Form::notSubmitted);
        QCOMPARE(h.placeholder(),
                 (QStringList{"Allgemeine Suche",
                              "Geben Sie einen Suchbegriff ein und bestätigen Sie mit Enter."}));

        // A real complete search: the spinner while it runs, then nothing.
        h.f.life.gateway.reply(kPersonSearch, personHits({}).held());
        // Setting the query does not start the search; submitSearch() does. The held reply keeps
        // the request open, which gives the test time to see the loading form.
        h.put({.query = QStringLiteral("Anna")});
        h.n->submitSearch();
        QVERIFY(h.f.life.gateway.waitForHeld(1));
        QCOMPARE(h.view->form(), FullResultView::Form::loading);
        QVERIFY(spinnerShown(*h.view));
        h.f.life.gateway.releaseHeld();
        QTRY_COMPARE_WITH_TIMEOUT(h.view->form(), FullResultView::Form::noResults, 15000);
        QCOMPARE(h.placeholder(),
                 (QStringList{"Keine Ergebnisse", "Probieren Sie ein anderes Schlüsselwort aus."}));
        QVERIFY(!spinnerShown(*h.view));

        // And with hits: the flat list of the tab's category.
        h.f.life.gateway.reply(kPersonSearch, personHits({"Keller", "Zürcher"}));
        // The query is still "Anna", so submitting it again must send a new request and replace
        // the empty result with the new reply.
        h.n->submitSearch();
        QTRY_COMPARE_WITH_TIMEOUT(h.view->form(), FullResultView::Form::results, 15000);
        QCOMPARE(h.view->headerText(), QStringLiteral("Personen für „Anna“"));
        QCOMPARE(h.view->sections().size(), 1);
        QVERIFY(!h.view->sections()[0].horizontal);
        QCOMPARE(namesOf(h.view->sections()[0]), (QList<QString>{"Anna Keller", "Anna Zürcher"}));

        // A failed search: the page's sentence and the server's why.
        h.n->put(valueOf(*h.n).copyWith({.errorMessage = std::optional<QString>(QStringLiteral("kaputt"))}));
        QCOMPARE(h.view->form(), FullResultView::Form::failed);
        QVERIFY(h.view->findChildren<QLabel*>().size() > 0);
        // Collects over all labels and counts only visible ones, because a label with the right
        // text that is hidden would not tell the user anything.
        bool failedShown = false;
        for (const QLabel* l : h.view->findChildren<QLabel*>())
            failedShown |=
                l->isVisibleTo(h.view) &&
                l->text() == QStringLiteral("Die Suchergebnisse konnten nicht geladen werden.\nkaputt");
        QVERIFY(failedShown);
        // A state that could not be built says so, and why.
        h.n->putFailed(QStringLiteral("keine Verbindung"));
        QCOMPARE(h.view->form(), FullResultView::Form::failed);
        failedShown = false;
        for (const QLabel* l : h.view->findChildren<QLabel*>())
            failedShown |=
                l->isVisibleTo(h.view) &&
                l->text() == QStringLiteral("Die Suche konnte nicht geladen werden.\nkeine Verbindung");
        QVERIFY(failedShown);
    }

    void documentContentsGiveTheLabel() {
        PageHost h;
        // The query holds only blanks, so the label has to come from the contents filter. "
        // Rechnung " is shown as „Rechnung“, which checks that the filter text is trimmed as well.
        const SearchInputState::Change contentsSearch{
            .query = QStringLiteral("  "),
            .selectedCategory = std::optional<SearchCategory>(SearchCategory::documents),
            .isFileContentsFilterAdded = true,
            .fileContentsFilter = contents(QStringLiteral(" Rechnung ")),
            .inlineResults = std::optional<QList<ResultEntry>>(QList<ResultEntry>{}),
            .hasCommittedSearch = true};
        h.put(contentsSearch);
        QCOMPARE(h.view->form(), FullResultView::Form::noResults);
        QCOMPARE(h.placeholder().value(0), QStringLiteral("Kein passender Dokumentinhalt gefunden."));

        // Copies the change and replaces only the hits, so the header differs from the empty case
        // for no other reason.
        SearchInputState::Change withHits = contentsSearch;
        withHits.inlineResults =
            std::optional<QList<ResultEntry>>(QList<ResultEntry>{documentEntry(1, "pdf")});
        h.put(withHits);
        QCOMPARE(h.view->headerText(), QStringLiteral("Dokumente für „Rechnung“"));

        // A filter of three blanks is added but says nothing, so the page falls back to the
        // general title and does not speak of document contents.
        SearchInputState::Change blank = contentsSearch;
        blank.fileContentsFilter = contents(QStringLiteral("   "));
        h.put(blank);
        QCOMPARE(h.placeholder().value(0), QStringLiteral("Keine Ergebnisse"));
    }

    void hitsAreGroupedByCategory() {
        PageHost h;
        // The hits are passed in mixed order: event, other, document, person, document, person.
        // The sections must come out as persons, documents, events, other, with the input order
        // kept inside each.
        const ResultEntry other = std::make_shared<OtherHit>(QStringLiteral("Sonstiges"));
        h.showHits({appointment(1), other, documentEntry(2, "pdf"), person(3, "Anna", "Keller"),
                    documentEntry(4, "doc"), person(5, "Anna", "Zürcher")});
        QCOMPARE(h.view->headerText(), QStringLiteral("Suchergebnisse für „Anna“"));
        QVERIFY(h.view->selector() && h.view->selector()->isVisibleTo(h.view));
        const QList<FullResultView::Section>& sections = h.view->sections();
        QCOMPARE(sections.size(), 4);
        QCOMPARE(sections[0].category, SearchCategory::persons);
        // Only the persons section is expected to scroll sideways, and strip is the widget that
        // holds its cards.
        QVERIFY(sections[0].horizontal && sections[0].strip);
        QCOMPARE(namesOf(sections[0]), (QList<QString>{"Anna Keller", "Anna Zürcher"}));
        QCOMPARE(sections[1].category, SearchCategory::documents);
        QVERIFY(!sections[1].horizontal);
        QCOMPARE(sections[1].cards.size(), 2);
        QCOMPARE(sections[2].category, SearchCategory::events);
        QCOMPARE(sections[3].category, SearchCategory::all);
        // Two persons, two documents, one appointment and one other hit give "2", "2", "1", "1",
        // read from the labels in section order.
        QList<QString> counts;
        for (const auto& s : sections)
            counts.append(s.count->text());
        QCOMPARE(counts, (QList<QString>{"2", "2", "1", "1"}));
        // The persons lie side by side in the strip, the documents one under
        // the other.
        QTRY_VERIFY(sections[0].cards[1]->isVisible());
        QCOMPARE(sections[0].cards[0]->y(), sections[0].cards[1]->y());
        QVERIFY(sections[0].cards[1]->x() > sections[0].cards[0]->x());
        QVERIFY(sections[1].cards[1]->y() > sections[1].cards[0]->y());
        // The window is 1000 wide, and the expected width comes from the same function whose edge
        // values are checked in theBodyIsCentredAndTheStripFollowsTheWindow.
        QTRY_COMPARE(h.view->content()->width(), centredBodySpan(1000).width);
        keepScreenshot(h.window.grab().toImage(), QStringLiteral("full_result_grouped.png"));

        // Only documents: one vertical section.
        h.showHits({documentEntry(2, "pdf"), documentEntry(4, "doc")});
        QCOMPARE(h.view->sections().size(), 1);
        QCOMPARE(h.view->sections()[0].category, SearchCategory::documents);
        QVERIFY(!h.view->sections()[0].horizontal);

        // The persons category: the same persons as a vertical flat list.
        h.showHits({person(3, "Anna", "Keller"), person(5, "Anna", "Zürcher")}, SearchCategory::persons);
        QCOMPARE(h.view->sections().size(), 1);
        // A flat list has no count label, so count is null here; code that reads it must check
        // first.
        QVERIFY(!h.view->sections()[0].horizontal && !h.view->sections()[0].count);
        QCOMPARE(h.view->headerText(), QStringLiteral("Personen für „Anna“"));
    }

    // The quotation marks differ by language as well as the words, and French sets spaces inside
    // them, so each header is written out in full.
    void theHeaderSpeaksTheLanguage_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("header");
        QTest::newRow("de") << int(AppLanguage::de) << "Suchergebnisse für „Anna“";
        QTest::newRow("en") << int(AppLanguage::en) << "Search results for “Anna”";
        QTest::newRow("fr") << int(AppLanguage::fr) << "Résultats de recherche pour « Anna »";
        QTest::newRow("it") << int(AppLanguage::it) << "Risultati di ricerca per «Anna»";
    }

    void theHeaderSpeaksTheLanguage() {
        QFETCH(int, language);
        QFETCH(QString, header);
        PageHost h;
        h.showHits({person(3, "Anna", "Keller")});
        // The language changes after the header was built, and no new search state follows. The
        // page must therefore react to the locale itself, which may take a turn of the event loop.
        h.f.scope().read(appLocaleProvider).set(AppLanguage(language));
        QTRY_COMPARE(h.view->headerText(), header);
    }

    void theBodyIsCentredAndTheStripFollowsTheWindow() {
        // The arithmetic at the edges.
        QCOMPARE(centredBodySpan(899).left, 0);
        QCOMPARE(centredBodySpan(899).width, 899);
        QCOMPARE(centredBodySpan(900).width, 720);
        // At 900 the body keeps 72 on each side, which leaves 756. The 720 wide content is centred
        // in that: 72 + 18 = 90, and 90 + 720 + 90 = 900. One pixel less, at 899, the body fills
        // the whole width.
        QCOMPARE(centredBodySpan(900).left, 72 + (756 - 720) / 2);
        QCOMPARE(centredBodySpan(1600).width, 1100);

        PageHost h;
        h.showHits({person(3, "Anna", "Keller"), person(5, "Anna", "Zürcher")});
        // Waits until the view has taken the new width and then handles pending events, so that
        // later layout steps are done too. QTRY_COMPARE contains a bare return, which is why this
        // lambda returns nothing and contentAt reads the geometry.
        const auto resizeTo = [&h](int width) {
            h.window.resize(width, 700);
            QTRY_COMPARE(h.view->width(), width);
            QCoreApplication::processEvents();
        };
        const auto contentAt = [&h, &resizeTo](int width) {
            resizeTo(width);
            return h.view->content()->geometry();
        };
        QCOMPARE(contentAt(899).width(), 899);
        QRect at900 = contentAt(900);
        QCOMPARE(at900.width(), 720);
        // QRect::right() is left + width - 1, hence the extra -1: with left 90 and width 720 it is
        // 809, and 900 - 809 - 1 gives the right margin of 90.
        QVERIFY(at900.left() >= 72 && 900 - at900.right() - 1 >= 72);
        QCOMPARE(at900.left(), 900 - at900.right() - 1); // centred
        QCOMPARE(contentAt(1600).width(), 1100);

        // The card size steps with the window: 260 by 92 at 800, 300 by 96 at 1199, and 340 wide
        // from 1200. The same card pointer is read after each resize, so resizing must change the
        // cards in place and not rebuild them.
        contentAt(1199);
        const ResultCard* card = h.view->sections()[0].cards[0];
        QTRY_COMPARE(card->width(), 300);
        QCOMPARE(card->height(), 96);
        contentAt(1200);
        QTRY_COMPARE(card->width(), 340);
        contentAt(800);
        QTRY_COMPARE(card->width(), 260);
        QCOMPARE(card->height(), 92);
    }

    void aHitOpensItsRecord() {
        PageHost h;
        // "&" and "+" both have a meaning in a query string: unescaped, the first would split the
        // name and the second could be read back as a space.
        const ResultEntry anna = person(17, "Anna & Co+1", "");
        // The sections are persons, documents, events, so index 1 holds the two documents in input
        // order: first the one without an extension, then the one with "p/d?f".
        h.showHits({anna, documentEntry(2, std::nullopt), appointment(9), documentEntry(4, "p/d?f")});
        const QString start = h.router->current()->location;

        // A tap on the person's card: its page, the name read back whole.
        ResultCard* card = h.view->sections()[0].cards[0];
        // A click on a tile that has no size yet would miss it, so wait for the layout.
        QTRY_VERIFY(card->tile()->isVisible() && !card->tile()->size().isEmpty());
        QTest::mouseClick(card->tile()->tile(), Qt::LeftButton);
        QTRY_COMPARE(h.router->current()->route.name, QStringLiteral("member_detail"));
        QCOMPARE(h.router->current()->params.value("id"), QStringLiteral("17"));
        QCOMPARE(h.router->current()->query.value("tenantId"), QString::number(kTenant));
        QCOMPARE(h.router->current()->query.value("name"), anna->name());
        // Exactly tenantId and name: an unescaped "&" would show up as an additional parameter.
        QCOMPARE(h.router->current()->query.size(), 2);
        QVERIFY(h.router->pop());

        // A document without extension opens nothing and says why.
        h.view->openHit(h.view->sections()[1].cards[0]->tile()->result());
        QCOMPARE(h.view->notice(), QStringLiteral("Dateityp unbekannt, kann nicht geöffnet werden."));
        QCOMPARE(h.router->current()->location, start);
        // Nothing was pushed, so there is nothing to pop before the next step.
        QCOMPARE(h.router->depth(), 0);

        // A document: its route with the record beside it; an odd extension
        // stays a parameter.
        const ResultEntry odd = h.view->sections()[1].cards[1]->tile()->result();
        h.view->openHit(odd);
        // Opening a document that works also clears the notice left by the one before.
        QVERIFY(h.view->notice().isEmpty());
        QCOMPARE(h.router->current()->route.name, QStringLiteral("documents_detail"));
        QCOMPARE(h.router->current()->params.value("ext"), QStringLiteral("p/d?f"));
        QCOMPARE(h.router->current()->params.value("id"), QStringLiteral("4"));
        // The record travels with the navigation, so the detail page can use it without parsing it
        // from the location.
        QCOMPARE(h.router->current()->extra.value<DocumentModel>().id, 4);
        QVERIFY(h.router->pop());

        // An appointment: the calendar.
        h.view->openHit(h.view->sections()[2].cards[0]->tile()->result());
        QCOMPARE(h.router->current()->path, QStringLiteral("/events"));
        QVERIFY(h.router->pop());

        // A hit without a route writes to the console and stays.
        QTest::ignoreMessage(QtDebugMsg, "Keine Route für Suchresultat: Sonstiges");
        h.view->openHit(std::make_shared<OtherHit>(QStringLiteral("Sonstiges")));
        QCOMPARE(h.router->current()->location, start);
    }
};

ORV_TEST_MAIN(TestFullResultView)

} // namespace tst_full_result_view

#include "tst_full_result_view.moc"
