/*
 * Runs the members tab in a whole app window against a scripted server and checks what drawer,
 * list and main area show after taps, routes, searches, reloads and failures. Shell holds server
 * and app together: open() signs a user in and goes to "/members", and the other helpers look up
 * the visible widgets anew at each call, since a tap or a route change may replace them. A tapped
 * group leads to its list, a tapped person to a location with a page beside both. Effects can
 * arrive later through the event loop, so the tests poll for them before they compare.
 */
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include <atomic>
#include <map>
#include <mutex>

#include "core/errors/error_bus.h"
#include "core/grpc/grpc_gateway_service.h"
#include "core/l10n/app_locale.h"
#include "core/l10n/app_localizations.h"
#include "core/permissions/module_keys.h"
#include "features/search/models/result_person_model.h"
#include "features/search/presentation/search_result/inside_result_view.h"
#include "features/search/state/search_input_notifier.h"
#include "member.pb.h"
#include "modules/member/presentation/main/members_main.h"
#include "modules/member/presentation/shell/members_command_bar_views.h"
#include "modules/member/presentation/shell/members_drawer.h"
#include "modules/member/presentation/shell/members_pages.h"
#include "modules/member/presentation/shell/members_result_view.h"
#include "modules/member/presentation/shell/members_shell_texts.h"
#include "modules/member/state/members_command_bars.h"
#include "modules/member/state/members_drawer_notifier.h"
#include "modules/member/state/members_result_list.h"
#include "shared/controls/command_bar/widgets/super_commandbar.h"
#include "shared/layout/widgets/base_feature_shell_layout.h"
#include "shared/layout/widgets/empty_selection_placeholder.h"
#include "shared/layout/widgets/feature_shell_guard.h"
#include "shared/layout/widgets/module_page_frame.h"
#include "support/app_life.h"
#include "support/failed_loads.h"
#include "support/posted_events.h"
#include "support/scripted_gateway.h"
#include "support/test_gateway.h"
#include "support/test_main.h"
#include "wire/any_codec.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_members_shell {
using communicator::ProtoQuery;

namespace {

using T = MembersTreeNodeTypes;
constexpr int kTenant = 7;

// The client reads rows of every kind as ProtoQuery, so each register message is wrapped in one
// before it is streamed.
template <class M> ProtoQuery envelopeOf(const M& message) {
    ProtoQuery q;
    *q.mutable_data() = wire::pack(message);
    return q;
}

member::ProtoMemberSummary person(int id, const std::string& first, const std::string& last) {
    member::ProtoMemberSummary p;
    p.set_bw_id(id);
    p.set_first_name(first);
    p.set_last_name(last);
    return p;
}

// The members register of tenant 7 on a gateway of its own: groups 10
// ("Chor", two persons) and 11 ("Leer", none).
struct MemberServer : ScriptedDataClient<> {
    // While set, the group headers are held until the test releases them.
    std::atomic<bool> holdGroups = false;
    // While set, the server is out of reach for the groups' member lists.
    std::atomic<bool> listsOut = false;

    // The flags are read anew for each request, so a test can change the server's behaviour while
    // the app runs. They are atomic because a request need not be answered on the test's thread.
    MemberServer() {
        server.setResponder([this](const RecordedRequest& r) -> std::optional<Reply> {
            std::vector<ProtoQuery> items;
            // Has to stand before the normal branch for the same action, or the headers would be
            // answered at once.
            if (r.action() == communicator::MEM_QUERY_STREAM_GROUP_HEADERS_BY_TENANT && holdGroups)
                return Reply::stream({}).held();
            if (r.action() == communicator::MEM_QUERY_STREAM_GROUP_HEADERS_BY_TENANT) {
                for (auto [id, name] : {std::pair{10, "Chor"}, std::pair{11, "Leer"}}) {
                    member::ProtoGroupHeader h;
                    h.set_id(id);
                    h.set_name(name);
                    items.push_back(envelopeOf(h));
                }
            } else if (r.action() == communicator::MEM_QUERY_STREAM_FOLDERS_BY_TENANT) {
            } else if (r.action() == communicator::MEM_QUERY_STREAM_MEMBER_DATA_BY_GROUP_HEADER) {
                // This status makes the list itself fail, with a message and a button to try
                // again. The error envelope below only means a group without persons.
                if (listsOut)
                    return Reply::failure(grpc::StatusCode::UNAVAILABLE, "Connection refused");
                // Group 11 ends up here and is shown as an empty list.
                if (r.query->get_id() != 10)
                    return Reply::errorEnvelope(communicator::DATA_NOT_FOUND, "none");
                items.push_back(envelopeOf(person(12, "Anna", "Ärni")));
                items.push_back(envelopeOf(person(3, "Eva", "Zürcher")));
            } else {
                // Whatever else the app asks for gets an answer too, so no other part of the
                // window is left waiting for this server.
                return Reply::errorEnvelope(communicator::DATA_NOT_FOUND, "none");
            }
            return Reply::stream(std::move(items));
        });
    }
};

// The tab's search state, set by the test as a committed search leaves it.
class ProbeSearch : public SearchInputNotifier {
public:
    using SearchInputNotifier::SearchInputNotifier;
    // Lets a test set the state directly; no query has to run for it.
    void put(const SearchInputState& s) { publish(s); }
};

struct Shell {
    MemberServer members;
    // While set the repository cannot be made: the drawer's load cannot
    // run and ends in its error state.
    bool repositoryBroken = false;
    // Declared after the server and the flag that its overrides use. Members are destroyed in
    // reverse order, so the app is gone before the gateway it calls.
    AppLife app{[this](AppScope& scope) {
        scope.overrideWith(membersRepositoryProvider, [this](AppScope&) {
            // The flag is read when the repository is made. Once it is cleared, the next attempt
            // succeeds without any further setup.
            if (repositoryBroken)
                throw std::runtime_error("no repository");
            return std::make_unique<MembersRepository>(members.gateway);
        });
        // Every search state of the app is made here as a ProbeSearch; the cast in search() relies
        // on it.
        scope.overrideWith(inputSearchProvider, [](AppScope& s, const SearchInputKey& key) {
            return std::make_unique<ProbeSearch>(s, key);
        });
    }};

    ProbeSearch& search() {
        // The key comes from the current location, so this finds the search of the tab on screen.
        // Call it only after open().
        const SearchInputKey key{SearchFamilyKey::fromContext(app.location(), DeviceType::desktop), kTenant};
        auto& n = static_cast<ProbeSearch&>(app.scope().read(inputSearchProvider, key));
        // The notifier first builds a state of its own. One that a test puts before that is done
        // could be overwritten.
        if (!QTest::qWaitFor([&] { return !n.state().isLoading(); }, 15000))
            qFatal("the search state did not build");
        return n;
    }

    // Signs Bea in with the members of tenant 7 and opens the tab.
    bool open() {
        app.addUser("bea", 31, {{kTenant, {ModuleKeys::members}}}, {{kTenant, "St. Peter"}});
        app.show();
        app.life.seedTokensFor("bea");
        app.life.root.reset();
        if (!app.shellWithLayout())
            return false;
        app.router().go("/members");
        // The location alone is not enough, because the helpers below need the result view on
        // screen.
        return QTest::qWaitFor([this] { return app.location() == "/members" && resultView(); });
    }

    // findChildren also returns hidden widgets, so the first visible one is taken. Null means that
    // none is on screen, which allows the helpers built on it to be polled.
    template <class W> W* shown() {
        for (W* w : app.window.findChildren<W*>())
            if (w->isVisible())
                return w;
        return nullptr;
    }
    MembersResultView* resultView() { return shown<MembersResultView>(); }
    MembersDrawer* drawer() { return shown<MembersDrawer>(); }
    // Null when there is no current page and also when the page is of another type.
    ModulePageFrame* frame() { return qobject_cast<ModulePageFrame*>(app.view().currentPage()); }

    // Null unless the result view is showing a list, so a condition has to ask for list() before
    // it uses it.
    InsideResultView* list() {
        MembersResultView* v = resultView();
        return v && v->showing() == MembersResultView::Showing::list ? v->resultView() : nullptr;
    }

    // A QVERIFY that fails in here leaves only this helper: the calling test is marked as failed
    // but goes on with its next line.
    void tapPerson(const QString& key) {
        InsideResultView* l = list();
        QVERIFY(l);
        // An empty rectangle means that no such row is laid out, and a click at its centre would
        // land somewhere else.
        const QRect row = l->rowRect(key);
        QVERIFY(!row.isEmpty());
        QTest::mouseClick(l->list()->viewport(), Qt::LeftButton, {}, row.center());
    }

    void tapGroup(qint64 id) {
        // The tree is there only once the drawer has loaded, so the tap waits for it.
        QTRY_VERIFY(drawer() && drawer()->tree());
        MembersTreeView* tree = drawer()->tree();
        // The model finds its nodes by a raw key made from id and type; the id alone would not
        // name a node.
        const QModelIndex index = tree->treeModel()->indexOf(SuperNodeKey<T>{id, T::groupHeader}.raw());
        QVERIFY(index.isValid());
        // visualRect is in the coordinates of the viewport, so the click has to go to the viewport
        // and not to the tree widget.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(index).center());
    }

    // Waits for the list of a group to be on screen.
    bool listOf(const QString& title) {
        // Asks for a part of the text only, so the header may say more than the group's name.
        return QTest::qWaitFor([&] { return list() && list()->headerText().contains(title); });
    }

    // The main area: the page of "/members", or around a person's page.
    MembersMainArea* mainArea() {
        QWidget* page = frame() ? frame()->page() : nullptr;
        if (auto* area = qobject_cast<MembersMainArea*>(page))
            return area;
        return page ? qobject_cast<MembersMainArea*>(page->parentWidget()) : nullptr;
    }

    EmptySelectionPlaceholder* mainPlaceholder() {
        MembersMainArea* area = mainArea();
        return area ? area->placeholder() : nullptr;
    }
};

// anyEnabled is only ever set to true here and never back, so one flag can gather the answer over
// several bars. The caller has to start it as false.
QString barLabels(SuperCommandbar* bar, bool* anyEnabled) {
    QStringList out;
    for (const SuperCommandbarAction& a : bar->controller()->actions()) {
        out << a.label;
        *anyEnabled = *anyEnabled || a.isEnabled;
    }
    return out.join('|');
}

} // namespace

class TestMembersShell : public QObject {
    Q_OBJECT

private slots:
    void aTappedPersonOpensItsPageBesideDrawerAndList() {
        Shell s;
        QVERIFY(s.open());
        s.tapGroup(11);
        QVERIFY(s.listOf("Leer"));
        // An empty group: its empty text, and only the faint icon beside it.
        QVERIFY(s.list()->placeholder());
        QCOMPARE(s.list()->placeholder()->titleLabel()->text(), QStringLiteral("Keine Mitglieder"));
        // Waits for the main area as well: it depends on what the list holds and may follow after
        // the list.
        QTRY_VERIFY(s.mainPlaceholder() && s.mainPlaceholder()->isDimmed());
        QCOMPARE(s.mainPlaceholder()->titleLabel(), nullptr);

        s.tapGroup(10);
        QVERIFY(s.listOf("Chor"));
        // Group 10 has two persons, so the full placeholder with title and message takes the place
        // of the faint icon.
        QTRY_VERIFY(s.mainPlaceholder() && !s.mainPlaceholder()->isDimmed() &&
                    s.mainPlaceholder()->isVisible());
        QCOMPARE(s.mainPlaceholder()->titleLabel()->text(), QStringLiteral("Keine Person ausgewählt."));
        QCOMPARE(s.mainPlaceholder()->messageLabel()->text(),
                 QStringLiteral("Wählen Sie links eine Person aus."));
        keepScreenshot(s.app.window.grab().toImage(), QStringLiteral("members_list.png"));

        s.tapPerson("persons:12");
        // Only the start is compared, since the name is in the location in encoded form. That it
        // arrives intact is shown by displayName() below.
        QTRY_VERIFY(s.app.location().startsWith("/members/12?tenantId=7&name="));
        QTRY_VERIFY(s.frame() && qobject_cast<MembersMain*>(s.frame()->page()));
        // Looked up again after the wait, because the page exists only once the route has been
        // built.
        auto* page = qobject_cast<MembersMain*>(s.frame()->page());
        QCOMPARE(page->key().bwKeyId, 12);
        QCOMPARE(page->displayName(), QStringLiteral("Anna Ärni"));
        // Beside the drawer and the list.
        QVERIFY(s.frame()->guard());
        QVERIFY(qobject_cast<BaseFeatureShellLayout*>(s.frame()->guard()->frame()));
        QTRY_VERIFY(s.drawer() && s.list());
        keepScreenshot(s.app.window.grab().toImage(), QStringLiteral("members_person.png"));

        // A second tap changes nothing.
        QWidget* before = s.frame();
        const QString location = s.app.location();
        s.tapPerson("persons:12");
        // That nothing happens cannot be polled for. The pending events are run instead, so a
        // navigation set off by the tap would have taken place before the comparison.
        QTest::qWait(0);
        QCoreApplication::processEvents();
        QCOMPARE(s.app.location(), location);
        QCOMPARE(static_cast<QWidget*>(s.frame()), before);

        // Another drawer node: back to the tab's own location.
        s.tapGroup(11);
        QTRY_COMPARE(s.app.location(), QStringLiteral("/members"));
    }

    void aCommittedPersonsSearchShowsItsHitsUntilItIsCleared() {
        Shell s;
        QVERIFY(s.open());
        s.tapGroup(10);
        QVERIFY(s.listOf("Chor"));
        QVERIFY(!s.list()->params().isSearchMode);
        // The rows of a group's list can be dragged; those of a search cannot, as checked below.
        QVERIFY(s.list()->params().draggable);

        ProbeSearch& search = s.search();
        // Person 99 is in no group of the server, so a row "persons:99" can come only from the
        // search.
        const ResultEntry hit =
            ResultPersonModel::fromModel({.id = 99, .firstName = "Otto", .lastName = "Keller"});
        search.put(SearchInputState().copyWith({.query = QStringLiteral("Otto"),
                                                .selectedCategory = std::optional(SearchCategory::persons),
                                                .inlineResults = std::optional(QList<ResultEntry>{hit}),
                                                .hasCommittedSearch = true}));
        QTRY_VERIFY(s.list() && s.list()->params().isSearchMode);
        QVERIFY(!s.list()->params().draggable);
        QCOMPARE(s.list()->params().searchResults, QList<ResultEntry>{hit});
        QVERIFY(!s.list()->rowRect(QStringLiteral("persons:99")).isEmpty());

        // Cleared, the group's list is back.
        search.put(SearchInputState());
        QTRY_VERIFY(s.list() && !s.list()->params().isSearchMode);
        QVERIFY(!s.list()->rowRect(QStringLiteral("persons:12")).isEmpty());

        // Another drawer node clears a committed search.
        search.put(SearchInputState().copyWith({.selectedCategory = std::optional(SearchCategory::persons),
                                                .inlineResults = std::optional(QList<ResultEntry>{hit}),
                                                .hasCommittedSearch = true}));
        QTRY_VERIFY(s.list() && s.list()->params().isSearchMode);
        s.tapGroup(11);
        // Here the test puts no state itself: the tap on the node has to reset the search.
        QTRY_VERIFY(search.state().hasValue() && !search.state().value().hasCommittedSearch());
        QVERIFY(s.listOf("Leer"));
        QVERIFY(!s.list()->params().isSearchMode);
    }

    // The main area beside the list: the faint icon while nobody is
    // listed (a committed search's hits count in place of the group's
    // list; a line only typed lists nobody yet, its hits are the overlay's),
    // else "Keine Person ausgewählt." on "/members" and the person's page on
    // the person's route.
    void mainAreaFollowsTheSearchsInlineResults_data() {
        QTest::addColumn<qint64>("group"); // 10: two persons, 11: none
        QTest::addColumn<bool>("personRoute");
        QTest::addColumn<int>("hits"); // -1: no search
        QTest::addColumn<bool>("committed");
        QTest::addColumn<int>("shows");
        const int faint = int(MembersMainShows::faintIcon);
        const int titled = int(MembersMainShows::noPersonSelected);
        const int page = int(MembersMainShows::page);
        // Without a search the group decides: 10 has persons to choose from, 11 has none.
        QTest::newRow("persons, no search") << qint64(10) << false << -1 << false << titled;
        QTest::newRow("no persons, no search") << qint64(11) << false << -1 << false << faint;
        QTest::newRow("no persons, a hit") << qint64(11) << false << 1 << true << titled;
        QTest::newRow("persons, no hits") << qint64(10) << false << 0 << true << faint;
        // Like the row before it, this one has no hits and differs only in the flag. As the line
        // is not committed, the two persons of group 10 still count and the title stays.
        QTest::newRow("persons, a line typed") << qint64(10) << false << 0 << false << titled;
        QTest::newRow("person page, no search") << qint64(10) << true << -1 << false << page;
        QTest::newRow("person page, a hit") << qint64(10) << true << 1 << true << page;
        // A committed search without hits covers even a person's page that is already open.
        QTest::newRow("person page, no hits") << qint64(10) << true << 0 << true << faint;
        QTest::newRow("person page, a line typed") << qint64(10) << true << 0 << false << page;
    }
    void mainAreaFollowsTheSearchsInlineResults() {
        QFETCH(qint64, group);
        QFETCH(bool, personRoute);
        QFETCH(int, hits);
        QFETCH(bool, committed);
        QFETCH(int, shows);
        Shell s;
        QVERIFY(s.open());
        s.tapGroup(group);
        QVERIFY(s.listOf(group == 10 ? "Chor" : "Leer"));
        // The page is opened before the search is put, because the row of person 12 belongs to the
        // group's list and would not be among the hits.
        if (personRoute) {
            s.tapPerson("persons:12");
            QTRY_VERIFY(s.frame() && qobject_cast<MembersMain*>(s.frame()->page()));
        }
        // -1 leaves the search untouched, while 0 puts a query whose list of hits is empty.
        if (hits >= 0) {
            QList<ResultEntry> found;
            if (hits > 0)
                found << ResultPersonModel::fromModel({.id = 99, .firstName = "Otto", .lastName = "Keller"});
            // A line being typed: the list's hits are empty while it loads.
            s.search().put(
                SearchInputState().copyWith({.query = QStringLiteral("Otto"),
                                             .selectedCategory = std::optional(SearchCategory::persons),
                                             .inlineResults = std::optional(found),
                                             .hasCommittedSearch = committed}));
            // The list has to take up the new state first. For a line that is only typed the mode
            // is already false, and the wait ends at once.
            QTRY_VERIFY(s.list() && s.list()->params().isSearchMode == committed);
        }
        QTRY_VERIFY(s.mainArea() && int(s.mainArea()->shows()) == shows);
        MembersMainArea* area = s.mainArea();
        // The route stays the person's even while the placeholder covers the page.
        QCOMPARE(s.app.location().startsWith("/members/12?"), personRoute);
        // The page leaves no placeholder to look at, so the checks after this block are for the
        // two placeholder cases.
        if (shows == int(MembersMainShows::page)) {
            QVERIFY(!area->placeholder());
            QVERIFY(area->page() && area->page()->isVisible());
            return;
        }
        QVERIFY(area->placeholder() && area->placeholder()->isVisible());
        // On the person's route the page can still exist behind the placeholder, but it must not
        // be seen.
        if (area->page())
            QVERIFY(!area->page()->isVisible());
        QCOMPARE(area->placeholder()->isDimmed(), shows == int(MembersMainShows::faintIcon));
        // The faint icon has no title label. That reads as an empty text here, so one comparison
        // serves both cases.
        QCOMPARE(area->placeholder()->titleLabel() ? area->placeholder()->titleLabel()->text() : QString(),
                 shows == int(MembersMainShows::faintIcon) ? QString()
                                                           : QStringLiteral("Keine Person ausgewählt."));
    }

    // A reload shows its progress in place of the old tree, which could
    // still be tapped otherwise; the new tree follows.
    void theDrawerShowsProgressDuringAReload() {
        Shell s;
        QVERIFY(s.open());
        QTRY_VERIFY(s.drawer() && s.drawer()->tree() && s.drawer()->tree()->isVisible());
        // Kept in a variable so that the same drawer is looked at before and during the reload.
        MembersDrawer* drawer = s.drawer();
        // Set before reload(), so that the request for the headers is the one being held.
        s.members.holdGroups = true;
        s.app.scope().read(membersDrawerProvider, kTenant).reload();
        // Once the server holds the request, the load is certain to be under way and cannot end
        // before the checks below.
        QVERIFY(s.members.server.waitForHeld(1));
        QVERIFY(!drawer->tree()->isVisible());
        QVERIFY(drawer->findChild<QProgressBar*>() && drawer->findChild<QProgressBar*>()->isVisible());
        // Cleared before the release, so a later request for the headers gets the normal answer.
        // The held reply itself is an empty stream and brings no groups.
        s.members.holdGroups = false;
        s.members.server.releaseHeld();
        QTRY_VERIFY(s.drawer() && s.drawer()->tree() && s.drawer()->tree()->isVisible());
    }

    void routeTable_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("text");
        QTest::newRow("no tenantId") << "/members/12"
                                     << "Die Mandanten-ID fehlt in der Route.";
        QTest::newRow("tenantId=x") << "/members/12?tenantId=x"
                                    << "Die Mandanten-ID fehlt in der Route.";
        // A sign is refused, although +7 read as a number would be the tenant 7.
        QTest::newRow("signed tenantId") << "/members/12?tenantId=+7"
                                         << "Die Mandanten-ID fehlt in der Route.";
        // Here the tenant is right and the person's id is no number, so the general sentence
        // appears and not the one about the tenant.
        QTest::newRow("id=abc") << "/members/abc?tenantId=7"
                                << "Die Mitgliederverwaltung konnte nicht geladen werden.";
    }
    void routeTable() {
        QFETCH(QString, location);
        QFETCH(QString, text);
        Shell s;
        QVERIFY(s.open());
        s.app.router().go(location);
        // The location stays as entered: a route that cannot be used shows its message in the
        // frame and is not redirected.
        QTRY_VERIFY(s.frame() && s.frame()->page() && s.app.location() == location);
        // The message is itself the page of the frame, a label in the place of a person's page.
        auto* label = qobject_cast<QLabel*>(s.frame()->page());
        QVERIFY(label);
        QTRY_COMPARE(label->text(), text);
    }

    void aPersonRouteWithoutNameAndANarrowWindow() {
        Shell s;
        QVERIFY(s.open());
        s.app.router().go("/members/3?tenantId=7");
        QTRY_VERIFY(s.frame() && qobject_cast<MembersMain*>(s.frame()->page()));
        auto* page = qobject_cast<MembersMain*>(s.frame()->page());
        QCOMPARE(page->key().bwKeyId, 3);
        // The name is optional in the route: without it the page still opens, with an empty
        // display name.
        QVERIFY(page->displayName().isEmpty());
        QVERIFY(s.frame()->guard());

        // Below 900 px the page fills the window alone (the window's own
        // minimum is lifted to get there).
        s.app.window.setMinimumSize(0, 0);
        // 800 is below the limit, so the parts around the page have to go.
        s.app.window.resize(800, 700);
        QTRY_VERIFY(!s.frame()->guard());
        // Still the same page object: narrowing the window takes away what is around it and does
        // not build it anew.
        QCOMPARE(s.frame()->page(), page);
        QVERIFY(!s.resultView());
        QVERIFY(!s.drawer());
    }

    void commandBarsShowInactiveActionsInTheLanguage() {
        Shell s;
        QVERIFY(s.open());
        // Both bars have to be on screen first, because the lines below use the results of shown()
        // without a check.
        QTRY_VERIFY(s.shown<MembersDrawerCommandBar>() && s.shown<MembersMainCommandBar>());
        bool enabled = false;
        QCOMPARE(barLabels(s.shown<MembersDrawerCommandBar>()->bar(), &enabled),
                 QStringLiteral("Neue Gruppe"));
        QCOMPARE(barLabels(s.shown<MembersMainCommandBar>()->bar(), &enabled), QStringLiteral("Neue Person"));
        // The flag has gathered both bars: neither has an action that can be used.
        QVERIFY(!enabled);

        // Changed while the bars are on screen; they have to take the new language without being
        // opened again.
        s.app.scope().read(appLocaleProvider).set(AppLanguage::fr);
        QTRY_COMPARE(barLabels(s.shown<MembersDrawerCommandBar>()->bar(), &enabled),
                     QStringLiteral("Nouveau groupe"));
        // The poll above may have called barLabels many times. As the flag is never reset, false
        // means that no call met an enabled action.
        QVERIFY(!enabled);
    }

    // A drawer that could not load stays failed when the tab comes back;
    // the failed loads' run loads it.
    void aFailedDrawerLoadsAgainWithTheFailedLoads() {
        Shell s;
        // Set before open(), because the first load of the drawer already needs the repository.
        s.repositoryBroken = true;
        QVERIFY(s.open());
        MembersDrawerNotifier& drawer = s.app.scope().read(membersDrawerProvider, kTenant);
        QTRY_VERIFY(drawer.state().hasError());
        // The repository can be made again, but the failed drawer is not told of it.
        s.repositoryBroken = false;
        // Away to the dashboard and back through the tab.
        MainShell* shell = s.app.shell();
        QTest::mouseClick(shell->navigation()->destinations().first(), Qt::LeftButton);
        QTRY_COMPARE(s.app.location(), QStringLiteral("/dashboard"));
        // The first entry of the navigation leads to the dashboard, the one at index 1 to the
        // members.
        QTest::mouseClick(shell->navigation()->destinations().at(1), Qt::LeftButton);
        QTRY_COMPARE(s.app.location(), QStringLiteral("/members"));
        // That the drawer is still failed cannot be polled for, as it would be true from the
        // start. Two rounds also run the events that the first one posts, so a load begun by the
        // return would be noticed.
        QVERIFY(postedEventsRan());
        QVERIFY(postedEventsRan());
        QVERIFY(drawer.state().hasError());
        s.app.scope().rebuildFailed();
        QTRY_VERIFY(drawer.state().hasValue());
        QTRY_VERIFY(s.drawer() && s.drawer()->tree());
    }

    // A group's list that failed to load says the list's sentence and why,
    // and "Erneut versuchen" loads it again; a failed reload leaves the
    // list on screen and says it above it.
    void aFailedListComesBackOnItsButton_data() {
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("text");
        // Where the failure takes the place of the list its two sentences stand on separate lines;
        // above a list that is still shown they share one line.
        QTest::newRow("first load") << false
                                    << QStringLiteral("Die Mitglieder konnten nicht geladen werden.\n"
                                                      "Der Server ist nicht erreichbar.");
        QTest::newRow("reload after the list showed")
            << true
            << QStringLiteral(
                   "Die Mitglieder konnten nicht geladen werden. Der Server ist nicht erreichbar.");
    }
    void aFailedListComesBackOnItsButton() {
        QFETCH(bool, shown);
        QFETCH(QString, text);
        Shell s;
        // For the first load the server is out of reach from the start. For the reload it first
        // has to answer, so that there is a list to keep.
        s.members.listsOut = !shown;
        QVERIFY(s.open());
        s.tapGroup(10);
        // Looks the list up at each call, so it also serves as a condition for polling.
        const auto listShows = [&s] { return s.list() && s.list()->headerText().contains("Chor"); };
        if (shown) {
            QTRY_VERIFY(listShows());
            s.members.listsOut = true;
            const MembersDrawerState& drawer =
                s.app.scope().read(membersDrawerProvider, kTenant).state().value();
            // build() runs the load of the list on screen once more, now against the failing
            // server. The key is an optional and can be dereferenced because group 10 is selected.
            s.app.scope().read(membersResultViewProvider, *membersKeyOf(kTenant, drawer)).build();
        }
        QTRY_VERIFY(shownFailure(s.resultView()));
        QCOMPARE(listShows(), shown);
        QCOMPARE(shownFailure(s.resultView())->text(), text);

        // Has to come before the click, or the new attempt would fail like the first.
        s.members.listsOut = false;
        QVERIFY(shownFailure(s.resultView())->retryButton()->isVisible());
        clickRetry(shownFailure(s.resultView()));
        // Both have to hold: the message is gone and the group's list is on screen.
        QTRY_VERIFY(!shownFailure(s.resultView()) && listShows());
    }

    void frameTextsInEveryLanguage_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("texts"); // select group, missing tenant, failed search
        QTest::newRow("de") << int(AppLanguage::de)
                            << QStringList{"Bitte eine Gruppe auswählen.",
                                           "Die Mandanten-ID fehlt in der Route.",
                                           "Die Mitgliedersuche ist fehlgeschlagen."};
        QTest::newRow("en") << int(AppLanguage::en)
                            << QStringList{"Select a group.", "The tenant ID is missing from the route.",
                                           "The member search failed."};
        QTest::newRow("fr") << int(AppLanguage::fr)
                            << QStringList{"Sélectionnez un groupe.",
                                           "L’identifiant du mandant manque dans la route.",
                                           "La recherche de membres a échoué."};
        QTest::newRow("it") << int(AppLanguage::it)
                            << QStringList{"Seleziona un gruppo.", "L’ID del mandante manca nel percorso.",
                                           "La ricerca di membri non è riuscita."};
    }
    void frameTextsInEveryLanguage() {
        QFETCH(int, language);
        QFETCH(QStringList, texts);
        // The system locale passed along is Swiss German, so in the rows for English, French and
        // Italian the chosen language has to win over it.
        const AppLocalizations& l10n =
            resolveAppLocalizations(AppLanguage(language), QLocale(QLocale::German, QLocale::Switzerland));
        // Shows a fall back to another language by itself, before the texts are compared.
        QCOMPARE(l10n.language(), AppLanguage(language));
        QCOMPARE((QStringList{MembersShellTexts::selectGroup(l10n), MembersShellTexts::missingTenant(l10n),
                              MembersShellTexts::searchFailed(l10n)}),
                 texts);
    }
};

ORV_TEST_MAIN(TestMembersShell)

} // namespace tst_members_shell

#include "tst_members_shell.moc"
