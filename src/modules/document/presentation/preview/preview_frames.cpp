/*
 * Shows a file viewer on a rounded page centred in a widget. PreviewByType chooses the subclass by
 * content type, and the two subclasses differ in nothing but the ratio and corner radius they hand
 * to the shared base. The base places the page by hand: a resize and a change of limits both run
 * place(), which sets the page's geometry, and the page's own resize then cuts its children to the
 * rounded corners.
 */
#include "modules/document/presentation/preview/preview_frames.h"

#include <algorithm>

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "modules/document/presentation/preview/file_viewer_widget.h"
#include "modules/document/services/preview/document_preview_rules.h"

namespace orv {

namespace {

constexpr int kPageRadius = 4;
constexpr int kMediaRadius = 12;

// The paper, or the media frame's ground: it clips the viewer to its
// rounded corners.
class FramePage : public QWidget {
public:
    FramePage(int radius, bool paper, QWidget* parent) : QWidget(parent), m_radius(radius), m_paper(paper) {}

protected:
    void paintEvent(QPaintEvent*) override {
        // Without paper nothing is painted, so what lies behind shows through wherever the viewer
        // leaves a gap.
        if (!m_paper)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(rect(), m_radius, m_radius);
    }

    void resizeEvent(QResizeEvent*) override {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        // The path is in the page's coordinates but masks the child in its own. The two agree
        // because the layout has no margins and the viewer starts at 0,0. A child added later
        // stays square until the next resize.
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            child->setMask(QRegion(path.toFillPolygon().toPolygon()));
    }

private:
    int m_radius;
    bool m_paper;
};

} // namespace

PreviewFrame::PreviewFrame(AppScope& scope, const Params& params, std::optional<double> ratio,
                           int cornerRadius, QWidget* parent)
    : QWidget(parent), m_ratio(ratio), m_maxWidth(params.maxWidth), m_maxHeight(params.maxHeight) {
    // A given ratio also means white paper here, and a shadow below.
    auto* page = new FramePage(cornerRadius, ratio.has_value(), this);
    m_page = page;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    // The frame sets the page's size; what the viewer shows does not.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    m_viewer = new FileViewerWidget(scope, params.address, params.contentType, params.onDownload, page);
    layout->addWidget(m_viewer);
    if (ratio) {
        auto* shadow = new QGraphicsDropShadowEffect(page);
        shadow->setColor(QColor(0, 0, 0, 64));
        shadow->setOffset(0, 8);
        shadow->setBlurRadius(18);
        page->setGraphicsEffect(shadow);
    }
    setMinimumSize(1, 1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QRect PreviewFrame::frameRect() const {
    return m_page->geometry();
}

// New limits bring no resize event with them, so the page is placed again at once.
void PreviewFrame::setLimits(int maxWidth, int maxHeight) {
    m_maxWidth = maxWidth;
    m_maxHeight = maxHeight;
    place();
}

void PreviewFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void PreviewFrame::place() {
    const int availableWidth = std::min(width(), m_maxWidth);
    const int availableHeight = std::min(height(), m_maxHeight);
    QSize size(availableWidth, availableHeight);
    // Height is tried first, width is the fallback. With ratio 0.5 in 800 x 600 the page is 300 x
    // 600; in 200 x 600 a width of 300 does not fit, so it becomes 200 x 400.
    if (m_ratio) {
        const int widthByHeight = int(availableHeight * *m_ratio);
        size = widthByHeight <= availableWidth ? QSize(widthByHeight, availableHeight)
                                               : QSize(availableWidth, int(availableWidth / *m_ratio));
    }
    // Centred in the whole widget, not in the limits: a page 300 wide in a widget 800 wide starts
    // at x = 250.
    m_page->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
}

A4DocumentPreview::A4DocumentPreview(AppScope& scope, const Params& params, QWidget* parent)
    : PreviewFrame(scope, params, DocumentPreviewRules::a4Ratio, kPageRadius, parent) {}

MediaPreview::MediaPreview(AppScope& scope, const Params& params, QWidget* parent)
    : PreviewFrame(scope, params, std::nullopt, kMediaRadius, parent) {}

PreviewFrame* PreviewByType::make(AppScope& scope, const PreviewFrame::Params& params, QWidget* parent) {
    if (DocumentPreviewRules::usesMediaFrame(params.contentType))
        return new MediaPreview(scope, params, parent);
    return new A4DocumentPreview(scope, params, parent);
}

} // namespace orv
