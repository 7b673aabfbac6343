#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include "core/navigation/app_tab.h"
#include "core/scope/app_scope.h"
#include "shared/layout/widgets/base_feature_shell_layout.h"

namespace orv {

class ActiveTenantIdNotifier;
class DocumentResultListHasResults;
class DocumentsShellFrame;
class EmptySelectionPlaceholder;

// The main area of the documents tab beside the result pane: the page of
// the document the location names, or without one "Kein Dokument
// ausgewählt." with a hint to pick one on the left. While the selected
// folder lists nothing (or no folder is selected) only the faint document
// icon shows, the document page included: it would describe a document
// the list beside it does not show.
class DocumentsMainArea : public QWidget {
    Q_OBJECT

public:
    explicit DocumentsMainArea(AppScope& scope, QWidget* parent = nullptr);

    enum class Showing { faintIcon, noDocument, document };
    Showing showing() const { return m_showing; }
    // The routed document page shown here, or null on the folder list's
    // route. The page stays its route's; a new one only replaces it here.
    QWidget* documentPage() const { return m_page; }
    void setDocumentPage(QWidget* page);
    // Null while the document page shows.
    EmptySelectionPlaceholder* placeholder() const { return m_placeholder; }

private:
    void followTenant();
    void rebuild();

    AppScope& m_scope;
    ActiveTenantIdNotifier& m_tenant;
    Watch<DocumentResultListHasResults> m_hasResults;
    // Holds the page: hidden with it, the page stays out of sight whatever
    // its own flag says.
    QWidget* m_pageBox = nullptr;
    QPointer<QWidget> m_page;
    EmptySelectionPlaceholder* m_placeholder = nullptr;
    Showing m_showing = Showing::faintIcon;
    const void* m_texts = nullptr;
};

// The documents tab's workspace (drawer, command bars, result view, main
// area), made once and moved between the frames of its routes, so that
// going from the folder list to a document and back keeps the drawer, the
// list and its scroll position as they are. It sits in the newest frame
// alive; when that goes, in the one before.
class DocumentsWorkspaceHost : public QObject {
    Q_OBJECT

public:
    explicit DocumentsWorkspaceHost(AppScope& scope) : m_scope(scope) {}
    ~DocumentsWorkspaceHost() override;

    BaseFeatureShellLayout* workspace() const { return m_workspace; }
    DocumentsMainArea* mainArea() const { return m_mainArea; }

    void attach(DocumentsShellFrame* frame, const AppTabItem& tab);
    void detach(DocumentsShellFrame* frame);

private:
    void moveTo(DocumentsShellFrame* frame);

    AppScope& m_scope;
    QPointer<BaseFeatureShellLayout> m_workspace;
    QPointer<DocumentsMainArea> m_mainArea;
    QList<QPointer<DocumentsShellFrame>> m_frames;
    QPointer<DocumentsShellFrame> m_holder;
};

extern const Provider<DocumentsWorkspaceHost> documentsWorkspaceHostProvider;

// The desktop frame of one documents route: the tab's workspace with the
// route's document page (none on the folder list's route) in its main area.
class DocumentsShellFrame : public QWidget {
    Q_OBJECT

public:
    DocumentsShellFrame(AppScope& scope, const AppTabItem& tab, QWidget* documentPage, QWidget* parent);
    ~DocumentsShellFrame() override;

    QWidget* documentPage() const { return m_page; }

private:
    // The scope may go first.
    QPointer<DocumentsWorkspaceHost> m_host;
    QPointer<QWidget> m_page;
};

// What "/documents" shows in the desktop layout's main area: no document.
// A marker for the frame; the workspace beside it holds the list.
class DocumentsResultRoutePage : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;
};

// The desktop frame builder of the documents routes.
QWidget* buildDocumentsShellFrame(AppScope& scope, QWidget* parent, const AppTabItem& tab, QWidget* child);

// The tab shown again for a tenant: its folder tree starts loading unless
// it has already.
void activateDocumentsTab(AppScope& scope, int tenantId);

} // namespace orv
