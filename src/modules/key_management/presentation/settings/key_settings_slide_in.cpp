#include "modules/key_management/presentation/settings/key_settings_slide_in.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>

#include "core/navigation/device_type.h"
#include "core/theme/ui/build_context.h"
#include "modules/key_management/helpers/key_result_cards.h"
#include "modules/key_management/presentation/settings/key_management_settings_panel.h"

namespace orv {

KeySettingsSlideIn::KeySettingsSlideIn(AppScope& scope, int tenantId, QWidget* window)
    : QWidget(window), m_mobile(scope.read(deviceTypeProvider) == DeviceType::mobile) {
    setObjectName(QStringLiteral("keySettingsSlideIn"));
    setAccessibleName(
        BuildContextX::l10n(window).pick(u"Einstellungen", u"Settings", u"Paramètres", u"Impostazioni"));
    setAttribute(Qt::WA_NoSystemBackground);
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
    m_slide->setStartValue(QPoint(rest.x() + width(), rest.y()));
    m_slide->setEndValue(rest);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    m_panel->move(m_slide->startValue().toPoint());
    show();
    raise();
    m_slide->start();
}

int KeySettingsSlideIn::panelWidth() const {
    return keySettingsPanelWidth(parentWidget() ? parentWidget()->width() : width(), m_mobile);
}

void KeySettingsSlideIn::place() {
    QWidget* window = parentWidget();
    if (!window)
        return;
    setGeometry(window->rect());
    const int w = panelWidth();
    m_panel->setGeometry(width() - w, 0, w, height());
}

void KeySettingsSlideIn::dismiss() {
    if (m_closing)
        return;
    m_closing = true;
    m_slide->stop();
    m_slide->setStartValue(m_panel->pos());
    m_slide->setEndValue(QPoint(m_panel->x() + width(), m_panel->y()));
    m_slide->setEasingCurve(QEasingCurve::InCubic);
    connect(m_slide, &QPropertyAnimation::finished, this, [this] {
        hide();
        emit closed();
        deleteLater();
    });
    m_slide->start();
}

bool KeySettingsSlideIn::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize && !m_closing) {
        m_slide->stop();
        place();
    }
    return QWidget::eventFilter(watched, event);
}

void KeySettingsSlideIn::mousePressEvent(QMouseEvent* event) {
    // The barrier: a click beside the panel closes it.
    if (!m_panel->geometry().contains(event->position().toPoint()))
        dismiss();
    event->accept();
}

void KeySettingsSlideIn::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, int(0.35 * 255)));
}

} // namespace orv
