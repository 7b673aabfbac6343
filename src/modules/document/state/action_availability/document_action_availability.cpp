/*
 * Gives each tenant one yes-or-no holder per document or folder action. A provider pairs a rule
 * with its factory; the factory reads the tenant's tree, and for document actions the result
 * selection too, from the scope. It hands the same holders to the rule and to the source list, so
 * a change in what the rule reads runs it again through follow(). Folder actions and adding a
 * document look at the tree alone, the other document actions need a selected result first.
 */
#include "modules/document/state/action_availability/document_action_availability.h"

#include "core/scope/app_scope.h"
#include "modules/document/state/tree/document_result_list_selection.h"
#include "modules/document/state/tree/document_tree_ui.h"

namespace orv {

// The base is initialised before m_rule, so rule() gives the first answer while the parameter
// still holds the function; only then is it moved. The rule must therefore be able to answer
// during construction.
ActionAvailability::ActionAvailability(std::initializer_list<StateHolder*> sources,
                                       std::function<bool()> rule)
    : Notifier(rule()), m_rule(std::move(rule)) {
    // The sources live for the scope's life, longer than this holder.
    for (StateHolder* source : sources)
        QObject::connect(source, &StateHolder::changed, this, &ActionAvailability::follow);
}

// Sets the state only when the answer flips: a move from one writable folder to another gives true
// twice and ends here.
void ActionAvailability::follow() {
    const bool can = m_rule();
    if (can != state())
        setState(can);
}

namespace {

using Key = DocumentTreeUi::Key;

// The selected node of the tree so far; none before the first tree.
std::optional<DocumentTreeUi::Node> selectedNode(const DocumentTreeUi& tree) {
    // Both the tree state and its selected key can be missing. A key exists only with a state, so
    // the last line needs no second null check.
    const DocumentTreeUiState* state = tree.tree();
    const std::optional<Key> key = state ? state->selectedKey() : std::nullopt;
    return key ? state->treeController->getNode(*key) : std::nullopt;
}

// Rights compare as ordered numbers: write (1) and admin (2) pass, read (0) does not. The payload
// is read as a folder, so callers look at the node type first.
bool isWritable(const DocumentTreeUi::Node& folder) {
    return folder.payload().value<DocumentFolder>().right >= int(FolderRight::write);
}

// A rule over the tree alone.
Family<ActionAvailability, int>::Factory treeRule(bool (*rule)(const DocumentTreeUi&)) {
    // The rule is a plain function pointer and is copied; the tree is held by reference and must
    // outlive the holder.
    return [rule](AppScope& scope, const int& tenantId) {
        DocumentTreeUi& tree = scope.read(documentTreeUiProvider, tenantId);
        return std::make_unique<ActionAvailability>(std::initializer_list<StateHolder*>{&tree},
                                                    [&tree, rule] { return rule(tree); });
    };
}

// A rule over the selected document, and over the selected folder's right
// when the action changes something.
Family<ActionAvailability, int>::Factory documentRule(bool needsWrite) {
    return [needsWrite](AppScope& scope, const int& tenantId) {
        DocumentTreeUi& tree = scope.read(documentTreeUiProvider, tenantId);
        DocumentResultListSelection& selection = scope.read(documentResultListSelectionProvider, tenantId);
        return std::make_unique<ActionAvailability>(
            std::initializer_list<StateHolder*>{&tree, &selection}, [&tree, &selection, needsWrite] {
                // With a result selected in a folder of right 0, the rule is true for needsWrite
                // false and false for needsWrite true. Without needsWrite the folder is not looked
                // at.
                return selection.state().has_value() && (!needsWrite || writableFolderSelected(tree));
            });
    };
}

// A tenant node passes with no check of a right; the type test comes first, so its payload is
// never read as a folder.
bool canAddFolder(const DocumentTreeUi& tree) {
    const std::optional<DocumentTreeUi::Node> node = selectedNode(tree);
    // A folder added at a tenant becomes one of its root folders.
    return node && (node->type() == DocumentTreeNodeType::tenant || isWritable(*node));
}

} // namespace

bool writableFolderSelected(const DocumentTreeUi& tree) {
    const std::optional<DocumentTreeUi::Node> node = selectedNode(tree);
    return node && node->type() == DocumentTreeNodeType::folder && isWritable(*node);
}

const Family<ActionAvailability, int> canAddDocumentProvider{QStringLiteral("canAddDocumentProvider"),
                                                             treeRule(writableFolderSelected)};
const Family<ActionAvailability, int> canOpenDocumentProvider{QStringLiteral("canOpenDocumentProvider"),
                                                              documentRule(false)};
const Family<ActionAvailability, int> canRenameDocumentProvider{QStringLiteral("canRenameDocumentProvider"),
                                                                documentRule(true)};
const Family<ActionAvailability, int> canDeleteDocumentProvider{QStringLiteral("canDeleteDocumentProvider"),
                                                                documentRule(true)};
// Copying takes the write rule like renaming and deleting, so a folder with read right alone
// disables it.
const Family<ActionAvailability, int> canCopyDocumentProvider{QStringLiteral("canCopyDocumentProvider"),
                                                              documentRule(true)};
const Family<ActionAvailability, int> canAddFolderProvider{QStringLiteral("canAddFolderProvider"),
                                                           treeRule(canAddFolder)};
const Family<ActionAvailability, int> canRenameFolderProvider{QStringLiteral("canRenameFolderProvider"),
                                                              treeRule(writableFolderSelected)};
const Family<ActionAvailability, int> canDeleteFolderProvider{QStringLiteral("canDeleteFolderProvider"),
                                                              treeRule(writableFolderSelected)};

} // namespace orv
