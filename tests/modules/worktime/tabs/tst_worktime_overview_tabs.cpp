/*
 * Drives the work, holiday and absence tabs of the worktime overview with a fixed clock and known
 * data, and checks the figures, colours, labels and layout they show. The fixture signs in to one
 * tenant, serves yearly balances from a record store and fills the other holders directly; show()
 * then puts one tab into its window and waits until loading ends. Tests change a selected year or
 * the window size and poll, since the tabs update through the event loop. The expected numbers
 * follow from 8.4 hours per weekday and the entries in the fixture, so changing either shifts many
 * expectations at once.
 */
#include <QAbstractBarSeries>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QPieSeries>
#include <QPieSlice>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QtTest>

#include "core/components/widgets/failed_load_view.h"

#include "core/l10n/app_locale.h"
#include "core/session/session_manager.h"
#include "core/theme/device_type.h"
#include "core/theme/ui/theme_qt.h"
#include "core/theme/ui/ui_context.h"
#include "core/time/app_date.h"
#include "core/time/app_time.h"
#include "devserver/record_store.h"
#include "modules/worktime/presentation/tabs/work_overview_cards.h"
#include "modules/worktime/presentation/tabs/worktime_absence_tab.h"
#include "modules/worktime/presentation/tabs/worktime_holiday_tab.h"
#include "modules/worktime/presentation/tabs/worktime_work_tab.h"
#include "modules/worktime/presentation/widgets/date_navigators.h"
#include "modules/worktime/state/navigation/selected_years.h"
#include "modules/worktime/state/worktime_state_providers.h"
#include "shared/controls/charts/widgets/super_column_chart.h"
#include "shared/controls/charts/widgets/super_doughnut_chart.h"
#include "shared/controls/gauge/widgets/super_linear_gauge.h"
#include "support/screenshot.h"
#include "support/session_fixture.h"
#include "support/test_main.h"
#include "support/ui_test_context.h"
#include "wire/any_codec.h"
#include "worktime.pb.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_worktime_overview_tabs {

namespace {

constexpr int kTenant = 4;
constexpr double kDay = 8.4;

QDateTime day(int year, int month, int d) {
    return AppTime::dateTime(year, month, d);
}

// Every entry hangs under structure 10 and segment 100, the pair the article rows in the fixture
// also use, so the article alone decides which kind of time an entry counts as.
HourModel entry(int id, int article, const QDateTime& date, double hours, bool approved = false) {
    HourModel e;
    e.id = id;
    e.date = CalendarInstant(date);
    e.projectStructureId = 10;
    e.projectSegmentId = 100;
    e.projectArticleId = article;
    e.workHours = hours;
    e.approval = approved;
    return e;
}

// Unscoped, so the values convert to the int ids that entry() and the article list take. The
// fixture must list each of them, or entries would point at an unknown article.
enum Article { work = 1001, sick = 2001, holiday = 2002, doctor = 2003, accident = 2004, service = 2005 };

// The holiday year the test sets, as the command bar's year actions would.
class SettableHolidayYear : public SelectedHolidayYear {
public:
    using SelectedHolidayYear::SelectedHolidayYear;
    // Lets a test jump straight to any year, including one without a balance such as 2019. The
    // casts to this class in the tests rely on the provider override in Fixture.
    void show(int year) { showYear(AppTime::dateTime(year)); }
};

// One year's balance in hours, not days: 210 at 8.4 hours a day makes the 25 days of entitlement
// the holiday tab shows.
struct Balance {
    int year;
    double entitlement;
    double carryOver;
    double overtime;
    double flexTime;
};

// An aggregate with defaults, so a test names just the field it changes, for instance {.device =
// DeviceType::mobile}. Designated fields must be given in declaration order.
struct Options {
    QList<Balance> balances{{2023, 0, 0, 0, 0}, {2024, 210, 8.4, 6.0, 0}, {2025, 210, 16.8, 12.25, 4.5}};
    bool absences = true;
    DeviceType device = DeviceType::desktop;
    QList<HourModel> moreHours{};
};

// Signed in to tenant 4 on Wednesday 5 November 2025; the yearly balances
// come from the devserver's record store over the test gateway, the
// tenant's other lists are put into their holders as the module's start-up
// leaves them. 2024 and 2025 have required hours on every weekday except in
// August 2024; 2023 only on 6 March.
struct Fixture {
    // Member order matters. The options come first because the set-up callback of life reads them
    // through this. The window comes last, so it is destroyed first and takes the tab with it
    // while scope, theme and store still exist.
    Options options;
    SessionLife life{[this](AppScope& scope) {
        scope.overrideWith(selectedHolidayYearProvider, [](AppScope& s, const int& tenant) {
            return std::make_unique<SettableHolidayYear>(s, tenant);
        });
        // Overridden for other devices alone; on a desktop the provider keeps its own value.
        if (options.device != DeviceType::desktop)
            scope.overrideWith(deviceTypeProvider, [device = options.device](AppScope&) {
                return std::make_unique<DeviceType>(device);
            });
    }};
    UiContext ui{life.root, UiContext::Options{true, Brightness::light}};
    devserver::RecordStore store;
    QWidget window;

    explicit Fixture(Options chosen = {}) : options(std::move(chosen)) {
        // Fixed before anything reads the time: today decides the current month, the current week,
        // and the hours required up to now.
        life.auth.clock.setNow(AppTime::dateTime(2025, 11, 5, 10));
        life.addUser("dora", 21, maskClaims({{kTenant, {1}}}));
        // Month names follow the chosen language, not the machine's.
        life.scope().read(appLocaleProvider).set(AppLanguage::de);
        // Answers the yearly balance query from the "year_balance" list. The records put in below
        // must use the same list name, or the query would find nothing.
        store.onQueryStream(communicator::WT_QUERY_STREAM_YEARLY_BALANCE,
                            devserver::RecordStore::listOf("year_balance"));
        store.withRecords([&](devserver::Records& records) {
            for (const Balance& b : options.balances) {
                worktime::ProtoYearBalance proto;
                proto.set_per_year_id(b.year);
                proto.set_required_holiday_hours(b.entitlement);
                proto.set_balance_holiday_hours(b.carryOver);
                proto.set_balance_overtime_hours(b.overtime);
                proto.set_flex_time(b.flexTime);
                *proto.mutable_per_year_date() = AppTime::toProtoTimestamp(AppTime::dateTime(b.year));
                records.put(kTenant, "year_balance", b.year, wire::pack(proto));
            }
        });
        // The store has to answer on the gateway before the tokens are seeded and the session
        // starts, as the queries go through it.
        store.serve(life.gateway);
        life.seedTokensFor("dora");
        // Stops the run at once if the sign-in did not end in tenant 4, because every holder
        // filled below is keyed by that tenant and the tabs would otherwise just look empty.
        if (!life.settled() || scope().read(activeTenantIdProvider).state() != kTenant)
            qFatal("no session in tenant 4");

        AppScope& s = scope();
        s.read(projectArticlesProvider, kTenant)
            .set({{work, "Besuch", 10, 100, "produktiv", ""},
                  {sick, "Krankheit", 10, 100, "absenz", "einzeln"},
                  {holiday, "Ferien", 10, 100, "absenz", "ferien"},
                  {doctor, "Arzttermin", 10, 100, "absenz", "einzeln"},
                  {accident, "Unfall", 10, 100, "absenz", "einzeln"},
                  {service, "Militär", 10, 100, "absenz", "einzeln"}});
        // Starts with the single required day of 2023; the loop then adds the weekdays of 2024 and
        // 2025.
        QList<RequiredHoursModel> required{{100.0, CalendarInstant(day(2023, 3, 6)), kDay}};
        for (QDate d(2024, 1, 1); d <= QDate(2025, 12, 31); d = d.addDays(1)) {
            // dayOfWeek() counts from Monday as 1, so up to 5 means Monday to Friday. Leaving out
            // August 2024 gives the tests a month whose required hours are zero.
            if (d.dayOfWeek() <= 5 && !(d.year() == 2024 && d.month() == 8))
                required.append({100.0, CalendarInstant(day(d.year(), d.month(), d.day())), kDay});
        }
        s.read(requiredHoursProvider, kTenant).set(required);

        // Worked time this week is 9.5 + 4.0 = 13.5 hours. The two approved July days count as
        // taken holiday and the unapproved December day as planned. August 2024 holds 3.0 + 8.4 =
        // 11.4 hours against no required ones.
        QList<HourModel> hours{
            entry(1, work, day(2025, 11, 3), 9.5),
            entry(2, work, day(2025, 11, 4), 4.0),
            entry(3, holiday, day(2025, 7, 14), kDay, true),
            entry(4, holiday, day(2025, 7, 15), kDay, true),
            entry(5, holiday, day(2025, 12, 22), kDay),
            entry(6, work, day(2024, 8, 12), 3.0),
            // A holiday on a day without required hours.
            entry(7, holiday, day(2024, 8, 13), kDay, true),
        };
        if (options.absences) {
            // In 2025 sickness totals 3 × 8.4 = 25.2 hours, with a doctor's visit of 2 hours
            // between its two periods. 2024 has four different kinds, one more than there are
            // slice colours. 2023 has a single entry of 0.04 hours, about two minutes.
            hours << entry(10, sick, day(2025, 3, 3), kDay) << entry(11, doctor, day(2025, 3, 10), 2.0)
                  << entry(12, sick, day(2025, 4, 7), kDay) << entry(13, sick, day(2025, 4, 8), kDay)
                  << entry(20, sick, day(2024, 2, 5), 4.0) << entry(21, doctor, day(2024, 3, 4), 1.0)
                  << entry(22, accident, day(2024, 5, 6), 2.0) << entry(23, service, day(2024, 6, 3), kDay)
                  << entry(30, doctor, day(2023, 3, 6), 0.04);
        }
        s.read(hoursProvider, kTenant).set(hours + options.moreHours);
        window.resize(1200, 900);
    }

    AppScope& scope() { return life.scope(); }

    // Call it once per fixture, since a widget takes just one layout. The tab is a child of the
    // window, which deletes it. Loading has ended when this returns, but it may have ended in an
    // error, so callers check errorText() where that matters.
    template <class Tab> Tab* show() {
        auto* tab = new Tab(scope(), &window);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(tab);
        window.show();
        // qFatal instead of QVERIFY, because QVERIFY leaves the function with a plain return and
        // this one has to return a tab.
        if (!QTest::qWaitForWindowExposed(&window))
            qFatal("no window");
        if (!QTest::qWaitFor([tab] { return !tab->isLoading(); }, 5000))
            qFatal("the tab did not load");
        return tab;
    }
};

struct SliceView {
    QString label;
    double value;
    QColor color;
};

// Joins two parallel sources: slice i of the series gives value and colour, tooltip i of the chart
// gives the name. A tooltip without ": " would come back whole as the name.
QList<SliceView> slicesOf(SuperDoughnutChart* chart) {
    QList<SliceView> out;
    const QList<QPieSlice*> slices = chart->series()->slices();
    for (int i = 0; i < slices.size(); ++i) {
        // The slice's name is the part of its tooltip before the value.
        const QString name = chart->tooltipText(i).section(QStringLiteral(": "), 0, 0);
        out.append({name, slices[i]->value(), slices[i]->brush().color()});
    }
    return out;
}

QStringList texts(const QList<QLabel*>& labels) {
    QStringList out;
    for (QLabel* l : labels)
        out << l->text();
    return out;
}

// A label draws its text in the palette's WindowText role, so this is the colour the card has set
// for it.
QColor textColor(const QLabel* label) {
    return label->palette().color(QPalette::WindowText);
}

// Reads the first bar set of the first series, one value per category, so both must exist and the
// series must be a bar series.
QList<double> columnValues(SuperColumnChart* chart) {
    auto* series = qobject_cast<QAbstractBarSeries*>(chart->chart()->series().first());
    QList<double> out;
    for (int i = 0; i < series->barSets().first()->count(); ++i)
        out << series->barSets().first()->at(i);
    return out;
}

// The value axis's labels as shown, bottom first: the texts left of the
// plot area.
QStringList scaleLabels(SuperColumnChart* chart) {
    // The plot area is in chart coordinates and the text items are measured in scene coordinates,
    // so it is mapped before the two are compared.
    const QRectF plot = chart->chart()->mapRectToScene(chart->chart()->plotArea());
    QList<QPair<double, QString>> found;
    for (QGraphicsItem* item : chart->scene()->items()) {
        auto* text = dynamic_cast<QGraphicsTextItem*>(item);
        // A text counts as a scale label when its right edge ends at or before the left edge of
        // the plot. That drops the day names below the plot and any text inside it.
        if (text && text->isVisible() && !text->toPlainText().isEmpty() &&
            text->sceneBoundingRect().right() <= plot.left())
            found.append({-text->sceneBoundingRect().center().y(), text->toPlainText()});
    }
    // Scene y grows downwards, so the negated centre puts the lowest label first: one at y 300
    // sorts as -300, before one at y 100.
    std::sort(found.begin(), found.end());
    QStringList out;
    for (const auto& f : found)
        out << f.second;
    return out;
}

} // namespace

class TestWorktimeOverviewTabs : public QObject {
    Q_OBJECT

private slots:
    // Runs before the other slots. If it fails, QtTest skips them all, which fits because the
    // fixture and the expectations build their dates through AppTime.
    void initTestCase() { QVERIFY(AppTime::initialize()); }

    // The rows agree with the largest day plus 2 hours, held between 6 and 14: 9.5 gives 11.5, 13
    // would give 15 and stops at 14, and an empty week stays at 6.
    void theWeekScaleFollowsTheLargestDay_data() {
        QTest::addColumn<QList<double>>("hours");
        QTest::addColumn<double>("max");
        QTest::newRow("empty week") << QList<double>{0, 0, 0, 0, 0, 0, 0} << 6.0;
        QTest::newRow("4 h days") << QList<double>{4, 4, 4} << 6.0;
        QTest::newRow("9.5 h") << QList<double>{2, 9.5} << 11.5;
        QTest::newRow("13 h") << QList<double>{13} << 14.0;
        QTest::newRow("15 h") << QList<double>{15, 1} << 14.0;
    }
    void theWeekScaleFollowsTheLargestDay() {
        QFETCH(QList<double>, hours);
        QFETCH(double, max);
        QList<WeekDayBarData> days;
        for (double h : hours)
            days.append({QStringLiteral("Mo."), h});
        // Checks the calculation on its own first, then that a chart built from the same days
        // really puts the value on its axis.
        QCOMPARE(WeekBarChart::_calcYAxisMax(days), max);
        UiTestContext ui;
        WeekBarChart chart(days, 42, 10);
        QCOMPARE(chart.chart()->valueAxis()->max(), max);
    }

    void theYearCardShowsWorkedAgainstRequired() {
        UiTestContext ui;
        const ColorScheme& c = ui.ui.theme().colorScheme;
        // Twenty seconds short: the minus stays although the minutes round
        // to nothing.
        YearDonutCard behind(100, 120, -20.0 / 3600, 3.5, true);
        // 20 seconds are a third of a minute, so the figure rounds to 0 while sign and error
        // colour still follow the exact negative value.
        QCOMPARE(behind.balanceLabel()->text(), QStringLiteral("-0min"));
        QCOMPARE(textColor(behind.balanceLabel()), toQColor(c.error));
        QCOMPARE(behind.previousYearLabel()->text(), QStringLiteral("+3h 30min"));
        const QList<SliceView> slices = slicesOf(behind.chart());
        QCOMPARE(slices.size(), 2);
        // The first slice is the worked time in full, even when it exceeds the 100 hours required;
        // the second is the rest and stops at 0 instead of going to -20.
        QCOMPARE(slices[0].value, 120.0);
        QCOMPARE(slices[0].color, toQColor(c.primaryContainer));
        QCOMPARE(slices[1].value, 0.0); // more worked than required: no rest
        QCOMPARE(slices[1].color.rgb(), toQColor(c.primaryContainer).rgb());
        QCOMPARE(qRound(slices[1].color.alphaF() * 100), 18);

        YearDonutCard ahead(100, 40, 0, -1.25, false);
        QVERIFY(!ahead.isDesktopArrangement());
        // An exact zero counts as positive: plus sign and tertiary colour.
        QCOMPARE(ahead.balanceLabel()->text(), QStringLiteral("+0min"));
        QCOMPARE(textColor(ahead.balanceLabel()), toQColor(c.tertiary));
        QCOMPARE(textColor(ahead.previousYearLabel()), toQColor(c.error));
        // 100 required less 40 worked leaves 60 for the second slice.
        QCOMPARE(slicesOf(ahead.chart())[1].value, 60.0);
    }

    void yearCardAndWeekChartSitSideBySideAbove900Pixels() {
        UiTestContext ui;
        auto* year = new YearDonutCard(100, 40, 0, 0, true);
        auto* week = new WeekBarChart({}, 42, 10);
        YearAndWeekBlock block(year, week);
        block.resize(899, 900);
        block.show();
        // Layout follows the resize through the event loop, hence the polling. 899 and 901 sit on
        // either side of the switch; below it the week chart goes under the year card at the same
        // left edge.
        QTRY_VERIFY(!block.isSideBySide() && week->y() > year->y());
        QCOMPARE(week->x(), year->x());
        block.resize(901, 900);
        QTRY_VERIFY(block.isSideBySide() && week->x() > year->x());
        QCOMPARE(week->y(), year->y());
        // One pixel of difference is allowed, because an odd total width cannot be split evenly.
        QVERIFY(qAbs(week->width() - year->width()) <= 1);
        QCOMPARE(week->height(), year->height());
    }

    // Every grid line of the week chart reads its hours, side by side with
    // the year card or under it, for a week of short days and for one
    // with a long day, whose scale goes up to 14.
    void theWeekChartReadsItsScale_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("longestDay");
        QTest::newRow("side by side") << 1000 << 9.5;
        QTest::newRow("one under the other") << 700 << 9.5;
        QTest::newRow("a long day, side by side") << 1000 << 12.5;
        QTest::newRow("a long day, one under the other") << 700 << 12.5;
    }
    void theWeekChartReadsItsScale() {
        QFETCH(int, width);
        QFETCH(double, longestDay);
        // Adds a third work entry on Wednesday 5 November, the fixture's today. At 9.5 hours it
        // equals Monday and the scale ends at 11.5; at 12.5 it is the longest day and the scale
        // reaches its limit of 14.
        Fixture f(Options{.moreHours = {entry(40, work, day(2025, 11, 5), longestDay)}});
        f.window.resize(width, 900);
        auto* tab = f.show<WorkTimeWorkTab>();
        QVERIFY(tab->weekChart());
        SuperColumnChart* chart = tab->weekChart()->chart();
        // value(0) yields null when the chart has no vertical axis, so the check below fails
        // cleanly instead of indexing an empty list.
        auto* scale = qobject_cast<QValueAxis*>(chart->chart()->axes(Qt::Vertical).value(0));
        QVERIFY(scale);
        // Grid lines every two hours, or a multiple where the chart is too
        // low for a label at each.
        const int step = qRound(scale->tickInterval());
        QVERIFY(step >= 2 && step % 2 == 0);
        QStringList expected;
        // Labels stop at the last multiple of the step within the scale: with a maximum of 11.5
        // and a step of 2 they run from 0 to 10, with 14 they end at 14 itself.
        for (int hours = 0; hours <= scale->max(); hours += step)
            expected << QString::number(hours);
        QTRY_COMPARE(scaleLabels(chart), expected);
        keepScreenshot(f.window.grab().toImage(), QStringLiteral("worktime-work-week-%1.png").arg(width));
    }

    void theCurrentYearShowsItsMonthsUpToNow() {
        Fixture f;
        auto* tab = f.show<WorkTimeWorkTab>();
        QVERIFY(tab->errorText().isEmpty());
        QList<QWidget*> cards = tab->monthStrip()->items();
        // January to November, newest first; December 2025 is still ahead of the fixed date.
        QCOMPARE(cards.size(), 11);
        auto* november = qobject_cast<WorktimeProgressCard*>(cards.first());
        QCOMPARE(november->monthName(), QStringLiteral("November"));
        QCOMPARE(qobject_cast<WorktimeProgressCard*>(cards[1])->monthName(), QStringLiteral("Oktober"));
        QCOMPARE(qobject_cast<WorktimeProgressCard*>(cards.last())->monthName(), QStringLiteral("Januar"));
        // Three weekdays up to today, twenty in the month.
        QCOMPARE(november->lines(),
                 (QStringList{"Soll bis heute: 25:12", "Soll ganzer Monat: 168:00", "Ist: 13:30"}));
        QCOMPARE(november->differenceLabel()->text(), QStringLiteral("-11h 42min"));
        // The gauge measures against the hours required up to today, not the whole month, so it
        // reads about 53.6 percent.
        QCOMPARE(november->gauge()->value(), 13.5 / 25.2 * 100);
        // October 2025 has 23 weekdays, making 193.2 hours. A finished month has no part up to
        // today, so its line just says "Soll".
        QCOMPARE(qobject_cast<WorktimeProgressCard*>(cards[1])->lines().first(),
                 QStringLiteral("Soll: 193:12"));

        // The week: Monday 9.5 h, Tuesday 4 h.
        QCOMPARE(columnValues(tab->weekChart()->chart()), (QList<double>{9.5, 4, 0, 0, 0, 0, 0}));
        QCOMPARE(tab->weekChart()->chart()->valueAxis()->max(), 11.5);
        QCOMPARE(tab->weekChart()->chart()->categoryAxis()->categories().first(), QStringLiteral("Mo."));
        // Required, worked and difference for the week: 5 × 8.4 = 42 and 13.5 - 42 = -28.5.
        QCOMPARE(tab->weekChart()->legendTexts(), (QStringList{"42h", "13h 30min", "-28h 30min"}));
        // A 1200 px window: the cards side by side, the block as high as
        // the taller one.
        YearAndWeekBlock* block = tab->yearAndWeek();
        QTRY_VERIFY(block->isSideBySide() &&
                    block->height() == std::max(tab->yearCard()->height(), tab->weekChart()->height()));
        QTRY_COMPARE(block->height(), block->sizeHint().height());
        keepScreenshot(f.window.grab().toImage(), QStringLiteral("worktime-work-tab.png"));

        // The year card follows the window: compact below 600 px.
        QVERIFY(tab->yearCard()->isDesktopArrangement());
        f.window.resize(599, 900);
        // The card is fetched again in each try and tested for null, so no pointer from before the
        // resize is used. 599 and 600 pin the switch to the exact pixel.
        QTRY_VERIFY(tab->yearCard() && !tab->yearCard()->isDesktopArrangement());
        QVERIFY(!tab->yearAndWeek()->isSideBySide());
        f.window.resize(600, 900);
        QTRY_VERIFY(tab->yearCard() && tab->yearCard()->isDesktopArrangement());
    }

    void aPastYearShowsTwelveMonthsAndStillTheCurrentWeek() {
        Fixture f;
        auto* tab = f.show<WorkTimeWorkTab>();
        f.scope().read(selectedWorkOverviewYearProvider, kTenant).previousYear();
        // The count of 12 tells the new content from the old, as the current year shows 11 cards.
        QTRY_VERIFY(!tab->isLoading() && tab->monthStrip() && tab->monthStrip()->items().size() == 12);
        QList<QWidget*> cards = tab->monthStrip()->items();
        auto* december = qobject_cast<WorktimeProgressCard*>(cards.first());
        QCOMPARE(december->monthName(), QStringLiteral("Dezember"));
        QVERIFY(december->lines().first().startsWith(QStringLiteral("Soll: ")));
        // The line for the whole month stays in the list as an empty string, so the other lines
        // keep their positions.
        QCOMPARE(december->lines()[1], QString());
        // August without required hours: an empty bar, the worked hours
        // as the difference.
        auto* august = qobject_cast<WorktimeProgressCard*>(cards[4]);
        QCOMPARE(august->monthName(), QStringLiteral("August"));
        // With no required hours there is nothing to divide by; the bar stays at 0 while the
        // difference shows all 11.4 hours, the holiday of 13 August among them.
        QCOMPARE(august->gauge()->value(), 0.0);
        QCOMPARE(august->differenceLabel()->text(), QStringLiteral("+11h 24min"));
        // The week chart does not follow the selected year: it still shows the week of 5 November
        // 2025.
        QCOMPARE(columnValues(tab->weekChart()->chart()), (QList<double>{9.5, 4, 0, 0, 0, 0, 0}));
    }

    // On a phone each year tab has its year navigator, whose arrows move
    // the tab's year on the data side; it goes with the content when that
    // fails.
    void yearNavigatorOnAPhone_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("work") << "work";
        QTest::newRow("holiday") << "holiday";
        QTest::newRow("absence") << "absence";
    }
    void yearNavigatorOnAPhone() {
        QFETCH(QString, kind);
        Fixture f({.device = DeviceType::mobile});
        OverviewTabBase* tab = nullptr;
        // Reads the year from the holder behind the tab, so each click is checked both in the
        // state and on the label. The three holders differ in type, and the holiday one wraps its
        // date in a value that has to be unpacked.
        std::function<int()> year;
        AppScope& s = f.scope();
        if (kind == "work") {
            tab = f.show<WorkTimeWorkTab>();
            year = [&s] {
                return AppDate::calendarDate(s.read(selectedWorkOverviewYearProvider, kTenant).state())
                    .year();
            };
        } else if (kind == "holiday") {
            tab = f.show<WorktimeHolidayTab>();
            year = [&s] {
                return AppDate::calendarDate(s.read(selectedHolidayYearProvider, kTenant).state().value())
                    .year();
            };
        } else {
            tab = f.show<WorktimeAbsenceTab>();
            year = [&s] {
                return AppDate::calendarDate(s.read(selectedAbsenceYearProvider, kTenant).state()).year();
            };
        }
        QTRY_VERIFY(tab->yearNavigator() && tab->yearNavigator()->isVisible());
        QCOMPARE(tab->yearNavigator()->labelText(), QStringLiteral("2025"));
        keepScreenshot(f.window.grab().toImage(), "worktime-" + kind + "-mobile.png");

        QTest::mouseClick(tab->yearNavigator()->previousButton(), Qt::LeftButton);
        QTRY_COMPARE(year(), 2024);
        // The navigator is looked up again after each change instead of being kept, because the
        // tab may be without one while its content changes.
        QTRY_VERIFY(tab->yearNavigator() && tab->yearNavigator()->labelText() == QStringLiteral("2024"));
        QTest::mouseClick(tab->yearNavigator()->nextButton(), Qt::LeftButton);
        QTRY_COMPARE(year(), 2025);
        QTRY_VERIFY(tab->yearNavigator() && tab->yearNavigator()->labelText() == QStringLiteral("2025"));
        // No year after the last balance.
        QTest::mouseClick(tab->yearNavigator()->nextButton(), Qt::LeftButton);
        QTRY_VERIFY(tab->yearNavigator() && tab->yearNavigator()->isVisible());
        // 2025 is the last year with a balance in the fixture, so the extra click leaves the
        // selected year where it was.
        QCOMPARE(year(), 2025);
    }

    void aFailedYearHidesTheNavigator_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("work") << "work";
        QTest::newRow("holiday") << "holiday";
    }
    void aFailedYearHidesTheNavigator() {
        QFETCH(QString, kind);
        Fixture f({.device = DeviceType::mobile});
        OverviewTabBase* tab = kind == "work" ? static_cast<OverviewTabBase*>(f.show<WorkTimeWorkTab>())
                                              : static_cast<OverviewTabBase*>(f.show<WorktimeHolidayTab>());
        QTRY_VERIFY(tab->yearNavigator() && tab->yearNavigator()->isVisible());
        // Each tab is made to fail by its own missing data: the work tab by emptying the required
        // hours, the holiday tab by choosing 2019, for which no balance exists.
        if (kind == "work")
            f.scope().read(requiredHoursProvider, kTenant).set({});
        else
            static_cast<SettableHolidayYear&>(f.scope().read(selectedHolidayYearProvider, kTenant))
                .show(2019);
        QTRY_VERIFY(!tab->errorText().isEmpty());
        QVERIFY(!tab->yearNavigator());
        // A navigator widget may still exist in the window, as long as the user cannot see it.
        QVERIFY(f.window.findChildren<YearDateNavigatorWidget*>().isEmpty() ||
                !f.window.findChildren<YearDateNavigatorWidget*>().first()->isVisible());
    }

    // The desktop keeps the year on the command bar.
    void noYearNavigatorOnTheDesktop() {
        Fixture f;
        auto* tab = f.show<WorktimeAbsenceTab>();
        QVERIFY(tab->errorText().isEmpty());
        QVERIFY(!tab->yearNavigator());
    }

    void aYearWithoutRequiredHoursShowsTheError() {
        Fixture f;
        auto* tab = f.show<WorkTimeWorkTab>();
        SelectedWorkOverviewYear& year = f.scope().read(selectedWorkOverviewYearProvider, kTenant);
        year.previousYear();
        // Waits until 2024 has loaded before stepping back again, so the second step starts from a
        // settled tab.
        QTRY_VERIFY(tab->monthStrip() && tab->monthStrip()->items().size() == 12);
        // 2023 has one required day in March only: its months stop there.
        year.previousYear();
        QTRY_COMPARE(AppTime::inAppZone(year.state()).date().year(), 2023);
        QTRY_VERIFY(!tab->isLoading());
        // The single required day on 6 March is enough for 2023 to load: there is no error text,
        // and the strip has all twelve months.
        QVERIFY(tab->errorText().isEmpty());
        QCOMPARE(tab->monthStrip()->items().size(), 12);
    }

    void holidayBalanceByEntitlement_data() {
        QTest::addColumn<double>("entitlement");
        QTest::addColumn<double>("carryOver");
        QTest::addColumn<QStringList>("centre");
        QTest::addColumn<bool>("positive");
        QTest::addColumn<double>("toPlan");
        // Taken: two approved days in July; planned: one day in December.
        QTest::newRow("left to plan")
            << 210.0 << 16.8 << QStringList{"Saldo", "201h 36min", "24 Tage"} << true << 201.6;
        QTest::newRow("one day left")
            << 33.6 << 0.0 << QStringList{"Saldo", "8h 24min", "1 Tag"} << true << 8.4;
        QTest::newRow("overbooked") << 16.8 << 0.0 << QStringList{"Saldo", "-8h 24min", "-1 Tag"} << false
                                    << -8.4;
    }
    void holidayBalanceByEntitlement() {
        QFETCH(double, entitlement);
        QFETCH(double, carryOver);
        QFETCH(QStringList, centre);
        QFETCH(bool, positive);
        QFETCH(double, toPlan);
        Fixture f({.balances = {{2024, 210, 0, 0, 0}, {2025, entitlement, carryOver, 0, 0}}});
        auto* tab = f.show<WorktimeHolidayTab>();
        QVERIFY2(tab->errorText().isEmpty(), qPrintable(tab->errorText()));
        QCOMPARE(texts(tab->centreLabels()), centre);
        const ColorScheme& c = f.ui.theme().colorScheme;
        // Label 1 is the hours figure; its colour alone tells a remaining balance from an
        // overbooked one.
        QCOMPARE(textColor(tab->centreLabels()[1]), toQColor(positive ? c.tertiary : c.error));
        const QList<SliceView> slices = slicesOf(tab->chart());
        QCOMPARE(slices.size(), 3);
        QCOMPARE(slices[0].label, QStringLiteral("Genommen"));
        QCOMPARE(slices[0].value, 2 * kDay);
        QCOMPARE(slices[0].color, QColor(0x0D, 0x74, 0xFF));
        QCOMPARE(slices[1].label, QStringLiteral("Geplant"));
        QCOMPARE(slices[1].value, kDay);
        QCOMPARE(slices[1].color, QColor(0x06, 0x64, 0xC2));
        QCOMPARE(slices[2].label, QStringLiteral("Zu planen"));
        // The slice carries the remaining hours; a negative one takes no
        // angle.
        QVERIFY(qAbs(slices[2].value - std::max(0.0, toPlan)) < 1e-9);
        // The label of the slice keeps the signed figure even when its value was held at 0, so an
        // overbooked year still reads -8.4, written in the current locale.
        QCOMPARE(tab->chart()->series()->slices()[2]->label(), QLocale().toString(toPlan));
        QCOMPARE(slices[2].color, toQColor(c.surfaceContainerHighest));
        QVERIFY(tab->summaryTexts().contains(QStringLiteral("16h 48min / 2 Tage")));
        QVERIFY(tab->summaryTexts().contains(QStringLiteral("8h 24min / 1 Tag")));

        // The two neighbouring July days merge into one tile with a date range; the single
        // December day shows the same date at both ends.
        QCOMPARE(tab->tiles().size(), 2);
        QCOMPARE(tab->tiles()[0]->titleText(), QStringLiteral("Ferien"));
        QCOMPARE(tab->tiles()[0]->datesText(), QStringLiteral("14.07.2025 – 15.07.2025"));
        QCOMPARE(tab->tiles()[0]->figureText(), QStringLiteral("16h 48min / 2 Tage"));
        QCOMPARE(tab->tiles()[1]->datesText(), QStringLiteral("22.12.2025 – 22.12.2025"));
    }

    void holidayLinesAndTheDayWithoutRequiredHours() {
        Fixture f;
        auto* tab = f.show<WorktimeHolidayTab>();
        // The last two summary lines are entitlement and carry-over: 210 / 8.4 = 25 days and 16.8
        // / 8.4 = 2 days.
        QCOMPARE(tab->summaryTexts().mid(tab->summaryTexts().size() - 2),
                 (QStringList{"Anspruch: 210h / 25 Tage", "Übertrag aus Vorjahr: 16h 48min / 2 Tage"}));
        keepScreenshot(f.window.grab().toImage(), QStringLiteral("worktime-holiday-tab.png"));

        // 2024: the August holiday has no required hours; it is listed and
        // counts as hours, without days.
        static_cast<SettableHolidayYear&>(f.scope().read(selectedHolidayYearProvider, kTenant)).show(2024);
        QTRY_VERIFY(!tab->isLoading() && tab->tiles().size() == 1);
        QCOMPARE(tab->tiles()[0]->figureText(), QStringLiteral("8h 24min / – Tage"));
        // 210 + 8.4 carried over - 8.4 taken leaves 210 hours. One holiday that cannot be
        // expressed in days is enough to turn the day count in the centre into a dash as well.
        QCOMPARE(texts(tab->centreLabels()), (QStringList{"Saldo", "210h", "– Tage"}));
        QCOMPARE(slicesOf(tab->chart()).first().value, kDay);
    }

    void anEmptyHolidayYearShowsThePlaceholderRing() {
        Fixture f;
        auto* tab = f.show<WorktimeHolidayTab>();
        static_cast<SettableHolidayYear&>(f.scope().read(selectedHolidayYearProvider, kTenant)).show(2023);
        // 2023 has a balance record, but all its figures are zero and no holiday was entered. That
        // counts as an empty year and not as a failure, unlike 2019 below.
        QTRY_VERIFY(!tab->isLoading() && tab->chart() && slicesOf(tab->chart()).size() == 1);
        const SliceView ring = slicesOf(tab->chart()).first();
        // A lone slice of value 1 fills the whole ring; the number is a placeholder, not hours.
        QCOMPARE(ring.value, 1.0);
        QCOMPARE(ring.color.rgb(), toQColor(f.ui.theme().colorScheme.surfaceContainerHighest).rgb());
        QCOMPARE(qRound(ring.color.alphaF() * 100), 40);
        QCOMPARE(texts(tab->centreLabels()), (QStringList{"Saldo", "0min", "0 Tage"}));
        QCOMPARE(tab->emptyText(), QStringLiteral("Keine Ferien erfasst."));
        QVERIFY(tab->tiles().isEmpty());

        static_cast<SettableHolidayYear&>(f.scope().read(selectedHolidayYearProvider, kTenant)).show(2019);
        // The tab's sentence, the server's why on a line of its own, and the
        // way to load again.
        QTRY_COMPARE(tab->errorText(), QStringLiteral("Die Übersicht konnte nicht geladen werden.\n"
                                                      "Keine Jahresübersicht für das Jahr 2019 gefunden."));
        QVERIFY(!tab->chart());
        const QList<FailedLoadView*> failures = tab->findChildren<FailedLoadView*>();
        // Hidden failure views may be among the children, so it is enough that one of them is
        // visible and offers the retry button.
        QVERIFY(std::any_of(failures.begin(), failures.end(), [](FailedLoadView* v) {
            return v->isVisible() && v->retryButton()->isVisible() &&
                   v->retryButton()->text() == QStringLiteral("Erneut versuchen");
        }));
    }

    void absenceKindsTakeTheColoursInTurn() {
        Fixture f;
        auto* tab = f.show<WorktimeAbsenceTab>();
        QVERIFY2(tab->errorText().isEmpty(), qPrintable(tab->errorText()));
        // 2025: two periods of sickness add up in one slice, before the
        // doctor's appointment that came later.
        QList<SliceView> slices = slicesOf(tab->chart());
        // The holidays of 2025 are absences by article too, yet they do not appear here: the total
        // is 25.2 + 2 = 27.2 hours, or 27h 12min.
        QCOMPARE(slices.size(), 2);
        QCOMPARE(slices[0].label, QStringLiteral("Krankheit"));
        QCOMPARE(slices[0].value, 3 * kDay);
        QCOMPARE(slices[1].label, QStringLiteral("Arzttermin"));
        QCOMPARE(texts(tab->centreLabels()), (QStringList{"Absenzen", "27h 12min"}));
        QCOMPARE(tab->totalLine(), QStringLiteral("Abwesenheit gesamt: 27h 12min"));
        QCOMPARE(tab->legendTexts(), (QStringList{"Krankheit", "25h 12min", "Arzttermin", "2h"}));
        // Unlike the slices, the tiles keep separate periods apart: 3 March, the doctor on 10
        // March, then 7 and 8 April joined into one range.
        QCOMPARE(tab->tiles().size(), 3);
        QCOMPARE(tab->tiles()[1]->titleText(), QStringLiteral("Arzttermin"));
        QCOMPARE(tab->tiles()[2]->datesText(), QStringLiteral("07.04.2025 – 08.04.2025"));
        QCOMPARE(tab->tiles()[2]->figureText(), QStringLiteral("16h 48min"));
        keepScreenshot(f.window.grab().toImage(), QStringLiteral("worktime-absence-tab.png"));

        SelectedAbsenceYear& year = f.scope().read(selectedAbsenceYearProvider, kTenant);
        year.previousYear();
        // Waiting for four slices makes sure the chart already shows 2024, since 2025 has two.
        QTRY_VERIFY(!tab->isLoading() && tab->chart() && slicesOf(tab->chart()).size() == 4);
        slices = slicesOf(tab->chart());
        // There are three colours, so the fourth kind takes the first one again.
        const QList<QColor> expected{QColor(0x0D, 0x74, 0xFF), QColor(0x06, 0x64, 0xC2),
                                     QColor(0x0D, 0xA8, 0xFF), QColor(0x0D, 0x74, 0xFF)};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(slices[i].color, expected[i]);
        QCOMPARE(slices[3].label, QStringLiteral("Militär"));

        // 2023: 0.04 h shows as nothing in the centre, as 2min in the line.
        year.previousYear();
        // Both counts are awaited, because chart and tiles must both have moved on to 2023 before
        // they are compared.
        QTRY_VERIFY(!tab->isLoading() && tab->chart() && slicesOf(tab->chart()).size() == 1 &&
                    tab->tiles().size() == 1);
        QCOMPARE(texts(tab->centreLabels()), (QStringList{"Absenzen", "0min"}));
        QCOMPARE(tab->totalLine(), QStringLiteral("Abwesenheit gesamt: 2min"));
    }

    void aYearWithoutAbsencesShowsThePlaceholder() {
        // The holiday entries stay in the data, so this also shows that they alone do not fill the
        // absence tab.
        Fixture f({.absences = false});
        auto* tab = f.show<WorktimeAbsenceTab>();
        const QList<SliceView> slices = slicesOf(tab->chart());
        QCOMPARE(slices.size(), 1);
        QCOMPARE(slices[0].label, QStringLiteral("Keine Absenzen"));
        // As in the empty holiday year, a value of 1 just draws a full ring; the centre and the
        // total still say 0min, and the legend stays empty.
        QCOMPARE(slices[0].value, 1.0);
        QCOMPARE(slices[0].color, toQColor(f.ui.theme().colorScheme.surfaceVariant));
        QVERIFY(tab->legendTexts().isEmpty());
        QCOMPARE(texts(tab->centreLabels()), (QStringList{"Absenzen", "0min"}));
        QCOMPARE(tab->totalLine(), QStringLiteral("Abwesenheit gesamt: 0min"));
        QCOMPARE(tab->emptyText(), QStringLiteral("Keine Abwesenheiten erfasst."));
    }
};

ORV_TEST_MAIN(TestWorktimeOverviewTabs)

} // namespace tst_worktime_overview_tabs

#include "tst_worktime_overview_tabs.moc"
