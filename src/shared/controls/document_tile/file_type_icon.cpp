/*
 * Turns a file extension into the name of an icon image through a small fixed table, and builds
 * the resource path from that name.
 */
#include "shared/controls/document_tile/file_type_icon.h"

namespace orv {

namespace {

struct Mapping {
    QStringView type;
    QStringView name;
};

constexpr Mapping kMappings[] = {
    {u"pdf", u"pdf.png"},    {u"doc", u"word.png"},  {u"docx", u"word.png"}, {u"xls", u"excel.png"},
    {u"xlsx", u"excel.png"}, {u"csv", u"csv.png"},   {u"jpg", u"image.png"}, {u"jpeg", u"image.png"},
    {u"png", u"image.png"},  {u"gif", u"image.png"},
};

} // namespace

FileTypeIcon FileTypeIcon::fromType(QStringView type) {
    // Dots go wherever they stand, so " .PDF " becomes "pdf" and matches, while "tar.gz" becomes
    // "targz" and ends at file.png.
    const QString normalised = type.trimmed().toString().toLower().remove(QLatin1Char('.'));
    for (const Mapping& m : kMappings) {
        if (normalised == m.type)
            return {m.name.toString()};
    }
    return {QStringLiteral("file.png")};
}

QString FileTypeIcon::resourcePath() const {
    return QStringLiteral(":/orv/filetypes/") + name;
}

} // namespace orv
