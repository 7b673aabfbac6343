#pragma once

#include <functional>

#include <QObject>
#include <QPointer>

#include "core/scope/app_scope.h"
#include "modules/document/presentation/rights_dialogs/folder_rights_content.h"
#include "modules/document/services/rights/folder_rights_actions.h"

namespace orv {

class AppDialog;

// Keeps a rights screen from being left with unsaved changes: while a save
// runs leaving is refused silently; with changes the user is asked once
// whether to discard them, and after "Verwerfen" the screen closes after
// the current frame. Without a tenant it lets everything through.
class FolderRightsNavigationGuard : public QObject {
    Q_OBJECT

public:
    // close leaves the screen; screen hosts the question and must outlive
    // nothing the guard holds (the guard is its child).
    FolderRightsNavigationGuard(AppScope& scope, int folderId, std::optional<int> tenantId, QWidget* screen,
                                std::function<void()> close);

    bool mayLeave() const;
    // A close attempt: closes when it may, otherwise asks (see above).
    void requestLeave();
    bool isQuestionOpen() const { return m_questionOpen; }

private:
    bool hasChanges() const;
    bool saving() const;

    QWidget* m_screen;
    std::function<void()> m_close;
    Watch<FolderRights> m_rights;
    Watch<FolderRightsActions> m_actions;
    bool m_discardAgreed = false;
    bool m_questionOpen = false;
};

// The rights of a folder as a dialog (at most 900 x 700): a header with
// the title and a close button, a divider and the content 560 px high. The
// close button, Escape and a click beside it all go through the guard.
// closed runs once the dialog is gone.
AppDialog* showFolderRightsDialog(QWidget* context, AppScope& scope, int folderId, const QString& folderName,
                                  FolderRightsIdentity identity, std::function<void()> closed = {});
// With the identity of the session.
AppDialog* showFolderRightsDialog(QWidget* context, AppScope& scope, int folderId, const QString& folderName,
                                  std::function<void()> closed = {});

} // namespace orv
