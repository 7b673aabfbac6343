/*
 * Paints a slanted, coloured label over the parent's top left corner and keeps it above later
 * siblings. The constructor sizes it and shows or hides it; after that the event filter on the
 * parent calls follow() to put it back in place. band() works out in plain geometry the strip that
 * paintEvent() draws, so a change to one must be matched in the other.
 */
#include "app/frame/widgets/environment_banner.h"

#include <cmath>

#include <QEvent>
#include <QPainter>

namespace orv {

EnvironmentBanner::EnvironmentBanner(AppEnvironment track, QWidget* parent)
    : QWidget(parent), m_track(track) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setVisible(track != AppEnvironment::stable);
    resize(kSize, kSize);
    parent->installEventFilter(this);
    follow();
}

QString EnvironmentBanner::label(AppEnvironment track) {
    switch (track) {
    case AppEnvironment::dev:
        return QStringLiteral("DEV");
    case AppEnvironment::local:
        return QStringLiteral("LOCAL");
    case AppEnvironment::staging:
        return QStringLiteral("STAGING");
    case AppEnvironment::beta:
        return QStringLiteral("BETA");
    case AppEnvironment::stable:
        break;
    }
    return QString();
}

QColor EnvironmentBanner::colour(AppEnvironment track) {
    switch (track) {
    case AppEnvironment::dev:
        return QColor(0xFF9800); // orange
    case AppEnvironment::local:
        return QColor(0x4CAF50); // green
    case AppEnvironment::staging:
        return QColor(0x9C27B0); // purple
    case AppEnvironment::beta:
        return QColor(0x2196F3); // blue
    case AppEnvironment::stable:
        break;
    }
    return {};
}

bool EnvironmentBanner::eventFilter(QObject* watched, QEvent* event) {
    // A child added later would be stacked above the ribbon, hence the raise on ChildAdded.
    // Returning false lets the parent handle the event as usual.
    if (watched == parent() && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded))
        follow();
    return false;
}

void EnvironmentBanner::follow() {
    move(0, 0);
    raise();
}

namespace {

// The band's centre line crosses the corner's diagonal this far from the
// corner (on each axis).
constexpr double kBandCentre = 19.5;

} // namespace

QPolygonF EnvironmentBanner::band() const {
    if (isHidden())
        return {};
    // Between the two lines x + y = const that edge the band, clipped to
    // the square.
    const double reach = kBandWidth / 2.0 * std::sqrt(2.0);
    // Half the width of 18 is 9 across the band, which is 9 * 1.414 = 12.73 along an axis. So the
    // edges are x + y = 39 - 12.73 = 26.27 and 39 + 12.73 = 51.73.
    const double outer = 2 * kBandCentre - reach;
    const double inner = std::min(2 * kBandCentre + reach, 2.0 * kSize);
    QPolygonF polygon;
    polygon << QPointF(outer, 0) << QPointF(std::min(inner, double(kSize)), 0);
    // An inner edge beyond the side length leaves through the right and bottom sides, which adds
    // two corners: with 51.73 and a side of 40, (40, 11.73) and (11.73, 40).
    if (inner > kSize)
        polygon << QPointF(kSize, inner - kSize) << QPointF(inner - kSize, kSize);
    polygon << QPointF(0, std::min(inner, double(kSize))) << QPointF(0, outer);
    return polygon.translated(pos());
}

void EnvironmentBanner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // With the origin on the band's centre and the axes turned, the band is a plain level
    // rectangle, and its text reads upwards to the right.
    p.translate(kBandCentre, kBandCentre);
    p.rotate(-45);
    const QRectF ribbon(-kSize, -kBandWidth / 2.0, 2 * kSize, kBandWidth);
    p.fillRect(ribbon, colour(m_track));
    QFont font = p.font();
    font.setPixelSize(kTextPixelSize);
    font.setWeight(QFont::Bold);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(ribbon, Qt::AlignCenter, label(m_track));
}

} // namespace orv
