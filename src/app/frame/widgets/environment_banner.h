#pragma once

#include <QWidget>

#include "core/config/app_environment.h"
#include "core/shell/titlebar/desktop_title_bar.h"

namespace orv {

// The diagonal corner ribbon naming the track, in the top leading corner of
// the window, inside the window's own title bar: the bar keeps that corner
// free of controls (DesktopTitleBar::kRibbonInset), while every page below
// the bar and the bar's trailing corner (the close button) hold controls
// near their corners. Nothing on the stable track. Transparent for the
// mouse.
class EnvironmentBanner : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSize = DesktopTitleBar::kHeight;
    static constexpr int kBandWidth = 18;
    static constexpr int kTextPixelSize = 10;

    explicit EnvironmentBanner(AppEnvironment track, QWidget* parent);

    // "DEV" … "BETA", empty on stable.
    static QString label(AppEnvironment track);
    static QColor colour(AppEnvironment track);
    // Where the band is painted, in the parent's coordinates; empty when
    // hidden.
    QPolygonF band() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    AppEnvironment m_track;
};

} // namespace orv
