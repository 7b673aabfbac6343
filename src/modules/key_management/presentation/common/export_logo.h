#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include "core/utils/result.h"

namespace orv {

class AppLocalizations;

// A logo is at most this many bytes.
inline constexpr qint64 kMaxLogoBytes = 1024 * 1024;

// The bytes of a logo file when it is a PNG or JPEG picture of at most
// kMaxLogoBytes; a larger file is refused before it is read. The failure
// carries the user's message.
Result<QByteArray> readLogoFile(const AppLocalizations& l10n, const QString& path);

// The logo decoded for the preview, under the same limits; a null image
// when the bytes are no PNG or JPEG picture.
QImage decodeLogo(const QByteArray& bytes);

} // namespace orv
