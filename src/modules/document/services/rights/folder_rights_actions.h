#pragma once

#include <memory>

#include <QString>

#include "core/scope/provider.h"
#include "core/scope/state_holder.h"
#include "core/utils/callback.h"
#include "modules/document/state/rights/folder_rights_state.h"

namespace orv {

class AppScope;

enum class FolderRightsApplyStatus {
    success,
    lastAdminRequired,
    saveFailed,
    propagationFailed,
    alreadyInProgress
};

// "FolderRightsApplyStatus.success" ...
QString folderRightsApplyStatusName(FolderRightsApplyStatus status);

struct FolderRightsApplyResult {
    FolderRightsApplyStatus status = FolderRightsApplyStatus::success;
    int affectedChildren = 0;    // subfolders the propagation reached
    bool partiallySaved = false; // some rows were saved before the failure
    bool reloadFailed = false;   // what the server now holds could not be read back
    friend bool operator==(const FolderRightsApplyResult&, const FolderRightsApplyResult&) = default;
};

// Saves a folder's edited rights row by row (users, then roles), stopping
// at the first failure, optionally propagates them onto the subfolders, and
// reads back what the server then holds. Its state is true while a save runs.
class FolderRightsActions : public Notifier<bool> {
    Q_OBJECT

public:
    FolderRightsActions(AppScope& scope, FolderRightsKey key);

    void saveCurrentFolder(QObject* context, Callback<FolderRightsApplyResult> done);
    void saveAndPropagate(bool overwriteAll, QObject* context, Callback<FolderRightsApplyResult> done);

private:
    enum class _ApplyPhase { saving, propagating };
    struct Run;

    void save(std::optional<bool> overwriteAll, QObject* context, Callback<FolderRightsApplyResult> done);
    void sendUser(std::shared_ptr<Run> run, qsizetype index);
    void sendRole(std::shared_ptr<Run> run, qsizetype index);
    void propagate(std::shared_ptr<Run> run);
    void failed(std::shared_ptr<Run> run);
    void finish(std::shared_ptr<Run> run, bool reloadFolders, FolderRightsApplyResult result);

    AppScope& m_scope;
    FolderRightsKey m_key;
};

extern const Family<FolderRightsActions, FolderRightsKey> folderRightsActionsProvider;

} // namespace orv
