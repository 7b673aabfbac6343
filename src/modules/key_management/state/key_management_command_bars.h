#pragma once

#include <functional>
#include <optional>

#include <QString>

#include "core/scope/app_scope.h"
#include "core/scope/provider.h"
#include "shared/controls/command_bar/command_bar_controller_holder.h"
#include "shared/controls/command_bar/super_command_bar_controller.h"

namespace orv {

class AppLocalizations;
class AppLocalizationsHolder;
class ModuleTenantNotifier;
class CanCreateDistributionNotifier;

// The commands of the module's two bars. On the drawer bar addKey is a new
// key set; on the main bar a new distribution of the selected set.
enum class KeyManagementCommandKey { addKey, exportKeys, settings };

QString toString(KeyManagementCommandKey key);

// Moves watch to the holder of another tenant (none: empty), so that
// receiver hears onChange for that tenant's changes alone.
template <class T>
void rebindTenantWatch(Watch<T>& watch, AppScope& scope, const Family<T, int>& family,
                       std::optional<int> tenant, QObject* receiver, std::function<void()> onChange) {
    if (watch)
        QObject::disconnect(watch.get(), nullptr, receiver, nullptr);
    watch.reset();
    if (tenant) {
        watch = scope.watch(family, *tenant);
        QObject::connect(watch.get(), &StateHolder::changed, receiver, std::move(onChange));
    }
}

using KeyManagementCommandBarController = SuperCommandBarController<KeyManagementCommandKey>;

// The drawer bar's single action in the given language.
QList<SuperCommandbarAction> keyManagementDrawerCommandBarActions(const AppLocalizations& l10n);
// The main bar's actions; their labels are set by the bar as it shows.
QList<SuperCommandbarAction> keyManagementMainCommandBarActions();

// The drawer bar's controller, made anew whenever the language changes
// (the old one is disposed); changed() follows every replacement, so that
// the bar and the drawer's handler move to the new one.
class KeyManagementDrawerCommandBarHolder
    : public TypedCommandBarControllerHolder<KeyManagementCommandBarController> {
public:
    explicit KeyManagementDrawerCommandBarHolder(AppLocalizationsHolder& l10n);

private:
    SuperCommandBarControllerBase* create() override;
};

// The main bar's controller, kept for the scope. Its "Neue Ausgabe" is
// enabled while the user may write and the active tenant has a selected
// key set, and follows the tenant when the user switches to another one.
class KeyManagementMainCommandBarController : public KeyManagementCommandBarController {
public:
    explicit KeyManagementMainCommandBarController(AppScope& scope);

    // Sets the labels of the language and the selection; lays the bar out
    // again once when one of them changed.
    void applyLabels(const AppLocalizations& l10n, bool keySelected);

private:
    void bindTenant();
    void followCanCreate();

    AppScope& m_scope;
    ModuleTenantNotifier& m_tenant;
    Watch<CanCreateDistributionNotifier> m_canCreate;
};

extern const Provider<KeyManagementDrawerCommandBarHolder> keyManagementDrawerCommandBarControllerProvider;
extern const Provider<KeyManagementMainCommandBarController> keyManagementMainCommandBarControllerProvider;

} // namespace orv
