/*
 * Supplies the actions of the module's two command bars and keeps the main bar in step with
 * tenant, permission and selection. The drawer bar's actions are built complete with their label,
 * while the main bar's start without labels and get them from applyLabels. The main controller
 * listens to three sources: the active tenant, the permissions and that tenant's
 * canCreateDistributionProvider. Each of them ends in followCanCreate, which works out the state
 * of addKey afresh instead of tracking single changes.
 */
#include "modules/key_management/state/key_management_command_bars.h"

#include "core/l10n/app_locale.h"
#include "core/permissions/action_permissions_manager.h"
#include "core/permissions/module_keys.h"
#include "core/session/module_tenant.h"
#include "core/session/session_manager.h"
#include "modules/key_management/state/key_management_drawer_notifier.h"

namespace orv {

QString toString(KeyManagementCommandKey key) {
    switch (key) {
    case KeyManagementCommandKey::addKey:
        return QStringLiteral("KeyManagementCommandKey.addKey");
    case KeyManagementCommandKey::exportKeys:
        return QStringLiteral("KeyManagementCommandKey.exportKeys");
    // Leaves the switch for the shared return below, so the function has a result on every path.
    // Without a default label the compiler can warn when a new enumerator has no case.
    case KeyManagementCommandKey::settings:
        break;
    }
    return QStringLiteral("KeyManagementCommandKey.settings");
}

QList<SuperCommandbarAction> keyManagementDrawerCommandBarActions(const AppLocalizations& l10n) {
    return {{.key = KeyManagementCommandKey::addKey,
             .icon = QStringLiteral("add"),
             .label = l10n.pick(u"Neuer Schlüsselsatz", u"New key set", u"Nouveau jeu de clés",
                                u"Nuovo set di chiavi"),
             .order = 1,
             .isPrimary = true,
             .canCollapseToIcon = true}};
}

QList<SuperCommandbarAction> keyManagementMainCommandBarActions() {
    return {
        {.key = KeyManagementCommandKey::addKey,
         .icon = QStringLiteral("key_outlined"),
         .order = 100,
         .isPrimary = true},
        {.key = KeyManagementCommandKey::exportKeys,
         .icon = QStringLiteral("table_view_outlined"),
         .order = 200,
         .canCollapseToIcon = true},
        {.key = KeyManagementCommandKey::settings,
         .icon = QStringLiteral("settings_outlined"),
         .alignment = CommandBarSectionAlignment::right,
         .showTextOnCommandbar = false,
         .order = 900},
    };
}

KeyManagementDrawerCommandBarHolder::KeyManagementDrawerCommandBarHolder(AppLocalizationsHolder& l10n)
    : TypedCommandBarControllerHolder(l10n) {
    // A virtual call from the base constructor would not reach this class's create(), so the first
    // build is started here.
    rebuild();
}

SuperCommandBarControllerBase* KeyManagementDrawerCommandBarHolder::create() {
    // Created without a parent; the caller of create() has to take it over.
    auto* controller = new KeyManagementCommandBarController();
    controller->setActions(keyManagementDrawerCommandBarActions(l10n()));
    return controller;
}

KeyManagementMainCommandBarController::KeyManagementMainCommandBarController(AppScope& scope)
    : m_scope(scope), m_tenant(scope.read(moduleTenantProvider, ModuleKeys::keyManagement)) {
    // The actions come first, because bindTenant ends by setting the enabled state of addKey,
    // which has to exist by then.
    setActions(keyManagementMainCommandBarActions());
    bindTenant();
    connect(&m_tenant, &StateHolder::changed, this, [this] { bindTenant(); });
    connect(&scope.read(actionPermissionsManagerProvider), &StateHolder::changed, this,
            [this] { followCanCreate(); });
}

void KeyManagementMainCommandBarController::bindTenant() {
    rebindTenantWatch(m_canCreate, m_scope, canCreateDistributionProvider, m_tenant.state(), this,
                      [this] { followCanCreate(); });
    // The watch reports later changes only. Without this call addKey would keep the previous
    // tenant's state until something changed in the new one.
    followCanCreate();
}

void KeyManagementMainCommandBarController::followCanCreate() {
    if (isDisposed())
        return;
    // A new distribution is a change: it needs write permission too.
    const std::optional<int> tenant = m_tenant.state();
    // Without a tenant this is false and the permissions are not asked. Level 1 leaves addKey
    // disabled, level 2 allows it.
    const bool mayWrite =
        tenant &&
        m_scope.read(actionPermissionsManagerProvider).checkPermission(ModuleKeys::keyManagement, *tenant) >=
            2;
    // m_canCreate is empty while there is no tenant, so it is tested before its state is read.
    setActionEnabled(KeyManagementCommandKey::addKey, mayWrite && m_canCreate && m_canCreate->state());
}

void KeyManagementMainCommandBarController::applyLabels(const AppLocalizations& l10n, bool keySelected) {
    using K = KeyManagementCommandKey;
    const std::pair<K, QString> wanted[] = {
        {K::addKey, l10n.pick(u"Neue Ausgabe", u"New distribution", u"Nouvelle remise", u"Nuova consegna")},
        {K::exportKeys, keySelected ? l10n.pick(u"Ausgabe exportieren", u"Export distribution",
                                                u"Exporter la remise", u"Esporta consegna")
                                    : l10n.pick(u"Schlüssel exportieren", u"Export keys",
                                                u"Exporter les clés", u"Esporta chiavi")},
        {K::settings, l10n.pick(u"Einstellungen", u"Settings", u"Paramètres", u"Impostazioni")},
    };
    bool replaced = false;
    for (const auto& [key, label] : wanted) {
        // This is a copy of the action, so a new label takes effect only through replaceAction.
        const std::optional<SuperCommandbarAction> action = getActionByKey(key);
        if (action && action->label != label) {
            replaceAction(action->copyWith({.label = label}));
            replaced = true;
        }
    }
    // One layout request covers up to three new labels; a call with unchanged language and
    // selection asks for none.
    if (replaced)
        requestLayout();
}

const Provider<KeyManagementDrawerCommandBarHolder> keyManagementDrawerCommandBarControllerProvider{
    QStringLiteral("keyManagementDrawerCommandBarControllerProvider"), [](AppScope& scope) {
        return std::make_unique<KeyManagementDrawerCommandBarHolder>(scope.read(appLocalizationsProvider));
    }};

const Provider<KeyManagementMainCommandBarController> keyManagementMainCommandBarControllerProvider{
    QStringLiteral("keyManagementMainCommandBarControllerProvider"),
    [](AppScope& scope) { return std::make_unique<KeyManagementMainCommandBarController>(scope); }};

} // namespace orv
