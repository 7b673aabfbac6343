/*
 * Connects search to the shell by adding its routes, installing factories for the search panel and
 * the mobile search button, and handling opened tabs. The stored lambdas hold scope by reference,
 * so scope must outlive every call the shell makes to them.
 */
#include "features/search/search_registration.h"

#include <QPointer>

#include "core/navigation/shell_hooks.h"
#include "core/scope/app_scope.h"
#include "core/shell/views/shell_views.h"
#include "features/search/models/search_category.h"
#include "features/search/presentation/mobile_search/mobile_search_button.h"
#include "features/search/presentation/search_input/search_panel_overlay.h"
#include "features/search/presentation/search_result/search_shell.h"
#include "features/search/state/search_input_notifier.h"

namespace orv {

void registerSearchFeature(AppScope& scope) {
    addSearchRoutes(scope);
    ShellViews& views = scope.read(shellViewsProvider);
    views.setSearchPanel([&scope](const SearchPanelArgs& args, QWidget* parent) {
        return new SearchPanelOverlay(scope, args.tenantId, args.onPanelClosed, parent);
    });
    views.setTopBarButton(ShellViews::TopBarButton::mobileSearch,
                          [&scope](QWidget* parent) { return new MobileSearchButton(scope, parent); });
    ShellHooks& hooks = scope.read(shellHooksProvider);
    // Assigning replaces a handler set earlier. The default SearchFamilyKey is the desktop key,
    // which compares equal whatever its location.
    hooks.tabOpened = [&scope](int tenantId, const QString& permissionKey, QObject* context,
                               Callback<Unit> done) {
        // The tab switch always speaks for the desktop search of the tenant.
        SearchInputNotifier& search =
            scope.read(inputSearchProvider, SearchInputKey{SearchFamilyKey{}, tenantId});
        // done is passed on as the completion callback of setCategory, not called directly here.
        search.setCategory(searchCategoryOfModule(permissionKey),
                           [guard = QPointer<QObject>(context), done = std::move(done)] {
                               // context may be destroyed before the callback runs; the QPointer
                               // is then null and done is skipped. A null context has the same
                               // effect.
                               if (guard)
                                   done(Unit{});
                           });
    };
}

} // namespace orv
