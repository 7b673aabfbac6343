/*
 * Drives the working-time input block through its widgets as a user would, with key presses in the
 * project boxes and clicks on switches, time fields, calendar days and buttons. It then checks
 * what shows, what the input state holds and which hour commands reached the gateway. The fixture
 * signs in a user with chosen permission bits, fills the holders of three tenants and opens the
 * block in a dialog; the block's callback records how it closed. Loading, saving and layout finish
 * in the event loop, so many checks wait instead of looking once. The project selector also has a
 * test of its own, without the fixture.
 */
#include <atomic>
#include <functional>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include "core/components/widgets/app_text_field.h"
#include "core/components/widgets/failed_load_view.h"
#include "core/components/widgets/switch_button.h"
#include "core/components/widgets/text_fields.h"
#include "core/l10n/app_locale.h"
#include "core/messages/app_message_bus.h"
#include "core/permissions/permission_mask.h"
#include "core/theme/ui/theme_qt.h"
#include "core/theme/ui/ui_context.h"
#include "core/time/app_date.h"
#include "core/time/app_time.h"
#include "core/widgets/elided_label.h"
#include "devserver/record_store.h"
#include "modules/worktime/data/worktime_repository.h"
#include "modules/worktime/mappers/worktime_mapper.h"
#include "modules/worktime/presentation/work_input/time_field_button.h"
#include "modules/worktime/presentation/work_input/time_off_form.h"
#include "modules/worktime/presentation/work_input/work_form.h"
#include "modules/worktime/presentation/work_input/worktime_input_content.h"
#include "modules/worktime/presentation/work_input/worktime_project_selector.h"
#include "modules/worktime/save/worktime_input_catalogue.h"
#include "modules/worktime/state/input/worktime_input.h"
#include "modules/worktime/state/worktime_state_providers.h"
#include "shared/controls/calendar/widgets/super_month_calendar.h"
#include "shared/controls/time_picker/widgets/super_time_picker.h"
#include "shared/dialogs/widgets/app_dialog.h"
#include "support/open_dialogs.h"
#include "support/screenshot.h"
#include "support/session_fixture.h"
#include "support/test_main.h"
#include "support/ui_test_context.h"
#include "support/user_input.h"
#include "worktime.pb.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_worktime_input_content {
using Level = WorktimeProjectSelector::Level;

namespace {

constexpr int kTenant = 4;
// A tenant without projects, and one without a holiday article.
constexpr int kNoProjects = 5;
// Has one project with a single record on each level and one booked visit, which reuses the id of
// the mass.
constexpr int kNoHolidays = 6;
constexpr int kUserId = 21;

// Entries of tenant 4: an approved visit, the last productive entry (a
// mass from 8:00 to 12:30 with half an hour's break), a holiday and an old
// visit outside the booking window.
constexpr int kApproved = 39;
// The holiday has the higher id, so a preselection that took the newest entry of whatever kind
// would pick it instead of the mass.
constexpr int kMass = 40;
constexpr int kHoliday = 41;

// The year is fixed to 2025 and the date is built in the app's zone, so the tests do not depend on
// the machine's zone.
QDateTime day(int month, int d, int hour = 0) {
    return AppTime::dateTime(2025, month, d, hour);
}

// Hour entries keep start, end and break as durations since midnight, so 12:30 becomes twelve and
// a half hours.
AppDuration at(int hour, int minute = 0) {
    return AppTime::timeOfDayToDuration(TimeOfDay{hour, minute});
}

HourModel entry(int id, int article, const QDateTime& date, double hours) {
    HourModel e;
    e.id = id;
    e.date = CalendarInstant(date);
    // Articles live in structure article / 100 and segment article / 10.
    e.projectStructureId = article / 100;
    // Whole-number division: article 1011 gives segment 101 and structure 10. The ids in the
    // fixture's lists follow the same pattern, and a new article has to as well for this helper to
    // fit.
    e.projectSegmentId = article / 10;
    e.projectArticleId = article;
    e.workHours = hours;
    return e;
}

// The odd bits are write rights, each with its read right one below: 7 and 6 for the hours, 5 and
// 4 for from/to, the rest for lunch and kilometres.
const QList<int> kAllWrite{1, 3, 5, 7};

// Signed in to tenant 4 on Monday 3 November 2025, 10:00, with the input
// permissions a test asks for; hour commands reach the devserver's record
// store over the test gateway. The tenants' lists are put into their
// holders as the module's start-up leaves them.
struct Fixture {
    // Declared first and so destroyed last: the window and the block inside it work with the scope
    // this object hands out.
    SessionLife life;
    UiContext ui{life.root, UiContext::Options{true, Brightness::light}};
    devserver::RecordStore store;
    QWidget window;
    // Turns null when the dialog is deleted, which is how a test sees that it is really gone. The
    // plain content pointer below does not, so it is good only while the dialog lives.
    QPointer<AppDialog> dialog;
    WorktimeInputContent* content = nullptr;
    // Empty until the block calls back, which keeps "still open" apart from "closed without
    // saving".
    std::optional<bool> closedWith;

    explicit Fixture(const QList<int>& bits = kAllWrite) {
        life.auth.clock.setNow(day(11, 3, 10));
        life.auth.server.setActionPermissions(worktimeInputCatalogue());
        // The bits are granted for kTenant alone; the claims name neither of the other two
        // tenants.
        life.addUser("dora", kUserId, maskClaims({{kTenant, bits}}));
        // Without a handler the save command would have nothing to answer it. The default instance
        // tells the store which message type an "hour" record has.
        store.onCommand(
            communicator::WT_COMMAND_HOUR_DATA,
            devserver::RecordStore::recordCommand("hour", worktime::ProtoHourData::default_instance()));
        store.serve(life.gateway);
        life.seedTokensFor("dora");
        // Stops the run here, since without a session later checks would fail for reasons that
        // have nothing to do with the block.
        if (!life.settled() || !life.session().state().hasValue())
            qFatal("no session");

        AppScope& s = scope();
        // Order and counts matter to the key presses in the tests. Down steps from "Pfarrei" (two
        // structures) to "Abwesenheiten" (one structure, one segment, three articles) and on to
        // "Kirchenchor" (one record on every level).
        s.read(projectsProvider, kTenant).set({{1, "Pfarrei"}, {2, "Abwesenheiten"}, {3, "Kirchenchor"}});
        s.read(projectStructuresProvider, kTenant)
            .set({{10, "Seelsorge", 1}, {11, "Verwaltung", 1}, {20, "Absenzen", 2}, {30, "Chor", 3}});
        s.read(projectSegmentsProvider, kTenant)
            .set({{100, "Besuche", 10},
                  {101, "Gottesdienste", 10},
                  {110, "Büro", 11},
                  {200, "Abwesend", 20},
                  {300, "Proben", 30}});
        // Two articles are of kind "ferien", so a new holiday has to settle on the first, 2002.
        // "Krankheit" is the one absence of the other kind.
        s.read(projectArticlesProvider, kTenant)
            .set({{1001, "Besuch", 10, 100, "produktiv", ""},
                  {1002, "Weiterbildung", 10, 100, "unproduktiv", ""},
                  {1011, "Messe", 10, 101, "produktiv", ""},
                  {1101, "Buchhaltung", 11, 110, "produktiv", ""},
                  {2001, "Krankheit", 20, 200, "absenz", "einzeln"},
                  {2002, "Ferien", 20, 200, "absenz", "ferien"},
                  {2003, "Ferien Vorjahr", 20, 200, "absenz", "ferien"},
                  {3001, "Probe", 30, 300, "produktiv", ""}});
        QList<RequiredHoursModel> required;
        for (QDate d(2025, 9, 1); d <= QDate(2025, 12, 31); d = d.addDays(1)) {
            // Monday to Friday get 8.4 required hours; Saturday and Sunday get no record at all.
            if (d.dayOfWeek() <= 5)
                required.append({100.0, CalendarInstant(day(d.month(), d.day())), 8.4});
        }
        // For kNoProjects this is everything that is set: its project lists stay untouched, which
        // is what brings up the notice.
        for (int tenant : {kTenant, kNoProjects, kNoHolidays}) {
            s.read(requiredHoursProvider, tenant).set(required);
            s.read(worktimeConfigProvider, tenant).set(WorktimeConfigModel{15, 7, 10.0, 50});
        }

        // The approval is what locks this entry: the block opens it read-only, although its date
        // is close to that of the mass, which stays editable.
        HourModel approved = entry(kApproved, 1001, day(10, 29), 2.0);
        approved.approval = true;
        // The figures agree: 8:00 to 12:30 is four and a half hours, less half an hour's break
        // makes 4.0. Kilometres and comment are there to show that a new entry does not copy them.
        HourModel mass = entry(kMass, 1011, day(10, 31), 4.0);
        mass.startTime = at(8);
        mass.endTime = at(12, 30);
        mass.breakTime = at(0, 30);
        mass.km = 15;
        mass.comment = QStringLiteral("Allerheiligen");
        // Three entries to begin with; a test that saves one more expects four.
        s.read(hoursProvider, kTenant).set({approved, mass, entry(kHoliday, 2002, day(10, 30), 8.4)});

        s.read(projectsProvider, kNoHolidays).set({{1, "Pfarrei"}});
        s.read(projectStructuresProvider, kNoHolidays).set({{10, "Seelsorge", 1}});
        s.read(projectSegmentsProvider, kNoHolidays).set({{100, "Besuche", 10}});
        s.read(projectArticlesProvider, kNoHolidays).set({{1001, "Besuch", 10, 100, "produktiv", ""}});
        s.read(hoursProvider, kNoHolidays).set({entry(kMass, 1001, day(10, 31), 4.0)});

        // Wider than the 800 pixels from which the time fields stand in a row, so tests start with
        // the wide layout unless they resize.
        window.resize(1000, 900);
        window.show();
        // Clicks, visible regions and screenshots need a window that is really on screen.
        if (!QTest::qWaitForWindowExposed(&window))
            qFatal("no window");
    }

    AppScope& scope() { return life.scope(); }
    // Needs a loaded block, since a state that is loading or failed has no value to return. Read
    // it again after an action instead of keeping the reference.
    const WorktimeInputState& state(int tenant = kTenant) {
        return scope().read(worktimeInputProvider, tenant).state().value();
    }
    QList<AppMessage> messages() { return scope().read(appMessageBusProvider).state(); }

    // The block in a dialog, as the entries views open it; returns at once.
    WorktimeInputContent* show(int hourDataId, const QDateTime& date,
                               HourEntryType type = HourEntryType::work, int tenant = kTenant) {
        dialog = new AppDialog(&window, AppDialog::Params{});
        // The result is stored before the dialog is accepted, so it is there for a test that waits
        // for the dialog to go. The check covers a dialog that has been deleted already.
        content = new WorktimeInputContent(scope(), tenant, hourDataId, date, type, [this](bool saved) {
            closedWith = saved;
            if (dialog)
                dialog->accept();
        });
        dialog->setBody(content);
        dialog->open();
        return content;
    }

    // The block as show() opens it; returns once it has loaded.
    WorktimeInputContent* open(int hourDataId, const QDateTime& date,
                               HourEntryType type = HourEntryType::work, int tenant = kTenant) {
        show(hourDataId, date, type, tenant);
        // The form version rises above 0 with the first successful load. A test that expects the
        // load to fail has to use show(), because here it would end the run.
        if (!QTest::qWaitFor([this] { return content->formVersion() > 0; }, 5000))
            qFatal("the block did not load");
        return content;
    }

    // Looks the box up on each call: the selector replaces a box when its value or count changes,
    // so a kept pointer may be stale.
    QComboBox* box(Level level) const { return content->projectSelector()->box(level); }
    // Gives the four levels from project down to article; a level without a choice appears as an
    // empty text.
    QStringList shownChoices() const {
        QStringList out;
        for (Level l : {Level::project, Level::structure, Level::segment, Level::article})
            out << box(l)->currentText();
        return out;
    }

    // Filters by kind and action, so queries and the traffic of the sign-in do not count as saves.
    std::vector<RecordedRequest> hourCommands() const {
        std::vector<RecordedRequest> out;
        for (const RecordedRequest& r : life.gateway.requests())
            if (r.command && r.action() == communicator::WT_COMMAND_HOUR_DATA)
                out.push_back(r);
        return out;
    }

    // Clicks a day of the time-off calendar.
    void clickDay(const QDate& date) {
        // Works only while the time-off form is shown, because the work form has no calendar. The
        // day's rectangle is in the calendar's own coordinates, as the click expects.
        SuperMonthCalendar* calendar = content->timeOffForm()->calendar();
        QTest::mouseClick(calendar, Qt::LeftButton, {}, calendar->dayRect(date).center());
    }
};

// The labels of the work form a user sees, and those of them whose control
// takes input.
struct Visible {
    // Both lists follow the order in which visibleOf() visits the controls, and the second is a
    // subset of the first, so whole lists can be compared.
    QStringList shown;
    QStringList reacting;
};

// Visibility is asked relative to the form, so the result does not depend on the window being
// shown. Controls a mode or permission leaves out may be null and are skipped.
Visible visibleOf(WorkForm* form) {
    Visible v;
    const auto add = [&](const QString& text, bool reacts) {
        v.shown << text;
        if (reacts)
            v.reacting << text;
    };
    // The switch captions are written out here, while time fields and kilometres give their own
    // labels. A match on a switch therefore proves that it is there, not how it is worded.
    if (SwitchButton* s = form->periodSwitch(); s && s->isVisibleTo(form))
        add(QStringLiteral("Zeitraum bestimmen:"), s->isEnabled());
    for (auto f : {WorkForm::TimeField::start, WorkForm::TimeField::end, WorkForm::TimeField::breakTime,
                   WorkForm::TimeField::total}) {
        if (TimeFieldButton* b = form->timeField(f); b && b->isVisibleTo(form))
            add(b->label(), b->isEnabled());
    }
    if (SwitchButton* s = form->lunchSwitch(); s && s->isVisibleTo(form))
        add(QStringLiteral("Mittagessen:"), s->isEnabled());
    // A field that is enabled but read-only takes no input, so it counts as shown and not as
    // reacting. Unlike the others, this field is expected to exist in every case.
    if (AppTextField* km = form->kilometresField(); km->isVisibleTo(form))
        add(km->label(), km->isEnabled() && !km->lineEdit()->isReadOnly());
    return v;
}

// Every label text on screen under widget.
QStringList labelTexts(QWidget* widget) {
    QStringList out;
    // Searches the whole tree below the widget but finds labels alone; the text of buttons and
    // boxes is not included.
    for (QLabel* l : widget->findChildren<QLabel*>()) {
        if (l->isVisibleTo(widget) && !l->text().isEmpty())
            out << l->text();
    }
    return out;
}

} // namespace

// Except for the selector's test, the test functions build their own fixture, so a saved entry or
// a changed language cannot reach the next one.
class TestWorktimeInputContent : public QObject {
    Q_OBJECT

private slots:
    // Runs ahead of the other slots, because the fixture builds its dates and clock through
    // AppTime.
    void initTestCase() { QVERIFY(AppTime::initialize()); }

    void aNewWorkEntryOpensWithTheLastProductiveCascade() {
        Fixture f;
        // Id 0 asks for a new entry. Its cascade comes from the mass, entry 40, as the newer
        // holiday 41 is not productive.
        WorktimeInputContent* c = f.open(0, f.life.auth.clock.now().toDateTime());
        QCOMPARE(f.shownChoices(), (QStringList{"Pfarrei", "Seelsorge", "Gottesdienste", "Messe"}));
        QVERIFY(c->workForm());
        QPushButton* button = c->saveButton();
        QVERIFY(button);
        // The dialog grows to its body once laid out.
        QTRY_VERIFY(!button->visibleRegion().isEmpty());
        // Taken after the wait above, since a grab before the layout would show a window without
        // the button.
        const QImage image = f.window.grab().toImage();
        keepScreenshot(image, QStringLiteral("worktime-input-work.png"));
        // The button is filled with the theme's primary colour.
        const QRect buttonRect(button->mapTo(&f.window, QPoint(0, 0)), button->size());
        QVERIFY(hasColorIn(image, buttonRect, toQColor(f.ui.theme().colorScheme.primary)));
        // A new entry takes the cascade, not the extras, of the last one.
        QCOMPARE(c->workForm()->kilometresField()->text(), QStringLiteral("0"));
        QCOMPARE(c->workForm()->remarkField()->toPlainText(), QString());
        QVERIFY(!labelTexts(c).contains(QStringLiteral("Bitte Artikel wählen")));
        // Segment 101 holds "Messe" and nothing else; the box offers the articles of the chosen
        // segment, not the whole list.
        QCOMPARE(f.box(Level::article)->count(), 1);

        // Another project: its one structure and segment are chosen, the
        // three articles wait for a pick.
        QComboBox* projects = f.box(Level::project);
        QTest::keyClick(projects, Qt::Key_Down);
        QCOMPARE(f.state().selectedProject->name, QStringLiteral("Abwesenheiten"));
        QCOMPARE(f.shownChoices(), (QStringList{"Abwesenheiten", "Absenzen", "Abwesend", ""}));
        QCOMPARE(f.box(Level::article)->count(), 3);
        // A level with a single record is chosen by itself; with three the box is filled but stays
        // without a choice.
        QCOMPARE(f.box(Level::article)->currentIndex(), -1);
        // The article decides between the work form and the time-off form, so without one neither
        // exists and the notice takes their place.
        QVERIFY(!c->workForm() && !c->timeOffForm());
        QCOMPARE(c->noticeText(), QStringLiteral("Bitte Artikel wählen"));

        // A project with one record on every level is filled in to the
        // article, and the form for it shows.
        QTest::keyClick(f.box(Level::project), Qt::Key_Down);
        QCOMPARE(f.shownChoices(), (QStringList{"Kirchenchor", "Chor", "Proben", "Probe"}));
        QVERIFY(c->workForm());

        // Back to the parish: its two structures wait for a pick, the
        // lower levels show nothing.
        QTest::keyClick(f.box(Level::project), Qt::Key_Home);
        // Two structures stop the automatic choice at the first level, and the old "Chor",
        // "Proben" and "Probe" must not linger below it.
        QCOMPARE(f.shownChoices(), (QStringList{"Pfarrei", "", "", ""}));
        QCOMPARE(f.box(Level::structure)->count(), 2);
        QVERIFY(f.box(Level::structure)->isEnabled());

        // A holiday article picked by hand brings the time-off form.
        QTest::keyClick(f.box(Level::project), Qt::Key_Down);
        // End takes the last of the three articles, the second holiday article, which a new
        // holiday would not preselect.
        QTest::keyClick(f.box(Level::article), Qt::Key_End);
        QCOMPARE(f.box(Level::article)->currentText(), QStringLiteral("Ferien Vorjahr"));
        QVERIFY(c->timeOffForm());
    }

    // Uses the selector alone with hand-made parameters, which allows combinations the block would
    // not offer, such as an article without a segment.
    void theSelectorShowsOnlyOfferedChoicesAndMakesBoxesAnew() {
        UiTestContext ui;
        QList<std::pair<Level, std::optional<int>>> picks;
        const auto pick = [&](Level level) {
            // The level is captured by value because the parameter is gone once the callback runs;
            // the list outlives the selector and is captured by reference.
            return [&picks, level](std::optional<int> id) { picks.append({level, id}); };
        };
        // The selector takes the lists as they are and does not filter them: "Besuch" is offered
        // although no segment is, and although its structure 10 is not the chosen one.
        WorktimeProjectSelector::Params params{
            .projects = {{1, "Pfarrei"}, {2, "Abwesenheiten"}},
            .structures = {{10, "Seelsorge", 1}},
            .segments = {},
            .articles = {{1001, "Besuch", 10, 100, "produktiv", ""}},
            .projectId = 2,
            .structureId = 99, // not offered
            .segmentId = std::nullopt,
            .articleId = 1001,
            .onProject = pick(Level::project),
            .onStructure = pick(Level::structure),
            .onSegment = pick(Level::segment),
            .onArticle = pick(Level::article),
        };
        WorktimeProjectSelector selector(params);
        selector.show();
        QCOMPARE(selector.box(Level::project)->currentText(), QStringLiteral("Abwesenheiten"));
        // An id that is not offered shows as no choice. The box still takes input because there is
        // a structure to pick, while the empty segment list disables its box.
        QCOMPARE(selector.box(Level::structure)->currentIndex(), -1);
        QVERIFY(selector.box(Level::structure)->isEnabled());
        QVERIFY(!selector.box(Level::segment)->isEnabled());
        QCOMPARE(selector.label(Level::article), QStringLiteral("Auswahl Arbeitsart"));

        QTest::keyClick(selector.box(Level::project), Qt::Key_Home);
        // One key press reports one pick with the id 1 of the first project, and no callback of
        // another level.
        QCOMPARE(picks, (QList<std::pair<Level, std::optional<int>>>{{Level::project, 1}}));

        // The owner's answer decides what shows, never the pick itself.
        // The same label, value and count keep the box; any change of them
        // replaces it.
        QComboBox* projects = selector.box(Level::project);
        // Kept to compare addresses after setParams(). A replaced box may be deleted, so these
        // pointers are not used for anything else.
        QComboBox* articles = selector.box(Level::article);
        selector.setParams(params);
        QCOMPARE(selector.box(Level::project), projects);
        QCOMPARE(selector.box(Level::project)->currentText(), QStringLiteral("Abwesenheiten"));
        QCOMPARE(selector.box(Level::article), articles);
        params.projectId = 1;
        selector.setParams(params);
        QVERIFY(selector.box(Level::project) != projects);
        QCOMPARE(selector.box(Level::project)->currentText(), QStringLiteral("Pfarrei"));
        // The value stays 1001 and the count goes from one to two, which is enough to replace the
        // box while "Besuch" remains chosen.
        params.articles.append({1002, "Weiterbildung", 10, 100, "unproduktiv", ""});
        selector.setParams(params);
        QVERIFY(selector.box(Level::article) != articles);
        QCOMPARE(selector.box(Level::article)->count(), 2);
        QCOMPARE(selector.box(Level::article)->currentText(), QStringLiteral("Besuch"));

        // As many records of another segment, the shown one among them: a
        // pick reports the new record, not the one that stood there before.
        params.articles = {{1001, "Besuch", 10, 100, "produktiv", ""},
                           {1003, "Seminar", 10, 100, "produktiv", ""}};
        selector.setParams(params);
        // Value 1001 and count 2 are as before, so the box may stay, but its second record has
        // changed from 1002 to 1003. The text and the pick below both have to follow.
        QCOMPARE(selector.box(Level::article)->itemText(1), QStringLiteral("Seminar"));
        QTest::keyClick(selector.box(Level::article), Qt::Key_End);
        QCOMPARE(picks.last(), (std::pair<Level, std::optional<int>>{Level::article, 1003}));
    }

    void aTenantWithoutProjectsSeesOnlyTheNotice() {
        Fixture f;
        WorktimeInputContent* c = f.open(0, day(11, 3), HourEntryType::work, kNoProjects);
        QCOMPARE(c->noticeText(), QStringLiteral("Keine Projekte verfügbar"));
        QVERIFY(!c->projectSelector());
        // Compares the whole list, so a leftover caption of a selector level would fail as well.
        QVERIFY(labelTexts(c->dropDownArea()) == QStringList{"Keine Projekte verfügbar"});
    }

    // The columns separate being seen from taking input: a read right shows a control, a write
    // right makes it react, and the mode decides which time fields are there.
    void permissionsDecideWhatShowsAndReacts_data() {
        QTest::addColumn<QList<int>>("bits");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("reacting");
        const QStringList all{"Zeitraum bestimmen:", "Von",          "Bis",      "Pause",
                              "Arbeitszeit",         "Mittagessen:", "Kilometer"};
        // The entry was booked from 8:00 to 12:30: the period mode wins
        // where both input kinds are equal.
        QTest::newRow("all write") << kAllWrite << all
                                   << QStringList{"Zeitraum bestimmen:", "Von",      "Bis", "Pause",
                                                  "Mittagessen:",        "Kilometer"};
        QTest::newRow("all read") << QList<int>{0, 2, 4, 6} << all << QStringList{};
        // Without a single right the working time still shows, but cannot be changed.
        QTest::newRow("none") << QList<int>{} << QStringList{"Arbeitszeit"} << QStringList{};
        // Just one way to enter time is allowed, so there is nothing to switch between and the
        // period switch is missing.
        QTest::newRow("hours write only")
            << QList<int>{7} << QStringList{"Arbeitszeit"} << QStringList{"Arbeitszeit"};
        // The total is shown next to the three fields but does not react, because in this mode it
        // follows from them.
        QTest::newRow("from/to write only")
            << QList<int>{5} << QStringList{"Von", "Bis", "Pause", "Arbeitszeit"}
            << QStringList{"Von", "Bis", "Pause"};
        // The extra right to read the hours brings up the switch. It stays disabled, since the
        // hours mode could not be written.
        QTest::newRow("from/to write, hours read")
            << QList<int>{5, 6} << QStringList{"Zeitraum bestimmen:", "Von", "Bis", "Pause", "Arbeitszeit"}
            << QStringList{"Von", "Bis", "Pause"};
        // The writable mode wins over the entry's own times: although the mass has a start and an
        // end and from/to may be read, the hours mode opens without those fields.
        QTest::newRow("hours write, from/to read, lunch and km read")
            << QList<int>{0, 2, 4, 7}
            << QStringList{"Zeitraum bestimmen:", "Arbeitszeit", "Mittagessen:", "Kilometer"}
            << QStringList{"Arbeitszeit"};
    }
    void permissionsDecideWhatShowsAndReacts() {
        QFETCH(QList<int>, bits);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, reacting);
        Fixture f(bits);
        // The mass, from Friday 31 October, is not locked on the fixture's Monday. A control that
        // does not react therefore lacks the right or belongs to the other mode.
        WorktimeInputContent* c = f.open(kMass, day(10, 31));
        QVERIFY(c->workForm());
        const Visible v = visibleOf(c->workForm());
        QCOMPARE(v.shown, shown);
        QCOMPARE(v.reacting, reacting);
        // The remark is always there and always takes text.
        QVERIFY(c->workForm()->remarkField()->isVisibleTo(c) && c->workForm()->remarkField()->isEnabled());
    }

    void thePeriodSwitchTogglesTheMode() {
        Fixture f;
        WorktimeInputContent* c = f.open(kMass, day(10, 31));
        // The entry has a start and an end, so with both write rights it opens in the period mode.
        QVERIFY(f.state().uiHelperTimeSpacewithBreak);
        QTest::mouseClick(c->workForm()->periodSwitch(), Qt::LeftButton);
        QVERIFY(!f.state().uiHelperTimeSpacewithBreak);
        // Hours mode: only the total is there, and it reacts.
        QCOMPARE(visibleOf(c->workForm()).reacting,
                 (QStringList{"Zeitraum bestimmen:", "Arbeitszeit", "Mittagessen:", "Kilometer"}));
        // In the hours mode the field does not exist, so code that asks for it has to expect null.
        QVERIFY(!c->workForm()->timeField(WorkForm::TimeField::start));
        QTest::mouseClick(c->workForm()->lunchSwitch(), Qt::LeftButton);
        QVERIFY(f.state().isLunch);
        QVERIFY(c->workForm()->lunchSwitch()->value());
    }

    // The two rows sit on either side of the limit: 799 still stacks the fields, 800 is the first
    // width with a row.
    void theTimeFieldsStandInARowFrom800Pixels_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("row");
        QTest::newRow("799") << 799 << false;
        QTest::newRow("800") << 800 << true;
    }
    void theTimeFieldsStandInARowFrom800Pixels() {
        QFETCH(int, width);
        QFETCH(bool, row);
        Fixture f;
        WorktimeInputContent* c = f.open(kMass, day(10, 31));
        f.window.resize(width, 900);
        QTRY_COMPARE(c->workForm()->showsDesktopRow(), row);
        WorkForm* form = c->workForm();
        // Positions are mapped into the form, so fields with different parents can be compared.
        // The field is looked up on each call, as a change of layout may rebuild it.
        const auto top = [form](WorkForm::TimeField field) {
            TimeFieldButton* b = form->timeField(field);
            return b->mapTo(form, QPoint(0, 0));
        };
        // Functions rather than fixed points: the waiting checks below evaluate them again until
        // the layout has settled.
        const auto from = [&] { return top(WorkForm::TimeField::start); };
        const auto to = [&] { return top(WorkForm::TimeField::end); };
        const auto total = [&] { return top(WorkForm::TimeField::total); };
        if (row) {
            QTRY_VERIFY(to().x() > from().x() && total().x() > to().x());
            QCOMPARE(to().y(), from().y());
            QCOMPARE(total().y(), from().y());
        } else {
            QTRY_VERIFY(to().y() > from().y() && total().y() > to().y());
            QCOMPARE(to().x(), from().x());
        }
        // Going the other way follows the window.
        f.window.resize(row ? 700 : 900, 900);
        // The 800 case shrinks to 700 and the 799 case grows to 900, so both cross the limit and
        // the open form has to change its layout.
        QTRY_COMPARE(c->workForm()->showsDesktopRow(), !row);
    }

    // A value that is not a whole number reports 0 instead of being cut off: "12.5" gives 0, not
    // 12.
    void kilometresReportAWholeNumberOrZero_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("reported");
        QTest::newRow("12") << "12" << 12;
        QTest::newRow("12.5") << "12.5" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("letters") << "zwei" << 0;
    }
    void kilometresReportAWholeNumberOrZero() {
        QFETCH(QString, typed);
        QFETCH(int, reported);
        Fixture f;
        WorktimeInputContent* c = f.open(kMass, day(10, 31));
        // An existing entry starts with its own values.
        QCOMPARE(c->pendingKilometres(), 15);
        QCOMPARE(c->workForm()->kilometresField()->text(), QStringLiteral("15"));
        QCOMPARE(c->pendingComment(), QStringLiteral("Allerheiligen"));
        QLineEdit* km = c->workForm()->kilometresField()->lineEdit();
        // Empties the field with keys, as a user would, so the edit signals fire. The "empty" row
        // types nothing more, and its 0 comes from this step.
        km->selectAll();
        QTest::keyClick(km, Qt::Key_Backspace);
        QTest::keyClicks(km, typed);
        QCOMPARE(c->pendingKilometres(), reported);
        // Moves the cursor behind the loaded text, so the typed words are added to it and not put
        // in front.
        QTest::keyClick(c->workForm()->remarkField(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(c->workForm()->remarkField(), QStringLiteral(" Nachmittag"));
        QCOMPARE(c->pendingComment(), QStringLiteral("Allerheiligen Nachmittag"));
        // Editing the remark must leave the kilometres alone; the block keeps the two values side
        // by side until it saves.
        QCOMPARE(c->pendingKilometres(), reported);
    }

    void aPickedTimeReachesTheFormAndShows() {
        Fixture f;
        WorktimeInputContent* c = f.open(kMass, day(10, 31));
        TimeFieldButton* start = c->workForm()->timeField(WorkForm::TimeField::start);
        // The expected text comes from the German locale and not from a literal, so it follows
        // Qt's own short format.
        QCOMPARE(start->valueText(), QLocale(QLocale::German).toString(QTime(8, 0), QLocale::ShortFormat));
        QTest::mouseClick(start, Qt::LeftButton);
        AppDialog* picker = nullptr;
        // The block's dialog is open as well, so the picker is recognised by the time wheels
        // inside it. The search repeats until the picker has opened.
        QTRY_VERIFY((picker = [&]() -> AppDialog* {
            for (AppDialog* d : openDialogs(&f.window))
                if (d != f.dialog && d->findChild<SuperTimePicker*>())
                    return d;
            return nullptr;
        }()));
        auto* wheels = picker->findChild<SuperTimePicker*>();
        QCOMPARE(wheels->titleLabel()->text(), QStringLiteral("Von"));
        QCOMPARE(wheels->controller()->state().selectedTime, QTime(8, 0));
        // One step on the hour wheel. The test does not fix the direction; it reads the resulting
        // time and demands only that it is no longer 8:00.
        QTest::mouseClick(wheels->arrowButton(SuperTimeWheel::hours, false), Qt::LeftButton);
        const QTime picked = wheels->controller()->state().selectedTime;
        QVERIFY(picked != QTime(8, 0));
        QTest::mouseClick(wheels->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(f.state().startTime, TimeOfDay::fromQTime(picked));
        // Fetched again because the form may have rebuilt the field for the new state; the pointer
        // from before the pick could be stale.
        TimeFieldButton* shown = c->workForm()->timeField(WorkForm::TimeField::start);
        QCOMPARE(shown->valueText(), QLocale(QLocale::German).toString(picked, QLocale::ShortFormat));
        // The notifier keeps the period: the total follows the new start.
        QCOMPARE(c->workForm()->timeField(WorkForm::TimeField::total)->time(), f.state().totalHours);
        // Confirming the picker closes the picker alone, not the block it was opened from.
        QVERIFY(f.dialog && f.dialog->isVisible());
    }

    void submittingSavesOnceAndCloses() {
        Fixture f;
        WorktimeInputContent* c = f.open(0, day(11, 3));
        QPushButton* save = c->saveButton();
        QVERIFY(save);
        QCOMPARE(save->text(), QStringLiteral("Eintragen"));
        // A double click: the second press finds the button waiting.
        QTest::mouseDClick(save, Qt::LeftButton);
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_COMPARE(f.closedWith, std::optional<bool>(true));
        // Counted after the block has closed, when the extra presses have had their chance to send
        // a second command.
        QCOMPARE(int(f.hourCommands().size()), 1);
        QTRY_VERIFY(!f.dialog);
        QVERIFY(f.messages().isEmpty());
        // The three entries of the fixture plus the new one: the saved entry reaches the holder
        // without the list being loaded again by the test.
        QCOMPARE(f.scope().read(hoursProvider, kTenant).state().size(), 4);
    }

    void aRefusalShowsAndTheBlockStaysOpen() {
        Fixture f;
        WorktimeInputContent* c = f.open(0, day(11, 3));
        // Moves to "Abwesenheiten", whose three articles leave the choice open, so the entry has
        // no article to be saved with.
        QTest::keyClick(f.box(Level::project), Qt::Key_Down);
        QTest::mouseClick(c->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.messages().size(), 1);
        const AppMessage m = f.messages().first();
        QCOMPARE(m.text, QStringLiteral("Bitte einen Projektartikel auswählen."));
        QCOMPARE(m.type, AppMessageType::error);
        QVERIFY(!m.persistent);
        // The callback has not run at all, which differs from a close that reports false.
        QVERIFY(!f.closedWith);
        QVERIFY(f.dialog && f.dialog->isVisible());
        QCOMPARE(f.shownChoices(), (QStringList{"Abwesenheiten", "Absenzen", "Abwesend", ""}));
        QVERIFY(c->saveButton()->isEnabled());
        // The refusal comes before anything is sent, so the server sees no command for an
        // incomplete entry.
        QCOMPARE(int(f.hourCommands().size()), 0);
    }

    void aLockedEntryOpensReadOnly() {
        Fixture f;
        WorktimeInputContent* c = f.open(kApproved, day(10, 29));
        QVERIFY(!c->saveButton());
        QCOMPARE(f.shownChoices(), (QStringList{"Pfarrei", "Seelsorge", "Besuche", "Besuch"}));
        QVERIFY(!f.box(Level::project)->isEnabled());
        // A disabled box must ignore the key; otherwise the state would move on to
        // "Abwesenheiten".
        QTest::keyClick(f.box(Level::project), Qt::Key_Down);
        QCOMPARE(f.state().selectedProject->name, QStringLiteral("Pfarrei"));
        WorkForm* form = c->workForm();
        QVERIFY(form);
        QCOMPARE(visibleOf(form).reacting, QStringList{});
        QVERIFY(!form->remarkField()->isEnabled());
        QTest::mouseClick(form->timeField(WorkForm::TimeField::total), Qt::LeftButton);
        // Lets pending events run, so a picker opened by the click would be there for the next
        // check.
        QTest::qWait(0);
        QVERIFY(!openDialog(&f.window) || openDialog(&f.window) == f.dialog);
    }

    void aNewHolidayPreselectsTheFirstHolidayArticle() {
        Fixture f;
        WorktimeInputContent* c = f.open(0, day(11, 3), HourEntryType::holiday);
        QCOMPARE(f.shownChoices(), (QStringList{"Abwesenheiten", "Absenzen", "Abwesend", "Ferien"}));
        TimeOffForm* form = c->timeOffForm();
        QVERIFY(form);
        QTRY_COMPARE(form->toField()->value(), QStringLiteral("Montag, 03.11.2025"));
        QCOMPARE(form->fromField()->value(), QStringLiteral("Montag, 03.11.2025"));
        QCOMPARE(form->fromField()->label(), QStringLiteral("Von"));
        QCOMPARE(form->calendar()->model().mode(), MonthCalendarMode::range);
        QVERIFY(labelTexts(form).contains(
            QStringLiteral("Der Wert wird für jeden buchbaren Tag im ausgewählten Zeitraum verwendet.")));
        // The day's open required hours.
        QCOMPARE(form->hoursField()->time(), f.state().totalHours);
        // Required are 8.4 hours, and nothing is booked on 3 November, so the proposal is about
        // 8:24. The hour is enough to tell it from an empty value.
        QVERIFY(f.state().totalHours.hour >= 8);

        // The first click of a new range makes that day the period; a
        // second one on a later day makes the range.
        f.clickDay(QDate(2025, 11, 5));
        // Both ends move to the 5th: the first click starts a new period and does not stretch the
        // old one from the 3rd.
        QTRY_COMPARE(form->toField()->value(), QStringLiteral("Mittwoch, 05.11.2025"));
        QCOMPARE(form->fromField()->value(), QStringLiteral("Mittwoch, 05.11.2025"));
        QCOMPARE(f.state().selectedEndDate, std::optional(day(11, 5)));
        f.clickDay(QDate(2025, 11, 7));
        QTRY_COMPARE(form->toField()->value(), QStringLiteral("Freitag, 07.11.2025"));
        QCOMPARE(f.state().selectedEndDate, std::optional(day(11, 7)));
        keepScreenshot(f.window.grab().toImage(), QStringLiteral("worktime-input-holiday.png"));
    }

    // One click on a day other than the block's makes a one-day absence:
    // "Von" and "Bis" are that day, and "Eintragen" saves it.
    void oneClickMakesAOneDayAbsence_data() {
        QTest::addColumn<int>("type");
        QTest::newRow("absence") << int(HourEntryType::absence);
        QTest::newRow("holiday") << int(HourEntryType::holiday);
    }
    // The block opens on the 3rd and the click goes to the 6th, so a save that kept the opening
    // date would show in the command.
    void oneClickMakesAOneDayAbsence() {
        QFETCH(int, type);
        Fixture f;
        WorktimeInputContent* c = f.open(0, day(11, 3), HourEntryType(type));
        TimeOffForm* form = c->timeOffForm();
        QVERIFY(form);
        QTRY_COMPARE(form->fromField()->value(), QStringLiteral("Montag, 03.11.2025"));
        f.clickDay(QDate(2025, 11, 6));
        QTRY_COMPARE(form->fromField()->value(), QStringLiteral("Donnerstag, 06.11.2025"));
        QCOMPARE(form->toField()->value(), QStringLiteral("Donnerstag, 06.11.2025"));
        QVERIFY(c->saveButton());
        QTest::mouseClick(c->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.closedWith, std::optional<bool>(true));
        QCOMPARE(f.messages().size(), 0);
        const auto commands = f.hourCommands();
        // One day gives one command; an end left on another day would show as a different count or
        // date.
        QCOMPARE(int(commands.size()), 1);
        worktime::ProtoHourData sent;
        // Unpacking fails when the packed message has another type, so this also checks what kind
        // of record was sent.
        QVERIFY(commands[0].command->data().UnpackTo(&sent));
        // Converted to the app's zone before the date is taken: east of UTC, local midnight still
        // belongs to the day before in UTC, and the check would be a day off.
        QCOMPARE(AppTime::inAppZone(QDateTime::fromSecsSinceEpoch(sent.date().seconds())).date(),
                 QDate(2025, 11, 6));
    }

    // A holiday is asked for, but the tenant's lists have no article for it. The block then falls
    // back to the cascade of the last productive entry and shows the work form instead of failing.
    void aTenantWithoutAHolidayArticleKeepsTheWorkDefaults() {
        Fixture f;
        WorktimeInputContent* c = f.open(0, day(11, 3), HourEntryType::holiday, kNoHolidays);
        QCOMPARE(f.shownChoices(), (QStringList{"Pfarrei", "Seelsorge", "Besuche", "Besuch"}));
        QVERIFY(c->workForm());
        QVERIFY(!c->timeOffForm());
    }

    void anExistingHolidayOpenedAsWorkOffersOneDay() {
        Fixture f;
        // Work is passed as the type, yet the time-off form opens: for an existing entry its own
        // article decides.
        WorktimeInputContent* c = f.open(kHoliday, day(10, 30), HourEntryType::work);
        TimeOffForm* form = c->timeOffForm();
        QVERIFY(form);
        // A saved entry stands for one day, so the calendar offers a single day where a new
        // absence offers a range.
        QCOMPARE(form->calendar()->model().mode(), MonthCalendarMode::day);
        QTRY_COMPARE(form->toField()->value(), QStringLiteral("Donnerstag, 30.10.2025"));
        QCOMPARE(form->fromField()->value(), QStringLiteral("Donnerstag, 30.10.2025"));
        // Another day moves both ends.
        f.clickDay(QDate(2025, 11, 4));
        QTRY_COMPARE(form->fromField()->value(), QStringLiteral("Dienstag, 04.11.2025"));
        QCOMPARE(form->toField()->value(), QStringLiteral("Dienstag, 04.11.2025"));
    }

    void datesKeepTheirGermanFormInEnglish() {
        Fixture f;
        // Set before the block opens, so its labels are built in English from the start. The dates
        // and the sentence about bookable days stay German.
        f.scope().read(appLocaleProvider).set(AppLanguage::en);
        WorktimeInputContent* c = f.open(0, day(11, 3), HourEntryType::absence);
        // The absence type preselects the article that is not a holiday, in contrast to the
        // holiday type with "Ferien".
        QCOMPARE(f.box(Level::article)->currentText(), QStringLiteral("Krankheit"));
        TimeOffForm* form = c->timeOffForm();
        QVERIFY(form);
        QCOMPARE(form->fromField()->label(), QStringLiteral("From"));
        QTRY_COMPARE(form->fromField()->value(), QStringLiteral("Montag, 03.11.2025"));
        QCOMPARE(c->saveButton()->text(), QStringLiteral("Submit"));
        QCOMPARE(form->hoursField()->label(), QStringLiteral("Working hours"));
        QVERIFY(labelTexts(form).contains(
            QStringLiteral("Der Wert wird für jeden buchbaren Tag im ausgewählten Zeitraum verwendet.")));
    }

    // The tenant's booked hours did not load (the start-up found the server
    // out of reach or late): the block cannot show an entry nor a day's
    // open hours. It says its sentence and why, and "Erneut versuchen"
    // loads the hours and then the block.
    void aBlockWithoutTheBookedHoursSaysWhyAndLoadsAgain_data() {
        // The status code the load fails with and the sentence it must turn into stand side by
        // side; the last three columns say what is opened and what the retry should bring.
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("why");
        QTest::addColumn<int>("hourDataId");
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("choices");
        QTest::newRow("an entry, the server out of reach")
            << int(grpc::StatusCode::UNAVAILABLE) << QStringLiteral("Der Server ist nicht erreichbar.")
            << kMass << int(HourEntryType::work)
            << QStringList{"Pfarrei", "Seelsorge", "Gottesdienste", "Messe"};
        QTest::newRow("a new holiday, no answer in time")
            << int(grpc::StatusCode::DEADLINE_EXCEEDED)
            << QStringLiteral("Der Server hat nicht rechtzeitig geantwortet.") << 0
            << int(HourEntryType::holiday) << QStringList{"Abwesenheiten", "Absenzen", "Abwesend", "Ferien"};
    }
    void aBlockWithoutTheBookedHoursSaysWhyAndLoadsAgain() {
        QFETCH(int, code);
        QFETCH(QString, why);
        QFETCH(int, hourDataId);
        QFETCH(int, type);
        QFETCH(QStringList, choices);
        Fixture f;
        Hours& hours = f.scope().read(hoursProvider, kTenant);
        // Copies the entries to the server's store while the holder still has them, because the
        // failing load comes next and the retry must find the same records.
        f.store.withRecords([&hours](devserver::Records& records) {
            for (const HourModel& e : hours.state()) {
                worktime::ProtoHourData proto = WorktimeMapper::hoursToProto(e);
                records.insert(kTenant, "hour", proto);
            }
        });
        f.store.onQueryStream(communicator::WT_QUERY_STREAM_HOUR_DATA,
                              devserver::RecordStore::listOf("hour"));
        // The start-up's load of the hours fails; from then on the server
        // has them.
        std::atomic<bool> failing = true;
        // The flag is read in this handler and changed by the test, and it is atomic in case the
        // gateway asks from another thread.
        f.life.gateway.setResponder(
            [&f, &failing, code](const RecordedRequest& request) -> std::optional<Reply> {
                // Fails the hour stream alone; any other request is passed to the record store.
                if (failing && request.query && request.action() == communicator::WT_QUERY_STREAM_HOUR_DATA)
                    return Reply::failure(grpc::StatusCode(code), "no hours");
                return f.store.answer(request);
            });
        QObject context;
        bool answered = false;
        // Repeats the start-up's load by hand and waits for its callback, so the failure is
        // recorded in the holder before the block opens.
        loadHours(hours, f.scope().read(worktimeRepositoryProvider), &context, HoursLoadFailure::empty,
                  [&answered](RepoResult<QList<HourModel>>) { answered = true; });
        QTRY_VERIFY(answered);
        QVERIFY(hours.loadFailed());
        failing = false;

        WorktimeInputContent* c = f.show(hourDataId, day(11, 3), HourEntryType(type));
        // The server would answer by now, but the block goes by the failure kept in the holder and
        // does not load the hours by itself. The second line gives the reason from that first
        // attempt.
        QTRY_COMPARE(c->noticeText(),
                     QStringLiteral("Das Eingabeformular konnte nicht geladen werden.\n") + why);
        QVERIFY(!c->projectSelector() && !c->saveButton());
        QPushButton* retry = nullptr;
        // More than one failure view may exist in the block, so the button is taken from a visible
        // one.
        for (FailedLoadView* failure : c->findChildren<FailedLoadView*>()) {
            if (failure->isVisible())
                retry = failure->retryButton();
        }
        QVERIFY(retry);
        QCOMPARE(retry->text(), QStringLiteral("Erneut versuchen"));
        // Waits for the layout, since both the screenshot and the click need the button at its
        // final place.
        QTRY_VERIFY(!retry->visibleRegion().isEmpty());
        keepScreenshot(f.dialog->grab().toImage(), QStringLiteral("worktime-input-failed.png"));

        QWidget* window = retry->window();
        // The click is sent to the top-level window, so the button's centre is mapped into that
        // window's coordinates.
        clickAt(window, retry->mapTo(window, retry->rect().center()));
        QTRY_VERIFY(c->projectSelector());
        QCOMPARE(f.shownChoices(), choices);
        // The retry has to clear the failure in the shared holder too, not just rebuild the block.
        QVERIFY(!hours.loadFailed());
        QCOMPARE(c->noticeText(), QString());
        QVERIFY(c->saveButton());
        if (hourDataId == kMass) {
            QVERIFY(c->workForm());
            // The comment can only come from the loaded entry, so this shows that the record
            // itself came back and not merely its cascade.
            QCOMPARE(c->pendingComment(), std::optional(QStringLiteral("Allerheiligen")));
        } else {
            QVERIFY(c->timeOffForm());
        }
    }

    void aRangeInsideTheWindowUnlocksANewTimeOffEntry() {
        Fixture f;
        WorktimeInputContent* c = f.open(0, day(10, 1), HourEntryType::holiday);
        TimeOffForm* form = c->timeOffForm();
        QVERIFY(form);
        QTRY_COMPARE(form->fromField()->value(), QStringLiteral("Mittwoch, 01.10.2025"));
        // Seen from 3 November, 1 October lies outside the booking window. That locks even a new
        // entry: no save button, and neither the hours nor the project can be changed.
        QVERIFY(!c->saveButton());
        QVERIFY(!form->hoursField()->isEnabled());
        // The calendar stays usable although the day is locked.
        QVERIFY(form->calendar()->isEnabled());
        QVERIFY(!f.box(Level::project)->isEnabled());
        f.clickDay(QDate(2025, 11, 3));
        f.clickDay(QDate(2025, 11, 4));
        // The lock follows the chosen period, not the day the block was opened with, so 3 to 4
        // November brings the save button back.
        QTRY_VERIFY(c->saveButton());
        QVERIFY(form->hoursField()->isEnabled());
        QCOMPARE(form->toField()->value(), QStringLiteral("Dienstag, 04.11.2025"));
    }
};

ORV_TEST_MAIN(TestWorktimeInputContent)

} // namespace tst_worktime_input_content

#include "tst_worktime_input_content.moc"
