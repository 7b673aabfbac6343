#pragma once

#include <functional>

#include <QWidget>

#include "core/scope/app_scope.h"
#include "modules/document/state/document_providers.h"

class QCheckBox;
class QVBoxLayout;

namespace orv {

class LoadStateView;

class AppDialog;

// The tenants a root folder may be shared with, one row each with a tick
// box. A tick is saved at once; a refusal puts the box back and says why.
class TenantSharedContent : public QWidget {
    Q_OBJECT

public:
    TenantSharedContent(AppScope& scope, int tenantId, int rootFolderId, QWidget* parent = nullptr);

    // The tick box of a target tenant's row, or null.
    QCheckBox* box(int targetTenantId) const;

private:
    void refresh();
    void rebuild(const QList<DocumentFolderRootTenantOptions>& options);

    AppScope& m_scope;
    RootFolderKey m_key;
    Watch<TenantSharesByRootFolder> m_shares;
    LoadStateView* m_state;
    QWidget* m_empty;
    QWidget* m_list;
    QVBoxLayout* m_rows;
    QList<int> m_shownTenants;
    QHash<int, QCheckBox*> m_boxes;
};

// The shares of a root folder as a dialog (500-600 x 350-700) titled with
// the folder's name; a click beside it or the close button closes it.
AppDialog* showTenantSharedDialog(QWidget* context, AppScope& scope, int rootFolderId,
                                  const QString& rootFolderName, int tenantId,
                                  std::function<void()> closed = {});

} // namespace orv
