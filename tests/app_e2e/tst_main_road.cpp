// The main road of every module, walked through the assembled program as
// a new user walks it: the real router, registrations, frames and shell,
// the devserver's record store with its sample data behind the test
// gateway, and every step taken by mouse and keyboard events.

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QtTest>

#include "app/account/widgets/account_tenant_menu.h"
#include "core/auth/ui/busy_button.h"
#include "core/auth/ui/login_confirmation_page.h"
#include "core/auth/ui/login_page.h"
#include "core/components/widgets/chip_selector.h"
#include "core/components/widgets/text_fields.h"
#include "core/l10n/app_locale.h"
#include "core/shell/statusbar/app_status_bar.h"
#include "core/shell/titlebar/anchored_menu.h"
#include "core/shell/titlebar/desktop_title_bar.h"
#include "core/shell/titlebar/title_bar_right.h"
#include "core/time/app_time.h"
#include "core/widgets/elided_label.h"
#include "features/dashboard/widgets/dashboard_page.h"
#include "features/search/presentation/search_input/search_input.h"
#include "features/search/presentation/search_input/search_panel_overlay.h"
#include "features/search/presentation/search_result/full_result_view.h"
#include "features/search/presentation/search_result/inside_result_view.h"
#include "features/search/presentation/search_result/result_list_model.h"
#include "features/search/states/search_input_notifier.h"
#include "features/search/widgets/search_tile/result_tiles.h"
#include "member.pb.h"
#include "modules/event/calendar/widgets/calendar_component.h"
#include "modules/event/presentation/appointment_input/sections/appointment_input_content.h"
#include "modules/event/presentation/appointment_input/tabs/appointment_tab.h"
#include "modules/event/presentation/calendar_area/event_calendar_widget.h"
#include "modules/event/presentation/calendar_area/events_calendar_providers.h"
#include "modules/event/presentation/calendar_area/events_main_command_bar.h"
#include "modules/event/presentation/main/events_main.h"
#include "modules/key_management/presentation/form/key_form_sections.h"
#include "modules/key_management/presentation/form/key_management_page.h"
#include "modules/key_management/presentation/widgets/key_management_command_bars.h"
#include "modules/key_management/presentation/widgets/key_management_drawer.h"
#include "modules/key_management/presentation/widgets/key_management_result_view.h"
#include "modules/key_management/providers/key_management_command_bars.h"
#include "modules/member/presentation/main/family_fields_widget.h"
#include "modules/member/presentation/main/members_main.h"
#include "modules/member/presentation/main/person_fields_widget.h"
#include "modules/member/presentation/main/tabs/person_data_tab.h"
#include "modules/member/presentation/shell/members_drawer.h"
#include "modules/member/presentation/shell/members_result_view.h"
#include "modules/member/widgets/field_builder.h"
#include "modules/member/widgets/field_grid_builder.h"
#include "modules/member/widgets/persons_list_widget.h"
#include "modules/worktime/presentation/live/worktime_live_controls.h"
#include "modules/worktime/presentation/tabs/worktime_entries_tab.h"
#include "modules/worktime/presentation/work_input_live/working_input_live_content.h"
#include "shared/controls/command_bar/widgets/command_bar_button.h"
#include "shared/controls/command_bar/widgets/super_commandbar.h"
#include "shared/controls/command_bar/widgets/super_commandbar_item.h"
#include "shared/controls/dashboard/widgets/super_dashboard.h"
#include "shared/controls/dashboard/widgets/super_dashboard_card.h"
#include "shared/controls/data_grid/super_data_grid_model.h"
#include "shared/controls/data_grid/widgets/super_data_grid.h"
#include "shared/controls/time_picker/widgets/time_field_trigger.h"
#include "shared/dialogs/save_failed_decision.h"
#include "shared/dialogs/widgets/app_dialog.h"
#include "support/sample_life.h"

using namespace orv;
using namespace orv::test;

namespace {

using T = MembersTreeNodeTypes;

const QString kAnna = QStringLiteral("Pfarrei St. Anna");
const QString kJosef = QStringLiteral("Pfarrei St. Josef");
constexpr int kWait = 20000;

// The sample program on a desktop window, and what a user finds on it.
struct Road {
    SampleLife f{AppTime::now()};

    AppLife& app() { return f.app; }
    template <class W> W* onScreen(const QString& name = {}) { return f.onScreen<W>(name); }
    MainShell* shell() { return f.app.shell(); }

    // With the tokens of an earlier run, as most starts are.
    bool start() { return f.signIn(true) != nullptr; }

    // Clicks the navigation column's tab of that label.
    bool openTab(const QString& label) {
        MainShell* s = shell();
        if (!s)
            return false;
        for (NavigationDestination* d : s->navigation()->destinations()) {
            if (d->text() == label) {
                QTest::mouseClick(d, Qt::LeftButton);
                return true;
            }
        }
        return false;
    }

    void screenshot(const QString& name) { keepScreenshot(f.app.window.grab().toImage(), name); }
};

// Types text as key presses; also letters beyond ASCII, as in "Zoé".
void typeText(QWidget* widget, const QString& text) {
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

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

// Answers the forgotten clock-out prompt of a tenant whose timer ran over
// night, as the user did: the entry is discarded.
void discardForgottenTimer(Road& r) {
    QPushButton* discard = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        (discard = r.onScreen<QPushButton>(QStringLiteral("forgottenClockOutDiscard"))) != nullptr, kWait);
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
    QTRY_VERIFY_WITH_TIMEOUT(!r.onScreen<QPushButton>(QStringLiteral("forgottenClockOutDiscard")), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(!r.shell()->isPromptOpen(), kWait);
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
    for (AppDialog* d : r.app().window.findChildren<AppDialog*>())
        if (d->isVisible() && !d->isClosing())
            return d;
    return nullptr;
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

} // namespace

class TestMainRoad : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(AppTime::initialize()); }

    // Name, password and the code on the sign-in pages; the dashboard
    // then shows the tenant's cards with their titles.
    void signInShowsTheDashboardWithItsCards() {
        Road r;
        r.app().show();
        LoginPage* login = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((login = qobject_cast<LoginPage*>(r.app().view().currentPage())) &&
                                     login->signInButton()->isEnabled(),
                                 kWait);
        QTest::keyClicks(login->userNameField()->lineEdit(),
                         QString::fromLatin1(devserver::SampleData::userName));
        QTest::keyClicks(login->passwordField()->lineEdit(),
                         QString::fromLatin1(devserver::SampleData::password));
        QTest::mouseClick(login->signInButton(), Qt::LeftButton);
        LoginConfirmationPage* confirm = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (confirm = qobject_cast<LoginConfirmationPage*>(r.app().view().currentPage())) &&
                confirm->codeField()->isEnabled(),
            kWait);
        QTest::keyClicks(confirm->codeField()->lineEdit(),
                         QString::fromLatin1(devserver::SampleData::confirmationCode));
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
            typeText(edit, name);
            // As a user sees the quick hits come before pressing Enter.
            QTRY_COMPARE_WITH_TIMEOUT(state.state().value().query(), name, kWait);
            QTest::keyClick(edit, Qt::Key_Return);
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
            QTest::qWait(200);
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

        // The keyboard in the list: the next row opens as a click would.
        list = membersList(r);
        QVERIFY(list);
        const QList<ResultEntry> rows = list->model()->entries();
        QVERIFY(rows.size() >= 2);
        QTest::mouseClick(list->list()->viewport(), Qt::LeftButton, {},
                          list->rowRect(rows[0]->key()).center());
        QTRY_VERIFY_WITH_TIMEOUT(atPerson(r, personOf(rows[0]).id), kWait);
        QTRY_VERIFY(list->list()->hasFocus());
        QTest::keyClick(list->list(), Qt::Key_Down);
        const PersonSummaryModel next = personOf(rows[1]);
        QTRY_VERIFY_WITH_TIMEOUT(atPerson(r, next.id), kWait);
        page = personPageOf(r, next.id);
        QVERIFY(page);
        checkPersonPage(page, next);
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
        r.screenshot(QStringLiteral("road_events_week.png"));
        QTest::mouseClick(calendar, Qt::LeftButton, {}, area->bounds.center().toPoint());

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
                for (AppDialog* d : r.app().window.findChildren<AppDialog*>())
                    if (d->isVisible() && !d->isClosing() && d->findChild<QTimeEdit*>())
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
        QTest::qWait(200);
        QCOMPARE(r.app().location(), QStringLiteral("/events"));
        QTRY_COMPARE(tabLabels(*r.shell()).at(2), QStringLiteral("Événements"));
        r.screenshot(QStringLiteral("road_events_in_french.png"));
        switchLanguage(r, AppLanguage::de);
        QTest::qWait(200);
        QCOMPARE(r.app().location(), QStringLiteral("/events"));

        // The keys' tab is not offered in St. Josef: its dashboard. There
        // the timer left running over night is discarded.
        QVERIFY(r.openTab(QStringLiteral("Schlüssel")));
        QTRY_COMPARE(r.app().location(), QStringLiteral("/key-management"));
        switchTenant(r, 2, kJosef);
        discardForgottenTimer(r);
        QTest::qWait(200);
        QCOMPARE(r.app().location(), QStringLiteral("/dashboard"));
        // Members in St. Josef; back to St. Anna's keys and to St. Josef's
        // members, in another language in between.
        QVERIFY(r.openTab(QStringLiteral("Mitglieder")));
        QTRY_COMPARE(r.app().location(), QStringLiteral("/members"));
        switchTenant(r, 1, kAnna);
        QTest::qWait(200);
        QCOMPARE(r.app().location(), QStringLiteral("/key-management"));
        switchLanguage(r, AppLanguage::en);
        QTest::qWait(200);
        QCOMPARE(r.app().location(), QStringLiteral("/key-management"));
        switchTenant(r, 2, kJosef);
        QTest::qWait(200);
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

QTEST_MAIN(TestMainRoad)
#include "tst_main_road.moc"
