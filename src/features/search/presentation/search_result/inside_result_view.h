#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QListView>
#include <QWidget>

#include "features/search/presentation/search_tile/result_tile_delegate.h"
#include "features/search/state/generic_result_view_state.h"
#include "features/search/state/search_input_state.h"

class QStackedWidget;

namespace orv {

class ElidedLabel;
class EmptySelectionPlaceholder;
class ResultContextMenu;
class ResultListModel;

// Draws a row of the result pane: the tile, its selection by key, the dim
// of the row being dragged, and the 1 px divider below it.
class InsideResultDelegate : public ResultTileDelegate {
    Q_OBJECT

public:
    static constexpr double kDraggedRowOpacity = 0.45;

    using ResultTileDelegate::ResultTileDelegate;

    void setSelectedKey(const QString& key) { m_selectedKey = key; }
    void setDraggedKey(const QString& key) { m_draggedKey = key; }
    const QString& draggedKey() const { return m_draggedKey; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QString m_selectedKey;
    QString m_draggedKey;
};

// The list of the result pane: a hit dragged shows as the row's picture.
class ResultRowListView : public QListView {
    Q_OBJECT

public:
    static constexpr double kDragImageOpacity = 0.85;
    static constexpr int kDragImageMinWidth = 220;
    static constexpr int kDragImageMaxWidth = 420;

    explicit ResultRowListView(QWidget* parent = nullptr);

    // The picture of a row as a drag shows it, and where it is held: at
    // grab, a point of the row in its own coordinates.
    QPixmap dragImage(const QModelIndex& index, QPoint grab, QPoint* hotSpot) const;

signals:
    // A row reached with the arrow keys, or chosen with Enter or Space.
    void rowChosenByKey(const QModelIndex& index);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    QPoint m_pressPos;
};

// The result pane of the module result lists: a header, a divider and the
// rows of a module list or of a committed search, drawn by one delegate
// (never a widget per row), or the empty placeholder of the list's kind.
class InsideResultView : public QWidget {
    Q_OBJECT

public:
    struct Params {
        GenericResultViewState state{};
        bool isSearchMode = false;
        QList<ResultEntry> searchResults{};
        // In search mode: busy shows the running indicator instead of the
        // rows or the no-hits placeholder. Never failed: the view holding
        // the pane says a failed search in its place.
        SearchHitsPhase searchPhase = SearchHitsPhase::answered;
        std::optional<QString> searchEmptyTitle{};
        bool draggable = false;
        // Called from copies: a handler may change the state that leads to
        // setParams(), which replaces these while they run.
        std::function<void(const ResultEntry&)> onTap{};
        std::function<void(const ResultEntry&)> onDoubleTap{};
        ResultEntry selectedItem{};
        std::shared_ptr<ResultContextMenu> contextMenu{};
    };

    explicit InsideResultView(Params params, QWidget* parent = nullptr);

    // Shows new inputs in the same widgets (the list keeps its scroll
    // position while its rows stay the same).
    void setParams(Params params);
    const Params& params() const { return m_params; }

    QString headerText() const;
    ResultRowListView* list() const { return m_list; }
    ResultListModel* model() const { return m_model; }
    // Null while there are rows.
    EmptySelectionPlaceholder* placeholder() const { return m_placeholder; }
    // What the pane shows of a search in search mode; answered outside it.
    SearchHitsPhase shownPhase() const;
    // The list's rect of a hit in the list's viewport; empty when it is not a row.
    QRect rowRect(const QString& key) const;

private:
    void rebuild();
    void applyStyle();
    void tap(const QModelIndex& index);
    std::optional<ResultEntry> hitAt(QPointF globalPos) const;

    Params m_params;
    ElidedLabel* m_header;
    QWidget* m_divider;
    QStackedWidget* m_body;
    QWidget* m_listPage;
    ResultRowListView* m_list;
    ResultListModel* m_model;
    InsideResultDelegate* m_delegate;
    QWidget* m_placeholderPage = nullptr;
    EmptySelectionPlaceholder* m_placeholder = nullptr;
    std::shared_ptr<ResultContextMenu> m_listMenu;
};

} // namespace orv
