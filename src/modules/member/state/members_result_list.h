#pragma once

#include <functional>
#include <optional>

#include <QList>

#include "core/scope/app_scope.h"
#include "core/scope/provider.h"
#include "features/search/models/person_summary_model.h"
#include "features/search/state/base_result_view_notifier.h"
#include "features/search/state/result_view_key.h"
#include "modules/member/state/members_drawer_notifier.h"

namespace orv {

// The result-list key of a drawer state's selection; none without a
// selected node.
std::optional<ResultViewKey> membersKeyOf(int tenantId, const MembersDrawerState& drawer);

// The key of the node selected in a tenant's drawer: none while the drawer
// has no settled value (it loads, reloads or failed) or nothing is selected.
class MembersSelectedGroupKey : public Notifier<std::optional<ResultViewKey>> {
public:
    MembersSelectedGroupKey(AppScope& scope, int tenantId);

private:
    void follow();

    int m_tenantId;
    MembersDrawerNotifier& m_drawer;
};

// By tenant id. Watch it: it goes after its last watcher.
extern const Family<MembersSelectedGroupKey, int> membersSelectedGroupKeyProvider;

// The persons of a drawer node's groups, asked group after group: a group
// the server does not know (DATA_NOT_FOUND) adds nothing, any other error of
// the server shows one message for that group on the error bus and the other
// groups still list; a group that brought no answer (FailureCause) fails the
// list with its cause. A person in several groups is listed once, where first met;
// the list is sorted by last name, first name, then id. A key without
// groups is an empty list at once, without a request.
class MembersResultViewNotifier : public BaseResultViewNotifier {
public:
    MembersResultViewNotifier(const ResultViewKey& key, AppScope& scope);

    // The persons of the groups' answers in the list's order: each once,
    // at its first occurrence, then sorted.
    static QList<PersonSummaryModel> mergePersons(const QList<QList<PersonSummaryModel>>& groups);
    // The published state of a key and its merged persons.
    static GenericResultViewState stateOf(const ResultViewKey& key, const QList<PersonSummaryModel>& persons);

protected:
    void buildForKey(const ResultViewKey& key, QObject* context,
                     Callback<Result<GenericResultViewState>> done) override;

private:
    AppScope& m_scope;
};

// By key. The result pane reads it plainly on the desktop, so a group's list
// stays while the user looks at other groups; elsewhere it is watched.
extern const Family<MembersResultViewNotifier, ResultViewKey> membersResultViewProvider;

// A tenant's selected drawer node and its result list, followed as the
// selection moves: changed runs after every change of the key or its list.
class MembersSelectedResultList {
public:
    MembersSelectedResultList(AppScope& scope, int tenantId, QObject* owner, std::function<void()> changed);
    ~MembersSelectedResultList();

    const std::optional<ResultViewKey>& key() const { return m_key->state(); }
    // None without a selected node.
    MembersResultViewNotifier* list() const { return m_list; }

private:
    void keyChanged();

    AppScope& m_scope;
    QObject* m_owner;
    std::function<void()> m_changed;
    bool m_keepAlive;
    Watch<MembersSelectedGroupKey> m_key;
    Watch<MembersResultViewNotifier> m_watch;
    MembersResultViewNotifier* m_list = nullptr;
    QMetaObject::Connection m_keyChanged;
    QMetaObject::Connection m_listChanged;
};

// Whether the tenant's selected node lists a person: false without a
// selection and while the list has no data.
class MembersHasResults : public Notifier<bool> {
public:
    MembersHasResults(AppScope& scope, int tenantId);

private:
    void follow();

    MembersSelectedResultList m_selected;
};

// By tenant id. Watch it: it goes after its last watcher.
extern const Family<MembersHasResults, int> membersHasResultsProvider;

} // namespace orv
