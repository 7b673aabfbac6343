/*
 * Builds a top bar over a module's body and, when a drawer is given, a scrim and a panel that
 * slide over both. openDrawer() and closeDrawer() only flip m_open and start the animation; its
 * values run through placeDrawer(), which records the position in m_shown and sets the geometry.
 * Resizes go through placeDrawer() too, with the last recorded position. The scrim and panel are
 * hidden only once a closing slide has finished.
 */
#include "shared/layout/widgets/narrow_fallback_page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"

namespace orv {

NarrowFallbackPage::NarrowFallbackPage(Parts parts, QWidget* parent) : QWidget(parent), m_body(parts.body) {
    setObjectName(QStringLiteral("narrowFallbackPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("narrowTopBar"));
    bar->setFixedHeight(kTopBarHeight);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 8, 0);
    if (parts.back) {
        m_backButton = new QToolButton(bar);
        m_backButton->setObjectName(QStringLiteral("backButton"));
        m_backButton->setAutoRaise(true);
        connect(m_backButton, &QToolButton::clicked, this, std::move(parts.back));
        row->addWidget(m_backButton);
    }
    if (parts.drawer) {
        m_drawerButton = new QToolButton(bar);
        m_drawerButton->setObjectName(QStringLiteral("drawerButton"));
        m_drawerButton->setAutoRaise(true);
        connect(m_drawerButton, &QToolButton::clicked, this,
                [this] { m_open ? closeDrawer() : openDrawer(); });
        row->addWidget(m_drawerButton);
    }
    m_title = new QLabel(parts.title, bar);
    m_title->setObjectName(QStringLiteral("narrowTitle"));
    // The stretch gives the title all spare width, which pushes the search and account buttons to
    // the right edge.
    row->addWidget(m_title, 1);
    for (QWidget* button : {parts.searchButton, parts.accountButton}) {
        if (button)
            row->addWidget(button);
    }
    column->addWidget(bar);
    // Without a body the stretch fills the space below, so the bar stays at the top.
    if (parts.body)
        column->addWidget(parts.body, 1);
    else
        column->addStretch(1);

    if (parts.drawer) {
        // Over the page: a dimmed cover that closes the drawer when
        // clicked, and the drawer itself from the left edge.
        m_scrim = new QWidget(this);
        m_scrim->setObjectName(QStringLiteral("drawerScrim"));
        m_scrim->setAttribute(Qt::WA_StyledBackground);
        m_scrim->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 80);"));
        // The scrim is a plain QWidget, so its presses are caught by this page's eventFilter().
        m_scrim->installEventFilter(this);
        m_scrim->hide();
        m_drawerPanel = new QWidget(this);
        m_drawerPanel->setObjectName(QStringLiteral("drawerPanel"));
        m_drawerPanel->setAutoFillBackground(true);
        auto* inside = new QVBoxLayout(m_drawerPanel);
        inside->setContentsMargins(0, 0, 0, 0);
        inside->addWidget(parts.drawer);
        m_drawerPanel->hide();
        m_slide = new QVariantAnimation(this);
        m_slide->setDuration(kSlideMs);
        m_slide->setEasingCurve(QEasingCurve::OutCubic);
        connect(m_slide, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& v) { placeDrawer(v.toDouble()); });
        // finished also fires at the end of an opening slide; m_open tells the two apart, so an
        // opened drawer stays visible.
        connect(m_slide, &QVariantAnimation::finished, this, [this] {
            if (!m_open) {
                m_scrim->hide();
                m_drawerPanel->hide();
            }
        });
    }

    bindUi(this, [this] {
        applyTextStyle(m_title, BuildContextX::textStyle(this, UITextRole::title, UIRegion::titleBar));
        const int size = BuildContextX::iconButtonSize(this);
        const QColor iconColor = toQColor(BuildContextX::colors(this).onSurface);
        for (auto [button, icon] :
             {std::pair{m_drawerButton, "menu"}, std::pair{m_backButton, "arrow_back"}}) {
            // Each button exists only when its part was given, so either entry may be null.
            if (button) {
                button->setIcon(materialIcon(QString::fromLatin1(icon), size, iconColor));
                button->setIconSize(QSize(size, size));
            }
        }
        // The panel fills its own background from the palette's Window colour, so the theme's
        // surface colour has to be put there.
        if (m_drawerPanel) {
            QPalette palette = m_drawerPanel->palette();
            palette.setColor(QPalette::Window, toQColor(BuildContextX::colors(this).surface));
            m_drawerPanel->setPalette(palette);
        }
    });
}

void NarrowFallbackPage::openDrawer() {
    // The scrim, panel and animation are created together, so checking the panel covers all three.
    // Opening an open drawer does nothing.
    if (!m_drawerPanel || m_open)
        return;
    m_open = true;
    m_scrim->show();
    m_scrim->raise();
    m_drawerPanel->show();
    // Raised after the scrim, so that the drawer lies above the dimming and takes its own clicks.
    m_drawerPanel->raise();
    m_slide->stop();
    // Starting from m_shown lets a drawer caught halfway turn round where it is instead of
    // jumping. The duration stays kSlideMs even for the shorter way.
    m_slide->setStartValue(m_shown);
    m_slide->setEndValue(1.0);
    m_slide->start();
}

void NarrowFallbackPage::closeDrawer() {
    if (!m_drawerPanel || !m_open)
        return;
    m_open = false;
    m_slide->stop();
    m_slide->setStartValue(m_shown);
    m_slide->setEndValue(0.0);
    m_slide->start();
}

void NarrowFallbackPage::placeDrawer(double shown) {
    m_shown = shown;
    if (!m_drawerPanel)
        return;
    // The drawer never gets wider than the page. On a page 400 wide it is 304, and shown = 0.25
    // puts its left edge at -304 + 76 = -228, leaving 76 pixels in view; on a page 280 wide it is
    // 280.
    const int width = qMin(kDrawerWidth, this->width());
    m_scrim->setGeometry(rect());
    m_drawerPanel->setGeometry(int(-width + shown * width), 0, width, height());
}

void NarrowFallbackPage::resizeEvent(QResizeEvent*) {
    // Keeps the scrim and drawer fitted to the new size, mid-slide as well.
    placeDrawer(m_shown);
}

bool NarrowFallbackPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_scrim && event->type() == QEvent::MouseButtonPress) {
        closeDrawer();
        // The press is used up here and goes no further than closing the drawer.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace orv
