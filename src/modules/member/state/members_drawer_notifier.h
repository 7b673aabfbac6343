#pragma once

#include <memory>

#include <QList>
#include <QObject>

#include "core/scope/app_scope.h"
#include "core/scope/async_value.h"
#include "core/scope/provider.h"
#include "core/scope/state_holder.h"
#include "modules/member/data/members_repository.h"
#include "modules/member/state/members_drawer_state.h"

namespace orv {

class AppLocalizations;
class AppLocalizationsHolder;

// The drawer state of one tenant: loads the groups and folders (headers
// first, then folders), builds the tree, opens the person groups and
// selects their first child. A list the server refused shows its text on
// the error bus and leaves its part of the tree empty. A list that brought
// no answer at all (the server out of reach, no answer in time, the
// sign-in expired) shows its text too, but ends in the error state with
// that cause: a tree without it would stand for the tenant's groups, and
// the error state loads again (rebuildIfFailed). So does a load that
// cannot run at all. Built again with the new titles when the interface
// language changes.
class MembersDrawerNotifier : public Notifier<AsyncValue<MembersDrawerState>>, public RebuildsWhenFailed {
    Q_OBJECT

public:
    MembersDrawerNotifier(AppScope& scope, int tenantId);

    int tenantId() const { return m_tenantId; }

    // Makes the node the selection of the current value (while a reload
    // runs, of the value it replaces); nothing while there is no value.
    void setSelectedNode(const SuperTreeNode<MembersTreeNodeTypes>& node, const QString& title);
    // Loads everything again; the value so far stays visible meanwhile.
    void reload();
    // Reloads only after an error.
    void checkState();
    void rebuildIfFailed() override { checkState(); }
    std::optional<FailureMark> lastFailure() const override { return state().failureMark(); }

    // The ids of the groups at and below a node, depth-first in tree order.
    static QList<qint64> collectGroupHeaderIds(const MembersTreeController& controller,
                                               const SuperNodeKey<MembersTreeNodeTypes>& key);

private:
    void load();
    void foldersLoaded(MembersRepository& repository, RepoResult<QList<GroupHeaderModel>> headers);
    void publishTree(const QList<GroupHeaderModel>& headers, const QList<GroupFolderModel>& folders);
    // The error state for a list that brought no answer (text: its own).
    void publishUnanswered(const QString& text, FailureCause cause);
    void languageChanged();

    AppScope& m_scope;
    int m_tenantId;
    AppLocalizationsHolder& m_l10nHolder;
    const AppLocalizations* m_l10n;
    // The context of the running load: replaced by the next load, so an
    // overtaken load never publishes.
    std::unique_ptr<QObject> m_load;
};

// One drawer per tenant, kept for the life of the scope.
extern const Family<MembersDrawerNotifier, int> membersDrawerProvider;

} // namespace orv
