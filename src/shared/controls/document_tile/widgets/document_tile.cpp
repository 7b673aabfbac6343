/*
 * Makes a document's list row by giving the shared row a ready icon label along with the caller's
 * texts, trailing widget and tap handler.
 */
#include "shared/controls/document_tile/widgets/document_tile.h"

#include <QIcon>
#include <QLabel>

#include "shared/controls/document_tile/file_type_icon.h"

namespace orv {

namespace {

// The label comes back without a parent, so the receiver has to take it over.
QWidget* fileTypeLabel(const QString& type) {
    auto* label = new QLabel;
    label->setObjectName(QStringLiteral("fileTypeIcon"));
    label->setFixedSize(DocumentTile::kIconSize, DocumentTile::kIconSize);
    const QIcon icon(FileTypeIcon::fromType(type).resourcePath());
    // Passing the device pixel ratio asks for 48 by 48 pixels on a 2x screen, so the 24 px icon
    // stays sharp there.
    label->setPixmap(
        icon.pixmap(QSize(DocumentTile::kIconSize, DocumentTile::kIconSize), label->devicePixelRatioF()));
    return label;
}

} // namespace

DocumentTile::DocumentTile(Params params, QWidget* parent)
    : ListTileRow({.region = UIRegion::resultView,
                   .leadingKind = AppLeadingKind::custom,
                   .leading = fileTypeLabel(params.fileType),
                   .title = std::move(params.title),
                   .subtitle = std::move(params.subtitle),
                   .trailing = params.trailing,
                   .onTap = std::move(params.onTap),
                   .dense = false},
                  parent) {}

} // namespace orv
