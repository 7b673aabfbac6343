#pragma once

#include <cstdlib>

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

// Saves a screenshot when ORV_SCREENSHOT_DIR names a folder (to look at).
inline void keepScreenshot(const QImage& image, const QString& name) {
    if (const QByteArray dir = qgetenv("ORV_SCREENSHOT_DIR"); !dir.isEmpty())
        image.save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name);
}

// Whether any pixel of the rectangle is close to the colour (text is
// anti-aliased, so its core pixels carry the colour).
inline bool hasColorIn(const QImage& image, const QRect& rect, const QColor& color, int tolerance = 24) {
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - color.red()) <= tolerance &&
                std::abs(c.green() - color.green()) <= tolerance &&
                std::abs(c.blue() - color.blue()) <= tolerance)
                return true;
        }
    }
    return false;
}
