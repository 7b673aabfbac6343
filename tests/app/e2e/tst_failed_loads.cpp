// A tab whose load failed without the server's answer, in the assembled
// program: it says why and offers to load again, and it loads again by
// itself once the cause is gone (the connection back, the session back,
// the tab shown again). The devserver's records behind the test gateway,
// which fails or refuses what a test says; the test sign-in server, which
// is down for as long as a test says.

#include <mutex>

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include "core/auth/auth_repository.h"
#include "core/navigation/route_links.h"
#include "core/shell/statusbar/app_status_bar.h"
#include "features/dashboard/state/dashboard_config_notifier.h"
#include "features/search/presentation/search_input/search_input.h"
#include "features/search/presentation/search_input/search_panel_overlay.h"
#include "features/search/presentation/search_result/full_result_view.h"
#include "features/search/presentation/search_result/inside_result_view.h"
#include "features/search/presentation/search_result/result_list_model.h"
#include "features/search/state/search_input_notifier.h"
#include "modules/document/presentation/drawer/document_drawer.h"
#include "modules/document/presentation/preview/documents_main.h"
#include "modules/document/presentation/result_list/document_result_view.h"
#include "modules/event/presentation/dashboard/events_upcoming.h"
#include "modules/event/presentation/main/events_main.h"
#include "modules/key_management/presentation/form/key_management_page.h"
#include "modules/key_management/presentation/shell/key_management_result_view.h"
#include "modules/key_management/presentation/widgets/key_management_drawer.h"
#include "modules/member/presentation/dashboard/members_bithday.h"
#include "modules/member/presentation/dashboard/members_movements.h"
#include "modules/member/presentation/main/members_main.h"
#include "modules/member/presentation/shell/members_drawer.h"
#include "modules/member/presentation/shell/members_result_view.h"
#include "modules/worktime/presentation/live/worktime_dashboard_card.h"
#include "modules/worktime/presentation/shell/worktime_shell.h"
#include "modules/worktime/presentation/tabs/worktime_absence_tab.h"
#include "modules/worktime/presentation/tabs/worktime_entries_tab.h"
#include "modules/worktime/presentation/tabs/worktime_work_tab.h"
#include "modules/worktime/state/hours.h"
#include "modules/worktime/state/worktime_state_providers.h"
#include "modules/worktime/worktime_routes.h"
#include "support/posted_events.h"
#include "support/sample_documents.h"
#include "support/sample_life.h"
#include "support/screenshot.h"
#include "support/test_main.h"
#include "support/user_input.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_failed_loads {

namespace {

constexpr int kWait = 20000;
const QString kRetry = QStringLiteral("Erneut versuchen");
const QString kUnreachable = QStringLiteral("Der Server ist nicht erreichbar.");
const QString kLate = QStringLiteral("Der Server hat nicht rechtzeitig geantwortet.");
const QString kSignedOut = QStringLiteral("Die Anmeldung ist abgelaufen und konnte nicht erneuert werden.");

// The module a row opens; its hundred of action numbers is what fails.
enum class Module { members, events, documents, worktime, keys };

struct ModuleRow {
    QString tab;
    int firstAction = 0;
};

ModuleRow rowOf(Module m) {
    switch (m) {
    case Module::members:
        return {QStringLiteral("Mitglieder"), 300};
    case Module::events:
        return {QStringLiteral("Events"), 200};
    case Module::documents:
        return {QStringLiteral("Dokumente"), 100};
    case Module::worktime:
        return {QStringLiteral("Arbeitszeit"), 400};
    case Module::keys:
        return {QStringLiteral("Schlüssel"), 600};
    }
    return {};
}

// The sample program whose gateway answers a hundred of actions with a
// failure while told to, and refuses one access token for a set of
// actions (an access the server revoked).
struct Outage {
    // Before the program: the gateway's threads read them until it goes.
    std::mutex mutex;
    std::function<bool(int action)> failing; // none: every action answers
    grpc::Status failure;
    // The failure is held at the server until the test releases it: a
    // load asked again stays busy on screen.
    bool holding = false;
    std::string revokedBearer;
    std::function<bool(int action)> revokedFor;
    // The documents' files, for a preview's address.
    SampleDocumentFiles transfers;
    SampleLife f{AppTime::now(), [this](AppScope& scope) { transfers.route(scope); }};

    Outage() {
        transfers.serve(f.files);
        f.app.setAnswers([this](const RecordedRequest& r) -> std::optional<Reply> {
            {
                std::lock_guard lock(mutex);
                if (failing && failing(r.action())) {
                    Reply reply = Reply::failure(failure.error_code(), failure.error_message());
                    if (holding)
                        reply.held();
                    return reply;
                }
                if (!revokedBearer.empty() && r.header("authorization") == revokedBearer &&
                    revokedFor(r.action()))
                    return Reply::failure(grpc::StatusCode::UNAUTHENTICATED, "token revoked");
            }
            return f.store.answer(r);
        });
    }

    void fail(int firstAction, grpc::StatusCode code) {
        fail([firstAction](int action) { return action >= firstAction && action < firstAction + 100; }, code);
    }
    void fail(std::function<bool(int action)> actions, grpc::StatusCode code) {
        std::lock_guard lock(mutex);
        failing = std::move(actions);
        failure =
            grpc::Status(code, code == grpc::StatusCode::UNAVAILABLE ? "failed to connect to all addresses"
                               : code == grpc::StatusCode::DEADLINE_EXCEEDED ? "Deadline Exceeded"
                                                                             : "access denied");
    }
    // From now on a failing call stays open at the server (until the
    // answer of the test or the end of the gateway).
    void holdFailures() {
        std::lock_guard lock(mutex);
        holding = true;
    }
    void answer() {
        std::lock_guard lock(mutex);
        failing = {};
        holding = false;
    }
    // How often the server was asked with one of those actions.
    int askedFor(const std::function<bool(int action)>& actions) {
        int n = 0;
        for (const RecordedRequest& r : f.app.life.gateway.requests())
            n += actions(r.action()) ? 1 : 0;
        return n;
    }

    // Signed in with the tokens of an earlier run; with revokeFor, the
    // gateway refuses the stored access token for those actions from the
    // start.
    MainShell* start(std::function<bool(int)> revokeFor = {}) {
        f.app.show();
        const TestTokenPair pair = f.app.life.seedTokensFor(devserver::SampleData::userName);
        if (revokeFor) {
            std::lock_guard lock(mutex);
            revokedBearer = "Bearer " + pair.accessToken.toStdString();
            revokedFor = std::move(revokeFor);
        }
        f.app.life.root.reset();
        return f.app.shellWithLayout();
    }

    bool openTab(const QString& label) { return f.openTab(label); }

    // The "Erneut versuchen" buttons on screen (in a part of it).
    QList<QPushButton*> retryButtons(QWidget* in = nullptr) {
        QList<QPushButton*> out;
        for (QPushButton* b : (in ? in : &f.app.window)->findChildren<QPushButton*>())
            if (b->isVisible() && b->text() == kRetry)
                out.append(b);
        return out;
    }
    // The texts on screen (in a part of it) that name a cause.
    QStringList causeTexts(QWidget* in = nullptr) {
        QStringList out;
        for (QLabel* l : (in ? in : &f.app.window)->findChildren<QLabel*>())
            if (l->isVisible() && (l->text().contains(kUnreachable) || l->text().contains(kLate) ||
                                   l->text().contains(kSignedOut)))
                out.append(l->text());
        return out;
    }
    bool failureShown(QWidget* in = nullptr) {
        return !retryButtons(in).isEmpty() || !causeTexts(in).isEmpty();
    }

    // Whether the module's tab shows what it loaded.
    bool loaded(Module m) {
        switch (m) {
        case Module::members: {
            auto* drawer = f.onScreen<MembersDrawer>();
            return drawer && drawer->tree() && drawer->tree()->isVisible();
        }
        case Module::events: {
            auto* main = f.onScreen<EventsMain>();
            return main && main->showing() == EventsMain::Showing::calendar;
        }
        case Module::documents: {
            auto* drawer = f.onScreen<DocumentDrawer>();
            return drawer && drawer->showing() == DocumentDrawer::Showing::tree;
        }
        case Module::worktime: {
            auto* frame = f.onScreen<WorktimeShellFrame>();
            return frame && frame->showing() == WorktimeShellFrame::Showing::workspace;
        }
        case Module::keys:
            return keysLoaded();
        }
        return false;
    }
    bool keysLoaded() {
        auto* drawer = f.onScreen<KeyManagementDrawer>();
        return drawer && drawer->model().rowCount() > 0 && !failureShown();
    }

    void screenshot(const QString& name) { keepScreenshot(f.app.window.grab().toImage(), name); }
};

// The tab's failure (or that of a part of the screen) says why and offers
// to load again.
void checkFailureShown(Outage& o, const QString& cause, QWidget* in = nullptr) {
    QTRY_VERIFY_WITH_TIMEOUT(!o.retryButtons(in).isEmpty(), kWait);
    const QStringList texts = o.causeTexts(in);
    if (texts.isEmpty()) {
        QStringList shown;
        for (QLabel* l : (in ? in : &o.f.app.window)->findChildren<QLabel*>())
            if (l->isVisible() && !l->text().isEmpty())
                shown.append(l->text());
        QFAIL(qPrintable("no cause on screen; it shows: " + shown.join(" | ")));
    }
    for (const QString& text : texts)
        QVERIFY2(text.endsWith(cause), qPrintable(text));
}

// A view inside a tab, or a card of the dashboard, that loads what it
// shows by itself.
enum class View {
    membersList,
    documentsList,
    searchPage,
    membersSearch,
    personPage,
    documentPreview,
    worktimeOverview,
    worktimeEntries,
    worktimeAbsences,
    birthdaysCard,
    movementsCard,
    eventsCard,
    worktimeCard,
};

// What runs a failed view's load again once its cause is gone.
enum class Trigger { retryClick, connectionBack, tabShown, sessionBack };

// Whether the view's load asks the server with that action.
bool loadsWith(View v, int action) {
    using namespace communicator;
    switch (v) {
    case View::membersList:
        return action == MEM_QUERY_STREAM_MEMBER_DATA_BY_GROUP_HEADER;
    case View::documentsList:
        return action == DOC_QUERY_STREAM_DOCUMENTS_BY_FOLDER;
    case View::searchPage:
        return action == MEM_QUERY_STREAM_SEARCH_RESULTS || action == DOC_QUERY_STREAM_SEARCH_RESULTS ||
               action == EVT_QUERY_STREAM_SEARCH_RESULTS;
    case View::membersSearch:
        return action == MEM_QUERY_STREAM_SEARCH_RESULTS;
    case View::personPage:
        return action == MEM_QUERY_FAMILY_BY_KEY;
    case View::documentPreview:
        return action == DOC_QUERY_PREVIEW_TICKET;
    case View::worktimeOverview:
    case View::worktimeAbsences:
        return action == WT_QUERY_STREAM_YEARLY_BALANCE;
    case View::worktimeEntries:
        return action == WT_QUERY_STREAM_HOUR_DATA;
    case View::birthdaysCard:
        return action == MEM_QUERY_UPCOMING_BIRTHDAYS;
    case View::movementsCard:
        return action == MEM_QUERY_MEMBER_MOVEMENTS_DASHBOARD;
    case View::eventsCard:
        return action == EVT_QUERY_STREAM_APPOINTMENTS;
    case View::worktimeCard:
        return action == WT_QUERY_LIVE_TIMER;
    }
    return false;
}

// The label of the navigation column's tab the view lies in.
QString tabOf(View v) {
    switch (v) {
    case View::membersList:
    case View::membersSearch:
    case View::personPage:
        return QStringLiteral("Mitglieder");
    case View::documentsList:
    case View::documentPreview:
        return QStringLiteral("Dokumente");
    case View::worktimeOverview:
    case View::worktimeEntries:
    case View::worktimeAbsences:
        return QStringLiteral("Arbeitszeit");
    case View::searchPage:
    case View::birthdaysCard:
    case View::movementsCard:
    case View::eventsCard:
    case View::worktimeCard:
        break;
    }
    return QStringLiteral("Dashboard");
}

// The view on screen, or null.
QWidget* viewOnScreen(Outage& o, View v) {
    switch (v) {
    case View::membersList:
    case View::membersSearch:
        return o.f.onScreen<MembersResultView>();
    case View::documentsList:
        return o.f.onScreen<DocumentResultView>();
    case View::searchPage:
        return o.f.onScreen<FullResultView>();
    case View::personPage:
        return o.f.onScreen<MembersMain>();
    case View::documentPreview:
        return o.f.onScreen<DocumentsMain>();
    case View::worktimeOverview:
        return o.f.onScreen<WorkTimeWorkTab>();
    case View::worktimeEntries:
        return o.f.onScreen<WorktimeEntriesTab>();
    case View::worktimeAbsences:
        return o.f.onScreen<WorktimeAbsenceTab>();
    case View::birthdaysCard:
        return o.f.onScreen<MembersBithday>();
    case View::movementsCard:
        return o.f.onScreen<MembersMovements>();
    case View::eventsCard:
        return o.f.onScreen<EventsUpcoming>();
    case View::worktimeCard:
        return o.f.onScreen<WorktimeDashboardCard>();
    }
    return nullptr;
}

// The rows of a module's result list on screen; empty while it shows none.
QList<ResultEntry> listedRows(QWidget* view) {
    InsideResultView* list = nullptr;
    if (auto* members = qobject_cast<MembersResultView*>(view))
        list = members->showing() == MembersResultView::Showing::list ? members->resultView() : nullptr;
    if (auto* documents = qobject_cast<DocumentResultView*>(view))
        list = documents->showing() == DocumentResultView::Showing::list ? documents->resultView() : nullptr;
    return list && list->isVisible() ? list->model()->entries() : QList<ResultEntry>();
}

// Whether the view shows what it loaded.
bool viewLoaded(Outage& o, View v) {
    QWidget* view = viewOnScreen(o, v);
    if (!view || o.failureShown(view))
        return false;
    switch (v) {
    case View::membersList:
    case View::documentsList:
        return !listedRows(view).isEmpty();
    case View::searchPage:
        return !static_cast<FullResultView*>(view)->headerText().isEmpty();
    case View::membersSearch: {
        auto* members = static_cast<MembersResultView*>(view);
        return members->showing() == MembersResultView::Showing::list &&
               members->resultView()->params().isSearchMode &&
               members->resultView()->shownPhase() == SearchHitsPhase::answered;
    }
    case View::personPage:
        return static_cast<MembersMain*>(view)->showing() == MembersMain::Showing::page;
    case View::documentPreview:
        return static_cast<DocumentsMain*>(view)->content() != nullptr;
    case View::worktimeOverview:
    case View::worktimeAbsences: {
        auto* tab = static_cast<OverviewTabBase*>(view);
        return !tab->isLoading() && tab->errorText().isEmpty();
    }
    case View::worktimeEntries: {
        const Hours* hours = o.f.app.scope().existing(hoursProvider, 1);
        return hours && !hours->loadFailed() && !hours->isLoading();
    }
    case View::birthdaysCard:
        return static_cast<MembersBithday*>(view)->list() != nullptr;
    case View::movementsCard:
        return static_cast<MembersMovements*>(view)->chart() != nullptr;
    case View::eventsCard:
        return !static_cast<EventsUpcoming*>(view)->rows().isEmpty();
    case View::worktimeCard: {
        auto* content = view->findChild<QWidget*>(QStringLiteral("worktimeDashboardContent"));
        return content && content->isVisible();
    }
    }
    return false;
}

// Opens the view as a user gets to it: its tab, then a person or a
// document of the tab's list, a page of the working-time tab, or a search
// sent from the dashboard's field.
void openView(Outage& o, View v) {
    QVERIFY(o.openTab(tabOf(v)));
    switch (v) {
    case View::personPage:
    case View::documentPreview: {
        QWidget* view = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (view = viewOnScreen(o, v == View::personPage ? View::membersList : View::documentsList)) &&
                !listedRows(view).isEmpty(),
            kWait);
        InsideResultView* list = view->findChild<InsideResultView*>();
        QVERIFY(list);
        QTest::mouseClick(list->list()->viewport(), Qt::LeftButton, {},
                          list->rowRect(listedRows(view).first()->key()).center());
        break;
    }
    case View::worktimeOverview:
    case View::worktimeAbsences:
        QTRY_VERIFY_WITH_TIMEOUT(o.f.onScreen<WorktimeEntriesTab>(), kWait);
        navigatorOf(o.f.app.scope())
            ->go(v == View::worktimeOverview ? worktimeWorkPath() : worktimeAbsencePath());
        break;
    case View::membersSearch:
        // The tab's list first, then the search typed into the field.
        QTRY_VERIFY_WITH_TIMEOUT(!listedRows(viewOnScreen(o, View::membersList)).isEmpty(), kWait);
        [[fallthrough]];
    case View::searchPage: {
        SearchPanelOverlay* search = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((search = o.f.onScreen<SearchPanelOverlay>()), kWait);
        SearchInputNotifier& state =
            o.f.app.scope().read(inputSearchProvider, SearchInputKey{search->searchKey(), 1});
        QTRY_VERIFY_WITH_TIMEOUT(
            state.state().hasValue() && !state.state().value().availableCategories().isEmpty(), kWait);
        QLineEdit* edit = search->field()->lineEdit();
        QTest::mouseClick(edit, Qt::LeftButton);
        QTRY_VERIFY(edit->hasFocus());
        QVERIFY(typeKeys(QStringLiteral("Meier")));
        QTRY_COMPARE_WITH_TIMEOUT(state.state().value().query(), QStringLiteral("Meier"), kWait);
        QVERIFY(pressKey(Qt::Key_Return));
        break;
    }
    default:
        break;
    }
}

} // namespace

class TestFailedLoads : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;

private slots:
    void initTestCase() {
        QVERIFY(AppTime::initialize());
        QVERIFY(m_home.isValid());
        keepProgramFilesIn(m_home);
    }

    // Every module's tab whose start-up or first load found the server out
    // of reach: the failure view names the cause and offers "Erneut
    // versuchen", which loads the tab once the server answers again.
    void aFailedTabSaysWhyAndLoadsAgainOnRequest_data() {
        QTest::addColumn<int>("moduleNumber");
        QTest::newRow("members") << int(Module::members);
        QTest::newRow("events") << int(Module::events);
        QTest::newRow("documents") << int(Module::documents);
        QTest::newRow("working time") << int(Module::worktime);
        QTest::newRow("key management") << int(Module::keys);
    }
    void aFailedTabSaysWhyAndLoadsAgainOnRequest() {
        QFETCH(int, moduleNumber);
        const auto module = Module(moduleNumber);
        const ModuleRow row = rowOf(module);
        Outage o;
        // From the sign-in on: the start-ups of the tenant run at once.
        o.fail(row.firstAction, grpc::StatusCode::UNAVAILABLE);
        QVERIFY(o.start());
        QVERIFY(o.openTab(row.tab));
        checkFailureShown(o, kUnreachable);
        if (QTest::currentTestFailed())
            return;
        if (module == Module::keys)
            o.screenshot(QStringLiteral("failed_load_keys_unreachable.png"));

        o.answer();
        QTest::mouseClick(o.retryButtons().first(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(o.loaded(module), kWait);
        QVERIFY(!o.failureShown());
    }

    // Every module's tab whose loads failed without the server's answer
    // loads again by itself once the cause is gone, without a click on it:
    // the connection back, the tab shown again, the session back. The key
    // tab shows the cause in each of its three panes.
    void aFailedTabLoadsAgainOnceItsCauseIsGone_data() {
        QTest::addColumn<int>("moduleNumber");
        QTest::addColumn<QString>("cause");
        for (const Module m :
             {Module::members, Module::events, Module::documents, Module::worktime, Module::keys}) {
            const QByteArray tab = rowOf(m).tab.toUtf8();
            QTest::newRow(tab + ", connection back") << int(m) << QString("transport");
            QTest::newRow(tab + ", tab shown again") << int(m) << QString("deadline");
            QTest::newRow(tab + ", session back") << int(m) << QString("session");
        }
    }
    void aFailedTabLoadsAgainOnceItsCauseIsGone() {
        QFETCH(int, moduleNumber);
        QFETCH(QString, cause);
        const auto module = Module(moduleNumber);
        const ModuleRow row = rowOf(module);
        const bool keys = module == Module::keys;
        Outage o;
        TestSignInServer& signIn = o.f.app.life.auth.server;
        if (cause == "session") {
            // The gateway refuses the stored token, and the sign-in server
            // cannot renew it.
            signIn.startOutage(TestSignInServer::refreshPath, 503, "Service Unavailable");
            QVERIFY(o.start(
                [first = row.firstAction](int action) { return action >= first && action < first + 100; }));
        } else {
            // The modules with a start-up run it at the sign-in.
            o.fail(row.firstAction, cause == "transport" ? grpc::StatusCode::UNAVAILABLE
                                                         : grpc::StatusCode::DEADLINE_EXCEEDED);
            QVERIFY(o.start());
        }
        QVERIFY(o.openTab(row.tab));
        const QString causeText = cause == "transport"  ? kUnreachable
                                  : cause == "deadline" ? kLate
                                                        : kSignedOut;
        if (keys) {
            // All three panes: the drawer, the cards and the page; the
            // panes' own words give way to the cause's.
            const QString text = QStringLiteral("Fehler: ") + causeText;
            KeyManagementDrawer* drawer = nullptr;
            KeyManagementResultView* cards = nullptr;
            KeyManagementPage* page = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((drawer = o.f.onScreen<KeyManagementDrawer>()) &&
                                         (cards = o.f.onScreen<KeyManagementResultView>()) &&
                                         (page = o.f.onScreen<KeyManagementPage>()),
                                     kWait);
            for (QLabel* label : {drawer->errorLabel(), cards->errorLabel(), page->errorLabel()}) {
                QTRY_VERIFY_WITH_TIMEOUT(label->isVisible(), kWait);
                QCOMPARE(label->text(), text);
            }
            // Each pane has its one button (another view's load may fail in
            // the same outage and show its own).
            for (QWidget* pane : std::initializer_list<QWidget*>{drawer, cards, page})
                QCOMPARE(o.retryButtons(pane).size(), 1);
            if (cause == "session")
                o.screenshot(QStringLiteral("failed_load_keys_signed_out.png"));
        } else {
            checkFailureShown(o, causeText);
            if (QTest::currentTestFailed())
                return;
        }
        const QString at = o.f.app.location();

        if (cause == "transport") {
            o.answer();
            // The server comes back: its live call ends, and the client's
            // next one finds it.
            QVERIFY(o.f.app.life.gateway.endLive(grpc::Status(grpc::StatusCode::UNAVAILABLE, "restarted")) >
                    0);
        } else if (cause == "deadline") {
            o.answer();
            const QPointer<KeyManagementDrawer> kept = keys ? o.f.onScreen<KeyManagementDrawer>() : nullptr;
            const QString text = kept ? kept->errorLabel()->text() : QString();
            // Nothing runs again on its own, not even by the showing that
            // came before the loads failed (the tab's widgets stay).
            QVERIFY(o.openTab(QStringLiteral("Dashboard")));
            QTRY_COMPARE(o.f.app.location(), QStringLiteral("/dashboard"));
            if (keys) {
                QVERIFY(kept);
                QCOMPARE(kept->errorLabel()->text(), text);
                QCOMPARE(kept->model().rowCount(), 0);
            }
            QVERIFY(o.openTab(row.tab));
        } else {
            // The sign-in server answers again: the next refresh (the log
            // upload asks for a token every two seconds) stores a new pair.
            QVERIFY(!o.loaded(module));
            signIn.endOutage(TestSignInServer::refreshPath);
        }
        QTRY_VERIFY_WITH_TIMEOUT(o.loaded(module), kWait);
        QCOMPARE(o.f.app.location(), at);
        QTRY_VERIFY_WITH_TIMEOUT(!o.failureShown(), kWait);
        auto* status = o.f.onScreen<AppStatusBar>();
        QVERIFY(status);
        QTRY_COMPARE_WITH_TIMEOUT(status->connectionText(), QStringLiteral("Verbunden"), kWait);
        if (cause == "session") {
            QVERIFY(signIn.requestsTo(TestSignInServer::refreshPath).size() >= 2);
            if (keys)
                o.screenshot(QStringLiteral("failed_load_keys_recovered.png"));
        }
    }

    // "Erneut versuchen" while the sign-in client waits after failed
    // refreshes: the click asks the sign-in server at once, as a user's
    // click is no hammering the wait is there to prevent, and the tab loads
    // before that wait would have ended.
    void theRetryButtonAsksTheSignInServerAtOnce() {
        Outage o;
        TestSignInServer& signIn = o.f.app.life.auth.server;
        signIn.startOutage(TestSignInServer::refreshPath, 503, "Service Unavailable");
        QVERIFY(o.start([](int action) { return action >= 600 && action < 700; }));
        QVERIFY(o.openTab(QStringLiteral("Schlüssel")));
        QTRY_VERIFY_WITH_TIMEOUT(o.causeTexts().join('\n').contains(kSignedOut), kWait);
        AuthRepository* auth = o.f.app.scope().existing(authRepositoryProvider);
        QVERIFY(auth);
        // Three refreshes failed: the client waits eight seconds now, and
        // the loads that ran on the last wait's end have failed again.
        QTRY_VERIFY_WITH_TIMEOUT(signIn.requestsTo(TestSignInServer::refreshPath).size() >= 3 &&
                                     auth->isRefreshWaiting() && !o.retryButtons().isEmpty(),
                                 kWait);
        QSignalSpy waitEnded(auth, &AuthRepository::refreshWaitEnded);
        signIn.endOutage(TestSignInServer::refreshPath);
        const qsizetype asked = signIn.requestsTo(TestSignInServer::refreshPath).size();

        QList<QPushButton*> retry = o.retryButtons();
        QVERIFY(!retry.isEmpty());
        QTest::mouseClick(retry.first(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(o.keysLoaded(), kWait);
        QVERIFY(signIn.requestsTo(TestSignInServer::refreshPath).size() > asked);
        // Loaded by the click, not by the end of the wait.
        QCOMPARE(waitEnded.count(), 0);
    }

    // A view inside a tab and a card of the dashboard whose own load found
    // the server out of reach, no answer in time or the session gone: the
    // view names the cause and offers "Erneut versuchen", and it loads
    // again once the cause is gone and the program runs its failed loads
    // again (the button, the connection back, the tab shown again, the
    // session back).
    void aFailedViewSaysWhyAndLoadsAgain_data() {
        QTest::addColumn<int>("viewNumber");
        // The failure of the view's calls; UNAUTHENTICATED: the token
        // refused while the sign-in server cannot renew it.
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("triggerNumber");
        const auto row = [](const char* name, View v, grpc::StatusCode code, Trigger t) {
            QTest::newRow(name) << int(v) << int(code) << int(t);
        };
        using C = grpc::StatusCode;
        row("members list", View::membersList, C::UNAVAILABLE, Trigger::connectionBack);
        row("documents list", View::documentsList, C::DEADLINE_EXCEEDED, Trigger::tabShown);
        row("search page", View::searchPage, C::UNAVAILABLE, Trigger::connectionBack);
        row("members search", View::membersSearch, C::DEADLINE_EXCEEDED, Trigger::retryClick);
        row("person page", View::personPage, C::DEADLINE_EXCEEDED, Trigger::retryClick);
        row("document preview", View::documentPreview, C::UNAUTHENTICATED, Trigger::sessionBack);
        row("working-time overview", View::worktimeOverview, C::UNAVAILABLE, Trigger::connectionBack);
        row("working-time entries", View::worktimeEntries, C::UNAVAILABLE, Trigger::tabShown);
        row("working-time absences", View::worktimeAbsences, C::DEADLINE_EXCEEDED, Trigger::retryClick);
        row("birthdays card", View::birthdaysCard, C::UNAUTHENTICATED, Trigger::sessionBack);
        row("movements card", View::movementsCard, C::UNAVAILABLE, Trigger::connectionBack);
        row("events card", View::eventsCard, C::DEADLINE_EXCEEDED, Trigger::retryClick);
        row("working-time card", View::worktimeCard, C::UNAVAILABLE, Trigger::connectionBack);
    }
    void aFailedViewSaysWhyAndLoadsAgain() {
        QFETCH(int, viewNumber);
        QFETCH(int, code);
        QFETCH(int, triggerNumber);
        const auto v = View(viewNumber);
        const auto trigger = Trigger(triggerNumber);
        const auto asked = [v](int action) { return loadsWith(v, action); };
        Outage o;
        TestSignInServer& signIn = o.f.app.life.auth.server;
        const bool session = code == int(grpc::StatusCode::UNAUTHENTICATED);
        if (session) {
            signIn.startOutage(TestSignInServer::refreshPath, 503, "Service Unavailable");
            QVERIFY(o.start(asked));
        } else {
            // From the sign-in on: the start-ups and the dashboard load at once.
            o.fail(asked, grpc::StatusCode(code));
            QVERIFY(o.start());
        }
        openView(o, v);
        if (QTest::currentTestFailed())
            return;
        QWidget* view = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((view = viewOnScreen(o, v)) && o.failureShown(view), kWait);
        checkFailureShown(o,
                          session                                            ? kSignedOut
                          : code == int(grpc::StatusCode::DEADLINE_EXCEEDED) ? kLate
                                                                             : kUnreachable,
                          view);
        if (QTest::currentTestFailed())
            return;
        if (v == View::membersList)
            o.screenshot(QStringLiteral("failed_load_members_list.png"));
        if (v == View::birthdaysCard)
            o.screenshot(QStringLiteral("failed_load_birthdays_card.png"));
        if (v == View::documentPreview)
            o.screenshot(QStringLiteral("failed_load_document_preview.png"));

        o.answer();
        QVERIFY(!viewLoaded(o, v)); // nothing runs again on its own
        switch (trigger) {
        case Trigger::retryClick:
            QTest::mouseClick(o.retryButtons(view).first(), Qt::LeftButton);
            break;
        case Trigger::connectionBack:
            // The server comes back: its live call ends, and the client's
            // next one finds it.
            QVERIFY(o.f.app.life.gateway.endLive(grpc::Status(grpc::StatusCode::UNAVAILABLE, "restarted")) >
                    0);
            break;
        case Trigger::tabShown:
            QVERIFY(o.openTab(tabOf(v) == QLatin1String("Mitglieder") ? QStringLiteral("Dokumente")
                                                                      : QStringLiteral("Mitglieder")));
            QTRY_VERIFY_WITH_TIMEOUT(!viewOnScreen(o, v), kWait);
            QVERIFY(o.openTab(tabOf(v)));
            break;
        case Trigger::sessionBack:
            // The next refresh (the log upload asks for a token every two
            // seconds) stores a new pair.
            signIn.endOutage(TestSignInServer::refreshPath);
            break;
        }
        QTRY_VERIFY_WITH_TIMEOUT(viewLoaded(o, v), kWait);
    }

    // A tab or a view whose load the server refused: the refusal is the
    // server's answer, said with "Erneut versuchen", and it stays until the
    // user asks. Neither the tab shown again (its start-up, drawer, cards
    // and pages read and shown again) nor the connection back asks the
    // server again; the button does.
    void aRefusalStaysUntilTheUserAsks_data() {
        QTest::addColumn<int>("moduleNumber"); // -1: a view's load
        QTest::addColumn<int>("viewNumber");   // -1: the tab's loads
        // The members' tab shows a refused list of its start-up as a
        // message and an empty part of its tree: its list stands for it.
        for (const Module m : {Module::events, Module::documents, Module::worktime, Module::keys})
            QTest::newRow(qPrintable(rowOf(m).tab)) << int(m) << -1;
        const auto view = [](const char* name, View v) { QTest::newRow(name) << -1 << int(v); };
        view("members list", View::membersList);
        view("birthdays card", View::birthdaysCard);
        view("movements card", View::movementsCard);
        view("working-time entries", View::worktimeEntries);
        view("person page", View::personPage);
    }
    void aRefusalStaysUntilTheUserAsks() {
        QFETCH(int, moduleNumber);
        QFETCH(int, viewNumber);
        const std::optional<Module> module =
            moduleNumber >= 0 ? std::optional(Module(moduleNumber)) : std::nullopt;
        const auto v = View(viewNumber);
        const int first = module ? rowOf(*module).firstAction : 0;
        const std::function<bool(int)> refused = [module, first, v](int action) {
            return module ? action >= first && action < first + 100 : loadsWith(v, action);
        };
        const QString tab = module ? rowOf(*module).tab : tabOf(v);
        // Where the refusal shows: the view, or anywhere in the window.
        const auto in = [module, v](Outage& out) -> QWidget* {
            return module ? nullptr : viewOnScreen(out, v);
        };
        Outage o;
        o.fail(refused, grpc::StatusCode::PERMISSION_DENIED);
        QVERIFY(o.start());
        if (module)
            QVERIFY(o.openTab(tab));
        else
            openView(o, v);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT((module || in(o)) && !o.retryButtons(in(o)).isEmpty(), kWait);
        // The server's own answer: no cause of the connection or session.
        QCOMPARE(o.causeTexts(in(o)), QStringList());
        const QString at = o.f.app.location();
        const int asked = o.askedFor(refused);
        QVERIFY(asked > 0);
        // A load asked again from now on stays busy on screen.
        o.holdFailures();

        QVERIFY(o.openTab(tab == QLatin1String("Dashboard") ? QStringLiteral("Mitglieder")
                                                            : QStringLiteral("Dashboard")));
        QTRY_VERIFY_WITH_TIMEOUT(o.f.app.location() != at, kWait);
        QVERIFY(o.openTab(tab));
        QTRY_COMPARE_WITH_TIMEOUT(o.f.app.location(), at, kWait);
        // The showing's work, then the runs it asks for.
        QVERIFY(postedEventsRan());
        QVERIFY(postedEventsRan());
        QVERIFY2(!o.retryButtons(in(o)).isEmpty(), "the refusal is gone from the tab shown again");

        TestGateway& gateway = o.f.app.life.gateway;
        const int opened = gateway.liveCallsOpened();
        QVERIFY(gateway.endLive(grpc::Status(grpc::StatusCode::UNAVAILABLE, "restarted")) > 0);
        QTRY_VERIFY_WITH_TIMEOUT(gateway.liveCallsOpened() > opened, kWait);
        auto* status = o.f.onScreen<AppStatusBar>();
        QVERIFY(status);
        QTRY_COMPARE_WITH_TIMEOUT(status->connectionText(), QStringLiteral("Verbunden"), kWait);
        QVERIFY(postedEventsRan());
        QVERIFY(postedEventsRan());
        QVERIFY2(!o.retryButtons(in(o)).isEmpty(), "the refusal is gone after the connection came back");
        QCOMPARE(o.askedFor(refused), asked);

        // The user asks.
        o.answer();
        QTest::mouseClick(o.retryButtons(in(o)).first(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(module ? o.loaded(*module) : viewLoaded(o, v), kWait);
        QVERIFY(o.askedFor(refused) > asked);
    }

    // The dashboard's stored layout, refused with the session: it loads
    // again once the sign-in server renews the session.
    void theDashboardLayoutLoadsAgainWhenTheSessionIsBack() {
        Outage o;
        TestSignInServer& signIn = o.f.app.life.auth.server;
        signIn.startOutage(TestSignInServer::refreshPath, 503, "Service Unavailable");
        QVERIFY(o.start([](int action) { return action == communicator::PROF_QUERY_DASHBOARD_CONFIG; }));
        const int tenant = o.f.app.life.session().state().value().activeTenantId;
        DashboardConfigNotifier* config = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (config = o.f.app.scope().existing(dashboardConfigNotifierProvider, tenant)) &&
                config->state().hasValue() && config->state().value().errorMessage,
            kWait);

        const auto asked = [&o] {
            int n = 0;
            for (const RecordedRequest& r : o.f.app.life.gateway.requests())
                n += r.action() == communicator::PROF_QUERY_DASHBOARD_CONFIG;
            return n;
        };
        QCOMPARE(asked(), 1);
        signIn.endOutage(TestSignInServer::refreshPath);
        QTRY_COMPARE_WITH_TIMEOUT(asked(), 2, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(config->state().hasValue() && !config->state().value().errorMessage &&
                                     !config->state().value().isSaving,
                                 kWait);
        // Loaded by that one run.
        QCOMPARE(asked(), 2);
    }
};

ORV_TEST_MAIN(TestFailedLoads)

} // namespace tst_failed_loads

#include "tst_failed_loads.moc"
