#pragma once

#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>

#include "features/search/models/result_model.h"

namespace orv {

// The tile's background: a rectangle with corners rounded 8.
void paintTileBackground(QPainter& painter, const QRectF& rect, const QColor& colour);

// Draws hits in a list view the way ResultTileBuilder shows them, without
// a widget per row, so that long lists stay cheap. The model gives each
// row's hit as a ResultEntry under kEntryRole; a selected row is tinted.
class ResultTileDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int kEntryRole = Qt::UserRole + 40;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Draws one tile into rect; widget gives the theme and the language.
    void paintTile(QPainter& painter, const QRect& rect, const ResultTileContent& content, bool selected,
                   bool hovered, const QWidget* widget) const;

private:
    const QPixmap& leadingPixmap(const ResultTileContent& content, const QWidget* widget, qreal dpr) const;

    // Icons drawn once per kind, colour and pixel ratio.
    mutable QHash<QString, QPixmap> m_icons;
};

} // namespace orv
