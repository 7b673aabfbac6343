/*
 * Lays out worked and required hours as three cards: a ring for the year, columns for the week and
 * a bar for one month. Each constructor receives plain numbers, derives what it shows and builds
 * the widgets once. There are no setters, so new figures need a new card. Labels whose text or
 * colour is of interest later are kept as members, and the accessors read the texts back from
 * them. The year card is given its balance, while the week and month cards work out theirs as
 * worked minus required.
 */
#include "modules/worktime/presentation/tabs/work_overview_cards.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/time/app_time.h"
#include "modules/worktime/presentation/tabs/overview_texts.h"
#include "shared/controls/charts/widgets/super_column_chart.h"
#include "shared/controls/charts/widgets/super_doughnut_chart.h"
#include "shared/controls/gauge/widgets/super_linear_gauge.h"

namespace orv {

using namespace OverviewLook;

namespace {

QLabel* titleLabel(const QWidget* context, const QString& text) {
    TextStyle s = BuildContextX::textStyle(context, UITextRole::title, UIRegion::content);
    s.fontWeight = 600;
    return styledLabel(text, s);
}

// "GLAZ Vorjahr:" and the signed balance carried over.
QWidget* previousYearLine(const QWidget* context, double balance, QLabel** value) {
    // The caller gets the line as a widget and the value label through the out parameter, which
    // lets YearDonutCard keep it for previousYearLabel.
    const ColorScheme& c = BuildContextX::colors(context);
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(styledLabel(OverviewTexts::previousYearBalance(BuildContextX::l10n(context)),
                               sized(context, 12, 400, toQColor(c.onSurfaceVariant))));
    *value = styledLabel(signedHours(balance), sized(context, 12, 600, balanceColor(context, balance)));
    row->addWidget(*value);
    row->addStretch(1);
    return line;
}

} // namespace

YearDonutCard::YearDonutCard(double requiredHours, double workedHours, double balance,
                             double previousYearBalance, bool desktop, QWidget* parent)
    : OverviewCard(18, 16, parent), m_desktop(desktop) {
    const ColorScheme& c = BuildContextX::colors(this);
    const AppLocalizations& l = BuildContextX::l10n(this);
    const QColor primary = toQColor(c.primaryContainer);
    // The open part of the ring uses the same colour at 18 % opacity, so it reads as the unfilled
    // remainder and not as a second kind of hours.
    QColor faded = primary;
    faded.setAlphaF(0.18);

    // Made before the chart, because the chart takes this label as its centre.
    m_balance =
        styledLabel(signedHours(balance), sized(this, desktop ? 18 : 16, 700, balanceColor(this, balance)));
    m_balance->setAlignment(Qt::AlignCenter);
    // The second slice is what is left to work: 1600 required and 1200 worked give slices of 1200
    // and 400. With 1700 worked the difference would be -100, and max turns it into 0, so the ring
    // is filled by the worked slice and the surplus shows only in the balance.
    m_chart = new SuperDoughnutChart(
        {.slices = {{OverviewTexts::worked(l), workedHours, primary},
                    {OverviewTexts::rest(l), std::max(0.0, requiredHours - workedHours), faded}},
         .outerRadius = 1.0,
         .innerRadius = desktop ? 0.72 : 0.65,
         .centre = m_balance});
    QWidget* worked = legendItem(this, primary, OverviewTexts::worked(l) + u':',
                                 AppTime::doubleHoursToFormatted(workedHours, true), 400);
    QWidget* required = legendItem(this, primary, OverviewTexts::required(l) + u':',
                                   AppTime::doubleHoursToFormatted(requiredHours, true), 400);
    QWidget* previous = previousYearLine(this, previousYearBalance, &m_previousYear);

    // Both arrangements place the same three legend widgets; the title is added on the desktop
    // alone.
    if (desktop) {
        column()->addWidget(titleLabel(this, OverviewTexts::yearOverview(l)));
        column()->addSpacing(22);
        m_chart->setFixedHeight(200);
        column()->addWidget(m_chart);
        column()->addSpacing(16);
        auto* legend = new QHBoxLayout;
        legend->setSpacing(24);
        legend->addStretch(1);
        legend->addWidget(worked);
        legend->addWidget(required);
        legend->addStretch(1);
        column()->addLayout(legend);
        column()->addSpacing(8);
        column()->addWidget(previous);
    } else {
        auto* row = new QHBoxLayout;
        row->setSpacing(20);
        m_chart->setFixedSize(130, 130);
        row->addWidget(m_chart);
        auto* side = new QVBoxLayout;
        side->setSpacing(8);
        side->addWidget(worked);
        side->addWidget(required);
        side->addWidget(previous);
        // The ring has a fixed size, so the stretch of 1 gives the remaining width to the legend.
        row->addLayout(side, 1);
        column()->addLayout(row);
    }
    column()->addStretch(1);
}

WeekBarChart::WeekBarChart(const QList<WeekDayBarData>& days, double requiredHours, double workedHours,
                           QWidget* parent)
    : OverviewCard(18, 16, parent) {
    const ColorScheme& c = BuildContextX::colors(this);
    const AppLocalizations& l = BuildContextX::l10n(this);
    column()->addWidget(titleLabel(this, OverviewTexts::weekOverview(l)));
    column()->addSpacing(12);
    QList<SuperColumnChart::Column> columns;
    // One column per entry, in the order given; nothing is sorted or filled in here.
    for (const WeekDayBarData& d : days)
        columns.append({d.label, d.hours});
    QColor grid = toQColor(c.outlineVariant);
    // Half transparent, to keep the grid lines behind the columns in weight.
    grid.setAlphaF(0.5);
    m_chart = new SuperColumnChart({.columns = columns,
                                    .max = _calcYAxisMax(days),
                                    .gridInterval = 2,
                                    .columnColor = toQColor(c.primaryContainer),
                                    .labelColor = toQColor(c.onSurfaceVariant),
                                    .gridColor = grid,
                                    .gridWidth = 0.7});
    m_chart->setFixedHeight(230);
    column()->addWidget(m_chart);
    column()->addSpacing(16);

    // 38.5 worked against 42 required gives -3.5, which decides both the text and the colour of
    // the last legend entry.
    const double balance = workedHours - requiredHours;
    struct Entry {
        QString label;
        QColor color;
        QString value;
    };
    // The balance has to stay last, because m_balance is taken from the end of m_legend after the
    // loop.
    const Entry entries[] = {
        {OverviewTexts::required(l), toQColor(c.onSurfaceVariant),
         AppTime::doubleHoursToFormatted(requiredHours, true)},
        {OverviewTexts::worked(l), toQColor(c.primaryContainer),
         AppTime::doubleHoursToFormatted(workedHours, true)},
        {OverviewTexts::balance(l), balanceColor(this, balance), signedHours(balance)},
    };
    auto* legend = new QHBoxLayout;
    for (const Entry& e : entries) {
        auto* col = new QVBoxLayout;
        col->setSpacing(2);
        col->addWidget(styledLabel(e.label, sized(this, 12, 400, e.color)), 0, Qt::AlignHCenter);
        QLabel* value = styledLabel(e.value, sized(this, 16, 600, toQColor(c.onSurface)));
        col->addWidget(value, 0, Qt::AlignHCenter);
        // Only the value label is kept; the caption above it is not.
        m_legend << value;
        legend->addLayout(col, 1);
    }
    m_balance = m_legend.last();
    column()->addLayout(legend);
    column()->addStretch(1);
}

// A longest day of 8.5 hours gives 10.5. A longest day of 3 gives 5, which is raised to 6, and 13
// gives 15, which is lowered to 14. An empty list starts from 0 and also ends at 6.
double WeekBarChart::_calcYAxisMax(const QList<WeekDayBarData>& days) {
    double largest = 0.0;
    for (const WeekDayBarData& d : days)
        largest = std::max(largest, d.hours);
    return std::clamp(largest + 2.0, 6.0, 14.0);
}

// Returns the values alone, in the order required, worked, balance.
QStringList WeekBarChart::legendTexts() const {
    QStringList out;
    for (QLabel* l : m_legend)
        out << l->text();
    return out;
}

WorktimeProgressCard::WorktimeProgressCard(const QString& monthName, double targetHours,
                                           std::optional<double> fullMonthTargetHours, double workedHours,
                                           QWidget* parent)
    : OverviewCard(18, 20, parent) {
    const ColorScheme& c = BuildContextX::colors(this);
    const AppLocalizations& l = BuildContextX::l10n(this);
    // 120 of 160 hours gives 0.75, and 180 of 160 is held at 1. A target of 0 gives 0 and avoids
    // the division.
    const double progress = targetHours != 0 ? std::clamp(workedHours / targetHours, 0.0, 1.0) : 0.0;
    // Not clamped, unlike the progress: 180 of 160 hours fills the bar and still shows a
    // difference of 20.
    const double difference = workedHours - targetHours;

    auto* header = new QHBoxLayout;
    TextStyle monthStyle = BuildContextX::textStyle(this, UITextRole::title, UIRegion::content);
    monthStyle.fontWeight = 600;
    m_month = styledLabel(monthName, monthStyle);
    m_difference = styledLabel(signedHours(difference), sized(this, 14, 700, balanceColor(this, difference)));
    header->addWidget(m_month);
    header->addStretch(1);
    // Added to the stretch, so at least 16 px remain between the month and the difference when the
    // card is narrow.
    header->addSpacing(16);
    header->addWidget(m_difference);
    column()->addLayout(header);
    column()->addSpacing(18);

    const QColor secondary = toQColor(c.onSurfaceVariant);
    const QString target = AppTime::doubleHoursToFormatted(targetHours);
    // With a full month target the first line is the target through today and the second the whole
    // month's. Without one the first line is the plain target and the second an empty text. The
    // label for it is made all the same, so the worked hours are at index 2 in either case.
    const QString lineTexts[] = {
        fullMonthTargetHours ? OverviewTexts::targetThroughToday(l) + target
                             : OverviewTexts::required(l) + QStringLiteral(": ") + target,
        fullMonthTargetHours
            ? OverviewTexts::fullMonthTarget(l) + AppTime::doubleHoursToFormatted(*fullMonthTargetHours)
            : QString(),
        OverviewTexts::worked(l) + QStringLiteral(": ") + AppTime::doubleHoursToFormatted(workedHours),
    };
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            column()->addSpacing(6);
        // The two target lines are in the muted colour and the worked hours in the normal text
        // colour.
        QLabel* line =
            styledLabel(lineTexts[i], sized(this, 14, 400, i < 2 ? secondary : toQColor(c.onSurface)));
        m_lines << line;
        column()->addWidget(line);
    }
    column()->addSpacing(18);
    // The gauge is given percent, so a progress of 0.75 becomes 75.
    m_gauge = new SuperLinearGauge({.value = progress * 100,
                                    .barColor = toQColor(c.primaryContainer),
                                    .trackColor = toQColor(c.surfaceContainerHighest)});
    m_gauge->setMinimumWidth(240);
    column()->addWidget(m_gauge);
}

QString WorktimeProgressCard::monthName() const {
    return m_month->text();
}

QStringList WorktimeProgressCard::lines() const {
    QStringList out;
    for (QLabel* l : m_lines)
        out << l->text();
    return out;
}

} // namespace orv
