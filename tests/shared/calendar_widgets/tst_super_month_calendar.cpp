/*
 * Shows the month calendar and its two picker dialogs on screen, sends them synthetic clicks and
 * keys, and compares the titles, cell rectangles, signals and answers with fixed dates. The
 * widgets run on one shared clock that stands still on the evening of 30 March 2025, while the
 * process runs in Tokyo's zone, so a day taken from the machine instead of the clock would be
 * wrong by one. A lone calendar is wrapped in Shown, which sizes it before a test asks for cell
 * positions. Dialog tests use Window, which hosts the page that opens a dialog and then looks the
 * dialog and its calendar up among its children.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <ctime>

#include "core/time/app_clock.h"
#include "core/time/app_time.h"
#include "shared/controls/calendar/widgets/date_picker_dialogs.h"
#include "shared/controls/calendar/widgets/super_month_calendar.h"
#include "shared/dialogs/widgets/app_dialog.h"
#include "support/await_answer.h"
#include "support/test_main.h"

using namespace orv;

// The macro specialises a template in the global namespace, so both declarations have to stay
// outside the test's own namespace.
Q_DECLARE_METATYPE(std::optional<QDateTime>)
Q_DECLARE_METATYPE(std::optional<orv::PickedDateRange>)

// Its own namespace: the tests of an area are compiled together.
namespace tst_super_month_calendar {

using orv::test::Pending;

namespace {

QDate march(int day) {
    return QDate(2025, 3, day);
}

// 18:00 in Zurich on 30 March 2025, already 31 March in Tokyo.
ManualClock& zurichEvening() {
    // Summer time began in Zurich on this very day, so 16:00 UTC is 18:00 there; nine hours ahead
    // of UTC, Tokyo is at 01:00 on the 31st. The clock is static because the calendars are handed
    // its address and it has to outlive them.
    static ManualClock c(QDateTime(QDate(2025, 3, 30), QTime(16, 0), Qt::UTC));
    return c;
}

// No page and no selection are given, so a calendar built from this opens on the month of the
// clock's today, March 2025. Tests copy the result and add what they need.
SuperMonthCalendar::Params params(MonthCalendarMode mode = MonthCalendarMode::day) {
    return {.mode = mode, .locale = QLocale(QStringLiteral("de_CH")), .clock = &zurichEvening()};
}

// The day has to be on the page being shown. A day off the page has a null rectangle, whose centre
// says nothing about a cell, so the click would not land where the test means it to.
void click(SuperMonthCalendar& calendar, QDate day) {
    QTest::mouseClick(&calendar, Qt::LeftButton, {}, calendar.dayRect(day).center());
}

struct Shown {
    SuperMonthCalendar calendar;
    explicit Shown(SuperMonthCalendar::Params p) : calendar(std::move(p)) {
        // The size is set before the calendar is shown, so that cell rectangles already have their
        // final place when the first click is computed from them.
        calendar.resize(calendar.sizeHint());
        calendar.show();
    }
};

// A window whose page opens the dialogs.
struct Window {
    QWidget window;
    // The window owns the page through the parent link. The guarded pointer turns null when a test
    // deletes the page early, and the window then has nothing left to delete twice.
    QPointer<QWidget> page = new QWidget(&window);
    Window() {
        window.resize(800, 600);
        page->resize(800, 600);
        window.show();
    }
    // The search goes through all descendants and gives the first match, or null when no dialog is
    // open. Tests therefore wait for one dialog to go before they open the next.
    AppDialog* dialog() const { return window.findChild<AppDialog*>(); }
    SuperMonthCalendar* calendar() const { return window.findChild<SuperMonthCalendar*>(); }
    // A dialog has to be open, because its action list is read without a null check. The text must
    // match exactly, otherwise the result is null.
    QAbstractButton* button(const QString& text) const {
        for (QAbstractButton* b : dialog()->actions()) {
            if (b->text() == text)
                return b;
        }
        return nullptr;
    }
};

} // namespace

class TestSuperMonthCalendar : public QObject {
    Q_OBJECT

private slots:
    void showsTheMonthInTheLanguage();
    void todayIsZurichsDay();
    void rangeClicks();
    void clicksOutsideTheBoundsOrWhileDisabledPickNothing();
    void monthsModeReportsTheFirst();
    void keysMoveAndPick();
    void datePickerDialog_data();
    void datePickerDialog();
    void rangePickerDialog();
    void noAnswerOnceTheOwnerIsGone();
};

void TestSuperMonthCalendar::showsTheMonthInTheLanguage() {
    Shown s({.locale = QLocale(QStringLiteral("de_CH")), .page = march(1), .clock = &zurichEvening()});
    QCOMPARE(s.calendar.titleText(), QStringLiteral("März 2025"));
    QCOMPARE(s.calendar.weekdayLabels().first(), QStringLiteral("Mo"));
    QCOMPARE(s.calendar.weekdayLabels().last(), QStringLiteral("So"));
    // The page begins on Monday 24 February, in the first cell.
    QCOMPARE(s.calendar.dayRect(QDate(2025, 2, 24)).topLeft(),
             s.calendar.dayRect(march(3)).topLeft() - QPoint(0, s.calendar.dayRect(march(3)).height()));
    // 23 February is one day before the first cell, so it has no rectangle.
    QVERIFY(s.calendar.dayRect(QDate(2025, 2, 23)).isNull());
    // 31 March is a Monday as well: it stands in the same column as 24 February, five rows further
    // down.
    QCOMPARE(s.calendar.dayRect(QDate(2025, 2, 24)).left(), s.calendar.dayRect(march(31)).left());
    // The next arrow turns the page.
    s.calendar.nextButton()->click();
    QCOMPARE(s.calendar.titleText(), QStringLiteral("April 2025"));
}

void TestSuperMonthCalendar::todayIsZurichsDay() {
    Shown s(params());
    // Read in the process's own zone, the same instant would give 31 March.
    QCOMPARE(s.calendar.today(), march(30));
    // Without a selection it opens on today's month.
    QCOMPARE(s.calendar.model().shownMonth(), 3);
}

void TestSuperMonthCalendar::rangeClicks() {
    Shown s(params(MonthCalendarMode::range));
    QSignalSpy starts(&s.calendar, &SuperMonthCalendar::rangeStartPicked);
    QSignalSpy ranges(&s.calendar, &SuperMonthCalendar::rangePicked);
    click(s.calendar, march(5));
    click(s.calendar, march(3));
    click(s.calendar, march(5));
    // The 5th is a start; the 3rd lies before it, so it becomes a new start instead of an end; the
    // second click on the 5th closes the range. That makes two starts and one range, from the 3rd
    // to the 5th.
    QCOMPARE(starts.count(), 2);
    QCOMPARE(ranges.count(), 1);
    QCOMPARE(ranges[0][0].toDateTime(), AppTime::dateTime(2025, 3, 3));
    QCOMPARE(ranges[0][1].toDateTime(), AppTime::dateTime(2025, 3, 5));
}

void TestSuperMonthCalendar::clicksOutsideTheBoundsOrWhileDisabledPickNothing() {
    SuperMonthCalendar::Params p = params();
    p.firstDay = march(10);
    Shown s(p);
    QSignalSpy picked(&s.calendar, &SuperMonthCalendar::dayPicked);
    // The 5th is visible on the page but lies before the first allowed day, so it is the bound
    // that stops the click and not a missing cell.
    click(s.calendar, march(5));
    QCOMPARE(picked.count(), 0);
    click(s.calendar, march(12));
    QCOMPARE(picked.count(), 1);
    QCOMPARE(picked[0][0].toDateTime(), AppTime::dateTime(2025, 3, 12));
    s.calendar.setEnabled(false);
    // The 14th is within the bounds, so nothing but the disabled state can hold this click back.
    click(s.calendar, march(14));
    QCOMPARE(picked.count(), 1);
    // No page before the first day's.
    QVERIFY(!s.calendar.previousButton()->isEnabled());
}

void TestSuperMonthCalendar::monthsModeReportsTheFirst() {
    SuperMonthCalendar::Params p = params(MonthCalendarMode::months);
    p.selected = QDate(2025, 11, 1);
    Shown s(p);
    QCOMPARE(s.calendar.titleText(), QStringLiteral("2025"));
    QSignalSpy picked(&s.calendar, &SuperMonthCalendar::monthPicked);
    // Months count from 1, so this is March. Picking a month reports midnight on its first day.
    QTest::mouseClick(&s.calendar, Qt::LeftButton, {}, s.calendar.monthRect(3).center());
    QCOMPARE(picked.count(), 1);
    QCOMPARE(picked[0][0].toDateTime(), AppTime::dateTime(2025, 3, 1));
}

void TestSuperMonthCalendar::keysMoveAndPick() {
    SuperMonthCalendar::Params p = params();
    // From 31 March, Right moves to 1 April and takes the page along, Down adds a week and reaches
    // the 8th, and Return picks that day.
    p.selected = march(31);
    Shown s(p);
    QSignalSpy picked(&s.calendar, &SuperMonthCalendar::dayPicked);
    QTest::keyClick(&s.calendar, Qt::Key_Right); // into April
    QCOMPARE(s.calendar.titleText(), QStringLiteral("April 2025"));
    QTest::keyClick(&s.calendar, Qt::Key_Down);
    QTest::keyClick(&s.calendar, Qt::Key_Return);
    QCOMPARE(picked.count(), 1);
    QCOMPARE(picked[0][0].toDateTime(), AppTime::dateTime(2025, 4, 8));
}

void TestSuperMonthCalendar::datePickerDialog_data() {
    QTest::addColumn<std::optional<QDate>>("initial");
    QTest::addColumn<QDate>("opensOn");
    // The bounds used by the test are 3 March and 30 April 2025. Without an initial day the dialog
    // opens on the clock's today; a day outside the bounds is moved to the nearer bound, so 2
    // January 2025 becomes 3 March and 2 January 2026 becomes 30 April.
    QTest::newRow("none: today") << std::optional<QDate>() << march(30);
    QTest::newRow("before the bounds") << std::optional<QDate>(QDate(2025, 1, 2)) << march(3);
    QTest::newRow("after the bounds") << std::optional<QDate>(QDate(2026, 1, 2)) << QDate(2025, 4, 30);
    QTest::newRow("inside") << std::optional<QDate>(march(20)) << march(20);
}

void TestSuperMonthCalendar::datePickerDialog() {
    QFETCH(std::optional<QDate>, initial);
    QFETCH(QDate, opensOn);
    Window w;
    using Answer = std::optional<QDateTime>;
    // The function passed in opens the dialog with the callback it is given, and take() hands back
    // what that callback received.
    Pending<Answer> picked([&](Callback<Answer> done) {
        showDatePickerDialog(w.page,
                             {.initial = initial,
                              .firstDay = march(3),
                              .lastDay = QDate(2025, 4, 30),
                              .clock = &zurichEvening()},
                             done);
    });
    QVERIFY(w.calendar());
    QCOMPARE(w.calendar()->model().selected(), opensOn);
    QCOMPARE(w.calendar()->model().shownMonth(), opensOn.month());
    // Picks a neighbour of the selected day, so the answer differs from what was preselected. The
    // day before 3 March is out of bounds, so that row takes the day after; the row on 30 April
    // takes the 29th.
    click(*w.calendar(), opensOn.addDays(opensOn == march(3) ? 1 : -1));
    QCOMPARE(picked.take(),
             Answer(MonthCalendarModel::midnight(opensOn.addDays(opensOn == march(3) ? 1 : -1))));

    // Cancel answers none.
    QTRY_VERIFY(!w.dialog());
    // The first dialog is gone by now. Were it still there, the lookups below could find its
    // button instead of the new one's.
    Pending<Answer> cancelled(
        [&](Callback<Answer> done) { showDatePickerDialog(w.page, {.clock = &zurichEvening()}, done); });
    QTRY_VERIFY(w.button(QStringLiteral("Abbrechen")));
    w.button(QStringLiteral("Abbrechen"))->click();
    // Cancelling still calls the callback, with an empty value, so a caller waiting for an answer
    // is not left hanging.
    QCOMPARE(cancelled.take(), std::nullopt);
}

void TestSuperMonthCalendar::rangePickerDialog() {
    Window w;
    // A list rather than a single value, so a callback that ran twice would show in its size.
    QList<std::optional<PickedDateRange>> answers;
    showDateRangePickerDialog(w.page,
                              {.helpText = QStringLiteral("Zeitraum wählen"),
                               .initialStart = march(3),
                               .firstDay = march(1),
                               .clock = &zurichEvening()},
                              [&](std::optional<PickedDateRange> range) { answers << range; });
    QAbstractButton* ok = w.button(QStringLiteral("OK"));
    QVERIFY(ok);
    // A start alone is not a range, so the dialog cannot be confirmed until an end is picked.
    QVERIFY(!ok->isEnabled());
    click(*w.calendar(), march(5));
    QVERIFY(ok->isEnabled());
    click(*w.calendar(), march(4)); // earlier: a new start
    QVERIFY(!ok->isEnabled());
    click(*w.calendar(), march(9));
    QVERIFY(ok->isEnabled());
    ok->click();
    QTRY_COMPARE(answers.size(), 1);
    // Checked first, because the next two lines read through the optional. The 4th and the 9th are
    // the last start and end clicked.
    QVERIFY(answers[0]);
    QCOMPARE(answers[0]->start, AppTime::dateTime(2025, 3, 4));
    QCOMPARE(answers[0]->end, AppTime::dateTime(2025, 3, 9));
}

void TestSuperMonthCalendar::noAnswerOnceTheOwnerIsGone() {
    Window w;
    int answers = 0;
    showDatePickerDialog(w.page, {.clock = &zurichEvening()}, [&](std::optional<QDateTime>) { ++answers; });
    // Guarded, because deleting the page may take the calendar with it at once or leave it to be
    // removed later. The click below is sent just in the second case.
    QPointer<SuperMonthCalendar> calendar = w.calendar();
    QVERIFY(calendar);
    delete w.page.data();
    if (calendar)
        click(*calendar, march(12));
    // Waiting here runs the event loop, so an answer delivered late would have been counted before
    // the next line looks.
    QTRY_VERIFY(!w.dialog());
    QCOMPARE(answers, 0);
}

static int superMonthCalendarMain(int argc, char** argv) {
    // The machine's zone must not matter: Tokyo is already on 31 March.
    qputenv("TZ", "Asia/Tokyo");
    // Setting the variable changes just the environment; this makes the C library read it again.
    // Both steps come before the application object and the tests, so no local time is worked out
    // in the old zone.
    tzset();
    QApplication app(argc, argv);
    TestSuperMonthCalendar test;
    return QTest::qExec(&test, argc, argv);
}
ORV_TEST_MAIN_FUNCTION(superMonthCalendarMain)

} // namespace tst_super_month_calendar

#include "tst_super_month_calendar.moc"
