/*
 * Draws the calendar week captions: a narrow vertical strip beside a calendar and a one-line
 * heading above it. The strip paints itself, while the heading hands its text to a child QLabel.
 * Both keep their dates from construction and form the text on demand through CalendarTexts, in
 * the language found at that moment. Their bindUi callbacks repaint the strip and refill the
 * heading's label.
 */
#include "modules/event/presentation/calendar/event_calendar_week_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "modules/event/services/calendar/calendar_texts.h"

namespace orv {

EventCalendarWeekLabel::EventCalendarWeekLabel(QDateTime first, QDateTime last, std::optional<double> height,
                                               QWidget* parent)
    : QWidget(parent), m_first(std::move(first)), m_last(std::move(last)) {
    setFixedWidth(28);
    if (height)
        setFixedHeight(std::max(0, qRound(*height)));
    else
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    bindUi(this, [this] { update(); });
}

QString EventCalendarWeekLabel::text() const {
    return CalendarTexts::weekRailLabel(BuildContextX::l10n(this), m_first, m_last);
}

void EventCalendarWeekLabel::paintEvent(QPaintEvent*) {
    const ColorScheme& colors = BuildContextX::colors(this);
    QPainter painter(this);
    painter.fillRect(rect(),
                     toQColor(colors.surfaceContainerLow ? colors.surfaceContainerLow : colors.surface));
    painter.setPen(QPen(toQColor(colors.outlineVariant), 0.5));
    // Insetting by 0.25, half the pen's width, keeps the whole 0.5 stroke inside the widget, where
    // it is not clipped.
    painter.drawRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25));

    const QFont font = toQFont(BuildContextX::theme(this).textTheme.labelSmall);
    painter.setFont(font);
    painter.setPen(toQColor(colors.onSurface));
    const QString label = text();
    // Turned a quarter counter-clockwise: the label runs along the height.
    const double length = height() - 4;
    const double needed = QFontMetricsF(font).horizontalAdvance(label);
    // Text shrinks but is not enlarged: at height 104 the length is 100, so a label 125 wide gets
    // factor 0.8 and one 90 wide keeps 1.0.
    const double factor = needed > length && needed > 0 ? length / needed : 1.0;
    painter.translate(width() / 2.0, height() / 2.0);
    painter.rotate(-90);
    painter.scale(factor, factor);
    // The box is in scaled units, so its thickness is divided by the factor: 28 / 0.8 = 35, which
    // the painter scales back to 28.
    painter.drawText(QRectF(-needed / 2, -width() / 2.0 / factor, needed, width() / factor), Qt::AlignCenter,
                     label);
}

EventCalendarWeekHeading::EventCalendarWeekHeading(const QList<QDateTime>& visibleDates, QWidget* parent)
    : QWidget(parent), m_dates(visibleDates) {
    setObjectName(QStringLiteral("calendar-week-heading"));
    setFixedHeight(kHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    m_label = new QLabel(this);
    row->addWidget(m_label, 1, Qt::AlignLeft | Qt::AlignVCenter);
    bindUi(this, [this] {
        m_label->setText(text());
        m_label->setFont(toQFont(BuildContextX::theme(this).textTheme.labelLarge));
    });
}

QString EventCalendarWeekHeading::text() const {
    if (m_dates.isEmpty())
        return {};
    return CalendarTexts::weekHeading(BuildContextX::l10n(this), m_dates.first(), m_dates.last());
}

} // namespace orv
