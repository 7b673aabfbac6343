#include "core/system/safe_file_name.h"

#include <QRegularExpression>
#include <QStringList>

namespace orv {

namespace {

// The nine characters no Windows file name may hold, plus control
// characters: a server name must not reach the file system with them.
QString replaceForbiddenChars(QString text) {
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

bool dotsOnly(const QString& text) {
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
QString hardenName(QString name) {
    name = stripTrailingDotsAndSpaces(name);
    if (dotsOnly(name))
        return SafeFileName::fallbackName();
    if (name.startsWith(QLatin1Char('.')))
        name[0] = QLatin1Char('_');
    // Office programs name their lock files "~$…", and so does everything
    // that tells lock files apart from documents: a document must not look
    // like one.
    if (name.startsWith(QStringLiteral("~$")))
        name[0] = QLatin1Char('_');

    const qsizetype firstDot = name.indexOf(QLatin1Char('.'));
    const QString stem = firstDot < 0 ? name : name.left(firstDot);
    if (isReservedStem(stripTrailingDotsAndSpaces(stem)))
        name.insert(firstDot < 0 ? name.size() : firstDot, QLatin1Char('_'));

    if (utf8Size(name) <= SafeFileName::maxFileNameBytes)
        return name;
    // Shorten the base and keep the extension (itself capped, so that a
    // little of the base always remains).
    const qsizetype lastDot = name.lastIndexOf(QLatin1Char('.'));
    QString ext = lastDot > 0 ? name.mid(lastDot) : QString();
    ext = leftUtf8(ext, SafeFileName::maxFileNameBytes / 4);
    QString base = lastDot > 0 ? name.left(lastDot) : name;
    base = stripTrailingDotsAndSpaces(leftUtf8(base, SafeFileName::maxFileNameBytes - utf8Size(ext)));
    if (base.isEmpty())
        base = SafeFileName::fallbackName();
    return base + ext;
}

} // namespace

QString SafeFileName::replaceForbidden(QString text) {
    return replaceForbiddenChars(std::move(text));
}

bool SafeFileName::isDotsOnly(const QString& text) {
    return dotsOnly(text);
}

QString SafeFileName::harden(QString name) {
    return hardenName(std::move(name));
}

QString SafeFileName::from(const QString& fileName) {
    QString name = replaceForbiddenChars(collapseSpace(fileName));
    return hardenName(name.isEmpty() ? fallbackName() : name);
}

QString SafeFileName::baseNameOf(const QString& path) {
    const QStringList pieces = path.split(QRegularExpression(QStringLiteral("[/\\\\]")), Qt::SkipEmptyParts);
    return from(pieces.isEmpty() ? QString() : pieces.last());
}

} // namespace orv
