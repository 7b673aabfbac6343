/*
 * Fetches the file behind a preview address and shows it as an image, a PDF or a text. The
 * constructor derives the kind and either settles on the note at once or starts the download,
 * whose result goes to showBytes() or showFailure(). Each outcome selects a page of the stacked
 * layout and ends in setState(), which announces it. ImagePanZoomView displays the decoded image
 * and keeps its own zoom value.
 */
#include "modules/document/presentation/preview/file_viewer_widget.h"

#include <algorithm>
#include <cmath>

#include <QBuffer>
#include <QGraphicsPixmapItem>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "core/logging/app_logger.h"
#include "core/scope/app_scope.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "modules/document/data/document_repository.h"
#include "modules/document/presentation/preview/pdf_preview.h"
#include "modules/document/presentation/preview/preview_parts.h"

namespace orv {

namespace {

// One wheel notch zooms by this factor.
constexpr double kWheelStep = 1.15;

// The address goes through addressForLog() first; log it only in that form, as the warning in the
// constructor does too.
void logViewer(const char* what, const QString& address) {
    AppLogger::log(LogLevel::debug, QString::fromLatin1(what) + DocumentPreviewRules::addressForLog(address),
                   {.source = QStringLiteral("FileViewerWidget"), .sourceType = LogSourceType::system});
}

} // namespace

ImagePanZoomView::ImagePanZoomView(const QImage& image, QWidget* parent)
    : QGraphicsView(parent), m_imageSize(image.size()) {
    auto* scene = new QGraphicsScene(this);
    scene->addItem(new QGraphicsPixmapItem(QPixmap::fromImage(image)));
    setScene(scene);
    setDragMode(QGraphicsView::ScrollHandDrag);
    // Zooming keeps the image point under the mouse in place.
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::NoFrame);
    setRenderHint(QPainter::SmoothPixmapTransform);
}

// At the upper limit a notch asks for 5.0 * 1.15 = 5.75, which is clamped to exactly 5.0 and so
// equals m_zoom, and nothing happens. The transform is set from m_zoom as a whole, not multiplied
// onto the old one, so the two cannot drift apart.
void ImagePanZoomView::zoomBy(double factor) {
    const double next = std::clamp(m_zoom * factor, minZoom, maxZoom);
    if (next == m_zoom)
        return;
    m_zoom = next;
    setTransform(QTransform::fromScale(m_zoom, m_zoom));
}

void ImagePanZoomView::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    // A purely horizontal turn is left to the base class, which scrolls.
    if (delta == 0)
        return QGraphicsView::wheelEvent(event);
    // One notch is 120 units, so 120 gives 1.15, 240 gives about 1.32 and -120 about 0.87. Finer
    // devices sending 60 get about 1.07, and two such steps equal one notch.
    zoomBy(std::pow(kWheelStep, delta / 120.0));
    event->accept();
}

// The kind is derived from m_address, not from the parameter, which has been moved from by then.
// This relies on m_address being declared before m_kind.
FileViewerWidget::FileViewerWidget(AppScope& scope, QString address, QString contentType,
                                   std::function<void()> onDownload, QWidget* parent)
    : QWidget(parent), m_address(std::move(address)),
      m_kind(DocumentPreviewRules::viewerKind(contentType, m_address)) {
    logViewer("FileViewer init ", m_address);
    m_pages = new QStackedLayout(this);
    m_loadingPage = makePreviewProgressPage(this);
    m_pages->addWidget(m_loadingPage);
    m_notePage = new QWidget(this);
    auto* note = new QVBoxLayout(m_notePage);
    note->setAlignment(Qt::AlignCenter);
    m_note = new QLabel(m_notePage);
    m_note->setAlignment(Qt::AlignCenter);
    m_note->setWordWrap(true);
    note->addWidget(m_note);
    if (onDownload) {
        m_downloadButton = new QPushButton(m_notePage);
        // The callback is moved into the connection, so onDownload must not be used after this.
        connect(m_downloadButton, &QPushButton::clicked, this, std::move(onDownload));
        note->addWidget(m_downloadButton, 0, Qt::AlignHCenter);
        bindUi(m_downloadButton, [this] {
            m_downloadButton->setText(
                BuildContextX::l10n(this).pick(u"Herunterladen", u"Download", u"Télécharger", u"Scarica"));
            applyButtonStyle(m_downloadButton, BuildContextX::textButtonStyle(this, UIRegion::content),
                             ButtonDensity::compact);
        });
    }
    m_pages->addWidget(m_notePage);

    DocumentRepository& repository = scope.read(documentRepositoryProvider);
    // A PDF is fetched only if the PDF preview is available; otherwise it gets the note like other
    // kinds, without a download.
    const bool fetches =
        m_kind == FileViewerKind::image || (m_kind == FileViewerKind::pdf && PdfPreview::available());
    // Only the REST server's own addresses are fetched; anything else is
    // no preview of ours.
    if (!fetches || !repository.isPreviewAddress(m_address)) {
        // This emits stateChanged() while the constructor still runs, before a caller can connect,
        // so callers should also read state() after creating a viewer.
        showNote();
        return;
    }
    m_pages->setCurrentWidget(m_loadingPage);
    // Until the result arrives the state stays at its initial value, loading. The result's data is
    // read only after the failure branch has returned.
    repository.fetchPreview(m_address, &m_download, [this](RepoResult<QByteArray> result) {
        if (result.isFailure()) {
            AppLogger::warning(
                QStringLiteral("Vorschau nicht geladen"),
                {.source = QStringLiteral("FileViewerWidget"),
                 .data = {{QStringLiteral("address"), DocumentPreviewRules::addressForLog(m_address)},
                          {QStringLiteral("error"), result.message().value_or(QString())}}});
            return showFailure();
        }
        showBytes(*result.data());
    });
}

FileViewerWidget::~FileViewerWidget() {
    logViewer("FileViewer dispose ", m_address);
}

// The label has no text until the note or the failure is shown, so this is empty while loading and
// beside a shown file.
QString FileViewerWidget::noteText() const {
    return m_note->text();
}

// The constructor fetches only images and PDFs, so whatever is not an image here is a PDF. If no
// PDF view can be made, the note appears and not the failure, unlike an image that cannot be
// decoded.
void FileViewerWidget::showBytes(const QByteArray& bytes) {
    if (m_kind == FileViewerKind::image)
        return showImage(bytes);
    m_pdfView = PdfPreview::make(bytes, this);
    if (!m_pdfView)
        return showNote();
    m_pages->addWidget(m_pdfView);
    m_pages->setCurrentWidget(m_pdfView);
    setState(State::shown);
}

void FileViewerWidget::showImage(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Must be set before read(), which then returns a null image for anything larger. At four
    // bytes a pixel, 8000 x 8000 takes about 244 MB and passes, while 10000 x 10000 takes about
    // 381 MB and ends in showFailure().
    reader.setAllocationLimit(imageAllocationLimitMb);
    // Applies the orientation stored in the file, so that a photo taken sideways appears upright;
    // imageSize() is then the turned size.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        return showFailure();
    m_imageView = new ImagePanZoomView(image, this);
    m_pages->addWidget(m_imageView);
    m_pages->setCurrentWidget(m_imageView);
    setState(State::shown);
}

// The text is set inside bindUi because it depends on language and theme. The note and the failure
// share one label and one page.
void FileViewerWidget::showNote() {
    bindUi(m_note, [this] {
        const AppLocalizations& l10n = BuildContextX::l10n(this);
        m_note->setText(l10n.pick(u"Keine Vorschau verfügbar.", u"No preview is available.",
                                  u"Aucun aperçu disponible.", u"Nessuna anteprima disponibile.") +
                        u'\n' +
                        l10n.pick(u"Datei kann heruntergeladen werden.", u"The file can be downloaded.",
                                  u"Le fichier peut être téléchargé.", u"Il file può essere scaricato."));
        applyTextStyle(m_note, BuildContextX::textStyle(this, UITextRole::body, UIRegion::content));
    });
    m_pages->setCurrentWidget(m_notePage);
    setState(State::note);
}

// Uses the note page, so a download button created in the constructor is offered here as well.
// Only the text, its colour and the state differ from showNote().
void FileViewerWidget::showFailure() {
    bindUi(m_note, [this] {
        const AppLocalizations& l10n = BuildContextX::l10n(this);
        m_note->setText(l10n.pick(u"Die Vorschau konnte nicht geladen werden.",
                                  u"The preview could not be loaded.", u"L’aperçu n’a pas pu être chargé.",
                                  u"Non è stato possibile caricare l’anteprima."));
        TextStyle body = BuildContextX::textStyle(this, UITextRole::body, UIRegion::content);
        body.color = BuildContextX::colors(this).onSurfaceVariant;
        applyTextStyle(m_note, body);
    });
    m_pages->setCurrentWidget(m_notePage);
    setState(State::failed);
}

// Called last in each outcome, after the page is switched, so a slot on stateChanged() finds the
// new state and the finished view.
void FileViewerWidget::setState(State state) {
    m_state = state;
    emit stateChanged();
}

} // namespace orv
