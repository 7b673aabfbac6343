/*
 * Builds the preview pane and its details layout from one DocumentPreviewSource. The pane keeps a
 * single body widget, which buildBody() deletes and replaces when the mode changes: the scrolling
 * details layout, or the preview frame alone. Clicks on the mode buttons are only reported
 * outwards; the pane changes when its owner calls setMode(). Resizing refits the preview in the
 * details layout, and in the pane decides again whether the button row shows.
 */
#include "modules/document/presentation/preview/document_preview_content.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "core/scope/app_scope.h"
#include "core/theme/ui/build_context.h"
#include "modules/document/presentation/preview/document_info_panel.h"
#include "modules/document/presentation/preview/file_viewer_widget.h"
#include "modules/document/presentation/preview/preview_frames.h"
#include "modules/document/presentation/preview/preview_parts.h"
#include "modules/document/services/actions/document_commands.h"

namespace orv {

using Rules = DocumentPreviewRules;

FinderLikeDocumentLayout::FinderLikeDocumentLayout(AppScope& scope, const DocumentPreviewSource& source,
                                                   const std::function<void()>& onDownload, QWidget* parent)
    : QScrollArea(parent) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // Created without a parent; setWidget() below hands it to the scroll area, which then owns it.
    auto* canvas = new QWidget;
    auto* outer = new QHBoxLayout(canvas);
    auto* column = new QWidget(canvas);
    column->setMaximumWidth(Rules::detailsColumnWidth);
    outer->addWidget(column);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The height limit given here is a starting value: fitPreview() replaces both limits at the
    // end of the constructor and after each resize.
    m_preview = PreviewByType::make(scope,
                                    {.address = source.address,
                                     .contentType = source.subject.contentType,
                                     .maxWidth = Rules::detailsPreviewWidth,
                                     .maxHeight = Rules::detailsMinPreviewHeight,
                                     .onDownload = onDownload},
                                    column);
    m_preview->setMaximumWidth(Rules::detailsPreviewWidth);
    layout->addWidget(m_preview, 0, Qt::AlignHCenter);
    layout->addSpacing(16);
    m_info = new DocumentInfoPanel(source.subject, column);
    layout->addWidget(m_info);
    layout->addStretch(1);
    setWidget(canvas);
    fitPreview();
}

void FinderLikeDocumentLayout::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    fitPreview();
}

// The minimum width equals the maximum set in the constructor, which pins the width, so only the
// height follows the viewport. The frame gets the same two numbers as limits, so that what it
// shows and the space it has agree.
void FinderLikeDocumentLayout::fitPreview() {
    const int height = Rules::detailsPreviewHeight(viewport()->height());
    m_preview->setMinimumWidth(Rules::detailsPreviewWidth);
    m_preview->setFixedHeight(height);
    m_preview->setLimits(Rules::detailsPreviewWidth, height);
}

DocumentPreviewContent::DocumentPreviewContent(AppScope& scope, DocumentPreviewSource source,
                                               DocumentPreviewMode mode, ModeChange onModeChange,
                                               QWidget* parent)
    : QWidget(parent), m_scope(scope), m_source(std::move(source)), m_mode(mode),
      m_onModeChange(std::move(onModeChange)) {
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_buttonRow = new QWidget(this);
    auto* row = new QHBoxLayout(m_buttonRow);
    row->setContentsMargins(8, 4, 8, 4);
    row->addStretch(1);
    // A click does not touch m_mode here. The owner hears of it through the callback and has to
    // call setMode() for the body to change; without a callback a click changes no layout.
    m_buttons = PreviewModeButtons::add(row, m_mode, [this](DocumentPreviewMode asked) {
        if (m_onModeChange)
            m_onModeChange(asked);
    });
    m_column->addWidget(m_buttonRow);
    buildBody();
    updateButtons();
}

// The early return keeps the body, and with it a loaded file and its zoom. A real change builds a
// new body, so nothing held by the old one carries over.
void DocumentPreviewContent::setMode(DocumentPreviewMode mode) {
    if (mode == m_mode)
        return;
    m_mode = mode;
    m_buttons.select(mode);
    buildBody();
}

// Asks isHidden() and not isVisible(), so the answer is already right before the window itself is
// shown.
bool DocumentPreviewContent::showsModeButtons() const {
    return !m_buttonRow->isHidden();
}

// Searches all descendants of the body, so it works in both modes however deep the viewer sits;
// null if there is none.
FileViewerWidget* DocumentPreviewContent::viewer() const {
    return m_body ? m_body->findChild<FileViewerWidget*>() : nullptr;
}

FinderLikeDocumentLayout* DocumentPreviewContent::detailsLayout() const {
    return qobject_cast<FinderLikeDocumentLayout*>(m_body.data());
}

void DocumentPreviewContent::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateButtons();
}

void DocumentPreviewContent::buildBody() {
    // The old body leaves the column when it is deleted. m_body is a QPointer, so it turns null by
    // itself, and on the first call there is nothing to delete.
    delete m_body;
    std::function<void()> onDownload;
    // Without a tenant the function stays empty, and FileViewerWidget creates its download button
    // only for a non-empty one.
    if (m_source.tenantId != 0)
        onDownload = [this] { download(); };
    if (m_mode == DocumentPreviewMode::details)
        m_body = new FinderLikeDocumentLayout(m_scope, m_source, onDownload, this);
    else
        m_body = PreviewByType::make(m_scope,
                                     {.address = m_source.address,
                                      .contentType = m_source.subject.contentType,
                                      .onDownload = onDownload},
                                     this);
    // The stretch gives the body all the height the button row leaves.
    m_column->addWidget(m_body, 1);
}

void DocumentPreviewContent::download() {
    // Without the record, the id and extension are enough: the bytes come
    // by id and the name proposed for saving from the two.
    DocumentModel document;
    document.id = m_source.subject.documentId;
    if (!m_source.subject.extension.isEmpty())
        document.ext = m_source.subject.extension;
    // A record replaces the whole stand-alone document, including the id and extension set above.
    if (m_source.subject.document)
        document = *m_source.subject.document;
    m_scope.read(documentCommandsProvider)
        .downloadDocument(
            document, m_source.tenantId, this, [](Unit) {}, document.type == u"template");
}

// DocumentsMain::updateAppBar() hides its bar by the same rule without the negation, so at one
// window width the buttons appear either here or there. Changing one condition alone would show
// both sets or neither.
void DocumentPreviewContent::updateButtons() {
    // The window decides, not the pane: a narrow window's page carries the
    // buttons in its app bar instead.
    m_buttonRow->setHidden(!Rules::showsModeButtonsInPane(window()->width()));
}

} // namespace orv
