#pragma once

namespace orv {

// The events tab's route: the calendar.
inline constexpr char kEventsPath[] = "/events";
inline constexpr char kEventsRoute[] = "events";
// The route of the pushed editor page: the appointment id as parameter, a
// new appointment's start and end as epoch milliseconds in the query.
inline constexpr const char* kAppointmentPageRoute = "appointment_input";
inline constexpr const char* kAppointmentPagePath = "/events/appointment/:id";

} // namespace orv
