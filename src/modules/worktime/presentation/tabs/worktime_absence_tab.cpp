/*
 * Shows the absences of the tenant's selected year as a ring by kind, a legend and a list of
 * periods. Control runs down a chain: bindTenant follows the selected year, bindYear follows the
 * ranges for that tenant and year, and rebuild draws them. A change at one step runs the steps
 * below it again. AbsenceSummary does the adding up, and its kind order ties together slices,
 * legend entries and colours.
 */
#include "modules/worktime/presentation/tabs/worktime_absence_tab.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/session/session_manager.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/time/app_time.h"
#include "modules/worktime/presentation/tabs/overview_texts.h"
#include "modules/worktime/presentation/tabs/tab_watch.h"
#include "modules/worktime/presentation/widgets/overview_widgets.h"
#include "modules/worktime/services/year_actions.h"
#include "modules/worktime/state/navigation/selected_years.h"
#include "modules/worktime/state/ranges/time_off_ranges.h"
#include "shared/controls/charts/widgets/super_doughnut_chart.h"

namespace orv {

using namespace OverviewLook;

namespace {

// Below this the centre shows 0: a few seconds' remainder is no absence.
constexpr double kShownAsZero = 0.05;

} // namespace

// Entries of A 8 h, B 4 h and A 2 h give the kinds A 10 and B 4. The total is added from the
// ranges' own totals and not from the entries.
AbsenceSummary AbsenceSummary::of(const QList<TimeOffRange>& ranges) {
    AbsenceSummary s;
    for (const TimeOffRange& range : ranges) {
        s.totalHours += range.totalAbsenceHours;
        for (const TimeOffEntry& entry : range.entries) {
            // Kinds are matched by article name, and a new one goes to the end. This keeps their
            // positions stable, on which the colours depend.
            auto it = std::find_if(s.kinds.begin(), s.kinds.end(),
                                   [&entry](const Kind& k) { return k.name == entry.projectArticleName; });
            if (it == s.kinds.end())
                s.kinds.append({entry.projectArticleName, entry.workHours});
            else
                it->hours += entry.workHours;
        }
    }
    return s;
}

QColor AbsenceSummary::colorOf(int index) {
    static const char* const colors[] = {"#0D74FF", "#0664C2", "#0DA8FF"};
    // The colours repeat after three, so the fourth kind (index 3) has the first colour again. The
    // index must not be negative.
    return fixed(colors[index % 3]);
}

WorktimeAbsenceTab::WorktimeAbsenceTab(AppScope& scope, QWidget* parent) : TimeOffTabBase(scope, parent) {
    follow();
}

// Defined here because the header only forward-declares the types held by the two watches.
WorktimeAbsenceTab::~WorktimeAbsenceTab() = default;

void WorktimeAbsenceTab::bindTenant(std::optional<int> tenant) {
    // The callback covers later changes only, so bindYear is called directly for the current
    // state, also when there is no tenant.
    rewatch(m_year, m_scope, selectedAbsenceYearProvider, tenant, this, [this] { bindYear(); });
    bindYear();
}

void WorktimeAbsenceTab::bindYear() {
    // Stays empty without a tenant or year, which makes rewatch drop the old ranges and rebuild
    // show the loading state.
    std::optional<TenantYearDate> key;
    if (m_boundTenant && m_year)
        key = TenantYearDate{*m_boundTenant, m_year->state()};
    rewatch(m_ranges, m_scope, absenceRangesProvider, key, this, [this] { rebuild(); });
    rebuild();
}

// Forgets the old content's widgets before anything else, so the accessors report nothing while
// loading or pending.
void WorktimeAbsenceTab::rebuild() {
    clearShown();
    m_legend.clear();
    m_total = nullptr;
    if (!m_ranges)
        return showLoading();
    if (showPending(m_ranges->state()))
        return;
    // Copied into the two lambdas, so they act on the tenant this content was built for.
    const int tenant = *m_boundTenant;
    showYearContent(buildContent(m_ranges->state().value()),
                    {m_year->state(),
                     [this, tenant] { m_scope.watch(absenceActionsProvider, tenant)->previousYear(); },
                     [this, tenant] { m_scope.watch(absenceActionsProvider, tenant)->nextYear(); }});
}

QWidget* WorktimeAbsenceTab::buildContent(const QList<TimeOffRange>& ranges) {
    return timeOffContent(
        buildSummary(AbsenceSummary::of(ranges)), ranges,
        [](const TimeOffRange& range) {
            return new TimeOffPeriodTile(QStringLiteral("event_busy"), range,
                                         AppTime::doubleHoursToFormatted(range.totalAbsenceHours, true));
        },
        OverviewTexts::noAbsences(BuildContextX::l10n(this)), QMargins(12, 8, 12, 8));
}

QWidget* WorktimeAbsenceTab::buildSummary(const AbsenceSummary& s) {
    const ColorScheme& c = BuildContextX::colors(this);
    const AppLocalizations& l = BuildContextX::l10n(this);

    QList<SuperDoughnutChart::Slice> slices;
    if (s.hasData()) {
        for (int i = 0; i < s.kinds.size(); ++i)
            slices.append({s.kinds[i].name, s.kinds[i].hours, AbsenceSummary::colorOf(i)});
    } else {
        // The 1 is no number of hours: a lone slice fills the ring whatever its value, while 0
        // would leave nothing to draw.
        slices.append({OverviewTexts::noAbsencesSlice(l), 1, toQColor(c.surfaceVariant)});
    }

    // A total of 0.04 hours shows as 0 in the hole; the total line below is formatted from the
    // unchanged sum.
    const double shown = s.totalHours < kShownAsZero ? 0.0 : s.totalHours;
    OverviewCard* card = summaryCard(
        slices, {styledLabel(OverviewTexts::absences(l), sized(this, 12, 400, toQColor(c.onSurface))),
                 styledLabel(AppTime::doubleHoursToFormatted(shown, true),
                             sized(this, 20, 700, toQColor(c.primary)))});
    if (s.hasData()) {
        QList<QWidget*> items;
        for (int i = 0; i < s.kinds.size(); ++i) {
            // The same index as for the slices gives each legend entry its slice's colour.
            QWidget* item = legendItem(this, AbsenceSummary::colorOf(i), s.kinds[i].name,
                                       AppTime::doubleHoursToFormatted(s.kinds[i].hours, true), 600, 4);
            items << item;
            m_legend << item->findChildren<QLabel*>();
        }
        card->column()->addWidget(wrappingLegend(items));
        card->column()->addSpacing(8);
    }
    QColor line = toQColor(c.onSurface);
    line.setAlphaF(0.9);
    m_total = styledLabel(OverviewTexts::absenceTotal() + AppTime::doubleHoursToFormatted(s.totalHours, true),
                          sized(this, 14, 400, line));
    card->column()->addWidget(m_total);
    return card;
}

QStringList WorktimeAbsenceTab::legendTexts() const {
    QStringList out;
    for (QLabel* l : m_legend)
        out << l->text();
    return out;
}

QString WorktimeAbsenceTab::totalLine() const {
    // There is no label until content has been built.
    return m_total ? m_total->text() : QString();
}

} // namespace orv
