#pragma once

#include <functional>
#include <optional>
#include <variant>

#include <QPointer>
#include <QString>

#include "modules/document/models/result_document_model.h"
#include "modules/document/services/drawer/document_tree_context_menu_data_source.h"
#include "modules/document/services/file_system/document_file_system_types.h"
#include "modules/document/state/tree/document_tree_ui_state.h"

class QWidget;

namespace orv {

class AppLocalizations;
class AppScope;

// What may be dropped on a node of the drawer tree from elsewhere: a row of
// the result list, or files and folders from the desktop.
using DocumentTreeDropPayload = std::variant<ResultEntry, DocumentFileSystemDropData>;

// Carries out what the user does in the documents drawer: asks with a
// dialog where a change needs confirming, then calls the folder and
// document operations, which report success and failure themselves. Every
// answer is taken only while the drawer (the context) still exists.
//
// Drags stay inside their tenant: a folder or a row dropped on a node of
// another tenant asks nothing and sends nothing. Rows and desktop files
// dropped on a folder the user may only read end with the notice that it
// takes no change. The server decides in the end.
class DocumentDrawerCoordinator {
public:
    using Key = SuperNodeKey<DocumentTreeNodeType>;

    DocumentDrawerCoordinator(AppScope& scope, QWidget* context, int tenantId, bool desktopLayout);

    // A folder under a folder node, or a root folder under a tenant node.
    void addFolder(const DocumentTreeNode& node) const;
    void renameFolder(const DocumentTreeNode& node) const;
    void deleteFolder(const DocumentTreeNode& node) const;
    // A folder dragged onto another node of the tree (none: the top level).
    void handleNodeMoved(const Key& moved, const std::optional<Key>& target,
                         const DocumentTreeController& tree) const;
    void handleExternalDrop(const DocumentTreeDropPayload& payload, const DocumentTreeNode& node) const;
    void moveDocumentToFolder(const ResultDocumentModel& entry, const DocumentTreeNode& node) const;
    void confirmAndImportDrop(const DocumentFileSystemDropData& drop, const DocumentTreeNode& node) const;
    void handleContextMenuAction(const DocumentTreeNode& node, DocumentTreeContextMenuAction action) const;
    // The shares of a root folder: a dialog in the desktop layout, else a
    // full page pushed over the tab. closed runs once it is gone.
    void openTenantSharing(const DocumentTreeNode& node, std::function<void()> closed = {}) const;
    // Only with the admin right on the folder (closed runs at once
    // without); like the shares, a dialog or a full page.
    void openFolderRights(const DocumentTreeNode& node, std::function<void()> closed = {}) const;
    void toggleWebInternal(const DocumentTreeNode& node) const;
    void toggleWebPublic(const DocumentTreeNode& node) const;
    void selectAndExportFolder(const DocumentTreeNode& node) const;
    void selectAndImportFolder(const DocumentTreeNode& node) const;

    // The question before an import: target, counts, whether to start.
    static QString importMessage(const AppLocalizations& l10n, const QString& target,
                                 const DocumentFileSystemDropSummary& summary);

private:
    const AppLocalizations& l10n() const;
    // The tenant a node belongs to; none for a folder node without folder.
    static std::optional<int> tenantOf(const DocumentTreeNode& node);
    // True when the folder takes changes; otherwise tells the user.
    bool writableOrTell(const DocumentFolder& folder) const;
    void confirm(const QString& title, const QString& message, const QString& confirmLabel,
                 std::function<void()> onConfirm) const;
    void pickDirectory(const QString& confirmLabel, std::function<void(const QString&)> chosen) const;

    AppScope& m_scope;
    QPointer<QWidget> m_context;
    int m_tenantId;
    bool m_desktopLayout;
};

} // namespace orv
