#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Saves a screenshot when ORV_SCREENSHOT_DIR names a folder (to look at).
inline void keepScreenshot(const QImage& image, const QString& name) {
    if (const QByteArray dir = qgetenv("ORV_SCREENSHOT_DIR"); !dir.isEmpty())
        image.save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name);
}
