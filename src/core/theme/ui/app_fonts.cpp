#include "core/theme/ui/app_fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>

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

QPixmap materialIconPixmap(char16_t glyph, int size, const QColor& color, qreal devicePixelRatio) {
    QPixmap pm(QSize(size, size) * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(materialIconFont(size));
    p.setPen(color);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QString(QChar(glyph)));
    return pm;
}

QIcon materialIcon(char16_t glyph, int size, const QColor& color) {
    QIcon icon;
    const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    icon.addPixmap(materialIconPixmap(glyph, size, color, dpr));
    if (dpr != 2.0)
        icon.addPixmap(materialIconPixmap(glyph, size, color, 2.0));
    return icon;
}

} // namespace orv
