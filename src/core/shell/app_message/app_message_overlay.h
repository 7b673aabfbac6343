#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include "core/messages/app_message_bus.h"

class QVBoxLayout;

namespace orv {

class AppMessageCard;

// Shows the newest three messages of the bus as cards in the bottom right
// corner of a page (the main window's content), newest at the bottom.
// Older messages wait in the bus and come into view as newer ones go.
//
// The overlay is a child of the page over the cards' corner. It takes the
// pointer only on the cards themselves (a mask): a click beside a card, in
// its shadow or between two cards reaches the page. The shadows are drawn
// by a sibling under it that takes no pointer events at all. With no
// message both are hidden.
class AppMessageOverlay : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMaxVisible = 3;
    static constexpr int kEdgeMargin = 12;
    static constexpr int kGap = 6;

    AppMessageOverlay(AppMessageBus* bus, QWidget* page);
    ~AppMessageOverlay() override;

    // Follows another bus (a new dependency scope after sign-out).
    void setBus(AppMessageBus* bus);

    QList<AppMessageCard*> cards() const { return m_cards; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void sync();
    void reposition();
    // The mask and the shadows follow the cards.
    void followCards();

    QPointer<AppMessageBus> m_bus;
    QPointer<QWidget> m_page;
    QPointer<QWidget> m_shadows;
    QVBoxLayout* m_column = nullptr;
    QList<AppMessageCard*> m_cards; // in list order
};

} // namespace orv
