#pragma once

#include <functional>
#include <optional>

#include <QPointer>
#include <QWidget>

namespace orv {

class AppScope;
class FileViewerWidget;

// A frame around the file viewer, centred within its limits (none where
// not given): an A4 page of white paper with a shadow, or the rounded
// frame of images and videos.
class PreviewFrame : public QWidget {
    Q_OBJECT

public:
    static constexpr int unbounded = QWIDGETSIZE_MAX;

    struct Params {
        QString address;
        QString contentType;
        int maxWidth = unbounded;
        int maxHeight = unbounded;
        // Offered by the viewer where it has no preview.
        std::function<void()> onDownload = {};
    };

    FileViewerWidget* viewer() const { return m_viewer; }
    // The rectangle the frame shows the file in, in this widget.
    QRect frameRect() const;
    void setLimits(int maxWidth, int maxHeight);
    int maxHeight() const { return m_maxHeight; }

protected:
    // ratio: width over height of the frame, none to fill the limits.
    PreviewFrame(AppScope& scope, const Params& params, std::optional<double> ratio, int cornerRadius,
                 QWidget* parent);

    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    std::optional<double> m_ratio;
    int m_maxWidth;
    int m_maxHeight;
    QWidget* m_page = nullptr;
    FileViewerWidget* m_viewer = nullptr;
};

// A document on an A4 page.
class A4DocumentPreview : public PreviewFrame {
    Q_OBJECT

public:
    A4DocumentPreview(AppScope& scope, const Params& params, QWidget* parent = nullptr);
};

// An image or video in a frame with rounded corners.
class MediaPreview : public PreviewFrame {
    Q_OBJECT

public:
    MediaPreview(AppScope& scope, const Params& params, QWidget* parent = nullptr);
};

// The frame that suits the content type: images and videos in the media
// frame, everything else on a page.
class PreviewByType {
public:
    static PreviewFrame* make(AppScope& scope, const PreviewFrame::Params& params, QWidget* parent = nullptr);
};

} // namespace orv
