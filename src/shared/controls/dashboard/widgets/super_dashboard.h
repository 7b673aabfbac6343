#pragma once

#include <functional>

#include <QHash>
#include <QPointer>
#include <QWidget>

#include "shared/controls/dashboard/super_dashboard_drag.h"
#include "shared/controls/dashboard/super_dashboard_model.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace orv {

class SuperDashboardCard;

// The two-column card board. Outside edit mode it shows the visible cards;
// in edit mode all of them, hidden ones faded, each with a drag grip and a
// visibility switch, and the user drags cards between places and columns.
//
// The board keeps no layout of its own: its owner passes the cards in
// (usually SuperDashboardController::cards()) and carries out the board's
// requests, onMove and onToggleVisible, after which it passes the new cards.
//
// Dragging follows the mouse: a press on a card and a move beyond the drag
// distance lift it; the card then floats under the pointer while its place
// shows it faded, the gap or card edge under the pointer shows where it
// would land, and the board scrolls when the pointer nears its top or
// bottom edge. Releasing asks for the move; Escape cancels.
class SuperDashboard : public QWidget {
    Q_OBJECT

public:
    using OnMove = std::function<void(const QString& cardId, int column, int row)>;
    using OnToggleVisible = std::function<void(const QString& cardId)>;

    struct Params {
        SuperDashboardCards cards{};
        bool isEditing = false;
        OnMove onMove{};
        OnToggleVisible onToggleVisible{};
    };

    static constexpr int kPadding = 12;
    static constexpr int kColumnGap = 12;
    static constexpr int kCardGap = 8;
    static constexpr int kIdleGapHeight = 8;
    static constexpr int kActiveGapHeight = 110;
    static constexpr int kActiveGapMargin = 10;
    static constexpr int kFooterHeight = 260;

    explicit SuperDashboard(Params params, QWidget* parent = nullptr);
    ~SuperDashboard() override;

    void setCards(const SuperDashboardCards& cards);
    void setEditing(bool editing);
    bool isEditing() const { return m_editing; }

    // What the board shows.
    QStringList columnIds(int column) const;
    SuperDashboardCard* card(const QString& id) const;
    // In edit mode: the gap before `row` of a column (row == count: after
    // the last card), and the area below a column.
    QWidget* rowGap(int column, int row) const;
    QWidget* footer(int column) const;
    QScrollArea* scrollArea() const { return m_scroll; }
    const SuperDashboardDrag& drag() const { return *m_drag; }
    // The card floating under the pointer while a drag runs.
    QWidget* dragImage() const { return m_dragImage; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    class RowGap;
    class CardZone;
    class Footer;
    struct Column {
        QWidget* widget = nullptr;
        QVBoxLayout* layout = nullptr;
        QList<RowGap*> gaps;
        QList<CardZone*> cards;
        Footer* footer = nullptr;
    };
    struct Press {
        QPointer<CardZone> zone;
        QPoint global;
        QPoint anchor;
    };

    void rebuild();
    CardZone* zoneFor(const SuperDashboardModel& card);
    void showDragState();

    // Pointer events of a card, relayed by its zone.
    void pressed(CardZone* zone, QPoint global, QPoint local);
    void moved(QPoint global);
    void released();
    void startDrag();
    void hover(QPoint global);
    void autoScroll(int globalY);
    void endDrag();

    SuperDashboardCards m_cards;
    bool m_editing = false;
    OnMove m_onMove;
    OnToggleVisible m_onToggleVisible;
    SuperDashboardDrag* m_drag = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    Column m_columns[2];
    QHash<QString, CardZone*> m_zones;
    Press m_press;
    QPointer<QLabel> m_dragImage;
};

} // namespace orv
