/*
 * Loads a tenant's group headers and folders one after the other, builds the drawer's tree from
 * them and publishes it with its selection. load() starts the chain, foldersLoaded() continues it
 * with the second list, and publishTree() or publishUnanswered() ends it. The callbacks hang on
 * the context object m_load, which the next load replaces. A new tree comes with a new controller,
 * while setSelectedNode() only changes the selection beside the existing one.
 */
#include "modules/member/state/members_drawer_notifier.h"

#include <exception>
#include <vector>

#include "core/errors/error_bus.h"
#include "core/l10n/app_locale.h"
#include "core/logging/app_logger.h"
#include "modules/member/mappers/members_treeview_mapper.h"
#include "modules/member/state/group_stores.h"

namespace orv {

namespace {

using Key = SuperNodeKey<MembersTreeNodeTypes>;
using State = AsyncValue<MembersDrawerState>;

// The person groups' root, the second of the two.
constexpr int kPersonRootIndex = 1;

QString headersFailedText(const AppLocalizations& l10n) {
    return l10n.pick(u"Die Gruppen-Header konnten nicht geladen werden.",
                     u"The group headers could not be loaded.",
                     u"Les en-têtes de groupe n’ont pas pu être chargés.",
                     u"Non è stato possibile caricare le intestazioni dei gruppi.");
}

QString foldersFailedText(const AppLocalizations& l10n) {
    return l10n.pick(u"Die Gruppenordner konnten nicht geladen werden.",
                     u"The group folders could not be loaded.",
                     u"Les dossiers de groupe n’ont pas pu être chargés.",
                     u"Non è stato possibile caricare le cartelle dei gruppi.");
}

// The list of a result; a failed one counts as empty.
template <class T> QList<T> listOf(const RepoResult<QList<T>>& result) {
    return result.isSuccess() && result.data() ? *result.data() : QList<T>();
}

// The group ids are gathered from this state's own tree, so the node must belong to that tree; an
// unknown key would give an empty id list.
MembersDrawerState selectionOf(const MembersDrawerState& state,
                               const SuperTreeNode<MembersTreeNodeTypes>& node, const QString& title) {
    return state.withSelection(
        node.id(), MembersDrawerNotifier::collectGroupHeaderIds(*state.treeController, node.key()), title,
        node.type());
}

} // namespace

MembersDrawerNotifier::MembersDrawerNotifier(AppScope& scope, int tenantId)
    : m_scope(scope), m_tenantId(tenantId), m_l10nHolder(scope.read(appLocalizationsProvider)),
      m_l10n(&m_l10nHolder.l10n()) {
    // The localisation holder was made before this one and outlives it.
    connect(&m_l10nHolder, &StateHolder::changed, this, &MembersDrawerNotifier::languageChanged);
    load();
}

void MembersDrawerNotifier::reload() {
    // Set before load(), which can publish an error at once when the repository cannot be read;
    // the other way round this would cover that result.
    setState(State::reloading(state()));
    load();
}

void MembersDrawerNotifier::checkState() {
    if (state().hasError())
        reload();
}

void MembersDrawerNotifier::languageChanged() {
    // The address of the texts object stands for the language: a changed signal that brings the
    // same object causes no reload.
    if (&m_l10nHolder.l10n() == m_l10n)
        return;
    m_l10n = &m_l10nHolder.l10n();
    reload();
}

void MembersDrawerNotifier::setSelectedNode(const SuperTreeNode<MembersTreeNodeTypes>& node,
                                            const QString& title) {
    // A choice made on the previous value lasts until the reload publishes its own tree and
    // selection.
    std::optional<MembersDrawerState> current =
        state().hasValue() ? state().valueOrNull() : state().previousValue();
    if (!current)
        return;
    // The tree view has already selected the node in the controller.
    setState(State::data(selectionOf(*current, node, title)));
}

void MembersDrawerNotifier::load() {
    // Destroys the former context before anything else, so callbacks of an earlier load are
    // dropped even when this one fails at the repository.
    m_load = std::make_unique<QObject>();
    MembersRepository* repository = nullptr;
    try {
        repository = &m_scope.read(membersRepositoryProvider);
    } catch (const std::exception& e) {
        AppLogger::error(QStringLiteral("Mitglieder-Drawer konnte nicht geladen werden"),
                         {.source = QStringLiteral("MembersDrawerNotifier"),
                          .error = QString::fromUtf8(e.what()),
                          .data = {{QStringLiteral("tenantId"), m_tenantId}}});
        setState(State::error(QString::fromUtf8(e.what())));
        return;
    }
    // The repository lives as long as the scope, which outlives this holder.
    repository->queryStreamGroupHeaders(
        m_tenantId, m_load.get(), [this, repository](RepoResult<QList<GroupHeaderModel>> headers) {
            // A failure is reported but does not stop the chain: the folders are still asked for,
            // so that both failures reach the error bus.
            if (headers.isFailure())
                m_scope.read(errorBusProvider).show(headersFailedText(*m_l10n));
            foldersLoaded(*repository, std::move(headers));
        });
}

void MembersDrawerNotifier::foldersLoaded(MembersRepository& repository,
                                          RepoResult<QList<GroupHeaderModel>> headers) {
    // Kept apart because listOf turns a failure into an empty list, after which an unanswered list
    // looks like a tenant without groups.
    const FailureCause headersCause = headers.cause();
    repository.queryStreamGroupFolders(
        m_tenantId, m_load.get(),
        [this, headers = listOf(headers), headersCause](RepoResult<QList<GroupFolderModel>> folders) {
            if (folders.isFailure())
                m_scope.read(errorBusProvider).show(foldersFailedText(*m_l10n));
            // Decided only when both lists are back, with the headers' cause going first if both
            // have one. A refused list has the cause none, so it passes here and enters the tree
            // as empty.
            if (headersCause != FailureCause::none)
                return publishUnanswered(headersFailedText(*m_l10n), headersCause);
            if (folders.cause() != FailureCause::none)
                return publishUnanswered(foldersFailedText(*m_l10n), folders.cause());
            publishTree(headers, listOf(folders));
        });
}

void MembersDrawerNotifier::publishUnanswered(const QString& text, FailureCause cause) {
    setState(State::error(text, cause));
}

void MembersDrawerNotifier::publishTree(const QList<GroupHeaderModel>& headers,
                                        const QList<GroupFolderModel>& folders) {
    // The stores hold the latest load of any tenant; writing and reading
    // them back happen without a wait between, so tenants never mix.
    GroupHeaderNotifier& headerStore = m_scope.read(groupHeaderNotifierProvider);
    GroupFolderNotifier& folderStore = m_scope.read(groupFolderNotifierProvider);
    headerStore.set(headers);
    folderStore.set(folders);

    // A fresh controller leaves the one in the published state untouched until the new tree is
    // complete.
    auto controller = std::make_shared<MembersTreeController>();
    controller->initializeNodes(
        MembersTreeviewMapper::buildNodeList(headerStore.state(), folderStore.state(), *m_l10n),
        [](const QList<Key>& orphans) {
            QStringList keys;
            keys.reserve(orphans.size());
            for (const Key& k : orphans)
                keys.append(k.toString());
            AppLogger::warning(QStringLiteral("Orphan nodes: ") + keys.join(QStringLiteral(", ")));
        });
    controller->expandByIndexRoots(kPersonRootIndex);
    controller->selectByIndexParent(kPersonRootIndex, true);

    MembersDrawerState next{.treeController = controller};
    // When nothing got selected, the state carries only the tree and its selection fields stay
    // unset. Publishing comes last so that listeners get tree and selection in one step.
    if (const std::optional<SuperTreeNode<MembersTreeNodeTypes>> selected = controller->selectedNode())
        next = selectionOf(next, *selected, selected->title());
    setState(State::data(std::move(next)));
}

QList<qint64> MembersDrawerNotifier::collectGroupHeaderIds(const MembersTreeController& controller,
                                                           const Key& key) {
    QList<qint64> ids;
    // Depth-first without recursion: a node before its children, children
    // in tree order (pushed in reverse so the first comes off first).
    std::vector<Key> pending{key};
    while (!pending.empty()) {
        const Key current = pending.back();
        pending.pop_back();
        const std::optional<SuperTreeNode<MembersTreeNodeTypes>> node = controller.getNode(current);
        // A key the tree does not hold is skipped, so an unknown start key gives an empty list.
        if (!node)
            continue;
        if (node->type() == MembersTreeNodeTypes::groupHeader)
            ids.append(node->id());
        const QList<Key> children = node->children();
        // With two children, the second is pushed first and the first last, so the first and
        // everything below it is handled before the second.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.push_back(*it);
    }
    return ids;
}

const Family<MembersDrawerNotifier, int> membersDrawerProvider{
    QStringLiteral("membersDrawerProvider"), [](AppScope& scope, const int& tenantId) {
        return std::make_unique<MembersDrawerNotifier>(scope, tenantId);
    }};

} // namespace orv
