/*
 * Keeps a filtered list of key distributions on screen, with a notice in place of the grid when
 * the list is empty. Filter values and rows travel separately: setHeader passes the current values
 * to the header, while refilter asks the subclass for the passing rows, stores them in m_rows and
 * shows them. Both rely on virtual methods of the subclass, so neither may run before its
 * constructor.
 */
#include "modules/key_management/presentation/widgets/filtered_distribution_grid.h"

#include <QLabel>

#include "core/theme/ui/build_context.h"
#include "modules/key_management/presentation/form_kit/grid_section_header.h"
#include "modules/key_management/presentation/widgets/key_overview_grid.h"
#include "modules/key_management/presentation/widgets/key_overview_style.h"
#include "shared/controls/data_grid/widgets/super_data_grid.h"

namespace orv {

DistributionGridSection::DistributionGridSection(QWidget* parent) : QWidget(parent) {
    const KeyOverviewGrid::Section parts = KeyOverviewGrid::buildSection(this);
    m_header = parts.header;
    m_grid = parts.grid;
    m_empty = parts.empty;
}

void DistributionGridSection::bindTexts() {
    // Redraws the rows of the last refilter; before the first one m_rows is empty and the notice
    // shows.
    bindUi(this, [this] {
        updateHeader();
        showRows();
    });
}

void DistributionGridSection::setHeader(std::function<void(const QString&)> onSearchChanged,
                                        DateRangeChanged onIssued, std::optional<GridDateRange> issued,
                                        DateRangeChanged onReturned, std::optional<GridDateRange> returned) {
    const AppLocalizations& l = BuildContextX::l10n(this);
    HeaderText text = headerText(l);
    m_header->setParams(
        {.title = std::move(text.title),
         .searchHint = std::move(text.searchHint),
         .onSearchChanged = std::move(onSearchChanged),
         .filters = std::move(text.filters),
         .dateFilters = KeyOverviewGrid::distributionDateFilters(
             l, std::move(onIssued), std::move(issued), std::move(onReturned), std::move(returned))});
}

void DistributionGridSection::refilter() {
    m_rows = passing(keyStatusLabels(BuildContextX::l10n(this)));
    showRows();
}

void DistributionGridSection::showRows() {
    // The subclass reads rows() here, so m_rows has to be set before.
    fillGrid();
    m_grid->setVisible(!m_rows.isEmpty());
    const AppLocalizations& l = BuildContextX::l10n(this);
    m_empty->setText(l.pick(u"Keine Einträge gefunden.", u"No entries found.", u"Aucune entrée trouvée.",
                            u"Nessuna voce trovata."));
    applyKeyOverviewText(m_empty, {.opacity = 0.5});
    m_empty->setVisible(m_rows.isEmpty());
}

} // namespace orv
