/*
 * Checks the documents tab's command bar and result pane together, against a sample back end and
 * without a real session. The fixture replaces the tenant, settings and search providers in one
 * scope, stores an additional folder, registers the two document routes and then builds both
 * widgets over that scope. Tests drive it by selecting tree nodes or documents, publishing search
 * states or sending input events, and read back the enabled actions, badges, rows, messages and
 * location. Bar and pane share nothing but the scope, so a selection made there has to reach both.
 * Much of the work is asynchronous: results that arrive later are polled for, while plain
 * comparisons state that the effect is already there when the call returns.
 */
#include <QFileDialog>
#include <QtTest>

#include "app/router/app_router_provider.h"
#include "core/auth/auth_repository.h"
#include "core/components/widgets/failed_load_view.h"
#include "core/config/app_config.h"
#include "core/errors/error_bus.h"
#include "core/navigation/module_registry.h"
#include "core/session/session_manager.h"
#include "core/widgets/elided_label.h"
#include "features/search/presentation/search_result/inside_result_view.h"
#include "features/search/presentation/search_result/result_list_model.h"
#include "features/search/state/search_input_notifier.h"
#include "modules/document/actions/actions_fixture.h"
#include "modules/document/edit_dialogs/dialog_window.h"
#include "modules/document/models/result_document_model.h"
#include "modules/document/presentation/command_bar/documents_main_command_bar.h"
#include "modules/document/presentation/result_list/document_result_commands.h"
#include "modules/document/presentation/result_list/document_result_view.h"
#include "modules/document/services/command_bar/document_main_command_bar.h"
#include "modules/document/state/tree/document_result_list_selection.h"
#include "modules/document/state/tree/document_tree_ui.h"
#include "shared/controls/command_bar/widgets/super_commandbar.h"
#include "shared/layout/widgets/empty_selection_placeholder.h"
#include "support/auth_fixture.h"
#include "support/failed_loads.h"
#include "support/screenshot.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_document_result_view {

namespace {

// The same tenant as in the sample back end, so that seeded records and the providers keyed by
// tenant meet.
constexpr int kTenant = SyncFixture::kTenant;
constexpr int kFolder = 3; // where the fixture seeds its documents
// The fixture's constructor stores this folder. Tests that need to know the exact rows move their
// documents here, because the seeding folder may hold others.
constexpr int kEmptyFolder = 9001;
// Milliseconds, and an upper limit rather than a delay: the polling helpers return as soon as
// their condition holds.
constexpr int kWait = 30000;
using K = DocumentMainCommandKey;

// The signed-in user's tenant, without a session.
struct FixedTenant : ActiveTenantIdNotifier {
    // Hands the constant to the base class, so the tenant is there from the first read and no
    // sign-in is needed.
    FixedTenant() : ActiveTenantIdNotifier(std::optional<int>(kTenant)) {}
};

// A search state the test sets itself.
class SetSearch : public SearchInputNotifier {
public:
    using SearchInputNotifier::SearchInputNotifier;
    // Each call starts from a default state, so it replaces the whole search instead of amending
    // the last one. A field that is not named falls back to its default, and put({}) clears the
    // search.
    void put(SearchInputState::Change change) { publish(SearchInputState().copyWith(std::move(change))); }
};

// The documents tab's bar above its result pane, over the sample back end,
// with the two document routes.
struct ViewFixture {
    // Members are destroyed in reverse order, so the scope in here outlives the window and the
    // widgets that were built with a reference to it.
    ActionsFixture f;
    DialogWindow w; // after f: the window goes first
    DocumentsMainCommandBar* bar = nullptr;
    DocumentResultView* view = nullptr;
    QStringList errors; // shown on the error bus

    // configure runs on the scope before anything was read from it.
    explicit ViewFixture(const std::function<void(AppScope&)>& configure = {}) {
        // A test that passes nothing leaves the function empty, and calling an empty std::function
        // would throw.
        if (configure)
            configure(*f.scope);
        // The factory captures the fixture to reach its scratch directory. It puts the tests' own
        // timing and the constant tenant in place of the normal settings.
        f.scope->overrideWith(documentActionsSettingsProvider, [this](AppScope&) {
            return std::make_unique<DocumentActionsSettings>(DocumentActionsSettings{
                f.scratch.path(), ActionsFixture::kTiming, [] { return std::optional<int>(kTenant); }});
        });
        f.scope->overrideWith(activeTenantIdProvider,
                              [](AppScope&) { return std::make_unique<FixedTenant>(); });
        // Applies to every key of the family. search() relies on this: its downcast is valid only
        // because each notifier created here is a SetSearch.
        f.scope->overrideWith(inputSearchProvider, [](AppScope& s, const SearchInputKey& key) {
            return std::make_unique<SetSearch>(s, key);
        });
        // The folder has to be in the store before the tree is loaded, or
        // selectFolder(kEmptyFolder) would find no node for it.
        f.backEnd.store.withRecords([](devserver::Records& records) {
            document::ProtoDocumentFolder empty;
            empty.set_id(kEmptyFolder);
            empty.set_name("Leer");
            empty.set_tenant_id(kTenant);
            empty.set_right(2);
            records.put(kTenant, "folder", kEmptyFolder, wire::pack(empty));
        });
        // The names registered here are what route() returns. The second pattern yields the
        // parameters id and ext, which navigation() reads back.
        ModuleRegistry& modules = f.scope->read(moduleRegistryProvider);
        modules.module(AppTabId::documents).add(u"/documents"_qs, u"documents_result"_qs, {});
        modules.module(AppTabId::documents).add(u"/documents/:id/:ext"_qs, u"documents_detail"_qs, {});
        ErrorBus& bus = f.scope->read(errorBusProvider);
        // The page is the context object, so the connection ends with it. The bus can also change
        // to having no error, hence the null check. Each change that carries an error adds an
        // entry, so a repeated message counts twice.
        QObject::connect(&bus, &StateHolder::changed, w.page, [this, &bus] {
            if (bus.state())
                errors.append(bus.state()->message);
        });
        // The page owns both widgets as their parent; the two member pointers only refer to them.
        // The stretch of 1 gives the pane the height that the bar leaves over.
        auto* column = new QVBoxLayout(w.page);
        bar = new DocumentsMainCommandBar(*f.scope, w.page);
        view = new DocumentResultView(*f.scope, w.page);
        column->addWidget(bar);
        column->addWidget(view, 1);
        // Some tests check isVisible() or send mouse clicks, and a widget counts as visible only
        // while its parents are shown.
        w.page->show();
    }

    // Waits until the tree is loaded and has a value. A time-out ends the whole test program:
    // QVERIFY leaves the function by a bare return, which does not compile in one that returns a
    // reference.
    DocumentTreeUi& tree() {
        DocumentTreeUi& t = f.scope->read(documentTreeUiProvider, kTenant);
        if (!QTest::qWaitFor([&] { return !t.state().isLoading() && t.state().hasValue(); }, kWait))
            qFatal("the tree was not built");
        return t;
    }
    // Selects in two places: in the controller, which holds the tree's nodes, and in the notifier,
    // which holds the selected node. The key must name an existing node, since the result of
    // getNode() is dereferenced.
    void selectNode(const DocumentTreeUi::Key& key) {
        DocumentTreeUi& t = tree();
        DocumentTreeController& controller = *t.tree()->treeController;
        controller.selectNode(key);
        t.setSelectedNode(*controller.getNode(key));
    }
    // The key pairs the id with the node type, so a folder and a tenant with the same number stay
    // apart.
    void selectFolder(int folder = kFolder) { selectNode({folder, DocumentTreeNodeType::folder}); }
    void selectTenantNode() { selectNode({kTenant, DocumentTreeNodeType::tenant}); }
    DocumentResultListSelection& selection() {
        return f.scope->read(documentResultListSelectionProvider, kTenant);
    }
    // Looked up anew on each call. A change of language replaces the controller, so a reference
    // kept across one would no longer be the current object.
    DocumentMainCommandBarController& controller() {
        return f.scope->read(documentMainCommandBarControllerProvider, kTenant).controller();
    }
    // Returns a copy, which does not follow later changes. Checks that poll therefore call
    // action() again each time instead of keeping the result. The controller must know the key, as
    // the lookup is dereferenced.
    SuperCommandbarAction action(K key) { return *controller().getActionByKey(key); }
    // The order of this list fixes the order of the result. QList compares by position, so
    // expected lists have to name the keys in the same order.
    QList<K> enabled() {
        QList<K> keys;
        for (K key : {K::addFile, K::openFile, K::copyFile, K::renameFile, K::removeFile, K::inProgress})
            if (action(key).isEnabled)
                keys.append(key);
        return keys;
    }
    // The key is made from the documents path, the device type and the tenant. It has to equal the
    // key the pane uses; otherwise put() would change a search that nobody shows.
    SetSearch& search() {
        return static_cast<SetSearch&>(f.scope->read(
            inputSearchProvider,
            SearchInputKey{SearchFamilyKey::fromContext(u"/documents"_qs, f.scope->read(deviceTypeProvider)),
                           kTenant}));
    }
    // Returns the outcome instead of checking it, so that the caller's QVERIFY reports the line of
    // the test that failed.
    bool listShown() {
        return QTest::qWaitFor([&] { return view->showing() == DocumentResultView::Showing::list; }, kWait);
    }
    // Keeps the order of the model. Entries that are not documents are left out by the cast.
    QStringList rowNames() {
        QStringList names;
        // As the tile shows them: with their extension.
        for (const ResultEntry& e : view->resultView()->model()->entries())
            if (const auto* d = dynamic_cast<const ResultDocumentModel*>(e.get()))
                names.append(d->model().displayName());
        return names;
    }
    // The document as kept in the folder that starts empty.
    DocumentModel moveToEmpty(DocumentModel d) {
        // Rewrites the stored record under its old id, which must have been seeded before. The
        // parameter is a copy: the caller has to go on with the returned model, as its own still
        // names the old folder. Call this before the folder is selected, so that its load finds
        // the document.
        f.backEnd.store.withRecords([&](devserver::Records& records) {
            auto record =
                records.get<document::ProtoDocument>(kTenant, devserver::FileTransfers::documentKind, d.id);
            record->set_folder_id(kEmptyFolder);
            records.put(kTenant, devserver::FileTransfers::documentKind, d.id, wire::pack(*record));
        });
        d.folderId = kEmptyFolder;
        return d;
    }
    // The failed load the pane shows, in place of the list or above it.
    QString failureText() const {
        // Null when no failure is shown, which becomes an empty text. Tests can thus check for the
        // absence of a failure without a null check.
        FailedLoadView* failure = shownFailure(view);
        return failure ? failure->text() : QString();
    }
    AppRouter& router() { return f.scope->read(appRouterProvider).router(); }
    QString route() { return router().current() ? router().current()->route.name : QString(); }

    // What a command left to see: dialogs, file pickers, messages, files
    // opened.
    QStringList observed() {
        // Entries are grouped by kind, not by time, so two runs give the same list even if a
        // dialog and a message appear in a different order. The prefix keeps a dialog title apart
        // from a message with the same words.
        QStringList seen;
        // A dialog without a title label is recorded under its class name, so it still leaves an
        // entry that can be compared.
        for (AppDialog* d : w.dialogs())
            seen.append(u"dialog:"_qs + (d->titleLabel()
                                             ? d->titleLabel()->text()
                                             : QString::fromLatin1(d->metaObject()->className())));
        for (QFileDialog* d : w.window->findChildren<QFileDialog*>())
            if (d->isVisible())
                seen.append(u"file picker"_qs);
        for (const QString& t : f.notices(AppMessageType::info))
            seen.append(u"info:"_qs + t);
        for (const QString& t : f.notices(AppMessageType::warning))
            seen.append(u"warning:"_qs + t);
        for (const QString& t : errors)
            seen.append(u"error:"_qs + t);
        // Only the file name is kept, since the directory can differ from one fixture to the next
        // while barWiring() compares two of them.
        for (const QString& path : f.opened)
            seen.append(u"opened:"_qs + QFileInfo(path).fileName());
        return seen;
    }
};

ResultEntry entryOf(const DocumentModel& d) {
    return ResultDocumentModel::fromModel(d);
}

} // namespace

// QtTest runs each private slot as a test, after initTestCase(). A slot whose name ends in _data
// fills the table for its namesake, which then runs once per row. Most tests build their own
// ViewFixture, so no selection, message or upload carries over.
class DocumentResultViewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Moves the standard locations to test directories, so the user's own settings and files
        // are not touched.
        QStandardPaths::setTestModeEnabled(true);
        // Other test classes may be compiled into the same program and have set the configuration
        // already.
        if (!AppConfig::isInitialized())
            AppConfig::init(AppConfig());
    }

    // Enabled actions follow the tree and the result selection.
    void barFollowsSelection() {
        ViewFixture v;
        const DocumentModel d = v.f.seed(u"Angebot"_qs, u"docx"_qs, "bytes");
        v.selectTenantNode();
        // With the tenant node selected there is no folder to add to and no document to act on, so
        // only the command that needs neither is enabled. A folder then adds addFile, and a
        // document adds the remaining four.
        QTRY_COMPARE(v.enabled(), (QList<K>{K::inProgress}));
        v.selectFolder();
        QTRY_COMPARE(v.enabled(), (QList<K>{K::addFile, K::inProgress}));
        v.selection().select(d);
        QTRY_COMPARE(v.enabled(), (QList<K>{K::addFile, K::openFile, K::copyFile, K::renameFile,
                                            K::removeFile, K::inProgress}));
    }

    // The badge counts working copies changed here, on the server or both;
    // synchronised copies and a status still loading show none.
    void syncBadge_data() {
        QTest::addColumn<int>("localChanges");
        QTest::addColumn<int>("conflicts");
        QTest::addColumn<int>("synced");
        // An empty optional means that no badge is shown; the count 0 is expected as empty, not as
        // a badge with 0. In the first row 2 local changes and 1 conflict give 3, and the
        // synchronised copy adds nothing.
        QTest::addColumn<std::optional<int>>("badge");
        QTest::newRow("two changed, one conflict") << 2 << 1 << 1 << std::optional<int>(3);
        QTest::newRow("all synchronised") << 0 << 0 << 2 << std::optional<int>();
        QTest::newRow("no copies") << 0 << 0 << 0 << std::optional<int>();
    }
    void syncBadge() {
        QFETCH(int, localChanges);
        QFETCH(int, conflicts);
        QFETCH(int, synced);
        QFETCH(std::optional<int>, badge);
        ActionsFixture f;
        // The index decides what happens to each copy. With 2, 1 and 1, copies 0 and 1 are changed
        // only here, copy 2 is changed here and on the server, and copy 3 stays as it was opened.
        for (int i = 0; i < localChanges + conflicts + synced; ++i) {
            const DocumentModel d = f.seed(u"Kopie %1"_qs.arg(i), u"txt"_qs, "server");
            const std::optional<QString> file = f.openCopy(d);
            QVERIFY(file);
            // A conflict needs both edits, so its copies are written here as well as changed on
            // the server below.
            if (i < localChanges + conflicts)
                WorkingCopyFixture::write(*file, "mine");
            if (i >= localChanges && i < localChanges + conflicts)
                f.serverEdit(d, "theirs");
        }
        Watch<DocumentSyncIssueBadgeCount> count =
            f.scope->watch(documentSyncIssueBadgeCountProvider, kTenant);
        // Loading: no badge yet.
        QCOMPARE(count->state(), std::optional<int>());
        f.status();
        QTRY_COMPARE_WITH_TIMEOUT(count->state(), badge, kWait);
    }

    // The controller puts the count on "In Arbeit"; a failed status shows
    // none.
    void badgeOnBar() {
        ViewFixture v;
        const DocumentModel d = v.f.seed(u"Bericht"_qs, u"txt"_qs, "server");
        const std::optional<QString> file = v.f.openCopy(d);
        QVERIFY(file);
        WorkingCopyFixture::write(*file, "mine");
        // The status was built before the copy changed: read again.
        QCOMPARE(v.action(K::inProgress).badgeCount, std::optional<int>());
        // Writing the file does not rebuild the status by itself; without this call the count
        // would stay as it was.
        v.f.scope->read(documentSyncStatusProvider, kTenant).refresh();
        QTRY_COMPARE_WITH_TIMEOUT(v.action(K::inProgress).badgeCount, std::optional<int>(1), kWait);
        // While the status loads again the bar shows no badge.
        v.f.scope->read(documentSyncStatusProvider, kTenant).refresh();
        // Compared without polling: the badge has to be gone by the time refresh() returns. Were
        // the old count kept while loading, this would still read 1.
        QCOMPARE(v.action(K::inProgress).badgeCount, std::optional<int>());
        QTRY_COMPARE_WITH_TIMEOUT(v.action(K::inProgress).badgeCount, std::optional<int>(1), kWait);
    }

    // In a narrow bar only the four document actions leave for the
    // overflow menu.
    void narrowBar() {
        ViewFixture v;
        // The page is given the size directly as well, because the bar gets its width from the
        // page's layout.
        v.w.window->resize(260, 600);
        v.w.page->setGeometry(0, 0, 260, 600);
        // The actions move once the bar has been laid out for the new width, so this is polled.
        // When all four have moved the layout is done, and the two that stay can be checked at
        // once.
        QTRY_VERIFY(v.action(K::removeFile).isInOverflowMenu);
        for (K key : {K::openFile, K::copyFile, K::renameFile})
            QTRY_VERIFY(v.action(key).isInOverflowMenu);
        QVERIFY(!v.action(K::addFile).isInOverflowMenu);
        QVERIFY(!v.action(K::inProgress).isInOverflowMenu);
    }

    // Every key and split item of the bar runs the command that the view's
    // commands run directly: the same dialogs, pickers and messages.
    void barWiring_data() {
        // Stored as a number and cast back to the key in the test.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("splitItem"); // 0: the button itself
        QTest::addColumn<QString>("command");
        // Pressing the button itself does the same as its split item 2, so both rows expect the
        // blank document.
        QTest::newRow("add") << int(K::addFile) << 0 << u"blank"_qs;
        QTest::newRow("add: import") << int(K::addFile) << 1 << u"import"_qs;
        QTest::newRow("add: blank") << int(K::addFile) << 2 << u"blank"_qs;
        QTest::newRow("add: template") << int(K::addFile) << 3 << u"template"_qs;
        QTest::newRow("in progress") << int(K::inProgress) << 0 << u"inProgress"_qs;
        QTest::newRow("open") << int(K::openFile) << 0 << u"open"_qs;
        QTest::newRow("copy") << int(K::copyFile) << 0 << u"copy"_qs;
        QTest::newRow("rename") << int(K::renameFile) << 0 << u"rename"_qs;
        QTest::newRow("delete") << int(K::removeFile) << 0 << u"delete"_qs;
    }
    void barWiring() {
        QFETCH(int, key);
        QFETCH(int, splitItem);
        QFETCH(QString, command);
        // Every name in the table's command column needs an entry here. value() returns a null
        // member pointer for an unknown name, and calling through that is undefined.
        const QMap<QString, void (DocumentResultCommands::*)()> commands{
            {u"blank"_qs, &DocumentResultCommands::_cmdCreateEmptyDocument},
            {u"import"_qs, &DocumentResultCommands::_cmdAddSelected},
            {u"template"_qs, &DocumentResultCommands::_cmdCreateDocumentFromTemplate},
            {u"inProgress"_qs, &DocumentResultCommands::_cmdInProgress},
            {u"open"_qs, &DocumentResultCommands::_cmdOpenSelected},
            {u"copy"_qs, &DocumentResultCommands::_cmdCopySelected},
            {u"rename"_qs, &DocumentResultCommands::_cmdRenameSelected},
            {u"delete"_qs, &DocumentResultCommands::_cmdDeleteSelected}};
        QStringList seen; // through the bar
        // The first pass goes through the bar and records what became visible; the second calls
        // the command directly and must lead to the same list. Each pass has a fresh fixture, so
        // dialogs and messages of the first cannot count in the second.
        for (int direct = 0; direct < 2; ++direct) {
            ViewFixture v;
            const DocumentModel d = v.f.seed(u"Angebot"_qs, u"txt"_qs, "bytes");
            v.selectFolder();
            v.selection().select(d);
            if (direct) {
                (v.view->commands().*commands.value(command))();
            } else {
                // Wired after the first frame.
                QTRY_VERIFY(v.action(K(key)).onPressed);
                // For "add: import" the key is addFile and the item is 1, so the handler for split
                // items runs with 1. Its result is then compared with that of _cmdAddSelected.
                if (splitItem)
                    v.action(K(key)).onSplitItemSelected(splitItem);
                else
                    v.action(K(key)).onPressed();
            }
            if (direct) {
                // Commands may finish later, so the list is read again until it equals the first
                // pass's.
                QTRY_COMPARE_WITH_TIMEOUT(v.observed(), seen, kWait);
            } else {
                // Something has to be seen before the list is kept. Otherwise a button that does
                // nothing would record an empty list, and the direct pass would be compared with
                // that.
                QTRY_VERIFY_WITH_TIMEOUT(!v.observed().isEmpty(), kWait);
                seen = v.observed();
            }
        }
    }

    // After a change of language the new controller is wired again.
    void languageChange() {
        ViewFixture v;
        v.selectTenantNode();
        QTRY_VERIFY(v.action(K::openFile).onPressed);
        // Kept for its address only. It must not be dereferenced once the language has changed.
        DocumentMainCommandBarController* before = &v.controller();
        v.f.scope->read(appLocaleProvider).set(AppLanguage::en);
        // The new controller has to be there at once, with the new labels. Its handlers follow
        // later, which is why onPressed is polled for below.
        QVERIFY(&v.controller() != before);
        QCOMPARE(v.action(K::openFile).label, u"Open"_qs);
        QTRY_VERIFY(v.action(K::openFile).onPressed);
        // The widget has to take over the new controller too, or the visible bar would go on
        // showing the old one's actions.
        QTRY_COMPARE(v.bar->bar()->controller(), &v.controller());
        // Only the tenant node is selected and no document, so opening has to report exactly one
        // error. That shows the handler reaches the command and is wired once, not twice.
        v.action(K::openFile).onPressed();
        QTRY_COMPARE(v.errors.size(), 1);
    }

    // What the pane shows for the folder and the search.
    void states() {
        ViewFixture v;
        auto text = [&] { return v.view->messageText(); };
        using S = DocumentResultView::Showing;
        // Serves twice: as a stored document that the folder lists, and as the hit that the test
        // puts into the search.
        const DocumentModel hit = v.f.seed(u"Treffer"_qs, u"pdf"_qs, "bytes");
        // No folder, even with a committed documents search.
        v.selectTenantNode();
        QTRY_COMPARE(v.view->showing(), S::selectFolder);
        QCOMPARE(text(), u"Bitte einen Ordner auswählen"_qs);
        v.search().put({.selectedCategory = SearchCategory::documents,
                        .inlineResults = std::optional<QList<ResultEntry>>(QList<ResultEntry>{entryOf(hit)}),
                        .hasCommittedSearch = true});
        QCOMPARE(v.view->showing(), S::selectFolder);
        // Clears the committed search, which would otherwise take precedence over the folder's
        // rows below.
        v.search().put({});

        // A folder: loading, then its rows, which drag.
        v.selectFolder();
        // Checked before the event loop runs again, so the documents cannot have arrived yet.
        QCOMPARE(v.view->showing(), S::waiting);
        QVERIFY(v.listShown());
        QVERIFY2(v.rowNames().contains(u"Treffer.pdf"_qs), qPrintable(v.rowNames().join(u',')));
        QVERIFY(v.view->resultView()->params().draggable);

        // A committed search: its hits, which do not drag; loading without
        // hits waits.
        v.search().put({.selectedCategory = SearchCategory::documents,
                        .inlineResults = std::optional<QList<ResultEntry>>(QList<ResultEntry>{entryOf(hit)}),
                        .hasCommittedSearch = true});
        // An exact comparison, unlike the one for the folder: the hits replace the folder's rows
        // instead of joining them.
        QCOMPARE(v.rowNames(), QStringList{u"Treffer.pdf"_qs});
        QVERIFY(!v.view->resultView()->params().draggable);
        v.search().put({.selectedCategory = SearchCategory::documents,
                        .inlineResults = std::optional<QList<ResultEntry>>(QList<ResultEntry>()),
                        .hasCommittedSearch = true,
                        .isLoading = true});
        // No hits while loading means the answer is still open, so the pane waits instead of
        // saying that nothing was found.
        QCOMPARE(v.view->showing(), S::waiting);
        // A content filter without hits.
        v.search().put({.selectedCategory = SearchCategory::documents,
                        .isFileContentsFilterAdded = true,
                        .fileContentsFilter = makeFilterValue({.text = u" Miete "_qs}),
                        .inlineResults = std::optional<QList<ResultEntry>>(QList<ResultEntry>()),
                        .hasCommittedSearch = true});
        // Again an empty list of hits, but this time the search is not loading. The pane therefore
        // shows its list with a placeholder, and the content filter decides the wording.
        QCOMPARE(v.view->showing(), S::list);
        QVERIFY(v.view->resultView()->placeholder());
        QCOMPARE(v.view->resultView()->placeholder()->titleLabel()->text(),
                 u"Kein passender Dokumentinhalt gefunden."_qs);
        // A search error in the documents category, not even committed.
        // The list stays under it.
        v.search().put({.selectedCategory = SearchCategory::documents, .errorMessage = u"kaputt"_qs});
        // A failed search leaves the state at list, and the message comes in addition. Only a
        // failed load of the folder gives the state failure, as loadFailure() checks.
        QCOMPARE(v.view->showing(), S::list);
        QCOMPARE(v.failureText(), u"Die Dokumentsuche ist fehlgeschlagen. kaputt"_qs);
        // In another category the folder is shown.
        v.search().put({.selectedCategory = SearchCategory::persons, .errorMessage = u"kaputt"_qs});
        QCOMPARE(v.view->showing(), S::list);

        // An empty folder.
        v.selectFolder(kEmptyFolder);
        QVERIFY(QTest::qWaitFor(
            [&] {
                // The state list alone is not enough, as the folder shown before had it too. The
                // placeholder together with an empty model shows that the new folder's answer has
                // arrived, and makes the placeholder safe to dereference below.
                return v.view->showing() == S::list && v.view->resultView()->placeholder() &&
                       v.view->resultView()->model()->entries().isEmpty();
            },
            kWait));
        QCOMPARE(v.view->resultView()->placeholder()->titleLabel()->text(), u"Dieser Ordner ist leer"_qs);
    }

    // A failed load of the folder's documents says the pane's sentence and
    // why in place of the list; "Erneut versuchen" loads them again. A
    // failed search says so above the folder's list, which stays.
    void loadFailure_data() {
        QTest::addColumn<QString>("how");
        // The pane's sentence and the cause are joined by a line break for a failed load and by a
        // space for a failed search. The server's own message "weg" is passed on, while an
        // unreachable server gets a fixed sentence in place of the raw "Connection refused".
        QTest::addColumn<QString>("text");
        QTest::newRow("refused") << u"refused"_qs << u"Die Dokumente konnten nicht geladen werden.\nweg"_qs;
        QTest::newRow("unreachable")
            << u"unreachable"_qs
            << u"Die Dokumente konnten nicht geladen werden.\nDer Server ist nicht erreichbar."_qs;
        QTest::newRow("search failed")
            << u"search"_qs << u"Die Dokumentsuche ist fehlgeschlagen. Der Server ist nicht erreichbar."_qs;
    }
    void loadFailure() {
        using S = DocumentResultView::Showing;
        QFETCH(QString, how);
        QFETCH(QString, text);
        ViewFixture v;
        const DocumentModel plan = v.f.seed(u"Plan"_qs, u"pdf"_qs, "bytes");
        // 1: refused, 2: out of reach.
        auto fails = std::make_shared<std::atomic<int>>(how == u"refused"_qs       ? 1
                                                        : how == u"unreachable"_qs ? 2
                                                                                   : 0);
        // The folder's documents as stored, unless they fail.
        v.f.backEnd.store.onQueryStream(
            communicator::DOC_QUERY_STREAM_DOCUMENTS_BY_FOLDER,
            [fails](devserver::Records& records, const devserver::StoreCall& call) {
                // The handler shares ownership of the value and reads it on each call, so setting
                // it to 0 later lets the next load succeed. It is atomic because the store may
                // answer on another thread than the test's.
                if (*fails == 1)
                    return devserver::StoreAnswer::error(communicator::DATA_NOT_FOUND, "weg");
                // Fails at the level of the connection, unlike the case above, where the server
                // answers and refuses.
                if (*fails == 2)
                    return devserver::StoreAnswer{
                        Reply::failure(grpc::StatusCode::UNAVAILABLE, "Connection refused"), {}};
                std::vector<communicator::ProtoQuery> items;
                for (const auto& [id, record] :
                     records.all(call.tenantId, devserver::FileTransfers::documentKind)) {
                    // A record is sent on unchanged if it unpacks as a document, lies in the
                    // folder and is not a template. The unpacked copy serves only to decide that.
                    document::ProtoDocument d;
                    if (record.UnpackTo(&d) && d.folder_id() == kFolder && d.type() != "template")
                        *items.emplace_back().mutable_data() = record;
                }
                return devserver::StoreAnswer{Reply::stream(std::move(items)), {}};
            });
        v.selectFolder();
        // The value is 0 here, so the folder loads normally and only the search fails. The case
        // ends early because the steps after it need a failed load.
        if (how == u"search"_qs) {
            QVERIFY(v.listShown());
            // The cause transport makes the pane replace the message: "unreachable" does not occur
            // in the expected text. Without a cause the message is appended as it is, like
            // "kaputt" in states().
            v.search().put({.selectedCategory = SearchCategory::documents,
                            .errorMessage = u"unreachable"_qs,
                            .errorCause = FailureCause::transport});
            QCOMPARE(v.failureText(), text);
            QCOMPARE(v.view->showing(), S::list);
            QVERIFY(v.rowNames().contains(plan.displayName()));
            QVERIFY(v.view->resultView()->isVisible());
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(v.view->showing(), S::failure, kWait);
        // Used again after the retry, so the pane must hide this widget when the load succeeds and
        // not delete it.
        FailedLoadView* failure = v.view->failure();
        QCOMPARE(failure->text(), text);
        QVERIFY(failure->isVisible());
        QCOMPARE(failure->retryButton()->text(), u"Erneut versuchen"_qs);

        *fails = 0;
        // The failure was lifted just before, so this second load reaches the stored documents.
        QTest::mouseClick(failure->retryButton(), Qt::LeftButton);
        QVERIFY(v.listShown());
        QVERIFY(v.rowNames().contains(plan.displayName()));
        QVERIFY(!failure->isVisible());
        QVERIFY(v.failureText().isEmpty());
    }

    // The location follows the selection on the desktop.
    void navigation() {
        // Signed in, so that the router lets the documents' locations through.
        const TestCertificate certificate = TestCertificate::generate();
        // Declared before the view's fixture and therefore destroyed after it, since the scope's
        // override refers to this object.
        AuthFixture auth(certificate);
        auth.seedTokens(3600);
        ViewFixture v([&auth](AppScope& scope) {
            scope.overrideWith(authRepositoryProvider, [&auth](AppScope&) { return auth.repository(); });
        });
        const DocumentModel pdf = v.f.seed(u"Plan"_qs, u"pdf"_qs, "bytes");
        // An empty extension leaves nothing for the last part of the detail location. The next
        // document has one with characters that separate the parts of a location.
        const DocumentModel bare = v.f.seed(u"Ohne"_qs, QString(), "bytes");
        const DocumentModel odd = v.f.seed(u"Seltsam"_qs, u"p/d?f#x"_qs, "bytes");
        v.router().go(u"/documents"_qs);
        QCOMPARE(v.route(), u"documents_result"_qs);
        v.selectFolder();
        QVERIFY(v.listShown());

        v.selection().select(pdf);
        QCOMPARE(v.router().current()->path, u"/documents/%1/pdf"_qs.arg(pdf.id));
        // The model itself travels with the location, besides the id in the path.
        QCOMPARE(v.router().current()->extra.value<DocumentModel>().id, pdf.id);
        // Created after the first move, so it counts only what follows. Selecting the same
        // document again must not move the location.
        QSignalSpy moves(&v.router(), &AppRouter::locationChanged);
        v.selection().select(pdf);
        QCOMPARE(moves.count(), 0);

        // No extension: told, and the location stays.
        v.selection().select(bare);
        QCOMPARE(v.f.notices(AppMessageType::info),
                 QStringList{u"Dateityp unbekannt, kann nicht geöffnet werden."_qs});
        QCOMPARE(moves.count(), 0);
        // A folder change while it stays selected tells nothing more.
        v.selectFolder(kEmptyFolder);
        QTRY_COMPARE(v.view->showing(), DocumentResultView::Showing::list);
        // Still one message: the pane is filled anew for the other folder, but the selection has
        // not changed and is not reported again.
        QCOMPARE(v.f.notices(AppMessageType::info).size(), 1);
        v.selectFolder();
        QVERIFY(v.listShown());

        // An extension with the characters of a location stays a parameter.
        v.selection().select(odd);
        // Written as it is, the slash would add a path segment, and ? and # would start a query
        // and a fragment. The extension has to be escaped in the path and restored in the
        // parameter to come back as "p/d?f#x".
        QCOMPARE(v.route(), u"documents_detail"_qs);
        QCOMPARE(v.router().current()->params.value(u"ext"_qs), u"p/d?f#x"_qs);

        v.selection().clear();
        QCOMPARE(v.route(), u"documents_result"_qs);
    }

    // A double click opens the row's document; a menu choice selects its row
    // first.
    void rowGestures() {
        ViewFixture v;
        // Both documents are moved before the folder is selected, so its first load already lists
        // them.
        const DocumentModel a = v.moveToEmpty(v.f.seed(u"Alpha"_qs, u"txt"_qs, "a"));
        const DocumentModel b = v.moveToEmpty(v.f.seed(u"Beta"_qs, u"txt"_qs, "b"));
        v.selectFolder(kEmptyFolder);
        QVERIFY(v.listShown());
        v.selection().select(a);
        // Calls the pane's handler directly, without opening a menu. The other document is
        // selected beforehand, so the check below passes only if the handler changes the
        // selection.
        v.view->onContextAction(entryOf(b), DocumentListContextAction::copyDownloadLink);
        QCOMPARE(v.selection().state()->id, b.id);

        InsideResultView* list = v.view->resultView();
        // The rectangle is in the coordinates of the list's viewport, which is why the clicks go
        // to the viewport. An empty one would mean that there is no row to click.
        const QRect row = list->rowRect(entryOf(a)->key());
        QVERIFY(!row.isEmpty());
        // A double tap: a tap, then the double tap.
        QTest::mouseClick(list->list()->viewport(), Qt::LeftButton, {}, row.center());
        QTest::mouseDClick(list->list()->viewport(), Qt::LeftButton, {}, row.center());
        // The menu choice had left the other document selected, so this change comes from the
        // clicks. Opening the file takes longer and is polled for.
        QCOMPARE(v.selection().state()->id, a.id);
        QTRY_COMPARE_WITH_TIMEOUT(v.f.opened.size(), 1, kWait);
        QCOMPARE(QFileInfo(v.f.opened.first()).fileName(), u"Alpha.txt"_qs);
    }

    // Files from the desktop: the border while they hover, an upload into
    // the selected folder on a drop, a message without one.
    void dropFiles() {
        ViewFixture v;
        QTemporaryDir dir;
        const QString file = dir.filePath(u"Neu.txt"_qs);
        // The file has to exist on disk, since the drag data carries only its URL and the upload
        // needs the content.
        WorkingCopyFixture::write(file, "neu");
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(file)});
        const QPoint at(v.view->width() / 2, v.view->height() / 2);
        // Delivers the events straight to the pane, without a real drag. sendEvent() handles them
        // before it returns and does not take ownership, so they can live on the stack.
        auto send = [&](QEvent::Type type) {
            if (type == QEvent::DragLeave) {
                QDragLeaveEvent leave;
                QCoreApplication::sendEvent(v.view, &leave);
            } else if (type == QEvent::Drop) {
                QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
                QCoreApplication::sendEvent(v.view, &drop);
            } else {
                QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
                QCoreApplication::sendEvent(v.view, &enter);
            }
        };
        send(QEvent::DragEnter);
        QVERIFY(v.view->isDragging());
        // The flag changes with the event, but the border fades, so its opacity is polled for
        // until it reaches the end value.
        QTRY_COMPARE(v.view->borderOpacity(), 1.0);
        send(QEvent::DragLeave);
        QVERIFY(!v.view->isDragging());
        QTRY_COMPARE(v.view->borderOpacity(), 0.0);

        // No folder: told, nothing sent.
        v.selectTenantNode();
        // Enter comes before the drop, as in a real drag, so the check below also shows that the
        // drop ends the hovering state.
        send(QEvent::DragEnter);
        send(QEvent::Drop);
        QVERIFY(!v.view->isDragging());
        QCOMPARE(v.f.notices(AppMessageType::info),
                 QStringList{u"Bitte zuerst einen Zielordner auswählen."_qs});
        QCOMPARE(v.f.puts(), 0);

        v.selectFolder();
        send(QEvent::DragEnter);
        send(QEvent::Drop);
        QVERIFY(!v.view->isDragging());
        // The refused drop sent nothing, so the total of 1 belongs to this drop alone.
        QTRY_COMPARE_WITH_TIMEOUT(v.f.puts(), 1, kWait);
    }

    // A folder of three documents as the user sees it.
    void screenshot() {
        ViewFixture v;
        const DocumentModel a = v.moveToEmpty(v.f.seed(u"Protokoll"_qs, u"pdf"_qs, "a"));
        v.moveToEmpty(v.f.seed(u"Budget"_qs, u"xlsx"_qs, "b"));
        // The name already ends in its extension. The list is expected to show "Brief.docx", not
        // "Brief.docx.docx".
        v.moveToEmpty(v.f.seed(u"Brief.docx"_qs, u"docx"_qs, "c"));
        v.selectFolder(kEmptyFolder);
        QVERIFY(v.listShown());
        QTRY_COMPARE(v.rowNames().size(), 3);
        v.selection().select(a);
        // Compared by key, because entryOf() builds a new entry on each call.
        QTRY_COMPARE(v.view->resultView()->params().selectedItem->key(), entryOf(a)->key());
        // The rows keep the order in which the documents were seeded, not that of the alphabet. So
        // the entry at index 1, used below, is "Budget.xlsx", which is not selected.
        QCOMPARE(v.rowNames(), (QStringList{u"Protokoll.pdf"_qs, u"Budget.xlsx"_qs, u"Brief.docx"_qs}));
        QTRY_COMPARE(v.enabled(), (QList<K>{K::addFile, K::openFile, K::copyFile, K::renameFile,
                                            K::removeFile, K::inProgress}));
        // Taken only after the selection has reached both the list and the bar, so that the
        // picture shows both in their final state.
        const QImage shot = v.w.window->grab().toImage();
        v.w.keep(u"document_result_view"_qs);
        // The selected row is tinted: its middle differs from an unselected row's.
        InsideResultView* list = v.view->resultView();
        // Row rectangles are relative to the viewport, but the picture covers the whole window.
        // The viewport's origin in the window is the offset between the two.
        const QPoint offset = list->list()->viewport()->mapTo(v.w.window.get(), QPoint());
        const QRect selectedRow = list->rowRect(entryOf(a)->key()).translated(offset);
        const QRect otherRow = list->rowRect(list->model()->entries().at(1)->key()).translated(offset);
        QVERIFY(!selectedRow.isEmpty() && !otherRow.isEmpty());
        // The same spot in both rows, 8 pixels in from the right edge and at half height. A row of
        // 400 by 40 gives the point (392, 20).
        const QPoint inset(selectedRow.width() - 8, selectedRow.height() / 2);
        QVERIFY(shot.pixel(selectedRow.topLeft() + inset) != shot.pixel(otherRow.topLeft() + inset));
    }
};

ORV_TEST_MAIN(DocumentResultViewTest)

} // namespace tst_document_result_view

#include "tst_document_result_view.moc"
