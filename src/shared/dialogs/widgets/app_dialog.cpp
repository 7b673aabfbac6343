#include "shared/dialogs/widgets/app_dialog.h"
#include "shared/dialogs/widgets/focus_within.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolButton>

#include "core/components/widgets/flow_layout.h"
#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/keyboard_neighbours.h"
#include "shared/dialogs/app_dialog_layout.h"
#include "shared/dialogs/dialog_answers.h"

namespace orv {

namespace {

const char* const kDialogHostProperty = "orvDialogHost";
constexpr double kScrimOpacity = 0.54;
constexpr InsetDialogBox kCompactDialogBox{0, 300, 400};

// Spacing of one look, in pixels.
struct LookMetrics {
    int radius;
    QMargins title;
    int titleLines;
    QMargins body;
    QMargins actions;
    int actionGap;
    int actionLineGap;
    bool dividers;
};

LookMetrics metricsOf(AppDialog::Look look, bool hasTitle) {
    switch (look) {
    case AppDialog::Look::alert:
        return {16, {24, 24, 24, 16}, 4, {24, hasTitle ? 0 : 24, 24, 0}, {24, 24, 24, 24}, 8, 8, false};
    case AppDialog::Look::compact:
        return {12, {}, 0, {8, 8, 8, 8}, {}, 0, 0, false};
    case AppDialog::Look::bare:
        return {16, {}, 0, {}, {}, 0, 0, false};
    case AppDialog::Look::framed:
        break;
    }
    return {16, {16, 16, 8, 8}, 2, {16, 16, 16, 16}, {12, 12, 12, 12}, 12, 8, true};
}

int heightFor(const QWidget* w, int width) {
    const int h = w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
    return std::max(h, w->minimumHeight()); // a fixed-height widget may have no size hint
}

QWidget* makeDivider(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    line->hide();
    return line;
}

// Holds the body inside the scroll area. A wrapping body has no fixed
// minimum height (the scroll area asks its height for the width it has);
// without this the scroll area would take the height of the body wrapped
// at its narrowest and show a scroll bar for text that fits.
class BodyFrame : public QWidget {
public:
    BodyFrame() { setAutoFillBackground(false); }

    QSize minimumSizeHint() const override {
        const QSize min = QWidget::minimumSizeHint();
        return layout() && layout()->hasHeightForWidth() ? QSize(min.width(), 0) : min;
    }
};

} // namespace

// The visible dialog. It takes the clicks that land on it, so that only
// clicks on the scrim count as clicks outside.
class AppDialog::Panel : public QWidget {
public:
    Panel(int radius, QWidget* parent) : QWidget(parent), m_radius(radius) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        p.fillPath(path, toQColor(BuildContextX::colors(this).surface));
    }
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }

private:
    int m_radius;
};

AppDialog::AppDialog(QWidget* context, Params params)
    : QWidget(hostFor(context, params.useRootNavigator)), m_params(std::move(params)), m_host(parentWidget()),
      m_context(context) {
    setAttribute(Qt::WA_NoMousePropagation);
    hide();
    build();
    bindUi(this, [this] { restyle(); });
    if (!m_host) {
        // Nothing to show it on: it never opens and answers nothing.
        m_closing = true;
        deleteLater();
        return;
    }
    m_host->installEventFilter(this);
    setGeometry(m_host->rect());
    // A dialog on a host above its context outlives the context otherwise;
    // it must not answer for a screen that is gone.
    if (context != m_host)
        connect(context, &QObject::destroyed, this, &AppDialog::abandon);
}

AppDialog::~AppDialog() {
    endOpeningGesture();
}

void AppDialog::build() {
    const LookMetrics m = metricsOf(m_params.look, m_params.title.has_value());
    m_panel = new Panel(m.radius, this);
    auto* column = new QVBoxLayout(m_panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    if (m_params.title) {
        m_titleBar = new QWidget(m_panel);
        auto* row = new QHBoxLayout(m_titleBar);
        row->setContentsMargins(m.title);
        row->setSpacing(8);
        m_title = new ElidedLabel(*m_params.title, m.titleLines, m_titleBar);
        m_title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        row->addWidget(m_title, 1, Qt::AlignVCenter);
        if (m_params.look == Look::framed && m_params.barrierDismissible) {
            m_close = new QToolButton(m_titleBar);
            m_close->setAutoRaise(true);
            m_close->setToolTip(DialogTexts::close());
            m_close->setCursor(Qt::PointingHandCursor);
            connect(m_close, &QToolButton::clicked, this, &AppDialog::dismissAsked);
            row->addWidget(m_close, 0, Qt::AlignTop);
        }
        column->addWidget(m_titleBar);
        if (m.dividers) {
            m_titleDivider = makeDivider(m_panel);
            m_titleDivider->show();
            column->addWidget(m_titleDivider);
        }
    }

    m_bodyFrame = new BodyFrame;
    auto* bodyLayout = new QVBoxLayout(m_bodyFrame);
    bodyLayout->setContentsMargins(m.body);
    bodyLayout->setSpacing(0);
    bodyLayout->setSizeConstraint(QLayout::SetNoConstraint);
    if (m_params.look == Look::compact || m_params.look == Look::bare) {
        m_bodyFrame->setParent(m_panel);
        column->addWidget(m_bodyFrame, 1);
    } else {
        m_scroll = new QScrollArea(m_panel);
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setFocusPolicy(Qt::NoFocus);
        // The body gets what the title and the actions leave; its own
        // minimum would push the action row out of the panel.
        m_scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
        m_scroll->setWidgetResizable(true);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->setWidget(m_bodyFrame);
        m_scroll->viewport()->setAutoFillBackground(false);
        column->addWidget(m_scroll, 1);
    }
    m_bodyFrame->installEventFilter(this);

    if (m.dividers) {
        m_actionsDivider = makeDivider(m_panel);
        column->addWidget(m_actionsDivider);
    }
    m_actionBar = new QWidget(m_panel);
    auto* flow = new FlowLayout(m_actionBar, m.actionGap, m.actionLineGap);
    flow->setContentsMargins(m.actions);
    flow->setLineAlignment(Qt::AlignRight);
    m_actionBar->hide();
    column->addWidget(m_actionBar);
    m_panel->installEventFilter(this);
}

void AppDialog::restyle() {
    const ColorScheme& s = BuildContextX::colors(this);
    if (m_title)
        applyTextStyle(m_title, BuildContextX::textStyle(this, UITextRole::title, UIRegion::dialog));
    if (m_close) {
        const int icon = BuildContextX::iconButtonSize(this) + 2;
        m_close->setIcon(materialIcon(MaterialIcons::close, icon, toQColor(s.onSurfaceVariant)));
        m_close->setIconSize(QSize(icon, icon));
    }
    for (QWidget* divider : {m_titleDivider, m_actionsDivider}) {
        if (!divider)
            continue;
        QPalette p = divider->palette();
        p.setColor(QPalette::Window, toQColor(s.outlineVariant));
        divider->setPalette(p);
    }
    update();
}

void AppDialog::setBody(QWidget* body) {
    if (!body)
        return;
    m_body = body;
    m_bodyFrame->layout()->addWidget(body);
}

void AppDialog::setActions(const QList<QAbstractButton*>& actions) {
    for (QAbstractButton* button : actions) {
        if (!button)
            continue;
        m_actionBar->layout()->addWidget(button);
        m_actions.append(button);
    }
    const bool any = !m_actions.isEmpty();
    m_actionBar->setVisible(any);
    if (m_actionsDivider)
        m_actionsDivider->setVisible(any);
}

void AppDialog::setInitialFocus(QWidget* widget) {
    m_initialFocus = widget;
}

QWidget* AppDialog::panel() const {
    return m_panel;
}

AppDialog* AppDialog::questionAhead() const {
    if (m_params.look != Look::alert || !m_host)
        return nullptr;
    for (AppDialog* other : m_host->window()->findChildren<AppDialog*>()) {
        if (other == this || other->m_closing || !other->isVisible() || other->m_params.look != Look::alert)
            continue;
        if (m_context && other->isAncestorOf(m_context))
            continue; // asked from inside the open question
        return other;
    }
    return nullptr;
}

void AppDialog::open() {
    if (m_closing || !m_host)
        return;
    if (AppDialog* ahead = questionAhead()) {
        connect(ahead, &QObject::destroyed, this, &AppDialog::open);
        return;
    }
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus->window() == window() && !isAncestorOf(focus))
        m_previousFocus = focus;
    place();
    show();
    raise();
    // Until the dialog's own first press: what the dialog receives of a
    // gesture begun before it opened is left out.
    m_watchingOpeningGesture = true;
    qApp->installEventFilter(this);
    if (m_initialFocus && isAncestorOf(m_initialFocus))
        m_initialFocus->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

void AppDialog::done(int result) {
    if (m_closing)
        return;
    m_closing = true;
    endOpeningGesture();
    // The keyboard goes back where it was; when that widget went meanwhile
    // (a bar made anew by what the dialog saved), to the nearest one around
    // the widget the dialog was opened from.
    QWidget* back = m_previousFocus && m_previousFocus->isVisible() && m_previousFocus->isEnabled()
                        ? m_previousFocus.data()
                        : nullptr;
    if (!back && m_context && m_context->isVisible() && !isAncestorOf(m_context)) {
        back = nearestTabFocusable(m_context, true);
        if (back && isAncestorOf(back))
            back = nullptr;
    }
    if (back) {
        back->setFocus(Qt::OtherFocusReason);
    } else if (QWidget* focus = QApplication::focusWidget();
               focus && (focus == this || isAncestorOf(focus))) {
        focus->clearFocus();
    }
    hide();
    emit finished(result);
    deleteLater();
}

void AppDialog::abandon() {
    // No answer any more; deleting later keeps this safe when the context
    // goes down together with the host.
    m_closing = true;
    deleteLater();
}

void AppDialog::setDialogHost(QWidget* widget) {
    if (widget)
        widget->setProperty(kDialogHostProperty, true);
}

QWidget* AppDialog::hostFor(QWidget* context, bool root) {
    if (!context)
        return nullptr;
    if (!root) {
        for (QWidget* w = context; w; w = w->parentWidget()) {
            if (w->isWindow() || w->property(kDialogHostProperty).toBool())
                return w;
        }
    }
    return context->window();
}

QSize AppDialog::preferredPanelSize() const {
    const auto shown = [](const QWidget* w) { return w && !w->isHidden(); };
    int natural = m_bodyFrame->sizeHint().width();
    if (shown(m_titleBar))
        natural = std::max(natural, m_titleBar->sizeHint().width());
    if (shown(m_actionBar))
        natural = std::max(natural, m_actionBar->sizeHint().width());
    const QSize hostSize = m_host ? m_host->size() : QSize();
    const auto geometry = [&](QSize preferred) {
        switch (m_params.look) {
        case Look::alert:
            return insetDialogGeometry(hostSize, preferred, kAlertDialogBox);
        case Look::compact:
        case Look::bare:
            return insetDialogGeometry(hostSize, preferred, kCompactDialogBox);
        case Look::framed:
            break;
        }
        return appDialogGeometry(hostSize, preferred);
    };
    const int width = geometry(QSize(natural, 0)).width();
    int height = heightFor(m_bodyFrame, width);
    for (const QWidget* w : {m_titleBar, m_titleDivider, m_actionsDivider, m_actionBar}) {
        if (shown(w))
            height += heightFor(w, width);
    }
    return geometry(QSize(width, height)).size();
}

void AppDialog::place() {
    if (!m_host)
        return;
    setGeometry(m_host->rect());
    // Sizes count only once the style has set fonts and paddings.
    ensurePolished();
    if (m_params.placement) {
        m_panel->setGeometry(m_params.placement(size()));
        return;
    }
    const QSize size = preferredPanelSize();
    m_panel->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
}

bool AppDialog::skipsOpeningGesture(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
        type != QEvent::MouseButtonRelease && type != QEvent::MouseMove)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || (widget != this && !isAncestorOf(widget)))
        return false;
    switch (type) {
    case QEvent::MouseButtonPress:
        // A press of its own: whatever follows is the user's work in the dialog.
        endOpeningGesture();
        return false;
    case QEvent::MouseButtonDblClick:
        // Qt turns the second press of a double click into this event; a
        // double click whose first press the dialog never saw began before
        // the dialog opened.
        m_skippingRelease = true;
        return true;
    case QEvent::MouseButtonRelease:
        // Its press went elsewhere, or came before the dialog.
        endOpeningGesture();
        return true;
    default:
        return m_skippingRelease || static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton;
    }
}

void AppDialog::endOpeningGesture() {
    if (!m_watchingOpeningGesture)
        return;
    m_watchingOpeningGesture = false;
    m_skippingRelease = false;
    qApp->removeEventFilter(this);
}

bool AppDialog::eventFilter(QObject* watched, QEvent* event) {
    if (m_watchingOpeningGesture && skipsOpeningGesture(watched, event))
        return true;
    if (watched == m_host && event->type() == QEvent::Resize)
        place();
    else if ((watched == m_panel || watched == m_bodyFrame) && event->type() == QEvent::LayoutRequest &&
             isVisible())
        place();
    return QWidget::eventFilter(watched, event);
}

bool AppDialog::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Claims every key that reaches the dialog, so no shortcut of the
        // window behind it fires while it is open.
        event->accept();
        return true;
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        event->accept();
        return true;
    default:
        break;
    }
    return QWidget::event(event);
}

bool AppDialog::focusNextPrevChild(bool next) {
    if (m_closing)
        return QWidget::focusNextPrevChild(next);
    // Tab cycles among the dialog's own widgets and never leaves it.
    return moveFocusWithin(this, next);
}

void AppDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && m_params.barrierDismissible)
        dismissAsked();
    // Keys the dialog's widgets leave alone stop here, not in the window behind.
    event->accept();
}

void AppDialog::mousePressEvent(QMouseEvent* event) {
    m_barrierPressed = !m_panel->geometry().contains(event->position().toPoint());
    event->accept();
}

void AppDialog::mouseReleaseEvent(QMouseEvent* event) {
    // A click outside: pressed and released on the scrim. A press in the
    // dialog that ends outside (selecting text) does not count.
    const bool outside = m_barrierPressed && !m_panel->geometry().contains(event->position().toPoint());
    m_barrierPressed = false;
    event->accept();
    if (outside && m_params.barrierDismissible)
        dismissAsked();
}

void AppDialog::dismissAsked() {
    if (m_closing)
        return;
    if (m_params.dismissRequest)
        m_params.dismissRequest();
    else
        reject();
}

void AppDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), toQColor(argbWithOpacity(BuildContextX::colors(this).scrim, kScrimOpacity)));
}

} // namespace orv
