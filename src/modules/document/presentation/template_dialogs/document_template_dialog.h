#pragma once

#include <functional>

#include <QLabel>
#include <QList>
#include <QWidget>

#include "core/scope/app_scope.h"
#include "modules/document/models/document_model.h"
#include "modules/document/state/document_providers.h"

class QToolButton;
class QVBoxLayout;

namespace orv {

class FailedLoadView;
class LoadStateView;

class AppDialog;
class DocumentTile;
class SuperContextMenuPopup;

// The link mark of a linked template; its tooltip names the root folder of
// the source template once that is known.
class LinkedTemplateIcon : public QLabel {
    Q_OBJECT

public:
    static constexpr int kSize = 18;

    LinkedTemplateIcon(AppScope& scope, int tenantId, const DocumentModel& document,
                       QWidget* parent = nullptr);

private:
    void refresh();

    Watch<RootFoldersByDocument> m_rootFolder;
};

// The templates of one root folder, one tile each, with their menu.
class DocumentTemplateContent : public QWidget {
    Q_OBJECT

public:
    DocumentTemplateContent(AppScope& scope, int tenantId, int rootFolderId, QWidget* parent = nullptr);

    // What the user sees (tests read it): the state's text, or the tiles.
    QLabel* message() const { return m_message; }
    // Why the templates did not load, with "Erneut versuchen", in place of
    // the list.
    FailedLoadView* loadFailed() const;
    QList<DocumentTile*> tiles() const { return m_tiles; }
    const QList<DocumentModel>& templates() const { return m_shown; }
    // The "more" button of the tile at position i.
    QToolButton* moreButton(int i) const { return m_moreButtons.value(i); }
    // Opens the menu of the tile at position i under its "more" button.
    SuperContextMenuPopup* openMenu(int i);

    // Opens the template in its default application as a watched copy.
    void _openAndEditTemplate(const DocumentModel& document);

private:
    void refresh();
    void rename(const DocumentModel& document);
    void remove(const DocumentModel& document);

    AppScope& m_scope;
    int m_tenantId;
    int m_rootFolderId;
    Watch<TemplatesByRootFolder> m_templates;
    LoadStateView* m_state;
    QLabel* m_message;
    QWidget* m_list;
    QVBoxLayout* m_rows;
    QList<DocumentModel> m_shown;
    QList<DocumentTile*> m_tiles;
    QList<QToolButton*> m_moreButtons;
};

// The template management of one root folder as a 900 x 450 dialog; a
// click beside it, Escape or its close button closes it.
class DocumentTemplateDialog {
public:
    // closed runs once the dialog is gone, while context lives.
    static AppDialog* show(QWidget* context, AppScope& scope, int rootFolderId, int tenantId,
                           const QString& title, std::function<void()> closed = {});

    // The header's actions, bound to context: nothing happens once it is
    // gone.
    static void _createEmptyDocumentTemplate(QWidget* context, AppScope& scope, int rootFolderId,
                                             int tenantId);
    static void _importTemplate(QWidget* context, AppScope& scope, int rootFolderId, int tenantId);
};

inline AppDialog* showDocumentTemplateDialog(QWidget* context, AppScope& scope, int rootFolderId,
                                             int tenantId, const QString& title,
                                             std::function<void()> closed = {}) {
    return DocumentTemplateDialog::show(context, scope, rootFolderId, tenantId, title, std::move(closed));
}

} // namespace orv
