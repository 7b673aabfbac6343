#pragma once

#include <optional>

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include "core/scope/app_scope.h"
#include "core/scope/state_holder.h"
#include "modules/document/models/document_model.h"
#include "modules/document/presentation/preview/document_info_panel.h"
#include "modules/document/presentation/preview/preview_parts.h"
#include "modules/document/services/preview/document_preview_rules.h"

class QLabel;

namespace orv {

class CurrentDocument;
class DocumentPreviewContent;
class DocumentPreviewUrl;
class LoadStateView;
class PreviewErrorView;

// The page of one document in the documents tab: gets the preview address
// from the documents data side, finds the document in the selected
// folder's list (else uses the record it was opened with) and shows the
// preview pane. A window 600 pixels wide or narrower gets an app bar with
// the mode buttons above the pane. The mode lives as long as the page.
class DocumentsMain : public QWidget {
    Q_OBJECT

public:
    // The route's document id, extension and content type, and the record
    // the navigating screen passed along.
    using Params = DocumentPreviewSubject;

    using TenantState = Notifier<std::optional<int>>;

    // With the session's active tenant.
    DocumentsMain(AppScope& scope, Params params, QWidget* parent = nullptr);
    DocumentsMain(AppScope& scope, TenantState& tenant, Params params, QWidget* parent = nullptr);
    ~DocumentsMain() override;

    DocumentPreviewMode mode() const { return m_mode; }
    // Null until an address came; a preview shown stays while its address
    // is asked again, also when that fails.
    DocumentPreviewContent* content() const { return m_content; }
    LoadStateView* loadState() const { return m_view; }
    PreviewErrorView* errorView() const { return m_error; }
    bool isLoading() const;
    // The app bar of a narrow window; hidden in a wide one.
    QWidget* appBar() const { return m_appBar; }
    bool showsAppBar() const;
    QString appBarTitle() const;
    PreviewModeButton* appBarLargeButton() const { return m_buttons.large; }
    PreviewModeButton* appBarDetailsButton() const { return m_buttons.details; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void followTenant();
    void render();
    void setPreviewMode(DocumentPreviewMode mode);
    void updateAppBar();

    AppScope& m_scope;
    TenantState& m_tenant;
    // The tenant whose document this page shows.
    std::optional<int> m_ownTenant;
    Params m_params;
    DocumentPreviewMode m_mode = DocumentPreviewMode::details;
    Watch<DocumentPreviewUrl> m_url;
    Watch<CurrentDocument> m_current;
    QList<QMetaObject::Connection> m_watching;

    QWidget* m_appBar = nullptr;
    QLabel* m_title = nullptr;
    PreviewModeButtons m_buttons;
    LoadStateView* m_view = nullptr;
    PreviewErrorView* m_error = nullptr;
    QPointer<DocumentPreviewContent> m_content;
};

} // namespace orv
