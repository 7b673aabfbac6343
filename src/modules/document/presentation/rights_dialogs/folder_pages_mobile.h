#pragma once

#include <functional>

#include <QPointer>
#include <QWidget>

#include "core/scope/app_scope.h"
#include "modules/document/presentation/rights_dialogs/folder_rights_content.h"
#include "modules/document/presentation/rights_dialogs/folder_rights_dialog.h"
#include "shared/layout/widgets/narrow_fallback_page.h"

namespace orv {

// The rights of a folder as a full page of the narrow layouts: a bar with
// "Ordnerrechte" and a back button over the same content as the dialog.
// Going back passes the same guard: a running save keeps the page, unsaved
// changes ask once whether to discard them. close takes the page away.
class DocumentFolderRightsPageMobile : public QWidget {
    Q_OBJECT

public:
    DocumentFolderRightsPageMobile(AppScope& scope, int folderId, FolderRightsIdentity identity,
                                   std::function<void()> close, QWidget* parent = nullptr);

    NarrowFallbackPage* frame() const { return m_frame; }
    FolderRightsContent* content() const { return m_content; }
    FolderRightsNavigationGuard* guard() const { return m_guard; }

private:
    FolderRightsContent* m_content;
    QPointer<FolderRightsNavigationGuard> m_guard;
    NarrowFallbackPage* m_frame;
};

// The shares of a root folder as a full page of the narrow layouts: the
// same list as the dialog under a bar with the folder's name and a back
// button that calls back.
NarrowFallbackPage* createTenantSharedPageMobile(AppScope& scope, int tenantId, int rootFolderId,
                                                 const QString& rootFolderName, std::function<void()> back,
                                                 QWidget* parent = nullptr);

} // namespace orv
