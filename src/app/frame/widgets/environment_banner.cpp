#include "app/frame/widgets/environment_banner.h"

#include <QEvent>
#include <QPainter>

#include "core/shell/titlebar/desktop_title_bar.h"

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
    if (watched == parent() && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded))
        follow();
    return false;
}

void EnvironmentBanner::follow() {
    // Every page of the frameless window wears the title bar on top.
    move(parentWidget()->width() - kSize, DesktopTitleBar::kHeight);
    raise();
}

void EnvironmentBanner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width() / 2.0 + 12, height() / 2.0 - 12);
    p.rotate(45);
    const QRectF ribbon(-kSize, -10, 2 * kSize, 20);
    p.fillRect(ribbon, colour(m_track));
    QFont font = p.font();
    font.setPixelSize(kTextPixelSize);
    font.setWeight(QFont::Bold);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(ribbon, Qt::AlignCenter, label(m_track));
}

} // namespace orv
