#pragma once

#include "core/scope/app_scope.h"
#include "modules/worktime/state/navigation/selected_years.h"

namespace orv {

// The previous- and next-year commands of a year tab: each asks the tab's
// year holder at the moment of the call and does not wait for the move.
template <class Holder> class YearActions {
public:
    YearActions(AppScope& scope, const Family<Holder, int>& holder, int tenantId)
        : m_scope(scope), m_holder(holder), m_tenantId(tenantId) {}

    int tenantId() const { return m_tenantId; }

    void previousYear() const { m_scope.watch(m_holder, m_tenantId)->previousYear(); }
    void nextYear() const { m_scope.watch(m_holder, m_tenantId)->nextYear(); }

private:
    AppScope& m_scope;
    const Family<Holder, int>& m_holder;
    int m_tenantId;
};

// The absence tab's year navigation.
class AbsenceActions : public YearActions<SelectedAbsenceYear> {
public:
    AbsenceActions(AppScope& scope, int tenantId);
};

// The holiday tab's year navigation.
class HolidayActions : public YearActions<SelectedHolidayYear> {
public:
    HolidayActions(AppScope& scope, int tenantId);
};

// Watched only: made for a tab and dropped with it.
extern const Family<AbsenceActions, int> absenceActionsProvider;
extern const Family<HolidayActions, int> holidayActionsProvider;

} // namespace orv
