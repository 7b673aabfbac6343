/*
 * Works out a tenant's absences or holidays for one balance year as ranges. The year's balance
 * gives the start of the span, the articles are narrowed to the wanted kind, and the worktime
 * service builds the ranges from these, the hour entries and the required hours. A change in any
 * of the four sources runs the whole calculation again; nothing is patched in place. Loading and
 * failure of the balance are passed on as the holder's own state.
 */
#include "modules/worktime/state/ranges/time_off_ranges.h"

#include "core/time/app_date.h"
#include "modules/worktime/models/rules/worktime_service.h"
#include "modules/worktime/state/worktime_state_providers.h"

namespace orv {

TimeOffRanges::TimeOffRanges(Watch<YearBalanceByYear> balance, Hours& hours, RequiredHours& requiredHours,
                             ProjectArticles& articles, TimeOffKind kind)
    : m_balance(std::move(balance)), m_hours(hours), m_requiredHours(requiredHours), m_articles(articles),
      m_kind(kind) {
    // All four were made first and so outlive this holder in the scope.
    for (const StateHolder* source :
         {static_cast<const StateHolder*>(m_balance.get()), static_cast<const StateHolder*>(&m_hours),
          static_cast<const StateHolder*>(&m_requiredHours), static_cast<const StateHolder*>(&m_articles)})
        connect(source, &StateHolder::changed, this, &TimeOffRanges::update);
    // Connecting reports only later changes, so the first state has to be worked out directly.
    update();
}

void TimeOffRanges::update() {
    // The balance is checked first, because without its start date there is no span to search.
    const AsyncValue<YearBalanceModel>& balance = m_balance->state();
    if (balance.isLoading())
        return setState(AsyncValue<QList<TimeOffRange>>::reloading(state()));
    if (balance.hasError())
        return setState(AsyncValue<QList<TimeOffRange>>::error(balance.failure()));

    const QString worktype =
        m_kind == TimeOffKind::holiday ? QStringLiteral("ferien") : QStringLiteral("einzeln");
    // Both fields must match: the first marks an article as time off, the second separates
    // holidays from other absences. With no matching article the service gets an empty list.
    QList<ProjectArticleModel> articles;
    for (const ProjectArticleModel& a : m_articles.state())
        if (a.txtSysProductiv == QLatin1String("absenz") && a.txtSysWorktype == worktype)
            articles.append(a);
    // The span starts at the balance's own date, not necessarily on 1 January: a start on 1 July
    // 2024 gives a span to 1 July 2025.
    const QDateTime from = balance.value().perYearDate;
    setState(AsyncValue<QList<TimeOffRange>>::data(WorktimeService().getTimeOffRanges(
        from, AppDate::addYears(from, 1), articles, m_hours.state(), m_requiredHours.state())));
}

namespace {

// The key's date serves only to pick the year, so two dates in 2025 lead to the same balance
// holder. The kind is not part of the key; each provider below fixes it.
std::unique_ptr<TimeOffRanges> rangesOf(AppScope& scope, const TenantYearDate& key, TimeOffKind kind) {
    Watch<YearBalanceByYear> balance = scope.watch(
        yearBalanceByYearProvider, TenantYear{key.tenantId, AppDate::calendarDate(key.date).year()});
    return std::make_unique<TimeOffRanges>(std::move(balance), scope.read(hoursProvider, key.tenantId),
                                           scope.read(requiredHoursProvider, key.tenantId),
                                           scope.read(projectArticlesProvider, key.tenantId), kind);
}

} // namespace

const AbsenceRangesFamily absenceRangesProvider{
    QStringLiteral("absenceRangesProvider"),
    [](AppScope& scope, const TenantYearDate& key) { return rangesOf(scope, key, TimeOffKind::absence); }};

const HolidayRangesFamily holidayRangesProvider{
    QStringLiteral("holidayRangesProvider"),
    [](AppScope& scope, const TenantYearDate& key) { return rangesOf(scope, key, TimeOffKind::holiday); }};

} // namespace orv
