/*
 * Shows key sets with their distribution counts in a scrollable page, above a room section that
 * holds only a notice. New data is summarised once in setData and then runs through retranslate,
 * which rebuilds texts and columns and ends in refilter. A search or status change enters at
 * refilter, which picks the passing rows from the stored summary and has showRows turn them into
 * grid cells. Columns and cells are built in different methods and meet only through their column
 * names and the mode, so both have to change together.
 */
#include "modules/key_management/presentation/widgets/key_summary_overview.h"

#include <algorithm>

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include "modules/key_management/presentation/form_kit/grid_section_header.h"
#include "modules/key_management/presentation/form_kit/key_management_form_fields.h"
#include "modules/key_management/presentation/widgets/key_overview_grid.h"
#include "modules/key_management/presentation/widgets/key_overview_style.h"
#include "shared/controls/data_grid/widgets/super_data_grid.h"

namespace orv {

namespace {

// Caps the grid at 34 + 10 * 32 = 354 pixels.
constexpr int kMaxVisibleRows = 10;

GridCell textCell(const QString& column, const QString& text, double opacity,
                  std::optional<int> weight = {}) {
    return GridCell{.column = column, .value = text, .opacity = opacity, .weight = weight};
}

// The count is stored as a double, like the other numeric grid values, and centred to match its
// column's header. Without a colour the cell's colour stays unset.
GridCell countCell(const QString& column, int value, double opacity, std::optional<int> weight = {},
                   std::optional<Argb> color = {}) {
    return GridCell{.column = column,
                    .value = double(value),
                    .color = color,
                    .opacity = opacity,
                    .weight = weight,
                    .alignment = KeyOverviewGrid::kCentered};
}

} // namespace

// Builds the widgets without texts; those come from retranslate. The content widget starts without
// a parent and passes to the scroll area in setWidget, which follows the filling of its layout
// because Qt wants the layout in place by then.
KeySummaryOverview::KeySummaryOverview(QWidget* parent) : QScrollArea(parent) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);

    m_header = new GridSectionHeader({}, content);
    column->addWidget(m_header);
    m_summary = new QLabel(content);
    column->addWidget(m_summary);
    column->addSpacing(8);

    m_grid = new SuperDataGrid(content);
    m_grid->setFrameShape(QFrame::NoFrame);
    // The columns fill the width; only the rows past ten scroll.
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(m_grid);

    m_emptySpace = new QWidget(content);
    column->addWidget(m_emptySpace);
    m_emptyIcon = keyOverviewIcon(content, QStringLiteral("key_off"));
    column->addWidget(m_emptyIcon);
    m_empty = keyOverviewNotice(content);
    column->addWidget(m_empty);

    column->addSpacing(20);
    auto* divider = new QFrame(content);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    column->addSpacing(20);
    // Holds the place of the room title, which retranslate replaces by a new widget each time;
    // without this slot the new title would land at the end of the column.
    m_roomTitleSlot = new QVBoxLayout;
    m_roomTitleSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_roomTitleSlot);
    column->addSpacing(16);
    m_roomIcon = keyOverviewIcon(content, QStringLiteral("meeting_room"));
    column->addWidget(m_roomIcon);
    m_roomNotice = keyOverviewNotice(content);
    column->addWidget(m_roomNotice);
    column->addStretch(1);
    setWidget(content);

    // Comes last because retranslate uses the header, the grid, the labels and the title slot
    // without checking them for null.
    bindUi(this, [this] { retranslate(); });
}

// Three rows give 34 + 3 * 32 = 130; 25 rows are cut to ten and give 354. Zero or a negative
// number gives 0, without even the header.
int KeySummaryOverview::gridHeight(int rows) {
    if (rows <= 0)
        return 0;
    return KeyOverviewGrid::kHeaderHeight + KeyOverviewGrid::kRowHeight * std::min(rows, kMaxVisibleRows);
}

KeyStatusLabels KeySummaryOverview::statusLabels() const {
    return keyStatusLabels(BuildContextX::l10n(this));
}

// The summary has to be built before retranslate, which reads its totals. A full retranslate is
// needed rather than a refilter because the mode decides which columns exist. The search and
// status filter stay in force across new data.
void KeySummaryOverview::setData(QList<KeyModel> keys, QList<KeyDistribution> distributions,
                                 ActiveDataViewMode mode) {
    m_keys = std::move(keys);
    m_distributions = std::move(distributions);
    m_mode = mode;
    m_data = buildKeySummary(m_keys, m_distributions, m_mode);
    retranslate();
}

// The text is stored as passed; lower-casing it is up to the caller.
void KeySummaryOverview::setSearch(const QString& lowerCasedSearch) {
    m_filter.search = lowerCasedSearch;
    refilter();
}

// Also called from the header's own filter callback. The header is updated as well, so that a
// selection set from code shows there too.
void KeySummaryOverview::setStatusFilter(const QSet<QString>& labels) {
    m_filter.status = labels;
    updateHeader();
    refilter();
}

// Starts from the full summary and not from the rows shown last, so loosening a filter brings rows
// back.
void KeySummaryOverview::refilter() {
    m_rows = filterKeySummary(m_data, m_filter, statusLabels());
    showRows();
}

// The header shows the filter's current selection.
void KeySummaryOverview::updateHeader() {
    const AppLocalizations& l = BuildContextX::l10n(this);
    const KeyStatusLabels labels = keyStatusLabels(l);
    GridFilterOption status{l.pick(u"Status", u"Status", u"Statut", u"Stato"),
                            {labels.lentOut, labels.returned},
                            m_filter.status,
                            [this](const QSet<QString>& selected) { setStatusFilter(selected); }};
    m_header->setParams(
        {.title = l.pick(u"Schlüssel Übersicht", u"Key overview", u"Aperçu des clés", u"Panoramica chiavi"),
         .searchHint = l.pick(u"Suche nach Nummer oder Beschreibung…", u"Search by number or description…",
                              u"Rechercher par numéro ou description…", u"Cerca per numero o descrizione…"),
         .onSearchChanged = [this](const QString& text) { setSearch(text); },
         .filters = {status}});
}

// Everything that depends on the language, the mode or the data.
void KeySummaryOverview::retranslate() {
    const AppLocalizations& l = BuildContextX::l10n(this);
    const KeyStatusLabels labels = keyStatusLabels(l);
    updateHeader();

    // These are the totals of the whole summary, so a search or filter leaves the line unchanged.
    const KeySummaryCounts& all = m_data.overall;
    if (m_mode == ActiveDataViewMode::allData) {
        // Each arg call fills the lowest-numbered marker still left, so the calls must keep the
        // order total, open, returned in every language.
        m_summary->setText(l.pick(u"%1 Ausgaben insgesamt, %2 ausgeliehen, %3 zurückgegeben",
                                  u"%1 distributions in total, %2 lent out, %3 returned",
                                  u"%1 remises au total, %2 prêtées, %3 restituées",
                                  u"%1 consegne totali, %2 in prestito, %3 restituite")
                               .arg(all.total)
                               .arg(all.open)
                               .arg(all.returned));
    } else {
        m_summary->setText(l.pick(u"%1 aktuell ausgeliehen", u"%1 keys currently lent out",
                                  u"%1 clés actuellement prêtées", u"%1 chiavi attualmente in prestito")
                               .arg(all.open));
    }
    applyKeyOverviewText(m_summary, {.opacity = 0.7});

    const bool allData = m_mode == ActiveDataViewMode::allData;
    using KeyOverviewGrid::column;
    // The names are the keys by which showRows assigns its cells, and are not translated. Only the
    // description has no width and takes what the fixed columns leave: these use 120 + 80 + 110 =
    // 310 pixels for active data and 560 with the two extra columns of all data.
    QList<GridColumn> columns{
        column(QStringLiteral("nummer"), l.pick(u"Nummer", u"Number", u"Numéro", u"Numero"),
               GridColumnType::text, 120),
        column(QStringLiteral("beschreibung"),
               l.pick(u"Beschreibung", u"Description", u"Description", u"Descrizione"), GridColumnType::text,
               std::nullopt),
        column(QStringLiteral("gesamt"), l.pick(u"Gesamt", u"Total", u"Total", u"Totale"),
               GridColumnType::number, 80, KeyOverviewGrid::kCentered)};
    if (allData)
        columns.append(column(
            QStringLiteral("ausgegeben"),
            l.pick(u"Ausgaben gesamt", u"Total distributions", u"Remises au total", u"Consegne totali"),
            GridColumnType::number, 120, KeyOverviewGrid::kCentered));
    columns.append(column(QStringLiteral("ausgeliehen"), labels.lentOut, GridColumnType::number, 110,
                          KeyOverviewGrid::kCentered));
    if (allData)
        columns.append(column(QStringLiteral("zurueckgegeben"), labels.returned, GridColumnType::number, 130,
                              KeyOverviewGrid::kCentered));
    // The fixed height is still missing here; showRows, reached through refilter at the end, reads
    // these options back and fills it in.
    GridOptions options = KeyOverviewGrid::options(this, GridSelection::none, GridHeightMode::fixed);
    m_grid->setOptions(options);
    m_grid->setColumns(columns);

    // Null on the first run. Later the old title is deleted only once control returns to the event
    // loop, so it outlives this call.
    if (m_roomTitle)
        m_roomTitle->deleteLater();
    m_roomTitle = KeyManagementFormFields::sectionHeader(
        this,
        l.pick(u"Raumzuweisung", u"Room assignment", u"Attribution des locaux", u"Assegnazione locali"));
    m_roomTitleSlot->addWidget(m_roomTitle);
    m_roomNotice->setText(l.pick(u"Raumzuweisung noch nicht verfügbar.",
                                 u"Room assignment not available yet.",
                                 u"L'attribution des locaux n'est pas encore disponible.",
                                 u"L'assegnazione dei locali non è ancora disponibile."));
    applyKeyOverviewText(m_roomNotice, {.opacity = 0.5});
    applyKeyOverviewIcon(m_roomIcon);
    applyKeyOverviewIcon(m_emptyIcon);
    // Runs last so that the rows are built for the columns just set, and the empty notice is
    // worded in the current language.
    refilter();
}

// Builds the grid rows from m_rows, then fits the grid's height and decides whether the grid or
// the notice is visible.
void KeySummaryOverview::showRows() {
    const ColorScheme& colors = BuildContextX::colors(this);
    const bool allData = m_mode == ActiveDataViewMode::allData;
    std::vector<GridRow> rows;
    rows.reserve(size_t(m_rows.size()));
    for (const KeyModel& key : m_rows) {
        const KeySummaryCounts counts = m_data.countsOf(key);
        // Fully returned sets step back; a set never handed out does not.
        const bool dimmed = allData && counts.total >= 1 && counts.open == 0;
        // In all-data mode 3 distributions with 0 open give 0.4, while 3 with 1 open, or none at
        // all, give 1.0. In the active mode no row is dimmed.
        const double text = dimmed ? 0.4 : 1.0;
        GridRow row;
        row.cells.append(textCell(QStringLiteral("nummer"), key.schluesselNummer, text, 600));
        row.cells.append(textCell(
            QStringLiteral("beschreibung"),
            key.schluesselBeschreibung.isEmpty() ? QStringLiteral("–") : key.schluesselBeschreibung, text));
        row.cells.append(countCell(QStringLiteral("gesamt"), int(key.schluesselAnzahl), text));
        if (allData)
            row.cells.append(countCell(QStringLiteral("ausgegeben"), counts.total, text));
        // A dimmed row has nothing open and shows its 0 at 0.3. One or more open stands out in the
        // error colour at full strength. The last case is a 0 in a row that is not dimmed: a set
        // never handed out or, in the active mode, any set with nothing open.
        if (dimmed)
            row.cells.append(countCell(QStringLiteral("ausgeliehen"), counts.open, 0.3, 600));
        else if (counts.open >= 1)
            row.cells.append(countCell(QStringLiteral("ausgeliehen"), counts.open, 1.0, 600, colors.error));
        else
            row.cells.append(countCell(QStringLiteral("ausgeliehen"), counts.open, 0.5, 600));
        if (allData)
            row.cells.append(
                countCell(QStringLiteral("zurueckgegeben"), counts.returned, dimmed ? 0.3 : 0.6, 600));
        rows.push_back(std::move(row));
    }
    // Reads back the options set by retranslate so that only the height changes. The height must
    // be taken before the rows are moved into the grid; four rows give 34 + 4 * 32 = 162.
    GridOptions options = m_grid->options();
    options.fixedHeight = gridHeight(int(rows.size()));
    m_grid->setOptions(options);
    m_grid->setRows(std::move(rows));
    m_grid->setVisible(!m_rows.isEmpty());

    const AppLocalizations& l = BuildContextX::l10n(this);
    // Tests the summary's keys, not the filtered rows, to tell a lack of key sets from a search
    // without hits. The text is set even while the notice is hidden.
    if (m_data.keys.isEmpty()) {
        m_emptySpace->setFixedHeight(32);
        m_empty->setText(l.pick(u"Noch keine Schlüsselsätze vorhanden.", u"No key sets available yet.",
                                u"Aucun jeu de clés disponible pour le moment.",
                                u"Nessun set di chiavi ancora disponibile."));
        applyKeyOverviewText(m_empty, {.opacity = 0.7});
    } else {
        m_emptySpace->setFixedHeight(24);
        m_empty->setText(l.pick(u"Keine Einträge gefunden.", u"No entries found.", u"Aucune entrée trouvée.",
                                u"Nessuna voce trovata."));
        applyKeyOverviewText(m_empty, {.opacity = 0.5});
    }
    // The grid is shown under the opposite condition, so grid and notice never appear together.
    const bool empty = m_rows.isEmpty();
    m_emptySpace->setVisible(empty);
    // The icon belongs to "no key sets yet", not to a search without hits.
    m_emptyIcon->setVisible(empty && m_data.keys.isEmpty());
    m_empty->setVisible(empty);
}

} // namespace orv
