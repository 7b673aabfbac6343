#pragma once

#include <functional>

#include <QRect>
#include <QSize>

#include "core/scope/app_scope.h"
#include "modules/event/presentation/appointment_input/sections/appointment_input_content.h"

class QWidget;

namespace orv {

class AppDialog;

// Where the editor dialog stands in a window of the given size: 16 from
// the sides of a narrow window, else 15 % of its width; 10 % of its height
// above and below; 320 to 900 wide, 200 high up to 85 % of the window.
QRect appointmentDialogGeometry(QSize window);

// Opens the appointment editor in a dialog over context's window and
// returns it; closed runs once it was closed, whichever way (a click beside
// it, its close button, a save or a delete).
AppDialog* showAppointmentDialog(QWidget* context, AppScope& scope, AppointmentEditorArgs args,
                                 AppointmentEditorIdentity identity, std::function<void()> closed = {});
// The same for the signed-in user's active tenant.
AppDialog* showAppointmentDialog(QWidget* context, AppScope& scope, AppointmentEditorArgs args,
                                 std::function<void()> closed = {});

} // namespace orv
