/*
 * Arranges child items in rows that break when the width runs out, the way words wrap in text.
 * Both the height query from the header and setGeometry() go through doLayout(), so measured and
 * applied positions follow the same breaking rule; only the apply flag decides whether items move.
 * The layout owns its item objects and deletes those still held when it goes.
 */
#include "core/components/widgets/flow_layout.h"

#include <QWidget>

namespace orv {

FlowLayout::FlowLayout(QWidget* parent, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent), m_hSpacing(horizontalSpacing), m_vSpacing(verticalSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::setLineAlignment(Qt::Alignment alignment) {
    m_lineAlignment = alignment;
    invalidate();
}

void FlowLayout::addItem(QLayoutItem* item) {
    m_items.append(item);
}

QLayoutItem* FlowLayout::takeAt(int index) {
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

QSize FlowLayout::sizeHint() const {
    // One line of everything: the width the layout would like.
    int w = 0;
    // Empty items, such as hidden widgets, add neither width nor gap: widths 30 and 50 with a gap
    // of 8 give 88.
    int h = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize s = item->sizeHint();
        w += (w > 0 ? m_hSpacing : 0) + s.width();
        h = std::max(h, s.height());
    }
    const QMargins m = contentsMargins();
    return QSize(w + m.left() + m.right(), h + m.top() + m.bottom());
}

// The widest single item sets the minimum width, since everything else can wrap below it.
QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    doLayout(rect, true);
}

int FlowLayout::doLayout(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    const bool alignRight = m_lineAlignment.testFlag(Qt::AlignRight);
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    QList<QPair<QLayoutItem*, QRect>> line;
    // Items are centred on their line; a right-aligned line moves by the
    // room left at its end.
    const auto placeLine = [&] {
        // A line is placed only once complete, because the shift and the vertical centring need
        // its last item and final height.
        const int shift = alignRight && !line.isEmpty() ? area.right() - line.last().second.right() : 0;
        for (const auto& [item, r] : line)
            item->setGeometry(r.translated(std::max(0, shift), (lineHeight - r.height()) / 2));
        line.clear();
    };
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize s = item->sizeHint();
        // QRect::right() is the last column inside, hence the + 1: in an area 100 wide from 0, an
        // item at 60 may be 40 wide but not 41. The first item of a line never wraps, however wide
        // it is.
        if (x > area.x() && x + s.width() > area.right() + 1) {
            if (apply)
                placeLine();
            x = area.x();
            y += lineHeight + m_vSpacing;
            lineHeight = 0;
        }
        if (apply)
            line.append({item, QRect(QPoint(x, y), s)});
        x += s.width() + m_hSpacing;
        lineHeight = std::max(lineHeight, s.height());
    }
    if (apply)
        placeLine();
    // y already includes the top margin, so only the bottom one is added.
    return y + lineHeight - rect.y() + contentsMargins().bottom();
}

} // namespace orv
