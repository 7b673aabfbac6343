#pragma once

#include <optional>

#include <QWidget>

#include "core/scope/app_scope.h"
#include "modules/document/services/rights/folder_rights_actions.h"
#include "modules/document/services/rights/folder_rights_rules.h"

class QBoxLayout;
class QPushButton;

namespace orv {

class LoadStateView;

class FolderRightsTabs;

// Who edits: the signed-in user and the active tenant (none: not known yet).
struct FolderRightsIdentity {
    int userId = 0;
    std::optional<int> tenantId{};
};

// The identity as the session holds it.
FolderRightsIdentity folderRightsIdentityOf(AppScope& scope);

// The three save buttons: one row of three equal parts from 650 px on,
// a column of full-width buttons below.
class FolderRightsButtonBar : public QWidget {
public:
    static constexpr int kRowWidth = 650;

    explicit FolderRightsButtonBar(QWidget* parent = nullptr);
    QPushButton* button(FolderRightsSaveKind kind) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(bool row);

    QBoxLayout* m_layout;
    QList<QPushButton*> m_buttons; // overwrite, propagate, save
    std::optional<bool> m_row;
};

// A folder's rights for editing: the users and roles in two tabs, then the
// three save buttons. Tick boxes and buttons rest while a save runs; the
// outcome of a save shows as a notice while the content is shown.
class FolderRightsContent : public QWidget {
    Q_OBJECT

public:
    FolderRightsContent(AppScope& scope, int folderId, FolderRightsIdentity identity,
                        QWidget* parent = nullptr);

    FolderRightsTabs* tabs() const { return m_tabs; }
    FolderRightsButtonBar* buttonBar() const { return m_buttons; }
    // Asks the button's confirmation, then saves.
    void save(FolderRightsSaveKind kind);

private:
    void refresh();
    void changeUser(const DocumentFolderUserRights& changed);
    void replaceUser(const DocumentFolderUserRights& changed);
    void changeRole(const DocumentFolderRoleRights& changed);
    void start(FolderRightsSaveKind kind);
    void notify(const FolderRightsNotice& notice);
    bool saving() const;

    AppScope& m_scope;
    FolderRightsKey m_key;
    FolderRightsIdentity m_identity;
    Watch<FolderRights> m_rights;
    Watch<FolderRightsActions> m_actions;
    LoadStateView* m_state;
    QWidget* m_data;
    FolderRightsTabs* m_tabs;
    FolderRightsButtonBar* m_buttons;
};

} // namespace orv
