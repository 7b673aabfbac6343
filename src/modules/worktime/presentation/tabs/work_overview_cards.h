#pragma once

#include <optional>

#include <QList>
#include <QString>

#include "modules/worktime/presentation/widgets/overview_widgets.h"

class QLabel;

namespace orv {

class SuperColumnChart;
class SuperDoughnutChart;
class SuperLinearGauge;

// The year's worked against required hours as a doughnut, the balance in
// its centre, and the balance carried over from the previous year.
class YearDonutCard : public OverviewCard {
    Q_OBJECT

public:
    // desktop: the title above a large ring; else a small ring beside the
    // legend.
    YearDonutCard(double requiredHours, double workedHours, double balance, double previousYearBalance,
                  bool desktop, QWidget* parent = nullptr);

    SuperDoughnutChart* chart() const { return m_chart; }
    QLabel* balanceLabel() const { return m_balance; }
    QLabel* previousYearLabel() const { return m_previousYear; }
    bool isDesktopArrangement() const { return m_desktop; }

private:
    SuperDoughnutChart* m_chart;
    QLabel* m_balance;
    QLabel* m_previousYear;
    bool m_desktop;
};

// One column of the week chart.
struct WeekDayBarData {
    QString label;
    double hours = 0.0;
};

// The current week's hours per day, and its required, worked and balance.
class WeekBarChart : public OverviewCard {
    Q_OBJECT

public:
    WeekBarChart(const QList<WeekDayBarData>& days, double requiredHours, double workedHours,
                 QWidget* parent = nullptr);

    // The largest day plus 2 hours, kept between 6 and 14.
    static double _calcYAxisMax(const QList<WeekDayBarData>& days);

    SuperColumnChart* chart() const { return m_chart; }
    // "Soll", "Ist" and "Saldo" with their values.
    QStringList legendTexts() const;
    QLabel* balanceLabel() const { return m_balance; }

private:
    SuperColumnChart* m_chart;
    QList<QLabel*> m_legend;
    QLabel* m_balance;
};

// One month: difference, target(s), worked hours and a progress bar.
class WorktimeProgressCard : public OverviewCard {
    Q_OBJECT

public:
    WorktimeProgressCard(const QString& monthName, double targetHours,
                         std::optional<double> fullMonthTargetHours, double workedHours,
                         QWidget* parent = nullptr);

    QString monthName() const;
    QLabel* differenceLabel() const { return m_difference; }
    // The three lines under the header (the second may be empty).
    QStringList lines() const;
    SuperLinearGauge* gauge() const { return m_gauge; }

private:
    QLabel* m_month;
    QLabel* m_difference;
    QList<QLabel*> m_lines;
    SuperLinearGauge* m_gauge;
};

} // namespace orv
