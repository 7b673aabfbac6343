#pragma once

#include <QString>

#include "core/messages/app_message.h"
#include "modules/document/models/folder_rights_models.h"
#include "modules/document/services/rights/folder_rights_actions.h"

namespace orv {

class AppLocalizations;

// The grid cells of a rights row; the names double as column names.
namespace FolderRightsCells {
inline const QString id = QStringLiteral("_id");
inline const QString userName = QStringLiteral("name");
inline const QString userRead = QStringLiteral("lesen");
inline const QString userWrite = QStringLiteral("schreiben");
inline const QString userAdmin = QStringLiteral("admin");
inline const QString userTenant = QStringLiteral("mandant");
inline const QString roleName = QStringLiteral("role");
inline const QString roleRead = QStringLiteral("read");
inline const QString roleWrite = QStringLiteral("write");
} // namespace FolderRightsCells

// A user's tick box changed: the whole new row. The levels nest (read <
// write < admin): unticking a box below the highest ticked level leaves the
// row at exactly that level, unticking the highest removes only that level.
// Any other column leaves the row as it is.
DocumentFolderUserRights applyUserRule(const DocumentFolderUserRights& row, const QString& column,
                                       bool ticked);
// The same for a role row (read < write).
DocumentFolderRoleRights applyRule(const DocumentFolderRoleRights& row, const QString& column, bool ticked);

// Which save a button starts: the folder alone, or with propagation onto
// the subfolders (changed rows only, or the folder's rights replacing all).
enum class FolderRightsSaveKind { overwriteAll, propagateChanges, folderOnly };

// The notice a save's result gives.
struct FolderRightsNotice {
    AppMessageType type;
    QString text;
};
FolderRightsNotice folderRightsNotice(const AppLocalizations& l, const FolderRightsApplyResult& result,
                                      bool propagated);

// The texts of the rights screens.
struct FolderRightsTexts {
    static QString dialogTitle(const AppLocalizations& l);
    // The title of the full page the narrow layouts show.
    static QString pageTitle(const AppLocalizations& l);
    static QString close(const AppLocalizations& l);
    static QString usersTab(const AppLocalizations& l);
    static QString rolesTab(const AppLocalizations& l);
    static QString roleColumn(const AppLocalizations& l);
    static QString readColumn(const AppLocalizations& l);
    static QString writeColumn(const AppLocalizations& l);
    static QString adminColumn(const AppLocalizations& l);
    static QString tenantColumn(const AppLocalizations& l);
    static QString button(const AppLocalizations& l, FolderRightsSaveKind kind, int dirtyCount);
    static QString buttonTooltip(const AppLocalizations& l, FolderRightsSaveKind kind);
    static QString confirmTitle(const AppLocalizations& l, FolderRightsSaveKind kind);
    static QString confirmSave(const AppLocalizations& l);
    static QString cancel(const AppLocalizations& l);
    static QString loadFailed(const AppLocalizations& l);
    static QString lastAdmin(const AppLocalizations& l);
    static QString ownAdminTitle(const AppLocalizations& l);
    static QString ownAdminMessage(const AppLocalizations& l);
    static QString ownAdminConfirm(const AppLocalizations& l);
    static QString discardTitle(const AppLocalizations& l);
    static QString discardMessage(const AppLocalizations& l);
    static QString discardConfirm(const AppLocalizations& l);
};

} // namespace orv

namespace orv {

// The texts of the tenant shares screens.
struct TenantSharedTexts {
    static QString title(const AppLocalizations& l);
    static QString loadFailed(const AppLocalizations& l);
    static QString empty(const AppLocalizations& l);
    static QString tenantHeader(const AppLocalizations& l);
    static QString shareHeader(const AppLocalizations& l);
};

} // namespace orv
