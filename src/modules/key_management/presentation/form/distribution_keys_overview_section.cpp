/*
 * Shows which keys one person holds or has held, as a filterable grid or, when there is nothing to
 * list, as a short hint. The section picks the person's distributions out of the full list and
 * decides which of title, notice, grid and info box are visible. The table exists just while there
 * are rows to list; it keeps the unfiltered distributions and label maps, from which its overrides
 * supply the header, the passing rows and the grid cells. Data flows one way, from setData down to
 * the grid.
 */
#include "modules/key_management/presentation/form/distribution_keys_overview_section.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "modules/key_management/presentation/form_kit/key_management_form_fields.h"
#include "modules/key_management/presentation/widgets/key_overview_grid.h"
#include "modules/key_management/presentation/widgets/key_overview_style.h"
#include "shared/controls/data_grid/super_data_grid_model.h"
#include "shared/controls/data_grid/widgets/super_data_grid.h"

namespace orv {

namespace {

// Fades the cells of a returned key and, through the colour instead, its status badge.
constexpr double kReturnedOpacity = 0.45;

using KeyOverviewGrid::dateCell;
using KeyOverviewGrid::orDash;

// A spacer made as a widget, because spacing added to a layout cannot be shown and hidden the way
// setData does it.
QWidget* fixedSpace(QWidget* parent, int height) {
    auto* space = new QWidget(parent);
    space->setFixedHeight(height);
    return space;
}

} // namespace

// ---------------------------------------------------------------- table

DistributionTable::DistributionTable(QWidget* parent) : FilteredDistributionGrid(parent) {
    bindTexts();
}

// All four members are replaced before the two calls at the end, because headerText reads the
// title, the distributions and the types of use, and passing reads the distributions and both
// label maps.
void DistributionTable::setData(const QString& title, QList<KeyDistribution> distributions,
                                QHash<qint64, QString> keyLabels, QHash<qint64, QString> typeOfUse) {
    m_title = title;
    m_distributions = std::move(distributions);
    m_keyLabels = std::move(keyLabels);
    m_typeOfUse = std::move(typeOfUse);
    updateHeader();
    refilter();
}

// Each filter entry carries its options, the value now set in filter() and a setter for the same
// PersonKeyFilter member, so a header built anew still shows the current choice.
DistributionGridSection::HeaderText DistributionTable::headerText(const AppLocalizations& l) {
    const KeyStatusLabels labels = keyStatusLabels(l);
    QList<GridFilterOption> filters;
    const QStringList uses = personKeyTypeOfUseOptions(m_distributions, m_typeOfUse);
    // The type-of-use filter is left out when this person's distributions yield no options; the
    // status filter is offered in either case.
    if (!uses.isEmpty())
        filters.append({l.pick(u"Benutzungsart", u"Type of use", u"Type d'utilisation", u"Tipo di utilizzo"),
                        uses, filter().typeOfUse, storeIn(&PersonKeyFilter::typeOfUse)});
    filters.append({l.pick(u"Status", u"Status", u"Statut", u"Stato"),
                    {labels.lentOut, labels.returned},
                    filter().status,
                    storeIn(&PersonKeyFilter::status)});
    return {.title = m_title,
            .searchHint = l.pick(u"Suche nach Bezeichnung, Funktion oder Benutzungsart…",
                                 u"Search by label, function or type of use…",
                                 u"Rechercher par désignation, fonction ou type d'utilisation…",
                                 u"Cerca per denominazione, funzione o tipo di utilizzo…"),
            .filters = filters};
}

// Starts from the full list on each call, never from the rows shown, so loosening a filter brings
// rows back.
QList<KeyDistribution> DistributionTable::passing(const KeyStatusLabels& labels) const {
    return filterPersonKeys(m_distributions, filter(), labels, m_keyLabels, m_typeOfUse);
}

// Rebuilds the grid's content from rows(), which holds the distributions that passed the filters.
// Each cell names its column by key, so the keys used for the cells must match those in the column
// list.
void DistributionTable::fillGrid() {
    const AppLocalizations& l = BuildContextX::l10n(this);
    const ColorScheme& colors = BuildContextX::colors(this);
    const KeyStatusLabels labels = keyStatusLabels(l);
    using KeyOverviewGrid::column;
    // The status cell holds a bool as its value, true for returned, and shows a translated word as
    // a badge.
    GridColumn status = column(QStringLiteral("status"), l.pick(u"Status", u"Status", u"Statut", u"Stato"),
                               GridColumnType::flag, 120);
    status.look = GridCellLook::badge;
    status.badge = GridBadgeStyle{.radius = 4, .tintAlpha = 31}; // 12 %
    const QList<GridColumn> columns{
        column(QStringLiteral("nr"), l.pick(u"Nr.", u"No.", u"N°", u"N."), GridColumnType::number, 48),
        column(QStringLiteral("bezeichnung"),
               l.pick(u"Bezeichnung", u"Label", u"Désignation", u"Denominazione"), GridColumnType::text,
               std::nullopt),
        column(QStringLiteral("funktion"), l.pick(u"Funktion", u"Function", u"Fonction", u"Funzione"),
               GridColumnType::text, std::nullopt),
        column(QStringLiteral("benutzungsart"),
               l.pick(u"Benutzungsart", u"Type of use", u"Type d'utilisation", u"Tipo di utilizzo"),
               GridColumnType::text, std::nullopt),
        column(QStringLiteral("ausgabe"), l.pick(u"Ausgabe", u"Issued", u"Remise", u"Consegna"),
               GridColumnType::number, 92),
        column(QStringLiteral("rueckgabe"), l.pick(u"Rückgabe", u"Returned", u"Restitution", u"Restituzione"),
               GridColumnType::number, 92),
        status};
    GridOptions options = KeyOverviewGrid::options(this, GridSelection::none, GridHeightMode::fixed);
    options.fixedHeight = kViewportHeight;
    // Options and columns are set on the first fill and after a language change, not on every
    // refill. The first header serves as the language mark because it differs in all four
    // languages: Nr., No., N° and N. On a grid without columns the size test already succeeds, so
    // first() is not called on an empty list.
    if (grid()->gridModel()->columns().size() != columns.size() ||
        grid()->gridModel()->columns().first().header != columns.first().header) {
        grid()->setOptions(options);
        grid()->setColumns(columns);
    }

    std::vector<GridRow> gridRows;
    gridRows.reserve(size_t(rows().size()));
    for (const KeyDistribution& d : rows()) {
        const bool returned = !d.isOpen();
        const double opacity = returned ? kReturnedOpacity : 1.0;
        // Type of use 0 means none and shows a dash. An id without a label shows as its number, so
        // an unknown 17 reads "17" and does not leave the cell blank.
        const QString use =
            d.txtIdBenutzungsart == 0
                ? QStringLiteral("–")
                : m_typeOfUse.value(d.txtIdBenutzungsart, QString::number(d.txtIdBenutzungsart));
        GridRow row;
        row.cells.append({.column = QStringLiteral("nr"),
                          .value = double(d.schluesselausgabeLaufnummer),
                          .opacity = opacity});
        row.cells.append({.column = QStringLiteral("bezeichnung"),
                          .value = personKeyLabel(m_keyLabels, d),
                          .opacity = opacity});
        row.cells.append({.column = QStringLiteral("funktion"),
                          .value = orDash(d.schluesselausgabeFunktion),
                          .opacity = opacity});
        row.cells.append({.column = QStringLiteral("benutzungsart"), .value = use, .opacity = opacity});
        row.cells.append(dateCell(QStringLiteral("ausgabe"), d.schluesselausgabeAusgabe, opacity));
        row.cells.append(dateCell(QStringLiteral("rueckgabe"), d.schluesselausgabeZurueck, opacity));
        // This cell sets no opacity, because for a returned key the fade is already in the colour;
        // setting both would fade it twice.
        row.cells.append(
            {.column = QStringLiteral("status"),
             .value = returned,
             .text = returned ? labels.returned : labels.lentOut,
             .color = returned ? argbWithOpacity(colors.onSurface, kReturnedOpacity) : colors.primary,
             .weight = 500});
        gridRows.push_back(std::move(row));
    }
    grid()->setRows(std::move(gridRows));
}

// ---------------------------------------------------------------- section

DistributionKeysOverviewSection::DistributionKeysOverviewSection(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_title = qobject_cast<QLabel*>(KeyManagementFormFields::sectionHeader(this, QString()));
    m_title->setParent(this);
    column->addWidget(m_title);

    // One of two spacers around the notice: this one parts it from the title, the other from the
    // table. setData shows at most one of them.
    m_titleSpace = fixedSpace(this, 8);
    column->addWidget(m_titleSpace);
    m_notice = new QWidget(this);
    auto* noticeRow = new QHBoxLayout(m_notice);
    noticeRow->setContentsMargins(0, 0, 0, 0);
    noticeRow->setSpacing(6);
    m_noticeIcon = new QLabel(m_notice);
    m_noticeText = new QLabel(m_notice);
    noticeRow->addWidget(m_noticeIcon);
    noticeRow->addWidget(m_noticeText, 1);
    column->addWidget(m_notice);
    m_noticeSpace = fixedSpace(this, 8);
    column->addWidget(m_noticeSpace);

    // An empty layout that keeps the table's place between the notice and the info box, as the
    // table comes and goes while the section lives.
    m_tableSlot = new QVBoxLayout;
    m_tableSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_tableSlot);

    m_infoBox = new QWidget(this);
    // The object name lets the style sheet address the box alone, so the labels inside it get no
    // border of their own. The attribute below makes the plain widget paint that styled
    // background.
    m_infoBox->setObjectName(QStringLiteral("keyInfoBox"));
    m_infoBox->setAttribute(Qt::WA_StyledBackground);
    auto* infoRow = new QHBoxLayout(m_infoBox);
    infoRow->setContentsMargins(12, 12, 12, 12);
    infoRow->setSpacing(10);
    m_infoIcon = new QLabel(m_infoBox);
    m_infoText = new QLabel(m_infoBox);
    m_infoText->setWordWrap(true);
    infoRow->addWidget(m_infoIcon, 0, Qt::AlignTop);
    infoRow->addWidget(m_infoText, 1);
    column->addSpacing(2);
    column->addWidget(m_infoBox);

    // Covers what depends on theme and language alone. The title and the info box's icon and
    // wording depend on the person as well and are set in setData.
    bindUi(this, [this] {
        const ColorScheme& c = BuildContextX::colors(this);
        const AppLocalizations& l = BuildContextX::l10n(this);
        m_noticeIcon->setPixmap(materialIconPixmap(QStringLiteral("info_outline"), 14,
                                                   toQColor(argbWithOpacity(c.onSurface, 0.6)),
                                                   devicePixelRatioF()));
        m_noticeText->setText(l.pick(u"Person nicht in der Mitgliederverwaltung gefunden.",
                                     u"Person not found in member management.",
                                     u"Personne introuvable dans la gestion des membres.",
                                     u"Persona non trovata nella gestione dei membri."));
        applyKeyOverviewText(m_noticeText, {.role = UITextRole::label, .opacity = 0.6});
        m_infoBox->setStyleSheet(QStringLiteral("#keyInfoBox { background: %1; border: 1px solid %2;"
                                                " border-radius: 10px; }")
                                     .arg(cssColor(c.surface), cssColor(c.outlineVariant)));
        applyKeyOverviewText(m_infoText, {});
    });
    // Starts in the state without a person: the general title, the request to select someone, no
    // notice and no table. It comes last because setData uses the widgets created above.
    setData(QString(), 0, {}, {}, {});
}

// Two flags decide the layout. A named person without a member key gets the notice; a named person
// with at least one distribution gets the table. With a name, key 0 and two matches, the notice
// stands above the table and both title label and info box are hidden. With a name, key 12 and no
// match, the title and the no-keys box show.
void DistributionKeysOverviewSection::setData(const QString& name, qint64 memberKey,
                                              const QList<KeyDistribution>& distributions,
                                              const QList<KeyModel>& keys,
                                              const QHash<qint64, QString>& typeOfUse) {
    const AppLocalizations& l = BuildContextX::l10n(this);
    // The normalized name is tested, not the raw one, so a name that normalizes to nothing counts
    // as no person, whatever the member key is.
    const bool named = !normalizedPersonName(name).isEmpty();
    const QList<KeyDistribution> mine = personKeyDistributions(name, memberKey, distributions);
    const QString title =
        named ? l.pick(u"Übersicht über Schlüssel von %1", u"Overview of keys held by %1",
                       u"Aperçu des clés détenues par %1", u"Panoramica delle chiavi in possesso di %1")
                    .arg(name)
              : l.pick(u"Ausgefasste Schlüssel", u"Issued keys", u"Clés remises", u"Chiavi consegnate");
    const bool showNotice = named && memberKey == 0;
    const bool listed = named && !mine.isEmpty();

    m_title->setText(title);
    // The table has the same title in its own header, so the label is hidden while rows are
    // listed.
    m_title->setVisible(!listed);
    m_titleSpace->setVisible(!listed && showNotice);
    m_notice->setVisible(showNotice);
    m_noticeSpace->setVisible(showNotice && listed);
    if (listed) {
        // Created on first need and reused by later calls, which just hand it new data.
        if (!m_table) {
            m_table = new DistributionTable(this);
            m_tableSlot->addWidget(m_table);
        }
        m_table->setData(title, mine, keySetLabels(keys), typeOfUse);
    } else {
        // Deleting the widget also takes it out of the slot layout, and deleting null does
        // nothing. The pointer must be reset, since table() promises null while nothing is listed
        // and the next call tests it.
        delete m_table;
        m_table = nullptr;
    }
    m_infoBox->setVisible(!listed);
    if (!listed) {
        const ColorScheme& c = BuildContextX::colors(this);
        m_infoIcon->setPixmap(materialIconPixmap(QString::fromLatin1(named ? "key_off" : "person_search"), 20,
                                                 toQColor(c.primary), devicePixelRatioF()));
        m_infoText->setText(named
                                ? l.pick(u"Keine ausgefassten Schlüssel gefunden.", u"No issued keys found.",
                                         u"Aucune clé remise trouvée.", u"Nessuna chiave consegnata trovata.")
                                : l.pick(u"Bitte Person auswählen, um die Übersicht zu sehen.",
                                         u"Please select a person to see the overview.",
                                         u"Veuillez sélectionner une personne pour voir l'aperçu.",
                                         u"Seleziona una persona per vedere la panoramica."));
    }
}

} // namespace orv
