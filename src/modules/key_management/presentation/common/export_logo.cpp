#include "modules/key_management/presentation/common/export_logo.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include "core/l10n/app_localizations.h"

namespace orv {

namespace {

// Decoding a logo may not take more memory than this (in MiB), whatever
// size its header claims.
constexpr int kLogoAllocationLimitMb = 64;

bool isPngOrJpeg(const QByteArray& format) {
    return format == "png" || format == "jpeg" || format == "jpg";
}

} // namespace

Result<QByteArray> readLogoFile(const AppLocalizations& l10n, const QString& path) {
    const QString refused = l10n.pick(u"Das Logo muss ein PNG- oder JPEG-Bild bis 1 MB sein.",
                                      u"The logo must be a PNG or JPEG image of at most 1 MB.",
                                      u"Le logo doit être une image PNG ou JPEG de 1 Mo au maximum.",
                                      u"Il logo deve essere un'immagine PNG o JPEG di massimo 1 MB.");
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaxLogoBytes)
        return Result<QByteArray>::fail(refused);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result<QByteArray>::fail(refused);
    // Read one byte past the limit: a file that grew since it was measured
    // is refused all the same.
    const QByteArray bytes = file.read(kMaxLogoBytes + 1);
    if (bytes.size() > kMaxLogoBytes || decodeLogo(bytes).isNull())
        return Result<QByteArray>::fail(refused);
    return Result<QByteArray>::ok(bytes);
}

QImage decodeLogo(const QByteArray& bytes) {
    if (bytes.isEmpty() || bytes.size() > kMaxLogoBytes)
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    if (!isPngOrJpeg(reader.format()))
        return {};
    const int previous = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(kLogoAllocationLimitMb);
    QImage image = reader.read();
    QImageReader::setAllocationLimit(previous);
    return image;
}

} // namespace orv
