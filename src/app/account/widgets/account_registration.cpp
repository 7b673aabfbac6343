#include "app/account/widgets/account_registration.h"

#include "app/account/widgets/account_tenant_menu.h"
#include "core/scope/app_scope.h"
#include "core/shell/shell_views.h"

namespace orv {

void registerAccountFeature(AppScope& scope) {
    scope.read(shellViewsProvider).setAccountMenu([&scope](const AccountMenuArgs& args, QWidget* parent) {
        return new AccountTenantMenu(scope, args, parent);
    });
}

} // namespace orv
