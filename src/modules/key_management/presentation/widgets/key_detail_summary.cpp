/*
 * Presents one key set in a scrolling column: title, count chips, its rooms and the history of its
 * distributions. setData stores its arguments, derives m_data from them and calls rebuild(). A
 * change of language, theme or type-of-use texts also leads to rebuild(), which therefore works
 * from the stored members alone. It creates the room and history sections when they are missing
 * and hands the history its data. The history filters those rows itself and reports a tapped one
 * through the callback it was given.
 */
#include "modules/key_management/presentation/widgets/key_detail_summary.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include "core/components/widgets/flow_layout.h"
#include "modules/key_management/presentation/widgets/key_overview_grid.h"
#include "modules/key_management/presentation/widgets/key_overview_style.h"
#include "modules/key_management/presentation/widgets/room_assignment_section.h"
#include "shared/controls/data_grid/widgets/super_data_grid.h"

namespace orv {

namespace {

using KeyOverviewGrid::dateCell;
using KeyOverviewGrid::orDash;

// A chip: the value large above its label.
QWidget* statChip(QWidget* parent, const QString& label, const QString& value, Argb valueColor,
                  QLabel** valueOut) {
    auto* chip = new QFrame(parent);
    // The name ties the style sheet to this frame. Without the selector the background and border
    // would apply to the labels inside as well.
    chip->setObjectName(QStringLiteral("keyStatChip"));
    const ColorScheme& c = BuildContextX::colors(parent);
    chip->setStyleSheet(
        QStringLiteral("#keyStatChip { background: %1; border: 1px solid %2; border-radius: 8px; }")
            .arg(cssColor(c.surfaceContainerLow), cssColor(c.outlineVariant)));
    auto* column = new QVBoxLayout(chip);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(2);
    auto* valueLabel = new QLabel(value, chip);
    applyKeyOverviewText(valueLabel, {.color = valueColor, .pixelSize = 18, .weight = 700});
    auto* caption = new QLabel(label, chip);
    applyKeyOverviewText(caption, {.role = UITextRole::label, .opacity = 0.6, .pixelSize = 12});
    column->addWidget(valueLabel);
    column->addWidget(caption);
    *valueOut = valueLabel;
    return chip;
}

} // namespace

// ---------------------------------------------------------------- history

KeyDetailDistributionsSection::KeyDetailDistributionsSection(KeyDistributionTap onTap, QWidget* parent)
    : FilteredDistributionGrid(parent), m_onTap(std::move(onTap)) {
    // sourceRow is an index into rows(), because fillGrid adds the grid rows in that order. Taps
    // with a rowIndex below 1 or a sourceRow outside the list are ignored.
    connect(grid(), &SuperDataGrid::tapped, this, [this](const GridTap& tap) {
        // The grid names the source row behind the shown one, whatever the sort.
        if (tap.rowIndex < 1 || tap.sourceRow < 0 || tap.sourceRow >= rows().size())
            return;
        grid()->selectSourceRow(tap.sourceRow);
        if (m_onTap)
            m_onTap(rows()[tap.sourceRow]);
    });
    // Called here and not in the base constructor, where virtual calls would not yet reach this
    // class's overrides. m_data is still empty, so the grid starts without rows.
    bindTexts();
}

// The same fallback goes to the recipient choices, the filter and the name cell, so that all three
// use one text for a recipient without a name.
QString KeyDetailDistributionsSection::unknownName() const {
    return BuildContextX::l10n(this).pick(u"Unbekannt", u"Unknown", u"Inconnu", u"Sconosciuto");
}

void KeyDetailDistributionsSection::setData(Data data) {
    m_data = std::move(data);
    // The choices come from all distributions, not from the rows that pass, so they do not shrink
    // as the filter narrows. This has to precede updateHeader(), which reads m_persons through
    // headerText.
    m_persons = keyRecipientOptions(m_data.distributions, unknownName());
    updateHeader();
    refilter();
}

DistributionGridSection::HeaderText KeyDetailDistributionsSection::headerText(const AppLocalizations& l) {
    const KeyStatusLabels labels = keyStatusLabels(l);
    // The current selection is passed along so that a rebuilt header still shows it. A new choice
    // goes through storeIn, which replaces one field in a copy of the filter and calls setFilter,
    // so header and rows both follow.
    QList<GridFilterOption> filters{{l.pick(u"Status", u"Status", u"Statut", u"Stato"),
                                     {labels.lentOut, labels.returned},
                                     filter().status,
                                     storeIn(&KeyDetailFilter::status)}};
    // With fewer than two names there is nothing to choose between, so the person filter is left
    // out.
    if (m_persons.size() >= 2)
        filters.append({l.pick(u"Person", u"Person", u"Personne", u"Persona"), m_persons, filter().persons,
                        storeIn(&KeyDetailFilter::persons)});
    return {.title = l.pick(u"Verlauf", u"History", u"Historique", u"Cronologia"),
            .searchHint = l.pick(u"Suche nach Name oder Funktion…", u"Search by name or function…",
                                 u"Rechercher par nom ou fonction…", u"Cerca per nome o funzione…"),
            .filters = filters};
}

QList<KeyDistribution> KeyDetailDistributionsSection::passing(const KeyStatusLabels& labels) const {
    return filterKeyDetail(m_data.distributions, filter(), labels, m_data.typeOfUse, unknownName());
}

void KeyDetailDistributionsSection::fillGrid() {
    const AppLocalizations& l = BuildContextX::l10n(this);
    const ColorScheme& colors = BuildContextX::colors(this);
    const KeyStatusLabels labels = keyStatusLabels(l);
    using KeyOverviewGrid::column;
    QList<GridColumn> columns{
        column(QStringLiteral("nummer"), l.pick(u"Nr.", u"No.", u"N°", u"N."), GridColumnType::text, 64),
        column(QStringLiteral("bezeichnung"),
               l.pick(u"Bezeichnung", u"Label", u"Désignation", u"Denominazione"), GridColumnType::text,
               std::nullopt),
        column(QStringLiteral("name"), l.pick(u"Name", u"Name", u"Nom", u"Nome"), GridColumnType::text,
               std::nullopt),
        column(QStringLiteral("funktion"), l.pick(u"Funktion", u"Function", u"Fonction", u"Funzione"),
               GridColumnType::text, std::nullopt),
        column(QStringLiteral("benutzungsart"),
               l.pick(u"Benutzungsart", u"Type of use", u"Type d'utilisation", u"Tipo di utilizzo"),
               GridColumnType::text, std::nullopt),
        column(QStringLiteral("ausgabe"), l.pick(u"Ausgabe", u"Issued", u"Remise", u"Consegna"),
               GridColumnType::number, 110)};
    // The cells below test the same flag; column and cell have to be added under the same
    // condition.
    if (m_data.showReturnColumn)
        columns.append(column(QStringLiteral("rueckgabe"),
                              l.pick(u"Rückgabe", u"Returned", u"Restitution", u"Restituzione"),
                              GridColumnType::number, 110));
    columns.append(column(QStringLiteral("status"), l.pick(u"Status", u"Status", u"Statut", u"Stato"),
                          GridColumnType::flag, 130));
    grid()->setOptions(KeyOverviewGrid::options(this, GridSelection::single, GridHeightMode::allRows));
    grid()->setColumns(columns);

    // The history belongs to a single key set, so number and description are the same in each row
    // and are prepared once.
    const QString number = m_data.keyNumber;
    const QString description = orDash(m_data.keyDescription);
    std::vector<GridRow> gridRows;
    gridRows.reserve(size_t(rows().size()));
    // Keeps the order of rows(), on which the tap handler relies to find the distribution behind a
    // grid row.
    for (const KeyDistribution& d : rows()) {
        // A distribution that is no longer open counts as returned, and its row is dimmed to 0.45.
        const bool returned = !d.isOpen();
        const double opacity = returned ? 0.45 : 1.0;
        GridRow row;
        row.cells.append({.column = QStringLiteral("nummer"), .value = number, .opacity = opacity});
        row.cells.append({.column = QStringLiteral("bezeichnung"), .value = description, .opacity = opacity});
        row.cells.append({.column = QStringLiteral("name"),
                          .value = keyRecipientName(d, unknownName()),
                          .opacity = opacity});
        row.cells.append({.column = QStringLiteral("funktion"),
                          .value = orDash(d.schluesselausgabeFunktion),
                          .opacity = opacity});
        row.cells.append({.column = QStringLiteral("benutzungsart"),
                          .value = orDash(keyTypeOfUseLabel(m_data.typeOfUse, d.txtIdBenutzungsart)),
                          .opacity = opacity});
        row.cells.append(dateCell(QStringLiteral("ausgabe"), d.schluesselausgabeAusgabe, opacity));
        if (m_data.showReturnColumn)
            row.cells.append(dateCell(QStringLiteral("rueckgabe"), d.schluesselausgabeZurueck, opacity));
        // The cell holds the bare flag as its value and the label as separate text. It sets no
        // opacity; a returned entry is dimmed through its color instead.
        row.cells.append({.column = QStringLiteral("status"),
                          .value = returned,
                          .text = returned ? labels.returned : labels.lentOut,
                          .color = returned ? argbWithOpacity(colors.onSurface, 0.4) : colors.primary,
                          .weight = 600});
        gridRows.push_back(std::move(row));
    }
    grid()->setRows(std::move(gridRows));
}

// ---------------------------------------------------------------- summary

KeyDetailSummary::KeyDetailSummary(AppScope& scope, int tenantId, KeyDistributionTap onTap, QWidget* parent)
    : QScrollArea(parent), m_scope(scope), m_tenantId(tenantId), m_onTap(std::move(onTap)) {
    // Lets the content follow the width of the scroll area, so that the description wraps and the
    // chips flow into new lines.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(16, 16, 16, 16);
    m_column->setSpacing(0);
    m_title = new QLabel(content);
    m_column->addWidget(m_title);
    m_description = new QLabel(content);
    m_description->setWordWrap(true);
    m_column->addWidget(m_description);
    m_column->addSpacing(8);
    m_chipBox = new QWidget(content);
    // The layout installs itself on m_chipBox; rebuildChips gets it back through layout().
    new FlowLayout(m_chipBox, 16, 4);
    m_column->addWidget(m_chipBox);
    m_column->addSpacing(20);
    // The two slots hold the places of the rooms and the history. Either section can be deleted
    // and made again later without changing the order of the column.
    m_roomSlot = new QVBoxLayout;
    m_column->addLayout(m_roomSlot);
    m_column->addSpacing(20);
    m_historySlot = new QVBoxLayout;
    m_column->addLayout(m_historySlot);
    m_emptyBox = new QWidget(content);
    auto* emptyColumn = new QVBoxLayout(m_emptyBox);
    emptyColumn->setContentsMargins(0, 32, 0, 0);
    m_emptyIcon = keyOverviewIcon(m_emptyBox, QStringLiteral("key_off"));
    emptyColumn->addWidget(m_emptyIcon);
    m_empty = keyOverviewNotice(m_emptyBox);
    emptyColumn->addWidget(m_empty);
    m_column->addWidget(m_emptyBox);
    m_column->addStretch(1);
    // The scroll area takes ownership of content. QScrollArea needs the content's layout to be set
    // before this call.
    setWidget(content);

    // The texts may load after the history is shown; the signal then rebuilds it with the labels
    // filled in.
    m_typeOfUse = scope.watch(keyTxtOptionsProvider, KeyTxtOptionsKey{tenantId, KeyTxtKind::typeOfUse});
    if (m_typeOfUse)
        connect(m_typeOfUse.get(), &StateHolder::changed, this, &KeyDetailSummary::rebuild);
    // A language change has to run the full rebuild, since the history's recipient choices contain
    // the translated fallback name and are renewed only by its setData.
    bindUi(this, [this] { rebuild(); });
}

// Maps each option id to its name, else to its txtSys, else to an empty string. The map is empty
// while the options have no value.
QHash<qint64, QString> KeyDetailSummary::typeOfUseLabels() const {
    QHash<qint64, QString> labels;
    if (!m_typeOfUse || !m_typeOfUse->state().hasValue())
        return labels;
    for (const TxtModel& option : m_typeOfUse->state().value())
        labels.insert(option.id, option.txtName.value_or(option.txtSys.value_or(QString())));
    return labels;
}

void KeyDetailSummary::setData(const KeyModel& key, const QList<KeyDistribution>& distributions,
                               ActiveDataViewMode mode) {
    // Another key set gets its own rooms and a fresh history.
    if (m_rooms && key.schluesselId != m_key.schluesselId) {
        // Deleting a widget also removes it from its slot layout, and the null pointers make
        // rebuild() create new sections. With an unchanged id both stay, so the history keeps its
        // filter.
        delete m_rooms;
        m_rooms = nullptr;
        delete m_history;
        m_history = nullptr;
    }
    // Assigned only after the comparison above, which needs the previous key.
    m_key = key;
    m_distributions = distributions;
    m_mode = mode;
    // rebuild() and rebuildChips() read this result and do not derive it again, so it must be
    // renewed whenever key, distributions or mode change.
    m_data = buildKeyDetail(m_key, m_distributions, m_mode);
    rebuild();
}

void KeyDetailSummary::rebuild() {
    const AppLocalizations& l = BuildContextX::l10n(this);
    const bool allData = m_mode == ActiveDataViewMode::allData;
    m_title->setText(
        l.pick(u"Schlüssel – %1", u"Key – %1", u"Clé – %1", u"Chiave – %1").arg(m_key.schluesselNummer));
    applyKeyOverviewText(m_title, {.role = UITextRole::title});
    m_description->setText(m_key.schluesselBeschreibung);
    m_description->setVisible(!m_key.schluesselBeschreibung.isEmpty());
    applyKeyOverviewText(m_description, {.opacity = 0.6});
    rebuildChips();

    // The section takes the key's id only in its constructor, which is why setData discards it
    // when the id changes.
    if (!m_rooms) {
        m_rooms = new RoomAssignmentSection(m_scope, m_tenantId, m_key.schluesselId, widget());
        m_roomSlot->addWidget(m_rooms);
    }

    // Tests the data before the history's own filter. If the filter alone hides all rows, the
    // history stays with its own notice and the box below remains hidden. When there is no data
    // the history is deleted, and its filter goes with it.
    if (m_data.distributions.isEmpty()) {
        delete m_history;
        m_history = nullptr;
    } else {
        if (!m_history) {
            m_history = new KeyDetailDistributionsSection(m_onTap, widget());
            m_historySlot->addWidget(m_history);
        }
        // The second value is showReturnColumn: return dates appear only when all data is shown.
        m_history->setData({m_data.distributions, allData, m_key.schluesselNummer,
                            m_key.schluesselBeschreibung, typeOfUseLabels()});
    }
    m_empty->setText(
        allData ? l.pick(u"Keine Ausgaben für diesen Schlüssel.", u"No distributions for this key.",
                         u"Aucune remise pour cette clé.", u"Nessuna consegna per questa chiave.")
                : l.pick(u"Keine aktiven Ausgaben für diesen Schlüssel.",
                         u"No active distributions for this key.", u"Aucune remise active pour cette clé.",
                         u"Nessuna consegna attiva per questa chiave."));
    applyKeyOverviewText(m_empty, {.opacity = 0.7});
    applyKeyOverviewIcon(m_emptyIcon);
    m_emptyBox->setVisible(m_data.distributions.isEmpty());
}

// Rebuilds the chips from scratch, which also gives them the colors of the current theme. There
// are two chips, keys and open distributions, or four when all data is shown. The counts come from
// m_data and ignore the history's filter.
void KeyDetailSummary::rebuildChips() {
    const AppLocalizations& l = BuildContextX::l10n(this);
    const ColorScheme& c = BuildContextX::colors(this);
    const bool allData = m_mode == ActiveDataViewMode::allData;
    QLayout* flow = m_chipBox->layout();
    // takeAt hands over the layout item, which does not own its widget, so both have to be
    // deleted. The loop ends when takeAt returns null on the empty layout.
    while (QLayoutItem* item = flow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The entries point to value labels that were just deleted with their chips.
    m_chips.clear();
    auto add = [&](const QString& label, qint64 value, Argb color) {
        QLabel* valueLabel = nullptr;
        flow->addWidget(statChip(m_chipBox, label, QString::number(value), color, &valueLabel));
        m_chips.append({label, valueLabel});
    };
    const KeySummaryCounts& counts = m_data.counts;
    add(l.pick(u"Anzahl Schlüssel", u"Number of keys", u"Nombre de clés", u"Numero di chiavi"),
        m_key.schluesselAnzahl, argbWithOpacity(c.onSurface, 0.7));
    if (allData)
        add(l.pick(u"Ausgaben gesamt", u"Total distributions", u"Remises au total", u"Consegne totali"),
            counts.total, argbWithOpacity(c.onSurface, 0.7));
    // One open distribution is enough for the error color; at 0 the number is shown muted.
    add(keyStatusLabels(l).lentOut, counts.open,
        counts.open >= 1 ? c.error : argbWithOpacity(c.onSurface, 0.5));
    if (allData)
        add(keyStatusLabels(l).returned, counts.returned, argbWithOpacity(c.onSurface, 0.6));
}

} // namespace orv
