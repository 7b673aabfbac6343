#include "core/navigation/app_tab.h"

#include "core/l10n/app_localizations.h"
#include "core/permissions/module_keys.h"

namespace orv {

namespace {

// Glyphs of the Material icon font (its code point list).
namespace Glyph {
constexpr char16_t language = 0xe894; // globe, outlined
constexpr char16_t publicGlobe = 0xe80b;
constexpr char16_t peopleOutline = 0xe7fc;
constexpr char16_t people = 0xe7fb;
constexpr char16_t calendarToday = 0xe935;
constexpr char16_t event = 0xe878;
constexpr char16_t article = 0xef42;
constexpr char16_t description = 0xe873;
constexpr char16_t avTimer = 0xe01b;
constexpr char16_t timer = 0xe425;
constexpr char16_t vpnKey = 0xe0da;
constexpr char16_t key = 0xe73c;
} // namespace Glyph

ModuleView view(ModuleViewKind kind, QString storageKey = {}) {
    return ModuleView{kind, std::move(storageKey), true};
}

QList<AppTabItem> buildTable() {
    using K = ModuleViewKind;
    QList<AppTabItem> t;
    t.append({AppTabId::dashboard, QStringLiteral("/dashboard"), Glyph::language, Glyph::publicGlobe,
              ModuleKeys::dashboard, 0, std::nullopt, std::nullopt, std::nullopt, std::nullopt});
    t.append({AppTabId::members, QStringLiteral("/members"), Glyph::peopleOutline, Glyph::people,
              ModuleKeys::members, 1, view(K::membersDrawer, QStringLiteral("member_drawer_view")),
              view(K::membersDrawerCommandBar), view(K::membersMainCommandBar), view(K::membersResultView)});
    t.append({AppTabId::events, QStringLiteral("/events"), Glyph::calendarToday, Glyph::event,
              ModuleKeys::events, 2, view(K::eventsDrawer, QStringLiteral("event_drawer_view")),
              view(K::eventsDrawerCommandBar), view(K::eventsMainCommandBar), std::nullopt});
    t.append({AppTabId::documents, QStringLiteral("/documents"), Glyph::article, Glyph::description,
              ModuleKeys::documents, 3, view(K::documentDrawer, QStringLiteral("document_drawer_view")),
              view(K::documentDrawerCommandBar), view(K::documentsMainCommandBar),
              view(K::documentResultView)});
    t.append({AppTabId::worktime, QStringLiteral("/worktime"), Glyph::avTimer, Glyph::timer,
              ModuleKeys::worktime, 4, view(K::workTimeDrawer), std::nullopt, std::nullopt, std::nullopt});
    t.append({AppTabId::keyManagement, QStringLiteral("/key-management"), Glyph::vpnKey, Glyph::key,
              ModuleKeys::keyManagement, 5,
              view(K::keyManagementDrawer, QStringLiteral("key_management_drawer")),
              view(K::keyManagementDrawerCommandBar), view(K::keyManagementMainCommandBar),
              ModuleView{K::keyManagementResultView, {}, false}});
    return t;
}

} // namespace

QString moduleViewName(ModuleViewKind kind) {
    switch (kind) {
    case ModuleViewKind::membersDrawer:
        return QStringLiteral("MembersDrawer");
    case ModuleViewKind::membersDrawerCommandBar:
        return QStringLiteral("MembersDrawerCommandBar");
    case ModuleViewKind::membersMainCommandBar:
        return QStringLiteral("MembersMainCommandBar");
    case ModuleViewKind::membersResultView:
        return QStringLiteral("MembersResultView");
    case ModuleViewKind::eventsDrawer:
        return QStringLiteral("EventsDrawer");
    case ModuleViewKind::eventsDrawerCommandBar:
        return QStringLiteral("EventsDrawerCommandBar");
    case ModuleViewKind::eventsMainCommandBar:
        return QStringLiteral("EventsMainCommandBar");
    case ModuleViewKind::documentDrawer:
        return QStringLiteral("DocumentDrawer");
    case ModuleViewKind::documentDrawerCommandBar:
        return QStringLiteral("DocumentDrawerCommandBar");
    case ModuleViewKind::documentsMainCommandBar:
        return QStringLiteral("DocumentsMainCommandBar");
    case ModuleViewKind::documentResultView:
        return QStringLiteral("DocumentResultView");
    case ModuleViewKind::workTimeDrawer:
        return QStringLiteral("WorkTimeDrawer");
    case ModuleViewKind::keyManagementDrawer:
        return QStringLiteral("KeyManagementDrawer");
    case ModuleViewKind::keyManagementDrawerCommandBar:
        return QStringLiteral("KeyManagementDrawerCommandBar");
    case ModuleViewKind::keyManagementMainCommandBar:
        return QStringLiteral("KeyManagementMainCommandBar");
    case ModuleViewKind::keyManagementResultView:
        return QStringLiteral("KeyManagementResultView");
    }
    return {};
}

const QList<AppTabItem>& appTabs() {
    static const QList<AppTabItem> table = buildTable();
    return table;
}

const AppTabItem& tabById(AppTabId id) {
    // The table lists every id once, in enum order.
    return appTabs().at(int(id));
}

std::optional<AppTabItem> tabByBranchIndex(int branchIndex) {
    for (const AppTabItem& tab : appTabs()) {
        if (tab.branchIndex == branchIndex)
            return tab;
    }
    return std::nullopt;
}

std::optional<AppTabItem> getTabForAction(const QString& permissionKey) {
    for (const AppTabItem& tab : appTabs()) {
        if (tab.permissionKey == permissionKey)
            return tab;
    }
    return std::nullopt;
}

QString localizedTabLabel(const AppLocalizations& l10n, AppTabId id) {
    switch (id) {
    case AppTabId::dashboard:
        return l10n.pick(u"Dashboard", u"Dashboard", u"Tableau de bord", u"Dashboard");
    case AppTabId::members:
        return l10n.pick(u"Mitglieder", u"Members", u"Membres", u"Membri");
    case AppTabId::events:
        return l10n.pick(u"Events", u"Events", u"Événements", u"Eventi");
    case AppTabId::documents:
        return l10n.pick(u"Dokumente", u"Documents", u"Documents", u"Documenti");
    case AppTabId::worktime:
        return l10n.pick(u"Arbeitszeit", u"Worktime", u"Temps de travail", u"Orario di lavoro");
    case AppTabId::keyManagement:
        return l10n.pick(u"Schlüssel", u"Keys", u"Clés", u"Chiavi");
    }
    return {};
}

QList<AppTabItem> visibleTabs(const QStringList& enabledModuleKeys) {
    QList<AppTabItem> visible;
    for (const AppTabItem& tab : appTabs()) {
        if (tab.id == AppTabId::dashboard || enabledModuleKeys.contains(tab.permissionKey))
            visible.append(tab);
    }
    return visible;
}

} // namespace orv
