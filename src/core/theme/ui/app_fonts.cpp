/*
 * Registers the embedded fonts with Qt under family names of their own and draws icons from the
 * icon font. Loading rewrites a font's name table in memory first, because the font database takes
 * the family name from the data. Icon drawing ends in iconTextPixmap(), whose font comes from
 * materialIconFont(); that loads the fonts, so icon callers need no earlier loadAppFonts(). The
 * load result, the resolved icon names and the drawn pixmaps are cached, and the icon functions
 * belong on the GUI thread, as QPixmap does.
 */
#include "core/theme/ui/app_fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPixmapCache>
#include <QTextLayout>

namespace orv {

namespace {

// The caller must make sure that at + 1 is inside the data. The quint8 casts keep a byte of 0x80
// or more from being sign-extended where char is signed.
quint16 be16(const QByteArray& b, qsizetype at) {
    return quint16((quint8(b[at]) << 8) | quint8(b[at + 1]));
}
quint32 be32(const QByteArray& b, qsizetype at) {
    return (quint32(be16(b, at)) << 16) | be16(b, at + 2);
}
void putBe16(QByteArray& b, quint16 v) {
    b.append(char(v >> 8));
    b.append(char(v & 0xFF));
}
void setBe32(QByteArray& b, qsizetype at, quint32 v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (24 - 8 * i)) & 0xFF);
}

// Names are UTF-16 (big endian) except on the Macintosh platform (1),
// whose Roman encoding is ASCII for the names touched here.
QString decodeName(const QByteArray& raw, quint16 platform) {
    if (platform == 1)
        return QString::fromLatin1(raw);
    QString out;
    // Stopping at i + 1 leaves out an odd last byte instead of reading past the end.
    for (qsizetype i = 0; i + 1 < raw.size(); i += 2)
        out.append(QChar(be16(raw, i)));
    return out;
}
QByteArray encodeName(const QString& text, quint16 platform) {
    if (platform == 1)
        return text.toLatin1();
    QByteArray out;
    for (QChar c : text)
        putBe16(out, c.unicode());
    return out;
}

// The font with its family renamed: every family, full and PostScript name
// that starts with from starts with to instead ("Roboto Medium" becomes
// "<to> Medium"). The new name table goes at the end and the directory
// points there; glyphs and metrics are untouched. Empty when the data is
// not an sfnt font with a readable name table.
QByteArray renamedFamily(const QByteArray& font, const QString& from, const QString& to) {
    // An sfnt file starts with a 12-byte header, with the table count at offset 4, followed by
    // 16-byte directory entries: tag, checksum, offset, length. Offsets read from the data are
    // checked against its size before they are followed.
    if (font.size() < 12)
        return {};
    const quint16 tables = be16(font, 4);
    qsizetype entry = -1;
    for (quint16 i = 0; i < tables; ++i) {
        const qsizetype at = 12 + qsizetype(i) * 16;
        if (at + 16 > font.size())
            return {};
        if (font.mid(at, 4) == "name")
            entry = at;
    }
    if (entry < 0)
        return {};
    const qsizetype table = be32(font, entry + 8);
    const qsizetype length = be32(font, entry + 12);
    if (table + 6 > font.size() || table + length > font.size())
        return {};
    const quint16 count = be16(font, table + 2);
    const qsizetype storage = table + be16(font, table + 4);
    if (table + 6 + qsizetype(count) * 12 > font.size())
        return {};

    // PostScript names contain no spaces, so they are matched and replaced in a form without them:
    // "Material Icons" is looked for as "MaterialIcons".
    QString psFrom = from;
    QString psTo = to;
    psFrom.remove(QLatin1Char(' '));
    psTo.remove(QLatin1Char(' '));

    // Version 0 only: records that point at language tags are dropped.
    struct Record {
        quint16 platform, encoding, language, nameId;
        QByteArray text;
    };
    QList<Record> records;
    for (quint16 i = 0; i < count; ++i) {
        const qsizetype at = table + 6 + qsizetype(i) * 12;
        Record r{be16(font, at), be16(font, at + 2), be16(font, at + 4), be16(font, at + 6), {}};
        const qsizetype textAt = storage + be16(font, at + 10);
        const qsizetype textLength = be16(font, at + 8);
        if (textAt + textLength > font.size())
            return {};
        if (r.language >= 0x8000)
            continue;
        r.text = font.mid(textAt, textLength);
        // Records with other ids are copied with their text unchanged.
        const bool family = r.nameId == 1 || r.nameId == 4 || r.nameId == 16 || r.nameId == 21;
        const bool postScript = r.nameId == 6;
        if (family || postScript) {
            const QString& prefix = family ? from : psFrom;
            const QString name = decodeName(r.text, r.platform);
            if (name.startsWith(prefix))
                r.text = encodeName((family ? to : psTo) + name.mid(prefix.size()), r.platform);
        }
        records.append(r);
    }

    QByteArray name;
    putBe16(name, 0);
    putBe16(name, quint16(records.size()));
    // Where the strings start: 6 header bytes plus 12 for each record, so 126 for ten records. It
    // counts the kept records, not the font's original count.
    putBe16(name, quint16(6 + records.size() * 12));
    QByteArray strings;
    for (const Record& r : std::as_const(records)) {
        putBe16(name, r.platform);
        putBe16(name, r.encoding);
        putBe16(name, r.language);
        putBe16(name, r.nameId);
        putBe16(name, quint16(r.text.size()));
        // The offset is relative to the string area, so it must be written before the text is
        // appended: after a first text of 14 bytes the second record gets 14.
        putBe16(name, quint16(strings.size()));
        strings.append(r.text);
    }
    name.append(strings);
    // Lengths and offsets in this table are 16 bits wide; a larger table would have wrapped in the
    // casts above.
    if (name.size() > 0xFFFF)
        return {};

    QByteArray out = font;
    // Tables start on 4-byte boundaries, hence the padding before the new one.
    while (out.size() % 4)
        out.append('\0');
    const qsizetype newTable = out.size();
    out.append(name);
    while (out.size() % 4)
        out.append('\0');
    // A table's checksum is the sum of its big-endian 32-bit words, wrapping on overflow. The
    // padding after the table lets be32() read the last word whole.
    quint32 sum = 0;
    for (qsizetype i = newTable; i < out.size(); i += 4)
        sum += be32(out, i);
    // The entry is changed in place, so the directory keeps its order. The recorded length leaves
    // out the padding, and the old table's bytes remain in the data without an entry pointing at
    // them.
    setBe32(out, entry + 4, sum);
    setBe32(out, entry + 8, quint32(newTable));
    setBe32(out, entry + 12, quint32(name.size()));
    return out;
}

struct EmbeddedFont {
    const char* resource;
    const char* family; // as the font names itself
};

constexpr EmbeddedFont kEmbeddedFonts[] = {
    {":/orv/fonts/Roboto-Regular.ttf", "Roboto"},
    {":/orv/fonts/Roboto-Italic.ttf", "Roboto"},
    {":/orv/fonts/Roboto-Medium.ttf", "Roboto"},
    {":/orv/fonts/Roboto-Bold.ttf", "Roboto"},
    {":/orv/fonts/MaterialIcons-Regular.ttf", "Material Icons"},
};

} // namespace

// Answers from the list alone, whether or not loading succeeded; the substitution set up in
// loadAppFonts() covers a failure.
QString embeddedFamily(const QString& family) {
    for (const EmbeddedFont& f : kEmbeddedFonts) {
        if (family == QLatin1String(f.family))
            return kEmbeddedFamilyPrefix + family;
    }
    return family;
}

bool loadAppFonts() {
    // The initialiser runs once, and a failure is remembered rather than retried. The first call
    // must therefore come after the QGuiApplication exists, which the font database needs.
    static bool loaded = [] {
        bool all = true;
        for (const EmbeddedFont& f : kEmbeddedFonts) {
            const QString family = QString::fromLatin1(f.family);
            // Where ours cannot be loaded, the machine's copy stands in.
            QFont::insertSubstitution(embeddedFamily(family), family);
            QFile file(QString::fromLatin1(f.resource));
            const QByteArray data = file.open(QIODevice::ReadOnly)
                                        ? renamedFamily(file.readAll(), family, embeddedFamily(family))
                                        : QByteArray();
            // all stands last so that an earlier failure does not short-circuit the registration
            // of the remaining fonts. Qt returns -1 for data it cannot register.
            all = !data.isEmpty() && QFontDatabase::addApplicationFontFromData(data) >= 0 && all;
        }
        return all;
    }();
    return loaded;
}

QFont materialIconFont(int pixelSize) {
    loadAppFonts();
    QFont font(embeddedFamily(kMaterialIconFamily));
    font.setPixelSize(pixelSize);
    font.setHintingPreference(QFont::PreferNoHinting);
    // Characters the icon font lacks are not borrowed from another font, which would blur the
    // glyph count in isLigature().
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

namespace {

// text in the icon font: one glyph's code point or a ligature name. Kept
// in the pixmap cache: shaping a ligature costs more than a whole form's
// layout, and every field of a form asks for the same few icons.
QPixmap iconTextPixmap(const QString& text, int size, const QColor& color, qreal devicePixelRatio) {
    // The key must hold everything that changes the picture; the colour goes in as hex with its
    // alpha.
    const QString key = QStringLiteral("orv-icon:%1:%2:%3:%4")
                            .arg(text)
                            .arg(size)
                            .arg(color.rgba(), 0, 16)
                            .arg(devicePixelRatio);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    // Size 24 at ratio 2 allocates 48 by 48 device pixels. Setting the ratio before painting lets
    // the code below draw in logical pixels.
    QPixmap pm(QSize(size, size) * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(materialIconFont(size));
    p.setPen(color);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, text);
    // The painter has to release the pixmap before the cache takes a shared copy.
    p.end();
    QPixmapCache::insert(key, pm);
    return pm;
}

QIcon iconText(const QString& text, int size, const QColor& color) {
    QIcon icon;
    const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    icon.addPixmap(iconTextPixmap(text, size, color, dpr));
    // A second picture at ratio 2 keeps the icon sharp on high-density screens; it is skipped when
    // the first already has that ratio.
    if (dpr != 2.0)
        icon.addPixmap(iconTextPixmap(text, size, color, 2.0));
    return icon;
}

// Whether the icon font shapes name into one glyph, that is, knows the
// ligature.
bool isLigature(const QString& name) {
    QTextLayout layout(name, materialIconFont(24));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    // A known name such as "add" shapes into a single glyph, an unknown word into several. The
    // size of 24 has no bearing on the count.
    return runs.size() == 1 && runs.first().glyphIndexes().size() == 1;
}

} // namespace

QPixmap materialIconPixmap(char16_t glyph, int size, const QColor& color, qreal devicePixelRatio) {
    return iconTextPixmap(QString(QChar(glyph)), size, color, devicePixelRatio);
}

QIcon materialIcon(char16_t glyph, int size, const QColor& color) {
    return iconText(QString(QChar(glyph)), size, color);
}

QString materialIconLigature(const QString& name) {
    // Fallback results are kept too, so an unknown name is shaped only the first time.
    static QHash<QString, QString> resolved;
    if (const auto it = resolved.constFind(name); it != resolved.cend())
        return *it;
    QString ligature = QStringLiteral("circle");
    if (!name.isEmpty() && isLigature(name)) {
        ligature = name;
    } else {
        // Reached only when the full name is no ligature, so a form of the font's own wins.
        // "note_add_outlined" is cut by the suffix's 9 characters and tried as "note_add".
        for (const QLatin1String suffix :
             {QLatin1String("_outlined"), QLatin1String("_rounded"), QLatin1String("_sharp")}) {
            if (name.endsWith(suffix) && isLigature(name.chopped(suffix.size()))) {
                ligature = name.chopped(suffix.size());
                break;
            }
        }
    }
    resolved.insert(name, ligature);
    return ligature;
}

// The name is resolved before the pixmap lookup, so names that fall back to the same icon share
// one cached picture.
QPixmap materialIconPixmap(const QString& name, int size, const QColor& color, qreal devicePixelRatio) {
    return iconTextPixmap(materialIconLigature(name), size, color, devicePixelRatio);
}

QIcon materialIcon(const QString& name, int size, const QColor& color) {
    return iconText(materialIconLigature(name), size, color);
}

} // namespace orv
