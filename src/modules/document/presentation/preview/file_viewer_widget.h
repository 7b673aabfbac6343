#pragma once

#include <functional>

#include <QGraphicsView>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "modules/document/services/preview/document_preview_rules.h"

class QLabel;
class QPushButton;
class QStackedLayout;

namespace orv {

class AppScope;

// An image that pans by dragging and zooms with the wheel, from half to
// five times its size, without clipping it.
class ImagePanZoomView : public QGraphicsView {
    Q_OBJECT

public:
    static constexpr double minZoom = 0.5;
    static constexpr double maxZoom = 5.0;

    explicit ImagePanZoomView(const QImage& image, QWidget* parent = nullptr);

    double zoom() const { return m_zoom; }
    // Multiplies the zoom by factor, kept within its range.
    void zoomBy(double factor);
    QSize imageSize() const { return m_imageSize; }

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    double m_zoom = 1.0;
    QSize m_imageSize;
};

// Shows the file behind a preview address by its content type: an image in
// the pan-and-zoom view, a PDF in the PDF viewer, anything else as a note
// that no preview is available. It fetches the bytes itself, only from the
// REST server the preview addresses point to; going, it cancels its
// download. A viewer belongs to one address: a new address needs a new one.
// The bytes are only ever decoded as an image or a PDF.
class FileViewerWidget : public QWidget {
    Q_OBJECT

public:
    // The largest image the viewer decodes, in megabytes of pixels.
    static constexpr int imageAllocationLimitMb = 256;

    enum class State { loading, shown, failed, note };

    // onDownload, when given, is offered beside the note and the failure,
    // so that a file without a preview can still be had.
    FileViewerWidget(AppScope& scope, QString address, QString contentType,
                     std::function<void()> onDownload = {}, QWidget* parent = nullptr);
    ~FileViewerWidget() override;

    const QString& address() const { return m_address; }
    FileViewerKind kind() const { return m_kind; }
    State state() const { return m_state; }
    // The image view once the image is shown, else null.
    ImagePanZoomView* imageView() const { return m_imageView; }
    // The PDF viewer once the document is loaded, else null.
    QWidget* pdfView() const { return m_pdfView; }
    // The visible texts of the note or failure.
    QString noteText() const;
    // The download offered with the note; null without one.
    QPushButton* downloadButton() const { return m_downloadButton; }

signals:
    void stateChanged();

private:
    void showBytes(const QByteArray& bytes);
    void showImage(const QByteArray& bytes);
    void showNote();
    void showFailure();
    void setState(State state);

    QString m_address;
    FileViewerKind m_kind;
    State m_state = State::loading;
    QStackedLayout* m_pages = nullptr;
    QWidget* m_loadingPage = nullptr;
    QWidget* m_notePage = nullptr;
    QLabel* m_note = nullptr;
    QPushButton* m_downloadButton = nullptr;
    QPointer<ImagePanZoomView> m_imageView;
    QPointer<QWidget> m_pdfView;
    // The download's context: it goes with the viewer, which cancels it.
    QObject m_download;
};

} // namespace orv
