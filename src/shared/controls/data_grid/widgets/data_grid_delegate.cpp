/*
 * Draws the grid's cells, its column header and its column of selection boxes straight onto the
 * painter. What to draw comes from the model's roles, columns and options, and the remaining
 * colours from the theme of the widget being painted. A cell is built up in layers: row
 * background, selection tint, content chosen by the column's look, then grid lines. Nothing here
 * changes the model or the selection; clicks are handled by the view. The paddings and badge room
 * used here are also what SuperDataGrid measures columns with, so painting and measuring have to
 * change together.
 */
#include "shared/controls/data_grid/widgets/data_grid_delegate.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QApplication>
#include <QItemSelectionModel>
#include <QPainter>
#include <QPainterPath>
#include <QTableView>

#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "shared/controls/data_grid/super_data_grid_model.h"

namespace orv {

namespace {

constexpr int kDotSize = 6;
constexpr int kBadgeHeight = 22;
constexpr int kBadgeInnerPadding = 8;

// An invalid variant means the model has no colour for the cell, so the caller's fallback applies.
QColor colorOf(const QVariant& value, const QColor& fallback) {
    return value.isValid() ? toQColor(value.value<Argb>()) : fallback;
}

// QRect's bottom and right are its last pixels, so the lines stay inside the cell: one 40 high
// starting at 0 gets its line at 39. Drawing just these two edges keeps neighbours from doubling a
// line.
void paintGridLines(QPainter* painter, const QRect& rect, const QColor& color, bool vertical) {
    painter->setPen(QPen(color, 1));
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    if (vertical)
        painter->drawLine(rect.topRight(), rect.bottomRight());
}

// Centres the style's own check box indicator in the rectangle. Shared by tick box cells and the
// selection boxes, so both look alike.
void paintTickIndicator(QPainter* painter, const QRect& cell, bool checked, const QWidget* widget) {
    QStyleOptionButton box;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    const int w = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget);
    const int h = style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, widget);
    box.rect = QRect(cell.center().x() - w / 2, cell.center().y() - h / 2, w, h);
    box.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
}

} // namespace

// The model is kept as a plain pointer and not owned, so it must outlive the delegate. Painted
// indexes must belong to it, since their column is looked up in its column list unchecked.
DataGridDelegate::DataGridDelegate(const SuperDataGridModel* model, QObject* parent)
    : QStyledItemDelegate(parent), m_model(model) {}

// Padding on both sides, plus the dot and a gap of 6 after it: 16 without a dot, 28 with one.
// paintBadge advances by the same dot and gap, and SuperDataGrid adds this amount when it fits a
// column to its content.
int DataGridDelegate::badgeExtra(bool dot) {
    return 2 * kBadgeInnerPadding + (dot ? kDotSize + 6 : 0);
}

void DataGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const ColorScheme& colors = BuildContextX::colors(option.widget);
    painter->save();
    const QVariant background = index.data(SuperDataGridModel::BackgroundRole);
    if (background.isValid())
        painter->fillRect(option.rect, toQColor(background.value<Argb>()));
    // Mostly transparent, so the row's own background or stripe still shows through the tint.
    if (option.state & QStyle::State_Selected) {
        QColor selected = toQColor(colors.primary);
        selected.setAlphaF(0.12f);
        painter->fillRect(option.rect, selected);
    }
    const GridColumn& column = m_model->columns()[index.column()];
    switch (column.look) {
    case GridCellLook::badge:
        paintBadge(painter, option, index);
        break;
    case GridCellLook::tickBox:
        paintTickBox(painter, option, index);
        break;
    case GridCellLook::text:
    // Reached when no delegate of its own is set for the column; its cells then show as plain
    // text.
    case GridCellLook::delegate:
        paintText(painter, option, index);
        break;
    }
    // Drawn last so that neither the background nor the tint covers the lines. The lower line is
    // drawn under both settings, the right one just for GridLines::all.
    paintGridLines(painter, option.rect, toQColor(colors.outlineVariant),
                   m_model->options().lines == GridLines::all);
    painter->restore();
}

void DataGridDelegate::paintText(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return;
    // The weight has to be set before eliding, because a bolder text is wider and would be cut at
    // the wrong place.
    QFont font = option.font;
    if (const QVariant weight = index.data(SuperDataGridModel::WeightRole); weight.isValid())
        font.setWeight(QFont::Weight(weight.toInt()));
    painter->setFont(font);
    const QVariant opacity = index.data(SuperDataGridModel::OpacityRole);
    painter->setOpacity(opacity.isValid() ? std::clamp(opacity.toDouble(), 0.0, 1.0) : 1.0);
    painter->setPen(colorOf(index.data(SuperDataGridModel::ColorRole), option.palette.color(QPalette::Text)));
    const QRect area = option.rect.adjusted(kPadding, 0, -kPadding, 0);
    const auto alignment = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
    const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, area.width());
    painter->drawText(area, int(alignment), shown);
    // The grid lines are painted next with this painter and must not take on the text's opacity.
    painter->setOpacity(1.0);
}

// Uses the view's font and ignores the cell's weight, which the column measuring relies on. A text
// 50 wide with a dot asks for 50 + 28 + 1 = 79; in a column 100 wide the padding leaves 76, so the
// text gets 48 and is elided.
void DataGridDelegate::paintBadge(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return;
    const GridBadgeStyle& style = m_model->columns()[index.column()].badge;
    const QColor color =
        colorOf(index.data(SuperDataGridModel::ColorRole), option.palette.color(QPalette::Text));
    const QFontMetrics metrics(option.font);
    const QRect area = option.rect.adjusted(kPadding, 0, -kPadding, 0);
    // One pixel more than measured: the advance is rounded, and a text given
    // exactly its own width may come out elided.
    const int width = std::min(area.width(), metrics.horizontalAdvance(text) + badgeExtra(style.dot) + 1);
    const auto alignment = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
    int left = area.left();
    if (alignment & Qt::AlignHCenter)
        left = area.left() + (area.width() - width) / 2;
    else if (alignment & Qt::AlignRight)
        left = area.right() - width + 1;
    const QRectF badge(left, option.rect.center().y() - kBadgeHeight / 2.0 + 0.5, width, kBadgeHeight);
    painter->setRenderHint(QPainter::Antialiasing);
    // Fill, border, dot and text share the cell's one colour; the style's alphas only thin it for
    // the fill and the border.
    QColor fill = color;
    fill.setAlpha(style.tintAlpha);
    QColor line = color;
    line.setAlpha(style.borderAlpha);
    painter->setPen(style.border ? QPen(line, 1) : Qt::NoPen);
    painter->setBrush(fill);
    // The border is centred on its path, so half a pixel of inset keeps its full width inside the
    // badge.
    painter->drawRoundedRect(badge.adjusted(0.5, 0.5, -0.5, -0.5), style.radius, style.radius);
    qreal textLeft = badge.left() + kBadgeInnerPadding;
    if (style.dot) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(color);
        painter->drawEllipse(QRectF(textLeft, badge.center().y() - kDotSize / 2.0, kDotSize, kDotSize));
        textLeft += kDotSize + 6;
    }
    painter->setPen(color);
    painter->setFont(option.font);
    const QRectF textRect(textLeft, badge.top(), badge.right() - kBadgeInnerPadding - textLeft,
                          badge.height());
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                      metrics.elidedText(text, Qt::ElideRight, int(textRect.width())));
}

void DataGridDelegate::paintTickBox(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    // A cell without a check state stays empty instead of showing an unticked box.
    if (!index.data(Qt::CheckStateRole).isValid())
        return;
    paintTickIndicator(painter, option.rect, index.data(Qt::CheckStateRole).toInt() == Qt::Checked,
                       option.widget);
}

// The height is the row height from the options, whatever the text. The grid's sections are of
// fixed size and SuperDataGrid sets their widths from its own measuring, not from this hint.
QSize DataGridDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QString text = index.data(Qt::DisplayRole).toString();
    return QSize(QFontMetrics(option.font).horizontalAdvance(text) + 2 * kPadding,
                 m_model->options().rowHeight);
}

DataGridHeader::DataGridHeader(const SuperDataGridModel* model, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), m_model(model) {
    // A plain QHeaderView is not clickable, and the grid's sorting hangs on sectionClicked.
    setSectionsClickable(true);
    setHighlightSections(false);
}

void DataGridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    // The column list is indexed below, so a section without a column must stop here.
    if (!rect.isValid() || logicalIndex < 0 || logicalIndex >= m_model->columns().size())
        return;
    const ColorScheme& colors = BuildContextX::colors(this);
    const GridHeaderStyle& style = m_model->options().header;
    painter->save();
    painter->fillRect(rect,
                      style.background ? toQColor(*style.background) : toQColor(colors.surfaceContainerLow));
    QFont font = this->font();
    font.setWeight(QFont::Weight(style.weight));
    painter->setFont(font);
    const QColor textColor = style.textColor ? toQColor(*style.textColor) : toQColor(colors.onSurfaceVariant);
    painter->setPen(textColor);
    const auto order = GridSortOrder(
        m_model->headerData(logicalIndex, Qt::Horizontal, SuperDataGridModel::SortOrderRole).toInt());
    // Matches the room SuperDataGrid adds to a header's measured width. The text area gives it up
    // while sorted, so a right-aligned title moves left by 14 instead of running under the arrow.
    constexpr int kArrow = 14;
    QRect area = rect.adjusted(DataGridDelegate::kPadding, 0, -DataGridDelegate::kPadding, 0);
    if (order != GridSortOrder::none)
        area.setRight(area.right() - kArrow);
    const auto alignment =
        Qt::Alignment(m_model->headerData(logicalIndex, Qt::Horizontal, Qt::TextAlignmentRole).toInt());
    const QString text = m_model->columns()[logicalIndex].header;
    painter->drawText(area, int(alignment),
                      QFontMetrics(font).elidedText(text, Qt::ElideRight, area.width()));
    if (order != GridSortOrder::none) {
        // A small triangle pointing up for ascending, down for descending.
        const QPointF c(area.right() + kArrow / 2.0 + 2, rect.center().y() + 0.5);
        // y grows downwards, so -1 puts the tip above the base. In a section 100 wide starting at
        // 0 the text ends at 73, the centre lies at 82 and the triangle spans 78 to 86, within the
        // padding.
        const qreal d = order == GridSortOrder::ascending ? -1 : 1;
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(textColor);
        painter->drawPolygon(
            QPolygonF{c + QPointF(-4, -2 * d), c + QPointF(4, -2 * d), c + QPointF(0, 3 * d)});
    }
    if (style.divider) {
        painter->setPen(QPen(toQColor(colors.outlineVariant), 1));
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    }
    painter->restore();
}

DataGridSelectionBoxes::DataGridSelectionBoxes(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {
    // Lets a press on a box select its row through QTableView.
    setSectionsClickable(true);
    setHighlightSections(false);
}

void DataGridSelectionBoxes::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    // The tick is read from the view's selection at each paint and not stored, so the header must
    // be repainted when the selection changes; SuperDataGrid does that on selectionChanged.
    // Without a view or a selection model the box shows unticked.
    const auto* view = qobject_cast<const QAbstractItemView*>(parentWidget());
    const bool selected =
        view && view->selectionModel() && view->selectionModel()->isRowSelected(logicalIndex, {});
    painter->save();
    painter->fillRect(rect, palette().color(QPalette::Base));
    paintTickIndicator(painter, rect, selected, this);
    painter->setPen(QPen(toQColor(BuildContextX::colors(this).outlineVariant), 1));
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->restore();
}

} // namespace orv
