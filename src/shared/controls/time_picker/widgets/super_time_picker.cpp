/*
 * Draws the time picker and passes its input to a SuperTimePickerController, which holds the
 * chosen time. Each wheel view sends drags and wheel turns there and, on changed(), glides its own
 * fractional position to the controller's current index; painting and textAt() share the rows from
 * visibleRows(). A click on the check button runs through confirm() and timeSelected() to the
 * caller's callback and then to confirmed(). showCustomTimePicker() wraps the picker in a dialog
 * that accepts on that last signal.
 */
#include "shared/controls/time_picker/widgets/super_time_picker.h"

#include <cmath>
#include <numbers>

#include <QAbstractButton>
#include <QBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QToolButton>
#include <QVariantAnimation>
#include <QWheelEvent>

#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/widgets/elided_label.h"
#include "shared/dialogs/widgets/app_dialog.h"

namespace orv {

namespace {

constexpr int kTopBarHeight = 56;
constexpr int kBodyPadding = 24;
constexpr int kColumnGap = 20;
constexpr int kArrowButton = 40;
constexpr int kArrowIcon = 24;
constexpr int kConfirmSize = 48;
constexpr int kConfirmMargin = 12;
// Entries further than this from the middle are never in view.
constexpr int kRowsAround = 4;
constexpr double kSelectedSize = 30;
constexpr double kOtherSize = 24;

int wheelIndex(SuperTimeWheel wheel) {
    return wheel == SuperTimeWheel::hours ? 0 : 1;
}

// The round check button floating over the picker's lower right corner.
class ConfirmButton : public QAbstractButton {
public:
    explicit ConfirmButton(QWidget* parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::StrongFocus);
        setFixedSize(kConfirmSize, kConfirmSize);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ColorScheme& s = BuildContextX::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath circle;
        circle.addEllipse(QRectF(rect()));
        p.fillPath(circle, toQColor(s.primaryContainer));
        // A pressed button gets the stronger layer of 0.12; hover or focus without a press gives
        // 0.08.
        if (underMouse() || isDown() || hasFocus())
            p.fillPath(circle, toQColor(argbWithOpacity(s.onPrimaryContainer, isDown() ? 0.12 : 0.08)));
        constexpr int icon = 24;
        p.drawPixmap((width() - icon) / 2, (height() - icon) / 2,
                     materialIconPixmap(MaterialIcons::check, icon, toQColor(s.onPrimaryContainer),
                                        devicePixelRatioF()));
    }
};

} // namespace

SuperTimeWheelView::SuperTimeWheelView(SuperTimePickerController* controller, SuperTimeWheel wheel,
                                       QWidget* parent)
    : QWidget(parent), m_controller(controller), m_wheel(wheel), m_position(controller->currentIndex(wheel)) {
    setFixedSize(kWidth, kHeight);
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(SuperTimePickerController::scrollAnimationMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_position = value.toDouble();
        update();
    });
    connect(m_controller, &StateHolder::changed, this, &SuperTimeWheelView::follow);
    bindUi(this, [this] { update(); });
}

void SuperTimeWheelView::follow() {
    const double target = m_controller->currentIndex(m_wheel);
    // Highlights follow the selected time at once; the position glides.
    update();
    // changed() also arrives when the other wheel moved, so a run already heading for the target
    // goes on undisturbed. A run heading elsewhere is stopped and replaced from the position
    // reached: a second click at 200.6, on the way to 201, starts a run from 200.6 to 202.
    if (m_animation->state() == QAbstractAnimation::Running) {
        if (m_animation->endValue().toDouble() == target)
            return;
        m_animation->stop();
    } else if (m_position == target) {
        return;
    }
    m_animation->setStartValue(m_position);
    m_animation->setEndValue(target);
    m_animation->start();
}

// An idle animation is not enough: the position must also have reached the controller's index.
bool SuperTimeWheelView::isSettled() const {
    return m_animation->state() != QAbstractAnimation::Running &&
           m_position == m_controller->currentIndex(m_wheel);
}

QList<SuperTimeWheelView::Row> SuperTimeWheelView::visibleRows() const {
    const QList<SuperTimeHelper>& entries = m_controller->entries(m_wheel);
    const double extent = SuperTimePickerController::itemExtent;
    const double radius = kDiameterRatio * height() / 2.0;
    const double middle = height() / 2.0;
    QList<Row> rows;
    // Limiting the range first keeps the work the same however long the list is. Position 200.5
    // gives entries 196 to 205; near an end of the wheel the range is cut to the entries that
    // exist.
    const int first = std::max(0, int(std::floor(m_position)) - kRowsAround);
    const int last = std::min(int(entries.size()) - 1, int(std::ceil(m_position)) + kRowsAround);
    for (int i = first; i <= last; ++i) {
        // Entries stand on a cylinder: their distance along its surface is
        // fixed, so entries further out come closer together and flatten.
        const double angle = (i - m_position) * extent / radius;
        // From a quarter turn on, an entry would stand on the far side of the cylinder, where the
        // cosine is no longer positive and the row height would vanish or turn negative.
        if (std::abs(angle) >= std::numbers::pi / 2)
            continue;
        // Depth is how far the surface has curved away from its front, 0 in the middle.
        // Perspective turns it into a scale of 1 there. The height is also multiplied by the
        // cosine for the tilt, which is why a row carries separate x and y scales.
        const double depth = radius * (1 - std::cos(angle));
        const double perspective = 1.0 / (1.0 + kPerspective * depth);
        const double h = extent * std::cos(angle) * perspective;
        const double y = middle + radius * std::sin(angle);
        const QRectF rect(0, y - h / 2, width(), h);
        if (!rect.intersects(QRectF(this->rect())))
            continue;
        rows.append(Row{i, formatWheelValue(entries[i].value), rect,
                        m_controller->isSelectedEntry(m_wheel, i), QPointF(perspective, h / extent)});
    }
    return rows;
}

// The offset counts from the controller's index, not from the gliding position, so during a glide
// 0 already means the target entry. An entry that is not in view gives a null string.
QString SuperTimeWheelView::textAt(int offset) const {
    const int index = m_controller->currentIndex(m_wheel) + offset;
    for (const Row& row : visibleRows()) {
        if (row.index == index)
            return row.text;
    }
    return QString();
}

void SuperTimeWheelView::paintEvent(QPaintEvent*) {
    const AppThemeData& theme = BuildContextX::theme(this);
    const ColorScheme& s = theme.colorScheme;
    // The wheel's own sizes: the chosen value stands out at 30, bold.
    const TextStyle base = BuildContextX::textStyle(this, UITextRole::headline, UIRegion::dialog);
    const QFont selectedFont = toQFont(base.withSize(kSelectedSize, 1.0).withWeight(700));
    const QFont normalFont = toQFont(base.withSize(kOtherSize, 1.0).withWeight(400));
    const QColor selectedColor =
        toQColor(theme.brightness == Brightness::dark ? s.onSurface : argbWithOpacity(s.onSurface, 0.54));
    const QColor normalColor = toQColor(argbWithOpacity(s.onSurface, 0.38));

    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const double extent = SuperTimePickerController::itemExtent;
    for (const Row& row : visibleRows()) {
        p.save();
        // With the origin at the row's centre, the text is laid out in a full box 50 px high and
        // the painter's scale flattens it. Drawing straight into the row's rectangle would leave
        // the letters at full height.
        p.translate(width() / 2.0, row.rect.center().y());
        p.scale(row.scale.x(), row.scale.y());
        p.setFont(row.selected ? selectedFont : normalFont);
        p.setPen(row.selected ? selectedColor : normalColor);
        p.drawText(QRectF(-width() / 2.0, -extent / 2, width(), extent), Qt::AlignCenter, row.text);
        p.restore();
    }
}

void SuperTimeWheelView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    m_lastY = event->globalPosition().y();
    // Drops what an earlier drag left over, so the first step of this one takes a full 50 px.
    m_controller->beginDrag(m_wheel);
    event->accept();
}

void SuperTimeWheelView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const double y = event->globalPosition().y();
    // Each event sends just the distance since the last one, and the controller adds them up.
    // Three moves of 20 px upwards give no step, no step, then one step with 10 px left over.
    m_controller->dragBy(m_wheel, y - m_lastY);
    m_lastY = y;
    event->accept();
}

// Releasing another button during a left-button drag does not end the drag.
void SuperTimeWheelView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    event->accept();
}

void SuperTimeWheelView::wheelEvent(QWheelEvent* event) {
    // Qt counts rotation away from the user as positive; that scrolls up.
    const int dy = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->pixelDelta().y();
    // The pixel delta counts only when the angle delta is 0. The controller looks at the sign
    // alone, so deltas of 15 and 120 both move the wheel by one entry.
    if (dy != 0)
        m_controller->pointerScroll(m_wheel, -dy);
    event->accept();
}

SuperTimePicker::SuperTimePicker(Params params, QWidget* parent)
    : QWidget(parent),
      m_controller(new SuperTimePickerController(params.minuteInterval, params.initialTime, this)),
      m_onTimeSelected(std::move(params.onTimeSelected)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_topBar = new QWidget(this);
    m_topBar->setFixedHeight(kTopBarHeight);
    // Without this the Window colour that restyle() puts in the bar's palette would not be
    // painted.
    m_topBar->setAutoFillBackground(true);
    auto* bar = new QHBoxLayout(m_topBar);
    bar->setContentsMargins(16, 0, 16, 0);
    m_title = new ElidedLabel(params.title, 1, m_topBar);
    bar->addWidget(m_title, 1, Qt::AlignVCenter);
    column->addWidget(m_topBar);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(kBodyPadding, kBodyPadding, kBodyPadding, kBodyPadding);
    body->setSpacing(kColumnGap);
    body->addStretch(1);
    body->addWidget(makeColumn(SuperTimeWheel::hours), 0, Qt::AlignVCenter);
    body->addWidget(makeColumn(SuperTimeWheel::minutes), 0, Qt::AlignVCenter);
    body->addStretch(1);
    column->addLayout(body, 1);

    // The check button belongs to no layout, so it can float over the body: resizeEvent() places
    // it, and raise() below keeps it above the siblings made before it.
    m_confirm = new ConfirmButton(this);
    connect(m_confirm, &QAbstractButton::clicked, m_controller, &SuperTimePickerController::confirm);
    // The callback runs before confirmed(), so the caller has the time before the dialog is told
    // to accept.
    connect(m_controller, &SuperTimePickerController::timeSelected, this, [this](QTime time) {
        if (m_onTimeSelected)
            m_onTimeSelected(time);
        emit confirmed();
    });
    m_confirm->raise();

    // restyle() uses the top bar, the title and the arrows, so this has to stay after their
    // creation.
    bindUi(this, [this] { restyle(); });
}

QWidget* SuperTimePicker::makeColumn(SuperTimeWheel wheel) {
    auto* host = new QWidget(this);
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const int w = wheelIndex(wheel);
    // Slot 1 of a pair is the up arrow and slot 0 the down arrow; restyle() and arrowButton() rely
    // on that. The order on screen comes from the addWidget calls below, not from this loop.
    for (const bool up : {true, false}) {
        auto* arrow = new QToolButton(host);
        arrow->setAutoRaise(true);
        arrow->setFixedSize(kArrowButton, kArrowButton);
        arrow->setIconSize(QSize(kArrowIcon, kArrowIcon));
        arrow->setCursor(Qt::PointingHandCursor);
        connect(arrow, &QToolButton::clicked, m_controller, [this, wheel, up] {
            if (up)
                m_controller->arrowUp(wheel);
            else
                m_controller->arrowDown(wheel);
        });
        m_arrows[w][up ? 1 : 0] = arrow;
    }
    m_wheels[w] = new SuperTimeWheelView(m_controller, wheel, host);
    column->addWidget(m_arrows[w][1], 0, Qt::AlignHCenter);
    column->addWidget(m_wheels[w], 0, Qt::AlignHCenter);
    column->addWidget(m_arrows[w][0], 0, Qt::AlignHCenter);
    return host;
}

SuperTimeWheelView* SuperTimePicker::wheel(SuperTimeWheel wheel) const {
    return m_wheels[wheelIndex(wheel)];
}

QAbstractButton* SuperTimePicker::arrowButton(SuperTimeWheel wheel, bool up) const {
    return m_arrows[wheelIndex(wheel)][up ? 1 : 0];
}

void SuperTimePicker::restyle() {
    const AppThemeData& theme = BuildContextX::theme(this);
    QPalette bar = m_topBar->palette();
    bar.setColor(QPalette::Window, toQColor(theme.topBar.background));
    m_topBar->setPalette(bar);
    applyTextStyle(m_title, BuildContextX::textStyle(this, UITextRole::title, UIRegion::dialog)
                                .withColor(theme.topBar.foreground));
    const QColor arrowColor = toQColor(theme.colorScheme.onSurfaceVariant);
    for (auto& pair : m_arrows) {
        pair[1]->setIcon(materialIcon(MaterialIcons::keyboardArrowUp, kArrowIcon, arrowColor));
        pair[0]->setIcon(materialIcon(MaterialIcons::keyboardArrowDown, kArrowIcon, arrowColor));
    }
    update();
}

void SuperTimePicker::showArrowsForScreen() {
    const QScreen* screen = this->screen();
    // The width of the whole screen decides, not that of the picker, so a narrow dialog on a 1920
    // px screen still has arrows. Without a screen they are hidden. The check is repeated at each
    // show event.
    const bool show = screen && SuperTimePickerController::showsArrowButtons(screen->size().width());
    for (auto& pair : m_arrows) {
        for (QAbstractButton* arrow : pair)
            arrow->setVisible(show);
    }
}

void SuperTimePicker::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    showArrowsForScreen();
}

void SuperTimePicker::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The button's 48 px and the 12 px margin are taken off both sides: in a picker of 400 by 500
    // it sits at 340, 440.
    m_confirm->move(width() - kConfirmSize - kConfirmMargin, height() - kConfirmSize - kConfirmMargin);
}

void SuperTimePicker::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), toQColor(BuildContextX::theme(this).scaffoldBackground));
}

void showCustomTimePicker(QWidget* context, const QString& title, int minuteInterval, QTime initialTime,
                          std::function<void(QTime)> onTimeSelected, std::function<void()> onClosed) {
    // Without a context nothing opens, and onClosed is not called either.
    if (!context)
        return;
    auto* dialog =
        new AppDialog(context, AppDialog::Params{AppDialog::Look::compact, std::nullopt, true, false});
    // This pointer turns null when the calling widget is deleted; the chosen time is then dropped
    // instead of reaching a callback that may use that widget.
    QPointer<QWidget> caller(context);
    auto* picker = new SuperTimePicker({minuteInterval, initialTime,
                                        [caller, onTimeSelected = std::move(onTimeSelected)](QTime time) {
                                            if (caller && onTimeSelected)
                                                onTimeSelected(time);
                                        },
                                        title});
    dialog->setBody(picker);
    QObject::connect(picker, &SuperTimePicker::confirmed, dialog, &AppDialog::accept);
    // With context as the receiver, the connection ends when that widget is deleted. The result
    // code is ignored, so onClosed cannot tell a confirmed time from a dismissed dialog.
    if (onClosed)
        QObject::connect(dialog, &AppDialog::finished, context,
                         [onClosed = std::move(onClosed)](int) { onClosed(); });
    dialog->open();
}

} // namespace orv
