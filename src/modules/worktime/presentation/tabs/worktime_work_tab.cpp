/*
 * Shows the selected year's working time as a year card, a chart of the week and a strip of month
 * cards. The week depends on the tenant alone, while the year overview needs tenant and year, so a
 * change of year goes through bindYear. Every watch, and the window width as well, ends in
 * rebuild, which makes the content anew from the present states.
 */
#include "modules/worktime/presentation/tabs/worktime_work_tab.h"

#include <QBoxLayout>
#include <QEvent>
#include <QScrollArea>

#include "core/l10n/date_skeletons.h"
#include "core/session/session_manager.h"
#include "core/theme/ui/build_context.h"
#include "core/time/app_time.h"
#include "modules/worktime/presentation/tabs/overview_texts.h"
#include "modules/worktime/presentation/tabs/tab_watch.h"
#include "modules/worktime/presentation/tabs/work_overview_cards.h"
#include "modules/worktime/presentation/work_input/window_width_watch.h"
#include "modules/worktime/state/navigation/selected_years.h"
#include "modules/worktime/state/overview/work_week_overview.h"
#include "modules/worktime/state/overview/work_year_overview.h"

namespace orv {

namespace {

constexpr int kWorkGap = 16;

} // namespace

// The equal stretch factors give both cards the same share once they stand in a row. The block
// starts stacked, and resizeEvent picks the direction from the actual width.
YearAndWeekBlock::YearAndWeekBlock(YearDonutCard* year, WeekBarChart* week, QWidget* parent)
    : QWidget(parent), m_layout(new QBoxLayout(QBoxLayout::TopToBottom, this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(kWorkGap);
    m_layout->addWidget(year, 1);
    m_layout->addWidget(week, 1);
}

bool YearAndWeekBlock::isSideBySide() const {
    return m_layout->direction() == QBoxLayout::LeftToRight;
}

void YearAndWeekBlock::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A width of 900 still stacks the cards; 901 puts them side by side.
    const auto direction = width() >= kSideBySideFrom ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (direction != m_layout->direction()) {
        m_layout->setDirection(direction);
        // Now, so that the cards stand where they belong before the next
        // paint.
        m_layout->activate();
    }
}

// m_width must exist before follow runs, since buildContent asks it for the year card's form.
WorkTimeWorkTab::WorkTimeWorkTab(AppScope& scope, QWidget* parent)
    : OverviewTabBase(scope, parent),
      m_width(new WindowWidthWatch(this, kDesktopCardWidth, [this] { rebuild(); })) {
    follow();
}

WorkTimeWorkTab::~WorkTimeWorkTab() = default;

void WorkTimeWorkTab::bindTenant(std::optional<int> tenant) {
    rewatch(m_year, m_scope, selectedWorkOverviewYearProvider, tenant, this, [this] { bindYear(); });
    rewatch(m_week, m_scope, workWeekOverviewProvider, tenant, this, [this] { rebuild(); });
    bindYear();
}

// Without a tenant or a year watch the key stays empty. The rebuild at the end is needed because a
// new key means other content, even before the new overview reports a change.
void WorkTimeWorkTab::bindYear() {
    std::optional<WorkYearKey> key;
    if (m_boundTenant && m_year)
        key = WorkYearKey{*m_boundTenant, m_year->state()};
    rewatch(m_overview, m_scope, workYearOverviewProvider, key, this, [this] { rebuild(); });
    rebuild();
}

void WorkTimeWorkTab::rebuild() {
    // Cleared before the early returns, so that the accessors give null while loading or pending
    // content is shown.
    m_yearCard = nullptr;
    m_weekChart = nullptr;
    m_block = nullptr;
    m_strip = nullptr;
    if (!m_overview || !m_week)
        return showLoading();
    // Only the year overview can hold the content back; the week's state is used directly.
    if (showPending(m_overview->state()))
        return;
    // The arrows act on the notifier of the present watch. Binding another tenant runs through
    // rebuild again, so new content gets handlers for the new notifier.
    SelectedWorkOverviewYear* year = m_year.get();
    showYearContent(buildContent(),
                    {m_year->state(), [year] { year->previousYear(); }, [year] { year->nextYear(); }});
}

QWidget* WorkTimeWorkTab::buildContent() {
    const WorkYearOverview& year = m_overview->state().value();
    const WorkWeekOverview& week = m_week->state();
    const QLocale locale = BuildContextX::l10n(this).locale();

    auto* content = new QWidget;
    QVBoxLayout* column = nullptr;
    QScrollArea* area = scrolling(content, &column);

    m_yearCard = new YearDonutCard(year.requiredHours, year.workedHours, year.balance,
                                   year.yearBalance.balanceOvertimeHours, m_width->atLeast());
    QList<WeekDayBarData> days;
    // The weekday is taken in the application zone, as an instant near midnight may fall on
    // another day elsewhere.
    for (const WeekDayHelper& d : week.days)
        days.append({formatDateSkeleton(AppTime::inAppZone(d.date).date(), DateSkeleton::E, locale),
                     d.totalWorkHours});
    m_weekChart = new WeekBarChart(days, week.requiredHours, week.workedHours);
    m_block = new YearAndWeekBlock(m_yearCard, m_weekChart);
    auto* blockMargin = new QVBoxLayout;
    blockMargin->setContentsMargins(16, 12, 16, 0);
    blockMargin->addWidget(m_block);
    column->addLayout(blockMargin);
    column->addSpacing(kWorkGap);

    QList<QWidget*> cards;
    for (const WorkMonthOverview& m : year.months) {
        // A month with a target to date is measured against that, with the full target passed
        // along: 80 of 160 hours gives 80 and 160. Other months pass their full target and no
        // second value.
        const bool toDate = m.requiredHoursToDate.has_value();
        cards.append(new WorktimeProgressCard(m.monthName, toDate ? *m.requiredHoursToDate : m.requiredHours,
                                              toDate ? std::optional<double>(m.requiredHours) : std::nullopt,
                                              m.workedHours));
    }
    m_strip = new HorizontalScrollStrip(cards);
    column->addWidget(m_strip);
    column->addSpacing(kWorkGap);
    // Takes up spare height, so the cards stay at the top of a tall window.
    column->addStretch(1);
    return area;
}

} // namespace orv
