/*
 * Hands the shell two factories, one for the account menu and one for the mobile top bar button.
 * Both capture the scope by reference, so it must still exist when the shell calls them.
 */
#include "app/account/widgets/account_registration.h"

#include "app/account/widgets/account_tenant_menu.h"
#include "app/account/widgets/mobile_account_button.h"
#include "core/scope/app_scope.h"
#include "core/shell/views/shell_views.h"

namespace orv {

void registerAccountFeature(AppScope& scope) {
    ShellViews& views = scope.read(shellViewsProvider);
    views.setAccountMenu([&scope](const AccountMenuArgs& args, QWidget* parent) {
        return new AccountTenantMenu(scope, args, parent);
    });
    views.setTopBarButton(ShellViews::TopBarButton::mobileAccount,
                          [&scope](QWidget* parent) { return new MobileAccountButton(scope, parent); });
}

} // namespace orv
