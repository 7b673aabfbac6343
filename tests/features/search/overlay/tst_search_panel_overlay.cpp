/*
 * Drives the title bar's search control in a real window with clicks and keys, while the server's
 * replies are scripted. Host builds the window, the scope and the search state; a test then acts
 * on the line edit or puts a state straight into the notifier, and checks the field, the panel
 * below it, the router's location and the count of closings. Focus, layout and replies arrive
 * through the event loop, so checks on them wait with QTRY macros, while a plain check states what
 * must hold at once. A reply has to be scripted before the action that asks for it.
 */
#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include "../filters/filter_test_support.h"
#include "app/router/app_router_provider.h"
#include "core/components/widgets/failed_load_view.h"
#include "core/core_data/core_data_providers.h"
#include "core/l10n/app_locale.h"
#include "core/navigation/module_registry.h"
#include "core/navigation/shell_session.h"
#include "core/shell/titlebar/desktop_title_bar.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/theme/ui/ui_context.h"
#include "core/time/app_time.h"
#include "features/search/models/result_person_model.h"
#include "features/search/presentation/filters/filter_search_panel.h"
#include "features/search/presentation/search_input/quick_result_panel.h"
#include "features/search/presentation/search_input/search_input.h"
#include "features/search/presentation/search_input/search_panel_overlay.h"
#include "features/search/search_registration.h"
#include "support/await_answer.h"
#include "support/meta_types.h"
#include "support/screenshot.h"
#include "support/test_main.h"
#include "support/user_input.h"

using namespace orv;
using namespace orv::test;
using namespace std::chrono_literals;

// Its own namespace: the tests of an area are compiled together.
namespace tst_search_panel_overlay {} // namespace tst_search_panel_overlay

namespace tst_search_panel_overlay {

namespace {

// The request the quick search sends. Tests script its replies and count how often it was asked.
constexpr int kPersonSearch = communicator::MEM_QUERY_STREAM_SEARCH_RESULTS;

// The main window as the shell builds it: the title bar with the search
// control on top, a page with a button below.
struct Host {
    // Declared first because ui is built from it. Members are destroyed in reverse order, so the
    // window and its widgets go before the scope they work with.
    Fixture f;
    UiContext ui{f.life.root, UiContext::Options{true, Brightness::light}};
    AppRouter* router = nullptr;
    // Not owned: it points to the search state's holder inside the scope and is set in the
    // constructor.
    ProbeNotifier* n = nullptr;
    QWidget window;
    DesktopTitleBar* bar = nullptr;
    QPushButton* outside = nullptr;
    // Goes up with each call of the title bar's onSearchClosed, so a test can tell one closing
    // from two.
    int closed = 0;

    // fieldsAnswer: what the field definitions' first read gets, when not
    // the definitions.
    explicit Host(const QString& location = QStringLiteral("/dashboard"),
                  const QStringList& modules = {ModuleKeys::members, ModuleKeys::events,
                                                ModuleKeys::documents},
                  std::optional<Reply> fieldsAnswer = std::nullopt)
        : f(modules) {
        // Two recent searches, so that the quick panel has rows at once.
        f.life.gateway.reply(communicator::MEM_QUERY_STREAM_SEARCH_HISTORY, personHits({"Keller", "Zaugg"}));
        // Has to be scripted before the search state is read further down, as building that state
        // is what asks for the field definitions.
        if (fieldsAnswer)
            f.life.gateway.reply(communicator::PROF_QUERY_STREAM_FIELDS, *fieldsAnswer);
        registerSearchFeature(f.scope());
        router = &f.scope().read(appRouterProvider).router();
        router->go(location);
        // The key has to be the one the title bar's control uses, otherwise the tests would change
        // a state that no widget shows. The cast is not checked at run time and counts on the
        // scope building a ProbeNotifier here.
        n = &static_cast<ProbeNotifier&>(
            f.scope().read(inputSearchProvider, SearchInputKey{SearchFamilyKey{}, kTenant}));
        // Without a debounce interval, typed text starts its quick search with no pause to sit out
        // in each test.
        n->setDebounceInterval(0ms);
        // A given fieldsAnswer means the build is expected to fail, so hasError() must be true
        // exactly when one was passed. It ends in qFatal because a failed QVERIFY would merely
        // return from a helper, and the test would go on with a half-built Host.
        if (!QTest::qWaitFor([this] { return !n->state().isLoading(); }, 15000) ||
            n->state().hasError() != fieldsAnswer.has_value())
            qFatal("the search state did not build as meant");
        f.scope()
            .read(shellSessionProvider)
            .setSession(AsyncValue<ShellUser>::data(ShellUser{kUserId, QStringLiteral("Dora"), kTenant}));
        window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        bar = new DesktopTitleBar(f.scope(), {.showSearch = true, .onSearchClosed = [this] { ++closed; }},
                                  &window);
        column->addWidget(bar);
        // Low on the page, where the panel never reaches.
        outside = new QPushButton(QStringLiteral("Seite"), &window);
        column->addStretch(1);
        column->addWidget(outside);
        window.resize(1280, 800);
        // The checks on hasFocus() need an active window, as a widget in an inactive one does not
        // have the keyboard focus.
        showActive(window);
    }

    // Looked up anew at each call instead of being stored, since one test deletes the control. It
    // is null if the bar's search control is not a SearchPanelOverlay.
    SearchPanelOverlay* host() const { return qobject_cast<SearchPanelOverlay*>(bar->searchControl()); }
    SearchInput* field() const { return host()->field(); }
    QLineEdit* edit() const { return field()->lineEdit(); }
    // Read afresh on each call, so a check sees the state after the last put(). It needs a state
    // that holds a value, not one that is loading or failed.
    const SearchInputState& state() const { return valueOf(*n); }
    QString location() const { return router->current() ? router->current()->location : QString(); }

    // A check that fails in here marks the test as failed but returns from this helper only; the
    // calling test runs on.
    void focusWithShortcut() {
        QVERIFY(bar->focusSearchField());
        QTRY_VERIFY(edit()->hasFocus());
    }
    // A null point stands for the widget's centre, so a click at exactly (0, 0) cannot be asked
    // for.
    void clickOn(QWidget* w, QPoint at = {}) {
        QTest::mouseClick(w, Qt::LeftButton, {}, at.isNull() ? w->rect().center() : at);
    }
    // A set value in the persons' first filter field, as the filter panel
    // leaves it.
    void setPersonFilter() {
        // The first entry is replaced below, so there has to be one; the list comes from the field
        // definitions the Host loaded.
        const SearchFilterEntries entries = state().entriesOf(SearchCategory::persons);
        QVERIFY(!entries.isEmpty());
        SearchFilterMap map = state().filterEntriesByCategory();
        // Changes one entry in a copy of the whole map, which keeps the other fields and
        // categories as they were.
        map[SearchCategory::persons][0] =
            entries[0]->copyWith(makeFilterValue({.text = QStringLiteral("Bern")}));
        // Category and filters go in with one put(), so there is no state in between that has just
        // one of them.
        n->put(
            state().copyWith({.selectedCategory = SearchCategory::persons, .filterEntriesByCategory = map}));
    }
};

} // namespace

class TestSearchPanelOverlay : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests. If it fails, QtTest does not run the test functions.
    void initTestCase() { QVERIFY(AppTime::initialize()); }

    // Takes the field through its forms: narrow and idle, then focused with text (wide, with the
    // run button), then unfocused with text (wide, with the reset button). Run and reset are not
    // shown together.
    void fieldFormFollowsTextAndFocus() {
        Host h;
        QVERIFY(h.host());
        QCOMPARE(h.field()->form(), SearchInput::Form::field);
        QTRY_COMPARE(h.field()->width(), SearchInput::kNarrowWidth);
        h.focusWithShortcut();
        QTest::keyClick(h.edit(), Qt::Key_A);
        QTRY_COMPARE(h.state().query(), QStringLiteral("a"));
        QVERIFY(h.field()->runButton()->isVisible());
        QVERIFY(!h.field()->resetButton()->isVisible());
        QTRY_COMPARE(h.field()->width(), SearchInput::kWideWidth);

        // Blanks only: no text, so neither run nor reset.
        h.edit()->selectAll();
        QTest::keyClicks(h.edit(), QStringLiteral("   "));
        // The query keeps the blanks as typed. Just the buttons treat such a line as empty.
        QTRY_COMPARE(h.state().query(), QStringLiteral("   "));
        QVERIFY(!h.field()->runButton()->isVisible());
        QVERIFY(!h.field()->resetButton()->isVisible());

        // Unfocused with text: wide, with reset; the reset empties the whole
        // search but leaves the panel open.
        h.edit()->selectAll();
        QTest::keyClicks(h.edit(), QStringLiteral("Anna"));
        QTRY_COMPARE(h.state().query(), QStringLiteral("Anna"));
        // The panel has to be open before the focus is taken away, or the checks below could not
        // show that it survives both that and the reset.
        QTRY_VERIFY(h.host()->panel());
        h.edit()->clearFocus();
        QTRY_VERIFY(h.field()->resetButton()->isVisible());
        // Compares the width the field aims for, which holds at once, whereas the checks on
        // width() wait for it to be reached.
        QCOMPARE(h.field()->targetWidth(), SearchInput::kWideWidth);
        QVERIFY(h.state().isOverlayOpen());
        h.clickOn(h.field()->resetButton());
        QTRY_COMPARE(h.state().query(), QString());
        QCOMPARE(h.edit()->text(), QString());
        QVERIFY(h.state().quickResults().isEmpty());
        QVERIFY(h.state().isOverlayOpen());
        QVERIFY(h.host()->panel());
    }

    void stateQueryIsWrittenIntoTheField() {
        Host h;
        // Counts changes of the line edit's text. A second one would mean that the written text
        // had come back from the state once more.
        int queries = 0;
        connect(h.edit(), &QLineEdit::textChanged, [&queries] { ++queries; });
        h.n->put(h.state().copyWith({.query = QStringLiteral("von Bern")}));
        QCOMPARE(h.edit()->text(), QStringLiteral("von Bern"));
        // The cursor stands behind the last character: "von Bern" has 3 + 1 + 4 = 8 characters.
        QCOMPARE(h.edit()->cursorPosition(), 8);
        // Written once, and not handed back as a new query.
        QCOMPARE(queries, 1);
        QCOMPARE(h.state().query(), QStringLiteral("von Bern"));

        // A filter the line names that cannot be resolved: the text turns red.
        const QColor error = toQColor(BuildContextX::colors(h.edit()).error);
        // Makes sure the text does not have the error colour to begin with, or the comparison
        // after the next put() would prove nothing.
        QVERIFY(h.edit()->palette().color(QPalette::Text) != error);
        h.n->put(h.state().copyWith({.hasInvalidQueryFilter = true}));
        QCOMPARE(h.edit()->palette().color(QPalette::Text), error);
        h.n->put(h.state().copyWith({.hasInvalidQueryFilter = false}));
        QVERIFY(h.edit()->palette().color(QPalette::Text) != error);
    }

    // Focus, chosen category and language decide the hint. Unfocused it names the shortcut,
    // focused without a category it names several, and with a category just that one.
    void hintsByCategoryAndLanguage() {
        Host h;
        QCOMPARE(h.edit()->placeholderText(), QStringLiteral("Suchen (Ctrl E)"));
        h.focusWithShortcut();
        QTRY_COMPARE(h.edit()->placeholderText(),
                     QStringLiteral("Nach Mitglieder, Events, Dokumente und mehr suchen"));
        h.n->put(h.state().copyWith({.selectedCategory = SearchCategory::persons}));
        QCOMPARE(h.edit()->placeholderText(), QStringLiteral("Nach Mitglieder suchen"));
        // The language is switched while the field is on screen, so the hint has to follow without
        // the field being built anew.
        h.f.scope().read(appLocaleProvider).set(AppLanguage::en);
        QTRY_COMPARE(h.edit()->placeholderText(), QStringLiteral("Search for Members"));
    }

    // In a narrow window the field and its panel take the room between the
    // logo and the right part of the bar, in every form; wide again, the
    // field has its own widths back.
    void aNarrowBarKeepsTheFieldInside() {
        Host h;
        h.window.resize(820, 800);
        QTRY_COMPARE(h.bar->width(), 820);
        // The field must fill the control exactly. The control must also be smaller than the
        // field's own narrow width, or the window would not be tight enough to show anything.
        const auto inside = [&] {
            const int room = h.host()->width();
            return room > 0 && room < SearchInput::kNarrowWidth && h.field()->width() == room;
        };
        QTRY_VERIFY(inside());
        h.focusWithShortcut();
        QTRY_VERIFY(h.host()->panel());
        // Focused, the field would take its wide width if there were room. It has to stay within
        // the control here as well.
        QTRY_VERIFY(inside());
        QCOMPARE(h.host()->panel()->width(), h.field()->width());
        keepScreenshot(h.window.grab().toImage(), QStringLiteral("search_overlay_narrow.png"));
        h.edit()->clearFocus();
        h.clickOn(h.outside);
        QTRY_VERIFY(!h.host()->panel());
        // Back at the first size, the field must return to its own narrow width and not keep the
        // squeezed one.
        h.window.resize(1280, 800);
        QTRY_COMPARE(h.field()->width(), SearchInput::kNarrowWidth);
    }

    void shortcutOpensQuickPanelAndOutsideClickClosesOnce() {
        Host h;
        h.focusWithShortcut();
        QTRY_VERIFY(h.host()->panel());
        QTRY_VERIFY(h.host()->panel()->findChild<QuickResultPanel*>());
        QVERIFY(h.state().isOverlayOpen());
        QCOMPARE(h.state().activePanel(), SearchOverlayPanel::quickResults);
        // Left edge on the field's, 5 px below it, as wide as the field.
        const QPoint fieldAt = h.field()->mapTo(&h.window, QPoint(0, 0));
        // The expected corner is the field's own, moved down by the field's height plus the gap.
        // The field's position is mapped to the window first, because the panel's geometry is
        // compared in window coordinates.
        QTRY_COMPARE(h.host()->panel()->geometry().topLeft(),
                     fieldAt + QPoint(0, h.field()->height() + SearchPanelOverlay::kPanelGap));
        QCOMPARE(h.host()->panel()->width(), SearchInput::kWideWidth);
        QTRY_VERIFY(h.host()->panel()->height() > 0);
        QVERIFY(h.host()->panel()->height() <= SearchPanelOverlay::kMaxPanelHeight);
        keepScreenshot(h.window.grab().toImage(), QStringLiteral("search_overlay_quick.png"));

        // A click inside the panel keeps it.
        h.clickOn(h.host()->panel(), QPoint(5, 5));
        QVERIFY(h.host()->panel());
        h.clickOn(h.outside);
        QTRY_VERIFY(!h.host()->panel());
        QVERIFY(!h.state().isOverlayOpen());
        QVERIFY(!h.edit()->hasFocus());
        // The outside click both closes the panel and takes the focus from the field, yet the
        // closing is reported once.
        QCOMPARE(h.closed, 1);

        // Closed by the state: once again.
        h.clickOn(h.edit());
        QTRY_VERIFY(h.host()->panel());
        h.n->closeOverlay();
        // Checked without waiting: the panel is gone as soon as closeOverlay() returns.
        QVERIFY(!h.host()->panel());
        QCOMPARE(h.closed, 2);

        // Destroyed with the panel open: never.
        h.clickOn(h.edit());
        QTRY_VERIFY(h.host()->panel());
        // A QPointer turns null when the frame is destroyed, which a plain pointer could not show.
        QPointer<QFrame> panel = h.host()->panel();
        // Deletes the control while bar and window live on. The panel has to go with it, and the
        // count stays at 2 because a destruction is not reported as a closing.
        delete h.host();
        QTRY_VERIFY(!panel);
        QCOMPARE(h.closed, 2);
    }

    // Only the user opens the panel, by a click or a key in the field or by
    // the shortcut. The focus landing in the field by itself leaves the
    // panel shut until a key is typed there: Qt hands the focus on to the
    // next widget of the window when the focused one is hidden or moved
    // (the field comes first in the main window), and to the first one
    // when the window comes back without a focused widget.
    void onlyAClickOrAKeyInTheFieldOpensThePanel_data() {
        QTest::addColumn<int>("reason");
        QTest::newRow("focused widget hidden") << int(Qt::TabFocusReason);
        QTest::newRow("window activated") << int(Qt::ActiveWindowFocusReason);
        QTest::newRow("moved there by the program") << int(Qt::OtherFocusReason);
    }
    void onlyAClickOrAKeyInTheFieldOpensThePanel() {
        QFETCH(int, reason);
        Host h;
        h.edit()->setFocus(Qt::FocusReason(reason));
        QTRY_VERIFY(h.edit()->hasFocus());
        // That something does not happen cannot be waited for, so a panel that opened late gets 50
        // ms to show up before the checks.
        QTest::qWait(50);
        QVERIFY(!h.host()->panel());
        QVERIFY(!h.state().isOverlayOpen());

        // The key is sent without naming a widget, so it takes the way of a real key press to
        // whatever has the focus.
        QVERIFY(pressKey(Qt::Key_A));
        QTRY_VERIFY(h.host()->panel());
        QTRY_COMPARE(h.state().query(), QStringLiteral("a"));
        QVERIFY(h.edit()->hasFocus());
    }

    // Esc in the field closes the panel; a click outside closes it and does
    // what it does without a panel.
    void escAndAClickOutsideCloseThePanel() {
        Host h;
        h.clickOn(h.edit());
        QTRY_VERIFY(h.host()->panel());
        QVERIFY(pressKey(Qt::Key_Escape));
        QTRY_VERIFY(!h.host()->panel());
        QVERIFY(!h.state().isOverlayOpen());
        QCOMPARE(h.closed, 1);

        h.clickOn(h.edit());
        QTRY_VERIFY(h.host()->panel());
        // The click that closes the panel must not be swallowed on the way: the button behind it
        // still has to report exactly one click.
        QSignalSpy pressed(h.outside, &QPushButton::clicked);
        h.clickOn(h.outside);
        QTRY_VERIFY(!h.host()->panel());
        QCOMPARE(pressed.size(), 1);
        QCOMPARE(h.closed, 2);
    }

    // The panel is as tall as what it shows, once its rows are laid out
    // and styled, in each form typing passes through.
    void panelHeightFollowsItsContent() {
        Host h;
        h.focusWithShortcut();
        QTRY_VERIFY(h.host()->panel() && h.host()->panel()->findChild<QuickResultPanel*>());
        // Kept for the rest of the test, which therefore counts on one widget changing its form in
        // place. A new widget for each form would leave this pointer dangling.
        const auto* quick = h.host()->panel()->findChild<QuickResultPanel*>();
        // As tall as its content wants inside the border, and its list
        // needs no scrolling, unless the panel stopped at its highest.
        const auto settlesAtItsContent = [&] {
            // Polls until the height fits, since the rows are laid out and styled over several
            // events and an early reading could be a passing one.
            return QTest::qWaitFor(
                [&] {
                    const QFrame* panel = h.host()->panel();
                    const QMargins border = panel->contentsMargins();
                    // The size hint covers the inside alone, so the border is added: a hint of 120
                    // with 1 px above and below would ask for 122. Above kMaxPanelHeight the panel
                    // stops there, and then its list may scroll.
                    const int wanted = quick->sizeHint().height() + border.top() + border.bottom();
                    const auto* list = quick->findChild<QScrollArea*>();
                    return panel->height() == std::min(wanted, SearchPanelOverlay::kMaxPanelHeight) &&
                           (panel->height() == SearchPanelOverlay::kMaxPanelHeight || !list ||
                            !list->isVisible() ||
                            list->viewport()->height() >= list->widget()->sizeHint().height());
                },
                15000);
        };
        QCOMPARE(quick->form(), QuickResultPanel::Form::recent);
        QVERIFY(settlesAtItsContent());
        const int recentHeight = h.host()->panel()->height();

        // Scripted before typing starts, since with no debounce the first letters can already send
        // the request.
        h.f.life.gateway.reply(kPersonSearch, personHits({"Keller", "Zaugg", "Meier"}));
        QTest::keyClicks(h.edit(), QStringLiteral("Ann"));
        QTRY_COMPARE_WITH_TIMEOUT(quick->form(), QuickResultPanel::Form::hits, 15000);
        QVERIFY(settlesAtItsContent());
        // Three hits need more room than the two recent searches the Host scripted.
        QVERIFY(h.host()->panel()->height() > recentHeight);

        h.f.life.gateway.reply(kPersonSearch, personHits({"Keller"}));
        QTest::keyClick(h.edit(), 'a');
        // Waits for both the new query and the end of loading. The query alone changes first,
        // while the hits of the previous one may still be showing.
        QTRY_VERIFY_WITH_TIMEOUT(h.state().query() == QStringLiteral("Anna") && !h.state().isLoading(),
                                 15000);
        QCOMPARE(quick->tiles().size(), 1);
        QVERIFY(settlesAtItsContent());

        // Hits that follow hits with no wait between: the list grows in place.
        const QList<ResultEntry> one = h.state().quickResults();
        QList<ResultEntry> three = one;
        for (const char* last : {"Zaugg", "Meier"}) {
            PersonSummaryModel person;
            // The list starts with one hit, so the added persons get the ids 2 and 3.
            person.id = int(three.size()) + 1;
            person.firstName = QStringLiteral("Anna");
            person.lastName = QString::fromLatin1(last);
            three.append(ResultPersonModel::fromModel(person));
        }
        // Put in directly, so no loading state lies between the two lists. The panel has to grow
        // here, and shrink again below, without passing through another form.
        h.n->put(h.state().copyWith({.quickResults = three}));
        QCOMPARE(quick->tiles().size(), 3);
        QVERIFY(settlesAtItsContent());
        h.n->put(h.state().copyWith({.quickResults = one}));
        QCOMPARE(quick->tiles().size(), 1);
        QVERIFY(settlesAtItsContent());
    }

    void twoOpeningsMakeOnePanel() {
        Host h;
        // Called twice without going back to the event loop, so the second call comes before a
        // deferred opening by the first could have run.
        h.host()->_openPanelForInputEntry();
        h.host()->_openPanelForInputEntry();
        QTRY_VERIFY(h.host()->panel());
        // Gives a second opening one more turn of the event loop to appear before the panels are
        // counted.
        QTest::qWait(0);
        // Searches the whole window by object name, because host()->panel() could show no more
        // than one.
        QCOMPARE(h.window.findChildren<QFrame*>(QStringLiteral("searchOverlayPanel")).size(), 1);
    }

    // Without a category the search goes to its own page, which carries the tenant. With one it
    // goes to the tab of that category's module.
    void submitNavigatesByCategory_data() {
        QTest::addColumn<std::optional<SearchCategory>>("category");
        QTest::addColumn<QString>("target");
        QTest::newRow("all") << std::optional<SearchCategory>() << QStringLiteral("/fullsearch?tenantId=3");
        QTest::newRow("persons") << std::optional<SearchCategory>(SearchCategory::persons)
                                 << QStringLiteral("/members");
        QTest::newRow("documents") << std::optional<SearchCategory>(SearchCategory::documents)
                                   << QStringLiteral("/documents");
    }

    void submitNavigatesByCategory() {
        QFETCH(std::optional<SearchCategory>, category);
        QFETCH(QString, target);
        Host h;
        // The quick search never answers: Enter still closes and goes.
        h.f.life.gateway.reply(kPersonSearch, personHits({"Keller"}).held());
        h.focusWithShortcut();
        QTRY_VERIFY(h.host()->panel());
        h.n->put(h.state().copyWith({.selectedCategory = category}));
        QTest::keyClicks(h.edit(), QStringLiteral("Kel"));
        // Makes sure the quick search is still waiting for its held reply when Enter arrives.
        QTRY_VERIFY(h.state().isLoading());
        QTest::keyClick(h.edit(), Qt::Key_Return);
        // Closing, giving up the focus and changing the page happen within the key press and are
        // checked at once. The commit of the search may follow later and is waited for.
        QVERIFY(!h.host()->panel());
        QCOMPARE(h.closed, 1);
        QVERIFY(!h.edit()->hasFocus());
        QCOMPARE(h.location(), target);
        QTRY_VERIFY(h.state().hasCommittedSearch());
    }

    void openingFromTheFieldPicksTheLocationsCategory_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QStringList>("modules");
        QTest::addColumn<std::optional<SearchCategory>>("expected");
        const QStringList all{ModuleKeys::members, ModuleKeys::events, ModuleKeys::documents};
        QTest::newRow("dashboard resets") << "/dashboard" << all << std::optional<SearchCategory>();
        QTest::newRow("documents") << "/documents" << all
                                   << std::optional<SearchCategory>(SearchCategory::documents);
        // The location points to documents, but the module is not among those available, so no
        // category is chosen.
        QTest::newRow("documents not available")
            << "/documents" << QStringList{ModuleKeys::members} << std::optional<SearchCategory>();
    }

    void openingFromTheFieldPicksTheLocationsCategory() {
        QFETCH(QString, location);
        QFETCH(QStringList, modules);
        QFETCH(std::optional<SearchCategory>, expected);
        Host h(location, modules);
        // Starts from a category that none of the rows expects, so each row has to see a real
        // change.
        h.n->put(h.state().copyWith({.selectedCategory = SearchCategory::persons}));
        h.clickOn(h.edit());
        QTRY_VERIFY(h.host()->panel());
        QTRY_COMPARE(h.state().selectedCategory(), expected);
    }

    void activeFiltersOpenTheFilterPanelFromTheText() {
        Host h(QStringLiteral("/members"));
        h.setPersonFilter();
        QVERIFY(h.host()->_hasActiveFilters());
        // With a filter set, this widget lies over the field's text and takes the click that opens
        // the filters instead of the quick results.
        QWidget* catcher = h.host()->tapCatcher();
        QVERIFY(catcher);

        // Near the left edge at half height, which is where the text is.
        h.clickOn(catcher, QPoint(10, catcher->height() / 2));
        QTRY_VERIFY(h.host()->panel());
        QTRY_VERIFY(h.host()->panel()->findChild<FilterSearchPanel*>());
        QCOMPARE(h.state().activePanel(), SearchOverlayPanel::filters);
        // Opening the filter panel takes one snapshot of the filters. A 2 here would mean it had
        // been prepared twice.
        QCOMPARE(h.host()->snapshotVersion(), 1);
        // Opening through the catcher must not bring the focus into the line, which belongs to the
        // quick results.
        QVERIFY(!h.edit()->hasFocus());
        keepScreenshot(h.window.grab().toImage(), QStringLiteral("search_overlay_filters.png"));

        // A tap on the field while the filters show: quick results, focus in.
        QTest::qWait(0);
        h.clickOn(h.edit());
        QTRY_COMPARE(h.state().activePanel(), SearchOverlayPanel::quickResults);
        QTRY_VERIFY(h.host()->panel()->findChild<QuickResultPanel*>());
        QTRY_VERIFY(h.edit()->hasFocus());
    }

    void aButtonBehindTheTextStillReceivesTheClick() {
        Host h(QStringLiteral("/members"));
        h.setPersonFilter();
        h.n->put(h.state().copyWith({.query = QStringLiteral("Anna")}));
        QVERIFY(h.host()->tapCatcher());
        QTRY_VERIFY(h.field()->resetButton()->isVisible());
        // Mapped to the control, so that the button's rectangle and the catcher's geometry share
        // one coordinate system and can be tested for overlap.
        const QRect reset(h.field()->resetButton()->mapTo(h.host(), QPoint(0, 0)),
                          h.field()->resetButton()->size());
        QVERIFY(!h.host()->tapCatcher()->geometry().intersects(reset));
        h.clickOn(h.field()->resetButton());
        QTRY_COMPARE(h.state().query(), QString());
        // The reset emptied the line and nothing more. Had the catcher received the click, the
        // filter panel would be open now.
        QVERIFY(!h.host()->panel());
    }

    void filterSearchCommitsAndSubmitsWithoutTheQueryFilters() {
        Host h(QStringLiteral("/members"));
        h.setPersonFilter();
        // The line names another place than the filter set above: "Thun" against "Bern". This lets
        // the check at the end tell which of the two decided.
        h.n->put(h.state().copyWith({.query = QStringLiteral("ort:Thun")}));
        h.host()->_openFilterPanelWithSnapshot();
        QTRY_VERIFY(h.host()->panel() && h.host()->panel()->findChild<FilterSearchPanel*>());
        auto* panel = h.host()->panel()->findChild<FilterSearchPanel*>();
        h.clickOn(panel->searchButton());
        QTRY_VERIFY(!h.host()->panel());
        QCOMPARE(h.closed, 1);
        QCOMPARE(h.location(), QStringLiteral("/members"));
        QTRY_VERIFY(h.state().hasCommittedSearch());
        // The filters decided: the line was rebuilt from them.
        QVERIFY(h.state().query().contains(QStringLiteral("Bern")));
    }

    // A save of the filter choice that the server refuses is the save's
    // failure: the filter panel says it beside "Speichern", the hits found
    // before stay, and the search shows no failure.
    void aFailedSaveOfTheFilterChoiceStaysWithTheSave() {
        Host h(QStringLiteral("/members"));
        h.f.life.gateway.reply(kPersonSearch, personHits({"Muster", "Keller"}));
        h.focusWithShortcut();
        QVERIFY(typeKeys(QStringLiteral("Anna")));
        QuickResultPanel* quick = nullptr;
        // Panel and content are looked up again on each poll, as they may not exist yet. The
        // assignment sits inside the condition so that the pointer found last can be used
        // afterwards.
        QTRY_VERIFY(
            (quick = h.host()->panel() ? h.host()->panel()->findChild<QuickResultPanel*>() : nullptr) &&
            quick->form() == QuickResultPanel::Form::hits);
        // Stored as a number now, to be compared after the failed save.
        const qsizetype hits = h.state().quickResults().size();

        h.clickOn(h.field()->filterButton());
        FilterSearchPanel* panel = nullptr;
        QTRY_VERIFY(
            (panel = h.host()->panel() ? h.host()->panel()->findChild<FilterSearchPanel*>() : nullptr) &&
            panel->addMenuTrigger()->isVisible());
        // Adds a filter field through the menu, which changes the choice so that there is
        // something to save.
        h.clickOn(panel->addMenuTrigger());
        QTRY_VERIFY(!panel->addMenuEntries().isEmpty());
        QWidget* entry = panel->addMenuEntry(panel->addMenuEntries().first());
        QTRY_VERIFY(entry->isVisible());
        h.clickOn(entry);
        // Picks the very next command to fail: after 4 commands seen, number 5 is refused. It is
        // set right before the save, because a command sent in between would take the failure
        // instead.
        h.f.failCommand = h.f.commandsSeen + 1;
        QTRY_VERIFY(panel->saveButton()->isVisible() && panel->saveButton()->isEnabled());
        h.clickOn(panel->saveButton());

        QLabel* failure = nullptr;
        // The label is created when the failure arrives, so it is searched for by name on each
        // poll.
        QTRY_VERIFY_WITH_TIMEOUT((failure = panel->findChild<QLabel*>(QStringLiteral("filterSaveFailure"))) &&
                                     failure->isVisible(),
                                 15000);
        QVERIFY2(failure->text().contains(QStringLiteral("nicht gespeichert")), qPrintable(failure->text()));
        // The refused save must leave no trace in the search state: not loading, no error message,
        // and as many hits as before.
        QVERIFY(!h.state().isLoading());
        QVERIFY2(!h.state().errorMessage(), qPrintable(h.state().errorMessage().value_or(QString())));
        QCOMPARE(h.state().quickResults().size(), hits);

        // Back in the field: the hits, not a failed search.
        h.clickOn(h.edit());
        QTRY_VERIFY(
            (quick = h.host()->panel() ? h.host()->panel()->findChild<QuickResultPanel*>() : nullptr) &&
            quick->form() == QuickResultPanel::Form::hits);
    }

    void failingFieldReadLeavesThePanelAsItWas() {
        Host h(QStringLiteral("/members"));
        h.focusWithShortcut();
        QTRY_VERIFY(h.host()->panel() && h.host()->panel()->findChild<QuickResultPanel*>());
        // The definitions are read anew and fail.
        h.f.life.gateway.reply(communicator::PROF_QUERY_STREAM_FIELDS,
                               Reply::errorEnvelope(communicator::SYSTEM_INTERNAL_ERROR, "kaputt"));
        // Drops the definitions already read. Without this the scripted error would not be asked
        // for and the snapshot would succeed.
        h.f.scope().invalidate(fieldsProvider, kTenant);
        // Waits for the callback and takes its answer: false says that no snapshot could be
        // prepared.
        QVERIFY(!awaitOne<bool>([&](Callback<bool> done) { h.host()->_prepareFilterSnapshot(done); }));
        h.host()->_openFilterPanelWithSnapshot();
        QTest::qWait(0);
        // The version is still 0 after the direct attempt and the opening, so neither left a
        // snapshot behind, and the panel keeps its quick results.
        QCOMPARE(h.host()->snapshotVersion(), 0);
        QCOMPARE(h.state().activePanel(), SearchOverlayPanel::quickResults);
        QVERIFY(h.host()->panel()->findChild<QuickResultPanel*>());
    }

    // A search that could not be set up keeps the title bar's one row:
    // why, on one line inside the bar, and "Erneut versuchen", which sets
    // it up.
    void aSearchThatCouldNotBeSetUpStaysOneRowInTheBar_data() {
        // Each row pairs a gRPC failure with its full sentence. The first half is the same, and
        // the second half tells the user which kind of failure it was.
        QTest::addColumn<Reply>("answer");
        QTest::addColumn<QString>("text");
        QTest::newRow("server out of reach")
            << Reply::failure(grpc::StatusCode::UNAVAILABLE, "Connection refused")
            << QStringLiteral("Die Suche konnte nicht geladen werden. Der Server ist nicht erreichbar.");
        QTest::newRow("no answer in time")
            << Reply::failure(grpc::StatusCode::DEADLINE_EXCEEDED, "Deadline Exceeded")
            << QStringLiteral(
                   "Die Suche konnte nicht geladen werden. Der Server hat nicht rechtzeitig geantwortet.");
    }
    void aSearchThatCouldNotBeSetUpStaysOneRowInTheBar() {
        QFETCH(Reply, answer);
        QFETCH(QString, text);
        // The answer replaces the field definitions at their first read, so this Host expects its
        // search state to end in an error.
        Host h(QStringLiteral("/dashboard"), {ModuleKeys::members, ModuleKeys::events, ModuleKeys::documents},
               answer);
        QTRY_COMPARE(h.field()->form(), SearchInput::Form::failed);
        // A QPointer, because a successful retry may destroy this view. The last check accepts it
        // either destroyed or hidden.
        QPointer<FailedLoadView> failure = h.field()->findChild<FailedLoadView*>();
        QVERIFY(failure);
        QTRY_VERIFY(failure->isVisible());
        QCOMPARE(failure->text(), text);
        QPushButton* retry = failure->retryButton();
        QCOMPARE(retry->text(), QStringLiteral("Erneut versuchen"));
        // Inside the bar, button and text on one line, once the bar is laid
        // out (a layout pass may come an event after the widget shows).
        QTRY_VERIFY(h.field()->width() > SearchInput::kNarrowWidth);
        const QRect bar = h.bar->rect();
        // Maps a part's rectangle to the bar before testing it, as its own geometry is relative to
        // its parent.
        const auto inBar = [&](QWidget* part) {
            return bar.contains(QRect(part->mapTo(h.bar, QPoint(0, 0)), part->size()));
        };
        // A label lower than two line heights shows one line: with a font height of 16, a label of
        // 20 passes and one of 32 does not.
        QTRY_VERIFY(inBar(failure->label()) && inBar(retry) &&
                    failure->label()->height() < 2 * failure->label()->fontMetrics().height());
        // Checks the parts again one by one, so that a failure names the widget and its measures,
        // which the combined wait above cannot do.
        for (QWidget* part : {static_cast<QWidget*>(failure->label()), static_cast<QWidget*>(retry)}) {
            const QRect at(part->mapTo(h.bar, QPoint(0, 0)), part->size());
            QVERIFY2(bar.contains(at), qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 in a bar of %6 px")
                                                      .arg(part->metaObject()->className())
                                                      .arg(at.x())
                                                      .arg(at.y())
                                                      .arg(at.width())
                                                      .arg(at.height())
                                                      .arg(bar.height())));
        }
        QVERIFY(failure->label()->height() < 2 * failure->label()->fontMetrics().height());
        QVERIFY(!h.field()->findChild<QLabel*>(QStringLiteral("searchInputErrorLabel")));
        keepScreenshot(h.window.grab().toImage(), "search_input_failed_setup.png");

        // The good definitions have to be scripted before the click, since the retry reads them
        // again.
        h.f.life.gateway.reply(communicator::PROF_QUERY_STREAM_FIELDS, fieldsReply());
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_COMPARE(h.field()->form(), SearchInput::Form::field);
        QVERIFY(h.edit()->isVisible());
        // The view may be gone or just hidden, so the pointer is tested before it is used.
        QVERIFY(!failure || !failure->isVisible());
    }

    // The rows cover a very long line and one with control characters in it, a tab among them.
    void badPastedInputStartsOneQuickSearch_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("2000 characters") << QString(2000, QLatin1Char('k'));
        QTest::newRow("control characters") << QStringLiteral("An\u0001na\tKe\u001bller");
    }

    void badPastedInputStartsOneQuickSearch() {
        QFETCH(QString, text);
        Host h;
        h.f.life.gateway.reply(kPersonSearch, personHits({"Keller"}));
        h.focusWithShortcut();
        QTRY_VERIFY(h.host()->panel());
        // Opening the panel may already have sent such requests, so the check below looks at the
        // difference and not at the total.
        const std::size_t before = h.f.count(kPersonSearch);
        QApplication::clipboard()->setText(text);
        // Goes in as a single paste, unlike typing, where each letter is a change of its own.
        QTest::keySequence(h.edit(), QKeySequence::Paste);
        // Asks just for some text in the query, as the row's text need not arrive there unchanged.
        QTRY_VERIFY(!h.state().query().isEmpty());
        QTRY_VERIFY(!h.state().isLoading());
        // Exactly one more request: the paste must neither be dropped nor set off a second search.
        QCOMPARE(h.f.count(kPersonSearch), before + 1);
        // Still usable: typing goes on.
        QTest::keyClick(h.edit(), Qt::Key_Z);
        QTRY_VERIFY(h.state().query().endsWith(QLatin1Char('z')));
    }
};

ORV_TEST_MAIN(TestSearchPanelOverlay)

} // namespace tst_search_panel_overlay

#include "tst_search_panel_overlay.moc"
