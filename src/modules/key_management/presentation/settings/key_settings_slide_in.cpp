/*
 * Covers the parent window with a dimmed sheet and moves a settings panel in and out at its right
 * edge with one position animation. The constructor works out the resting place, puts the panel
 * out of view, takes the keyboard focus and starts the slide. The panel's callback, Escape and a
 * click beside the panel all lead to dismiss(), which reuses the animation for the way out and
 * lets its end delete the sheet.
 */
#include "modules/key_management/presentation/settings/key_settings_slide_in.h"
#include "shared/dialogs/widgets/focus_within.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>

#include "core/shell/titlebar/desktop_title_bar.h"
#include "core/theme/device_type.h"
#include "core/theme/ui/build_context.h"
#include "modules/key_management/presentation/settings/key_management_settings_panel.h"
#include "modules/key_management/services/key_result_cards.h"

namespace orv {

KeySettingsSlideIn::KeySettingsSlideIn(AppScope& scope, int tenantId, QWidget* window)
    : QWidget(window), m_mobile(scope.read(deviceTypeProvider) == DeviceType::mobile) {
    setObjectName(QStringLiteral("keySettingsSlideIn"));
    setAccessibleName(
        BuildContextX::l10n(window).pick(u"Einstellungen", u"Settings", u"Paramètres", u"Impostazioni"));
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::StrongFocus);
    m_panel = new KeyManagementSettingsPanel(
        scope, tenantId,
        [self = QPointer(this)] {
            if (self)
                self->dismiss();
        },
        this);
    m_panel->setAutoFillBackground(true);
    m_slide = new QPropertyAnimation(m_panel, "pos", this);
    m_slide->setDuration(kSlideMs);
    window->installEventFilter(this);
    place();
    // In from one window width beyond the right edge.
    const QPoint rest = m_panel->pos();
    // With a sheet 1200 wide and a panel 400 wide, the rest is x = 800 and the slide starts at x =
    // 2000.
    m_slide->setStartValue(QPoint(rest.x() + width(), rest.y()));
    m_slide->setEndValue(rest);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    m_panel->move(m_slide->startValue().toPoint());
    // Read before the sheet takes the focus below, or it would remember itself. A focus in another
    // window is not remembered.
    if (QWidget* focus = QApplication::focusWidget(); focus && focus->window() == window->window())
        m_previousFocus = focus;
    show();
    raise();
    // The keyboard goes to the panel, not to the page behind the barrier.
    setFocus(Qt::OtherFocusReason);
    focusNextPrevChild(true);
    m_slide->start();
}

int KeySettingsSlideIn::panelWidth() const {
    return keySettingsPanelWidth(parentWidget() ? parentWidget()->width() : width(), m_mobile);
}

void KeySettingsSlideIn::place() {
    QWidget* window = parentWidget();
    if (!window)
        return;
    // Below the window's own title bar, when it has one on show: dragging
    // the window and its buttons stay in reach.
    QRect area = window->rect();
    // setTop() moves the top edge alone, so the bottom stays at the window's. A visible bar 32
    // high at the very top gives an area from y = 32; with several bars the lowest bottom edge
    // counts.
    for (const DesktopTitleBar* bar : window->findChildren<DesktopTitleBar*>()) {
        if (bar->isVisible())
            area.setTop(std::max(area.top(), bar->mapTo(window, QPoint(0, bar->height())).y()));
    }
    setGeometry(area);
    const int w = panelWidth();
    m_panel->setGeometry(width() - w, 0, w, height());
}

void KeySettingsSlideIn::dismiss() {
    if (m_closing)
        return;
    // Set first: from here on a resize no longer stops the animation, whose finished signal is
    // what deletes the sheet.
    m_closing = true;
    if (m_previousFocus && m_previousFocus->isVisible())
        m_previousFocus->setFocus(Qt::OtherFocusReason);
    else if (QWidget* focus = QApplication::focusWidget(); focus && (focus == this || isAncestorOf(focus)))
        focus->clearFocus();
    // Starts from where the panel is now, so closing during the slide-in turns it round without a
    // jump.
    m_slide->stop();
    m_slide->setStartValue(m_panel->pos());
    m_slide->setEndValue(QPoint(m_panel->x() + width(), m_panel->y()));
    m_slide->setEasingCurve(QEasingCurve::InCubic);
    // Connected only on closing, so the end of the slide-in does not delete the sheet.
    connect(m_slide, &QPropertyAnimation::finished, this, [this] {
        hide();
        emit closed();
        deleteLater();
    });
    m_slide->start();
}

bool KeySettingsSlideIn::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize && !m_closing) {
        // A slide-in still running aims at the old resting place, so it is cut short and the panel
        // jumps to the new one.
        m_slide->stop();
        place();
    }
    return QWidget::eventFilter(watched, event);
}

bool KeySettingsSlideIn::focusNextPrevChild(bool next) {
    if (m_closing)
        return QWidget::focusNextPrevChild(next);
    // Tab cycles among the panel's widgets and never leaves the sheet.
    return moveFocusWithin(this, next);
}

void KeySettingsSlideIn::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape)
        dismiss();
    // Keys the panel's widgets leave alone stop here, not in the page behind.
    event->accept();
}

void KeySettingsSlideIn::mousePressEvent(QMouseEvent* event) {
    // The barrier: a click beside the panel closes it.
    if (!m_panel->geometry().contains(event->position().toPoint()))
        dismiss();
    event->accept();
}

void KeySettingsSlideIn::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The alpha is 0.35 * 255 = 89.25, cut to 89.
    painter.fillRect(rect(), QColor(0, 0, 0, int(0.35 * 255)));
}

} // namespace orv
