#pragma once

#include <functional>
#include <initializer_list>

#include "core/scope/provider.h"
#include "core/scope/state_holder.h"

namespace orv {

// Whether one action of the documents command bars can be used now: a rule
// over the tenant's drawer tree and result selection, worked out again
// after each change of either. Changing actions also need the right to
// write in the selected folder; the server decides in the end.
class ActionAvailability : public Notifier<bool> {
public:
    ActionAvailability(std::initializer_list<StateHolder*> sources, std::function<bool()> rule);

private:
    void follow();
    std::function<bool()> m_rule;
};

// Keeps the key's enabled state on the controller at the source's value
// while the controller lives.
template <class Controller, class K>
void followAvailability(Controller& controller, ActionAvailability& source, K key) {
    const auto apply = [&controller, &source, key] {
        if (!controller.isDisposed())
            controller.setState(key, {.isEnabled = source.state()});
    };
    QObject::connect(&source, &StateHolder::changed, &controller, apply);
    apply();
}

// The folder rights as the server numbers them.
enum class FolderRight { read = 0, write = 1, admin = 2 };

class DocumentTreeUi;

// Whether the tree's selected node is a folder the user may write in.
bool writableFolderSelected(const DocumentTreeUi& tree);

// Document actions, by tenant id. Watch them: each goes after its last
// watcher.
extern const Family<ActionAvailability, int> canAddDocumentProvider;
extern const Family<ActionAvailability, int> canOpenDocumentProvider;
extern const Family<ActionAvailability, int> canRenameDocumentProvider;
extern const Family<ActionAvailability, int> canDeleteDocumentProvider;
extern const Family<ActionAvailability, int> canCopyDocumentProvider;
// Folder actions, by tenant id.
extern const Family<ActionAvailability, int> canAddFolderProvider;
extern const Family<ActionAvailability, int> canRenameFolderProvider;
extern const Family<ActionAvailability, int> canDeleteFolderProvider;

} // namespace orv
