// The main road of every module, walked through the assembled program as
// a new user walks it: the real router, registrations, frames and shell,
// the devserver's record store with its sample data behind the test
// gateway, and every step taken by mouse and keyboard events.

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QToolButton>
#include <QtTest>

#include "app/account/widgets/account_tenant_menu.h"
#include "core/components/widgets/app_text_field.h"
#include "core/components/widgets/chip_selector.h"
#include "core/components/widgets/list_tile_row.h"
#include "core/components/widgets/text_fields.h"
#include "core/l10n/app_locale.h"
#include "core/messages/app_message_bus.h"
#include "core/shell/app_message/app_message_card.h"
#include "core/shell/app_message/app_message_overlay.h"
#include "core/shell/statusbar/app_status_bar.h"
#include "core/shell/titlebar/anchored_menu.h"
#include "core/shell/titlebar/desktop_title_bar.h"
#include "core/shell/titlebar/title_bar_right.h"
#include "core/signin/ui/busy_button.h"
#include "core/signin/ui/login_confirmation_page.h"
#include "core/signin/ui/login_page.h"
#include "core/time/app_time.h"
#include "core/widgets/elided_label.h"
#include "features/dashboard/presentation/dashboard_page.h"
#include "features/search/models/result_person_model.h"
#include "features/search/presentation/search_input/search_input.h"
#include "features/search/presentation/search_input/search_panel_overlay.h"
#include "features/search/presentation/search_result/full_result_view.h"
#include "features/search/presentation/search_result/inside_result_view.h"
#include "features/search/presentation/search_result/result_list_model.h"
#include "features/search/presentation/search_tile/result_tiles.h"
#include "features/search/state/search_input_notifier.h"
#include "member.pb.h"
#include "modules/document/models/result_document_model.h"
#include "modules/document/presentation/command_bar/documents_main_command_bar.h"
#include "modules/document/presentation/drawer/document_drawer.h"
#include "modules/document/presentation/drawer/document_drawer_command_bar.h"
#include "modules/document/presentation/preview/document_preview_content.h"
#include "modules/document/presentation/preview/documents_main.h"
#include "modules/document/presentation/preview/preview_parts.h"
#include "modules/document/presentation/result_list/document_result_view.h"
#include "modules/event/presentation/appointment_input/sections/appointment_input_content.h"
#include "modules/event/presentation/appointment_input/tabs/appointment_tab.h"
#include "modules/event/presentation/calendar/calendar_component.h"
#include "modules/event/presentation/calendar_area/event_calendar_widget.h"
#include "modules/event/presentation/calendar_area/events_calendar_providers.h"
#include "modules/event/presentation/calendar_area/events_main_command_bar.h"
#include "modules/event/presentation/main/events_main.h"
#include "modules/key_management/presentation/form/key_form_sections.h"
#include "modules/key_management/presentation/form/key_management_page.h"
#include "modules/key_management/presentation/shell/key_management_result_view.h"
#include "modules/key_management/presentation/widgets/key_management_command_bars.h"
#include "modules/key_management/presentation/widgets/key_management_drawer.h"
#include "modules/key_management/state/key_management_command_bars.h"
#include "modules/key_management/state/key_management_drawer_notifier.h"
#include "modules/member/presentation/fields/family_fields_widget.h"
#include "modules/member/presentation/fields/field_builder.h"
#include "modules/member/presentation/fields/field_grid_builder.h"
#include "modules/member/presentation/fields/person_fields_widget.h"
#include "modules/member/presentation/main/members_main.h"
#include "modules/member/presentation/main/tabs/person_data_tab.h"
#include "modules/member/presentation/persons_list/persons_list_widget.h"
#include "modules/member/presentation/shell/members_drawer.h"
#include "modules/member/presentation/shell/members_result_view.h"
#include "modules/member/state/members_drawer_notifier.h"
#include "modules/worktime/presentation/live/worktime_live_controls.h"
#include "modules/worktime/presentation/shell/work_time_drawer.h"
#include "modules/worktime/presentation/shell/worktime_command_bar_views.h"
#include "modules/worktime/presentation/shell/worktime_shell.h"
#include "modules/worktime/presentation/tabs/worktime_absence_tab.h"
#include "modules/worktime/presentation/tabs/worktime_entries_tab.h"
#include "modules/worktime/presentation/tabs/worktime_holiday_tab.h"
#include "modules/worktime/presentation/tabs/worktime_work_tab.h"
#include "modules/worktime/presentation/work_input/worktime_input_content.h"
#include "modules/worktime/presentation/work_input/worktime_project_selector.h"
#include "modules/worktime/presentation/work_input_live/working_input_live_content.h"
#include "modules/worktime/presentation/work_input_live/worktime_live_project_selector.h"
#include "modules/worktime/state/shell/worktime_command_bars.h"
#include "modules/worktime/state/shell/worktime_tree_ui.h"
#include "shared/controls/command_bar/widgets/command_bar_button.h"
#include "shared/controls/command_bar/widgets/super_commandbar.h"
#include "shared/controls/command_bar/widgets/super_commandbar_item.h"
#include "shared/controls/context_menu/widgets/super_context_menu_popup.h"
#include "shared/controls/dashboard/widgets/super_dashboard.h"
#include "shared/controls/dashboard/widgets/super_dashboard_card.h"
#include "shared/controls/data_grid/super_data_grid_model.h"
#include "shared/controls/data_grid/widgets/super_data_grid.h"
#include "shared/controls/time_picker/widgets/time_field_trigger.h"
#include "shared/dialogs/save_failed_decision.h"
#include "shared/dialogs/widgets/app_dialog.h"
#include "support/open_dialogs.h"
#include "support/posted_events.h"
#include "support/sample_documents.h"
#include "support/sample_life.h"
#include "support/test_main.h"
#include "support/user_input.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_main_road {

namespace {

using T = MembersTreeNodeTypes;

const QString kAnna = QStringLiteral("Pfarrei St. Anna");
const QString kJosef = QStringLiteral("Pfarrei St. Josef");
constexpr int kWait = 20000;

// The sample program on a desktop window, and what a user finds on it.
struct Road {
    SampleLife f;

    // now: where the program's clock stands still until the test moves it.
    explicit Road(const QDateTime& now = AppTime::now(), ResettableProviderScope::Configure configure = {})
        : f(now, std::move(configure)) {}

    AppLife& app() { return f.app; }
    template <class W> W* onScreen(const QString& name = {}) { return f.onScreen<W>(name); }
    MainShell* shell() { return f.app.shell(); }

    // With the tokens of an earlier run, as most starts are.
    bool start() { return f.signIn(true) != nullptr; }

    // Clicks the navigation column's tab of that label.
    bool openTab(const QString& label) { return f.openTab(label); }

    void screenshot(const QString& name) { keepScreenshot(f.app.window.grab().toImage(), name); }
};

// The values a field grid shows, in order.
QStringList shownValues(const FieldGridBuilder* grid) {
    QStringList out;
    if (!grid)
        return out;
    for (QWidget* w : grid->cellWidgets()) {
        if (const auto* field = qobject_cast<const FieldBuilder*>(w))
            out << (field->comboBox() ? field->comboBox()->currentText() : field->lineEdit()->text());
    }
    return out;
}

// The person page on screen, once it shows the person with the household.
MembersMain* personPageOf(Road& r, int personId) {
    MembersMain* page = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] {
            page = r.onScreen<MembersMain>();
            return page && page->key().bwKeyId == personId && page->showing() == MembersMain::Showing::page &&
                   page->familyFields() && page->familyFields()->grid() && page->personTab() &&
                   page->personTab()->wrapper()->fields();
        },
        kWait);
    return shown ? page : nullptr;
}

// What a person's page must show of the person: the name in the person's
// fields, household values, and the person among the household's members.
void checkPersonPage(MembersMain* page, const PersonSummaryModel& person) {
    QVERIFY(page);
    QVERIFY(page->isVisible());
    const QStringList own = shownValues(page->personTab()->wrapper()->fields()->grid());
    QVERIFY2(own.contains(person.firstName) && own.contains(person.lastName), qPrintable(own.join('|')));
    const QStringList household = shownValues(page->familyFields()->grid());
    QVERIFY2(std::any_of(household.begin(), household.end(), [](const QString& v) { return !v.isEmpty(); }),
             qPrintable(household.join('|')));
    QStringList members;
    for (const PersonListEntryView* v : page->personTab()->list()->entryViews())
        members << v->entry().name();
    QVERIFY2(std::any_of(members.begin(), members.end(),
                         [&](const QString& name) {
                             return name.contains(person.firstName) && name.contains(person.lastName);
                         }),
             qPrintable(members.join('|')));
}

// The members list once it shows rows under a group's header.
InsideResultView* membersList(Road& r) {
    InsideResultView* list = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] {
            auto* view = r.onScreen<MembersResultView>();
            list = view && view->showing() == MembersResultView::Showing::list ? view->resultView() : nullptr;
            return list && list->isVisible();
        },
        kWait);
    return shown ? list : nullptr;
}

// Clicks the drawer's groups from the top until one lists persons.
InsideResultView* openGroupWithPersons(Road& r) {
    MembersDrawer* drawer = nullptr;
    if (!QTest::qWaitFor([&] { return (drawer = r.onScreen<MembersDrawer>()) && drawer->tree(); }, kWait))
        return nullptr;
    MembersTreeView* tree = drawer->tree();
    for (QModelIndex index = tree->treeModel()->index(0, 0); index.isValid();
         index = tree->indexBelow(index)) {
        if (index.data(SuperTreeModel::NodeTypeRole).toInt() != int(T::groupHeader))
            continue;
        const QString title = index.data(Qt::DisplayRole).toString();
        tree->scrollTo(index);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->tileOf(index).title.center());
        InsideResultView* list = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] { return (list = membersList(r)) && list->headerText().contains(title); }, kWait);
        if (shown && !list->params().state.results.isEmpty())
            return list;
    }
    return nullptr;
}

// Whether the router shows the person's page in St. Anna.
bool atPerson(Road& r, int personId) {
    const std::optional<RouteMatch>& at = r.app().router().current();
    return at && at->route.name == QStringLiteral("member_detail") &&
           at->params.value(QStringLiteral("id")) == QString::number(personId) &&
           at->query.value(QStringLiteral("tenantId")) == QStringLiteral("1");
}

PersonSummaryModel personOf(const ResultEntry& hit) {
    const auto* person = dynamic_cast<const ResultPersonModel*>(hit.get());
    return person ? person->model() : PersonSummaryModel{};
}

// The account menu of the title bar, opened by a click on the chip.
AccountTenantMenu* openAccountMenu(Road& r) {
    TitleBarRight* right = r.shell()->titleBar()->titleBarRight();
    if (!QTest::qWaitFor([&] { return right->accountChip()->isVisible(); }, kWait))
        return nullptr;
    QTest::mouseClick(right->accountChip(), Qt::LeftButton);
    AnchoredMenu* menu = nullptr;
    if (!QTest::qWaitFor([&] { return (menu = right->menu()) && menu->isVisible(); }, kWait))
        return nullptr;
    return menu->findChild<AccountTenantMenu*>();
}

void closeAccountMenu(Road& r) {
    TitleBarRight* right = r.shell()->titleBar()->titleBarRight();
    if (right->isMenuOpen())
        right->toggleOverlay();
    QTRY_VERIFY(!right->isMenuOpen());
}

// One answer of the forgotten clock-out prompt: discard, confirmed.
void discardOneForgottenDay(Road& r) {
    QPushButton* discard = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        (discard = r.onScreen<QPushButton>(QStringLiteral("forgottenClockOutDiscard"))) != nullptr, kWait);
    const QPointer<QPushButton> asked(discard);
    QTest::mouseClick(discard, Qt::LeftButton);
    // The clocked time goes with a discard, so it is confirmed first.
    const auto confirmButton = [&r]() -> QPushButton* {
        for (QPushButton* b : r.shell()->window()->findChildren<QPushButton*>())
            if (b->isVisible() && b->text() == SaveFailedConfirmTexts::confirmLabel())
                return b;
        for (QWidget* top : QApplication::topLevelWidgets())
            for (QPushButton* b : top->findChildren<QPushButton*>())
                if (b->isVisible() && b->text() == SaveFailedConfirmTexts::confirmLabel())
                    return b;
        return nullptr;
    };
    QTRY_VERIFY_WITH_TIMEOUT(confirmButton() != nullptr, kWait);
    QTest::mouseClick(confirmButton(), Qt::LeftButton);
    // This day's prompt closes; the next day's may open at once.
    QTRY_VERIFY_WITH_TIMEOUT(!asked || !asked->isVisible(), kWait);
}

// Answers the forgotten clock-out prompt of a tenant whose timer ran over
// night, as the user did: the entry is discarded. Each answer carries the
// time after midnight to a timer of the next day, which the prompt asks
// about in turn while that day is over.
void discardForgottenTimer(Road& r) {
    const QString discard = QStringLiteral("forgottenClockOutDiscard");
    discardOneForgottenDay(r);
    for (int day = 0; day < 7; ++day) {
        // The prompt stays open while the answer's command runs. Once it
        // is done, the next day's prompt opens at once (one queued event,
        // no call to the server), or none does for a timer of today.
        bool next = false;
        QElapsedTimer waited;
        waited.start();
        while (!next && waited.elapsed() < kWait) {
            next = r.onScreen<QPushButton>(discard) != nullptr;
            if (!next && !r.shell()->isPromptOpen() &&
                !QTest::qWaitFor([&r] { return r.shell()->isPromptOpen(); }, 500))
                break;
            QTest::qWait(20);
        }
        if (!next)
            break;
        discardOneForgottenDay(r);
    }
    QVERIFY(!r.shell()->isPromptOpen());
}

// Picks a tenant in the account menu, as a user does.
void switchTenant(Road& r, int tenantId, const QString& name) {
    AccountTenantMenu* menu = openAccountMenu(r);
    QVERIFY(menu);
    account_menu::TenantRow* row = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            row = nullptr;
            for (account_menu::TenantRow* t : menu->tenantRows())
                if (t->tenantId() == tenantId)
                    row = t;
            return row != nullptr;
        }(),
        kWait);
    QTest::mouseClick(row->tile(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(r.shell()->statusBar()->tenantText(), name, kWait);
    QTRY_VERIFY(!r.shell()->isRestoring());
}

// Picks a language chip in the account menu.
void switchLanguage(Road& r, AppLanguage language) {
    AccountTenantMenu* menu = openAccountMenu(r);
    QVERIFY(menu);
    QTRY_VERIFY(menu->languagePicker());
    ChoiceChip* chip = nullptr;
    for (ChoiceChip* c : menu->languagePicker()->chips())
        if (c->property("language") == QVariant(int(language)))
            chip = c;
    QVERIFY(chip);
    QTest::mouseClick(chip, Qt::LeftButton);
    QTRY_COMPARE(r.app().scope().read(appLocaleProvider).state(), std::optional<AppLanguage>(language));
    closeAccountMenu(r);
}

// The dialog on top of the window, or null.
AppDialog* dialogOnTop(Road& r) {
    return openDialog(&r.app().window);
}

// The calendar of the events tab once it shows the view.
CalendarComponent* calendarShowing(Road& r, CalendarViewKind view) {
    CalendarComponent* calendar = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] {
            auto* main = r.onScreen<EventsMain>();
            auto* area = main ? qobject_cast<EventCalendarWidget*>(main->content()) : nullptr;
            calendar = area ? area->calendar() : nullptr;
            return calendar && calendar->isVisible() && calendar->view() == view &&
                   !calendar->appointmentAreas().isEmpty();
        },
        kWait);
    return shown ? calendar : nullptr;
}

// Where the calendar draws an appointment, with the appointment.
std::optional<CalendarAppointmentDetails> areaOf(CalendarComponent* calendar, const QString& name) {
    for (const CalendarAppointmentDetails& area : calendar->appointmentAreas())
        if (!area.appointments.isEmpty() && area.appointments.first().name == name)
            return area;
    return std::nullopt;
}

// Where the calendar shows the appointment on screen: the middle of its
// area, when that lies in the calendar and a press there finds it.
std::optional<QPoint> shownAt(CalendarComponent* calendar, const QString& name) {
    const std::optional<CalendarAppointmentDetails> area = areaOf(calendar, name);
    if (!area)
        return std::nullopt;
    const QPoint middle = area->bounds.center().toPoint();
    const std::optional<CalendarTapDetails> hit =
        calendar->rect().contains(middle) ? calendar->hitTest(middle) : std::nullopt;
    const bool found = hit && std::any_of(hit->appointments.begin(), hit->appointments.end(),
                                          [&](const AppointmentModel& a) { return a.name == name; });
    return found ? std::optional(middle) : std::nullopt;
}

// The button of a bar's action once a press on it runs the action.
CommandBarButton* pressable(SuperCommandbar* bar, CommandBarKey key) {
    SuperCommandbarItem* item = bar ? bar->item(key) : nullptr;
    CommandBarButton* button = item ? item->button() : nullptr;
    return button && button->isVisible() && button->isEnabled() ? button : nullptr;
}

// The dialog on top when it has that title, or null.
AppDialog* dialogTitled(Road& r, const QString& title) {
    AppDialog* d = dialogOnTop(r);
    return d && d->titleLabel() && d->titleLabel()->text() == title ? d : nullptr;
}

QAbstractButton* actionOf(const AppDialog* dialog, const QString& text) {
    for (QAbstractButton* b : dialog->actions())
        if (b->text() == text)
            return b;
    return nullptr;
}

// Clicks into the field and types the text.
void typeInto(QLineEdit* edit, const QString& text) {
    QTest::mouseClick(edit, Qt::LeftButton);
    QTRY_VERIFY(edit->hasFocus());
    QVERIFY(pressKey(Qt::Key_A, Qt::ControlModifier));
    QVERIFY(typeKeys(text));
    QCOMPARE(edit->text(), text);
}

// The row of the documents tree with that title among the rows shown
// (those under folded rows are not), or an invalid index.
QModelIndex shownTreeRow(DocumentTreeView* tree, const QString& title) {
    for (QModelIndex index = tree->treeModel()->index(0, 0); index.isValid(); index = tree->indexBelow(index))
        if (index.data(Qt::DisplayRole).toString() == title)
            return index;
    return {};
}

const DocumentModel* documentOf(const ResultEntry& entry) {
    const auto* d = dynamic_cast<const ResultDocumentModel*>(entry.get());
    return d ? &d->model() : nullptr;
}

// The documents the folder list shows, once it shows those of the folder.
QList<DocumentModel> listedDocuments(Road& r, int folderId) {
    auto* view = r.onScreen<DocumentResultView>();
    if (!view || view->showing() != DocumentResultView::Showing::list || !view->resultView() ||
        !view->resultView()->isVisible())
        return {};
    QList<DocumentModel> out;
    for (const ResultEntry& e : view->resultView()->model()->entries()) {
        const DocumentModel* d = documentOf(e);
        if (!d || d->folderId != folderId)
            return {};
        out << *d;
    }
    return out;
}

// Clicks the documents folder of that title in the drawer; its id once the
// list shows its documents, else 0.
int openDocumentsFolder(Road& r, const QString& title) {
    DocumentDrawer* drawer = nullptr;
    QModelIndex row;
    if (!QTest::qWaitFor(
            [&] {
                return (drawer = r.onScreen<DocumentDrawer>()) && drawer->treeView() &&
                       (row = shownTreeRow(drawer->treeView(), title)).isValid();
            },
            kWait))
        return 0;
    const int folderId = row.data(SuperTreeModel::NodeIdRole).toInt();
    QTest::mouseClick(drawer->treeView()->viewport(), Qt::LeftButton, {},
                      drawer->treeView()->tileOf(row).title.center());
    return QTest::qWaitFor([&] { return !listedDocuments(r, folderId).isEmpty(); }, kWait) ? folderId : 0;
}

// The documents tab at the folder "Verwaltung": its documents as the list
// shows them, none when it does not.
QList<DocumentModel> openAdministrationFolder(Road& r) {
    if (!r.openTab(QStringLiteral("Dokumente")) ||
        !QTest::qWaitFor([&] { return r.app().location() == QStringLiteral("/documents"); }, kWait))
        return {};
    const int folderId = openDocumentsFolder(r, QStringLiteral("Verwaltung"));
    return folderId > 0 ? listedDocuments(r, folderId) : QList<DocumentModel>{};
}

// The day grid's rows of the working-time capture as "hours|from|to|pause|project".
QStringList dayGridRows(Road& r) {
    auto* tab = r.onScreen<WorktimeEntriesTab>();
    SuperDataGrid* grid = tab ? tab->dayGrid() : nullptr;
    if (!grid || !grid->isVisible())
        return {};
    SuperDataGridModel* model = grid->gridModel();
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (const char* column : {"hours", "from", "to", "pause", "project"})
            cells << model->index(row, model->columnIndex(QLatin1String(column))).data().toString();
        rows << cells.join('|');
    }
    return rows;
}

// The working-time section that the drawer marks, the one whose tools the
// main bar shows and the one of the page on screen, by their titles, as
// "drawer|bar|page".
QString worktimeSectionsShown(Road& r) {
    QString drawer;
    if (auto* d = r.onScreen<WorkTimeDrawer>(); d && d->tree()) {
        SuperTreeModel* model = d->tree()->treeModel();
        for (int i = 0; i < model->rowCount(); ++i)
            if (model->index(i, 0).data(SuperTreeModel::IsSelectedRole).toBool())
                drawer = model->index(i, 0).data().toString();
    }
    QString bar;
    auto* main = r.onScreen<WorktimeMainCommandBar>();
    if (SuperCommandbar* b = main ? main->bar() : nullptr) {
        const auto shows = [b](WorktimeMainCommandKey key) {
            SuperCommandbarItem* item = b->item(CommandBarKey(key));
            return item && item->isVisible();
        };
        bar = shows(WorktimeMainCommandKey::dayToday)     ? QStringLiteral("Erfassen")
              : shows(WorktimeMainCommandKey::addHoliday) ? QStringLiteral("Ferien")
              : shows(WorktimeMainCommandKey::addAbsence) ? QStringLiteral("Absenzen")
              : shows(WorktimeMainCommandKey::yearLabel)  ? QStringLiteral("Arbeit")
                                                          : QString();
    }
    const QString page = r.onScreen<WorktimeEntriesTab>()   ? QStringLiteral("Erfassen")
                         : r.onScreen<WorkTimeWorkTab>()    ? QStringLiteral("Arbeit")
                         : r.onScreen<WorktimeHolidayTab>() ? QStringLiteral("Ferien")
                         : r.onScreen<WorktimeAbsenceTab>() ? QStringLiteral("Absenzen")
                                                            : QString();
    return QStringList{drawer, bar, page}.join(QLatin1Char('|'));
}

// Clicks the working-time drawer's section of that title.
bool clickWorktimeSection(Road& r, const QString& title) {
    WorkTimeDrawer* drawer = r.onScreen<WorkTimeDrawer>();
    if (!drawer || !drawer->tree())
        return false;
    SuperTreeModel* model = drawer->tree()->treeModel();
    for (int i = 0; i < model->rowCount(); ++i) {
        const QModelIndex row = model->index(i, 0);
        if (row.data().toString() == title) {
            QTest::mouseClick(drawer->tree()->viewport(), Qt::LeftButton, {},
                              drawer->tree()->tileOf(row).title.center());
            return true;
        }
    }
    return false;
}

// The keys tab, a set in use with a piece left picked in the drawer, and
// "Neue Ausgabe" on the bar: page is the new distribution's form, set the
// set; page stays null when the walk fails.
void openNewDistribution(Road& r, KeyManagementPage*& page, KeyModel& set) {
    QVERIFY(r.openTab(QStringLiteral("Schlüssel")));
    QTRY_COMPARE(r.app().location(), QStringLiteral("/key-management"));
    KeyManagementDrawer* drawer = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((drawer = r.onScreen<KeyManagementDrawer>()) && drawer->model().rowCount() > 0,
                             kWait);
    int row = -1;
    for (int i = 0; i < drawer->model().rows().size() && row < 0; ++i)
        if (!drawer->model().rows()[i].struckThrough && drawer->model().rows()[i].freeCount() > 0)
            row = i;
    QVERIFY(row >= 0);
    set = drawer->model().rows()[row].key;
    const QModelIndex tile = drawer->model().index(row);
    drawer->list()->scrollTo(tile);
    QTest::mouseClick(drawer->list()->viewport(), Qt::LeftButton, {},
                      drawer->list()->visualRect(tile).topLeft() + QPoint(20, 10));
    QTRY_VERIFY_WITH_TIMEOUT(drawer->model().rows().value(row).selected, kWait);
    QCOMPARE(drawer->model().rows()[row].key.schluesselId, set.schluesselId);

    CommandBarButton* add = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((add = pressable(r.onScreen<KeyManagementMainCommandBar>()->bar(),
                                              CommandBarKey(KeyManagementCommandKey::addKey))),
                             kWait);
    QCOMPARE(add->label(), QStringLiteral("Neue Ausgabe"));
    QTest::mouseClick(add, Qt::LeftButton);
    KeyManagementPage* shown = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        (shown = r.onScreen<KeyManagementPage>()) && shown->currentView() == shown->form(), kWait);
    page = shown;
}

// The distribution's fields typed in and "Speichern" clicked.
void fillAndSaveDistribution(KeyManagementPage* page, const QString& firstName, const QString& lastName,
                             const QString& function) {
    typeInto(page->keySection()->serialNumber(), QStringLiteral("4"));
    typeInto(page->personSection()->firstName(), firstName);
    typeInto(page->personSection()->lastName(), lastName);
    typeInto(page->personSection()->postalCodeCity(), QStringLiteral("6003 Luzern"));
    typeInto(page->distributionSection()->function(), function);
    QVERIFY(page->saveButton()->isEnabled());
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
}

// Clicks the entry of that label in the context menu that opens.
void clickMenuEntry(const QString& label) {
    SuperContextMenuPopup* menu = nullptr;
    QTRY_VERIFY((menu = qobject_cast<SuperContextMenuPopup*>(QApplication::activePopupWidget())));
    SuperContextMenuEntry* entry = nullptr;
    for (SuperContextMenuEntry* e : menu->entries())
        if (e->look().label == label)
            entry = e;
    QVERIFY2(entry, qPrintable(label));
    QTest::mouseClick(entry, Qt::LeftButton);
}

// The file dialog once it is open and the active window, else null.
QFileDialog* activeFileDialog() {
    QFileDialog* picker = nullptr;
    const bool open = QTest::qWaitFor(
        [&] {
            picker = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            return picker && picker->isVisible() && picker->isActiveWindow();
        },
        kWait);
    return open ? picker : nullptr;
}

// The widget with the keyboard, by class and name, for a failure message.
QString describeFocus() {
    const QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return QStringLiteral("nothing");
    QStringList chain;
    for (const QWidget* w = focus; w && chain.size() < 4; w = w->parentWidget())
        chain << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('#') + w->objectName();
    return chain.join(QStringLiteral(" < "));
}

// Once what a save set off has run, the keyboard is in the page (or back
// on the widget that had it before, when that is given) and not in the
// title bar (its search field above all).
void checkKeyboardIn(Road& r, const QWidget* page, const QWidget* before = nullptr) {
    QVERIFY(page);
    QVERIFY(postedEventsRan());
    // A window shown and gone meanwhile takes the keyboard's window along.
    QVERIFY2(r.app().window.isActiveWindow(), qPrintable(QStringLiteral("active: ") + describeFocus()));
    QWidget* focus = QApplication::focusWidget();
    QVERIFY2(focus && !r.shell()->titleBar()->isAncestorOf(focus), qPrintable(describeFocus()));
    QVERIFY2(page->isAncestorOf(focus) || (before && focus == before), qPrintable(describeFocus()));
}

} // namespace

class TestMainRoad : public QObject {
    Q_OBJECT

    QTemporaryDir m_home;

private slots:
    void initTestCase() {
        QVERIFY(AppTime::initialize());
        // Working copies and transfers go to the test's own folders.
        QVERIFY(m_home.isValid());
        keepProgramFilesIn(m_home);
    }

    // Name, password and the code on the sign-in pages; the dashboard
    // then shows the tenant's cards with their titles.
    void signInShowsTheDashboardWithItsCards() {
        Road r;
        r.app().show();
        LoginPage* login = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((login = qobject_cast<LoginPage*>(r.app().view().currentPage())) &&
                                     login->signInButton()->isEnabled(),
                                 kWait);
        typeInto(login->userNameField()->lineEdit(), QString::fromLatin1(devserver::SampleData::userName));
        // The keyboard's next action leads to the password.
        QVERIFY(pressKey(Qt::Key_Return));
        QTRY_VERIFY(login->passwordField()->lineEdit()->hasFocus());
        QVERIFY(typeKeys(QString::fromLatin1(devserver::SampleData::password)));
        QTest::mouseClick(login->signInButton(), Qt::LeftButton);
        LoginConfirmationPage* confirm = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (confirm = qobject_cast<LoginConfirmationPage*>(r.app().view().currentPage())) &&
                confirm->codeField()->isEnabled(),
            kWait);
        // The code field waits with the focus.
        QTRY_VERIFY(confirm->codeField()->lineEdit()->hasFocus());
        QVERIFY(typeKeys(QString::fromLatin1(devserver::SampleData::confirmationCode)));
        QTRY_VERIFY(confirm->confirmButton()->isEnabled());
        QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);

        MainShell* shell = r.app().shellWithLayout(kWait);
        QVERIFY(shell);
        QCOMPARE(r.app().location(), QStringLiteral("/dashboard"));
        QTRY_COMPARE_WITH_TIMEOUT(shell->statusBar()->tenantText(), kAnna, kWait);
        QCOMPARE(tabLabels(*shell),
                 (QStringList{"Dashboard", "Mitglieder", "Events", "Dokumente", "Arbeitszeit", "Schlüssel"}));
        DashboardPage* dashboard = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dashboard = r.onScreen<DashboardPage>()) && dashboard->board(), kWait);
        QStringList titles;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                titles.clear();
                for (int column : {0, 1})
                    for (const QString& id : dashboard->board()->columnIds(column))
                        if (SuperDashboardCard* card = dashboard->board()->card(id);
                            card && card->isVisible() && card->body())
                            titles << card->titleLabel()->text();
                return titles.size() >= 4;
            }(),
            kWait);
        for (const QString& title : titles)
            QVERIFY2(!title.isEmpty(), qPrintable(titles.join('|')));
        r.screenshot(QStringLiteral("road_dashboard.png"));
    }

    // A group's list, a person in it, the person's page beside the list;
    // the same person found by the global search and opened from its
    // results page, before and after the members tab was first opened;
    // then the next person by the keyboard in the list.
    void membersGroupPersonAndTheSamePersonFromTheSearch_data() {
        QTest::addColumn<bool>("searchFirst");
        QTest::newRow("search before the tab was opened") << true;
        QTest::newRow("search after the group's list") << false;
    }
    void membersGroupPersonAndTheSamePersonFromTheSearch() {
        QFETCH(bool, searchFirst);
        Road r;
        QVERIFY(r.start());
        QTRY_COMPARE(r.app().location(), QStringLiteral("/dashboard"));

        // The global search from the dashboard: the person's name, Enter,
        // the results page, a click on the person.
        const auto fromTheSearch = [&r](const PersonSummaryModel& person) {
            QVERIFY(r.openTab(QStringLiteral("Dashboard")));
            QTRY_COMPARE(r.app().location(), QStringLiteral("/dashboard"));
            SearchPanelOverlay* search = r.onScreen<SearchPanelOverlay>();
            QVERIFY(search);
            QLineEdit* edit = search->field()->lineEdit();
            edit->clear();
            QTest::mouseClick(edit, Qt::LeftButton);
            QTRY_VERIFY(edit->hasFocus());
            // The panel opens on all categories, as on the dashboard.
            SearchInputNotifier& state =
                r.app().scope().read(inputSearchProvider, SearchInputKey{search->searchKey(), 1});
            QTRY_VERIFY_WITH_TIMEOUT(search->panel() && state.state().hasValue() &&
                                         !state.state().value().selectedCategory(),
                                     kWait);
            const QString name = person.firstName + QLatin1Char(' ') + person.lastName;
            QVERIFY(typeKeys(name));
            // As a user sees the quick hits come before pressing Enter.
            QTRY_COMPARE_WITH_TIMEOUT(state.state().value().query(), name, kWait);
            QVERIFY(pressKey(Qt::Key_Return));
            QVERIFY2(QTest::qWaitFor(
                         [&] { return r.app().location().startsWith(QStringLiteral("/fullsearch")); }, kWait),
                     qPrintable(r.app().location()));
            FullResultView* results = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((results = r.onScreen<FullResultView>()) &&
                                         results->form() == FullResultView::Form::results,
                                     kWait);
            r.screenshot(QStringLiteral("road_search_results.png"));
            ResultCard* found = nullptr;
            for (const FullResultView::Section& section : results->sections())
                for (ResultCard* card : section.cards)
                    if (!found && card->tile()->result()->category() == SearchCategory::persons &&
                        personOf(card->tile()->result()).id == person.id)
                        found = card;
            QVERIFY(found);
            QTest::mouseClick(found->tile()->tile(), Qt::LeftButton);
            const bool opened = QTest::qWaitFor([&] { return atPerson(r, person.id); }, kWait);
            QVERIFY2(opened, qPrintable(r.app().location()));
            MembersMain* page = personPageOf(r, person.id);
            r.screenshot(QStringLiteral("road_person_from_search.png"));
            QVERIFY(page);
            checkPersonPage(page, person);
            // And it stays there, in the members tab.
            QVERIFY(postedEventsRan());
            QVERIFY2(atPerson(r, person.id), qPrintable(r.app().location()));
            QCOMPARE(r.onScreen<MembersMain>(), page);
            QCOMPARE(r.shell()->navigation()->selectedIndex(), std::optional<int>(1));
        };

        if (searchFirst) {
            // A person of the parish's register, as the user knows them.
            PersonSummaryModel known;
            r.f.store.withRecords([&](devserver::Records& records) {
                for (const auto& [id, any] : records.all(1, "member_summary")) {
                    member::ProtoMemberSummary summary;
                    if (known.id == 0 && any.UnpackTo(&summary))
                        known = {.id = summary.bw_id(),
                                 .firstName = QString::fromStdString(summary.first_name()),
                                 .lastName = QString::fromStdString(summary.last_name())};
                }
            });
            QVERIFY(known.id > 0);
            fromTheSearch(known);
            if (QTest::currentTestFailed())
                return;
        }

        // (A click on the tab on screen would fold its drawer away.)
        if (!r.app().location().startsWith(QStringLiteral("/members")))
            QVERIFY(r.openTab(QStringLiteral("Mitglieder")));
        QTRY_VERIFY(r.app().location().startsWith(QStringLiteral("/members")));
        InsideResultView* list = openGroupWithPersons(r);
        QVERIFY(list);
        const ResultEntry hit = list->params().state.results.first();
        const PersonSummaryModel person = personOf(hit);
        QVERIFY(person.id > 0);
        QTest::mouseClick(list->list()->viewport(), Qt::LeftButton, {}, list->rowRect(hit->key()).center());
        QTRY_VERIFY_WITH_TIMEOUT(atPerson(r, person.id), kWait);
        MembersMain* page = personPageOf(r, person.id);
        QVERIFY(page);
        checkPersonPage(page, person);
        QVERIFY(membersList(r)); // beside the list
        r.screenshot(QStringLiteral("road_person_from_list.png"));

        if (!searchFirst) {
            fromTheSearch(person);
            if (QTest::currentTestFailed())
                return;
        }

        // The keyboard in the list after a click on a row that opens a
        // page: the next row opens as a click would, and the one before.
        list = membersList(r);
        QVERIFY(list);
        const QList<ResultEntry> rows = list->model()->entries();
        QVERIFY(rows.size() >= 2);
        const int from = atPerson(r, personOf(rows[0]).id) ? 1 : 0;
        const int to = from + 1 < rows.size() ? from + 1 : from - 1;
        const auto [forth, back] =
            to > from ? std::pair(Qt::Key_Down, Qt::Key_Up) : std::pair(Qt::Key_Up, Qt::Key_Down);
        QTest::mouseClick(list->list()->viewport(), Qt::LeftButton, {},
                          list->rowRect(rows[from]->key()).center());
        QTRY_VERIFY_WITH_TIMEOUT(atPerson(r, personOf(rows[from]).id), kWait);
        // The page was built anew, its list too: it has the keyboard.
        QTRY_VERIFY_WITH_TIMEOUT((list = membersList(r)) && list->list()->hasFocus(), kWait);
        QVERIFY(pressKey(forth));
        const PersonSummaryModel next = personOf(rows[to]);
        QTRY_VERIFY_WITH_TIMEOUT(atPerson(r, next.id), kWait);
        page = personPageOf(r, next.id);
        QVERIFY(page);
        checkPersonPage(page, next);
        QVERIFY(pressKey(back));
        QTRY_VERIFY_WITH_TIMEOUT(atPerson(r, personOf(rows[from]).id), kWait);
    }
    // The week, an appointment of today opened from it, a later end
    // picked and saved: the calendar draws it to the new end.
    void eventsWeekAppointmentNewEndSaved() {
        Road r;
        QVERIFY(r.start());
        QVERIFY(r.openTab(QStringLiteral("Events")));
        QTRY_COMPARE(r.app().location(), QStringLiteral("/events"));
        EventsMainCommandBar* bar = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((bar = r.onScreen<EventsMainCommandBar>()) && bar->bar(), kWait);
        // The bar's item calls a copy, as here: the choice rebuilds the actions.
        std::function<void(int)> chooseView;
        for (const SuperCommandbarAction& a : bar->bar()->controller()->actions())
            if (a.key == CommandBarKey(EventContentCommandKey::calendarModeDropdown))
                chooseView = a.onDropdownChanged;
        QVERIFY(chooseView);
        chooseView(int(CalendarViewType::week));
        CalendarComponent* calendar = calendarShowing(r, CalendarViewKind::week);
        QVERIFY(calendar);
        // The sample's parish meeting, tonight 19:30 to 21:30.
        const QString name = QStringLiteral("Pfarreiversammlung");
        std::optional<CalendarAppointmentDetails> area;
        QTRY_VERIFY_WITH_TIMEOUT((area = areaOf(calendar, name)).has_value(), kWait);
        const AppointmentModel before = area->appointments.first();
        // The evening lies below the hours the calendar shows: the wheel over
        // it brings the meeting into view, and the click goes where it is.
        const QPoint overCalendar = calendar->mapTo(&r.app().window, calendar->rect().center());
        std::optional<QPoint> at;
        for (int notches = 0; !(at = shownAt(calendar, name)) && notches < 48; ++notches) {
            area = areaOf(calendar, name);
            QVERIFY(area);
            turnWheel(&r.app().window, overCalendar,
                      area->bounds.center().y() > calendar->height() / 2 ? -1 : 1);
        }
        QVERIFY(at);
        r.screenshot(QStringLiteral("road_events_week.png"));
        clickAt(&r.app().window, calendar->mapTo(&r.app().window, *at));

        AppointmentInputContent* editor = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                AppDialog* dialog = dialogOnTop(r);
                editor = dialog ? dialog->findChild<AppointmentInputContent*>() : nullptr;
                return editor && editor->appointmentTab()->form()->isVisible();
            }(),
            kWait);
        AppointmentTab* tab = editor->appointmentTab();
        QTRY_COMPARE(tab->endTimeField()->time(), before.end.time());
        const QTime later = before.end.time().addSecs(30 * 60);
        QLineEdit* endEdit = tab->endTimeField()->field()->lineEdit();
        QTest::mouseClick(endEdit, Qt::LeftButton, {}, QPoint(20, endEdit->height() / 2));
        AppDialog* picker = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (AppDialog* d : openDialogs(&r.app().window))
                    if (d->findChild<QTimeEdit*>())
                        picker = d;
                return picker != nullptr;
            }(),
            kWait);
        picker->findChild<QTimeEdit*>()->setTime(later);
        for (QAbstractButton* b : picker->actions())
            if (b->text() == QStringLiteral("OK"))
                QTest::mouseClick(b, Qt::LeftButton);
        QTRY_COMPARE(tab->endTimeField()->time(), later);
        QTRY_VERIFY(editor->saveButton()->isEnabled());
        QPointer<AppointmentInputContent> saving = editor;
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!saving || !saving->isVisible(), kWait);

        // The calendar may be built anew meanwhile: looked up again.
        QTRY_VERIFY_WITH_TIMEOUT((calendar = calendarShowing(r, CalendarViewKind::week)) &&
                                     (area = areaOf(calendar, name)).has_value() &&
                                     area->appointments.first().end.time() == later,
                                 kWait);
        QCOMPARE(area->appointments.first().start, before.start);
        r.screenshot(QStringLiteral("road_events_saved.png"));
    }

    // A folder picked in the drawer, a document of it opened beside the
    // list; a new folder under it by the drawer's bar and its name dialog,
    // and a blank Word document by the list's bar: both where the user
    // looks for them.
    void documentsFolderDocumentNewFolderAndBlankDocument() {
        SampleDocumentFiles transfers;
        QStringList opened;
        Road r(AppTime::now(), [&](AppScope& scope) {
            transfers.route(scope);
            scope.overrideWith(documentFileOpenerProvider, [&opened](AppScope&) {
                return std::make_unique<RecordingDocumentOpener>(opened);
            });
        });
        transfers.serve(r.f.files);
        QVERIFY(r.start());
        QVERIFY(r.openTab(QStringLiteral("Dokumente")));
        QTRY_COMPARE(r.app().location(), QStringLiteral("/documents"));

        DocumentDrawer* drawer = nullptr;
        QModelIndex row;
        const QString administration = QStringLiteral("Verwaltung");
        const int folderId = openDocumentsFolder(r, administration);
        QVERIFY(folderId > 0);
        QList<DocumentModel> listed = listedDocuments(r, folderId);
        r.screenshot(QStringLiteral("road_documents_folder.png"));

        // A document with a file type: its page beside the list.
        const auto typed = std::find_if(listed.begin(), listed.end(), [](const DocumentModel& d) {
            return !d.ext.value_or(QString()).isEmpty();
        });
        QVERIFY(typed != listed.end());
        const DocumentModel document = *typed;
        InsideResultView* list = r.onScreen<DocumentResultView>()->resultView();
        const QRect documentRow = list->rowRect(ResultDocumentModel::fromModel(document)->key());
        QVERIFY(!documentRow.isEmpty());
        QTest::mouseClick(list->list()->viewport(), Qt::LeftButton, {}, documentRow.center());
        QTRY_COMPARE_WITH_TIMEOUT(r.app().location(),
                                  QStringLiteral("/documents/%1/%2").arg(document.id).arg(*document.ext),
                                  kWait);
        DocumentsMain* page = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((page = r.onScreen<DocumentsMain>()) && page->content() &&
                                     page->content()->detailsLayout() &&
                                     page->content()->detailsLayout()->infoPanel()->isVisible(),
                                 kWait);
        // Its id and file type in the information below the preview.
        QStringList information;
        for (const InfoRow* info : page->content()->detailsLayout()->infoPanel()->rows())
            information << info->label() + QLatin1Char('=') + info->valueText();
        QVERIFY2(information.contains(QStringLiteral("Dokument-ID=%1").arg(document.id)) &&
                     information.contains(QStringLiteral("Dateityp=") + *document.ext),
                 qPrintable(information.join('|')));
        QVERIFY(r.onScreen<DocumentResultView>()); // beside the list
        r.screenshot(QStringLiteral("road_documents_page.png"));

        // "Neuer Ordner" under the selected folder.
        const QString folderName = QStringLiteral("Sitzungen 2027");
        CommandBarButton* button = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((button = pressable(r.onScreen<DocumentDrawerCommandBar>()->bar(),
                                                     CommandBarKey(DocumentDrawerCommandKey::addFolder))),
                                 kWait);
        QTest::mouseClick(button, Qt::LeftButton);
        AppDialog* dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = dialogTitled(r, QStringLiteral("Neuer Ordner"))), kWait);
        typeInto(dialog->findChild<AppTextField*>()->lineEdit(), folderName);
        QTest::mouseClick(actionOf(dialog, QStringLiteral("OK")), Qt::LeftButton);
        // It hangs under the folded folder: the user unfolds it.
        const auto folderRow = [&](const QString& title) {
            return (drawer = r.onScreen<DocumentDrawer>()) && drawer->treeView() &&
                   (row = shownTreeRow(drawer->treeView(), title)).isValid();
        };
        QTRY_VERIFY_WITH_TIMEOUT(
            folderRow(administration) && drawer->treeView()->treeModel()->rowCount(row) > 0 &&
                [&] {
                    SuperTreeModel* model = drawer->treeView()->treeModel();
                    for (int i = 0; i < model->rowCount(row); ++i)
                        if (model->index(i, 0, row).data().toString() == folderName)
                            return true;
                    return false;
                }(),
            kWait);
        if (!drawer->treeView()->isExpanded(row))
            QTest::mouseClick(drawer->treeView()->viewport(), Qt::LeftButton, {},
                              drawer->treeView()->tileOf(row).expander.center());
        QModelIndex created;
        QTRY_VERIFY_WITH_TIMEOUT(folderRow(folderName) && (created = row).isValid(), kWait);
        QCOMPARE(created.parent().data(SuperTreeModel::NodeIdRole).toInt(), folderId);
        QVERIFY(drawer->treeView()->viewport()->rect().contains(drawer->treeView()->tileOf(created).title));
        r.screenshot(QStringLiteral("road_documents_new_folder.png"));

        // A blank Word document from the list's bar, into the folder the
        // tree has selected.
        int target = 0;
        for (QModelIndex i = drawer->treeView()->treeModel()->index(0, 0); i.isValid();
             i = drawer->treeView()->indexBelow(i))
            if (i.data(SuperTreeModel::IsSelectedRole).toBool())
                target = i.data(SuperTreeModel::NodeIdRole).toInt();
        QVERIFY(target > 0);
        QTRY_VERIFY_WITH_TIMEOUT((button = pressable(r.onScreen<DocumentsMainCommandBar>()->bar(),
                                                     CommandBarKey(DocumentMainCommandKey::addFile))),
                                 kWait);
        QCOMPARE(button->label(), QStringLiteral("Leeres Dokument"));
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT((dialog = dialogTitled(r, QStringLiteral("Dokumenttyp auswählen"))), kWait);
        ListTileRow* word = nullptr;
        for (ListTileRow* t : dialog->findChildren<ListTileRow*>())
            if (t->titleLabel()->text() == QStringLiteral("Word"))
                word = t;
        QVERIFY(word);
        QTest::mouseClick(word, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT((dialog = dialogTitled(r, QStringLiteral("Dokumentname"))), kWait);
        typeInto(dialog->findChild<AppTextField*>()->lineEdit(), QStringLiteral("Protokoll Dezember"));
        QTest::mouseClick(actionOf(dialog, QStringLiteral("Erstellen")), Qt::LeftButton);

        const QString blank = QStringLiteral("Protokoll Dezember.docx");
        QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, kWait);
        QCOMPARE(QFileInfo(opened.first()).fileName(), blank);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                listed = listedDocuments(r, target);
                return std::any_of(listed.begin(), listed.end(),
                                   [&](const DocumentModel& d) { return d.displayName() == blank; });
            }(),
            kWait);
        list = r.onScreen<DocumentResultView>()->resultView();
        for (const DocumentModel& d : listed)
            if (d.displayName() == blank)
                QVERIFY(list->list()->viewport()->rect().intersects(
                    list->rowRect(ResultDocumentModel::fromModel(d)->key())));
        r.screenshot(QStringLiteral("road_documents_blank.png"));
    }

    // The list's menu opens the import's file dialog, which Esc closes:
    // the keyboard is back in the list, and the next click on a row opens
    // that row. The search's recent searches stay shut throughout.
    void documentsListAfterTheImportDialog() {
        SampleDocumentFiles transfers;
        Road r(AppTime::now(), [&](AppScope& scope) { transfers.route(scope); });
        transfers.serve(r.f.files);
        QVERIFY(r.start());
        const QList<DocumentModel> listed = openAdministrationFolder(r);
        QVERIFY(listed.size() >= 2);
        const auto rowOf = [&r](const DocumentModel& d) {
            InsideResultView* list = r.onScreen<DocumentResultView>()->resultView();
            return list->rowRect(ResultDocumentModel::fromModel(d)->key()).center();
        };
        const auto listView = [&r] { return r.onScreen<DocumentResultView>()->resultView()->list(); };
        SearchPanelOverlay* search = r.onScreen<SearchPanelOverlay>();
        QVERIFY(search);

        QTest::mouseClick(listView()->viewport(), Qt::RightButton, {}, rowOf(listed[0]));
        clickMenuEntry(QStringLiteral("Dokument importieren"));
        QVERIFY(activeFileDialog());
        QVERIFY(pressKey(Qt::Key_Escape));
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(listView()));
        QVERIFY(!search->panel());

        QTest::mouseClick(listView()->viewport(), Qt::LeftButton, {}, rowOf(listed[1]));
        QTRY_VERIFY_WITH_TIMEOUT(
            r.app().location().startsWith(QStringLiteral("/documents/%1/").arg(listed[1].id)), kWait);
        QVERIFY(postedEventsRan());
        QVERIFY(!search->panel());
        QVERIFY(!search->field()->inputHasFocus());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(listView()));
    }

    // A directory imported into a folder by the drawer's menu: the drawer
    // opens the new folder that the files went into, its list shows them,
    // and a notice says how many went where.
    void documentsDirectoryImportedOpensItsFolder() {
        QTemporaryDir disk;
        QVERIFY(disk.isValid());
        const QString name = QStringLiteral("Sommerlager 2026");
        const QString source = disk.filePath(name);
        QVERIFY(QDir().mkpath(source));
        for (const QString& file : {QStringLiteral("Anmeldung.txt"), QStringLiteral("Programm.txt")}) {
            QFile out(QDir(source).filePath(file));
            QVERIFY(out.open(QIODevice::WriteOnly));
            QVERIFY(out.write("Lager") > 0);
        }
        SampleDocumentFiles transfers;
        Road r(AppTime::now(), [&](AppScope& scope) { transfers.route(scope); });
        transfers.serve(r.f.files);
        QVERIFY(r.start());
        QVERIFY(!openAdministrationFolder(r).isEmpty());
        DocumentDrawer* drawer = r.onScreen<DocumentDrawer>();
        QVERIFY(drawer && drawer->treeView());
        const QModelIndex target = shownTreeRow(drawer->treeView(), QStringLiteral("Verwaltung"));
        QVERIFY(target.isValid());
        const int targetId = target.data(SuperTreeModel::NodeIdRole).toInt();

        // The folder's menu, "Importieren", the directory typed into the
        // picker and confirmed, then the question answered.
        QTest::mouseClick(drawer->treeView()->viewport(), Qt::RightButton, {},
                          drawer->treeView()->tileOf(target).title.center());
        clickMenuEntry(QStringLiteral("Importieren"));
        QFileDialog* picker = activeFileDialog();
        QVERIFY(picker);
        auto* path = picker->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(path);
        QTest::mouseClick(path, Qt::LeftButton);
        QTRY_VERIFY(path->hasFocus());
        QVERIFY(typeKeys(source));
        QTRY_COMPARE(path->text(), source);
        QPushButton* accept = nullptr;
        for (QPushButton* b : picker->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Importieren"))
                accept = b;
        QVERIFY(accept);
        QTRY_VERIFY(accept->isEnabled());
        QTest::mouseClick(accept, Qt::LeftButton);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        AppDialog* question = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((question = dialogTitled(r, QStringLiteral("Dateien importieren?"))), kWait);
        // Every text the message cards show from here on.
        QStringList shown;
        QObject listening; // goes before what the lambda reads
        connect(&r.app().scope().read(appMessageBusProvider), &StateHolder::changed, &listening, [&] {
            for (const AppMessageCard* card : r.shell()->messageOverlay()->cards())
                if (!shown.contains(card->message().text))
                    shown << card->message().text;
        });
        QTest::mouseClick(actionOf(question, QStringLiteral("Importieren")), Qt::LeftButton);

        // The notice names the files and where they are.
        const QString notice = QStringLiteral("2 Datei(en) in „%1“ importiert.").arg(name);
        QTRY_VERIFY2_WITH_TIMEOUT(shown.contains(notice), qPrintable(shown.join('|')), kWait);
        // The drawer has opened the new folder under the target, and its
        // list shows the two files.
        // (The tree is made anew as the folders load again: its rows are
        // looked up each time.)
        const auto openedRow = [&] {
            drawer = r.onScreen<DocumentDrawer>();
            const QModelIndex row =
                drawer && drawer->treeView() ? shownTreeRow(drawer->treeView(), name) : QModelIndex();
            return row.isValid() && row.data(SuperTreeModel::IsSelectedRole).toBool() ? row : QModelIndex();
        };
        QTRY_VERIFY_WITH_TIMEOUT(openedRow().isValid(), kWait);
        QCOMPARE(openedRow().parent().data(SuperTreeModel::NodeIdRole).toInt(), targetId);
        const int folderId = openedRow().data(SuperTreeModel::NodeIdRole).toInt();
        QStringList names;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                names.clear();
                for (const DocumentModel& d : listedDocuments(r, folderId))
                    names << d.displayName();
                names.sort();
                return names.size() == 2;
            }(),
            kWait);
        QCOMPARE(names, (QStringList{"Anmeldung.txt", "Programm.txt"}));
        QTRY_VERIFY(openedRow().isValid() && drawer->treeView()->viewport()->rect().intersects(
                                                 drawer->treeView()->tileOf(openedRow()).title));
        r.screenshot(QStringLiteral("road_documents_imported_folder.png"));
    }

    // The search panel open over a folder's documents, and the user goes
    // on elsewhere: the keyboard stays where the click or Tab put it (the
    // row clicked opens, the next one follows by the keyboard), and Esc
    // closes the panel wherever the keyboard is in the window. Only a panel
    // that closes with the keyboard still in the field hands it to the
    // window, whose shortcuts then work without a click.
    void theSearchPanelLeavesTheKeyboardWhereTheUserPutIt_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("a row clicked") << "row";
        QTest::newRow("Tab, then Esc") << "tab escape";
        QTest::newRow("Esc in the field") << "escape";
    }
    void theSearchPanelLeavesTheKeyboardWhereTheUserPutIt() {
        QFETCH(QString, way);
        Road r;
        QVERIFY(r.start());
        const QList<DocumentModel> listed = openAdministrationFolder(r);
        QVERIFY(listed.size() >= 2);
        const auto listView = [&r] { return r.onScreen<DocumentResultView>()->resultView()->list(); };
        // The centre of a document's row in the window.
        const auto rowOf = [&](const DocumentModel& d) {
            InsideResultView* list = r.onScreen<DocumentResultView>()->resultView();
            return listView()->viewport()->mapTo(
                &r.app().window, list->rowRect(ResultDocumentModel::fromModel(d)->key()).center());
        };
        const auto atDocument = [&r](const DocumentModel& d) {
            return r.app().location().startsWith(QStringLiteral("/documents/%1/").arg(d.id));
        };

        SearchPanelOverlay* search = r.onScreen<SearchPanelOverlay>();
        QVERIFY(search);
        QLineEdit* edit = search->field()->lineEdit();
        SearchInputNotifier& state =
            r.app().scope().read(inputSearchProvider, SearchInputKey{search->searchKey(), 1});
        // Once the search knows its categories, as its panel shows them.
        QTRY_VERIFY_WITH_TIMEOUT(
            state.state().hasValue() && !state.state().value().availableCategories().isEmpty(), kWait);
        QTest::mouseClick(edit, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(
            search->panel() && search->panel()->isVisible() && state.state().value().isOverlayOpen(), kWait);
        QVERIFY(edit->hasFocus());
        // What its opening set off has run; the panel stays.
        QVERIFY(postedEventsRan());
        QVERIFY(search->panel());
        r.screenshot(QStringLiteral("road_search_panel_over_the_list.png"));

        QWidget* expected = nullptr;
        // A document that the panel leaves in sight, and a neighbour: both
        // with a file type, so that each opens a page.
        const auto opens = [&](int i) {
            return i >= 0 && i < listed.size() && !listed[i].ext.value_or("").isEmpty();
        };
        int row = -1;
        int next = -1;
        for (int i = 0; i < listed.size() && row < 0; ++i) {
            if (opens(i) && (opens(i + 1) || opens(i - 1)) &&
                widgetUnder(&r.app().window, rowOf(listed[i])) == listView()->viewport()) {
                row = i;
                next = opens(i + 1) ? i + 1 : i - 1;
            }
        }
        QVERIFY(row >= 0);
        if (way == "row") {
            clickAt(&r.app().window, rowOf(listed[row]));
            QTRY_VERIFY_WITH_TIMEOUT(atDocument(listed[row]), kWait);
            expected = listView();
        } else if (way == "tab escape") {
            QVERIFY(pressKey(Qt::Key_Tab));
            expected = QApplication::focusWidget();
            QVERIFY(expected && expected != edit && !search->isAncestorOf(expected));
            QVERIFY(pressKey(Qt::Key_Escape));
        } else {
            QVERIFY(pressKey(Qt::Key_Escape));
            expected = r.shell()->keyboardFocusNode();
        }
        QTRY_VERIFY(!search->panel());
        QVERIFY(!state.state().value().isOverlayOpen());
        // What the shell does after the panel closed has run by now.
        QVERIFY(postedEventsRan());
        QCOMPARE(QApplication::focusWidget(), expected);
        if (way == "row") {
            QVERIFY(pressKey(next > row ? Qt::Key_Down : Qt::Key_Up));
            QTRY_VERIFY_WITH_TIMEOUT(atDocument(listed[next]), kWait);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(listView()));
        }
        QVERIFY(!search->panel());
    }

    // A search committed in the documents, then cleared with the field's
    // reset button: no panel opens (a press on the button is no click into
    // the text), and the next click on the navigation column opens that tab.
    void aClearedSearchLeavesTheNavigationColumnWorking() {
        Road r;
        QVERIFY(r.start());
        QVERIFY(r.openTab(QStringLiteral("Dokumente")));
        QTRY_COMPARE(r.app().location(), QStringLiteral("/documents"));
        SearchPanelOverlay* search = r.onScreen<SearchPanelOverlay>();
        QVERIFY(search);
        QLineEdit* edit = search->field()->lineEdit();
        QTest::mouseClick(edit, Qt::LeftButton);
        QTRY_VERIFY(edit->hasFocus());
        SearchInputNotifier& state =
            r.app().scope().read(inputSearchProvider, SearchInputKey{search->searchKey(), 1});
        const auto committed = [&state] {
            return state.state().hasValue() && state.state().value().hasCommittedSearch();
        };
        QVERIFY(typeKeys(QStringLiteral("Protokoll")));
        QTRY_VERIFY_WITH_TIMEOUT(
            state.state().hasValue() && state.state().value().query() == QStringLiteral("Protokoll"), kWait);
        QVERIFY(pressKey(Qt::Key_Return));
        QTRY_VERIFY_WITH_TIMEOUT(committed() && !search->panel(), kWait);
        QTRY_COMPARE(r.app().location(), QStringLiteral("/documents"));

        QTRY_VERIFY(search->field()->resetButton()->isVisible());
        QTest::mouseClick(search->field()->resetButton(), Qt::LeftButton);
        QTRY_VERIFY(!committed());
        QVERIFY(postedEventsRan());
        QVERIFY(!search->panel());
        QVERIFY(r.openTab(QStringLiteral("Mitglieder")));
        QTRY_VERIFY_WITH_TIMEOUT(r.app().location().startsWith(QStringLiteral("/members")), kWait);
        QVERIFY(!search->panel());
    }

    // Clocked in on a project chosen for the timer, a pause, back to work
    // and clocked out: the hour entry with its project and the times
    // rounded to the tenant's quarter hours.
    void worktimeClockInPauseResumeClockOut() {
        // A Wednesday morning before the day's first clock-in.
        Road r(AppTime::dateTime(2026, 12, 16, 9, 0));
        r.f.store.withRecords([](devserver::Records& records) {
            std::vector<qint64> timers;
            for (const auto& [id, any] : records.all(1, "live_timer"))
                timers.push_back(id);
            for (qint64 id : timers)
                records.remove(1, "live_timer", id);
        });
        ManualClock& clock = r.f.app.life.auth.clock;
        QVERIFY(r.start());
        QVERIFY(r.openTab(QStringLiteral("Arbeitszeit")));
        QTRY_VERIFY_WITH_TIMEOUT(r.app().location().startsWith(QStringLiteral("/worktime/")), kWait);
        WorkingInputLiveContent* live = nullptr;
        const auto liveShown = [&] {
            auto* tab = r.onScreen<WorktimeEntriesTab>();
            live = tab ? tab->liveContent() : nullptr;
            return live && live->isVisible() && live->controls() && live->controls()->isVisible() &&
                   live->projectLabel();
        };
        QTRY_VERIFY_WITH_TIMEOUT(liveShown(), kWait);
        QCOMPARE(live->controls()->startPauseButton()->text(), QStringLiteral("Start"));

        // The choir's project: its one structure, segment and article follow.
        QTest::mouseClick(live->projectLabel(), Qt::LeftButton);
        WorktimeLiveProjectSelector* selector = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                AppDialog* d = dialogOnTop(r);
                selector = d ? d->findChild<WorktimeLiveProjectSelector*>() : nullptr;
                return selector && selector->isVisible();
            }(),
            kWait);
        pickInComboBox(selector->fields()->box(WorktimeProjectSelector::project),
                       QStringLiteral("Kirchenchor"));
        QTRY_VERIFY(selector->confirmButton()->isEnabled());
        QTest::mouseClick(selector->confirmButton(), Qt::LeftButton);
        const QString project = QStringLiteral("Kirchenchor / Chorprobe");
        QTRY_VERIFY_WITH_TIMEOUT(liveShown() && live->projectLabel()->text() == project, kWait);

        // Each press once the controls show the timer as it now is.
        const auto press = [&](QPushButton* (WorktimeLiveControls::*button)() const, const QString& then) {
            QTRY_VERIFY_WITH_TIMEOUT(liveShown() && (live->controls()->*button)()->isEnabled(), kWait);
            QTest::mouseClick((live->controls()->*button)(), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(liveShown() && !live->controls()->isBusy() &&
                                         live->controls()->startPauseButton()->text() == then,
                                     kWait);
        };
        press(&WorktimeLiveControls::startPauseButton, QStringLiteral("Pause"));
        QCOMPARE(live->controls()->stopButton()->text(), QStringLiteral("Ausstempeln"));
        clock.advance(std::chrono::minutes(30));
        QTRY_COMPARE_WITH_TIMEOUT(live->workLabel()->text(), QStringLiteral("00:30:00"), kWait);
        press(&WorktimeLiveControls::startPauseButton, QStringLiteral("Fortsetzen"));
        clock.advance(std::chrono::minutes(15));
        QTRY_VERIFY_WITH_TIMEOUT(liveShown() && live->breakLabel()->isVisible() &&
                                     live->breakLabel()->text() == QStringLiteral("00:15:00"),
                                 kWait);
        QCOMPARE(live->workLabel()->text(), QStringLiteral("00:30:00"));
        press(&WorktimeLiveControls::startPauseButton, QStringLiteral("Pause"));
        clock.advance(std::chrono::minutes(13));
        QTRY_COMPARE_WITH_TIMEOUT(live->workLabel()->text(), QStringLiteral("00:43:00"), kWait);
        r.screenshot(QStringLiteral("road_worktime_running.png"));
        press(&WorktimeLiveControls::stopButton, QStringLiteral("Start"));

        // 09:00 to 09:58 less a quarter of an hour's pause, in quarter hours.
        QStringList rows;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                rows = dayGridRows(r);
                return std::any_of(rows.begin(), rows.end(), [&](const QString& row) {
                    return row.endsWith(QLatin1Char('|') + project);
                });
            }(),
            kWait);
        QVERIFY2(rows.contains(QStringLiteral("00:45|09:00|10:00|00:15|") + project),
                 qPrintable(rows.join('\n')));
        r.screenshot(QStringLiteral("road_worktime_booked.png"));
    }

    // A section of the working time left for the dashboard, while its
    // drawer's tree is made anew (another tenant and back, another language
    // and back): the tab opens again on that section, the drawer marks it
    // and the bar shows its tools; a click on another section goes there.
    void worktimeSectionAfterTheDrawerWasMadeAnew_data() {
        QTest::addColumn<QString>("away");
        QTest::newRow("St. Josef and back") << "tenant";
        QTest::newRow("French and back") << "language";
    }
    void worktimeSectionAfterTheDrawerWasMadeAnew() {
        QFETCH(QString, away);
        Road r;
        QVERIFY(r.start());
        QVERIFY(r.openTab(QStringLiteral("Arbeitszeit")));
        QTRY_VERIFY_WITH_TIMEOUT(r.app().location().startsWith(QStringLiteral("/worktime")), kWait);
        const QString capture = QStringLiteral("Erfassen|Erfassen|Erfassen");
        const QString absences = QStringLiteral("Absenzen|Absenzen|Absenzen");
        QTRY_COMPARE_WITH_TIMEOUT(worktimeSectionsShown(r), capture, kWait);
        QVERIFY(clickWorktimeSection(r, QStringLiteral("Absenzen")));
        QTRY_COMPARE_WITH_TIMEOUT(worktimeSectionsShown(r), absences, kWait);
        QCOMPARE(r.app().location(), QStringLiteral("/worktime/absence"));

        QVERIFY(r.openTab(QStringLiteral("Dashboard")));
        QTRY_COMPARE(r.app().location(), QStringLiteral("/dashboard"));
        if (away == "tenant") {
            switchTenant(r, 2, kJosef);
            discardForgottenTimer(r);
            switchTenant(r, 1, kAnna);
        } else {
            switchLanguage(r, AppLanguage::fr);
            switchLanguage(r, AppLanguage::de);
        }
        QTRY_COMPARE(r.app().location(), QStringLiteral("/dashboard"));
        // The drawer's tree, made anew, reports its selection once it is
        // shown again: the event after which drawer, bar and page agree.
        WorktimeTreeUi* tree = r.app().scope().existing(worktimeTreeUiProvider, 1);
        QVERIFY(tree);
        bool reported = false;
        QObject listening; // goes before what the lambda reads
        connect(tree, &StateHolder::changed, &listening, [&reported, tree] {
            reported = reported || tree->state().selectedType == WorktimeTreeNodeType::absence;
        });
        QVERIFY(r.openTab(QStringLiteral("Arbeitszeit")));
        QTRY_COMPARE_WITH_TIMEOUT(r.app().location(), QStringLiteral("/worktime/absence"), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(reported, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(worktimeSectionsShown(r), absences, kWait);
        QCOMPARE(r.app().location(), QStringLiteral("/worktime/absence"));
        r.screenshot(QStringLiteral("road_worktime_absences_again.png"));

        QVERIFY(clickWorktimeSection(r, QStringLiteral("Erfassen")));
        QTRY_COMPARE_WITH_TIMEOUT(worktimeSectionsShown(r), capture, kWait);
        QCOMPARE(r.app().location(), QStringLiteral("/worktime/actions"));
    }

    // Another language chosen while a section of the working time is on
    // screen: the drawer's sections, the bar and the page read in it, and
    // the page stays on that section.
    void worktimeSectionsInTheLanguageChosenOnThePage_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("title"); // in Italian
        QTest::newRow("capture") << "Erfassen"
                                 << "/worktime/actions"
                                 << "Rilevazione";
        QTest::newRow("absences") << "Absenzen"
                                  << "/worktime/absence"
                                  << "Assenze";
    }
    void worktimeSectionsInTheLanguageChosenOnThePage() {
        QFETCH(QString, section);
        QFETCH(QString, route);
        QFETCH(QString, title);
        Road r;
        QVERIFY(r.start());
        QVERIFY(r.openTab(QStringLiteral("Arbeitszeit")));
        QTRY_VERIFY_WITH_TIMEOUT(r.app().location().startsWith(QStringLiteral("/worktime")), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(clickWorktimeSection(r, section), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(r.app().location(), route, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(worktimeSectionsShown(r), QStringList(3, section).join(QLatin1Char('|')),
                                  kWait);

        switchLanguage(r, AppLanguage::it);
        QVERIFY(postedEventsRan());
        const auto drawerRows = [&r] {
            QStringList titles;
            auto* drawer = r.onScreen<WorkTimeDrawer>();
            if (SuperTreeModel* model = drawer && drawer->tree() ? drawer->tree()->treeModel() : nullptr)
                for (int i = 0; i < model->rowCount(); ++i)
                    titles << model->index(i, 0).data().toString() +
                                  (model->index(i, 0).data(SuperTreeModel::IsSelectedRole).toBool()
                                       ? QStringLiteral("*")
                                       : QString());
            return titles;
        };
        QStringList expected{"Rilevazione", "Lavoro", "Ferie", "Assenze"};
        expected[expected.indexOf(title)] += QLatin1Char('*');
        QTRY_COMPARE_WITH_TIMEOUT(drawerRows().join(QLatin1Char('|')), expected.join(QLatin1Char('|')),
                                  kWait);
        QCOMPARE(r.app().location(), route);
        // Drawer, bar and page on the same section.
        QTRY_COMPARE(worktimeSectionsShown(r), QStringList({title, section, section}).join(QLatin1Char('|')));
        r.screenshot(QStringLiteral("road_worktime_in_italian.png"));
        if (section == QStringLiteral("Absenzen")) {
            auto* page = r.onScreen<WorktimeAbsenceTab>();
            QVERIFY(page);
            QTRY_VERIFY_WITH_TIMEOUT(!page->centreLabels().isEmpty(), kWait);
            QCOMPARE(page->centreLabels().first()->text(), title);
        }
        switchLanguage(r, AppLanguage::de);
    }

    // A key set picked in the drawer, "Neue Ausgabe" on the bar, the form
    // filled and saved: the new distribution among the set's cards.
    void keysNewDistributionOfASet() {
        Road r(AppTime::dateTime(2026, 12, 16, 10, 0));
        QVERIFY(r.start());
        KeyManagementPage* page = nullptr;
        KeyModel set;
        openNewDistribution(r, page, set);
        QVERIFY(page);
        QVERIFY(!page->keySection()->receiptButton()->isVisible());
        fillAndSaveDistribution(page, QStringLiteral("Zoé"), QStringLiteral("Brunner"),
                                QStringLiteral("Sakristanin"));

        // The stored distribution: its receipt is offered, and the set's
        // list shows its card, selected.
        QTRY_VERIFY_WITH_TIMEOUT(page->keySection()->receiptButton()->isVisible(), kWait);
        KeyManagementResultView* results = r.onScreen<KeyManagementResultView>();
        QVERIFY(results);
        const QString expected = QStringLiteral("Nr. %1 / Ausgabe 16.12.2026").arg(set.schluesselNummer);
        int card = -1;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QList<KeyResultCard>& cards = results->model().cards();
                card = -1;
                for (int i = 0; i < cards.size(); ++i)
                    if (cards[i].title == QStringLiteral("Zoé Brunner"))
                        card = i;
                return card >= 0 && cards[card].subtitle == expected && cards[card].selected;
            }(),
            kWait);
        for (const KeyResultCard& c : results->model().cards())
            QVERIFY2(c.subtitle.startsWith(QStringLiteral("Nr. %1 /").arg(set.schluesselNummer)),
                     qPrintable(c.subtitle));
        QVERIFY(results->list()->isVisible());
        QVERIFY(results->list()->viewport()->rect().intersects(
            results->list()->visualRect(results->model().index(card))));
        r.screenshot(QStringLiteral("road_keys_new_distribution.png"));
    }

    // A form saved in a page, by a click on its button: the keyboard stays
    // in the page (on the form, or where the page goes after the save),
    // never in the title bar's search field, where the next keys would
    // start a search.
    void theKeyboardStaysInThePageAfterASave_data() {
        QTest::addColumn<QString>("form");
        QTest::newRow("a new key distribution") << "key";
        QTest::newRow("a new hour entry") << "hours";
    }
    void theKeyboardStaysInThePageAfterASave() {
        QFETCH(QString, form);
        Road r(AppTime::dateTime(2026, 12, 16, 10, 0));
        QVERIFY(r.start());
        // The user's window, the one the keyboard types into.
        r.app().window.activateWindow();
        QTRY_VERIFY(r.app().window.isActiveWindow());
        if (form == "key") {
            KeyManagementPage* page = nullptr;
            KeyModel set;
            openNewDistribution(r, page, set);
            QVERIFY(page);
            fillAndSaveDistribution(page, QStringLiteral("Lea"), QStringLiteral("Gisler"),
                                    QStringLiteral("Organistin"));
            QTRY_VERIFY_WITH_TIMEOUT(page->keySection()->receiptButton()->isVisible(), kWait);
            QTRY_VERIFY_WITH_TIMEOUT(page->saveButton()->isEnabled(), kWait);
            checkKeyboardIn(r, page);
            r.screenshot(QStringLiteral("road_keys_saved_keyboard.png"));
            return;
        }
        QVERIFY(r.openTab(QStringLiteral("Arbeitszeit")));
        QTRY_VERIFY_WITH_TIMEOUT(r.app().location().startsWith(QStringLiteral("/worktime")), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(r.onScreen<WorktimeEntriesTab>() && !dayGridRows(r).isEmpty(), kWait);
        QVERIFY(postedEventsRan());
        CommandBarButton* add = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                auto* bar = r.onScreen<WorktimeDrawerCommandBar>();
                return (add = bar ? pressable(bar->bar(), CommandBarKey(WorktimeDrawerCommandKey::addHour))
                                  : nullptr) != nullptr;
            }(),
            kWait);
        // A press on the bar, which takes no keyboard, gives it to the
        // shell's page, as on every part of a page that takes none; the
        // release opens the dialog.
        QTest::mousePress(add, Qt::LeftButton);
        const QPointer<QWidget> before = QApplication::focusWidget();
        QTest::mouseRelease(add, Qt::LeftButton);
        WorktimeInputContent* input = nullptr;
        const bool ready = QTest::qWaitFor(
            [&] {
                AppDialog* d = dialogOnTop(r);
                input = d ? d->findChild<WorktimeInputContent*>() : nullptr;
                return input && input->saveButton() && input->saveButton()->isVisible() &&
                       input->saveButton()->isEnabled();
            },
            kWait);
        r.screenshot(QStringLiteral("road_worktime_new_entry.png"));
        QVERIFY2(ready, qPrintable(input ? input->noticeText() : QStringLiteral("no input")));
        QPointer<WorktimeInputContent> saving = input;

        QTest::mouseClick(input->saveButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!saving || !saving->isVisible(), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!dialogOnTop(r), kWait);
        checkKeyboardIn(r, r.onScreen<WorktimeShellFrame>(), before);
    }

    // A member search, then a click on the group the list showed before it
    // (the tree sees no new selection): the list is the group's again, and
    // the search field says so (empty, without its clear button) instead of
    // reading the search.
    void aGroupPickedAfterASearchLeavesAnEmptySearchField() {
        Road r;
        QVERIFY(r.start());
        QVERIFY(r.openTab(QStringLiteral("Mitglieder")));
        QTRY_VERIFY(r.app().location().startsWith(QStringLiteral("/members")));
        InsideResultView* list = openGroupWithPersons(r);
        QVERIFY(list);
        const QString shownGroup = list->headerText();
        const PersonSummaryModel person = personOf(list->params().state.results.first());

        SearchPanelOverlay* search = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((search = r.onScreen<SearchPanelOverlay>()), kWait);
        SearchInputNotifier& state =
            r.app().scope().read(inputSearchProvider, SearchInputKey{search->searchKey(), 1});
        QTRY_VERIFY_WITH_TIMEOUT(
            state.state().hasValue() && !state.state().value().availableCategories().isEmpty(), kWait);
        QLineEdit* edit = search->field()->lineEdit();
        QTest::mouseClick(edit, Qt::LeftButton);
        QTRY_VERIFY(edit->hasFocus());
        QVERIFY(typeKeys(person.lastName));
        QTRY_COMPARE_WITH_TIMEOUT(state.state().value().query(), person.lastName, kWait);
        QVERIFY(pressKey(Qt::Key_Return));
        QTRY_VERIFY_WITH_TIMEOUT((list = membersList(r)) && list->params().isSearchMode &&
                                     list->shownPhase() == SearchHitsPhase::answered,
                                 kWait);
        QCOMPARE(edit->text(), person.lastName);
        QTRY_VERIFY(search->field()->resetButton()->isVisible());

        // The same group, as a user finds it in the side bar.
        MembersDrawer* drawer = r.onScreen<MembersDrawer>();
        QVERIFY(drawer && drawer->tree());
        MembersTreeView* tree = drawer->tree();
        QModelIndex at;
        for (QModelIndex index = tree->treeModel()->index(0, 0); index.isValid() && !at.isValid();
             index = tree->indexBelow(index))
            if (index.data(SuperTreeModel::NodeTypeRole).toInt() == int(T::groupHeader) &&
                shownGroup.contains(index.data(Qt::DisplayRole).toString()))
                at = index;
        QVERIFY(at.isValid());
        tree->scrollTo(at);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->tileOf(at).title.center());
        QTRY_VERIFY_WITH_TIMEOUT((list = membersList(r)) && !list->params().isSearchMode &&
                                     list->headerText() == shownGroup,
                                 kWait);
        QTRY_COMPARE(edit->text(), QString());
        QTRY_VERIFY(!search->field()->resetButton()->isVisible());
        QVERIFY(!state.state().value().hasCommittedSearch());
    }

    // St. Josef has neither keys nor events: a switch to it asks the server
    // nothing of theirs, however much of them was open before.
    void aTenantIsAskedNothingOfModulesItLacks() {
        Road r;
        QVERIFY(r.start());
        QVERIFY(r.openTab(QStringLiteral("Schlüssel")));
        QTRY_COMPARE(r.app().location(), QStringLiteral("/key-management"));
        QTRY_VERIFY_WITH_TIMEOUT(
            r.app().scope().existing(keyManagementDrawerProvider, 1) &&
                r.app().scope().existing(keyManagementDrawerProvider, 1)->state().hasValue(),
            kWait);
        QVERIFY(r.openTab(QStringLiteral("Events")));
        QTRY_COMPARE(r.app().location(), QStringLiteral("/events"));
        QVERIFY(r.openTab(QStringLiteral("Dashboard")));
        QTRY_COMPARE(r.app().location(), QStringLiteral("/dashboard"));

        const int before = r.app().life.gateway.requestCount();
        switchTenant(r, 2, kJosef);
        discardForgottenTimer(r);
        // A later load of St. Josef, answered: what the switch asked for
        // reached the server before it.
        QVERIFY(r.openTab(QStringLiteral("Mitglieder")));
        QTRY_COMPARE(r.app().location(), QStringLiteral("/members"));
        const auto membersOfJosefAnswered = [&] {
            const MembersDrawerNotifier* drawer = r.app().scope().existing(membersDrawerProvider, 2);
            return drawer && drawer->state().hasValue();
        };
        QTRY_VERIFY_WITH_TIMEOUT(membersOfJosefAnswered(), kWait);
        QStringList asked;
        const std::vector<RecordedRequest> requests = r.app().life.gateway.requests();
        for (std::size_t i = std::size_t(before); i < requests.size(); ++i) {
            const RecordedRequest& q = requests[i];
            const int tenant = q.query     ? q.query->meta().tenant_id()
                               : q.command ? q.command->meta().tenant_id()
                                           : 0;
            const int hundred = q.action() / 100;
            if (tenant == 2 && (hundred == 2 || hundred == 6))
                asked << QString::fromStdString(
                    communicator::ProtoAction_Name(communicator::ProtoAction(q.action())));
        }
        QVERIFY2(asked.isEmpty(), qPrintable(asked.join(QStringLiteral(", "))));
    }

    // The account menu: another tenant and another language keep the page
    // the user is on (or the dashboard where the tenant has no such tab),
    // and the way out.
    void accountSwitchesTenantAndLanguageOnTheSamePageAndSignsOut() {
        Road r;
        QVERIFY(r.start());
        // The working-time tab once visited: its drawer lives on in the
        // branch and answers every change of language and tenant.
        QVERIFY(r.openTab(QStringLiteral("Arbeitszeit")));
        QTRY_VERIFY_WITH_TIMEOUT(r.app().location().startsWith(QStringLiteral("/worktime/")), kWait);

        QVERIFY(r.openTab(QStringLiteral("Events")));
        QTRY_COMPARE(r.app().location(), QStringLiteral("/events"));
        switchLanguage(r, AppLanguage::fr);
        QVERIFY(postedEventsRan());
        QCOMPARE(r.app().location(), QStringLiteral("/events"));
        QTRY_COMPARE(tabLabels(*r.shell()).at(2), QStringLiteral("Événements"));
        r.screenshot(QStringLiteral("road_events_in_french.png"));
        switchLanguage(r, AppLanguage::de);
        QVERIFY(postedEventsRan());
        QCOMPARE(r.app().location(), QStringLiteral("/events"));

        // The keys' tab is not offered in St. Josef: its dashboard. There
        // the timer left running over night is discarded.
        QVERIFY(r.openTab(QStringLiteral("Schlüssel")));
        QTRY_COMPARE(r.app().location(), QStringLiteral("/key-management"));
        switchTenant(r, 2, kJosef);
        discardForgottenTimer(r);
        QVERIFY(postedEventsRan());
        QCOMPARE(r.app().location(), QStringLiteral("/dashboard"));
        // Members in St. Josef; back to St. Anna's keys and to St. Josef's
        // members, in another language in between.
        QVERIFY(r.openTab(QStringLiteral("Mitglieder")));
        QTRY_COMPARE(r.app().location(), QStringLiteral("/members"));
        switchTenant(r, 1, kAnna);
        QVERIFY(postedEventsRan());
        QCOMPARE(r.app().location(), QStringLiteral("/key-management"));
        switchLanguage(r, AppLanguage::en);
        QVERIFY(postedEventsRan());
        QCOMPARE(r.app().location(), QStringLiteral("/key-management"));
        switchTenant(r, 2, kJosef);
        QVERIFY(postedEventsRan());
        QCOMPARE(r.app().location(), QStringLiteral("/members"));
        r.screenshot(QStringLiteral("road_members_after_switches.png"));

        // Licences and back: (reached from the account menu; not yet here).

        // Signing out: the sign-in page, nothing of the session left.
        AccountTenantMenu* menu = openAccountMenu(r);
        QVERIFY(menu);
        QTRY_VERIFY(menu->header()->signOutButton());
        AppScope* before = &r.app().scope();
        QTest::mouseClick(menu->header()->signOutButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(&r.app().scope() != before, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<LoginPage*>(r.app().view().currentPage()), kWait);
        QVERIFY(!r.shell());
    }
};

ORV_TEST_MAIN(TestMainRoad)

} // namespace tst_main_road

#include "tst_main_road.moc"
