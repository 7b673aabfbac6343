/*
 * Builds the board's widgets from a card list and turns mouse input into move requests. rebuild()
 * lays out both columns, reusing a card's zone by id while gaps and footers are made anew. A zone
 * relays its mouse events to pressed(), moved() and released(), which feed the drag state; its
 * changed() signal runs showDragState() to update gaps, insertion lines and the faded card. The
 * card list itself changes through setCards(), so a finished drag merely calls the move callback.
 */
#include "shared/controls/dashboard/widgets/super_dashboard.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QBoxLayout>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>

#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "shared/controls/dashboard/super_dashboard_layout.h"
#include "shared/controls/dashboard/widgets/super_dashboard_card.h"

namespace orv {

namespace {

constexpr int kLineWidth = 2;
constexpr double kGapFillOpacity = 0.15;
constexpr int kGapRadius = 12;
constexpr int kDragElevationBlur = 18;

} // namespace

// The gap before a card (or after the last one) in edit mode: a thin
// strip that opens up while a drag hovers it.
class SuperDashboard::RowGap : public QWidget {
public:
    RowGap(int column, int row, QWidget* parent) : QWidget(parent), column(column), row(row) {
        setFixedHeight(kIdleGapHeight);
    }

    // The early return spares a relayout of the column when nothing changes. An active gap is 110
    // + 2 * 10 = 130 high, an idle one 8.
    void setActive(bool active) {
        if (active == m_active)
            return;
        m_active = active;
        setFixedHeight(active ? kActiveGapHeight + 2 * kActiveGapMargin : kIdleGapHeight);
        update();
    }
    bool isActive() const { return m_active; }

    const int column;
    const int row;

protected:
    void paintEvent(QPaintEvent*) override {
        if (!m_active)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // Inset by the margin above and below, so the fill is 110 of the 130 high.
        path.addRoundedRect(QRectF(rect().adjusted(0, kActiveGapMargin, 0, -kActiveGapMargin)), kGapRadius,
                            kGapRadius);
        p.fillPath(path, toQColor(argbWithOpacity(BuildContextX::colors(this).primary, kGapFillOpacity)));
    }

private:
    bool m_active = false;
};

// A card in its column: the card itself, the insertion line drawn over it
// while a drag hovers it, and the pointer events that start a drag.
class SuperDashboard::CardZone : public QWidget {
public:
    // The zone starts without a parent; rebuild() gives it one by adding it to a column's layout.
    CardZone(SuperDashboard* board, SuperDashboardCard* card)
        : QWidget(nullptr), m_board(board), m_card(card) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        card->setParent(this);
        layout->addWidget(card);
    }

    SuperDashboardCard* card() const { return m_card; }
    QString id() const { return m_card->card().id; }

    void setLine(SuperDashboardInsertionLine line) {
        m_lineAt = line;
        placeLine();
    }
    SuperDashboardInsertionLine line() const { return m_lineAt; }

    // Not const, unlike in gaps and footers: zones survive a rebuild, which writes their new place
    // here for hover() and showDragState() to read.
    int column = 0;
    int index = 0;

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        // The line is in no layout, so it has to follow the card's size by hand.
        placeLine();
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton || !m_board->isEditing()) {
            // Leaves the event to the parent widget, so other buttons and presses outside edit
            // mode start nothing.
            event->ignore();
            return;
        }
        m_board->pressed(this, event->globalPosition().toPoint(), event->position().toPoint());
        // Having taken the press, the zone keeps receiving moves and the release even when the
        // pointer is far outside it.
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override { m_board->moved(event->globalPosition().toPoint()); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            m_board->released();
    }

private:
    void placeLine() {
        if (m_lineAt == SuperDashboardInsertionLine::none) {
            if (m_line)
                m_line->hide();
            return;
        }
        // Made on the first drag over the card: most zones never need one.
        if (!m_line) {
            m_line = new QWidget(this);
            m_line->setAttribute(Qt::WA_TransparentForMouseEvents);
            m_line->setAutoFillBackground(true);
        }
        // Read at each placement, so the line takes the theme's current colour.
        QPalette p = m_line->palette();
        p.setColor(QPalette::Window, toQColor(BuildContextX::colors(this).primary));
        m_line->setPalette(p);
        // The frame is in the card's coordinates, while the line is a child of the zone.
        const QRect frame = m_card->frameRect().translated(m_card->pos());
        // QRect::bottom() is the last row inside the frame: with top 0 and height 100 it is 99, so
        // the line starts at 98 and covers rows 98 and 99.
        const int y =
            m_lineAt == SuperDashboardInsertionLine::top ? frame.top() : frame.bottom() - kLineWidth + 1;
        m_line->setGeometry(frame.left(), y, frame.width(), kLineWidth);
        m_line->show();
        m_line->raise();
    }

    SuperDashboard* m_board;
    SuperDashboardCard* m_card;
    QWidget* m_line = nullptr;
    SuperDashboardInsertionLine m_lineAt = SuperDashboardInsertionLine::none;
};

// The invisible area below a column in edit mode; a drop there puts the
// card at the end of the column.
class SuperDashboard::Footer : public QWidget {
public:
    Footer(int column, int count, QWidget* parent) : QWidget(parent), column(column), count(count) {
        setFixedHeight(kFooterHeight);
    }

    const int column;
    // The row a drop here asks for; a rebuild replaces the footer when the count changes.
    const int count;
};

SuperDashboard::SuperDashboard(Params params, QWidget* parent)
    : QWidget(parent), m_cards(std::move(params.cards)), m_editing(params.isEditing),
      m_onMove(std::move(params.onMove)), m_onToggleVisible(std::move(params.onToggleVisible)),
      m_drag(new SuperDashboardDrag(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    layout->addWidget(m_scroll);

    // Gets its parent from setWidget() below, which takes ownership and is called once the layout
    // is in place.
    m_content = new QWidget;
    m_content->setAutoFillBackground(false);
    auto* row = new QHBoxLayout(m_content);
    row->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    row->setSpacing(kColumnGap);
    for (Column& column : m_columns) {
        column.widget = new QWidget(m_content);
        // Ignored widths give both columns the same share of the row.
        column.widget->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        column.layout = new QVBoxLayout(column.widget);
        column.layout->setContentsMargins(0, 0, 0, 0);
        column.layout->setSpacing(0);
        row->addWidget(column.widget, 1, Qt::AlignTop);
    }
    m_scroll->setWidget(m_content);

    connect(m_drag, &StateHolder::changed, this, &SuperDashboard::showDragState);
    // Needs the column layouts created above.
    rebuild();
}

SuperDashboard::~SuperDashboard() = default;

// A running drag survives new cards as long as the dragged one is still among them. It is ended
// before the rebuild, while the zones and gaps that showDragState() walks are still the old,
// complete set.
void SuperDashboard::setCards(const SuperDashboardCards& cards) {
    m_cards = cards;
    if (m_drag->isDragging()) {
        const QString dragged = *m_drag->state().draggedId;
        if (std::none_of(cards.cbegin(), cards.cend(),
                         [&](const SuperDashboardModel& c) { return c.id == dragged; }))
            endDrag();
    }
    rebuild();
}

void SuperDashboard::setEditing(bool editing) {
    if (editing == m_editing)
        return;
    m_editing = editing;
    // Also forgets a press that has not become a drag yet, so it cannot lift a card after the mode
    // changed.
    endDrag();
    rebuild();
}

// Returns the card's existing zone, updated to the model and mode, or makes and registers a new
// one. The caller places it in a column.
SuperDashboard::CardZone* SuperDashboard::zoneFor(const SuperDashboardModel& model) {
    CardZone* zone = m_zones.value(model.id);
    if (zone) {
        zone->card()->setCard(model);
        zone->card()->setEditing(m_editing);
        return zone;
    }
    // The callback outlives the model reference, which points into a list local to rebuild(), so
    // it captures its own copy of the id.
    const QString id = model.id;
    auto* card = new SuperDashboardCard(model, m_editing, [this, id] {
        if (m_onToggleVisible)
            m_onToggleVisible(id);
    });
    zone = new CardZone(this, card);
    m_zones.insert(id, zone);
    return zone;
}

// Drops zones of cards no longer shown, empties both columns, then refills them in layout order.
// In edit mode a column of n cards gets n + 1 gaps and a footer; outside it, plain spacing.
void SuperDashboard::rebuild() {
    const SuperDashboardColumns shown = layoutDashboardColumns(m_cards, m_editing);
    QSet<QString> ids;
    for (const SuperDashboardCards* list : {&shown.left, &shown.right}) {
        for (const SuperDashboardModel& card : *list)
            ids.insert(card.id);
    }
    // Cards no longer shown go; the others keep their widgets and bodies.
    for (auto it = m_zones.begin(); it != m_zones.end();) {
        if (ids.contains(it.key())) {
            ++it;
            continue;
        }
        it.value()->hide();
        // Deferred, since a rebuild can run inside one of this zone's own events, for example when
        // the owner answers a request with new cards at once.
        it.value()->deleteLater();
        it = m_zones.erase(it);
    }

    for (int c = 0; c < 2; ++c) {
        Column& column = m_columns[c];
        while (QLayoutItem* item = column.layout->takeAt(0)) {
            QWidget* w = item->widget();
            // Zones are left alone here: those still shown are added again below, the others are
            // already on their way out.
            if (w && !dynamic_cast<CardZone*>(w)) {
                w->hide();
                w->deleteLater(); // a gap may be the widget under the pointer right now
            }
            // takeAt() hands over the item; deleting it leaves its widget alive.
            delete item;
        }
        column.gaps.clear();
        column.cards.clear();
        column.footer = nullptr;

        const SuperDashboardCards& cards = c == 0 ? shown.left : shown.right;
        const int count = int(cards.size());
        // Equal to the idle gap's height, so the space above a card is the same in both modes.
        if (!m_editing)
            column.layout->addSpacing(kCardGap);
        for (int i = 0; i < count; ++i) {
            if (m_editing) {
                auto* gap = new RowGap(c, i, column.widget);
                column.gaps.append(gap);
                column.layout->addWidget(gap);
            } else if (i > 0) {
                column.layout->addSpacing(kCardGap);
            }
            CardZone* zone = zoneFor(cards[i]);
            zone->column = c;
            zone->index = i;
            column.cards.append(zone);
            column.layout->addWidget(zone);
            // A board not on screen shows its zones with itself, laid out
            // once at their real size; polishing them now would lay them
            // out for nothing.
            if (isVisible())
                zone->show();
        }
        if (m_editing) {
            // Carries row == count, the place after the last card: three cards have gaps 0 to 3.
            auto* last = new RowGap(c, count, column.widget);
            column.gaps.append(last);
            column.layout->addWidget(last);
            column.footer = new Footer(c, count, column.widget);
            column.layout->addWidget(column.footer);
        }
        column.layout->addStretch(1);
    }
    // The new gaps start idle and zones may have a new index, so a drag still running has to be
    // painted again.
    showDragState();
}

// Pulls the whole picture from the drag state instead of tracking differences; whatever was
// highlighted before is reset by the same pass.
void SuperDashboard::showDragState() {
    for (int c = 0; c < 2; ++c) {
        const Column& column = m_columns[c];
        for (RowGap* gap : column.gaps)
            gap->setActive(m_drag->isRowGapActive(c, gap->row, int(column.cards.size())));
        for (CardZone* zone : column.cards) {
            zone->setLine(m_drag->insertionLine(c, zone->index));
            zone->card()->setDragGhost(m_drag->isDragged(zone->id()));
        }
    }
}

// Lists ids by displayed column: outside edit mode, right-hand cards appear under column 0 when
// the left has none to show. An index other than 0 or 1 gives an empty list.
QStringList SuperDashboard::columnIds(int column) const {
    QStringList ids;
    if (column < 0 || column > 1)
        return ids;
    for (const CardZone* zone : m_columns[column].cards)
        ids << zone->id();
    return ids;
}

// Null for an unknown id and for a card that is not shown now.
SuperDashboardCard* SuperDashboard::card(const QString& id) const {
    const CardZone* zone = m_zones.value(id);
    return zone ? zone->card() : nullptr;
}

// Null outside edit mode, where the columns hold no gaps.
QWidget* SuperDashboard::rowGap(int column, int row) const {
    if (column < 0 || column > 1)
        return nullptr;
    for (RowGap* gap : m_columns[column].gaps) {
        if (gap->row == row)
            return gap;
    }
    return nullptr;
}

QWidget* SuperDashboard::footer(int column) const {
    return column >= 0 && column <= 1 ? m_columns[column].footer : nullptr;
}

// Records the press without lifting the card; moved() decides whether it becomes a drag.
void SuperDashboard::pressed(CardZone* zone, QPoint global, QPoint local) {
    if (m_drag->isDragging())
        return;
    m_press = Press{zone, global, local};
}

void SuperDashboard::moved(QPoint global) {
    // Null without a press, after endDrag(), or once the pressed zone has been deleted.
    if (!m_press.zone)
        return;
    if (!m_drag->isDragging()) {
        // Horizontal and vertical distance are added: with a start distance of 10, a move by 6 and
        // 5 counts as 11 and lifts the card.
        if ((global - m_press.global).manhattanLength() < QApplication::startDragDistance())
            return;
        startDrag();
    }
    // Lifting falls through to here, so the same event places the picture and finds the first
    // target. A pointer at (200, 150) on the board with anchor (20, 10) puts it at (180, 140).
    if (m_dragImage)
        m_dragImage->move(mapFromGlobal(global) - m_press.anchor);
    hover(global);
}

void SuperDashboard::released() {
    if (!m_drag->isDragging()) {
        m_press = Press{};
        return;
    }
    // The order matters: drop() must read the target before endDrag() clears it, and the callback
    // comes last, because the owner may call setCards() from it and should find the board idle.
    const std::optional<SuperDashboardMoveRequest> move = m_drag->drop();
    endDrag();
    if (move && m_onMove)
        m_onMove(move->cardId, move->column, move->row);
}

void SuperDashboard::startDrag() {
    CardZone* zone = m_press.zone;
    if (!zone)
        return;
    // The floating card is a picture of the card as it looks now, at its
    // column's width, lifted with a shadow.
    SuperDashboardCard* card = zone->card();
    const qreal dpr = devicePixelRatioF();
    // Sized in device pixels to stay sharp: a 300 x 120 card at ratio 2 needs 600 x 240.
    QPixmap picture(card->size() * dpr);
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent); // the margins around the rounded frame stay clear
    // DrawChildren without the window background flag keeps the cleared margins transparent.
    card->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    // A child of the board, not of the scrolled content, so it neither scrolls away nor turns up
    // in hover()'s search for the widget under the pointer.
    auto* image = new QLabel(this);
    image->setAttribute(Qt::WA_TransparentForMouseEvents);
    image->setAttribute(Qt::WA_TranslucentBackground);
    image->setPixmap(picture);
    image->resize(card->size());
    auto* shadow = new QGraphicsDropShadowEffect(image);
    shadow->setBlurRadius(kDragElevationBlur);
    shadow->setOffset(0, 4);
    shadow->setColor(toQColor(argbWithOpacity(BuildContextX::colors(this).shadow, 0.3)));
    image->setGraphicsEffect(shadow);
    image->show();
    image->raise();
    m_dragImage = image;
    // Comes after the picture is taken, because the resulting changed() marks the original as the
    // ghost.
    m_drag->start(zone->id(), m_press.anchor);
    // Lets Escape reach keyPressEvent() whichever widget has the focus; endDrag() releases it.
    grabKeyboard();
}

void SuperDashboard::hover(QPoint global) {
    QWidget* viewport = m_scroll->viewport();
    const QPoint inContent = m_content->mapFromGlobal(global);
    // The content can be taller than the viewport, so a pointer outside the visible part must not
    // hit widgets scrolled out of view.
    QWidget* under =
        viewport->rect().contains(viewport->mapFromGlobal(global)) ? m_content->childAt(inContent) : nullptr;
    // childAt() finds the innermost widget, such as something inside a card's body, so the search
    // climbs until it meets a gap, zone or footer.
    for (QWidget* w = under; w && w != m_content; w = w->parentWidget()) {
        if (auto* gap = dynamic_cast<RowGap*>(w)) {
            m_drag->hoverRowGap(gap->column, gap->row);
            autoScroll(global.y());
            return;
        }
        if (auto* zone = dynamic_cast<CardZone*>(w)) {
            const QPoint local = zone->mapFromGlobal(global);
            // A refused card, the dragged one itself, does not scroll the board either.
            if (m_drag->hoverCard(zone->column, zone->index, zone->id(), local.y(), zone->height()))
                autoScroll(global.y());
            return;
        }
        if (auto* footer = dynamic_cast<Footer*>(w)) {
            m_drag->hoverFooter(footer->column, footer->count);
            autoScroll(global.y());
            return;
        }
    }
    // Reached over padding, the space between columns or outside the viewport.
    m_drag->leave();
}

// Runs once per pointer movement over an accepting target; the pointer and the board's top are
// both in global coordinates.
void SuperDashboard::autoScroll(int globalY) {
    QScrollBar* bar = m_scroll->verticalScrollBar();
    const double next = dashboardAutoScrollOffset(globalY, mapToGlobal(QPoint(0, 0)).y(), height(),
                                                  bar->value(), bar->maximum());
    bar->setValue(int(std::lround(next)));
}

// Brings the board back to idle from whatever stage, and does no harm when no drag runs. Clearing
// the press keeps further moves with the button still down from lifting the card again after
// Escape.
void SuperDashboard::endDrag() {
    m_press = Press{};
    m_drag->cancel();
    // The QPointer becomes null by itself on deletion.
    if (m_dragImage)
        delete m_dragImage.data();
    // The board may get here without having grabbed the keyboard, so another widget's grab is left
    // alone.
    if (QWidget::keyboardGrabber() == this)
        releaseKeyboard();
}

void SuperDashboard::keyPressEvent(QKeyEvent* event) {
    // Without a drag, Escape takes the default path, so a parent can still react to it.
    if (event->key() == Qt::Key_Escape && m_drag->isDragging()) {
        endDrag();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace orv
