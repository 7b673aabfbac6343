/*
 * Paints a hit as a tile straight onto the view: a tint when selected or hovered, an icon for
 * kinds that have one, then the title and an optional subtitle, each cut to one line. paint() and
 * sizeHint() fetch the hit from the model by kEntryRole and leave rows without one to
 * QStyledItemDelegate. sizeHint() adds up the measures that paintTile() draws with, so a change to
 * spacing, icon size or text style in one needs the same change in the other.
 */
#include "features/search/presentation/search_tile/result_tile_delegate.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>

#include "core/components/widgets/list_tile_row.h"
#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/utils/color_super_utils.h"
#include "features/search/presentation/search_tile/result_tiles.h"
#include "shared/controls/document_tile/file_type_icon.h"

namespace orv {

namespace {

// The row's padding, as ListTileRow lays it out.
constexpr int kHorizontalPadding = 12;
// Counts twice in sizeHint(), above and below the content.
constexpr int kVerticalPadding = 10;
constexpr int kLeadingGap = 12;

// 0 means no icon: paintTile() then neither draws one nor indents the text.
int iconSizeOf(ResultTileContent::Kind kind) {
    switch (kind) {
    case ResultTileContent::Kind::document:
        return DocumentTile::kIconSize;
    case ResultTileContent::Kind::person:
    case ResultTileContent::Kind::appointment:
        return ListTileRow::kIconSize;
    case ResultTileContent::Kind::plain:
        break;
    }
    return 0;
}

// Painting and measuring both take their region from here, so that they use the same text styles.
UIRegion regionOf(ResultTileContent::Kind kind) {
    return kind == ResultTileContent::Kind::plain ? UIRegion::search : UIRegion::resultView;
}

// An index without this data gives a null entry, which the callers check for.
ResultEntry entryOf(const QModelIndex& index) {
    return index.data(ResultTileDelegate::kEntryRole).value<ResultEntry>();
}

} // namespace

void paintTileBackground(QPainter& painter, const QRectF& rect, const QColor& colour) {
    // Saved and restored so that the antialiasing hint does not carry over to what the caller
    // paints next.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(rect, 8, 8);
    painter.fillPath(path, colour);
    painter.restore();
}

// Draws an icon on first use and takes it from m_icons afterwards, as painting runs far too often
// to render it each time. The reference points into that cache, so use it at once and do not keep
// it across calls. Called only for kinds with an icon size above 0.
const QPixmap& ResultTileDelegate::leadingPixmap(const ResultTileContent& content, const QWidget* widget,
                                                 qreal dpr) const {
    const int size = iconSizeOf(content.kind);
    const QColor primary = toQColor(BuildContextX::colors(widget).primary);
    QString key;
    if (content.kind == ResultTileContent::Kind::document)
        key = FileTypeIcon::fromType(content.fileType).resourcePath();
    else
        key = content.kind == ResultTileContent::Kind::person ? QStringLiteral("person")
                                                              : QStringLiteral("event");
    // Colour and pixel ratio are part of the key, so a theme change or a move to another screen
    // gets a fresh picture, such as person|#ff336699|2. The size can stay out, since it is fixed
    // for each kind.
    key += u'|' + primary.name(QColor::HexArgb) + u'|' + QString::number(dpr);
    auto it = m_icons.find(key);
    if (it == m_icons.end()) {
        QPixmap pixmap = content.kind == ResultTileContent::Kind::document
                             ? QIcon(FileTypeIcon::fromType(content.fileType).resourcePath())
                                   .pixmap(QSize(size, size), dpr)
                             : materialIconPixmap(content.kind == ResultTileContent::Kind::person
                                                      ? QStringLiteral("person")
                                                      : QStringLiteral("event"),
                                                  size, primary, dpr);
        it = m_icons.insert(key, pixmap);
    }
    return *it;
}

void ResultTileDelegate::paintTile(QPainter& painter, const QRect& rect, const ResultTileContent& content,
                                   bool selected, bool hovered, const QWidget* widget) const {
    const ColorScheme& colors = BuildContextX::colors(widget);
    painter.save();
    if (selected || hovered) {
        // Selection wins over hover, so a selected row keeps its tint under the pointer.
        const Argb tint = selected ? argbWithOpacity(colors.primary, ResultTileBuilder::kSelectedOpacity)
                                   : argbWithOpacity(colors.onSurface, 0.08);
        paintTileBackground(painter, QRectF(rect), toQColor(tint));
    }

    // A row of 300 by 58 px at the origin leaves an inner area of 276 by 38 px that starts at 12,
    // 10.
    QRect inner = rect.adjusted(kHorizontalPadding, kVerticalPadding, -kHorizontalPadding, -kVerticalPadding);
    if (const int iconSize = iconSizeOf(content.kind); iconSize > 0) {
        const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        painter.drawPixmap(QRect(inner.left(), inner.top() + 2, iconSize, iconSize),
                           leadingPixmap(content, widget, dpr));
        // Moving the left edge also narrows the area, so the texts below are elided to the width
        // that remains beside the icon.
        inner.setLeft(inner.left() + iconSize + kLeadingGap);
    }

    const UIRegion region = regionOf(content.kind);
    const TextStyle title = BuildContextX::textStyle(widget, UITextRole::title, region);
    const QFont titleFont = toQFont(title);
    const QFontMetrics titleMetrics(titleFont);
    const int titleHeight = int(std::lround(title.lineHeightPx()));
    painter.setFont(titleFont);
    painter.setPen(toQColor(title.color));
    const QRect titleRect(inner.left(), inner.top(), inner.width(), titleHeight);
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(content.title, Qt::ElideRight, inner.width()));

    if (!content.subtitle.isEmpty()) {
        const TextStyle body =
            BuildContextX::textStyle(widget, UITextRole::body, region)
                .withColor(colors.onSurfaceVariant ? colors.onSurfaceVariant : colors.onSurface);
        const QFont bodyFont = toQFont(body);
        painter.setFont(bodyFont);
        painter.setPen(toQColor(body.color));
        // bottom() is the last pixel row inside the rect, so adding 3 leaves a gap of 2 px. A
        // title at 10 with a height of 20 ends at row 29 and the subtitle starts at 32.
        const QRect subtitleRect(inner.left(), titleRect.bottom() + 3, inner.width(),
                                 int(std::lround(body.lineHeightPx())));
        painter.drawText(subtitleRect, Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(bodyFont).elidedText(content.subtitle, Qt::ElideRight, inner.width()));
    }
    painter.restore();
}

void ResultTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const ResultEntry entry = entryOf(index);
    if (!entry) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QWidget* widget = option.widget;
    paintTile(*painter, option.rect, entry->tileContent(BuildContextX::l10n(widget)),
              option.state.testFlag(QStyle::State_Selected), option.state.testFlag(QStyle::State_MouseOver),
              widget);
}

QSize ResultTileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const ResultEntry entry = entryOf(index);
    if (!entry)
        return QStyledItemDelegate::sizeHint(option, index);
    const QWidget* widget = option.widget;
    const ResultTileContent content = entry->tileContent(BuildContextX::l10n(widget));
    const UIRegion region = regionOf(content.kind);
    // As the tile widgets lay out: an empty title takes no line.
    int height = 2;
    // The starting 2 px are the gap between title and subtitle. With line heights of 20 and 16 px
    // the content is 2 + 20 + 16 = 38 px high, and the padding makes the row 58.
    if (!content.title.isEmpty())
        height +=
            int(std::lround(BuildContextX::textStyle(widget, UITextRole::title, region).lineHeightPx()));
    if (!content.subtitle.isEmpty())
        height += int(std::lround(BuildContextX::textStyle(widget, UITextRole::body, region).lineHeightPx()));
    // The icon is drawn 2 px below the inner top edge, so it needs its size plus 2. A 40 px icon
    // would raise the 38 px of text to 42 and the row to 62.
    height = std::max(height, iconSizeOf(content.kind) + 2);
    return {option.rect.width(), height + 2 * kVerticalPadding};
}

} // namespace orv
