/*
 * Wires the key management tab into a scope: the export platform goes in first, then the routes,
 * then one widget factory for each of four view roles in the shell's view registry. No widget is
 * made during registration. Each factory builds a new one when it is called and hands it the
 * parent that came with the call.
 */
#include "modules/key_management/key_management_registration.h"

#include "core/scope/app_scope.h"
#include "core/shell/views/shell_views.h"
#include "modules/key_management/presentation/export/key_export_platform.h"
#include "modules/key_management/presentation/routes/key_management_route_pages.h"
#include "modules/key_management/presentation/shell/key_management_result_view.h"
#include "modules/key_management/presentation/widgets/key_management_command_bars.h"
#include "modules/key_management/presentation/widgets/key_management_drawer.h"

namespace orv {

void registerKeyManagementModule(AppScope& scope) {
    installKeyExportPlatform(scope);
    keyManagementRoutes(scope);
    // The factories stored here capture the scope by reference, so the scope must outlive every
    // call made to them.
    ShellViews& views = scope.read(shellViewsProvider);
    views.setModuleView(
        AppTabId::keyManagement, ModuleViewRole::drawer,
        [&scope](const ModuleView&, QWidget* parent) { return new KeyManagementDrawer(scope, parent); });
    views.setModuleView(AppTabId::keyManagement, ModuleViewRole::drawerCommandBar,
                        [&scope](const ModuleView&, QWidget* parent) {
                            return new KeyManagementDrawerCommandBar(scope, parent);
                        });
    // The two command bars have roles of their own: this one serves the main area, the one above
    // the drawer.
    views.setModuleView(AppTabId::keyManagement, ModuleViewRole::mainCommandBar,
                        [&scope](const ModuleView&, QWidget* parent) {
                            return new KeyManagementMainCommandBar(scope, parent);
                        });
    // The desktop workspace: a click on a card selects it, no navigation.
    views.setModuleView(
        AppTabId::keyManagement, ModuleViewRole::resultView,
        [&scope](const ModuleView&, QWidget* parent) { return new KeyManagementResultView(scope, parent); });
}

} // namespace orv
