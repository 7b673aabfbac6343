#pragma once

#include <optional>

#include <QDateTime>
#include <QWidget>

#include "core/scope/app_scope.h"
#include "modules/worktime/presentation/tabs/overview_tab_base.h"

class QBoxLayout;
class QVBoxLayout;

namespace orv {

class ActiveTenantIdNotifier;
class HorizontalScrollStrip;
class SelectedWorkOverviewYear;
class WeekBarChart;
class WindowWidthWatch;
class WorkWeekOverviewNotifier;
class WorkYearOverviewNotifier;
class YearDonutCard;

// The year card and the week chart: side by side in equal widths when the
// block is wider than 900 px, else one above the other.
class YearAndWeekBlock : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSideBySideFrom = 901;

    YearAndWeekBlock(YearDonutCard* year, WeekBarChart* week, QWidget* parent = nullptr);
    bool isSideBySide() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QBoxLayout* m_layout;
};

// The work section: the year against its required hours, the current week
// and one card per month, for the tenant's selected year.
class WorkTimeWorkTab : public OverviewTabBase {
    Q_OBJECT

public:
    // The window width from which the year card takes its large form.
    static constexpr int kDesktopCardWidth = 600;

    explicit WorkTimeWorkTab(AppScope& scope, QWidget* parent = nullptr);
    ~WorkTimeWorkTab() override;

    // Null while not shown.
    YearDonutCard* yearCard() const { return m_yearCard; }
    WeekBarChart* weekChart() const { return m_weekChart; }
    YearAndWeekBlock* yearAndWeek() const { return m_block; }
    HorizontalScrollStrip* monthStrip() const { return m_strip; }

private:
    void bindTenant(std::optional<int> tenant) override;
    void bindYear();
    void rebuild() override;
    QWidget* buildContent();

    Watch<SelectedWorkOverviewYear> m_year;
    Watch<WorkWeekOverviewNotifier> m_week;
    Watch<WorkYearOverviewNotifier> m_overview;

    YearDonutCard* m_yearCard = nullptr;
    WeekBarChart* m_weekChart = nullptr;
    YearAndWeekBlock* m_block = nullptr;
    HorizontalScrollStrip* m_strip = nullptr;
    WindowWidthWatch* m_width;
};

} // namespace orv
