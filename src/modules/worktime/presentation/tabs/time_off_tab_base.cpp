/*
 * Builds the scrolling page of a time-off tab and keeps pointers to its chart, centre labels and
 * tiles for the accessors. The absence tab calls clearShown first, then summaryCard, and passes
 * the finished card to timeOffContent. That order matters because tiles are appended to a list
 * which only clearShown empties.
 */
#include "modules/worktime/presentation/tabs/time_off_tab_base.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "modules/worktime/models/time_off_types.h"
#include "modules/worktime/presentation/widgets/overview_widgets.h"

namespace orv {

// Drops the pointers without deleting any widget.
void TimeOffTabBase::clearShown() {
    m_chart = nullptr;
    m_centre.clear();
    m_tiles.clear();
    m_emptyText.clear();
}

OverviewCard* TimeOffTabBase::summaryCard(const QList<SuperDoughnutChart::Slice>& slices,
                                          const QList<QLabel*>& centre) {
    auto* hole = new QWidget;
    auto* holeColumn = new QVBoxLayout(hole);
    holeColumn->setSpacing(4);
    for (QLabel* label : centre)
        holeColumn->addWidget(label, 0, Qt::AlignHCenter);
    m_centre = centre;

    auto* card = new OverviewCard(18, 16);
    m_chart = new SuperDoughnutChart({.slices = slices, .innerRadius = 0.7, .centre = hole});
    m_chart->setFixedHeight(260);
    card->column()->addWidget(m_chart);
    card->column()->addSpacing(12);
    return card;
}

QWidget* TimeOffTabBase::timeOffContent(QWidget* summary, const QList<TimeOffRange>& ranges,
                                        const std::function<TimeOffPeriodTile*(const TimeOffRange&)>& tileOf,
                                        const QString& emptyText, const QMargins& listMargins) {
    auto* content = new QWidget;
    // scrolling hands back the content's layout through this pointer, so it is set before its
    // first use below.
    QVBoxLayout* column = nullptr;
    QScrollArea* area = scrolling(content, &column);
    column->addSpacing(16);
    auto* inset = new QVBoxLayout;
    inset->setContentsMargins(16, 0, 16, 0);
    inset->addWidget(summary);
    column->addLayout(inset);
    column->addSpacing(16);
    if (ranges.isEmpty()) {
        // Set on this branch alone, so it stays empty after clearShown while there are periods.
        m_emptyText = emptyText;
        column->addWidget(OverviewLook::centredText(m_emptyText));
    } else {
        auto* list = new QVBoxLayout;
        list->setContentsMargins(listMargins);
        list->setSpacing(8);
        // Tiles keep the order of the ranges, in the layout and in m_tiles.
        for (const TimeOffRange& range : ranges) {
            TimeOffPeriodTile* tile = tileOf(range);
            m_tiles << tile;
            list->addWidget(tile);
        }
        column->addLayout(list);
    }
    // Takes up the spare height, so that short content stays at the top.
    column->addStretch(1);
    return area;
}

} // namespace orv
