/*
 * Shows a header over one list, which holds either search hits or a folder's entries. Each
 * setParams replaces the whole input and runs rebuild, which refills the model, sets the selected
 * key and puts either the list page or a freshly made placeholder page on top of the stack. Clicks
 * and chosen keys meet in tap, which calls the handler from the params. Selection and the dimming
 * of a dragged row are kept as keys in the delegate, as the list view's own selection is off. The
 * list widget lives on through rebuilds and moves to a new page when the menu changes.
 */
#include "features/search/presentation/search_result/inside_result_view.h"

#include <algorithm>

#include <QBoxLayout>
#include <QDrag>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>

#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/widgets/elided_label.h"
#include "features/search/presentation/filters/search_panel_texts.h"
#include "features/search/presentation/search_result/result_context_menu.h"
#include "features/search/presentation/search_result/result_list_model.h"
#include "features/search/presentation/search_result/search_result_texts.h"
#include "shared/layout/widgets/empty_selection_placeholder.h"

namespace orv {

namespace {

constexpr int kDivider = 1;
constexpr int kHeaderPadding = 12;

// An invalid index yields an empty variant and so a null entry, which is why callers test the
// entry and not the index.
ResultEntry entryAt(const QModelIndex& index) {
    return index.data(ResultTileDelegate::kEntryRole).value<ResultEntry>();
}

void fillDivider(QWidget* divider) {
    QPalette palette = divider->palette();
    palette.setColor(QPalette::Window, toQColor(BuildContextX::colors(divider).outlineVariant));
    divider->setPalette(palette);
}

} // namespace

void InsideResultDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const ResultEntry hit = entryAt(index);
    if (!hit)
        return;
    QStyleOptionViewItem row = option;
    // The row gives its last pixel to the divider. For a rect with top 0 and height 57 the bottom
    // is 56: the tile is painted down to 55 and the divider at 56. sizeHint adds the same pixel,
    // so the two must change together.
    row.rect.setBottom(row.rect.bottom() - kDivider);
    // The view selects nothing itself, so the flag is set here from the key. An empty key means no
    // selection and matches no hit.
    row.state.setFlag(QStyle::State_Selected, !m_selectedKey.isEmpty() && hit->key() == m_selectedKey);
    painter->save();
    if (!m_draggedKey.isEmpty() && hit->key() == m_draggedKey)
        painter->setOpacity(kDraggedRowOpacity);
    ResultTileDelegate::paint(painter, row, index);
    // Restored before the divider is drawn, so the line keeps its full strength under a dimmed
    // row.
    painter->restore();
    painter->fillRect(
        QRect(option.rect.left(), option.rect.bottom() - kDivider + 1, option.rect.width(), kDivider),
        toQColor(BuildContextX::colors(option.widget).outlineVariant));
}

QSize InsideResultDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    return ResultTileDelegate::sizeHint(option, index) + QSize(0, kDivider);
}

ResultRowListView::ResultRowListView(QWidget* parent) : QListView(parent) {
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMouseTracking(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    // Rows fill the width; their heights follow their texts.
    setResizeMode(QListView::Adjust);
}

// The base class moves the current row first; then a move, or Return, Enter or Space, counts as a
// choice. Down on the last row moves nothing and emits nothing, while Return there chooses the
// same row again. The earlier index is persistent, so it can still be compared if the base handler
// changes the model.
void ResultRowListView::keyPressEvent(QKeyEvent* event) {
    const QPersistentModelIndex before = currentIndex();
    QListView::keyPressEvent(event);
    const QModelIndex now = currentIndex();
    const bool choose =
        event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    if (now.isValid() && (now != before || choose)) {
        event->accept();
        emit rowChosenByKey(now);
    }
}

// startDrag needs the place of the press: a drag begins once the pointer has moved some way, and
// by then it may be over another row.
void ResultRowListView::mousePressEvent(QMouseEvent* event) {
    m_pressPos = event->position().toPoint();
    QListView::mousePressEvent(event);
}

QPixmap ResultRowListView::dragImage(const QModelIndex& index, QPoint grab, QPoint* hotSpot) const {
    const QRect rowRect = visualRect(index);
    const int width = std::clamp(rowRect.width(), kDragImageMinWidth, kDragImageMaxWidth);
    const qreal dpr = devicePixelRatioF();
    // Sized in device pixels and then given the ratio, so that painting goes on in logical units:
    // 300 by 60 at a ratio of 2 takes 600 by 120 pixels. The height is at least 1 because a pixmap
    // without height is null and cannot be painted on.
    QPixmap image(QSize(width, std::max(1, rowRect.height())) * dpr);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setOpacity(kDragImageOpacity);
        painter.fillRect(QRect(0, 0, width, rowRect.height()), palette().color(QPalette::Base));
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.rect = QRect(0, 0, width, rowRect.height());
        option.widget = this;
        // The picture is of the row as it lies in the list, not dimmed.
        auto* rows = qobject_cast<InsideResultDelegate*>(itemDelegate());
        const QString dragged = rows ? rows->draggedKey() : QString();
        // With the key still set, paint would put the dimmed row's opacity in place of the one
        // chosen above, since setOpacity replaces and does not multiply. The key is put back
        // afterwards.
        if (rows)
            rows->setDraggedKey({});
        itemDelegate()->paint(&painter, option, index);
        if (rows)
            rows->setDraggedKey(dragged);
    }
    if (hotSpot) {
        // The grabbed point in the row's own coordinates, held inside the picture, which may be
        // narrower than the row. A row 60 high at (0, 120), grabbed at (400, 150), gives (400,
        // 30), or (299, 30) if the picture is 300 wide.
        const QPoint inRow = grab - rowRect.topLeft();
        *hotSpot =
            QPoint(std::clamp(inRow.x(), 0, width - 1), std::clamp(inRow.y(), 0, rowRect.height() - 1));
    }
    return image;
}

// Takes the place of the base version, which drags the selected rows: under NoSelection there are
// none. A press off the rows gives a null hit and starts no drag.
void ResultRowListView::startDrag(Qt::DropActions supportedActions) {
    const QModelIndex index = indexAt(m_pressPos);
    const ResultEntry hit = entryAt(index);
    if (!hit)
        return;
    QMimeData* data = model()->mimeData({index});
    if (!data)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    QPoint hotSpot;
    drag->setPixmap(dragImage(index, m_pressPos, &hotSpot));
    drag->setHotSpot(hotSpot);
    auto* rows = qobject_cast<InsideResultDelegate*>(itemDelegate());
    if (rows)
        rows->setDraggedKey(hit->key());
    viewport()->update();
    // exec returns when the drag is over, whether dropped or cancelled, so the key set before it
    // dims the row for just that time.
    drag->exec(supportedActions, Qt::CopyAction);
    if (rows)
        rows->setDraggedKey({});
    viewport()->update();
}

InsideResultView::InsideResultView(Params params, QWidget* parent)
    : QWidget(parent), m_params(std::move(params)), m_header(new ElidedLabel(this)),
      m_divider(new QWidget(this)), m_body(new QStackedWidget(this)), m_listPage(new QWidget(m_body)),
      m_list(new ResultRowListView(m_listPage)), m_model(new ResultListModel(this)),
      m_delegate(new InsideResultDelegate(this)) {
    setObjectName(QStringLiteral("insideResultView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header->setMaxLines(1);
    // The label draws from its own edge: the padding is its holder's.
    auto* headerBox = new QHBoxLayout;
    headerBox->setContentsMargins(kHeaderPadding, kHeaderPadding, kHeaderPadding, kHeaderPadding);
    headerBox->addWidget(m_header);
    column->addLayout(headerBox);
    m_divider->setFixedHeight(kDivider);
    m_divider->setAutoFillBackground(true);
    column->addWidget(m_divider);
    column->addWidget(m_body, 1);

    auto* listColumn = new QVBoxLayout(m_listPage);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->addWidget(m_list);
    m_body->addWidget(m_listPage);

    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    // A row reached by keyboard opens as a click would.
    connect(m_list, &QListView::clicked, this, &InsideResultView::tap);
    connect(m_list, &ResultRowListView::rowChosenByKey, this, &InsideResultView::tap);
    // The first click of a double click has already gone to tap, so onTap runs before onDoubleTap.
    connect(m_list, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
        const ResultEntry hit = m_model->entry(index);
        // A copy: the handler may change the state that replaces m_params
        // (setParams) and with it the closure while it runs.
        const std::function<void(const ResultEntry&)> onDoubleTap = m_params.onDoubleTap;
        if (hit && onDoubleTap)
            onDoubleTap(hit);
    });
    bindUi(this, [this] {
        applyStyle();
        rebuild();
    });
}

// The hit is held in a local as well, so it does not depend on the model's rows if the handler
// refills them.
void InsideResultView::tap(const QModelIndex& index) {
    const ResultEntry hit = m_model->entry(index);
    // A copy, as above.
    const std::function<void(const ResultEntry&)> onTap = m_params.onTap;
    if (hit && onTap)
        onTap(hit);
}

// The new params are not compared with the old: each call refills the model and remakes any
// placeholder.
void InsideResultView::setParams(Params params) {
    m_params = std::move(params);
    rebuild();
}

// Outside search mode the entries count as answered, whatever searchPhase holds, so a folder never
// shows the spinner.
SearchHitsPhase InsideResultView::shownPhase() const {
    return m_params.isSearchMode ? m_params.searchPhase : SearchHitsPhase::answered;
}

QString InsideResultView::headerText() const {
    return m_header->text();
}

// The rectangle is in the coordinates of the list's viewport. The first row with the key wins,
// null entries are passed over, and an unknown key gives an empty rectangle.
QRect InsideResultView::rowRect(const QString& key) const {
    const QList<ResultEntry>& rows = m_model->entries();
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i] && rows[i]->key() == key)
            return m_list->visualRect(m_model->index(i));
    }
    return {};
}

// A point outside the viewport is turned away before the lookup, so a row scrolled partly out of
// sight can be hit on its visible part alone.
std::optional<ResultEntry> InsideResultView::hitAt(QPointF globalPos) const {
    const QPoint local = m_list->viewport()->mapFromGlobal(globalPos.toPoint());
    if (!m_list->viewport()->rect().contains(local))
        return std::nullopt;
    if (ResultEntry hit = m_model->entry(m_list->indexAt(local)))
        return hit;
    return std::nullopt;
}

void InsideResultView::applyStyle() {
    applyTextStyle(m_header, BuildContextX::textStyle(this, UITextRole::title, UIRegion::search));
    fillDivider(m_divider);
}

void InsideResultView::rebuild() {
    const AppLocalizations& l10n = BuildContextX::l10n(this);
    if (m_params.isSearchMode)
        m_header->setText(SearchResultTexts::paneSearchHeader(l10n));
    else
        m_header->setText(m_params.state.headerTitle.isEmpty() ? SearchResultTexts::paneFolderHeader(l10n)
                                                               : m_params.state.headerTitle);

    // The list page lies in a region of the module's menu, when it has one.
    bool refocus = false;
    // The menu's region wraps the list, so a different menu, or none, needs a new page; the same
    // menu leaves the list where it is.
    if (m_listMenu != m_params.contextMenu) {
        m_listMenu = m_params.contextMenu;
        // Moving the focused list would hand the keyboard to the next widget
        // of the window (the search field, which then opens): the view holds
        // it meanwhile and gives it back.
        refocus = m_list->hasFocus();
        if (refocus)
            setFocus(Qt::OtherFocusReason);
        auto* page = new QWidget(m_body);
        auto* pageColumn = new QVBoxLayout(page);
        pageColumn->setContentsMargins(0, 0, 0, 0);
        // The list has to leave the old page before that page is deleted, or it would be deleted
        // along with it.
        m_list->setParent(page);
        if (m_listMenu)
            pageColumn->addWidget(m_listMenu->region(
                m_list, [this](QPointF g) { return hitAt(g); }, page));
        else
            pageColumn->addWidget(m_list);
        m_body->insertWidget(0, page);
        m_body->removeWidget(m_listPage);
        m_listPage->deleteLater();
        m_listPage = page;
    }

    // A search under way has no rows to show: not "no hits".
    const SearchHitsPhase phase = shownPhase();
    // A failed search is its view's to say, with why and the way to search
    // again, in place of this pane.
    Q_ASSERT(phase != SearchHitsPhase::failed);
    const QList<ResultEntry> rows = phase != SearchHitsPhase::answered ? QList<ResultEntry>()
                                    : m_params.isSearchMode            ? m_params.searchResults
                                                                       : m_params.state.results;
    m_model->setDraggable(m_params.draggable);
    m_list->setDragEnabled(m_params.draggable);
    m_delegate->setSelectedKey(m_params.selectedItem ? m_params.selectedItem->key() : QString());
    m_model->setEntries(rows);
    // The keyboard goes on from the selected row.
    if (m_params.selectedItem) {
        // The model already holds these rows, so i is also its row number. NoUpdate moves the
        // current index without selecting, and it does not count as a choice, since rowChosenByKey
        // is emitted only from a key press.
        for (int i = 0; i < rows.size(); ++i) {
            if (rows[i] && rows[i]->key() == m_params.selectedItem->key() &&
                m_list->currentIndex().row() != i)
                m_list->selectionModel()->setCurrentIndex(m_model->index(i), QItemSelectionModel::NoUpdate);
        }
    }
    m_list->viewport()->update();

    // The placeholder's texts and region come from the params, so it is remade each time.
    // m_placeholder is this page or lies inside it, so that pointer is cleared too.
    if (m_placeholderPage) {
        m_body->removeWidget(m_placeholderPage);
        m_placeholderPage->deleteLater();
        m_placeholderPage = nullptr;
        m_placeholder = nullptr;
    }
    if (!rows.isEmpty()) {
        m_body->setCurrentWidget(m_listPage);
        // The list gets the keyboard back only when it has rows to show; under a placeholder it
        // stays with this view.
        if (refocus)
            m_list->setFocus(Qt::OtherFocusReason);
        return;
    }
    QWidget* content = nullptr;
    if (phase == SearchHitsPhase::busy) {
        content = SearchPanelTexts::spinner(m_body);
    } else {
        const SearchResultTexts::Placeholder texts =
            m_params.isSearchMode ? SearchResultTexts::noResults(l10n, m_params.searchEmptyTitle)
                                  : SearchResultTexts::emptyList(l10n, m_params.state.resultNodeType);
        m_placeholder = new EmptySelectionPlaceholder(
            {.icon = texts.icon, .title = texts.title, .message = texts.message});
        content = m_placeholder;
    }
    // The region around a placeholder or spinner answers nullopt for every point, as there is no
    // hit beneath it.
    if (m_params.contextMenu)
        m_placeholderPage = m_params.contextMenu->region(
            content, [](QPointF) { return std::optional<ResultEntry>(); }, m_body);
    else
        m_placeholderPage = content;
    m_body->addWidget(m_placeholderPage);
    m_body->setCurrentWidget(m_placeholderPage);
}

} // namespace orv
