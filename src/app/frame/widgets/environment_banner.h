#pragma once

#include <QWidget>

#include "core/config/app_environment.h"

namespace orv {

// The diagonal corner ribbon naming the track, over the top right corner of
// its parent's page, just below the window's own title bar: over the bar's
// corner it would hide the close button. Nothing on the stable track.
// Transparent for the mouse.
class EnvironmentBanner : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSize = 80;
    static constexpr int kTextPixelSize = 10;

    explicit EnvironmentBanner(AppEnvironment track, QWidget* parent);

    // "DEV" … "BETA", empty on stable.
    static QString label(AppEnvironment track);
    static QColor colour(AppEnvironment track);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    AppEnvironment m_track;
};

} // namespace orv
