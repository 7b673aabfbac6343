/*
 * Shows the holiday account of one balance year: taken, planned and remaining hours and days, and
 * a tile per holiday period. A tenant binding watches the required hours and the selected year.
 * The year then yields the keys for the balance and the periods, and changes to these values lead
 * back to rebuild. There the content waits for year, balance and periods in turn. Then one
 * HolidayDayCalculator is made for the balance year and shared by the totals, the tiles and the
 * entitlement lines, so that all of them convert hours to days alike.
 */
#include "modules/worktime/presentation/tabs/worktime_holiday_tab.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/session/session_manager.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/time/app_date.h"
#include "core/time/app_time.h"
#include "modules/worktime/presentation/tabs/overview_texts.h"
#include "modules/worktime/presentation/tabs/tab_watch.h"
#include "modules/worktime/presentation/widgets/overview_widgets.h"
#include "modules/worktime/services/holiday_day_calculator.h"
#include "modules/worktime/services/year_actions.h"
#include "modules/worktime/state/navigation/selected_years.h"
#include "modules/worktime/state/overview/year_balances.h"
#include "modules/worktime/state/ranges/time_off_ranges.h"
#include "modules/worktime/state/worktime_state_providers.h"
#include "shared/controls/charts/widgets/super_doughnut_chart.h"

namespace orv {

using namespace OverviewLook;

namespace {

const char* const kTakenColor = "#0D74FF";
const char* const kPlannedColor = "#0664C2";

// An empty operand makes the sum empty, and it stays empty from then on: 2 plus nothing gives
// nothing, and nothing plus 1 still gives nothing. A partial day count is thus not passed off as
// the total.
std::optional<double> plus(std::optional<double> sum, std::optional<double> days) {
    if (!sum || !days)
        return std::nullopt;
    return *sum + *days;
}

} // namespace

// Works entry by entry, not range by range, so a range with both approved and open entries counts
// towards both sums. Without entries the sums stay 0 and the whole entitlement plus carry-over
// remains.
HolidaySummary HolidaySummary::of(const QList<TimeOffRange>& ranges, const YearBalanceModel& balance,
                                  const HolidayDayCalculator& calculator) {
    HolidaySummary s;
    for (const TimeOffRange& range : ranges) {
        for (const TimeOffEntry& entry : range.entries) {
            // Days may be missing for an entry; its hours are counted all the same.
            const std::optional<double> days =
                calculator.daysForEntry(entry.date.dateTime(), entry.workHours);
            if (entry.approval) {
                s.takenHours += entry.workHours;
                s.takenDays = plus(s.takenDays, days);
            } else {
                s.plannedHours += entry.workHours;
                s.plannedDays = plus(s.plannedDays, days);
            }
        }
    }
    // With 200 hours of entitlement, 16 carried over, 40 taken and 24 planned, 152 remain. The
    // result goes below zero when more is booked than available.
    s.remainingHours =
        balance.requiredHolidayHours + balance.balanceHolidayHours - s.takenHours - s.plannedHours;
    s.remainingDays = calculator.remainingDays(s.takenDays, s.plannedDays, balance.requiredHolidayHours,
                                               balance.balanceHolidayHours);
    return s;
}

WorktimeHolidayTab::WorktimeHolidayTab(AppScope& scope, QWidget* parent) : TimeOffTabBase(scope, parent) {
    // Called in this constructor's body because a virtual call made while the base is being
    // constructed would not reach this class's bindTenant and rebuild.
    follow();
}

WorktimeHolidayTab::~WorktimeHolidayTab() = default;

// The required hours only affect the calculation, so a change needs just a rebuild. A change of
// year also changes the keys of balance and periods and has to go through bindYear. That method
// reads m_boundTenant instead of the argument, so the member must already hold the new tenant
// here.
void WorktimeHolidayTab::bindTenant(std::optional<int> tenant) {
    rewatch(m_requiredHours, m_scope, requiredHoursProvider, tenant, this, [this] { rebuild(); });
    rewatch(m_year, m_scope, selectedHolidayYearProvider, tenant, this, [this] { bindYear(); });
    bindYear();
}

void WorktimeHolidayTab::bindYear() {
    // Both keys stay empty until there is a tenant and the year has a value.
    std::optional<TenantYear> balanceKey;
    std::optional<TenantYearDate> rangesKey;
    if (m_boundTenant && m_year && m_year->state().hasValue()) {
        const QDateTime year = m_year->state().value();
        // The balance is looked up by the year's number, the periods by the full date.
        balanceKey = TenantYear{*m_boundTenant, AppDate::calendarDate(year).year()};
        rangesKey = TenantYearDate{*m_boundTenant, year};
    }
    rewatch(m_balance, m_scope, yearBalanceByYearProvider, balanceKey, this, [this] { rebuild(); });
    rewatch(m_ranges, m_scope, holidayRangesProvider, rangesKey, this, [this] { rebuild(); });
    rebuild();
}

void WorktimeHolidayTab::rebuild() {
    clearShown();
    // The labels belong to the content being replaced, and summaryTexts would otherwise still read
    // them.
    m_summaryLabels.clear();
    if (!m_year)
        return showLoading();
    // The year, then the balance, then the periods.
    if (showPending(m_year->state()) || showPending(m_balance->state()) || showPending(m_ranges->state()))
        return;
    const int tenant = *m_boundTenant;
    // The arrow handlers keep the tenant of this build by value and fetch the actions when
    // clicked.
    showYearContent(buildContent(m_balance->state().value(), m_ranges->state().value()),
                    {m_year->state().value(),
                     [this, tenant] { m_scope.watch(holidayActionsProvider, tenant)->previousYear(); },
                     [this, tenant] { m_scope.watch(holidayActionsProvider, tenant)->nextYear(); }});
}

QWidget* WorktimeHolidayTab::buildContent(const YearBalanceModel& balance,
                                          const QList<TimeOffRange>& ranges) {
    const QDateTime start = balance.perYearDate;
    // The period runs from the balance's own start date to the same date a year later, so it need
    // not match the calendar year: 1 April 2025 leads to 1 April 2026. rebuild does not wait for
    // the required hours; their state is taken as it is.
    const HolidayDayCalculator calculator =
        HolidayDayCalculator::forPeriod(start, m_requiredHours->state(), AppDate::addYears(start, 1));

    // The tile builder holds the calculator, a local of this method, by reference. It may
    // therefore run only during this call and must not be stored.
    return timeOffContent(
        buildSummary(HolidaySummary::of(ranges, balance, calculator), balance, calculator), ranges,
        [&calculator](const TimeOffRange& range) {
            return new TimeOffPeriodTile(
                QStringLiteral("beach_access"), range,
                formatHolidayHoursAndDays(calculator.daysForRange(range), range.totalAbsenceHours));
        },
        OverviewTexts::noHolidays(BuildContextX::l10n(this)), QMargins(16, 0, 16, 0));
}

QWidget* WorktimeHolidayTab::buildSummary(const HolidaySummary& s, const YearBalanceModel& balance,
                                          const HolidayDayCalculator& calculator) {
    const ColorScheme& c = BuildContextX::colors(this);
    const AppLocalizations& l = BuildContextX::l10n(this);
    const QColor taken = fixed(kTakenColor);
    const QColor planned = fixed(kPlannedColor);
    const QColor rest = toQColor(c.surfaceContainerHighest);

    QList<SuperDoughnutChart::Slice> slices;
    if (s.takenHours > 0)
        slices.append({OverviewTexts::taken(l), s.takenHours, taken});
    if (s.plannedHours > 0)
        slices.append({OverviewTexts::planned(l), s.plannedHours, planned});
    if (s.remainingHours != 0)
        slices.append({OverviewTexts::toPlan(l), s.remainingHours, rest});
    // With nothing taken, planned or remaining, a single faded slice keeps the ring visible. Its
    // value 1 only fills the circle and is not an hour count.
    if (slices.isEmpty()) {
        QColor faded = rest;
        faded.setAlphaF(0.4);
        slices.append({OverviewTexts::toPlan(l), 1, faded});
    }

    // The remaining hours decide the colour of both figures in the ring, also that of the days.
    const QColor figure = balanceColor(this, s.remainingHours);
    OverviewCard* card = summaryCard(
        slices,
        {styledLabel(OverviewTexts::balance(l), sized(this, 12, 400, toQColor(c.onSurface))),
         styledLabel(AppTime::doubleHoursToFormatted(s.remainingHours, true), sized(this, 20, 700, figure)),
         styledLabel(formatHolidayDays(s.remainingDays), sized(this, 16, 600, figure))});

    // Unlike the slices, the legend items are made even when their hours are 0.
    QWidget* takenItem = legendItem(this, taken, OverviewTexts::taken(l),
                                    formatHolidayHoursAndDays(s.takenDays, s.takenHours), 600);
    QWidget* plannedItem = legendItem(this, planned, OverviewTexts::planned(l),
                                      formatHolidayHoursAndDays(s.plannedDays, s.plannedHours), 600);
    card->column()->addWidget(wrappingLegend({takenItem, plannedItem}));
    for (QLabel* label : takenItem->findChildren<QLabel*>() + plannedItem->findChildren<QLabel*>())
        m_summaryLabels << label;
    card->column()->addSpacing(16);

    // Entitlement and carry-over come as hours only, so their days are derived from the
    // calculator's hours per day: 200 hours at 8 per day give 25 days. Without a positive value
    // only the hours are shown, which also avoids dividing by zero.
    const std::optional<double> perDay = calculator.fallbackHoursPerDay();
    const auto hoursAndDays = [&perDay](double hours) {
        if (!perDay || *perDay <= 0)
            return AppTime::doubleHoursToFormatted(hours, true);
        return formatHolidayHoursAndDays(hours / *perDay, hours);
    };
    for (const auto& [text, hours] : {std::pair{OverviewTexts::entitlement(l), balance.requiredHolidayHours},
                                      std::pair{OverviewTexts::carryOver(l), balance.balanceHolidayHours}}) {
        QLabel* line = styledLabel(text + QStringLiteral(": ") + hoursAndDays(hours),
                                   sized(this, 14, 400, toQColor(c.onSurface)));
        // Added after the legend's labels, which sets the order summaryTexts returns.
        m_summaryLabels << line;
        card->column()->addWidget(line);
    }
    return card;
}

QStringList WorktimeHolidayTab::summaryTexts() const {
    QStringList out;
    for (QLabel* l : m_summaryLabels)
        out << l->text();
    return out;
}

} // namespace orv
