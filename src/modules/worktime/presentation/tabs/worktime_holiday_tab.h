#pragma once

#include <optional>

#include <QDateTime>
#include <QList>

#include "modules/worktime/models/time_off_types.h"
#include "modules/worktime/models/year_balance_model.h"
#include "modules/worktime/presentation/tabs/time_off_tab_base.h"

class QLabel;

namespace orv {

class HolidayDayCalculator;
class RequiredHours;
class SelectedHolidayYear;
class TimeOffRanges;
class YearBalanceByYear;

// The holiday account of a balance year: approved entries are taken, the
// others planned; what is left of entitlement and carry-over is still to
// plan. Days have no value as soon as one of their entries has none.
struct HolidaySummary {
    double takenHours = 0.0;
    double plannedHours = 0.0;
    std::optional<double> takenDays = 0.0;
    std::optional<double> plannedDays = 0.0;
    double remainingHours = 0.0;
    std::optional<double> remainingDays;

    static HolidaySummary of(const QList<TimeOffRange>& ranges, const YearBalanceModel& balance,
                             const HolidayDayCalculator& calculator);
};

// The holiday section: the summary card with its doughnut and the list of
// holiday periods of the tenant's selected balance year.
class WorktimeHolidayTab : public TimeOffTabBase {
    Q_OBJECT

public:
    explicit WorktimeHolidayTab(AppScope& scope, QWidget* parent = nullptr);
    ~WorktimeHolidayTab() override;

    // The legend and the entitlement and carry-over lines. The ring's hole
    // holds "Saldo", the remaining hours and the remaining days.
    QStringList summaryTexts() const;

private:
    void bindTenant(std::optional<int> tenant) override;
    void bindYear();
    void rebuild() override;
    QWidget* buildContent(const YearBalanceModel& balance, const QList<TimeOffRange>& ranges);
    QWidget* buildSummary(const HolidaySummary& summary, const YearBalanceModel& balance,
                          const HolidayDayCalculator& calculator);

    Watch<RequiredHours> m_requiredHours;
    Watch<SelectedHolidayYear> m_year;
    Watch<YearBalanceByYear> m_balance;
    Watch<TimeOffRanges> m_ranges;

    QList<QLabel*> m_summaryLabels;
};

} // namespace orv
