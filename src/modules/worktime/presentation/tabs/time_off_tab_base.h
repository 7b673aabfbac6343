#pragma once

#include <functional>

#include <QList>
#include <QMargins>
#include <QString>

#include "modules/worktime/presentation/tabs/overview_tab_base.h"
#include "shared/controls/charts/widgets/super_doughnut_chart.h"

class QLabel;

namespace orv {

class OverviewCard;
class TimeOffPeriodTile;
struct TimeOffRange;

// The holiday and the absence tab: a summary card around a doughnut with
// figures in its hole, then one tile per period or a line saying there is
// none.
class TimeOffTabBase : public OverviewTabBase {
    Q_OBJECT

public:
    // Null while not shown.
    SuperDoughnutChart* chart() const { return m_chart; }
    // The texts in the ring's hole, top to bottom.
    QList<QLabel*> centreLabels() const { return m_centre; }
    QList<TimeOffPeriodTile*> tiles() const { return m_tiles; }
    // The line shown instead of the tiles; empty while there are periods.
    QString emptyText() const { return m_emptyText; }

protected:
    using OverviewTabBase::OverviewTabBase;

    // Forgets what the last content showed.
    void clearShown();
    // The card with the ring (260 px high, hole 70 %) and the centre
    // labels 4 px apart, 12 px free below the ring.
    OverviewCard* summaryCard(const QList<SuperDoughnutChart::Slice>& slices, const QList<QLabel*>& centre);
    // 16 px, the summary inset 16 px left and right, 16 px, the tiles 8 px
    // apart inside listMargins or the empty text, scrolling.
    QWidget* timeOffContent(QWidget* summary, const QList<TimeOffRange>& ranges,
                            const std::function<TimeOffPeriodTile*(const TimeOffRange&)>& tileOf,
                            const QString& emptyText, const QMargins& listMargins);

private:
    SuperDoughnutChart* m_chart = nullptr;
    QList<QLabel*> m_centre;
    QList<TimeOffPeriodTile*> m_tiles;
    QString m_emptyText;
};

} // namespace orv
