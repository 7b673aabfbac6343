#include "core/theme/ui/app_fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QTextLayout>

namespace orv {

bool loadAppFonts() {
    static bool loaded = [] {
        static const char* const files[] = {
            ":/orv/fonts/Roboto-Regular.ttf",        ":/orv/fonts/Roboto-Italic.ttf",
            ":/orv/fonts/Roboto-Medium.ttf",         ":/orv/fonts/Roboto-Bold.ttf",
            ":/orv/fonts/MaterialIcons-Regular.ttf",
        };
        bool all = true;
        for (const char* f : files)
            all = QFontDatabase::addApplicationFont(QString::fromLatin1(f)) >= 0 && all;
        return all;
    }();
    return loaded;
}

QFont materialIconFont(int pixelSize) {
    loadAppFonts();
    QFont font(kMaterialIconFamily);
    font.setPixelSize(pixelSize);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

namespace {

// text in the icon font: one glyph's code point or a ligature name.
QPixmap iconTextPixmap(const QString& text, int size, const QColor& color, qreal devicePixelRatio) {
    QPixmap pm(QSize(size, size) * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(materialIconFont(size));
    p.setPen(color);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, text);
    return pm;
}

QIcon iconText(const QString& text, int size, const QColor& color) {
    QIcon icon;
    const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    icon.addPixmap(iconTextPixmap(text, size, color, dpr));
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
    static QHash<QString, QString> resolved;
    if (const auto it = resolved.constFind(name); it != resolved.cend())
        return *it;
    QString ligature = QStringLiteral("circle");
    if (!name.isEmpty() && isLigature(name)) {
        ligature = name;
    } else {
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

QPixmap materialIconPixmap(const QString& name, int size, const QColor& color, qreal devicePixelRatio) {
    return iconTextPixmap(materialIconLigature(name), size, color, devicePixelRatio);
}

QIcon materialIcon(const QString& name, int size, const QColor& color) {
    return iconText(materialIconLigature(name), size, color);
}

} // namespace orv
