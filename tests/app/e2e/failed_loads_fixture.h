#pragma once

// The assembled program against the devserver's records behind the test
// gateway, which fails or refuses what a test says, and the test sign-in
// server, which is down for as long as a test says; the modules' tabs and
// the views that load by themselves, as the tests of failed loads reach
// them.

#include <mutex>

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include "core/auth/auth_repository.h"
#include "core/grpc/grpc_providers.h"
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
#include "modules/document/presentation/preview/document_preview_content.h"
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
#include "support/user_input.h"

namespace orv::test::failed_loads {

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

inline ModuleRow rowOf(Module m) {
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
    // Lets what the screen asked run out: the UI thread's posted work has
    // run, the client has no call in flight, and a further round asked the
    // server nothing more. A tab asks its loads at different moments (the
    // search field's history after the session is read), so a failure on
    // screen does not mean the rest was asked yet.
    bool settle() {
        TestGateway& gateway = f.app.life.gateway;
        GrpcGatewayService& client = f.app.scope().read(grpcGatewayProvider);
        for (int round = 0; round < 50; ++round) {
            const int before = gateway.requestCount();
            if (!postedEventsRan() || !postedEventsRan() ||
                !TestGateway::settle([&client] { return client.callsInFlight(); }))
                return false;
            if (gateway.requestCount() == before)
                return true;
        }
        return false;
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
    // The texts on screen (in a part of it) that name a cause; a text cut
    // short at the edge of its room is whole in its tooltip.
    QStringList causeTexts(QWidget* in = nullptr) {
        QStringList out;
        for (QLabel* l : (in ? in : &f.app.window)->findChildren<QLabel*>()) {
            const QString text = l->toolTip().isEmpty() ? l->text() : l->toolTip();
            if (l->isVisible() &&
                (text.contains(kUnreachable) || text.contains(kLate) || text.contains(kSignedOut)))
                out.append(text);
        }
        return out;
    }
    bool failureShown(QWidget* in = nullptr) {
        return !retryButtons(in).isEmpty() || !causeTexts(in).isEmpty();
    }

    // Whether the module's tab shows what it loaded, and no failure.
    bool loaded(Module m) { return shows(m) && !failureShown(); }
    bool shows(Module m) {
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
inline void checkFailureShown(Outage& o, const QString& cause, QWidget* in = nullptr) {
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
inline bool loadsWith(View v, int action) {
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
inline QString tabOf(View v) {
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
inline QWidget* viewOnScreen(Outage& o, View v) {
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
inline QList<ResultEntry> listedRows(QWidget* view) {
    InsideResultView* list = nullptr;
    if (auto* members = qobject_cast<MembersResultView*>(view))
        list = members->showing() == MembersResultView::Showing::list ? members->resultView() : nullptr;
    if (auto* documents = qobject_cast<DocumentResultView*>(view))
        list = documents->showing() == DocumentResultView::Showing::list ? documents->resultView() : nullptr;
    return list && list->isVisible() ? list->model()->entries() : QList<ResultEntry>();
}

// Whether the view shows what it loaded.
inline bool viewLoaded(Outage& o, View v) {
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
inline void openView(Outage& o, View v) {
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

// A test file's start: the program's time zone and a home of its own.
inline void prepareProgram(const QTemporaryDir& home) {
    QVERIFY(AppTime::initialize());
    QVERIFY(home.isValid());
    keepProgramFilesIn(home);
}

} // namespace orv::test::failed_loads
