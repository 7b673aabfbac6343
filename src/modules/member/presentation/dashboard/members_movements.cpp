/*
 * Turns the movements state of one tenant into a card and sends the chosen range back to the
 * holder. Each change of the holder leads to rebuild(), which goes on only when the view's
 * settle() yields data, then drops the old page and lets buildData() put together header, chart,
 * summary and list from the same state. Choosing a range calls the holder's setRange(), and the
 * holder's change brings the next rebuild. The pointers to chart, list and picker belong to the
 * page shown and are renewed with it.
 */
#include "modules/member/presentation/dashboard/members_movements.h"

#include <algorithm>

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/components/widgets/load_state_view.h"
#include "core/l10n/app_localizations.h"
#include "core/scope/app_scope.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/widgets/elided_label.h"
#include "features/dashboard/presentation/card_texts.h"
#include "features/dashboard/services/dashboard_date_text.h"
#include "modules/member/state/members_movements_notifier.h"
#include "shared/controls/charts/widgets/super_doughnut_chart.h"
#include "shared/controls/data_grid/widgets/super_data_grid.h"

namespace orv {

namespace {

// A value outside the listed ranges gives an empty text; a new range needs its case here and its
// entry in the header's picker.
QString movementsRangeLabel(MembersMovementsRange range, const AppLocalizations& l10n) {
    switch (range) {
    case MembersMovementsRange::today:
        return l10n.pick(u"Heute", u"Today", u"Aujourd’hui", u"Oggi");
    case MembersMovementsRange::week:
        return l10n.pick(u"Diese Woche", u"This week", u"Cette semaine", u"Questa settimana");
    case MembersMovementsRange::month:
        return l10n.pick(u"Dieser Monat", u"This month", u"Ce mois", u"Questo mese");
    case MembersMovementsRange::year:
        return l10n.pick(u"Dieses Jahr", u"This year", u"Cette année", u"Quest’anno");
    case MembersMovementsRange::lastYear:
        return l10n.pick(u"Letztes Jahr", u"Last year", u"L’année dernière", u"L’anno scorso");
    }
    return {};
}

// Types without a case of their own, such as ones added to the protocol later, are shown as a dash
// in chart, summary and list alike.
QString movementTypeLabel(member::ProtoMemberMovementType type, const AppLocalizations& l10n) {
    switch (type) {
    case member::MEMBER_MOVEMENT_TYPE_BIRTH:
        return l10n.pick(u"Geburt", u"Birth", u"Naissance", u"Nascita");
    case member::MEMBER_MOVEMENT_TYPE_ENTRY:
        return l10n.pick(u"Beitritt", u"Entry", u"Entrée", u"Entrata");
    case member::MEMBER_MOVEMENT_TYPE_MOVE_IN:
        return l10n.pick(u"Zuzug", u"Move-in", u"Arrivée", u"Trasferimento in entrata");
    case member::MEMBER_MOVEMENT_TYPE_CHURCH_WEDDING:
        return l10n.pick(u"Kirchentrauung", u"Church wedding", u"Mariage religieux", u"Matrimonio religioso");
    case member::MEMBER_MOVEMENT_TYPE_EXIT:
        return l10n.pick(u"Austritt", u"Exit", u"Sortie", u"Uscita");
    case member::MEMBER_MOVEMENT_TYPE_MOVE_OUT:
        return l10n.pick(u"Wegzug", u"Move-out", u"Départ", u"Trasferimento in uscita");
    case member::MEMBER_MOVEMENT_TYPE_DEATH:
        return l10n.pick(u"Tod", u"Death", u"Décès", u"Decesso");
    case member::MEMBER_MOVEMENT_TYPE_FUNERAL:
        return l10n.pick(u"Beerdigung", u"Funeral", u"Enterrement", u"Funerale");
    default:
        return QStringLiteral("-");
    }
}

QString movementsLoadFailed(const AppLocalizations& l10n) {
    return l10n.pick(u"Mitgliederbewegungen konnten nicht geladen werden.",
                     u"Member movements could not be loaded.",
                     u"Les mouvements des membres n’ont pas pu être chargés.",
                     u"Non è stato possibile caricare i movimenti dei membri.");
}

constexpr int kHeaderHeight = 50;
constexpr int kChartRowHeight = 130;
constexpr int kLoadingHeight = 220;
constexpr int kErrorHeight = 160;

// One colour per movement type, in type order.
const QList<QColor>& typeColours() {
    // Built once at the first call and then shared. The values are plain RGB; this QColor
    // constructor ignores the alpha byte and makes the colour opaque.
    static const QList<QColor> colours{QColor(0x4CAF50), QColor(0x2196F3), QColor(0x00BCD4),
                                       QColor(0x9C27B0), QColor(0xFF9800), QColor(0xFF5722),
                                       QColor(0x607D8B), QColor(0x795548)};
    return colours;
}

// Text sizes are given in pixels, as the card's layout is.
QFont sizedFont(const QWidget* w, int pixelSize, int weight) {
    QFont f = w->font();
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Weight(weight));
    return f;
}

// count / total as a whole percentage, halves rounded up.
int sharePercent(int count, int total) {
    // Adding half the divisor before the integer division does the rounding: 1 of 8 is (200 + 8) /
    // 16 = 13, 1 of 3 is (200 + 3) / 6 = 33. A total of zero gives 0 and avoids the division.
    return total > 0 ? (count * 200 + total) / (2 * total) : 0;
}

} // namespace

// The holder is kept by reference and must outlive the card. Nothing is drawn here directly: the
// holder's signal and the UI binding both go through rebuild().
MembersMovements::MembersMovements(AppScope& scope, int tenantId, QWidget* parent)
    : QWidget(parent), m_holder(scope.read(membersMovementsNotifierProvider, tenantId)),
      m_view(new LoadStateView(scope, &movementsLoadFailed, this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_view, 0, Qt::AlignTop);
    m_view->setProgressPage(cardBusyBox(kLoadingHeight));
    // The failure part gets a height of its own, as it can stand above data already shown as well
    // as alone.
    m_view->failure()->setFixedHeight(kErrorHeight);
    connect(&m_holder, &StateHolder::changed, this, &MembersMovements::rebuild);
    bindUi(this, [this] { rebuild(); });
}

// Three movements give 32 + 3 × 30 = 122 pixels; from five on the height stays at 32 + 5 × 30 =
// 182, so a long list doesn't stretch the card. None gives the height of the message box, without
// a header.
int MembersMovements::listAreaHeight(int movements) {
    if (movements == 0)
        return kEmptyListHeight;
    return kListHeaderHeight + kListRowHeight * std::min(movements, kListVisibleRows);
}

void MembersMovements::rebuild() {
    // The data shown stays while another range loads (its picker too); a
    // failed load is said above it.
    if (!m_view->settle(m_holder.state()))
        return;
    // These point into the page dropped below, so they are cleared first; the build methods set
    // them again. The list pointer stays null if there are no movements.
    m_chart = nullptr;
    m_list = nullptr;
    m_listArea = nullptr;
    m_rangePicker = nullptr;
    m_view->dropPage(m_content);
    m_content = buildData();
    m_view->showPage(m_content);
}

// The parts are made without a parent and get one when added to a layout. They read the holder's
// value without a test, which holds because rebuild() comes here only after settle() has returned
// data.
QWidget* MembersMovements::buildData() {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addSpacing(14);
    auto* row = new QWidget;
    row->setFixedHeight(kChartRowHeight);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(12);
    // The width left beside the gap is shared 4 to 5 as far as the parts' own size limits allow:
    // of 372 pixels, 12 are the gap, 160 go to the chart and 200 to the summary.
    rowLayout->addWidget(buildChart(), 4);
    rowLayout->addWidget(buildSummary(), 5);
    column->addWidget(row);
    column->addSpacing(12);
    column->addWidget(buildList());
    return box;
}

QWidget* MembersMovements::buildHeader() {
    const MembersMovementsState& s = m_holder.state().value();
    const AppLocalizations& l10n = BuildContextX::l10n(this);
    auto* header = new QWidget;
    header->setFixedHeight(kHeaderHeight);
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* period = new ElidedLabel(
        dashboardDateText(s.from, l10n) + QStringLiteral(" - ") + dashboardDateText(s.to, l10n), 1);
    period->setFont(sizedFont(this, 13, QFont::DemiBold));
    // The period alone stretches, so it takes the width that picker and badge leave over.
    layout->addWidget(period, 1, Qt::AlignVCenter);

    m_rangePicker = new QComboBox;
    for (MembersMovementsRange r :
         {MembersMovementsRange::today, MembersMovementsRange::week, MembersMovementsRange::month,
          MembersMovementsRange::year, MembersMovementsRange::lastYear})
        m_rangePicker->addItem(movementsRangeLabel(r, l10n), int(r));
    // Index and range value are used as the same number, here and in the handler below. The
    // entries above must therefore follow the enumeration's values, counted from 0 without gaps.
    m_rangePicker->setCurrentIndex(int(m_holder.range()));
    // The activated signal comes from the user's choice only, so setting the index above starts no
    // load. The index is captured by value because the picker may be gone when the queued call
    // runs, and with this card as context the call is dropped if the card is destroyed first.
    connect(m_rangePicker, &QComboBox::activated, this, [this](int index) {
        // The card is rebuilt by the holder's change; leave this handler first.
        QMetaObject::invokeMethod(
            this, [this, index] { m_holder.setRange(MembersMovementsRange(index)); }, Qt::QueuedConnection);
    });
    layout->addWidget(m_rangePicker, 0, Qt::AlignVCenter);

    const ColorScheme& colours = BuildContextX::colors(this);
    auto* badge = new QLabel(QString::number(s.totalCount()) +
                             l10n.pick(u" gesamt", u" total", u" au total", u" in totale"));
    badge->setObjectName(QStringLiteral("totalBadge"));
    // The colours are written into the style text as they are now; a change of theme reaches the
    // badge only through a new build.
    badge->setStyleSheet(
        QStringLiteral("QLabel { background: %1; color: %2; border-radius: 8px; padding: 2px 10px; }")
            .arg(cssColor(colours.primaryContainer), cssColor(colours.onPrimaryContainer)));
    badge->setFont(sizedFont(this, 11, QFont::DemiBold));
    layout->addWidget(badge, 0, Qt::AlignVCenter);
    return header;
}

QWidget* MembersMovements::buildChart() {
    const MembersMovementsState& s = m_holder.state().value();
    const AppLocalizations& l10n = BuildContextX::l10n(this);
    const int total = s.totalCount();
    SuperDoughnutChart::Params params;
    params.outerRadius = 0.96;
    params.innerRadius = 0.68;
    params.showLabels = true;
    params.tooltipOnClick = true;
    params.labelColor = toQColor(BuildContextX::colors(this).onSurface);
    if (total > 0) {
        // The colour goes by the group's position and not by the number of slices, so a type keeps
        // its colour when others are empty. With counts 0 and 3 the only slice takes the second
        // colour. The remainder starts the colours over if there are more groups than colours.
        for (int i = 0; i < s.groups.size(); ++i) {
            const MemberMovementGroupModel& g = s.groups[i];
            if (g.count > 0)
                params.slices.append({movementTypeLabel(g.type, l10n), double(g.count),
                                      typeColours().value(i % typeColours().size()),
                                      QString::number(g.count)});
        }
    } else {
        // Without movements one neutral slice of size 1 keeps the ring visible; its label still
        // says 0.
        params.slices.append({l10n.pick(u"Keine Daten", u"No data", u"Aucune donnée", u"Nessun dato"), 1.0,
                              toQColor(BuildContextX::colors(this).surfaceVariant), QStringLiteral("0")});
    }
    auto* centre = new QWidget;
    auto* centreLayout = new QVBoxLayout(centre);
    centreLayout->setContentsMargins(0, 0, 0, 0);
    centreLayout->setSpacing(0);
    auto* totalLabel = new QLabel(QString::number(total));
    totalLabel->setFont(sizedFont(this, 18, QFont::ExtraBold));
    auto* word = new QLabel(l10n.pick(u"gesamt", u"total", u"total", u"totale"));
    word->setFont(sizedFont(this, 10, QFont::Normal));
    for (QLabel* l : {totalLabel, word}) {
        l->setAlignment(Qt::AlignCenter);
        centreLayout->addWidget(l);
    }
    // The total stands in the hole of the ring and is handed to the chart with the other
    // parameters, so it must be complete before the chart is made.
    params.centre = centre;
    m_chart = new SuperDoughnutChart(std::move(params));
    return m_chart;
}

QWidget* MembersMovements::buildSummary() {
    const MembersMovementsState& s = m_holder.state().value();
    const AppLocalizations& l10n = BuildContextX::l10n(this);
    const int total = s.totalCount();
    auto* summary = new QWidget;
    summary->setObjectName(QStringLiteral("movementsSummary"));
    auto* grid = new QGridLayout(summary);
    grid->setContentsMargins(0, 0, 0, 0);
    // Eight rows must fit the chart's row whole: with gaps between them the
    // layout squeezed the labels and cut off their descenders.
    grid->setVerticalSpacing(0);
    grid->setHorizontalSpacing(8);
    // Every group gets a row, also one with count 0 that the chart leaves out, so the rows keep
    // their places from one range to the next as long as the groups do.
    for (int i = 0; i < s.groups.size(); ++i) {
        const MemberMovementGroupModel& g = s.groups[i];
        auto* label = new ElidedLabel(movementTypeLabel(g.type, l10n), 1);
        label->setFont(sizedFont(this, 12, QFont::Medium));
        auto* count = new QLabel(QString::number(g.count));
        count->setFont(sizedFont(this, 12, QFont::Bold));
        // Each share is rounded by itself, so the column need not add up to 100: three types with
        // one movement each show 33% three times.
        auto* share = new QLabel(QString::number(sharePercent(g.count, total)) + u'%');
        share->setObjectName(QStringLiteral("share"));
        // A fixed width with right alignment keeps the percent signs in one line, from "0%" to
        // "100%".
        share->setFixedWidth(42);
        share->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, i, 0);
        grid->addWidget(count, i, 1);
        grid->addWidget(share, i, 2);
    }
    // Spare width goes to the names, which keeps counts and shares together at the right edge.
    grid->setColumnStretch(0, 1);
    return summary;
}

QWidget* MembersMovements::buildList() {
    const MembersMovementsState& s = m_holder.state().value();
    const AppLocalizations& l10n = BuildContextX::l10n(this);
    const QList<MemberMovementModel> movements = s.movementsNewestFirst();
    // The message box then is the list area and no grid is made; its height is the one
    // listAreaHeight(0) returns.
    if (movements.isEmpty()) {
        m_listArea = cardMessageBox(l10n.pick(u"Keine Bewegungen im gewählten Zeitraum.",
                                              u"No movements in the selected period.",
                                              u"Aucun mouvement dans la période sélectionnée.",
                                              u"Nessun movimento nel periodo selezionato."),
                                    kEmptyListHeight, 12);
        return m_listArea;
    }
    m_list = new SuperDataGrid;
    styleCardGrid(m_list);
    GridOptions options = cardGridOptions(kListRowHeight, kListHeaderHeight);
    options.heightMode = GridHeightMode::fixed;
    // The height counts at most five rows, but all movements are handed to the grid below: seven
    // make it 182 pixels high, as five do.
    options.fixedHeight = listAreaHeight(int(movements.size()));
    m_list->setOptions(options);
    // Type and date have fixed widths, which leaves the rest to the name. The column names must
    // match those in the cells below.
    m_list->setColumns({
        {.name = QStringLiteral("type"),
         .header = l10n.pick(u"Art", u"Type", u"Type", u"Tipo"),
         .sizing = GridColumnSizing::fixed,
         .width = 110},
        {.name = QStringLiteral("name"), .header = l10n.pick(u"Name", u"Name", u"Nom", u"Nome")},
        {.name = QStringLiteral("date"),
         .header = l10n.pick(u"Datum", u"Date", u"Date", u"Data"),
         .sizing = GridColumnSizing::fixed,
         .width = 92},
    });
    std::vector<GridRow> rows;
    rows.reserve(size_t(movements.size()));
    for (const MemberMovementModel& m : movements)
        rows.push_back(
            {.cells = {{.column = QStringLiteral("type"), .value = movementTypeLabel(m.type, l10n)},
                       {.column = QStringLiteral("name"), .value = m.displayName},
                       {.column = QStringLiteral("date"), .value = dashboardDateText(m.date, l10n)}}});
    m_list->setRows(std::move(rows));
    // With movements present, the area and the grid are the same widget, so listArea() is set in
    // both cases and list() only in this one.
    m_listArea = m_list;
    return m_list;
}

} // namespace orv
