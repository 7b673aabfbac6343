#include "modules/document/presentation/preview/pdf_preview.h"

#include <QWidget>

#ifdef ORV_HAVE_QTPDF
#include <QBuffer>
#include <QPdfDocument>
#include <QPdfPageRenderer>
#include <QPdfView>
#include <QVBoxLayout>
#endif

namespace orv {

#ifdef ORV_HAVE_QTPDF

namespace {

// Keeps the bytes, their device and the document alive with the view that
// shows them.
class PdfPreviewWidget : public QWidget {
public:
    PdfPreviewWidget(const QByteArray& bytes, QWidget* parent) : QWidget(parent), m_bytes(bytes) {
        m_buffer.setData(m_bytes);
        m_buffer.open(QIODevice::ReadOnly);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        m_view = new QPdfView(this);
        m_view->setPageMode(QPdfView::PageMode::MultiPage);
        m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
        // Fitted to the width, a page that needs the scroll bar no longer
        // needs it once the bar narrows it, and the view would show and
        // hide the bar for ever; a bar that always stays breaks the cycle.
        m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // The frame is the paper: no margins or grey ground around the pages.
        m_view->setDocumentMargins(QMargins());
        m_view->setFrameShape(QFrame::NoFrame);
        QPalette palette = m_view->palette();
        palette.setColor(QPalette::Dark, Qt::white);
        m_view->setPalette(palette);
        m_view->setDocument(&m_document);
        layout->addWidget(m_view);
        m_document.load(&m_buffer);
    }

    ~PdfPreviewWidget() override {
        // The view lets go of the document before the document goes.
        m_view->setDocument(nullptr);
        // Qt 6.4's renderer never deletes the thread it renders in; back
        // on this thread it ends and deletes it.
        if (auto* renderer = m_view->findChild<QPdfPageRenderer*>())
            renderer->setRenderMode(QPdfPageRenderer::RenderMode::SingleThreaded);
    }

private:
    QByteArray m_bytes;
    QBuffer m_buffer;
    QPdfDocument m_document{nullptr};
    QPdfView* m_view = nullptr;
};

} // namespace

bool PdfPreview::available() {
    return true;
}

QWidget* PdfPreview::make(const QByteArray& bytes, QWidget* parent) {
    return new PdfPreviewWidget(bytes, parent);
}

#else

bool PdfPreview::available() {
    return false;
}

QWidget* PdfPreview::make(const QByteArray&, QWidget*) {
    return nullptr;
}

#endif

} // namespace orv
