#include "modules/member/presentation/shell/members_result_view.h"

#include <QLabel>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "core/components/widgets/load_state_view.h"
#include "core/l10n/app_localizations.h"
#include "core/navigation/route_links.h"
#include "core/session/session_manager.h"
#include "core/theme/device_type.h"
#include "core/theme/ui/build_context.h"
#include "features/search/models/result_person_model.h"
#include "features/search/presentation/search_result/inside_result_view.h"
#include "features/search/services/search_family_key.h"
#include "features/search/state/search_input_notifier.h"
#include "modules/member/member_routes.h"
#include "modules/member/presentation/common/member_page_texts.h"
#include "modules/member/presentation/shell/members_shell_texts.h"
#include "modules/member/state/members_result_list.h"

namespace orv {

namespace {

// The location of a person's page, the name encoded.
QString personLocation(const QString& id, const QString& tenantId, const QString& name) {
    return membersResultPath() + QLatin1Char('/') + id + QStringLiteral("?tenantId=") + tenantId +
           QStringLiteral("&name=") + QString::fromLatin1(QUrl::toPercentEncoding(name));
}

} // namespace

std::optional<QList<ResultEntry>> committedPersonHits(const SearchInputNotifier* search) {
    if (!search || !search->state().hasValue())
        return std::nullopt;
    const SearchInputState& state = search->state().value();
    if (!state.hasCommittedSearch() || state.selectedCategory() != SearchCategory::persons)
        return std::nullopt;
    return state.inlineResults();
}

MembersResultView::MembersResultView(AppScope& scope, QWidget* parent)
    : QWidget(parent), m_scope(scope), m_tenant(scope.read(activeTenantIdProvider)),
      m_followsLocation(isDesktopLayout(scope.read(deviceTypeProvider))),
      m_load(new LoadStateView(
          scope,
          [this](const AppLocalizations& l10n) {
              return m_searchFailed ? MembersShellTexts::searchFailed(l10n) : l10n.membersListLoadFailed();
          },
          this)),
      m_selectGroup(MemberPageTexts::noticeLabel(m_load, &MembersShellTexts::selectGroup)) {
    setObjectName(QStringLiteral("membersResultView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_load);
    m_load->addPage(m_selectGroup);
    // The tenant holder lives in the scope, which outlives the view.
    connect(&m_tenant, &StateHolder::changed, this, &MembersResultView::followTenant);
    followTenant();
}

MembersResultView::~MembersResultView() = default;

void MembersResultView::followTenant() {
    m_selected.reset();
    m_seen.reset();
    if (const std::optional<int> tenantId = m_tenant.state())
        m_selected =
            std::make_unique<MembersSelectedResultList>(m_scope, *tenantId, this, [this] { showState(); });
    followSearch();
}

void MembersResultView::followSearch() {
    if (m_search)
        m_search->disconnect(this);
    m_search = nullptr;
    if (const std::optional<int> tenantId = m_tenant.state()) {
        // This view is the page of "/members" wherever searches are kept
        // per location.
        const SearchInputKey key{
            SearchFamilyKey::fromContext(membersResultPath(), m_scope.read(deviceTypeProvider)), *tenantId};
        // The search state is kept for the scope's life once read.
        m_search = &m_scope.read(inputSearchProvider, key);
        connect(m_search, &StateHolder::changed, this, &MembersResultView::showState);
    }
    showState();
}

MembersResultView::Showing MembersResultView::showing() const {
    switch (m_load->showing()) {
    case LoadStateView::Showing::progress:
        break;
    case LoadStateView::Showing::failure:
        return Showing::failure;
    case LoadStateView::Showing::page:
        return m_load->currentPage() == m_selectGroup ? Showing::selectGroup : Showing::list;
    }
    return Showing::waiting;
}

void MembersResultView::showState() {
    MembersResultViewNotifier* list = m_selected ? m_selected->list() : nullptr;
    if (list != m_shownList) {
        // The list on show was another node's or tenant's.
        m_shownList = list;
        m_load->showProgress();
    }
    if (!m_selected)
        return m_load->showProgress();
    if (!list)
        return m_load->showPage(m_selectGroup);
    m_searchFailed = false;
    const GenericResultViewState* value = m_load->settle(list->state());
    if (!value)
        return;

    const std::optional<QList<ResultEntry>> hits = committedPersonHits(m_search);
    // A failed search says why and offers to search again, as a failed
    // list does.
    if (hits && m_search->state().value().inlineHitsPhase() == SearchHitsPhase::failed) {
        m_searchFailed = true;
        // In place of the list: the hits it would show are not those.
        m_load->showProgress();
        m_load->showFailure(*m_search->state().value().searchFailure());
        return;
    }
    InsideResultView::Params params{
        .state = *value,
        .isSearchMode = hits.has_value(),
        .searchResults = hits.value_or(QList<ResultEntry>()),
        // The hits exist only while the search state holds a value.
        .searchPhase = hits ? m_search->state().value().inlineHitsPhase() : SearchHitsPhase::answered,
        .draggable = !hits.has_value(),
        .onTap =
            [this, list = QPointer<MembersResultViewNotifier>(list)](const ResultEntry& entry) {
                if (list)
                    list->setSelectedItem(entry);
                // On the desktop also when the row was selected already:
                // the page on screen may be another person's, opened from
                // the search.
                if (m_followsLocation)
                    followLater();
                else
                    openPerson(entry);
            },
        .selectedItem = value->selectedItem};
    if (!m_view)
        m_view = new InsideResultView(std::move(params), m_load);
    else
        m_view->setParams(std::move(params));
    m_load->showPage(m_view);
    if (!m_followsLocation)
        return;
    // The location follows changes of the node or the selected person only.
    // Not the first state seen, nor a new search or a reload: a person's
    // page opened from elsewhere (the search) stays on screen.
    const SeenSelection seen{list->key().tenantId, value->activeNodeId,
                             value->selectedItem ? value->selectedItem->key() : QString()};
    const bool changed = m_seen && *m_seen != seen;
    m_seen = seen;
    if (changed)
        followLater();
}

void MembersResultView::followLater() {
    if (m_followQueued)
        return;
    m_followQueued = true;
    // After the frame: the list is on screen before the page changes.
    QTimer::singleShot(0, this, [this] {
        m_followQueued = false;
        followSelection();
    });
}

void MembersResultView::openPerson(const ResultEntry& entry) {
    Navigator* navigator = navigatorOf(m_scope);
    const std::optional<int> tenantId = m_tenant.state();
    const auto* person = dynamic_cast<const ResultPersonModel*>(entry.get());
    if (!navigator || !tenantId || !person)
        return;
    navigator->push(
        personLocation(QString::number(person->model().id), QString::number(*tenantId), person->name()), this,
        [](QVariant) {}, QVariant::fromValue(person->model()));
}

void MembersResultView::followSelection() {
    Navigator* navigator = navigatorOf(m_scope);
    MembersResultViewNotifier* list = m_selected ? m_selected->list() : nullptr;
    if (!navigator || !list || !list->state().hasValue())
        return;
    const std::optional<RouteMatch>& current = navigator->current();
    if (!current || !current->path.startsWith(membersResultPath()))
        return;
    const ResultEntry& selected = list->state().value().selectedItem;
    const auto* person = dynamic_cast<const ResultPersonModel*>(selected.get());
    const QString tenantId = QString::number(list->key().tenantId);
    if (!person) {
        if (current->route.name != QLatin1String(kMembersResultRoute))
            navigator->go(membersResultPath());
        return;
    }
    const QString id = QString::number(person->model().id);
    if (current->route.name == QLatin1String(kMemberDetailRoute) &&
        current->params.value(QStringLiteral("id")) == id &&
        current->query.value(QStringLiteral("tenantId")) == tenantId)
        return;
    navigator->go(personLocation(id, tenantId, person->name()));
}

} // namespace orv
