/*
 * Runs the signed-in sample program in narrow layouts and checks what a phone shows and where a
 * tap leads, with desktop runs as the contrast. A test builds a Device, which overrides the device
 * type while the program is set up, then calls open() to size the window, sign in and navigate;
 * the finders, the router and the search helpers are used after that. Steps are simulated clicks
 * and keys or direct calls to the router and the drawer's notifier, and their results are mostly
 * waited for, because loading and page changes finish in the event loop. The requests recorded by
 * the gateway show what was loaded and what was not.
 */
#include <QtTest>

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "app/account/widgets/mobile_account_button.h"
#include "core/navigation/module_registry.h"
#include "core/theme/device_type.h"
#include "core/time/app_time.h"
#include "features/dashboard/presentation/dashboard_page.h"
#include "features/search/presentation/mobile_search/mobile_search_button.h"
#include "features/search/presentation/mobile_search/mobile_search_page.h"
#include "features/search/presentation/search_input/quick_result_panel.h"
#include "features/search/presentation/search_input/search_input.h"
#include "features/search/presentation/search_result/full_result_view.h"
#include "features/search/presentation/search_result/inside_result_view.h"
#include "features/search/presentation/search_result/search_shell.h"
#include "features/search/presentation/search_tile/result_tiles.h"
#include "features/search/state/search_input_notifier.h"
#include "modules/document/models/result_document_model.h"
#include "modules/member/presentation/fields/field_section_builder.h"
#include "modules/member/presentation/main/members_main.h"
#include "modules/member/presentation/persons_list/persons_list_widget.h"
#include "modules/member/presentation/shell/members_result_view.h"
#include "modules/member/state/members_drawer_notifier.h"
#include "shared/layout/widgets/modal_bottom_sheet.h"
#include "shared/layout/widgets/narrow_fallback_page.h"
#include "support/posted_events.h"
#include "support/sample_life.h"
#include "support/test_main.h"
#include "support/user_input.h"

using namespace orv;
using namespace orv::test;

// Both types are columns in the data tables below, and Qt Test stores such cells through the
// meta-type system. The macro specialises a Qt template, so it has to stand at global scope,
// before the test's own namespace opens.
Q_DECLARE_METATYPE(orv::DeviceType)
Q_DECLARE_METATYPE(std::optional<orv::SearchCategory>)

// Its own namespace: the tests of an area are compiled together.
namespace tst_narrow_layouts {

namespace {

using T = MembersTreeNodeTypes;
// St. Anna, the sample user's first tenant.
constexpr int kTenant = 1;
// Window size and device type are set apart from each other: the type through Device's
// constructor, the size through open(). A desktop test must therefore pass kDesktop itself, or it
// runs in a window 420 pixels wide.
const QSize kPhone{420, 800};
const QSize kDesktop{1280, 820};

// The sample program on a device of the given type.
struct Device {
    SampleLife f;

    // withDocumentPage: a stand-in for the documents module's page of one
    // document, while the program has none.
    explicit Device(DeviceType device, bool withDocumentPage = false)
        : f(AppTime::dateTime(2026, 12, 16, 10, 0), [device, withDocumentPage](AppScope& scope) {
              // The device type is captured by value, so the factory does not depend on the
              // constructor's argument still existing when the provider is first read.
              scope.overrideWith(deviceTypeProvider,
                                 [device](AppScope&) { return std::make_unique<DeviceType>(device); });
              ModuleRoutes& documents = scope.read(moduleRegistryProvider).module(AppTabId::documents);
              // Looked up before adding, because a route name may be given only once: a second
              // documents_detail would make the route table fail when the router is built.
              const bool missing =
                  std::none_of(documents.routes().begin(), documents.routes().end(),
                               [](const ModuleRoutes::Route& r) { return r.name == u"documents_detail"; });
              if (withDocumentPage && missing)
                  documents.add(QStringLiteral("/documents/:id/:ext"), QStringLiteral("documents_detail"),
                                [](const RouteMatch& match, QWidget* parent) {
                                    // The label shows nothing but the id from the path. It belongs
                                    // to the parent it is given, so nobody has to delete it here.
                                    return new QLabel(match.params.value(QStringLiteral("id")), parent);
                                });
          }) {}

    AppRouter& router() { return f.app.router(); }

    // Gives false when the sign-in fails or the location is not reached within 15 seconds. The
    // whole location is compared, query included, so ending up on another page counts as a failure
    // too. The resize comes first so that pages built after the sign-in are laid out at the wanted
    // size.
    bool open(const QString& location, QSize size = kPhone) {
        f.app.window.resize(size);
        if (!f.signIn(true))
            return false;
        router().go(location);
        return QTest::qWaitFor([&] { return f.app.location() == location; }, 15000);
    }

    template <class W> W* onScreen(const QString& name = {}) { return f.onScreen<W>(name); }

    // The members list once it shows the title and, unless told otherwise,
    // rows; null when it never does.
    InsideResultView* membersList(const QString& title = {}, bool withRows = true) {
        InsideResultView* shown = nullptr;
        const bool ready = QTest::qWaitFor(
            [&] {
                MembersResultView* v = onScreen<MembersResultView>();
                // The view is looked up anew in each round of the wait, since it may not exist
                // yet, may still show something other than the list, or may have no result view so
                // far.
                if (!v || v->showing() != MembersResultView::Showing::list || !v->resultView())
                    return false;
                shown = v->resultView();
                // Each argument can switch its check off: withRows false accepts an empty list, an
                // empty title accepts any header. membersList(first.title(), false) is thus
                // content with a group without members as long as its header is right.
                return (!withRows || !shown->params().state.results.isEmpty()) &&
                       (title.isEmpty() || shown->headerText() == title);
            },
            15000);
        // By now shown may point to a view whose rows or title did not fit, so it is handed out
        // only after the wait succeeded.
        return ready ? shown : nullptr;
    }

    // The group nodes of the members drawer that list persons, in tree order.
    QList<SuperTreeNode<T>> groups() {
        // The drawer loads its tree asynchronously. If nothing arrives in time the list is empty,
        // which the caller has to check before it picks a node by index.
        MembersDrawerNotifier& drawer = f.app.scope().read(membersDrawerProvider, kTenant);
        if (!QTest::qWaitFor([&] { return drawer.state().hasValue(); }, 15000))
            return {};
        const MembersTreeController& tree = *drawer.state().value().treeController;
        QList<SuperTreeNode<T>> out;
        // An explicit stack replaces recursion. Handles are pushed from last to first because
        // takeLast() removes the newest: with roots A and B, where A has children A1 and A2, the
        // stack starts as B, A, then becomes B, A2, A1, and the visiting order is A, A1, A2, B.
        QList<int> pending;
        for (int row = tree.rootCount() - 1; row >= 0; --row)
            pending << tree.rootHandle(row);
        while (!pending.isEmpty()) {
            const int h = pending.takeLast();
            const SuperTreeNode<T> node(tree.nodeAt(h));
            // A collected header is still descended into, so group headers nested below other
            // headers are found as well.
            if (node.type() == T::groupHeader)
                out << node;
            for (int row = tree.childCount(h) - 1; row >= 0; --row)
                pending << tree.childHandle(h, row);
        }
        return out;
    }

    // Counts over all requests recorded so far, not since the last call. A test therefore
    // remembers an earlier count and compares with that.
    int groupQueries(qint64 groupId) {
        int n = 0;
        // The whole condition adds 0 or 1. r.query is tested first because the comparison at the
        // end dereferences it.
        for (const RecordedRequest& r : f.app.life.gateway.requests())
            n += r.query && r.action() == communicator::MEM_QUERY_STREAM_MEMBER_DATA_BY_GROUP_HEADER &&
                 r.query->get_id() == groupId;
        return n;
    }

    // The notifier is chosen by search family and tenant together, so a test passes the page's own
    // searchKey() to watch the state that this page edits.
    SearchInputNotifier& search(const SearchFamilyKey& key) {
        return f.app.scope().read(inputSearchProvider, SearchInputKey{key, kTenant});
    }

    // Null has two causes: no search button is on screen, or its page did not appear in time. The
    // result of the wait is dropped because page() itself tells the difference between success and
    // failure.
    MobileSearchPage* openSearch() {
        auto* button = onScreen<MobileSearchButton>();
        if (!button)
            return nullptr;
        QTest::mouseClick(button, Qt::LeftButton);
        (void)QTest::qWaitFor([&] { return button->page() != nullptr; }, 15000);
        return button->page();
    }
};

// What only the narrow layouts show, found anywhere in a widget tree.
QStringList narrowParts(const QWidget& root) {
    // Hidden widgets count as well, because findChildren() looks at the object tree and not at
    // visibility. A narrow part that was built but not shown would still be reported.
    QStringList out;
    // A count of zero adds no entry, so an empty list means that no narrow part was found. Two
    // strips give the entry "persons strip x2".
    const auto count = [&](const char* name, qsizetype n) {
        if (n > 0)
            out << QStringLiteral("%1 x%2").arg(QLatin1String(name)).arg(n);
    };
    count("MobileSearchButton", root.findChildren<MobileSearchButton*>().size());
    count("MobileAccountButton", root.findChildren<MobileAccountButton*>().size());
    count("MobileSearchPage", root.findChildren<MobileSearchPage*>().size());
    count("ModalBottomSheet", root.findChildren<ModalBottomSheet*>().size());
    count("NarrowFallbackPage", root.findChildren<NarrowFallbackPage*>().size());
    count("FieldSectionBuilder", root.findChildren<FieldSectionBuilder*>().size());
    // The type alone does not make these lists narrow, so only those laid out horizontally are
    // summed up. The person page below is treated alike, by its compact state.
    qsizetype strips = 0;
    for (const PersonsListWidget* list : root.findChildren<PersonsListWidget*>())
        strips += list->orientation() == PersonsListOrientation::horizontal;
    count("persons strip", strips);
    qsizetype compact = 0;
    for (const MembersMain* page : root.findChildren<MembersMain*>())
        compact += page->isCompact();
    count("compact person page", compact);
    // Shells are not summed: each one with a narrow title adds an entry of its own, "narrow search
    // title x1".
    for (const SearchShell* shell : root.findChildren<SearchShell*>())
        count("narrow search title", shell->narrowTitle() ? 1 : 0);
    return out;
}

// Whether a hit has a page to open: a document needs its file type.
bool opens(const ResultEntry& hit) {
    // The cast gives null for any hit that is not a document, and such a hit passes. For a
    // document, a missing type, an empty one and one of blanks alone all count as no type.
    const auto* document = dynamic_cast<const ResultDocumentModel*>(hit.get());
    return !document || !document->model().ext.value_or(QString()).trimmed().isEmpty();
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once for each row and so builds a new Device each time.
class TestNarrowLayouts : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests, and Qt Test executes none of them if it fails. Device's
    // constructor already calls AppTime::dateTime(), so the time support has to be ready by then.
    void initTestCase() { QVERIFY(AppTime::initialize()); }

    void aTappedPersonIsPushedWithTenantAndNameAndBackReturnsToTheList() {
        Device d(DeviceType::mobile);
        QVERIFY(d.open(QStringLiteral("/members")));
        // The members frame: title, the two buttons, the drawer behind a
        // button, the list as the page.
        auto* frame = d.onScreen<NarrowFallbackPage>();
        QVERIFY(frame);
        QCOMPARE(frame->titleLabel()->text(), QStringLiteral("Mitglieder"));
        QVERIFY(frame->drawerButton());
        QVERIFY(frame->findChild<MobileSearchButton*>()->isVisible());
        QVERIFY(frame->findChild<MobileAccountButton*>()->isVisible());
        InsideResultView* list = d.membersList();
        QVERIFY(list);
        QVERIFY(frame->body()->isAncestorOf(list));
        keepScreenshot(d.f.app.window.grab().toImage(), QStringLiteral("narrow_members.png"));

        // Kept in a local, because id and name are still compared after the list has given way to
        // the person page.
        const ResultEntry person = list->params().state.results.first();
        // The click goes to the viewport, which receives the mouse events of a scrolling view, at
        // the middle of the row that belongs to this person's key.
        QTest::mouseClick(list->list()->viewport(), Qt::LeftButton, {},
                          list->rowRect(person->key()).center());
        // Only the part up to "name=" is compared, since the name behind it may be encoded. For id
        // 3 the start is "/members/3?tenantId=1&name="; the decoded name is checked through the
        // query below.
        QTRY_VERIFY(
            d.f.app.location().startsWith(QStringLiteral("/members/%1?tenantId=1&name=").arg(person->id())));
        const RouteMatch& at = *d.router().current();
        QCOMPARE(at.route.name, QStringLiteral("member_detail"));
        QCOMPARE(at.query.value(QStringLiteral("name")), person->name());
        QCOMPARE(at.extra.value<PersonSummaryModel>().id, person->id().toInt());
        // Depth counts the pages pushed on top of the branch's own page. The 1 shows that the tap
        // pushed instead of navigating, and the back button must bring it to 0 again.
        QCOMPARE(d.router().depth(), 1);
        QTRY_VERIFY(d.onScreen<MembersMain>());
        MembersMain* page = d.onScreen<MembersMain>();
        QVERIFY(page->isCompact());
        QCOMPARE(page->displayName(), person->name());
        QCOMPARE(page->titleLabel()->text(), person->name());
        // The title can be compared at once because the name comes with the route. The record
        // itself has to be loaded, so this state is waited for.
        QTRY_COMPARE(page->showing(), MembersMain::Showing::page);
        keepScreenshot(d.f.app.window.grab().toImage(), QStringLiteral("narrow_person.png"));

        QTest::mouseClick(page->backButton(), Qt::LeftButton);
        QTRY_COMPARE(d.f.app.location(), QStringLiteral("/members"));
        QCOMPARE(d.router().depth(), 0);
    }

    // The first two names hold characters with a meaning of their own in a location: & = ? # could
    // split or end the query, % and + could be changed by decoding. They must come out on the page
    // exactly as they went in.
    void thePersonRouteTakesAnyNameAndRefusesAnUnreadableTenant_data() {
        QTest::addColumn<QString>("tenantId");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("opens");
        QTest::newRow("ampersand and question mark") << "1"
                                                     << "Meier & Söhne? a=b#c" << true;
        QTest::newRow("percent and plus") << "1"
                                          << "100% + 1" << true;
        // An empty cell stands for a query without the tenantId parameter: the test leaves it out
        // instead of sending it blank.
        QTest::newRow("no tenant") << ""
                                   << "Anna" << false;
        QTest::newRow("tenant not a number") << "eins"
                                             << "Anna" << false;
    }
    void thePersonRouteTakesAnyNameAndRefusesAnUnreadableTenant() {
        QFETCH(QString, tenantId);
        QFETCH(QString, name);
        QFETCH(bool, opens);
        Device d(DeviceType::mobile);
        QVERIFY(d.open(QStringLiteral("/members")));
        QMap<QString, QString> query{{QStringLiteral("name"), name}};
        if (!tenantId.isEmpty())
            query.insert(QStringLiteral("tenantId"), tenantId);
        // Remembered before the push, so that the loop at the end looks only at requests made
        // after it and not at those of the members page.
        const size_t before = d.f.app.life.gateway.requests().size();
        // The push itself succeeds in all rows, also without a usable tenant. The refusal is the
        // message shown on the pushed page, not a false from the router.
        QVERIFY(d.router().pushNamed(QStringLiteral("member_detail"),
                                     {{QStringLiteral("id"), QStringLiteral("3")}}, query, &d.f.app.window,
                                     [](QVariant) {}));
        if (opens) {
            QTRY_VERIFY(d.onScreen<MembersMain>());
            QCOMPARE(d.onScreen<MembersMain>()->displayName(), name);
            QCOMPARE(d.onScreen<MembersMain>()->titleLabel()->text(), name);
            return;
        }
        QTRY_VERIFY(d.onScreen<QLabel>(QStringLiteral("missingTenant")));
        QCOMPARE(d.onScreen<QLabel>(QStringLiteral("missingTenant"))->text(),
                 QStringLiteral("Die Mandanten-ID fehlt in der Route."));
        QVERIFY(!d.onScreen<MembersMain>());
        // Something that must not happen cannot be waited for, so a wrong family query gets 50 ms
        // in which to show up before the requests are examined.
        QTest::qWait(50);
        const std::vector<RecordedRequest> all = d.f.app.life.gateway.requests();
        for (size_t i = before; i < all.size(); ++i)
            QVERIFY(all[i].action() != communicator::MEM_QUERY_FAMILY_BY_KEY);
    }

    // The number is the total of loads expected for the first node when it is shown, left and
    // shown again: 2 where its state is disposed on leaving, 1 where it is kept.
    void aNodeLeftAndVisitedAgainLoadsOnlyOnNarrowLayouts_data() {
        QTest::addColumn<DeviceType>("device");
        QTest::addColumn<int>("loads");
        QTest::newRow("phone: disposed when left") << DeviceType::mobile << 2;
        QTest::newRow("desktop: kept") << DeviceType::desktop << 1;
    }
    void aNodeLeftAndVisitedAgainLoadsOnlyOnNarrowLayouts() {
        QFETCH(DeviceType, device);
        QFETCH(int, loads);
        Device d(device);
        QVERIFY(d.open(QStringLiteral("/members"), device == DeviceType::desktop ? kDesktop : kPhone));
        const QList<SuperTreeNode<T>> groups = d.groups();
        // Two different groups are needed, since leaving the first means selecting another one.
        QVERIFY(groups.size() >= 2);
        MembersDrawerNotifier& drawer = d.f.app.scope().read(membersDrawerProvider, kTenant);
        const SuperTreeNode<T>& first = groups.at(0);
        const SuperTreeNode<T>& second = groups.at(1);
        // The drawer's own first selection comes first; a pick before it would be overwritten.
        QVERIFY(d.membersList({}, false));
        // Groups of the sample may be empty: the header tells which one shows.
        drawer.setSelectedNode(first, first.title());
        QVERIFY(d.membersList(first.title(), false));
        // The header can be right before the query is recorded, so the first load is waited for; a
        // baseline taken too early would be one short.
        QTRY_VERIFY(d.groupQueries(first.id()) >= 1);
        // Measured instead of taken as 1, because the drawer's own first selection may have asked
        // for this same group already. With asked at 1, the phone has to reach 1 + 2 - 1 = 2 and
        // the desktop stays at 1 + 1 - 1 = 1.
        const int asked = d.groupQueries(first.id());
        drawer.setSelectedNode(second, second.title());
        QVERIFY(d.membersList(second.title(), false));
        drawer.setSelectedNode(first, first.title());
        QVERIFY(d.membersList(first.title(), false));
        QTRY_COMPARE(d.groupQueries(first.id()), asked + loads - 1);
    }

    void theSearchButtonStartsTheLocationsSearchAndCancelEmptiesItFirst_data() {
        QTest::addColumn<QString>("location");
        // Qt Test wants cells of exactly the column's type, so the category is wrapped in an
        // optional even where it has a value. The empty optional means a search over all kinds.
        QTest::addColumn<std::optional<SearchCategory>>("category");
        QTest::newRow("members: persons") << "/members" << std::optional(SearchCategory::persons);
        QTest::newRow("dashboard: all") << "/dashboard" << std::optional<SearchCategory>();
    }
    void theSearchButtonStartsTheLocationsSearchAndCancelEmptiesItFirst() {
        QFETCH(QString, location);
        QFETCH(std::optional<SearchCategory>, category);
        Device d(DeviceType::mobile);
        QVERIFY(d.open(location));
        // A QPointer, because the page is deleted after the cancel: it turns null then, and that
        // is what the end of the test waits for.
        QPointer<MobileSearchPage> page = d.openSearch();
        QVERIFY(page);
        QCOMPARE(page->searchKey(), SearchFamilyKey::fromContext(location, DeviceType::mobile));
        // Equal to the window's own rectangle, so the page covers the frame with its title and
        // buttons completely.
        QCOMPARE(page->geometry(), d.f.app.window.rect());
        SearchInputNotifier& search = d.search(page->searchKey());
        QVERIFY(search.state().hasValue());
        QCOMPARE(search.state().value().selectedCategory(), category);
        // The field across the row, without a filter button; the quick panel below.
        QVERIFY(page->field()->geometry().right() < page->cancelButton()->geometry().left());
        QVERIFY(!page->field()->filterButton()->isVisible());
        QCOMPARE(page->cancelButton()->text(), QStringLiteral("Abbrechen"));
        QVERIFY(!page->showsFullResults());
        QVERIFY(page->quickPanel()->isVisible());

        // The field waits with the keyboard.
        QTRY_VERIFY(page->field()->lineEdit()->hasFocus());
        QVERIFY(typeKeys(QStringLiteral("Anna")));
        // Enter before the typed line reached the search would commit nothing.
        QTRY_COMPARE(search.state().value().query(), QStringLiteral("Anna"));
        QVERIFY(pressKey(Qt::Key_Return));
        QTRY_VERIFY(page->showsFullResults());
        QTRY_COMPARE_WITH_TIMEOUT(page->fullResults()->form(), FullResultView::Form::results, 15000);
        QVERIFY(page->fullResults()->isVisible());
        // mid(1) drops the leading slash, which would otherwise be a folder separator: "/members"
        // gives narrow_search_members.png.
        keepScreenshot(d.f.app.window.grab().toImage(),
                       QStringLiteral("narrow_search_%1.png").arg(location.mid(1)));

        // The state is recorded at the moment closed is emitted. Looking only after the click
        // would not tell whether the search was emptied before the page closed or afterwards.
        std::optional<SearchInputState> atClose;
        connect(page, &WindowCover::closed, this, [&] { atClose = search.state().value(); });
        QTest::mouseClick(page->cancelButton(), Qt::LeftButton);
        // Checked without waiting: the signal has to come while the click is being handled. The
        // deletion of the page may come later and is waited for below.
        QVERIFY(atClose);
        QCOMPARE(atClose->query(), QString());
        QVERIFY(!atClose->inlineResults());
        QVERIFY(atClose->quickResults().isEmpty());
        QVERIFY(!atClose->hasCommittedSearch());
        QTRY_VERIFY(!page);
        QCOMPARE(d.f.app.location(), location);
    }

    void aQuickHitOpensItsRecord_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<SearchCategory>("kind");
        QTest::addColumn<QString>("route");
        QTest::newRow("person") << "Anna" << SearchCategory::persons << "member_detail";
        QTest::newRow("document") << "Protokoll" << SearchCategory::documents << "documents_detail";
    }
    void aQuickHitOpensItsRecord() {
        QFETCH(QString, query);
        QFETCH(SearchCategory, kind);
        QFETCH(QString, route);
        Device d(DeviceType::mobile, true);
        QVERIFY(d.open(QStringLiteral("/dashboard")));
        QPointer<MobileSearchPage> page = d.openSearch();
        QVERIFY(page);
        // typeKeys() is given no widget, so the field must hold the focus before the first key is
        // sent.
        QTRY_VERIFY(page->field()->lineEdit()->hasFocus());
        QVERIFY(typeKeys(query));
        ResultTileBuilder* tile = nullptr;
        // The macro runs the lambda again and again while results arrive. The pointer is reset in
        // each round, so a tile found earlier and since replaced is not used. The first visible
        // tile of the wanted kind whose record can be opened wins.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                tile = nullptr;
                for (ResultTileBuilder* t : page->quickPanel()->tiles())
                    if (!tile && t->result()->category() == kind && t->isVisible() && opens(t->result()))
                        tile = t;
                return tile != nullptr;
            }(),
            15000);
        // Held separately from the tile, because the page and its tiles go away once the record
        // opens, while the hit is still needed for the comparisons.
        const ResultEntry hit = tile->result();
        // The free background takes the focus (and the keyboard) away and
        // closes nothing.
        QLineEdit* edit = page->field()->lineEdit();
        QVERIFY(edit->hasFocus());
        // A point two pixels from the left and lower edges of the panel, chosen to hit the
        // background and not a tile.
        QTest::mouseClick(page->quickPanel(), Qt::LeftButton, {},
                          QPoint(2, page->quickPanel()->height() - 2));
        QTRY_VERIFY(!edit->hasFocus());
        // The pointer is tested before the call, as it would be null if the click had closed and
        // deleted the page.
        QVERIFY(page && page->isVisible());
        QCOMPARE(d.router().current()->route.name, QStringLiteral("dashboard"));
        QTest::mouseClick(tile->tile(), Qt::LeftButton);
        QTRY_COMPARE(d.router().current()->route.name, route);
        const RouteMatch& at = *d.router().current();
        QCOMPARE(at.params.value(QStringLiteral("id")), hit->id());
        // A document is found by id and file type together, both taken from the path. A person
        // needs only the id there and gets tenant and name through the query.
        if (kind == SearchCategory::documents) {
            const auto* document = dynamic_cast<const ResultDocumentModel*>(hit.get());
            QVERIFY(document);
            QCOMPARE(at.params.value(QStringLiteral("ext")), document->model().ext.value_or(QString()));
            QVERIFY(at.extra.isValid());
        }
        if (kind == SearchCategory::persons) {
            QCOMPARE(at.query.value(QStringLiteral("tenantId")), QStringLiteral("1"));
            QCOMPARE(at.query.value(QStringLiteral("name")), hit->name());
        }
        QTRY_VERIFY(!page);
    }

    void theNarrowShellsShowTheirTitleAndBothButtons_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("title");
        QTest::newRow("dashboard") << "/dashboard"
                                   << "Dashboard";
        QTest::newRow("full search") << "/fullsearch?tenantId=1"
                                     << "Suche";
    }
    void theNarrowShellsShowTheirTitleAndBothButtons() {
        QFETCH(QString, location);
        QFETCH(QString, title);
        Device d(DeviceType::mobile);
        QVERIFY(d.open(location));
        QTRY_VERIFY(d.onScreen<NarrowFallbackPage>());
        auto* frame = d.onScreen<NarrowFallbackPage>();
        QCOMPARE(frame->titleLabel()->text(), title);
        QVERIFY(frame->findChild<MobileAccountButton*>()->isVisible());
        // Neither of these two pages has a drawer, so the frame must have no button for one,
        // unlike the frame of the members page.
        QCOMPARE(frame->drawerButton(), nullptr);
        // One test serves both rows, and what is on screen decides which half applies. The board
        // is waited for first, so that the missing edit button is judged on a loaded dashboard.
        if (auto* dashboard = d.onScreen<DashboardPage>()) {
            QTRY_VERIFY(dashboard->board());
            QCOMPARE(dashboard->editButton(), nullptr);
            // A button with this text may exist as long as it is hidden; only a visible one fails.
            for (QPushButton* b : d.f.app.window.findChildren<QPushButton*>())
                QVERIFY(!b->isVisible() || b->text() != QStringLiteral("Dashboard bearbeiten"));
        } else {
            QVERIFY(d.onScreen<FullResultView>());
        }
        // The row's name becomes part of the file name with blanks replaced: "full search" gives
        // narrow_shell_full_search.png.
        keepScreenshot(
            d.f.app.window.grab().toImage(),
            QStringLiteral("narrow_shell_%1.png").arg(QTest::currentDataTag()).replace(u' ', u'_'));
    }

    void theDesktopShowsNoneOfIt() {
        Device d(DeviceType::desktop);
        QVERIFY(d.open(QStringLiteral("/dashboard"), kDesktop));
        // Findings from all four locations are gathered and compared once at the end. As the whole
        // window is searched after each step, a narrow part left behind by an earlier page counts
        // too.
        QStringList seen;
        for (const QString& location :
             {QStringLiteral("/dashboard"), QStringLiteral("/members"),
              QStringLiteral("/members/3?tenantId=1&name=A"), QStringLiteral("/fullsearch?tenantId=1")}) {
            // The router is used directly here because open() would sign in again.
            d.router().go(location);
            QTRY_COMPARE(d.f.app.location(), location);
            // Lets posted events run before the count, so that the widget tree is examined after
            // the change of page.
            QVERIFY(postedEventsRan());
            seen << narrowParts(d.f.app.window);
        }
        QCOMPARE(seen, QStringList());
    }
};

// Stands inside the namespace because the class is named without a qualifier. The .moc file is
// included after the namespace is closed, since a Q_OBJECT class defined in a .cpp file needs its
// generated code in the same translation unit.
ORV_TEST_MAIN(TestNarrowLayouts)

} // namespace tst_narrow_layouts

#include "tst_narrow_layouts.moc"
