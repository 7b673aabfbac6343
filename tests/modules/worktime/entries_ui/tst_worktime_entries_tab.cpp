/*
 * Drives the working-time entries tab through its widgets on desktop and phone, and compares what
 * it shows and sends with a fixed set of entries. Fixture signs a user in, loads those entries
 * through the repository into the providers and builds the tab last, so a test picks permission
 * bits and a device and then moves the date or the view mode. Clicks go in through QtTest; results
 * are read back from the grid, cards, dialogs, message bus, router and the requests the gateway
 * recorded. Tests that need the tab build their own Fixture, so a deletion in one is not seen by
 * the next. The navigator and time-line tests do without it and check their widgets or texts
 * alone.
 */
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include "app/router/app_router_provider.h"
#include "core/components/widgets/mobile_floating_action_button.h"
#include "core/l10n/app_locale.h"
#include "core/messages/app_message_bus.h"
#include "core/navigation/module_registry.h"
#include "core/permissions/permission_mask.h"
#include "core/session/session_manager.h"
#include "core/theme/device_type.h"
#include "core/theme/ui/theme_qt.h"
#include "core/theme/ui/ui_context.h"
#include "core/time/app_time.h"
#include "core/widgets/elided_label.h"
#include "devserver/record_store.h"
#include "modules/worktime/data/worktime_repository.h"
#include "modules/worktime/mappers/worktime_mapper.h"
#include "modules/worktime/presentation/routes/worktime_route_pages.h"
#include "modules/worktime/presentation/tabs/hour_entry_tiles.h"
#include "modules/worktime/presentation/tabs/worktime_entries_mobile.h"
#include "modules/worktime/presentation/tabs/worktime_entries_tab.h"
#include "modules/worktime/presentation/widgets/date_navigators.h"
#include "modules/worktime/presentation/work_input/worktime_input_content.h"
#include "modules/worktime/presentation/work_input/worktime_input_page.h"
#include "modules/worktime/presentation/work_input_live/timer_monitor_card.h"
#include "modules/worktime/presentation/work_input_live/working_input_live_content.h"
#include "modules/worktime/presentation/work_input_live/working_input_live_page.h"
#include "modules/worktime/state/navigation/selected_worktime_entry_date.h"
#include "modules/worktime/state/navigation/worktime_entry_view_mode.h"
#include "modules/worktime/state/worktime_authorizations.h"
#include "modules/worktime/state/worktime_state_providers.h"
#include "modules/worktime/worktime_routes.h"
#include "shared/controls/context_menu/widgets/super_context_menu_popup.h"
#include "shared/controls/data_grid/super_data_grid_model.h"
#include "shared/controls/data_grid/widgets/super_data_grid.h"
#include "shared/dialogs/widgets/app_dialog.h"
#include "support/meta_types.h"
#include "support/open_dialogs.h"
#include "support/screenshot.h"
#include "support/session_fixture.h"
#include "support/test_main.h"
#include "support/ui_test_context.h"
#include "worktime.pb.h"

// Lets HourModel be the type of a test data column, as mobileTimeLine_data() uses it. The macro
// specialises a Qt template and therefore has to stand outside the namespaces below.
Q_DECLARE_METATYPE(orv::HourModel)

// Its own namespace: the tests of an area are compiled together.
namespace tst_worktime_entries_tab {

using namespace orv;
using namespace orv::test;

namespace {

// The user's claims, the stored records and the tenant-keyed providers all use this id. Fixture
// stops the program when the session ends up in another tenant, since the tab would then look at
// different holders.
constexpr int kTenant = 4;

// Bits of the test's catalogue: working time read 0 / write 1, start/stop
// read 2 / write 3.
const QList<int> kWrite{0, 1, 2, 3};
// Both read bits without a write bit: the tab is shown, but deleting is not offered.
const QList<int> kReadOnly{0, 2};
// May write hours but only read start/stop, which leaves the phone's add button usable beside a
// disabled timer button.
const QList<int> kTimerReadOnly{0, 1, 2};
// No start/stop bit at all, so the timer button is absent and not merely disabled.
const QList<int> kNoTimer{0, 1};

// The entries of tenant 4 as the server holds them. Today is Wednesday
// 5 November 2025; entries may be changed back to 29 October.
enum Entry {
    // The enum is unscoped so that its values convert to the int ids of HourModel. The data tables
    // still cast them with int(), because a streamed value must have exactly the type of its
    // column.
    kVisit = 101, // today 07:00-15:35, half an hour's break
    kPost = 102,  // today, booked as hours only
    kNight = 103, // today from 00:00
    kApprovedToday = 104,
    kApprovedMonday = 110, // 3 November, still in the window
    // 4 November from 13:00 to 16:00, not approved and inside the window: the plain deletable
    // entry of the week and phone tests.
    kTuesday = 111,
    kOld = 120,         // 20 October, outside the window
    kOldApproved = 121, // 21 October
};

// Goes through AppTime, as the assertions do with AppTime::inAppZone(), so that the calendar days
// on both sides agree whatever zone the machine is set to.
QDateTime day(int year, int month, int d, int hour = 0) {
    return AppTime::dateTime(year, month, d, hour);
}

// HourModel keeps times of day as durations. at(0) is therefore a present value and not the same
// as std::nullopt; the desktop grid shows "-" for both, while the week tiles show 00:00 for the
// first and "-" for the second.
AppDuration at(int hour, int minute = 0) {
    return AppTime::timeOfDayToDuration(TimeOfDay{hour, minute});
}

// The hours are taken as given and not worked out from start, end and pause, so a caller has to
// pass values that fit together. Entries share one set of project ids; another article changes the
// name alone. Leaving out start, end and pause gives an entry booked as hours only.
HourModel entry(int id, const QDateTime& date, double hours, std::optional<AppDuration> start = std::nullopt,
                std::optional<AppDuration> end = std::nullopt,
                std::optional<AppDuration> pause = std::nullopt, bool approved = false,
                const QString& article = QStringLiteral("Besuch")) {
    HourModel e;
    e.id = id;
    e.date = CalendarInstant(date);
    e.projectStructureId = 10;
    e.projectSegmentId = 100;
    e.projectArticleId = 1001;
    e.workHours = hours;
    e.startTime = start;
    e.endTime = end;
    e.breakTime = pause;
    e.approval = approved;
    e.projectName = QStringLiteral("Pfarrei");
    e.projectArticleName = article;
    return e;
}

// Builds the list anew on each call, so callers may change their copy. The four entries of 5
// November have different hours (08:05, 01:30, 02:00, 01:00), which lets rowOf() find them by that
// text; together they make the 12:35 that the week tests expect.
QList<HourModel> serverEntries() {
    // 07:00 to 15:35 is 8:35, less the half hour's break 8:05, hence 8 + 5/60 decimal hours.
    HourModel visit = entry(kVisit, day(2025, 11, 5), 8.0 + 5.0 / 60, at(7), at(15, 35), at(0, 30));
    visit.comment = QStringLiteral("Sitzung");
    return {
        visit,
        entry(kPost, day(2025, 11, 5), 1.5, std::nullopt, std::nullopt, std::nullopt, false,
              QStringLiteral("Post")),
        entry(kNight, day(2025, 11, 5), 2.0, at(0), at(2), at(0)),
        entry(kApprovedToday, day(2025, 11, 5), 1.0, at(16), at(17), at(0), true),
        entry(kApprovedMonday, day(2025, 11, 3), 4.0, at(8), at(12), at(0), true),
        entry(kTuesday, day(2025, 11, 4), 3.0, at(13), at(16), at(0)),
        entry(kOld, day(2025, 10, 20), 4.0, at(8), at(12), at(0)),
        entry(kOldApproved, day(2025, 10, 21), 4.0, at(8), at(12), at(0), true),
    };
}

// What the server tells the program about which bit guards which action. The bit numbers here and
// those in kWrite, kReadOnly, kTimerReadOnly and kNoTimer have to be changed together, or the
// claims would grant something else than a test's row name says.
QJsonArray catalogue() {
    // One bit per mask, sent as the base64 text of the mask's bytes.
    auto mask = [](int bit) {
        return QString::fromLatin1(PermissionMask::fromBits({bit}).bytes().toBase64());
    };
    return QJsonArray{QJsonObject{{"profileactionSys", QStringLiteral("ovtime")},
                                  {"profileactionPermissionMaskRead", mask(0)},
                                  {"profileactionPermissionMaskWrite", mask(1)}},
                      QJsonObject{{"profileactionSys", WorktimeActionKeys::startStop},
                                  {"profileactionPermissionMaskRead", mask(2)},
                                  {"profileactionPermissionMaskWrite", mask(3)}}};
}

// Searches all widgets of the application, since a popup need not be a child of the test's window.
// A closed popup can stay in that list until it is destroyed, hence the visibility check. Returns
// null when no menu is open, which rightClickMenu() counts as an expected result.
SuperContextMenuPopup* shownMenu() {
    for (QWidget* w : QApplication::allWidgets()) {
        if (auto* menu = qobject_cast<SuperContextMenuPopup*>(w); menu && menu->isVisible())
            return menu;
    }
    return nullptr;
}

// Signed in to tenant 4 on Wednesday 5 November 2025, 10:00, with the
// permission bits a test asks for. The entries come from the devserver's
// record store over the test gateway, which also takes the deletions; the
// required hours (weekdays except Thursday 6 November) and the
// configuration (seven days back) are put into their holders as the
// module's start-up leaves them. On a phone the module's routes are
// registered, so that the tab's pages are pushed on the program's router.
struct Fixture {
    // The order of the members matters: ui is built from life, and destruction runs backwards, so
    // the window and the tab in it go before the store and the session they were built on.
    SessionLife life;
    UiContext ui{life.root, UiContext::Options{true, Brightness::light}};
    devserver::RecordStore store;
    QWidget window;
    QObject context;
    // Owned by the window as its Qt parent; set at the end of the constructor.
    WorktimeEntriesTab* tab = nullptr;
    // Both are assigned in the constructor after sign-in, because the providers are keyed by
    // tenant. The helpers below move the tab through them as the tab's own controls would.
    Watch<SelectedWorktimeEntryDate> date;
    Watch<WorktimeEntryViewMode> mode;

    // Failures here end the program with qFatal(): a QVERIFY would return from the constructor
    // alone, and the test would go on with a half-built fixture. The steps depend on each other:
    // device and clock first, then the user and the stored entries, then the session, the holders,
    // and last the tab that reads them.
    explicit Fixture(const QList<int>& bits = kWrite, DeviceType device = DeviceType::desktop) {
        // The override has to be in place before anything reads the device type; the tab built
        // below then chooses its phone layout. A desktop fixture overrides nothing and registers
        // no routes.
        if (device != DeviceType::desktop) {
            life.scope().overrideWith(deviceTypeProvider,
                                      [device](AppScope&) { return std::make_unique<DeviceType>(device); });
            worktimeRoutes(life.scope());
        }
        // Makes 5 November 2025 "today" for the tab. Set before sign-in, so that the session too
        // is made under this clock and not the machine's.
        life.auth.clock.setNow(day(2025, 11, 5, 10));
        life.auth.server.setActionPermissions(catalogue());
        life.addUser("dora", 21, maskClaims({{kTenant, bits}}));
        // The expected texts in the tests are German, and showMobile() waits for a German label.
        // The one test that changes the language does so after building its fixture.
        life.scope().read(appLocaleProvider).set(AppLanguage::de);
        // The query stream, the command and the seeded records below share the record kind "hour".
        // With differing names the repository would not get the seeded entries, and a deletion
        // would not reach them.
        store.onQueryStream(communicator::WT_QUERY_STREAM_HOUR_DATA, devserver::RecordStore::listOf("hour"));
        store.onCommand(
            communicator::WT_COMMAND_HOUR_DATA,
            devserver::RecordStore::recordCommand("hour", worktime::ProtoHourData::default_instance()));
        // The entries are stored in their wire form and come back through the repository, so the
        // mapping between HourModel and the protobuf message is exercised as in the program.
        store.withRecords([](devserver::Records& records) {
            for (const HourModel& e : serverEntries()) {
                worktime::ProtoHourData proto = WorktimeMapper::hoursToProto(e);
                records.insert(kTenant, "hour", proto);
            }
        });
        store.serve(life.gateway);
        life.seedTokensFor("dora");
        // Everything below is read and written under kTenant, so a session that did not settle or
        // is in another tenant makes the rest meaningless.
        if (!life.settled() || scope().read(activeTenantIdProvider).state() != kTenant)
            qFatal("no session in tenant 4");

        AppScope& s = scope();
        QList<RequiredHoursModel> required;
        // Covers the whole of 2025 because tests go back as far as 8 January. Qt counts Monday as
        // 1, so dayOfWeek() <= 5 is Monday to Friday. The missing Thursday gives the week of 3
        // November four target days, 4 * 8.4 = 33.6 hours, where a full week has 5 * 8.4 = 42.
        for (QDate d(2025, 1, 1); d <= QDate(2025, 12, 31); d = d.addDays(1)) {
            if (d.dayOfWeek() <= 5 && d != QDate(2025, 11, 6))
                required.append({100.0, CalendarInstant(day(d.year(), d.month(), d.day())), 8.4});
        }
        s.read(requiredHoursProvider, kTenant).set(required);
        // The 7 is the number of days back. From 5 November it reaches 29 October, so the entries
        // of 20 and 21 October are locked by age and that of 3 November is not.
        s.read(worktimeConfigProvider, kTenant).set(WorktimeConfigModel{15, 7, 10.0, 50});
        // Empty until the callback has run, which tells "no answer yet" from an answer without
        // data. The callback writes to this local by reference, so the constructor must not go on
        // before it has run.
        std::optional<RepoResult<QList<HourModel>>> loaded;
        s.read(worktimeRepositoryProvider).queryHours(kTenant, &context, [&](auto result) {
            loaded = std::move(result);
        });
        // Two ways to fail: no answer within ten seconds, or an answer that carries no data.
        if (!QTest::qWaitFor([&] { return loaded.has_value(); }, 10000) || !loaded->data())
            qFatal("the entries did not load");
        // The tab reads this holder. It is filled before the tab is built, so the first display
        // already has the entries.
        s.read(hoursProvider, kTenant).set(*loaded->data());

        date = s.watch(selectedWorktimeEntryDateProvider, kTenant);
        mode = s.watch(worktimeEntryViewModeProvider, kTenant);
        if (device != DeviceType::desktop)
            s.read(appRouterProvider); // as the program's frame has it
        tab = new WorktimeEntriesTab(s, &window);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(tab);
        // The desktop width matters to the grid test: the fixed columns take 4 * 80 + 150 = 470
        // pixels, which leaves at most 730 for the project column, well above the 300 it asks for.
        window.resize(device == DeviceType::desktop ? 1200 : 420, 800);
        window.show();
        // Many assertions ask isVisible(), and the double-click test needs the native window, so
        // nothing may start before the window is on screen.
        if (!QTest::qWaitForWindowExposed(&window))
            qFatal("no window");
    }

    AppScope& scope() { return life.scope(); }
    // Gives a snapshot. To see what an action added, take the size before it and pass that to
    // deleteAnswer().
    QList<AppMessage> messages() { return scope().read(appMessageBusProvider).state(); }

    // The selected date moved to the day (by the tab's own moves).
    void goTo(const QDate& target) {
        // Signed and worked out once, since each step changes the state it is read from. From 5
        // November to 20 October it is -16, which gives sixteen calls of previousDay(); for the
        // day already selected it is 0 and nothing moves.
        const qint64 days = AppTime::inAppZone(date->state()).date().daysTo(target);
        for (qint64 i = 0; i < std::abs(days); ++i)
            days > 0 ? date->nextDay() : date->previousDay();
    }
    // Leaves the view mode alone, so it works while the tab is in day view, as it is after
    // construction. A timeout marks the test as failed but returns from this helper only; the
    // calling test carries on.
    void showDay(const QDate& target) {
        goTo(target);
        QTRY_VERIFY_WITH_TIMEOUT(tab->dayGrid() && tab->dayGrid()->isVisible() &&
                                     AppTime::inAppZone(date->state()).date() == target,
                                 5000);
        QCoreApplication::processEvents(); // the queued rebuild of the last move
    }
    // Moves the date first and switches the mode afterwards. It waits until the grid is gone and
    // the first card is visible, so the week has to contain at least one day that gets a card.
    void showWeek(const QDate& target) {
        goTo(target);
        mode->set(WorktimeEntryViewModeType::week);
        QTRY_VERIFY_WITH_TIMEOUT(
            !tab->dayGrid() && !tab->dayCards().isEmpty() && tab->dayCards().first()->isVisible(), 5000);
    }

    // The grid's rows as their texts, keyed by the hours cell.
    QList<QStringList> gridRows() const {
        // Needs the desktop day view: in the week view and on the phone dayGrid() is null. The
        // outer list follows the model's row order, so an index into it is also a model row.
        SuperDataGridModel* model = tab->dayGrid()->gridModel();
        QList<QStringList> rows;
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < model->columnCount(); ++c)
                cells << model->data(model->index(r, c), Qt::DisplayRole).toString();
            rows << cells;
        }
        return rows;
    }
    // Reads the grid afresh, so it also tells whether a row has gone. With equal hours the first
    // row would win; the days the tests look at have no two entries with the same hours. Returns
    // -1 when nothing matches.
    int rowOf(const QString& hours) const {
        const QList<QStringList> rows = gridRows();
        for (int r = 0; r < rows.size(); ++r)
            if (rows[r].first() == hours)
                return r;
        return -1;
    }
    // A right click on a row (none: on the header).
    void rightClick(std::optional<int> row) {
        // Sends a press without a release, so the menu has to open on the press. A given row must
        // exist: the -1 of rowOf() makes an invalid index, which has no cell to click on.
        SuperDataGrid* grid = tab->dayGrid();
        if (!row) {
            QTest::mousePress(grid->horizontalHeader()->viewport(), Qt::RightButton, {},
                              QPoint(grid->columnViewportPosition(0) + 10, 10));
            return;
        }
        // Column 4 is the project, the one that stretches, so its centre lies well inside the row.
        const QRect cell = grid->visualRect(grid->gridModel()->index(*row, 4));
        QTest::mousePress(grid->viewport(), Qt::RightButton, {}, cell.center());
    }
    // The phone's day or week of the date, shown.
    void showMobile(const QDate& target, WorktimeEntryViewModeType view = WorktimeEntryViewModeType::day) {
        // Waits for the navigator's label, which names the selected day or week, so the check
        // holds only once the tab has followed both the date and the mode. The closing
        // processEvents() lets a queued rebuild finish before a test takes pointers to cards.
        goTo(target);
        mode->set(view);
        const QDateTime at = AppTime::dateTime(target.year(), target.month(), target.day());
        const QString label = view == WorktimeEntryViewModeType::day
                                  ? WorktimeDateTexts::dayWithToday(at, AppLocalizations::german())
                                  : WorktimeDateTexts::week(at, AppLocalizations::german());
        QTRY_VERIFY_WITH_TIMEOUT(tab->navigator() && tab->navigator()->isVisible() &&
                                     tab->navigator()->labelText() == label,
                                 5000);
        QCoreApplication::processEvents();
    }
    // Null when the entry is not among the cards shown, which mobileCardButton() uses to see that
    // a deletion took effect. A rebuild replaces the widgets, so look a card up again after moving
    // the date.
    MobileHourEntryCard* card(int id) const {
        for (MobileHourEntryCard* c : tab->entryCards())
            if (c->entry().id == id)
                return c;
        return nullptr;
    }
    AppRouter& router() { return scope().read(appRouterProvider).router(); }
    // The page the router shows on top, made by the module's route.
    std::unique_ptr<QWidget> pageOnTop() {
        // Builds a new, parentless page from the current match and hands it to the caller, who
        // owns it; two calls give two widgets. Needs a phone fixture, which registers the module's
        // routes, and a current route. Null when the current route is not one of the worktime
        // module.
        const RouteMatch match = *router().current();
        for (const ModuleRoutes::Route& r :
             scope().read(moduleRegistryProvider).module(AppTabId::worktime).routes())
            if (r.name == match.route.name)
                return std::unique_ptr<QWidget>(r.page(match, nullptr));
        return nullptr;
    }
    // What a delete request answered since the message count before: "?"
    // for the confirmation question alone, else the notices (none: "").
    QString deleteAnswer(int before) {
        // Looks at the messages from index before onwards: with 2 before and 3 now, it reads the
        // one that was added. A dialog with an unexpected title, or a dialog together with
        // notices, gives a text that no data row expects, so the comparison fails and names the
        // case. It does not wait; callers process events first.
        QStringList notices;
        for (const AppMessage& m : messages().mid(before))
            notices << m.text;
        AppDialog* dialog = openDialog(&window);
        if (dialog && notices.isEmpty())
            return dialog->titleLabel()->text() == QStringLiteral("Löschen bestätigen") ? "?"
                                                                                        : "other dialog";
        return dialog ? QStringLiteral("dialog and notices") : notices.join('|');
    }
    // Filters the requests the gateway recorded. The test for a command comes first, since a query
    // has none to look into. Other writes of hours use the same action, so the operation is what
    // marks a deletion.
    std::vector<RecordedRequest> deletions() const {
        std::vector<RecordedRequest> out;
        for (const RecordedRequest& r : life.gateway.requests())
            if (r.command && r.action() == communicator::WT_COMMAND_HOUR_DATA &&
                r.command->operation() == communicator::CRUD_DELETE)
                out.push_back(r);
        return out;
    }
};

} // namespace

// QtTest runs the private slots as tests, and a slot named like another with _data appended fills
// that one's table. A new test has to be declared in this section to run at all.
class TestWorktimeEntriesTab : public QObject {
    Q_OBJECT

private slots:
    void dayGridShowsTheDaysEntries();
    void rightClickMenu_data();
    void rightClickMenu();
    void deletionIsConfirmedFirst();
    void doubleClickOpensTheEntry_data();
    void doubleClickOpensTheEntry();
    void weekShowsDaysWithRequiredHours();
    void weekTileDeleteIcon_data();
    void weekTileDeleteIcon();
    void header_data();
    void header();
    void navigators_data();
    void navigators();
    void navigatorArrowsCallTheirHandlers();

    void mobileDayShowsEntryCards();
    void mobileTimeLine_data();
    void mobileTimeLine();
    // Desktop tiles and phone cards share one table, so both layouts have to answer a delete
    // request on the same entry in the same way.
    void mobileCardButton_data() { weekTileDeleteIcon_data(); }
    void mobileCardButton();
    void mobileLongPressOpensTheEntry();
    void mobileFloatingButtons_data();
    void mobileFloatingButtons();
    void mobileWeekSections();
};

void TestWorktimeEntriesTab::dayGridShowsTheDaysEntries() {
    Fixture f;
    // No showDay() here: the tab has to open on today's grid by itself.
    QTRY_VERIFY_WITH_TIMEOUT(f.tab->dayGrid() && f.tab->dayGrid()->isVisible(), 5000);
    SuperDataGrid* grid = f.tab->dayGrid();
    QList<GridColumn> columns = grid->gridModel()->columns();
    QStringList headers;
    QList<int> widths;
    for (int c = 0; c < columns.size(); ++c) {
        headers << columns[c].header;
        // The stretching column is noted as -1, because its width depends on the window; it gets a
        // lower bound of its own below.
        widths << (columns[c].sizing == GridColumnSizing::fixed ? grid->columnWidth(c) : -1);
    }
    QCOMPARE(headers, (QStringList{"Stunden", "Von", "Bis", "Pause", "Projekt", "Kommentar"}));
    QCOMPARE(widths, (QList<int>{80, 80, 80, 80, -1, 150}));
    QVERIFY(grid->columnWidth(4) > 300); // the project takes what is left

    // Every entry of today, ordered by start; a time of 00:00 and a missing
    // one both show "-".
    QList<QStringList> rows = f.gridRows();
    // Sorted by text for the comparison alone, so the list below does not mirror the grid's order.
    // That order is checked afterwards by its last row.
    std::sort(rows.begin(), rows.end());
    QCOMPARE(rows, (QList<QStringList>{
                       {"01:00", "16:00", "17:00", "-", "Pfarrei / Besuch", ""},
                       {"01:30", "-", "-", "-", "Pfarrei / Post", ""},
                       {"02:00", "-", "02:00", "-", "Pfarrei / Besuch", ""},
                       {"08:05", "07:00", "15:35", "00:30", "Pfarrei / Besuch", "Sitzung"},
                   }));
    QCOMPARE(f.gridRows().last().first(), QStringLiteral("01:00")); // 16:00 is the latest start

    // The headers follow the language.
    f.scope().read(appLocaleProvider).set(AppLanguage::fr);
    // The grid is fetched again instead of using the pointer from above, since the language change
    // may replace it.
    QTRY_VERIFY(f.tab->dayGrid() && f.tab->dayGrid()->isVisible() &&
                f.tab->dayGrid()->gridModel()->columns().first().header == "Heures");
    keepScreenshot(f.window.grab().toImage(), QStringLiteral("worktime-entries-day-fr.png"));
}

void TestWorktimeEntriesTab::rightClickMenu_data() {
    QTest::addColumn<QList<int>>("bits");
    QTest::addColumn<QDate>("shown");
    // The row by its hours; empty: the header.
    QTest::addColumn<QString>("row");
    // The entries of the menu with "+" when enabled; none: no menu.
    QTest::addColumn<QStringList>("menu");

    const QDate today(2025, 11, 5);
    QTest::newRow("editable") << kWrite << today << "08:05" << QStringList{"Bearbeiten+", "Löschen+"};
    QTest::newRow("hours only") << kWrite << today << "01:30" << QStringList{"Bearbeiten+", "Löschen+"};
    // Without the write bit the menu still opens and "Bearbeiten" stays enabled; just "Löschen" is
    // switched off.
    QTest::newRow("read only") << kReadOnly << today << "08:05" << QStringList{"Bearbeiten+", "Löschen"};
    // Approval takes away the whole menu, not single entries of it, even for a user with all bits.
    QTest::newRow("approved") << kWrite << today << "01:00" << QStringList{};
    // This day is inside the window, so approval is the sole reason for the missing menu. The next
    // row is the reverse case: not approved, but too old.
    QTest::newRow("approved in the window") << kWrite << QDate(2025, 11, 3) << "04:00" << QStringList{};
    QTest::newRow("too old") << kWrite << QDate(2025, 10, 20) << "04:00" << QStringList{};
    QTest::newRow("header") << kWrite << today << "" << QStringList{};
}

void TestWorktimeEntriesTab::rightClickMenu() {
    QFETCH(QList<int>, bits);
    QFETCH(QDate, shown);
    QFETCH(QString, row);
    QFETCH(QStringList, menu);

    Fixture f(bits);
    f.showDay(shown);
    if (row.isEmpty()) {
        f.rightClick(std::nullopt);
    } else {
        QVERIFY(f.rowOf(row) >= 0);
        f.rightClick(f.rowOf(row));
    }
    QCoreApplication::processEvents();
    // No popup leaves the list empty, so the comparison at the end covers both the content of a
    // menu and its absence.
    SuperContextMenuPopup* popup = shownMenu();
    QStringList entries;
    if (popup) {
        for (SuperContextMenuEntry* e : popup->entries())
            entries << e->look().label + (e->isEnabled() ? "+" : "");
        QCOMPARE(popup->panelGeometry().width(), 220);
        // Closed before the entries are compared, because a failing QCOMPARE returns at once and
        // would leave the popup open.
        popup->close();
    }
    QCOMPARE(entries, menu);
}

// A double click on a row opens the entry's edit dialog, as the menu's
// "Bearbeiten" does; a locked entry opens too and shows read-only.
void TestWorktimeEntriesTab::doubleClickOpensTheEntry_data() {
    QTest::addColumn<QString>("row");
    QTest::newRow("editable") << "08:05";
    // Deleting this row is not offered in a menu, yet the double click has to open it.
    QTest::newRow("approved") << "01:00";
}

void TestWorktimeEntriesTab::doubleClickOpensTheEntry() {
    QFETCH(QString, row);
    Fixture f;
    f.showDay(QDate(2025, 11, 5));
    QVERIFY(f.rowOf(row) >= 0);
    SuperDataGrid* grid = f.tab->dayGrid();
    const QRect cell = grid->visualRect(grid->gridModel()->index(f.rowOf(row), 4));
    // Press, release, press and release, as the window gets them.
    QWidget* window = grid->window();
    // Sent to the native window and not to the grid, so Qt finds the receiving widget itself. The
    // position therefore has to be mapped from the viewport to the window.
    QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {},
                       grid->viewport()->mapTo(window, cell.center()));
    AppDialog* dialog = nullptr;
    // The macro evaluates its expression again and again until it holds, so the assignment inside
    // it looks for the dialog each time.
    QTRY_VERIFY((dialog = openDialog(&f.window)) != nullptr);
    QCOMPARE(dialog->titleLabel()->text(), QStringLiteral("Stundeneintrag ändern (5.11.2025)"));
    dialog->reject();
}

void TestWorktimeEntriesTab::deletionIsConfirmedFirst() {
    Fixture f;
    f.showDay(QDate(2025, 11, 5));
    const auto askToDelete = [&f] {
        f.rightClick(f.rowOf("08:05"));
        SuperContextMenuPopup* popup = nullptr;
        QTRY_VERIFY((popup = shownMenu()) != nullptr);
        // The second entry is "Löschen", after "Bearbeiten", in the order rightClickMenu() checks.
        popup->entries().at(1)->click();
        AppDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog(&f.window)) != nullptr);
        QCOMPARE(dialog->titleLabel()->text(), QStringLiteral("Löschen bestätigen"));
    };

    // Cancelled: nothing is sent, the row stays.
    askToDelete();
    // The macros inside the lambda return from the lambda only. Without this check the test would
    // go on and use a dialog that may not be there.
    if (QTest::currentTestFailed())
        return;
    // The first action of the dialog cancels and the last one confirms.
    openDialog(&f.window)->actions().first()->click();
    QTRY_VERIFY(!openDialog(&f.window));
    QCoreApplication::processEvents();
    // Asked after the dialog is gone and the pending events have run, so that a request triggered
    // by the closing would have been recorded.
    QVERIFY(f.deletions().empty());
    QVERIFY(f.rowOf("08:05") >= 0);

    // Confirmed: the entry's deletion goes out and its row goes.
    askToDelete();
    if (QTest::currentTestFailed())
        return;
    openDialog(&f.window)->actions().last()->click();
    QTRY_VERIFY_WITH_TIMEOUT(f.deletions().size() == 1, 5000);
    worktime::ProtoHourData sent;
    // The command carries its payload as a packed message. UnpackTo() fails when it is of another
    // type, so this also checks what kind of data was sent.
    QVERIFY(f.deletions().front().command->data().UnpackTo(&sent));
    QCOMPARE(sent.id(), kVisit);
    // The row goes only after the answer has come back, hence the wait. Three of today's four
    // entries remain.
    QTRY_VERIFY_WITH_TIMEOUT(f.tab->dayGrid() && f.rowOf("08:05") < 0, 5000);
    QCOMPARE(f.gridRows().size(), 3);
}

void TestWorktimeEntriesTab::weekShowsDaysWithRequiredHours() {
    Fixture f;
    f.showWeek(QDate(2025, 11, 5));
    QStringList heads;
    QList<int> tileCounts;
    for (WeekDayCard* card : f.tab->dayCards()) {
        heads << card->titleText() + " " + card->dateText() + " " + card->totalText();
        tileCounts << card->tiles().size();
        // The cards keep a fixed width, whether a day has four entries or none.
        QCOMPARE(card->width(), 240);
    }
    // No Thursday (no required hours), no weekend; Friday without entries.
    QCOMPARE(heads,
             (QStringList{"Mo. 3.11. 04:00", "Di. 4.11. 03:00", "Heute 5.11. 12:35", "Fr. 7.11. 00:00"}));
    // Wednesday's 12:35 above is 8:05 + 1:30 + 2:00 + 1:00, over its four tiles. Friday keeps a
    // card with no tiles, because required hours decide which days appear, not entries.
    QCOMPARE(tileCounts, (QList<int>{1, 1, 4, 0}));

    // The tiles show "-" for a missing time and 00:00 as it is.
    QStringList texts;
    for (WeekEntryTile* tile : f.tab->dayCards().at(2)->tiles())
        texts << tile->summaryTexts().join(" | ");
    // Sorted so that the comparison does not depend on the order of the tiles; the comment adds a
    // part to the visit's text alone.
    std::sort(texts.begin(), texts.end());
    QCOMPARE(texts, (QStringList{
                        "01:00 | 16:00 - 17:00 | Pause: 00:00 | Pfarrei / Besuch",
                        "01:30 | - - - | Pause: - | Pfarrei / Post",
                        "02:00 | 00:00 - 02:00 | Pause: 00:00 | Pfarrei / Besuch",
                        "08:05 | 07:00 - 15:35 | Pause: 00:30 | „Sitzung“ | Pfarrei / Besuch",
                    }));

    // The week's header: its total against Monday to Friday's target.
    TimerMonitorCard* card = f.tab->monitorCard();
    QVERIFY(card);
    // 4:00 + 3:00 + 12:35 makes 19:35 for the week, approved entries included. The target is four
    // days, as Thursday has none: 33.6 hours.
    QCOMPARE(card->worked(), AppTime::doubleHoursToDuration(4 + 3 + 8 + 5.0 / 60 + 1.5 + 2 + 1));
    QCOMPARE(card->target(), AppTime::doubleHoursToDuration(4 * 8.4));
    keepScreenshot(f.window.grab().toImage(), QStringLiteral("worktime-entries-week.png"));

    // The add button opens a new entry on its day.
    f.tab->dayCards().at(3)->addButton()->click();
    AppDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = openDialog(&f.window)) != nullptr);
    QCOMPARE(dialog->titleLabel()->text(), QStringLiteral("Stundeneintrag hinzufügen 7.11.2025"));
    dialog->reject();
}

void TestWorktimeEntriesTab::weekTileDeleteIcon_data() {
    QTest::addColumn<QList<int>>("bits");
    QTest::addColumn<QDate>("week");
    QTest::addColumn<int>("entry");
    // The notice; "?" for the confirmation question, "" for nothing.
    QTest::addColumn<QString>("answer");

    const QString old = "Das Datum liegt zu weit in der Vergangenheit, um Einträge zu löschen.";
    // The entry of the next row is approved as well and still expects this notice, so the age is
    // checked before the approval.
    QTest::newRow("old") << kWrite << QDate(2025, 10, 20) << int(kOld) << old;
    QTest::newRow("old and approved") << kWrite << QDate(2025, 10, 20) << int(kOldApproved) << old;
    QTest::newRow("approved") << kWrite << QDate(2025, 11, 3) << int(kApprovedMonday)
                              << "Einträge können nicht gelöscht werden, wenn sie genehmigt sind.";
    QTest::newRow("editable") << kWrite << QDate(2025, 11, 3) << int(kTuesday) << "?";
    // Without the write bit the click has no effect: neither a question nor a notice.
    QTest::newRow("read only") << kReadOnly << QDate(2025, 11, 3) << int(kTuesday) << "";
}

void TestWorktimeEntriesTab::weekTileDeleteIcon() {
    QFETCH(QList<int>, bits);
    QFETCH(QDate, week);
    QFETCH(int, entry);
    QFETCH(QString, answer);

    Fixture f(bits);
    f.showWeek(week);
    WeekEntryTile* tile = nullptr;
    // The table names just a week, so the tile is looked for on all its days.
    for (WeekDayCard* card : f.tab->dayCards())
        for (WeekEntryTile* t : card->tiles())
            if (t->entry().id == entry)
                tile = t;
    QVERIFY(tile);
    QVERIFY(!tile->deleteIcon()->isVisible());
    // The pointer enters the tile.
    const QPointF inside = tile->rect().center();
    // Built by hand with its local, window and screen positions, so the test does not depend on
    // where the real pointer is. sendEvent() delivers it before returning, which is why it can
    // live on the stack.
    QEnterEvent enter(inside, tile->mapTo(tile->window(), inside), tile->mapToGlobal(inside));
    QApplication::sendEvent(tile, &enter);
    QVERIFY(tile->deleteIcon()->isVisible());
    // Taken right before the click, so that earlier messages do not count as its answer.
    const int before = int(f.messages().size());
    QTest::mouseClick(tile->deleteIcon(), Qt::LeftButton);
    QCoreApplication::processEvents();
    QCOMPARE(f.deleteAnswer(before), answer);
    // Holds for the "editable" row too, as its question is left unanswered here.
    QVERIFY(f.deletions().empty());
}

void TestWorktimeEntriesTab::header_data() {
    QTest::addColumn<QList<int>>("bits");
    QTest::addColumn<QDate>("shown");
    QTest::addColumn<bool>("week");
    // "live", or the ring card's caption.
    QTest::addColumn<QString>("expected");
    QTest::addColumn<double>("target");

    const QDate today(2025, 11, 5);
    // The read bit is enough for the live header. The target of the "live" rows is not looked at,
    // since the test returns before that comparison.
    QTest::newRow("today, start/stop read") << kReadOnly << today << false << "live" << 0.0;
    QTest::newRow("today, start/stop write") << kWrite << today << false << "live" << 0.0;
    QTest::newRow("today, start/stop none") << QList<int>{0, 1} << today << false << "Arbeitszeit" << 8.4;
    // With all bits granted, another day than today still gets the ring card; the live header
    // belongs to today's day view.
    QTest::newRow("another day") << kWrite << QDate(2025, 11, 4) << false << "Arbeitszeit" << 8.4;
    // A day without required hours has a target of zero, and the card is shown all the same.
    QTest::newRow("a day without target") << kWrite << QDate(2025, 11, 6) << false << "Arbeitszeit" << 0.0;
    QTest::newRow("this week") << kWrite << today << true << "KW 44" << 4 * 8.4;
    QTest::newRow("first week") << kWrite << QDate(2025, 1, 8) << true << "KW 1" << 5 * 8.4;
}

void TestWorktimeEntriesTab::header() {
    QFETCH(QList<int>, bits);
    QFETCH(QDate, shown);
    QFETCH(bool, week);
    QFETCH(QString, expected);
    QFETCH(double, target);

    Fixture f(bits);
    week ? f.showWeek(shown) : f.showDay(shown);
    // The live content and the ring card exclude each other, so each branch also checks that the
    // other one is absent.
    if (expected == "live") {
        QTRY_VERIFY(f.tab->liveContent());
        QVERIFY(!f.tab->monitorCard());
        return;
    }
    QTRY_VERIFY(f.tab->monitorCard());
    QVERIFY(!f.tab->liveContent());
    QStringList labels;
    // The caption is looked for among all labels of the card, and a failure prints the texts that
    // were found.
    for (QLabel* l : f.tab->monitorCard()->findChildren<QLabel*>())
        labels << l->text();
    QVERIFY2(labels.contains(expected), qPrintable(labels.join(", ")));
    QCOMPARE(f.tab->monitorCard()->target(), AppTime::doubleHoursToDuration(target));
}

void TestWorktimeEntriesTab::navigators_data() {
    QTest::addColumn<AppLanguage>("language");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<QString>("expected");

    // At 15:00, while the test's clock stands at 18:00 of the same date: "today" has to be decided
    // by the date and not by the instant.
    const QDateTime today = day(2026, 12, 13, 15);
    const QDateTime other = day(2026, 12, 14);
    const struct {
        AppLanguage language;
        const char* name;
        const char* today;
        const char* other;
        const char* week;
    } rows[] = {
        {AppLanguage::de, "de", "Heute, 13.12.2026", "Montag, 14. Dezember 2026", "Woche"},
        {AppLanguage::en, "en", "Today, 12/13/2026", "Monday, December 14, 2026", "Week"},
        {AppLanguage::fr, "fr", "Aujourd'hui, 13/12/2026", "lundi 14 décembre 2026", "Semaine"},
        {AppLanguage::it, "it", "Oggi, 13/12/2026", "lunedì 14 dicembre 2026", "Settimana"},
    };
    for (const auto& r : rows) {
        const QString week = QString::fromUtf8(r.week);
        QTest::addRow("%s today", r.name) << r.language << "day" << today << QString::fromUtf8(r.today);
        QTest::addRow("%s other day", r.name) << r.language << "day" << other << QString::fromUtf8(r.other);
        QTest::addRow("%s week", r.name)
            << r.language << "week" << day(2025, 12, 10) << week + " 08.12 - 14.12.2025";
        // The first date is shown without a year and the last with its own, so a week across new
        // year shows 2026 although the given date lies in 2025.
        QTest::addRow("%s week over new year", r.name)
            << r.language << "week" << day(2025, 12, 31) << week + " 29.12 - 04.01.2026";
        // Weeks run from Monday to Sunday, so Sunday the 14th belongs to the week of the 8th. The
        // late hour would expose a shift into the next day.
        QTest::addRow("%s sunday", r.name)
            << r.language << "week" << day(2025, 12, 14, 23) << week + " 08.12 - 14.12.2025";
        // One hour more would already be 2027.
        QTest::addRow("%s year", r.name) << r.language << "year" << day(2026, 12, 31, 23) << "2026";
    }
    // Midnight, the first moment of the day, counts as today as well.
    QTest::newRow("de sunday of today")
        << AppLanguage::de << "day" << day(2026, 12, 13) << "Heute, 13.12.2026";
}

void TestWorktimeEntriesTab::navigators() {
    QFETCH(AppLanguage, language);
    QFETCH(QString, kind);
    QFETCH(QDateTime, date);
    QFETCH(QString, expected);

    UiTestContext context;
    context.scopes.scope().read(appLocaleProvider).set(language);
    // Sunday 13 December 2026, 18:00 (the machine's clock is not asked).
    ManualClock clock(day(2026, 12, 13, 18));
    QWidget window;
    // Declared after the window, which is its parent, so it is destroyed first and leaves the
    // parent's list of children. In the reverse order both would delete it.
    std::unique_ptr<DateNavigatorBase> navigator;
    if (kind == "day")
        navigator =
            std::make_unique<DayDateNavigatorWidget>(date, nullptr, nullptr, nullptr, &window, &clock);
    else if (kind == "week")
        navigator = std::make_unique<WeekDateNavigatorWidget>(date, nullptr, nullptr, nullptr, &window);
    else
        navigator = std::make_unique<YearDateNavigatorWidget>(date, nullptr, nullptr, &window);
    QCOMPARE(navigator->labelText(), expected);
}

void TestWorktimeEntriesTab::navigatorArrowsCallTheirHandlers() {
    UiTestContext context;
    QStringList calls;
    // Makes a handler that notes its name. The name is kept as a pointer, which works because the
    // callers pass string literals.
    const auto call = [&calls](const char* name) { return [&calls, name] { calls << name; }; };
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // The three navigators are made without a parent; adding them to the layout below gives them
    // to the window, which then deletes them.
    auto* days =
        new DayDateNavigatorWidget(day(2026, 12, 1), call("previous day"), call("next day"), call("today"));
    auto* weeks = new WeekDateNavigatorWidget(day(2026, 12, 1), call("previous week"), call("next week"),
                                              call("this week"));
    auto* years = new YearDateNavigatorWidget(day(2026, 12, 1), call("previous year"), call("next year"));
    for (DateNavigatorBase* n :
         {static_cast<DateNavigatorBase*>(days), static_cast<DateNavigatorBase*>(weeks),
          static_cast<DateNavigatorBase*>(years)})
        layout->addWidget(n);
    window.resize(500, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (DateNavigatorBase* n :
         {static_cast<DateNavigatorBase*>(days), static_cast<DateNavigatorBase*>(weeks),
          static_cast<DateNavigatorBase*>(years)}) {
        QTest::mouseClick(n->previousButton(), Qt::LeftButton);
        QTest::mouseClick(n->nextButton(), Qt::LeftButton);
        // A double click also contains an ordinary first click, so the single "today" and "this
        // week" in the list show that the handler ran once and not for both.
        QTest::mouseDClick(n->middle(), Qt::LeftButton);
    }
    // The year's label does not react.
    QCOMPARE(calls, (QStringList{"previous day", "next day", "today", "previous week", "next week",
                                 "this week", "previous year", "next year"}));
    keepScreenshot(window.grab().toImage(), QStringLiteral("worktime-date-navigators.png"));
}

void TestWorktimeEntriesTab::mobileDayShowsEntryCards() {
    Fixture f(kWrite, DeviceType::mobile);
    f.showMobile(QDate(2025, 11, 5));
    // Neither the grid nor the desktop header exists on the phone.
    QVERIFY(!f.tab->dayGrid());
    QVERIFY(!f.tab->header());
    // The toggle: two buttons of at least 120 x 40, the day's checked.
    EntriesViewToggle* toggle = f.tab->viewToggle();
    QVERIFY(toggle && toggle->isVisible());
    for (QPushButton* b : {toggle->dayButton(), toggle->weekButton()}) {
        // Waits, because the width is right only after the layout has run; the height is then
        // settled too.
        QTRY_VERIFY2(b->width() >= EntriesViewToggle::kMinWidth, qPrintable(QString::number(b->width())));
        QVERIFY(b->height() >= EntriesViewToggle::kMinHeight);
    }
    QCOMPARE(toggle->dayButton()->text(), QStringLiteral("Tag"));
    QVERIFY(toggle->dayButton()->isChecked());
    QVERIFY(!toggle->weekButton()->isChecked());

    QList<int> ids;
    for (MobileHourEntryCard* c : f.tab->entryCards())
        ids << c->entry().id;
    // Ordered by start, with the missing time first: none, 00:00, 07:00, 16:00.
    QCOMPARE(ids, (QList<int>{kPost, kNight, kVisit, kApprovedToday}));
    QCOMPARE(f.card(kVisit)->texts(), (QStringList{"Dauer: 08:05", "Von: 07:00 - 15:35  Pause: 00:30",
                                                   "Kommentar: Sitzung", "Pfarrei - Besuch"}));
    // Booked as hours only: no times.
    QCOMPARE(f.card(kPost)->texts(), (QStringList{"Dauer: 01:30", "Pfarrei - Post"}));
    QVERIFY(!f.tab->noHoursText());
    QTRY_VERIFY(f.card(kVisit)->isVisible() && f.card(kVisit)->height() > 0);
    keepScreenshot(f.window.grab().toImage(), QStringLiteral("worktime-entries-mobile-day.png"));

    // Thursday has required hours but no entries.
    f.showMobile(QDate(2025, 11, 6));
    QVERIFY(f.tab->entryCards().isEmpty());
    QVERIFY(f.tab->noHoursText() && f.tab->noHoursText()->isVisible());
    QCOMPARE(qobject_cast<QLabel*>(f.tab->noHoursText())->text(),
             QStringLiteral("Für diesen Tag wurden noch keine Stunden eingetragen"));

    // "Woche" switches the data side's view mode.
    QTest::mouseClick(f.tab->viewToggle()->weekButton(), Qt::LeftButton);
    // The mode changes with the click itself, while the sections follow with the tab's rebuild and
    // are waited for.
    QCOMPARE(f.mode->state(), WorktimeEntryViewModeType::week);
    QTRY_VERIFY(!f.tab->daySections().isEmpty());
    QVERIFY(f.tab->viewToggle()->weekButton()->isChecked());
}

void TestWorktimeEntriesTab::mobileTimeLine_data() {
    QTest::addColumn<HourModel>("entry");
    QTest::addColumn<QString>("line");
    const QDateTime today = day(2025, 11, 5);
    QTest::newRow("hours only") << entry(1, today, 1.0) << "";
    // Start and end both at midnight count as no times, just like an entry booked as hours only,
    // so no line is made.
    QTest::newRow("midnight to midnight") << entry(1, today, 1.0, at(0), at(0), at(0)) << "";
    // One known time is enough for the line; the missing ones appear as "-".
    QTest::newRow("start only") << entry(1, today, 1.0, at(9)) << "Von: 09:00 - -  Pause: -";
    QTest::newRow("end only") << entry(1, today, 1.0, std::nullopt, at(17)) << "Von: - - 17:00  Pause: -";
    // Midnight as a start is a real time as long as the end differs, and so it is shown.
    QTest::newRow("from midnight") << entry(1, today, 2.0, at(0), at(2), at(0))
                                   << "Von: 00:00 - 02:00  Pause: 00:00";
}

void TestWorktimeEntriesTab::mobileTimeLine() {
    QFETCH(HourModel, entry);
    QFETCH(QString, line);
    // The text is made by a static function, so neither a tab nor a session is needed.
    QCOMPARE(MobileHourEntryCard::timeLine(entry, AppLocalizations::german()), line);
}

void TestWorktimeEntriesTab::mobileCardButton() {
    QFETCH(QList<int>, bits);
    QFETCH(QDate, week);
    QFETCH(int, entry);
    QFETCH(QString, answer);

    Fixture f(bits, DeviceType::mobile);
    // The entry's own day of the week.
    QDate shown = week;
    // The shared table gives a day of the week in question, while the phone's day view needs the
    // exact one: kTuesday comes with 3 November and is shown on the 4th, kOldApproved comes with
    // 20 October and is shown on the 21st.
    for (const HourModel& e : serverEntries())
        if (e.id == entry)
            shown = AppTime::inAppZone(e.date.dateTime()).date();
    f.showMobile(shown);
    MobileHourEntryCard* card = f.card(entry);
    QVERIFY(card);
    // Locked means too old or approved, the rows that expect a notice. The read-only row expects
    // "" and its card is not locked: a missing permission is not the same as a lock.
    QCOMPARE(card->isLocked(), answer != "?" && !answer.isEmpty());
    const int before = int(f.messages().size());
    QTest::mouseClick(card->actionButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    QCOMPARE(f.deleteAnswer(before), answer);
    // Goes further than the desktop test with the same table: the question is confirmed, the
    // request awaited, and the card has to vanish.
    if (answer == "?") {
        openDialog(&f.window)->actions().last()->click();
        QTRY_COMPARE_WITH_TIMEOUT(int(f.deletions().size()), 1, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!f.card(entry), 5000);
        return;
    }
    QVERIFY(f.deletions().empty());
}

void TestWorktimeEntriesTab::mobileLongPressOpensTheEntry() {
    Fixture f(kWrite, DeviceType::mobile);
    f.showMobile(QDate(2025, 10, 20));
    MobileHourEntryCard* card = f.card(kOld);
    // This entry is not approved, so it is locked by its age alone.
    QVERIFY(card && card->isLocked());
    const int depth = f.router().depth();
    // The button stays down until the page is pushed; a release sent earlier would end the press
    // before it counts as long.
    QTest::mousePress(card, Qt::LeftButton, {}, QPoint(20, card->height() - 10));
    QTRY_COMPARE_WITH_TIMEOUT(f.router().depth(), depth + 1, 5000);
    QTest::mouseRelease(card, Qt::LeftButton, {}, QPoint(20, card->height() - 10));
    QCOMPARE(f.router().current()->route.name, QString::fromLatin1(WorktimePages::kInputRoute));

    std::unique_ptr<QWidget> made = f.pageOnTop();
    auto* page = qobject_cast<WorktimeInputPage*>(made.get());
    QVERIFY(page);
    QCOMPARE(page->title(), QStringLiteral("Montag, 20. Oktober 2025"));
    // The page gets its tenant, entry and date from the route, so these comparisons check what the
    // long press handed over.
    QCOMPARE(page->tenantId(), kTenant);
    QCOMPARE(page->hourDataId(), int(kOld));
    QCOMPARE(AppTime::inAppZone(page->date()).date(), QDate(2025, 10, 20));
    page->resize(420, 800);
    page->show();
    // Outside the booking window: read-only, without the save button
    // (which an entry of today has).
    const auto loaded = [](WorktimeInputPage* p) {
        return p->content()->projectSelector() || !p->content()->noticeText().isEmpty();
    };
    QTRY_VERIFY_WITH_TIMEOUT(loaded(page), 5000);
    // An absent button and a hidden one both count.
    QVERIFY(!page->content()->saveButton() || !page->content()->saveButton()->isVisible());
    // Back pops the page without an answer of a save.
    QTest::mouseClick(page->backButton(), Qt::LeftButton);
    QCOMPARE(f.router().depth(), depth);
    made.reset();

    // The counter-check: an editable entry on the same kind of page does show the save button, so
    // its absence above comes from the lock.
    WorktimeInputPage today(f.scope(), QStringLiteral("Heute"), kTenant, kVisit, day(2025, 11, 5), {});
    today.resize(420, 800);
    today.show();
    QTRY_VERIFY_WITH_TIMEOUT(
        loaded(&today) && today.content()->saveButton() && today.content()->saveButton()->isVisible(), 5000);
}

void TestWorktimeEntriesTab::mobileFloatingButtons_data() {
    QTest::addColumn<QList<int>>("bits");
    // The timer button: "none" absent, else enabled or not.
    QTest::addColumn<QString>("timer");
    QTest::newRow("write") << kWrite << "enabled";
    QTest::newRow("read") << kTimerReadOnly << "disabled";
    QTest::newRow("none") << kNoTimer << "none";
}

void TestWorktimeEntriesTab::mobileFloatingButtons() {
    QFETCH(QList<int>, bits);
    QFETCH(QString, timer);

    Fixture f(bits, DeviceType::mobile);
    // Thursday has no required hours: a new entry goes on the selected day.
    f.showMobile(QDate(2025, 11, 6));
    MobileFloatingActionButton* add = f.tab->addHourButton();
    QVERIFY(add && add->isVisible());
    QCOMPARE(add->objectName(), QStringLiteral("fab_add_hour"));
    QCOMPARE(add->toolTip(), QStringLiteral("Stundeneintrag hinzufügen"));
    MobileFloatingActionButton* clock = f.tab->timerButton();
    if (timer == "none") {
        QVERIFY(!clock);
        // Searches the window by object name as well, so that a button the tab does not report
        // would still be found.
        QVERIFY(f.window.findChildren<MobileFloatingActionButton*>(QStringLiteral("fab_tracking")).isEmpty());
    } else {
        QVERIFY(clock && clock->isVisible());
        QCOMPARE(clock->objectName(), QStringLiteral("fab_tracking"));
        QCOMPARE(clock->isEnabled(), timer == "enabled");
        // The timer below the add button.
        QVERIFY(clock->geometry().top() > add->geometry().bottom());
    }

    QTest::mouseClick(add, Qt::LeftButton);
    QTRY_COMPARE(f.router().current()->route.name, QString::fromLatin1(WorktimePages::kInputRoute));
    std::unique_ptr<QWidget> made = f.pageOnTop();
    auto* page = qobject_cast<WorktimeInputPage*>(made.get());
    QVERIFY(page);
    // 0 stands for a new entry, where an existing one has its id.
    QCOMPARE(page->hourDataId(), 0);
    QCOMPARE(page->title(), QStringLiteral("Donnerstag, 6. November 2025"));
    // Back to the tab's route, so that the timer button below starts from the same place as the
    // add button.
    f.router().pop();

    if (timer == "enabled") {
        QTest::mouseClick(clock, Qt::LeftButton);
        QTRY_COMPARE(f.router().current()->route.name, QString::fromLatin1(WorktimePages::kLiveRoute));
        std::unique_ptr<QWidget> live = f.pageOnTop();
        QVERIFY(qobject_cast<WorkingInputLivePage*>(live.get()));
    }
}

void TestWorktimeEntriesTab::mobileWeekSections() {
    Fixture f(kWrite, DeviceType::mobile);
    f.showMobile(QDate(2025, 11, 5), WorktimeEntryViewModeType::week);
    QVERIFY(f.tab->viewToggle()->weekButton()->isChecked());
    // Only the days with required hours, all closed.
    QStringList sections;
    for (MobileWeekDaySection* s : f.tab->daySections()) {
        sections << s->labelText() + " " + s->totalText();
        // Closed sections still show their total, which comes from the entries and not from the
        // cards in the body.
        QVERIFY(!s->isExpanded());
        QVERIFY(!s->body()->isVisible());
    }
    QCOMPARE(sections, (QStringList{"Montag, 3. November 2025 04:00", "Dienstag, 4. November 2025 03:00",
                                    "Heute, 5.11.2025 12:35", "Freitag, 7. November 2025 00:00"}));
    keepScreenshot(f.window.grab().toImage(), QStringLiteral("worktime-entries-mobile-week.png"));

    // Friday opens on the no-hours text; Tuesday on its entry.
    MobileWeekDaySection* friday = f.tab->daySections().last();
    QTest::mouseClick(friday->titleRow(), Qt::LeftButton, {}, QPoint(friday->titleRow()->width() / 2, 10));
    QVERIFY(friday->isExpanded());
    QTRY_VERIFY(friday->body()->isVisible());
    // For a day without entries the body is the text label itself, not a container of cards.
    QCOMPARE(qobject_cast<QLabel*>(friday->body())->text(),
             QStringLiteral("Für diesen Tag wurden noch keine Stunden eingetragen"));
    MobileWeekDaySection* tuesday = f.tab->daySections().at(1);
    // Opened by the setter, as the click on the title row has been checked with Friday.
    tuesday->setExpanded(true);
    QList<int> tuesdayIds;
    for (MobileHourEntryCard* c : tuesday->body()->findChildren<MobileHourEntryCard*>())
        tuesdayIds << c->entry().id;
    QCOMPARE(tuesdayIds, QList<int>{kTuesday});

    // The add button opens a new entry for its day.
    QTest::mouseClick(tuesday->addButton(), Qt::LeftButton);
    QTRY_COMPARE(f.router().current()->route.name, QString::fromLatin1(WorktimePages::kInputRoute));
    std::unique_ptr<QWidget> made = f.pageOnTop();
    auto* page = qobject_cast<WorktimeInputPage*>(made.get());
    QVERIFY(page);
    QCOMPARE(page->hourDataId(), 0);
    QCOMPARE(page->title(), QStringLiteral("Dienstag, 4. November 2025"));
    QCOMPARE(AppTime::inAppZone(page->date()).date(), QDate(2025, 11, 4));

    // The opened days stay open when the list is made again.
    f.date->nextWeek();
    f.date->previousWeek();
    QTRY_VERIFY(f.tab->daySections().size() == 4 && f.tab->daySections().at(1) != tuesday);
    QCoreApplication::processEvents();
    QVERIFY(f.tab->daySections().at(1)->isExpanded());
    // Monday was not opened and stays closed, so the open state is kept for each day and not for
    // the whole list.
    QVERIFY(!f.tab->daySections().at(0)->isExpanded());
}

// The class carries Q_OBJECT inside a .cpp file, so its generated .moc has to be included at the
// end. That include stands outside the namespace, because the generated code names the class with
// its namespace.
ORV_TEST_MAIN(TestWorktimeEntriesTab)

} // namespace tst_worktime_entries_tab

#include "tst_worktime_entries_tab.moc"
