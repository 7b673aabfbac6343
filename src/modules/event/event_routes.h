#pragma once

#include <QString>

#include "core/navigation/app_tab.h"

namespace orv {

// The events tab's route: the calendar at the tab's own path.
inline QString eventsPath() {
    return tabById(AppTabId::events).path;
}
inline constexpr char kEventsRoute[] = "events";
// The route of the pushed editor page: the appointment id as parameter, a
// new appointment's start and end as epoch milliseconds in the query.
inline constexpr const char* kAppointmentPageRoute = "appointment_input";
inline QString appointmentPagePath() {
    return eventsPath() + QStringLiteral("/appointment/:id");
}

} // namespace orv
