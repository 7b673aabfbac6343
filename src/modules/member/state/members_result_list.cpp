/*
 * Follows the node selected in a tenant's drawer down to a list of persons. The drawer state
 * becomes a key, the key selects a list notifier, and that notifier asks the repository for the
 * key's groups one after another, merges the answers and publishes one state.
 * MembersSelectedResultList joins these steps for its owner: it moves from list to list as the key
 * changes and reports through a single callback. MembersHasResults reduces the same chain to a yes
 * or no.
 */
#include "modules/member/state/members_result_list.h"

#include <memory>

#include <QPointer>
#include <QSet>

#include "core/errors/error_bus.h"
#include "core/l10n/app_locale.h"
#include "core/theme/device_type.h"
#include "features/search/models/result_person_model.h"
#include "modules/member/data/members_repository.h"
#include "modules/member/models/member_sorting.h"

namespace orv {

namespace {

ResultNodeType resultNodeTypeOf(MembersTreeNodeTypes type) {
    switch (type) {
    case MembersTreeNodeTypes::groupHeader:
        return ResultNodeType::groupHeader;
    case MembersTreeNodeTypes::groupFolder:
        return ResultNodeType::groupFolder;
    case MembersTreeNodeTypes::groupFolderRoot:
        break;
    }
    return ResultNodeType::groupFolderRoot;
}

// One load of a key's groups: the answers so far, asked one after another.
struct GroupRun {
    AppScope* scope = nullptr;
    ResultViewKey key;
    // Becomes null when the object is destroyed, which is how askNext() notices that nobody waits
    // any more.
    QPointer<QObject> context;
    Callback<Result<GenericResultViewState>> done;
    QList<QList<PersonSummaryModel>> answers;
    qsizetype next = 0;
};

// Asks for one group and is called again by its answer, so at most one request of a run is open.
// The pending callback holds the shared run and keeps it alive between answers. With the ids 4 and
// 9, the first call asks for 4, the second for 9, and the third finds next at 2 and publishes.
void askNext(std::shared_ptr<GroupRun> run) {
    // Ends the run without calling done and without asking for the groups that are left.
    if (!run->context)
        return;
    if (run->next >= run->key.ids.size()) {
        Callback<Result<GenericResultViewState>> done = std::move(run->done);
        done(Result<GenericResultViewState>::ok(MembersResultViewNotifier::stateOf(
            run->key, MembersResultViewNotifier::mergePersons(run->answers))));
        return;
    }
    // The index moves on before the request goes out, so an answer that arrives at once already
    // finds the next group.
    const int groupId = run->key.ids.at(run->next++);
    run->scope->read(membersRepositoryProvider)
        .queryStreamMembersByGroup(
            run->key.tenantId, groupId, run->context.data(),
            [run](RepoResult<QList<PersonSummaryModel>> answer) {
                if (answer.isSuccess()) {
                    // A success without data counts as a group without persons.
                    run->answers.append(answer.data().value_or(QList<PersonSummaryModel>()));
                } else if (answer.cause() != FailureCause::none) {
                    // No answer of the server: a list without the group's
                    // persons would pass for the whole one. The list fails
                    // with the cause and loads again once it may be gone.
                    Callback<Result<GenericResultViewState>> done = std::move(run->done);
                    done(Result<GenericResultViewState>::fail(answer.error()->toFailure()));
                    // Leaving here ends the run: the remaining groups are not asked, and the
                    // answers collected so far are not published.
                    return;
                } else if (answer.error()->code() != RepoErrorCode::notFound) {
                    // One message per failed group; the others still list.
                    AppScope& scope = *run->scope;
                    scope.read(errorBusProvider)
                        .show(scope.read(appLocalizationsProvider).l10n().membersListLoadFailed());
                }
                askNext(run);
            });
}

} // namespace

std::optional<ResultViewKey> membersKeyOf(int tenantId, const MembersDrawerState& drawer) {
    if (!drawer.selectedNodeId || !drawer.selectedNodeType)
        return std::nullopt;
    QList<int> ids;
    // A selection without group ids still gives a key; its list is then empty without a request.
    if (drawer.groupHeaderIds) {
        ids.reserve(drawer.groupHeaderIds->size());
        for (qint64 id : *drawer.groupHeaderIds)
            ids.append(int(id));
    }
    const int nodeId = int(*drawer.selectedNodeId);
    const ResultNodeType type = resultNodeTypeOf(*drawer.selectedNodeType);
    // The node's id goes in a second time only for a root folder: root 12 passes 12 and 12, any
    // other node 12 passes 12 and 0.
    return ResultViewKey::fromDrawer(std::move(ids), drawer.selectedTitle.value_or(QString()), nodeId, type,
                                     type == ResultNodeType::groupFolderRoot ? nodeId : 0, tenantId);
}

MembersSelectedGroupKey::MembersSelectedGroupKey(AppScope& scope, int tenantId)
    : Notifier(std::nullopt), m_tenantId(tenantId), m_drawer(scope.read(membersDrawerProvider, tenantId)) {
    // The drawer is kept for the scope's life, so it outlives this holder.
    connect(&m_drawer, &StateHolder::changed, this, &MembersSelectedGroupKey::follow);
    // The signal reports later changes only, so a selection that is already there has to be picked
    // up here.
    follow();
}

void MembersSelectedGroupKey::follow() {
    std::optional<ResultViewKey> next;
    if (m_drawer.state().hasValue())
        next = membersKeyOf(m_tenantId, m_drawer.state().value());
    // The order of the tests below matters: the optionals are dereferenced only once both are
    // known to hold a key. Two empty ones count as the same.
    const std::optional<ResultViewKey>& current = state();
    // Keys of one node are equal whatever their ids; a changed group set
    // of the same node is still news.
    const bool same =
        current.has_value() == next.has_value() &&
        (!next || (*current == *next && current->ids == next->ids && current->title == next->title));
    if (!same)
        setState(std::move(next));
}

const Family<MembersSelectedGroupKey, int> membersSelectedGroupKeyProvider{
    QStringLiteral("membersSelectedGroupKeyProvider"), [](AppScope& scope, const int& tenantId) {
        return std::make_unique<MembersSelectedGroupKey>(scope, tenantId);
    }};

MembersResultViewNotifier::MembersResultViewNotifier(const ResultViewKey& key, AppScope& scope)
    : BaseResultViewNotifier(key), m_scope(scope) {}

QList<PersonSummaryModel>
MembersResultViewNotifier::mergePersons(const QList<QList<PersonSummaryModel>>& groups) {
    // Repeated persons are counted too, so this is an upper bound that spares both containers from
    // growing.
    qsizetype total = 0;
    for (const QList<PersonSummaryModel>& group : groups)
        total += group.size();
    QList<PersonSummaryModel> persons;
    persons.reserve(total);
    QSet<int> seen;
    seen.reserve(total);
    for (const QList<PersonSummaryModel>& group : groups) {
        for (const PersonSummaryModel& person : group) {
            // Only the id decides. The groups (7, 3) and (3, 5) give 7, 3, 5 before sorting, with
            // person 3 as the first group described it.
            if (!seen.contains(person.id)) {
                seen.insert(person.id);
                persons.append(person);
            }
        }
    }
    MemberSorting::sortPersons(persons);
    return persons;
}

GenericResultViewState MembersResultViewNotifier::stateOf(const ResultViewKey& key,
                                                          const QList<PersonSummaryModel>& persons) {
    // An empty result also counts as loaded once, so a key without groups ends in the same kind of
    // state as one whose groups have no persons.
    GenericResultViewState state{.hasLoadedOnce = true,
                                 .headerTitle = key.title,
                                 .results = {},
                                 .resultNodeType = key.nodeType,
                                 .selectedItem = {},
                                 .activeNodeId = key.nodeId};
    state.results.reserve(persons.size());
    for (const PersonSummaryModel& person : persons)
        state.results.append(ResultPersonModel::fromModel(person));
    return state;
}

void MembersResultViewNotifier::buildForKey(const ResultViewKey& key, QObject* context,
                                            Callback<Result<GenericResultViewState>> done) {
    if (key.ids.isEmpty()) {
        // Here done runs before buildForKey() returns; a caller must not count on a later answer.
        done(Result<GenericResultViewState>::ok(stateOf(key, {})));
        return;
    }
    auto run = std::make_shared<GroupRun>();
    run->scope = &m_scope;
    run->key = key;
    run->context = context;
    run->done = std::move(done);
    run->answers.reserve(key.ids.size());
    askNext(std::move(run));
}

const Family<MembersResultViewNotifier, ResultViewKey> membersResultViewProvider{
    QStringLiteral("membersResultViewProvider"), [](AppScope& scope, const ResultViewKey& key) {
        return BaseResultViewNotifier::create<MembersResultViewNotifier>(key, scope);
    }};

// The layout is read once, so m_keepAlive stays as it was at construction. The closing call of
// keyChanged() runs the callback before the constructor returns; what the callback uses has to
// exist by then.
MembersSelectedResultList::MembersSelectedResultList(AppScope& scope, int tenantId, QObject* owner,
                                                     std::function<void()> changed)
    : m_scope(scope), m_owner(owner), m_changed(std::move(changed)),
      m_keepAlive(isDesktopLayout(scope.read(deviceTypeProvider))),
      m_key(scope.watch(membersSelectedGroupKeyProvider, tenantId)) {
    m_keyChanged = QObject::connect(m_key.get(), &StateHolder::changed, m_owner, [this] { keyChanged(); });
    keyChanged();
}

MembersSelectedResultList::~MembersSelectedResultList() {
    // The owner may outlive this follower (a view that changes tenants).
    QObject::disconnect(m_keyChanged);
    QObject::disconnect(m_listChanged);
}

void MembersSelectedResultList::keyChanged() {
    const std::optional<ResultViewKey>& key = m_key->state();
    // A key equal to that of the current list keeps the list and its connection, even if ids or
    // title differ; only the callback runs then.
    if (!key || !m_list || !(m_list->key() == *key)) {
        // The old list is disconnected before its watch is released, so nothing it emits while
        // going reaches the callback. m_list is cleared as well, since it may point at what the
        // watch held.
        QObject::disconnect(m_listChanged);
        m_watch.reset();
        m_list = nullptr;
        if (key) {
            // On the desktop a list stays for the scope's life once read.
            if (m_keepAlive) {
                m_list = &m_scope.read(membersResultViewProvider, *key);
            } else {
                m_watch = m_scope.watch(membersResultViewProvider, *key);
                m_list = m_watch.get();
            }
            m_listChanged = QObject::connect(m_list, &StateHolder::changed, m_owner, [this] { m_changed(); });
        }
    }
    m_changed();
}

// m_selected calls follow() from within its own constructor. That works because follow() needs
// only list(), whose pointer is set by then, and the base, which is built before m_selected. The
// initial false is thereby corrected at once if the list already has persons.
MembersHasResults::MembersHasResults(AppScope& scope, int tenantId)
    : Notifier(false), m_selected(scope, tenantId, this, [this] { follow(); }) {}

void MembersHasResults::follow() {
    const MembersResultViewNotifier* list = m_selected.list();
    // The order guards each step: no list, then a list without a value, and only then the persons
    // themselves.
    const bool has = list && list->state().hasValue() && !list->state().value().results.isEmpty();
    if (has != state())
        setState(has);
}

const Family<MembersHasResults, int> membersHasResultsProvider{
    QStringLiteral("membersHasResultsProvider"), [](AppScope& scope, const int& tenantId) {
        return std::make_unique<MembersHasResults>(scope, tenantId);
    }};

} // namespace orv
