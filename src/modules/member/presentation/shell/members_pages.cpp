/*
 * Registers the members tab's routes and shell views and decides what fills its main area: a
 * person's page, a request to choose a person, or a faint icon. MembersMainArea follows the active
 * tenant, that tenant's result flag and its search; a change in one of them ends in rebuild, which
 * asks membersMainShows and swaps page and placeholder. The registered factories hold the scope by
 * reference, so it must outlive them.
 */
#include "modules/member/presentation/shell/members_pages.h"

#include <algorithm>
#include <optional>

#include <QLabel>
#include <QVBoxLayout>

#include "core/navigation/module_registry.h"
#include "core/session/session_manager.h"
#include "core/shell/views/shell_views.h"
#include "core/theme/device_type.h"
#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "features/search/state/search_input_notifier.h"
#include "modules/member/member_routes.h"
#include "modules/member/presentation/common/member_page_texts.h"
#include "modules/member/presentation/main/members_main.h"
#include "modules/member/presentation/shell/members_command_bar_views.h"
#include "modules/member/presentation/shell/members_drawer.h"
#include "modules/member/presentation/shell/members_result_view.h"
#include "modules/member/presentation/shell/members_shell_texts.h"
#include "modules/member/state/members_drawer_notifier.h"
#include "modules/member/state/members_result_list.h"
#include "shared/layout/widgets/base_feature_shell_layout.h"
#include "shared/layout/widgets/empty_selection_placeholder.h"

namespace orv {

namespace {

// A whole decimal number: no sign, blanks or other bases.
std::optional<int> wholeNumber(const QString& text) {
    // toInt alone would take "+5" or " 5 ", so the characters are checked first. The test for
    // empty text is needed because all_of is true for an empty range.
    if (text.isEmpty() ||
        !std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    // Digits can still be too many for an int: "2147483648" makes toInt report failure and gives
    // no number, while "007" gives 7.
    return ok ? std::optional<int>(value) : std::nullopt;
}

QWidget* notice(QWidget* parent, const QString& name, std::function<QString(const AppLocalizations&)> text) {
    QLabel* label = MemberPageTexts::noticeLabel(parent, std::move(text));
    label->setObjectName(name);
    return label;
}

} // namespace

MembersMainShows membersMainShows(bool listHasResults, const std::optional<QList<ResultEntry>>& inlineResults,
                                  bool isResultsRoute) {
    // Search results, when there are any to go by, outrank the list: an empty set of hits means
    // nobody, even if listHasResults is true.
    const bool nobody = inlineResults ? inlineResults->isEmpty() : !listHasResults;
    if (nobody)
        return MembersMainShows::faintIcon;
    return isResultsRoute ? MembersMainShows::noPersonSelected : MembersMainShows::page;
}

// A null page marks the results route; such an area shows only placeholders.
MembersMainArea::MembersMainArea(AppScope& scope, QWidget* page, QWidget* parent)
    : QWidget(parent), m_scope(scope), m_tenant(scope.read(activeTenantIdProvider)), m_page(page),
      m_isResultsRoute(page == nullptr) {
    setObjectName(QStringLiteral("membersMainArea"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (m_page) {
        m_page->setParent(this);
        column->addWidget(m_page);
    }
    // The tenant holder lives in the scope, which outlives the area.
    connect(&m_tenant, &StateHolder::changed, this, &MembersMainArea::followTenant);
    bindUi(this, [this] { rebuild(); });
    // Connects to the tenant that is already active and ends in rebuild, so the area has its
    // content without waiting for a change.
    followTenant();
}

void MembersMainArea::followTenant() {
    // Let go before the new tenant is looked at, so that with no active tenant the old tenant's
    // flag cannot count any longer.
    m_hasResults.reset();
    // The search belongs to the scope and lives on, so its signal has to be cut here or the former
    // tenant's search would still cause rebuilds.
    if (m_search)
        m_search->disconnect(this);
    m_search = nullptr;
    if (const std::optional<int> tenantId = m_tenant.state()) {
        m_hasResults = m_scope.watch(membersHasResultsProvider, *tenantId);
        connect(m_hasResults.get(), &StateHolder::changed, this, &MembersMainArea::rebuild);
        // The search the tab's result list follows; kept for the scope's
        // life once read.
        m_search = &m_scope.read(inputSearchProvider, membersSearchKey(m_scope, *tenantId));
        connect(m_search, &StateHolder::changed, this, &MembersMainArea::rebuild);
    }
    // Called only after flag and search have both been switched, so the decision does not mix two
    // tenants.
    rebuild();
}

// Sets the page's visibility before the early return, so that is put right even when the outcome
// is the same as last time.
void MembersMainArea::rebuild() {
    // The same hits as the list beside it: a line being typed lists nobody yet.
    const MembersMainShows next = membersMainShows(m_hasResults && m_hasResults->state(),
                                                   committedPersonHits(m_search), m_isResultsRoute);
    // The page may have left for a frame without the area (a narrow window).
    if (m_page && m_page->parentWidget() == this)
        m_page->setVisible(next == MembersMainShows::page);
    const AppLocalizations& l10n = BuildContextX::l10n(this);
    // Texts are compared by address: another localizations object means the placeholder must be
    // made again in its language. The last test catches a placeholder that is due but not yet
    // made, as on a first call whose outcome equals the initial m_shows.
    if (next == m_shows && m_texts == &l10n && (m_placeholder != nullptr) == (next != MembersMainShows::page))
        return;
    m_shows = next;
    m_texts = &l10n;
    delete m_placeholder;
    m_placeholder = nullptr;
    if (next == MembersMainShows::page)
        return;
    // The faint icon stands alone, without title or message; only the request to choose a person
    // gets texts.
    EmptySelectionPlaceholder::Args args{.icon = MaterialIcons::person,
                                         .dimmed = next == MembersMainShows::faintIcon};
    if (next == MembersMainShows::noPersonSelected) {
        args.title = MembersShellTexts::noPersonSelected(l10n);
        args.message = MembersShellTexts::choosePerson(l10n);
    }
    m_placeholder = new EmptySelectionPlaceholder(std::move(args), this);
    layout()->addWidget(m_placeholder);
    m_placeholder->show();
}

QWidget* buildMemberDetailPage(AppScope& scope, const RouteMatch& match, QWidget* parent) {
    // Both ids come from the route as text, the tenant from the query and the person from the
    // path. One that is missing or unreadable leads to a notice, so MembersMain is built only with
    // two parsed numbers.
    const std::optional<int> tenantId = wholeNumber(match.query.value(QStringLiteral("tenantId")));
    if (!tenantId)
        return notice(parent, QStringLiteral("missingTenant"), &MembersShellTexts::missingTenant);
    const std::optional<int> personId = wholeNumber(match.params.value(QStringLiteral("id")));
    if (!personId)
        return notice(parent, QStringLiteral("unreadablePerson"), &MemberPageTexts::loadFailed);
    return new MembersMain(scope, *personId, *tenantId, match.query.value(QStringLiteral("name")), parent);
}

void addMemberRoutes(AppScope& scope) {
    ModuleRoutes& routes = scope.read(moduleRegistryProvider).module(AppTabId::members);
    // Below 900 px a person's page fills the window without drawer and list.
    routes.setShellRule(ModuleShellRule::wideOrOwnPath);
    // The device type is read each time the page is built, not at registration, so the choice fits
    // the layout of that moment.
    routes.add(membersResultPath(), QString::fromLatin1(kMembersResultRoute),
               [&scope](const RouteMatch&, QWidget* parent) -> QWidget* {
                   // Narrow layouts have no list beside the page: the list is the page.
                   if (!isDesktopLayout(scope.read(deviceTypeProvider)))
                       return new MembersResultView(scope, parent);
                   return new MembersMainArea(scope, nullptr, parent);
               });
    routes.add(memberDetailPath(), QString::fromLatin1(kMemberDetailRoute),
               [&scope](const RouteMatch& match, QWidget* parent) {
                   return buildMemberDetailPage(scope, match, parent);
               });
    // The cast keeps an area from being wrapped in a second one, which would show its own
    // placeholder around the first.
    routes.setDesktopFrame([&scope](QWidget* parent, const AppTabItem& tab, QWidget* child) -> QWidget* {
        // "/members" brings its area along; a person's page gets one.
        QWidget* area = qobject_cast<MembersMainArea*>(child) ? child : new MembersMainArea(scope, child);
        return BaseFeatureShellLayout::forTab(scope, tab, area, parent);
    });
    // The drawer's state is made when the tab is first shown; one that
    // failed loads again with the program's failed loads.
    routes.setOnActivated(
        [](AppScope& activeScope, int tenantId) { activeScope.read(membersDrawerProvider, tenantId); });
}

// Each entry stores a factory, so no widget is made here; a view comes into being when the shell
// calls the factory with a parent.
void addMemberShellViews(AppScope& scope) {
    ShellViews& views = scope.read(shellViewsProvider);
    views.setModuleView(
        AppTabId::members, ModuleViewRole::drawer,
        [&scope](const ModuleView&, QWidget* parent) { return new MembersDrawer(scope, parent); });
    views.setModuleView(
        AppTabId::members, ModuleViewRole::drawerCommandBar,
        [&scope](const ModuleView&, QWidget* parent) { return new MembersDrawerCommandBar(scope, parent); });
    views.setModuleView(
        AppTabId::members, ModuleViewRole::mainCommandBar,
        [&scope](const ModuleView&, QWidget* parent) { return new MembersMainCommandBar(scope, parent); });
    // The same view class is the whole page of the results route in narrow layouts, so a change to
    // it shows in both places.
    views.setModuleView(
        AppTabId::members, ModuleViewRole::resultView,
        [&scope](const ModuleView&, QWidget* parent) { return new MembersResultView(scope, parent); });
}

} // namespace orv
