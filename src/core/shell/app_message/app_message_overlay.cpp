#include "core/shell/app_message/app_message_overlay.h"

#include <algorithm>

#include <QBoxLayout>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include "core/shell/app_message/app_message_card.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"

namespace orv {

namespace {

// Room around the cards for their shadow (elevation 10).
constexpr int kShadow = 10;

// A soft shadow under each card: a few widening, fading rounded rects.
class CardShadows : public QWidget {
public:
    explicit CardShadows(QWidget* page) : QWidget(page) {
        setObjectName(QStringLiteral("appMessageShadows"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        hide();
    }

    // Card rectangles in this widget's coordinates.
    void setCards(QList<QRect> cards) {
        m_cards = std::move(cards);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QColor shadow = toQColor(BuildContextX::colors(this).shadow);
        for (const QRect& card : std::as_const(m_cards)) {
            const QRectF r = QRectF(card).translated(0, 2);
            for (int i = kShadow; i > 0; i -= 2) {
                QColor layer = shadow;
                layer.setAlphaF(0.025);
                QPainterPath path;
                path.addRoundedRect(r.adjusted(-i / 2.0, -i / 2.0, i / 2.0, i / 2.0), 8 + i / 2.0,
                                    8 + i / 2.0);
                p.fillPath(path, layer);
            }
        }
    }

private:
    QList<QRect> m_cards;
};

} // namespace

AppMessageOverlay::AppMessageOverlay(AppMessageBus* bus, QWidget* page)
    : QWidget(page), m_page(page), m_shadows(new CardShadows(page)) {
    setObjectName(QStringLiteral("appMessageOverlay"));
    setAttribute(Qt::WA_TranslucentBackground);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(kShadow, kShadow - kGap, kShadow, kShadow);
    m_column->setSpacing(0);
    m_column->setSizeConstraint(QLayout::SetFixedSize);
    page->installEventFilter(this);
    hide();
    setBus(bus);
}

AppMessageOverlay::~AppMessageOverlay() {
    if (m_page)
        m_page->removeEventFilter(this);
    delete m_shadows;
}

void AppMessageOverlay::setBus(AppMessageBus* bus) {
    if (m_bus)
        disconnect(m_bus, nullptr, this, nullptr);
    m_bus = bus;
    if (m_bus) {
        connect(m_bus, &StateHolder::changed, this, &AppMessageOverlay::sync);
        // The bus goes with its scope: its messages go with it.
        connect(m_bus, &QObject::destroyed, this, [this] {
            m_bus = nullptr;
            sync();
        });
    }
    sync();
}

void AppMessageOverlay::sync() {
    const QList<AppMessage> shown = m_bus ? m_bus->newest(kMaxVisible) : QList<AppMessage>{};

    // Keep the card of a message that stays in view (a running action, the
    // focus of its buttons); make cards for new ones, drop the rest.
    QList<AppMessageCard*> next;
    for (const AppMessage& m : shown) {
        AppMessageCard* card = nullptr;
        for (AppMessageCard* c : std::as_const(m_cards)) {
            if (c->messageId() == m.id)
                card = c;
        }
        if (card) {
            card->setMessage(m);
        } else {
            card = new AppMessageCard(m, this);
            card->installEventFilter(this);
            connect(card, &AppMessageCard::dismissRequested, this, [this](int id) {
                if (m_bus)
                    m_bus->dismiss(id);
            });
        }
        next.append(card);
    }
    for (AppMessageCard* c : std::as_const(m_cards)) {
        if (!next.contains(c))
            c->deleteLater();
    }
    m_cards = next;

    // Rebuild the column in list order, each card after a 6-pixel gap.
    while (QLayoutItem* item = m_column->takeAt(0))
        delete item;
    for (AppMessageCard* c : std::as_const(m_cards)) {
        m_column->addSpacing(kGap);
        m_column->addWidget(c, 0, Qt::AlignRight);
        c->show();
    }
    setVisible(!m_cards.isEmpty());
    if (m_shadows)
        m_shadows->setVisible(!m_cards.isEmpty());
    reposition();
}

void AppMessageOverlay::reposition() {
    if (!m_page || m_cards.isEmpty())
        return;
    m_column->activate();
    adjustSize();
    // The cards' right and bottom edges sit 12 pixels inside the page.
    move(m_page->width() - kEdgeMargin - (width() - kShadow),
         m_page->height() - kEdgeMargin - (height() - kShadow));
    if (m_shadows)
        m_shadows->raise();
    raise();
    followCards();
}

void AppMessageOverlay::followCards() {
    QRegion cards;
    QList<QRect> rects;
    for (const AppMessageCard* c : std::as_const(m_cards)) {
        cards += c->geometry();
        rects.append(c->geometry());
    }
    // An empty mask would mean none; the overlay is hidden then anyway.
    if (!cards.isEmpty())
        setMask(cards);
    if (m_shadows) {
        m_shadows->setGeometry(geometry());
        static_cast<CardShadows*>(m_shadows.data())->setCards(rects);
    }
}

void AppMessageOverlay::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    followCards();
}

bool AppMessageOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_page && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded))
        reposition();
    // A card that grows or moves (a longer text, another font) takes its
    // mask and shadow along.
    else if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
             std::any_of(m_cards.cbegin(), m_cards.cend(),
                         [watched](const AppMessageCard* c) { return c == watched; }))
        followCards();
    return QWidget::eventFilter(watched, event);
}

} // namespace orv
