/*
 * Binds the shared year navigation to the absence and the holiday year holders and registers a
 * provider for each; the tenant id that keys the provider is handed on and selects the holder
 * whose year moves.
 */
#include "modules/worktime/services/year_actions.h"

#include <memory>

namespace orv {

AbsenceActions::AbsenceActions(AppScope& scope, int tenantId)
    : YearActions(scope, selectedAbsenceYearProvider, tenantId) {}

HolidayActions::HolidayActions(AppScope& scope, int tenantId)
    : YearActions(scope, selectedHolidayYearProvider, tenantId) {}

const Family<AbsenceActions, int> absenceActionsProvider{
    QStringLiteral("absenceActionsProvider"),
    [](AppScope& scope, const int& tenantId) { return std::make_unique<AbsenceActions>(scope, tenantId); }};

const Family<HolidayActions, int> holidayActionsProvider{
    QStringLiteral("holidayActionsProvider"),
    [](AppScope& scope, const int& tenantId) { return std::make_unique<HolidayActions>(scope, tenantId); }};

} // namespace orv
