#include "modules/document/helper/document_path_helper.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringList>

namespace orv {

namespace {

const QString fallbackName = QStringLiteral("document");

// The nine characters no Windows file name may hold, plus control
// characters: a server name must not reach the file system with them.
QString replaceForbidden(QString text) {
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || QStringView(u"\\/:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    }
    return text;
}

// Runs of white space (Unicode spaces, tabs, line breaks) become one space.
QString collapseSpace(const QString& text) {
    return text.simplified();
}

bool isDotsOnly(const QString& text) {
    for (QChar c : text) {
        if (c != QLatin1Char('.') && !c.isSpace())
            return false;
    }
    return true;
}

QString stripTrailingDotsAndSpaces(QString text) {
    while (!text.isEmpty() && (text.back() == QLatin1Char('.') || text.back().isSpace()))
        text.chop(1);
    return text;
}

// Device names Windows reserves whatever the extension and letter case.
bool isReservedStem(const QString& stem) {
    static const QRegularExpression reserved(QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])$"),
                                             QRegularExpression::CaseInsensitiveOption);
    return reserved.match(stem).hasMatch();
}

// The longest prefix of text whose UTF-8 takes at most maxBytes, never
// splitting a surrogate pair.
QString leftUtf8(const QString& text, int maxBytes) {
    int bytes = 0;
    int i = 0;
    while (i < text.size()) {
        const int width = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const int size = int(text.mid(i, width).toUtf8().size());
        if (bytes + size > maxBytes)
            break;
        bytes += size;
        i += width;
    }
    return text.left(i);
}

int utf8Size(const QString& text) {
    return int(text.toUtf8().size());
}

// The final checks on a whole name: trailing dots and blanks, leading dot,
// empty names, reserved device names and the length cap.
QString harden(QString name) {
    name = stripTrailingDotsAndSpaces(name);
    if (isDotsOnly(name))
        return fallbackName;
    if (name.startsWith(QLatin1Char('.')))
        name[0] = QLatin1Char('_');

    const qsizetype firstDot = name.indexOf(QLatin1Char('.'));
    const QString stem = firstDot < 0 ? name : name.left(firstDot);
    if (isReservedStem(stripTrailingDotsAndSpaces(stem)))
        name.insert(firstDot < 0 ? name.size() : firstDot, QLatin1Char('_'));

    if (utf8Size(name) <= DocumentPathHelper::maxFileNameBytes)
        return name;
    // Shorten the base and keep the extension (itself capped, so that a
    // little of the base always remains).
    const qsizetype lastDot = name.lastIndexOf(QLatin1Char('.'));
    QString ext = lastDot > 0 ? name.mid(lastDot) : QString();
    ext = leftUtf8(ext, DocumentPathHelper::maxFileNameBytes / 4);
    QString base = lastDot > 0 ? name.left(lastDot) : name;
    base = stripTrailingDotsAndSpaces(leftUtf8(base, DocumentPathHelper::maxFileNameBytes - utf8Size(ext)));
    if (base.isEmpty())
        base = fallbackName;
    return base + ext;
}

} // namespace

Result<QString> DocumentPathHelper::getLocalDocumentsDirectory(const QString& applicationSupportRoot) {
    if (applicationSupportRoot.isEmpty())
        return Result<QString>::fail(QStringLiteral("Kein Anwendungsdatenordner bekannt."));
    const QString root = QDir(applicationSupportRoot).filePath(QLatin1String(rootFolderName));
    if (!QDir().mkpath(root))
        return Result<QString>::fail(QStringLiteral("Ordner %1 konnte nicht angelegt werden.").arg(root));
    return Result<QString>::ok(QDir::cleanPath(root));
}

std::optional<QString> DocumentPathHelper::fileNameFromPath(const QString& path) {
    const QStringList pieces = path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    return pieces.last();
}

QPair<QString, QString> DocumentPathHelper::splitFileName(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return {fileName, QString()};
    return {fileName.left(dot), fileName.mid(dot + 1)};
}

bool DocumentPathHelper::shouldSkipSystemFile(const QString& fileName) {
    const QString lower = fileName.toLower();
    return lower == u".ds_store" || lower == u"thumbs.db" || lower == u"desktop.ini" ||
           lower.startsWith(QStringLiteral("._"));
}

QString DocumentPathHelper::buildFileName(const std::optional<QString>& name,
                                          const std::optional<QString>& ext) {
    QString base = name ? name->trimmed() : QString();
    if (base.isEmpty())
        base = fallbackName;
    // White space first, so that a tab between words is a blank, not "_".
    base = replaceForbidden(collapseSpace(base));
    if (isDotsOnly(base))
        base = fallbackName;

    QString extension = ext ? ext->trimmed() : QString();
    if (extension.startsWith(QLatin1Char('.')))
        extension.remove(0, 1);
    extension = replaceForbidden(collapseSpace(extension));
    if (extension.isEmpty())
        return harden(base);
    if (base.toLower().endsWith(QLatin1Char('.') + extension.toLower()))
        return harden(base);
    return harden(base + QLatin1Char('.') + extension);
}

QString DocumentPathHelper::safeFileName(const QString& fileName) {
    QString name = replaceForbidden(collapseSpace(fileName));
    return harden(name.isEmpty() ? fallbackName : name);
}

} // namespace orv
