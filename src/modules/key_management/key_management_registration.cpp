#include "modules/key_management/key_management_registration.h"

#include "modules/key_management/providers/infra/ui/key_export_platform.h"

namespace orv {

// The save dialog and the file opener of the exports; the module's screens
// are not registered yet, so its tab shows placeholders.
void registerKeyManagementModule(AppScope& scope) {
    installKeyExportPlatform(scope);
}

} // namespace orv
