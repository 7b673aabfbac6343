/*
 * Holds the fixed table of module tabs and answers lookups on it by id, branch index and
 * permission key. The table is built on the first call of appTabs and shared from then on, and the
 * other lookups read it through that function. Row order carries meaning: a row's position must
 * equal its id's enum value, and it also becomes the tab's router branch. Labels are kept out of
 * the table and picked by language on request, so the shared rows do not depend on the current
 * language.
 */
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

// The closing true is navigateOnSelect, so each view starts out navigating and a row that differs
// has to change it afterwards. Without a storage key the view keeps no state across rebuilds.
ModuleView view(AppTabId tab, ModuleViewRole role, QString name, QString storageKey = {}) {
    return ModuleView{tab, role, std::move(name), std::move(storageKey), true};
}

QList<AppTabItem> buildTable() {
    using Id = AppTabId;
    using R = ModuleViewRole;
    // Rows are filled by position: after the permission key come drawer, drawer command bar, main
    // command bar and result view, with nullopt for a place the tab lacks. Swapping two views
    // would still compile, as all four have the same type. branchIndex is left out here and set by
    // the loop below.
    QList<AppTabItem> t;
    t.append({Id::dashboard, QStringLiteral("/dashboard"), Glyph::language, Glyph::publicGlobe,
              ModuleKeys::dashboard, std::nullopt, std::nullopt, std::nullopt, std::nullopt});
    t.append(
        {Id::members, QStringLiteral("/members"), Glyph::peopleOutline, Glyph::people, ModuleKeys::members,
         view(Id::members, R::drawer, QStringLiteral("MembersDrawer"), QStringLiteral("member_drawer_view")),
         view(Id::members, R::drawerCommandBar, QStringLiteral("MembersDrawerCommandBar")),
         view(Id::members, R::mainCommandBar, QStringLiteral("MembersMainCommandBar")),
         view(Id::members, R::resultView, QStringLiteral("MembersResultView"))});
    t.append(
        {Id::events, QStringLiteral("/events"), Glyph::calendarToday, Glyph::event, ModuleKeys::events,
         view(Id::events, R::drawer, QStringLiteral("EventsDrawer"), QStringLiteral("event_drawer_view")),
         view(Id::events, R::drawerCommandBar, QStringLiteral("EventsDrawerCommandBar")),
         view(Id::events, R::mainCommandBar, QStringLiteral("EventsMainCommandBar")), std::nullopt});
    t.append({Id::documents, QStringLiteral("/documents"), Glyph::article, Glyph::description,
              ModuleKeys::documents,
              view(Id::documents, R::drawer, QStringLiteral("DocumentDrawer"),
                   QStringLiteral("document_drawer_view")),
              view(Id::documents, R::drawerCommandBar, QStringLiteral("DocumentDrawerCommandBar")),
              view(Id::documents, R::mainCommandBar, QStringLiteral("DocumentsMainCommandBar")),
              view(Id::documents, R::resultView, QStringLiteral("DocumentResultView"))});
    t.append({Id::worktime, QStringLiteral("/worktime"), Glyph::avTimer, Glyph::timer, ModuleKeys::worktime,
              view(Id::worktime, R::drawer, QStringLiteral("WorkTimeDrawer")), std::nullopt, std::nullopt,
              std::nullopt});
    // Built apart from its row because it is the one view whose navigateOnSelect is turned off:
    // choosing a key does not open a page.
    ModuleView keyResults = view(Id::keyManagement, R::resultView, QStringLiteral("KeyManagementResultView"));
    keyResults.navigateOnSelect = false;
    t.append({Id::keyManagement, QStringLiteral("/key-management"), Glyph::vpnKey, Glyph::key,
              ModuleKeys::keyManagement,
              view(Id::keyManagement, R::drawer, QStringLiteral("KeyManagementDrawer"),
                   QStringLiteral("key_management_drawer")),
              view(Id::keyManagement, R::drawerCommandBar, QStringLiteral("KeyManagementDrawerCommandBar")),
              view(Id::keyManagement, R::mainCommandBar, QStringLiteral("KeyManagementMainCommandBar")),
              keyResults});
    for (qsizetype i = 0; i < t.size(); ++i) {
        // tabById reads a row by its id's place.
        Q_ASSERT(t[i].id == AppTabId(i));
        // The branch comes from the position, never from the row itself: documents is the fourth
        // row and gets branch 3.
        t[i].branchIndex = int(i);
    }
    // The search branch directly follows the last tab. With six tabs on branches 0 to 5 it is 6,
    // so a tab added to the enum without a row here, or the reverse, stops a debug build.
    Q_ASSERT(t.size() == kSearchBranchIndex);
    return t;
}

} // namespace

// The static is initialised once, on the first call, and lives until the program ends, so
// references to its rows can be kept.
const QList<AppTabItem>& appTabs() {
    static const QList<AppTabItem> table = buildTable();
    return table;
}

const AppTabItem& tabById(AppTabId id) {
    // The table lists every id once, in enum order.
    return appTabs().at(int(id));
}

// Compares the stored index instead of using it as a position, so a negative or too large value,
// like the search branch 6, simply finds nothing.
std::optional<AppTabItem> tabByBranchIndex(int branchIndex) {
    for (const AppTabItem& tab : appTabs()) {
        if (tab.branchIndex == branchIndex)
            return tab;
    }
    return std::nullopt;
}

// The match is exact and case-sensitive; an unknown key gives none.
std::optional<AppTabItem> getTabForAction(const QString& permissionKey) {
    for (const AppTabItem& tab : appTabs()) {
        if (tab.permissionKey == permissionKey)
            return tab;
    }
    return std::nullopt;
}

QString localizedTabLabel(const AppLocalizations& l10n, AppTabId id) {
    // There is no default case, so compilers that check enum switches can warn when a new tab has
    // no label.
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
    // Reached only by a value outside the enum, which gets a null string.
    return {};
}

// Walks the table rather than the keys, so the result keeps tab order whatever order the keys come
// in, and duplicate or unknown keys add nothing. An empty list leaves just the dashboard.
QList<AppTabItem> visibleTabs(const QStringList& enabledModuleKeys) {
    QList<AppTabItem> visible;
    for (const AppTabItem& tab : appTabs()) {
        if (tab.id == AppTabId::dashboard || enabledModuleKeys.contains(tab.permissionKey))
            visible.append(tab);
    }
    return visible;
}

} // namespace orv
