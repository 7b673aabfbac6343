/*
 * Slides of content are shown in a panel along the bottom edge of a cover that dims what lies
 * behind it. The constructor stacks a drag handle and the content in the panel, and coverPlaced
 * sizes the panel from its layout and the cover's height. eventFilter watches the content and has
 * coverPlaced run again when its layout changes. Escape or a press on the dimmed area closes the
 * sheet.
 */
#include "shared/layout/widgets/modal_bottom_sheet.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"

namespace orv {

namespace {

constexpr int kSheetHandleWidth = 32;
constexpr int kSheetHandleHeight = 4;
constexpr int kSheetHandleMargin = 12;
const QColor kSheetScrim(0, 0, 0, 82);

// The panel: the surface colour with rounded top corners.
class SheetPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Each top corner is a quadratic curve with the square corner as its control point. The area
    // outside the path stays unpainted, so the scrim shows through there.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        const double k = ModalBottomSheet::kRadius;
        QPainterPath path;
        path.moveTo(r.left(), r.bottom() + 1);
        path.lineTo(r.left(), r.top() + k);
        path.quadTo(r.left(), r.top(), r.left() + k, r.top());
        path.lineTo(r.right() + 1 - k, r.top());
        path.quadTo(r.right() + 1, r.top(), r.right() + 1, r.top() + k);
        path.lineTo(r.right() + 1, r.bottom() + 1);
        path.closeSubpath();
        p.fillPath(path, toQColor(BuildContextX::colors(this).surface));
    }
};

class SheetDragHandle : public QWidget {
public:
    explicit SheetDragHandle(QWidget* parent) : QWidget(parent) {
        // The bar plus its margin above and below: 4 + 2 * 12 = 28 pixels.
        setFixedHeight(kSheetHandleHeight + 2 * kSheetHandleMargin);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        QColor c = toQColor(BuildContextX::colors(this).onSurfaceVariant);
        c.setAlphaF(0.4);
        p.setBrush(c);
        // Centred across the strip: at a width of 400 the bar runs from 184 to 216. A radius of
        // half its height makes the ends round.
        p.drawRoundedRect(QRectF((width() - kSheetHandleWidth) / 2.0, kSheetHandleMargin, kSheetHandleWidth,
                                 kSheetHandleHeight),
                          kSheetHandleHeight / 2.0, kSheetHandleHeight / 2.0);
    }
};

} // namespace

ModalBottomSheet::ModalBottomSheet(QWidget* anchor, QWidget* content)
    : WindowCover(anchor), m_content(content) {
    setObjectName(QStringLiteral("modalBottomSheet"));
    // Keeps mouse events that the sheet leaves unhandled from travelling on to its parent widget.
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::StrongFocus);
    m_panel = new SheetPanel(this);
    m_panel->setObjectName(QStringLiteral("sheetPanel"));
    // A press on the panel's own free space stays there.
    m_panel->setAttribute(Qt::WA_NoMousePropagation);
    auto* column = new QVBoxLayout(m_panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_handle = new SheetDragHandle(m_panel);
    m_handle->setObjectName(QStringLiteral("sheetDragHandle"));
    column->addWidget(m_handle);
    if (content) {
        // The layout makes the panel the content's parent, so the content is destroyed together
        // with the sheet unless it is moved elsewhere first.
        column->addWidget(content);
        content->installEventFilter(this);
    }
}

bool ModalBottomSheet::open() {
    if (!WindowCover::open())
        return false;
    // Without the focus, Escape would not reach keyPressEvent. It is taken only once the base
    // class has opened the cover.
    setFocus(Qt::PopupFocusReason);
    return true;
}

// The panel gets the height it wants, but leaves at least kTopGap free above it. With room for
// 600, a wish of 800 is cut to 600, while a wish of 200 is met and sits flush with the bottom
// edge. Content that wraps is measured at the cover's full width, as its height depends on it.
void ModalBottomSheet::coverPlaced() {
    const int room = qMax(0, height() - kTopGap);
    const int wanted =
        m_panel->hasHeightForWidth() ? m_panel->heightForWidth(width()) : m_panel->sizeHint().height();
    const int h = qMin(room, wanted);
    m_panel->setGeometry(0, height() - h, width(), h);
}

bool ModalBottomSheet::eventFilter(QObject* watched, QEvent* event) {
    // The content's new height, once it has settled.
    if (isOpen() && watched == m_content && event->type() == QEvent::LayoutRequest)
        QMetaObject::invokeMethod(this, &ModalBottomSheet::coverPlaced, Qt::QueuedConnection);
    return WindowCover::eventFilter(watched, event);
}

void ModalBottomSheet::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ModalBottomSheet::mousePressEvent(QMouseEvent* event) {
    // Only the dimmed part reaches here: the panel takes its own presses.
    event->accept();
    close();
}

void ModalBottomSheet::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kSheetScrim);
}

} // namespace orv
