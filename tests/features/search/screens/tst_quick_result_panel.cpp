/*
 * Drives the quick result panel and the category selector of a search through their states and
 * checks the texts, chips and tiles they show and where taps end up. A test scripts the replies of
 * the fixture's gateway, builds the widget, and then either lets the notifier search with setQuery
 * or puts a finished state into it. Widget and notifier meet through the location from which both
 * are made. Replies must be scripted before the step that asks for them. Answers of the gateway
 * are awaited with the QTRY macros, while states put by hand are checked at once.
 */
#include <QtTest>

#include "../state/search_state_fixture.h"
#include "core/components/widgets/chip_selector.h"
#include "core/components/widgets/failed_load_view.h"
#include "core/l10n/app_locale.h"
#include "core/theme/ui/ui_context.h"
#include "core/time/app_time.h"
#include "core/widgets/elided_label.h"
#include "features/search/models/result_person_model.h"
#include "features/search/presentation/filters/search_category_selector.h"
#include "features/search/presentation/search_input/quick_result_panel.h"
#include "features/search/presentation/search_tile/result_tiles.h"
#include "modules/document/models/result_document_model.h"
#include "modules/event/models/result_appointment_model.h"
#include "support/test_main.h"
#include "support/user_input.h"

using namespace orv;
using namespace orv::test;
using namespace std::chrono_literals;

// Its own namespace: the tests of an area are compiled together.
namespace tst_quick_result_panel {

namespace {

// Used both to script the reply of the person search and to count how often it was sent.
constexpr int kPersonSearch = communicator::MEM_QUERY_STREAM_SEARCH_RESULTS;
constexpr int kPersonHistory = communicator::MEM_QUERY_STREAM_SEARCH_HISTORY;
// The widgets' key and f.open must be given the same location, or the widgets would not show what
// the test puts into the notifier.
const QString kMembers = QStringLiteral("/members");

// A recent search of a person without last name.
ResultEntry recentPerson(const QString& firstName) {
    // The last name stays unset, yet the name shown keeps the blank after the first name: "Bea"
    // gives "Bea ", which later tests rely on.
    PersonSummaryModel person;
    person.id = 1;
    person.firstName = firstName;
    return ResultPersonModel::fromModel(person);
}

// Every text a user sees in the widget, in the order of the widget tree.
QStringList visibleTexts(const QWidget& root) {
    QStringList texts;
    for (const QWidget* w : root.findChildren<QWidget*>()) {
        // Asks for visibility relative to the root, not on screen, so the texts of a widget that
        // was never shown itself can be read as well.
        if (!w->isVisibleTo(&root))
            continue;
        // Only labels count, and only those with text. The captions of chips and buttons are not
        // in the list, which is why tests ask for them through chipTexts or the button itself.
        if (const auto* label = qobject_cast<const QLabel*>(w); label && !label->text().isEmpty())
            texts.append(label->text());
        else if (const auto* elided = qobject_cast<const ElidedLabel*>(w);
                 elided && !elided->text().isEmpty())
            texts.append(elided->text());
    }
    return texts;
}

// Gives an empty list for a null selector, for one without chips and for a hidden one, so it can
// be polled before the chips exist.
QStringList chipTexts(const SearchCategorySelector* selector) {
    QStringList texts;
    // Unlike visibleTexts, this needs the selector to be really on screen, with its parents shown
    // too.
    if (selector && selector->chips() && selector->isVisible()) {
        for (const ChoiceChip* chip : selector->chips()->chips())
            texts.append(chip->text());
    }
    return texts;
}

// Finds a chip by its caption in the current language. The selector must already have its chips,
// since neither pointer is checked here; a caption that is not found ends the whole test program.
ChoiceChip* chip(const SearchCategorySelector* selector, const QString& text) {
    for (ChoiceChip* c : selector->chips()->chips()) {
        if (c->text() == text)
            return c;
    }
    qFatal("no chip %s", qPrintable(text));
}

// Waits until the layout has given the widget its place, so that a click
// lands on it.
bool laidOut(const QWidget* widget) {
    // Runs the event loop until the condition holds and returns false after the default timeout of
    // qWaitFor, so the caller has to check the result. The widget must outlive the wait.
    return QTest::qWaitFor([widget] { return widget->isVisible() && !widget->size().isEmpty(); });
}

// Looks the chip up afresh on each tap, so that tests need not keep a chip pointer across a change
// of state.
void tapChip(const SearchCategorySelector* selector, const QString& text) {
    ChoiceChip* target = chip(selector, text);
    if (!laidOut(target))
        qFatal("chip %s not shown", qPrintable(text));
    QTest::mouseClick(target, Qt::LeftButton);
}

// The spinner is known by its object name alone. A missing spinner and a hidden one both give
// false.
bool spinnerShown(const QWidget& panel) {
    const auto* spinner = panel.findChild<QWidget*>(QStringLiteral("searchSpinner"));
    return spinner && spinner->isVisibleTo(&panel);
}

// The panel of the members search, shown in a window, with what its
// callbacks received.
struct PanelHost {
    // Parent and owner of the panel, which is therefore never deleted by hand. As a QWidget cannot
    // be copied, the host stays where it was built, which the callbacks need because they hold its
    // address.
    QWidget window;
    QList<ResultEntry> selected;
    int backgroundTaps = 0;
    QuickResultPanel* panel;

    // Shows the window at once, so a test can watch the panel before the state of that location
    // has been opened.
    PanelHost(Fixture& f, const QString& location = kMembers)
        : panel(
              new QuickResultPanel(f.scope(), Fixture::keyAt(location).key, kTenant,
                                   {.onResultSelected = [this](const ResultEntry& e) { selected.append(e); },
                                    .onBackgroundTap = [this] { ++backgroundTaps; }},
                                   &window)) {
        auto* layout = new QVBoxLayout(&window);
        // Without margins the panel fills the window. At a height of 520 a click at height - 10
        // lands on y = 510, on the panel itself.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(panel);
        window.resize(420, 520);
        window.show();
    }
};

// The members panel shown over a built state that searches at once.
struct ShownPanel {
    // The order of the members matters, as they are built from top to bottom: the fixture first,
    // then the UI context on its root, then the panel, and last the state. They go in reverse, so
    // the panel is gone before the context and the fixture it was built with.
    Fixture f;
    UiContext ui{f.life.root, UiContext::Options{true, Brightness::light}};
    PanelHost host{f};
    ProbeNotifier& n = f.open(kMembers);

    // Must come before the first setQuery of a test; the tests of ShownPanel do not set the
    // interval themselves.
    ShownPanel() { n.setDebounceInterval(std::chrono::milliseconds(0)); }
};

} // namespace

// Qt Test runs the private slots in the order of their declaration. Each test builds its own
// fixture, so scripted replies, call counts and search state do not carry over to the next one.
class TestQuickResultPanel : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests, which build dates through AppTime. If it fails, Qt Test runs
    // none of them.
    void initTestCase() { QVERIFY(AppTime::initialize()); }

    // A quick search that brought no answer says why in the panel, and
    // "Erneut versuchen" sends it again.
    void aFailedQuickSearchSaysWhyAndRunsAgain() {
        ShownPanel s;
        s.f.life.gateway.reply(kPersonSearch,
                               Reply::failure(grpc::StatusCode::UNAVAILABLE, "Connection refused"));
        s.n.setQuery(QStringLiteral("ann"));
        QTRY_COMPARE_WITH_TIMEOUT(s.host.panel->form(), QuickResultPanel::Form::searchFailed, 15000);
        // A QPointer becomes null when the panel drops the view, where a plain pointer would
        // dangle.
        QPointer<FailedLoadView> failure = s.host.panel->findChild<FailedLoadView*>();
        QVERIFY(failure);
        QTRY_VERIFY(failure->isVisible());
        // The panel puts the reason on a line of its own; the selector, tested next, joins the
        // same two parts with a blank.
        QCOMPARE(failure->text(),
                 QStringLiteral(
                     "Die Suchergebnisse konnten nicht geladen werden.\nDer Server ist nicht erreichbar."));
        QCOMPARE(failure->retryButton()->text(), QStringLiteral("Erneut versuchen"));

        // Replaces the failure before the tap. The query is not set again, so the one hit can only
        // come from the retry.
        s.f.life.gateway.reply(kPersonSearch, personHits({"Neu"}));
        QTRY_VERIFY(laidOut(failure->retryButton()));
        QTest::mouseClick(failure->retryButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(s.host.panel->form(), QuickResultPanel::Form::hits, 15000);
        QCOMPARE(s.host.panel->tiles().size(), 1);
    }

    // A search whose set-up found the server out of reach: the category
    // selector (of the filter panel and the results page) says the
    // search's sentence and why on its row, and "Erneut versuchen" sets
    // the search up, which brings the chips.
    void theSelectorOfASearchThatFailedSaysWhyAndLoadsAgain() {
        Fixture f;
        UiContext ui{f.life.root, UiContext::Options{true, Brightness::light}};
        // Has to be scripted before the selector is built: nothing else in this test asks for the
        // fields, as f.open is not called.
        f.life.gateway.reply(communicator::PROF_QUERY_STREAM_FIELDS,
                             Reply::failure(grpc::StatusCode::UNAVAILABLE, "Connection refused"));
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* selector =
            new SearchCategorySelector(f.scope(), Fixture::keyAt(kMembers).key, kTenant, &window);
        layout->addWidget(selector);
        window.resize(420, 200);
        window.show();
        QPointer<FailedLoadView> failure;
        // The view does not exist until the failure has arrived, so each poll looks for it again
        // and keeps what it finds in the pointer.
        QTRY_VERIFY_WITH_TIMEOUT((failure = selector->findChild<FailedLoadView*>()) && failure->isVisible(),
                                 15000);
        QCOMPARE(failure->text(),
                 QStringLiteral("Die Suche konnte nicht geladen werden. Der Server ist nicht erreichbar."));
        QPushButton* retry = failure->retryButton();
        QCOMPARE(retry->text(), QStringLiteral("Erneut versuchen"));
        // A set-up that failed leaves no chip widget at all, rather than an empty one.
        QVERIFY(!selector->chips());

        f.life.gateway.reply(communicator::PROF_QUERY_STREAM_FIELDS, fieldsReply());
        QVERIFY(laidOut(retry));
        // The click is given in window coordinates, so the centre of the button has to be mapped
        // to the window first.
        clickAt(&window, retry->mapTo(&window, retry->rect().center()));
        QTRY_COMPARE_WITH_TIMEOUT(chipTexts(selector),
                                  (QStringList{"Alle", "Mitglieder", "Events", "Dokumente"}), 15000);
    }

    void followsTheStateOfTheSearch() {
        Fixture f;
        UiContext ui{f.life.root, UiContext::Options{true, Brightness::light}};
        // The recent searches are read while the state is built, so their reply must be there
        // before f.open.
        f.life.gateway.reply(kPersonHistory, personHits({"Keller", "Z"}));
        // Shown while the state is still being built.
        PanelHost host(f);
        // Checked without waiting: the state is only opened further down.
        QCOMPARE(host.panel->form(), QuickResultPanel::Form::stateLoading);
        QVERIFY(spinnerShown(*host.panel));
        QVERIFY(!host.panel->selector()->isVisible());

        ProbeNotifier& n = f.open(kMembers);
        n.setDebounceInterval(0ms);
        // The two persons of the history reply are there as soon as f.open returns, so no polling
        // is needed.
        QCOMPARE(valueOf(n).recentResults().size(), 2);
        // A copy that later steps vary and go back to, independent of what the notifier holds by
        // then.
        const SearchInputState built = valueOf(n);

        // One character is no query: the recent searches.
        n.put(built.copyWith({.query = QStringLiteral(" a ")}));
        // No QTRY here: the panel follows a state that was put before put returns.
        QCOMPARE(host.panel->form(), QuickResultPanel::Form::recent);
        QCOMPARE(visibleTexts(*host.panel), (QStringList{"Letzte Suchen", "Anna Keller", "Anna Z"}));
        QCOMPARE(chipTexts(host.panel->selector()),
                 (QStringList{"Alle", "Mitglieder", "Events", "Dokumente"}));

        // Without recent searches: nothing at all, not even the chips.
        n.put(SearchInputState(built.selectedCategory(), built.availableCategories(),
                               built.filterEntriesByCategory(), {})
                  .copyWith({.query = QStringLiteral("a")}));
        // The same one-letter query as before, but with an empty list of recent searches as the
        // last argument.
        QCOMPARE(host.panel->form(), QuickResultPanel::Form::nothing);
        QVERIFY(visibleTexts(*host.panel).isEmpty());
        QVERIFY(!host.panel->selector()->isVisible());
        // The panel must ask for no height in this form, or a layout around it would keep an empty
        // gap.
        QCOMPARE(host.panel->sizeHint().height(), 0);
        // Brings the recent searches back, so that the quick search below starts from the state as
        // it was built.
        n.put(built);

        // A quick search that is still running shows chips and spinner.
        f.life.gateway.reply(kPersonSearch, personHits({}).held());
        n.setQuery(QStringLiteral("an"));
        // Only once the request has reached the gateway is it certain that the search is under
        // way.
        QVERIFY(f.life.gateway.waitForHeld(1));
        QCOMPARE(host.panel->form(), QuickResultPanel::Form::searching);
        QVERIFY(spinnerShown(*host.panel));
        QCOMPARE(chipTexts(host.panel->selector()).size(), 4);
        f.life.gateway.releaseHeld();
        // The released reply carries no persons, so the search ends without results and not with
        // an error.
        QTRY_COMPARE_WITH_TIMEOUT(host.panel->form(), QuickResultPanel::Form::noResults, 15000);
        QVERIFY(visibleTexts(*host.panel).contains(QStringLiteral("Keine Ergebnisse")));
        QVERIFY(!spinnerShown(*host.panel));

        // Hits: one tile each under the header.
        f.life.gateway.reply(kPersonSearch, personHits({"Neu", "Nord"}));
        n.setQuery(QStringLiteral("ann"));
        QTRY_COMPARE_WITH_TIMEOUT(host.panel->form(), QuickResultPanel::Form::hits, 15000);
        QCOMPARE(host.panel->tiles().size(), 2);
        QCOMPARE(visibleTexts(*host.panel), (QStringList{"Top Ergebnisse", "Anna Neu", "Anna Nord"}));
        // The entry in tiles() is the builder; the widget made for the hit is its tile().
        QVERIFY(qobject_cast<PersonResultTile*>(host.panel->tiles()[0]->tile()));
        QVERIFY(!host.panel->tiles()[0]->isSelected());

        // A failed search: the chips, the panel's own sentence and the
        // server's why.
        n.put(valueOf(n).copyWith({.errorMessage = std::optional<QString>(QStringLiteral("kaputt"))}));
        // The state is a copy of the one with two hits and differs by its error message, which is
        // enough to turn the form from hits to failed.
        QCOMPARE(host.panel->form(), QuickResultPanel::Form::searchFailed);
        QVERIFY(host.panel->selector()->isVisible());
        // The filter leaves only the sentence about loading, so the check does not depend on other
        // labels.
        QCOMPARE(visibleTexts(*host.panel).filter(QStringLiteral("geladen")),
                 QStringList{QStringLiteral("Die Suchergebnisse konnten nicht geladen werden.\nkaputt")});

        // A state that failed to build: the search's sentence and why, no
        // chips; the selector says the same on one row.
        SearchCategorySelector alone(f.scope(), Fixture::keyAt(kMembers).key, kTenant);
        // Reaches the panel and the stand-alone selector alike, as both are built on the same key.
        n.putFailed(QStringLiteral("keine Verbindung"));
        QCOMPARE(host.panel->form(), QuickResultPanel::Form::stateFailed);
        QVERIFY(!host.panel->selector()->isVisible());
        QCOMPARE(visibleTexts(*host.panel),
                 QStringList{QStringLiteral("Die Suche konnte nicht geladen werden.\nkeine Verbindung")});
        // This selector is never shown; its texts are found because visibleTexts asks relative to
        // the root.
        QCOMPARE(visibleTexts(alone),
                 QStringList{QStringLiteral("Die Suche konnte nicht geladen werden. keine Verbindung")});
        QVERIFY(!alone.chips());
    }

    void tapsReachTheStateAndTheHost() {
        Fixture f;
        UiContext ui{f.life.root, UiContext::Options{true, Brightness::light}};
        f.life.gateway.reply(kPersonHistory, personHits({"Keller"}));
        PanelHost host(f);
        ProbeNotifier& n = f.open(kMembers);
        n.setDebounceInterval(0ms);
        QVERIFY(QTest::qWaitForWindowExposed(&host.window));
        QCOMPARE(host.panel->historyRows().size(), 1);
        QVERIFY(laidOut(host.panel->historyRows()[0]));

        // A recent search becomes the query and runs its quick search.
        f.life.gateway.reply(kPersonSearch, personHits({"Keller"}));
        QTest::mouseClick(host.panel->historyRows()[0], Qt::LeftButton);
        // The full name of the tapped person becomes the query.
        QTRY_COMPARE(valueOf(n).query(), QStringLiteral("Anna Keller"));
        QTRY_COMPARE_WITH_TIMEOUT(host.panel->form(), QuickResultPanel::Form::hits, 15000);
        // Counts from the start of the fixture, so it also proves that the tap sent one search and
        // not two.
        QCOMPARE(f.count(kPersonSearch), std::size_t(1));

        // A hit goes to the host, the free background too.
        QCOMPARE(host.panel->tiles().size(), 1);
        ResultTileBuilder* tile = host.panel->tiles()[0];
        QVERIFY(laidOut(tile->tile()));
        QTest::mouseClick(tile->tile(), Qt::LeftButton);
        QCOMPARE(host.selected.size(), 1);
        // Compares with the hit of the tile, not just its name, so the host must receive the very
        // entry that was tapped.
        QCOMPARE(host.selected[0], tile->result());
        QCOMPARE(host.backgroundTaps, 0);
        // With a single tile at the top, a point 10 pixels above the lower edge is free
        // background. The counters before and after show that a tap reaches one callback only.
        QTest::mouseClick(host.panel, Qt::LeftButton, {}, QPoint(200, host.panel->height() - 10));
        QCOMPARE(host.backgroundTaps, 1);
        QCOMPARE(host.selected.size(), 1);
    }

    // Typing runs one quick search after the other: a hit that looks as
    // before keeps its tile, a changed one gets a new tile, and a tap
    // reports the hit the state holds now.
    void newHitsRefillOnlyTheTilesThatChanged() {
        ShownPanel shown;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.host.window));
        Fixture& f = shown.f;
        PanelHost& host = shown.host;
        ProbeNotifier& n = shown.n;

        f.life.gateway.reply(kPersonSearch, personHits({"Neu", "Nord", "Ost"}));
        n.setQuery(QStringLiteral("an"));
        QTRY_COMPARE_WITH_TIMEOUT(host.panel->form(), QuickResultPanel::Form::hits, 15000);
        const QList<ResultTileBuilder*> first = host.panel->tiles();
        QCOMPARE(first.size(), 3);

        // Each step is compared with the tiles of the step before. From Neu, Nord, Ost to Neu,
        // West, Ost only the middle tile changes. In the last step Nord counts as new, although it
        // had a tile two steps earlier, because the step in between showed Neu alone.
        const struct {
            QStringList lastNames;
            QList<bool> kept; // per tile: the former one stayed
        } steps[] = {
            {{"Neu", "Nord", "Ost"}, {true, true, true}},
            {{"Neu", "West", "Ost"}, {true, false, true}},
            {{"Neu"}, {true}},
            {{"Neu", "Nord"}, {true, false}},
        };
        QString query = QStringLiteral("an");
        for (const auto& step : steps) {
            const QList<ResultTileBuilder*> before = host.panel->tiles();
            f.life.gateway.reply(kPersonSearch, personHits(step.lastNames));
            // The query grows from "ann" to "annnnn" over the four steps, so each step sets a
            // different query, even the first one, whose names stay the same.
            query.append(u'n');
            n.setQuery(query);
            // The form alone would not do as a sign, since it is already "hits" from the search
            // before. Query and loading flag together tell that the new answer is in.
            QTRY_VERIFY_WITH_TIMEOUT(valueOf(n).query() == query && !valueOf(n).isLoading(), 15000);
            QCOMPARE(host.panel->form(), QuickResultPanel::Form::hits);
            const QList<ResultTileBuilder*> tiles = host.panel->tiles();
            QCOMPARE(tiles.size(), step.lastNames.size());
            QStringList expected{QStringLiteral("Top Ergebnisse")};
            for (qsizetype i = 0; i < tiles.size(); ++i) {
                // value(i) gives null past the end of the former list, so an added tile compares
                // as not kept instead of reading out of range.
                QCOMPARE(tiles[i] == before.value(i), step.kept[i]);
                expected.append(QStringLiteral("Anna ") + step.lastNames[i]);
                QCOMPARE(tiles[i]->tile()->titleLabel()->text(), expected.constLast());
            }
            // Nothing else shows, no former tile either.
            QStringList shown = visibleTexts(*host.panel);
            // Sorted on both sides, because a replaced tile can stand elsewhere in the widget tree
            // than in the list of tiles. The order of the tiles themselves is checked in the loop.
            shown.sort();
            expected.sort();
            QCOMPARE(shown, expected);
        }

        // The first tile was kept all along; its tap reports the state's hit.
        QCOMPARE(host.panel->tiles()[0], first[0]);
        QVERIFY(laidOut(first[0]->tile()));
        QTest::mouseClick(first[0]->tile(), Qt::LeftButton);
        QCOMPARE(host.selected.size(), 1);
        // The tile dates from the first answer, the expected hit from the fifth: a kept tile must
        // not report the entry it was first built with.
        QCOMPARE(host.selected[0], valueOf(n).quickResults()[0]);
    }

    // The tile is kept by what its hit shows, which the hit's module
    // reads: a hit of the same key, name and subtitle whose file type or
    // end time changed gets a new tile; one read alike keeps its tile.
    void aHitItsModuleReadsAnewGetsANewTile() {
        ShownPanel shown;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.host.window));
        PanelHost& host = shown.host;
        ProbeNotifier& n = shown.n;
        // Only the file extension varies; the id and the name stay the same, so a new tile can
        // only be due to the extension.
        const auto document = [](const QString& ext) -> ResultEntry {
            DocumentModel d;
            d.id = 8;
            d.name = QStringLiteral("Bericht");
            d.ext = ext;
            return ResultDocumentModel::fromModel(d);
        };
        // Starts at 14:00 in each case; only the hour of the end varies.
        const auto appointment = [](int endHour) -> ResultEntry {
            AppointmentSummaryModel a;
            a.appointmentId = 5;
            a.title = QStringLiteral("Probe");
            a.start = AppTime::dateTime(2024, 5, 7, 14);
            a.end = AppTime::dateTime(2024, 5, 7, endHour);
            return ResultAppointmentModel::fromModel(a);
        };
        // Puts the hits straight into the state, without the gateway, so the tiles can be compared
        // right after the call. The query has two characters because one would not count as a
        // query.
        const auto show = [&](const QList<ResultEntry>& hits) {
            n.put(valueOf(n).copyWith({.query = QStringLiteral("be"), .quickResults = hits}));
            QCOMPARE(host.panel->form(), QuickResultPanel::Form::hits);
            QCOMPARE(host.panel->tiles().size(), hits.size());
        };

        show({document(QStringLiteral("pdf")), appointment(15)});
        const QList<ResultTileBuilder*> first = host.panel->tiles();
        show({document(QStringLiteral("pdf")), appointment(15)});
        // The hits were built anew with equal contents, so the same tile pointers prove that
        // contents decide and not the identity of the objects.
        QCOMPARE(host.panel->tiles(), first);

        show({document(QStringLiteral("docx")), appointment(16)});
        const QList<ResultTileBuilder*> changed = host.panel->tiles();
        QVERIFY(changed[0] != first[0]);
        QVERIFY(changed[1] != first[1]);
        QCOMPARE(changed[0]->tile()->titleLabel()->text(), QStringLiteral("Bericht.docx"));
        // The end hour 16 shows as 16:00, so the new tile also displays the changed value.
        QCOMPARE(changed[1]->tile()->subtitleLabel()->text(), QStringLiteral("7. Mai 14:00 – 16:00"));
    }

    void aRecentSearchOfOneCharacterStartsNoSearch() {
        ShownPanel shown;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.host.window));
        Fixture& f = shown.f;
        PanelHost& host = shown.host;
        ProbeNotifier& n = shown.n;
        // "B " is one character once trimmed: no query, so no search.
        n.put(SearchInputState(std::nullopt, valueOf(n).availableCategories(), {},
                               {recentPerson(QStringLiteral("B"))}));
        QCOMPARE(host.panel->historyRows().size(), 1);
        QVERIFY(laidOut(host.panel->historyRows()[0]));
        QTest::mouseClick(host.panel->historyRows()[0], Qt::LeftButton);
        // The query takes over the name with its trailing blank; trimming only decides whether it
        // is long enough to search.
        QTRY_COMPARE(valueOf(n).query(), QStringLiteral("B "));
        QCOMPARE(host.panel->form(), QuickResultPanel::Form::recent);
        // Lets pending events run once, so that a search started by the tap through the zero
        // interval would show up in the count.
        QTest::qWait(0);
        QCOMPARE(f.count(kPersonSearch), std::size_t(0));
    }

    void categoryChips() {
        Fixture f;
        UiContext ui{f.life.root, UiContext::Options{true, Brightness::light}};
        SearchCategorySelector selector(f.scope(), Fixture::keyAt(kMembers).key, kTenant);
        // Shown before the state is opened, so the chips have to appear in a selector that is
        // already on screen.
        selector.show();
        ProbeNotifier& n = f.open(kMembers);
        n.setDebounceInterval(0ms);
        QVERIFY(QTest::qWaitForWindowExposed(&selector));
        QCOMPARE(chipTexts(&selector), (QStringList{"Alle", "Mitglieder", "Events", "Dokumente"}));
        // The members location starts with its own category chosen, not with "Alle".
        QVERIFY(chip(&selector, QStringLiteral("Mitglieder"))->isChosen());

        tapChip(&selector, QStringLiteral("Events"));
        QTRY_COMPARE(valueOf(n).selectedCategory(), std::optional(SearchCategory::events));
        QTRY_VERIFY(chip(&selector, QStringLiteral("Events"))->isChosen());
        tapChip(&selector, QStringLiteral("Alle"));
        // "Alle" is stored as no category, not as a value of its own.
        QTRY_COMPARE(valueOf(n).selectedCategory(), std::nullopt);

        // The chosen chip again: the category is set once more, which runs
        // the quick search of the query again.
        f.life.gateway.reply(communicator::EVT_QUERY_STREAM_SEARCH_RESULTS, Reply::stream({}));
        tapChip(&selector, QStringLiteral("Events"));
        QTRY_COMPARE(valueOf(n).selectedCategory(), std::optional(SearchCategory::events));
        f.life.gateway.reply(kPersonSearch, personHits({"Neu"}));
        n.setQuery(QStringLiteral("Anna"));
        QTRY_VERIFY_WITH_TIMEOUT(f.count(communicator::EVT_QUERY_STREAM_SEARCH_RESULTS) >= 1, 15000);
        // The count below is only a sound base once no search is running; a late call would
        // otherwise be taken for the one the tap causes.
        QTRY_VERIFY_WITH_TIMEOUT(!valueOf(n).isLoading(), 15000);
        const std::size_t before = f.count(communicator::EVT_QUERY_STREAM_SEARCH_RESULTS);
        tapChip(&selector, QStringLiteral("Events"));
        // Compared with the earlier count plus one, so the second tap on the same chip must send
        // exactly one more search.
        QTRY_COMPARE_WITH_TIMEOUT(f.count(communicator::EVT_QUERY_STREAM_SEARCH_RESULTS), before + 1, 15000);
        QCOMPARE(valueOf(n).selectedCategory(), std::optional(SearchCategory::events));

        // In French.
        f.life.root.scope().read(appLocaleProvider).set(AppLanguage::fr);
        QCOMPARE(chipTexts(&selector), (QStringList{"Tous", "Membres", "Événements", "Documents"}));
        // The choice belongs to the category and not to the caption, so it survives the change of
        // language.
        QVERIFY(chip(&selector, QStringLiteral("Événements"))->isChosen());
    }

    void withoutPermissionsThereAreNoChips() {
        // The empty list gives the user no permissions, which leaves the search without any
        // category.
        Fixture f(QStringList{});
        UiContext ui{f.life.root, UiContext::Options{true, Brightness::light}};
        PanelHost host(f, QStringLiteral("/dashboard"));
        ProbeNotifier& n = f.open(QStringLiteral("/dashboard"));
        QVERIFY(valueOf(n).availableCategories().isEmpty());
        n.put(SearchInputState(std::nullopt, {}, {}, {recentPerson(QStringLiteral("Bea"))}));
        QCOMPARE(host.panel->form(), QuickResultPanel::Form::recent);
        // Without categories there is no chip widget, and the height of 0 keeps a gap from opening
        // above the recent searches.
        QVERIFY(!host.panel->selector()->chips());
        QCOMPARE(host.panel->selector()->sizeHint().height(), 0);
        QCOMPARE(visibleTexts(*host.panel), (QStringList{"Letzte Suchen", "Bea "}));
    }
};

ORV_TEST_MAIN(TestQuickResultPanel)

} // namespace tst_quick_result_panel

#include "tst_quick_result_panel.moc"
