/*
 * Turns a worked time and a target into ring fractions, a status and German texts, and paints them
 * as two concentric rings around a column of labels. figuresOf does the arithmetic without
 * touching a widget. The constructor builds the widgets once and then hands apply to bindUi; apply
 * recomputes the figures from the stored durations and pushes them, with the theme's colours, into
 * the rings, marker and labels. setDurations stores new values and ends in apply, so both ways of
 * refreshing share one path.
 */
#include "modules/worktime/presentation/work_input_live/timer_monitor_card.h"

#include <algorithm>
#include <cstdlib>

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"

namespace orv {

namespace {

// All of these are pixels inside one fixed square. The outer ring lies 10 from the edge and is 12
// thick, so it ends at 22; the inner one starts at (230 - 176) / 2 = 27. That leaves a gap of 5
// between them, which a thicker outer stroke would eat up.
constexpr int kSquare = 230;
constexpr int kOuterDiameter = 210;
constexpr int kOuterStroke = 12;
constexpr int kInnerDiameter = 176;
constexpr int kInnerStroke = 8;
constexpr int kMarkerWidth = 4;
constexpr int kMarkerHeight = 24;
// The centre column stays inside the inner ring.
constexpr int kCentreSide = 150;
// Material green, shade 700.
constexpr Argb kPlusGreen = 0xFF388E3C;

// "7:05 Stunden" for whole minutes, the sign dropped.
QString hoursText(qint64 minutes) {
    // The sign goes before the split, since / and % both carry it: -425 would otherwise give
    // "-7:-5" instead of "7:05". Callers that need a sign put it in front themselves.
    const qint64 m = std::llabs(minutes);
    return QStringLiteral("%1:%2 Stunden").arg(m / 60).arg(m % 60, 2, 10, QLatin1Char('0'));
}

// Replaces whatever alpha the colour had; alpha runs from 0 (clear) to 1 (opaque).
QColor withAlpha(Argb colour, double alpha) {
    QColor c = toQColor(colour);
    c.setAlphaF(float(alpha));
    return c;
}

// The colour is a plain field, so whoever sets it must also call update() to see it painted.
class TargetMarker : public QWidget {
public:
    explicit TargetMarker(QWidget* parent) : QWidget(parent) {}
    QColor colour;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawRoundedRect(QRectF(rect()), 2, 2);
    }
};

} // namespace

MonitorRing::MonitorRing(int diameter, int stroke, QWidget* parent) : QWidget(parent), m_stroke(stroke) {
    setFixedSize(diameter, diameter);
    // A ring's widget is a whole square, mostly empty, and would otherwise take the mouse for all
    // of it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Expects value already clamped to 0..1. It only stores and schedules a repaint, so several calls
// in a row can end in one paint.
void MonitorRing::setLook(double value, const QColor& color, const QColor& track) {
    m_value = value;
    m_color = color;
    m_track = track;
    update();
}

void MonitorRing::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so the circle is drawn half a stroke inside the widget. With
    // diameter 210 and stroke 12 the path is 198 wide and its outer edge touches 210; without the
    // inset the ring would be cut off at the sides.
    const double half = m_stroke / 2.0;
    const QRectF circle = QRectF(rect()).adjusted(half, half, -half, -half);
    QPen pen(m_track, m_stroke);
    p.setPen(pen);
    p.drawEllipse(circle);
    // At zero the track alone stays visible.
    if (m_value <= 0.0)
        return;
    pen.setColor(m_color);
    // QPen's default square cap would lengthen the arc by half a stroke at both ends and overstate
    // small values. A value of 0.25 sweeps 1440 sixteenths, exactly to three o'clock.
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    // From twelve o'clock, clockwise; Qt counts sixteenths of a degree.
    p.drawArc(circle, 90 * 16, -int(m_value * 360 * 16));
}

// With a target of 8 hours, 6 worked give progress 0.75, balance 0.25, minus and "-2:00 Stunden";
// 10 worked give progress 1.0, balance 0.25, plus and "+2:00 Stunden". The balance is a share of
// the target in either direction, so only the status tells the two apart.
TimerMonitorCard::Figures TimerMonitorCard::figuresOf(AppDuration worked, AppDuration target) {
    using std::chrono::duration_cast;
    using std::chrono::minutes;
    using std::chrono::seconds;
    Figures f;
    const qint64 workedSeconds = duration_cast<seconds>(worked).count();
    const qint64 targetSeconds = duration_cast<seconds>(target).count();
    const AppDuration difference = worked - target;
    // Without a target there is nothing to divide by and both fractions stay 0. Status and texts
    // are still set: one hour worked against no target is plus, with empty rings.
    if (targetSeconds > 0) {
        f.progress = std::clamp(double(workedSeconds) / double(targetSeconds), 0.0, 1.0);
        const qint64 differenceSeconds = std::llabs(duration_cast<seconds>(difference).count());
        f.balance = std::clamp(double(differenceSeconds) / double(targetSeconds), 0.0, 1.0);
    }
    // Decided on the exact difference, whereas the sign further down goes by whole minutes. Being
    // 30 seconds short is therefore minus together with "±0:00 Stunden".
    f.status = difference < AppDuration(0)    ? Status::minus
               : difference == AppDuration(0) ? Status::even
                                              : Status::plus;
    f.statusText = f.status == Status::minus  ? QStringLiteral("Minus-Stunden")
                   : f.status == Status::even ? QStringLiteral("Plus-/Minus-Stunden")
                                              : QStringLiteral("Plus-Stunden");
    // duration_cast truncates toward zero.
    f.workedText = hoursText(duration_cast<minutes>(worked).count());
    const qint64 differenceMinutes = duration_cast<minutes>(difference).count();
    const QString sign = differenceMinutes > 0    ? QStringLiteral("+")
                         : differenceMinutes == 0 ? QStringLiteral("±")
                                                  : QStringLiteral("-");
    f.differenceText = sign + hoursText(differenceMinutes);
    return f;
}

TimerMonitorCard::TimerMonitorCard(AppDuration worked, AppDuration target, const QString& caption,
                                   QWidget* footer, QWidget* parent)
    : QWidget(parent), m_worked(worked), m_target(target), m_panel(new QFrame(this)), m_footer(footer) {
    setObjectName(QStringLiteral("timerMonitorCard"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 0);
    outer->addWidget(m_panel);
    m_panel->setObjectName(QStringLiteral("timerMonitorPanel"));
    auto* column = new QVBoxLayout(m_panel);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);

    auto* rings = new QWidget(m_panel);
    // The children of this square are placed by hand, without a layout, and those made later lie
    // above those made earlier.
    rings->setFixedSize(kSquare, kSquare);
    m_progress = new MonitorRing(kOuterDiameter, kOuterStroke, rings);
    m_progress->setObjectName(QStringLiteral("work-progress-ring"));
    m_progress->setAccessibleName(QStringLiteral("Fortschritt Ist-Stunden"));
    m_progress->move((kSquare - kOuterDiameter) / 2, (kSquare - kOuterDiameter) / 2);
    m_balance = new MonitorRing(kInnerDiameter, kInnerStroke, rings);
    m_balance->setObjectName(QStringLiteral("balance-progress-ring"));
    m_balance->setAccessibleName(QStringLiteral("Arbeitszeitsaldo"));
    m_balance->move((kSquare - kInnerDiameter) / 2, (kSquare - kInnerDiameter) / 2);

    auto* centre = new QWidget(rings);
    centre->setGeometry((kSquare - kCentreSide) / 2, (kSquare - kCentreSide) / 2, kCentreSide, kCentreSide);
    auto* figures = new QVBoxLayout(centre);
    figures->setContentsMargins(0, 0, 0, 0);
    figures->setSpacing(0);
    figures->addStretch(1);
    // Adds each label to the column as it is made, so the order of the calls is the order from top
    // to bottom. Plain text keeps a caption with markup characters from being rendered as rich
    // text.
    auto label = [&](const char* name) {
        auto* l = new QLabel(centre);
        l->setObjectName(QString::fromLatin1(name));
        l->setAlignment(Qt::AlignCenter);
        l->setTextFormat(Qt::PlainText);
        figures->addWidget(l);
        return l;
    };
    m_caption = label("timerMonitorCaption");
    figures->addSpacing(5);
    m_actualCaption = label("timerMonitorActualCaption");
    m_actualCaption->setText(QStringLiteral("Ist-Stunden"));
    m_workedText = label("timerMonitorWorked");
    figures->addSpacing(5);
    m_statusText = label("timerMonitorStatus");
    m_differenceText = label("timerMonitorDifference");
    figures->addStretch(1);

    // At the top of the rings, where a full ring closes.
    auto* marker = new TargetMarker(rings);
    marker->setObjectName(QStringLiteral("work-target-marker"));
    marker->setToolTip(QStringLiteral("Sollzeit erreicht"));
    // Centred on the middle of the outer stroke: y is 10 + 6 - 12 = 4, so the marker spans 4 to 28
    // around the stroke's centre at 16.
    marker->setGeometry((kSquare - kMarkerWidth) / 2,
                        (kSquare - kOuterDiameter) / 2 + kOuterStroke / 2 - kMarkerHeight / 2, kMarkerWidth,
                        kMarkerHeight);
    m_marker = marker;
    column->addWidget(rings, 0, Qt::AlignHCenter);

    // The rule exists only together with a footer, and apply() finds it again by its object name.
    if (m_footer) {
        column->addSpacing(10);
        auto* rule = new QFrame(m_panel);
        rule->setObjectName(QStringLiteral("timerMonitorRule"));
        rule->setFixedHeight(1);
        column->addWidget(rule);
        column->addSpacing(10);
        m_footer->setParent(m_panel);
        column->addWidget(m_footer);
    }
    m_caption->setText(caption);
    // Has to come last, because apply() uses the rings, the marker and every label without
    // checking them.
    bindUi(this, [this] { apply(); });
}

void TimerMonitorCard::setDurations(AppDuration worked, AppDuration target) {
    // Spares an owner that ticks every second from setting fonts and style sheets again when
    // nothing moved.
    if (worked == m_worked && target == m_target)
        return;
    m_worked = worked;
    m_target = target;
    apply();
}

void TimerMonitorCard::setCaption(const QString& caption) {
    m_caption->setText(caption);
}

void TimerMonitorCard::apply() {
    const ColorScheme& colors = BuildContextX::colors(this);
    const Figures f = figuresOf(m_worked, m_target);
    const Argb statusColour = f.status == Status::minus  ? colors.error
                              : f.status == Status::even ? colors.onSurface
                                                         : kPlusGreen;
    m_progress->setLook(f.progress, toQColor(colors.primary), withAlpha(colors.onSurface, 0.15));
    m_balance->setLook(f.balance, toQColor(statusColour), withAlpha(colors.onSurface, 0.08));
    // The cast holds because the constructor stores nothing but a TargetMarker here.
    static_cast<TargetMarker*>(m_marker)->colour = toQColor(colors.onSurface);
    m_marker->update();

    const TextStyle body = BuildContextX::textStyle(this, UITextRole::body, UIRegion::content);
    const TextStyle title = BuildContextX::textStyle(this, UITextRole::title, UIRegion::content);
    for (QLabel* l : {m_caption, m_actualCaption, m_statusText})
        applyTextStyle(l, body);
    applyTextStyle(m_workedText, title);
    applyTextStyle(m_differenceText, title);
    m_workedText->setText(f.workedText);
    m_statusText->setText(f.statusText);
    m_differenceText->setText(f.differenceText);
    // A style sheet: a set palette does not survive the card moving to
    // another parent.
    m_differenceText->setStyleSheet(QStringLiteral("color: %1;").arg(toQColor(statusColour).name()));

    // The outline belongs to the desktop arrangement only.
    const QString border = BuildContextX::isDesktopLayout(this)
                               ? QStringLiteral("border: 1px solid %1;")
                                     .arg(withAlpha(colors.outlineVariant, 0.5).name(QColor::HexArgb))
                               : QStringLiteral("border: none;");
    // The selector names the panel, so the border does not spread to the labels and frames inside
    // it.
    m_panel->setStyleSheet(
        QStringLiteral("QFrame#timerMonitorPanel { background: transparent; border-radius: 16px; %1 }")
            .arg(border));
    if (auto* rule = m_panel->findChild<QFrame*>(QStringLiteral("timerMonitorRule")))
        rule->setStyleSheet(QStringLiteral("background: %1; border: none;")
                                .arg(withAlpha(colors.onSurfaceVariant, 0.4).name(QColor::HexArgb)));
}

} // namespace orv
