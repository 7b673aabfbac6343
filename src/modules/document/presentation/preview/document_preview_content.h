#pragma once

#include <functional>
#include <optional>

#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include "modules/document/models/document_model.h"
#include "modules/document/presentation/preview/document_info_panel.h"
#include "modules/document/presentation/preview/preview_parts.h"
#include "modules/document/services/preview/document_preview_rules.h"

class QVBoxLayout;

namespace orv {

class AppScope;
class FileViewerWidget;
class PreviewFrame;

// What the preview pane shows: the file's address and the document, and
// the tenant it belongs to (0: none, then nothing is offered to download).
struct DocumentPreviewSource {
    QString address;
    DocumentPreviewSubject subject;
    int tenantId = 0;
};

// The details mode: a centred column that scrolls, with a preview whose
// height follows the height available and the document's information below.
class FinderLikeDocumentLayout : public QScrollArea {
    Q_OBJECT

public:
    // onDownload: offered by the viewer where it has no preview.
    FinderLikeDocumentLayout(AppScope& scope, const DocumentPreviewSource& source,
                             const std::function<void()>& onDownload = {}, QWidget* parent = nullptr);

    PreviewFrame* preview() const { return m_preview; }
    DocumentInfoPanel* infoPanel() const { return m_info; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitPreview();

    PreviewFrame* m_preview = nullptr;
    DocumentInfoPanel* m_info = nullptr;
};

// The preview pane of a document: in a wide window a row with the two mode
// buttons, then the file alone (large) or the details layout.
class DocumentPreviewContent : public QWidget {
    Q_OBJECT

public:
    using ModeChange = std::function<void(DocumentPreviewMode)>;

    DocumentPreviewContent(AppScope& scope, DocumentPreviewSource source, DocumentPreviewMode mode,
                           ModeChange onModeChange, QWidget* parent = nullptr);

    DocumentPreviewMode mode() const { return m_mode; }
    // Shows the other layout; the same mode changes nothing.
    void setMode(DocumentPreviewMode mode);
    const DocumentPreviewSource& source() const { return m_source; }

    // Null while the window is too narrow for them.
    PreviewModeButton* largeButton() const { return m_buttons.large; }
    PreviewModeButton* detailsButton() const { return m_buttons.details; }
    bool showsModeButtons() const;
    QWidget* body() const { return m_body; }
    FileViewerWidget* viewer() const;
    FinderLikeDocumentLayout* detailsLayout() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildBody();
    void download();
    void updateButtons();

    AppScope& m_scope;
    DocumentPreviewSource m_source;
    DocumentPreviewMode m_mode;
    ModeChange m_onModeChange;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_buttonRow = nullptr;
    PreviewModeButtons m_buttons;
    QPointer<QWidget> m_body;
};

} // namespace orv
