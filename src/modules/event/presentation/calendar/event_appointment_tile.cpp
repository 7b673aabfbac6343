/*
 * Turns one calendar appointment into a coloured tile, either as a live widget or as a picture
 * painted into a view. The constructor picks background and text colour, then hands build() to
 * bindUi; build() empties the layout and fills it for the view, using compactLine() or, for mobile
 * tiles outside the month view, buildMobileContent(). Those place TileText labels, which elide,
 * shrink or wrap their text to the width they get. paint() goes through picture(), which lays out
 * a temporary tile that is never shown and renders it into an image. Tiles rely on a non-empty
 * appointment list: with an empty one the constructor stops before build() is bound.
 */
#include "modules/event/presentation/calendar/event_appointment_tile.h"

#include <algorithm>
#include <cmath>

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include "core/l10n/app_localizations.h"
#include "core/l10n/date_skeletons.h"
#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/time/app_date.h"
#include "core/time/app_time.h"
#include "modules/event/services/calendar/calendar_data_source.h"
#include "modules/event/services/calendar/calendar_texts.h"
#include "modules/event/services/calendar/extended_appointment_data_source.h"

namespace orv {
namespace {

// Pixel sizes before the text scale. The line heights 13.2 and 14.4 used further down are these
// two times 1.2, so they have to change together.
constexpr int kTimeSize = 11;
constexpr int kTitleSize = 12;

// Linearises one sRGB channel for the luminance formula. Values up to 10 take the straight segment
// (10 / 255 = 0.0392), higher ones the power curve; 0 gives 0 and 255 gives 1.
double channel(int value) {
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The tooltip uses this for both ends, so an appointment that ends on another day is still
// unambiguous.
QString dateAndTime(const QDateTime& dateTime, const AppLocalizations& l10n) {
    return formatDateSkeleton(AppDate::calendarDate(dateTime), DateSkeleton::yMd, l10n.locale()) +
           QLatin1Char(' ') + EventAppointmentTile::formatTime(dateTime);
}

} // namespace

TileText::TileText(const QString& text, double pixelSize, int weight, Fit fit, int maxLines, QColor color,
                   QWidget* parent)
    : QWidget(parent), m_text(text), m_pixelSize(pixelSize), m_weight(weight), m_fit(fit),
      m_maxLines(std::max(1, maxLines)), m_color(color) {
    // Clicks pass through the text to what lies beneath, so the tile itself gets the release that
    // opens the appointment.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // A wrapped text may ask for width; the other fits ignore their hint, so a long title cannot
    // widen the tile or take room from its neighbours.
    setSizePolicy(fit == Fit::lines ? QSizePolicy::Preferred : QSizePolicy::Ignored, QSizePolicy::Fixed);
    // The height is reserved for the full number of lines, even when the text wraps into fewer, so
    // callers work out the line count beforehand.
    setFixedHeight(qCeil(lineHeight() * (fit == Fit::lines ? m_maxLines : 1)));
}

// The rounding keeps at least 1 pixel, because Qt rejects a pixel size of zero or less.
QFont TileText::font() const {
    QFont f(embeddedFamily(QStringLiteral("Roboto")));
    f.setPixelSize(std::max(1, qRound(m_pixelSize)));
    f.setWeight(QFont::Weight(m_weight));
    return f;
}

QSize TileText::sizeHint() const {
    return {QFontMetrics(font()).horizontalAdvance(m_text) + 1, height()};
}

// A minimum width of 0 lets the layout squeeze the text below its natural width; the fit then
// decides what is shown.
QSize TileText::minimumSizeHint() const {
    return {0, height()};
}

namespace {

// The room a text takes: its advance and its ink, so no last digit is cut.
double neededWidth(const QFontMetricsF& metrics, const QString& text) {
    // An advance of 30.2 with ink reaching to 30.8 gives 31, plus one spare pixel: 32.
    return std::ceil(std::max(metrics.horizontalAdvance(text), metrics.boundingRect(text).right())) + 1;
}

} // namespace

// The shorter text is taken only when one is set and the full text is too wide. It may be too wide
// itself; paintEvent() then scales it down.
QString TileText::fittingText(const QFontMetricsF& metrics) const {
    return m_shorter.isEmpty() || neededWidth(metrics, m_text) <= width() ? m_text : m_shorter;
}

QStringList TileText::shownLines() const {
    const QFontMetricsF metrics(font());
    const double width = std::max(1, this->width());
    // This measures with the font's plain metrics, while paintEvent() measures on the paint
    // device, so near the limit the two can choose different texts.
    if (m_fit == Fit::scaleDown)
        return {fittingText(metrics)};
    if (m_fit != Fit::lines)
        return {m_fit == Fit::elide ? metrics.elidedText(m_text, Qt::ElideRight, width) : m_text};
    QTextLayout layout(m_text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    while (lines.size() < m_maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        QString part = m_text.mid(line.textStart(), line.textLength());
        // The last permitted line takes all the remaining text, not just its wrapped part, so the
        // ellipsis appears exactly when something is left over. simplified() folds line breaks in
        // that rest into spaces, as it is drawn on one line.
        if (lines.size() == m_maxLines - 1)
            part = metrics.elidedText(m_text.mid(line.textStart()).simplified(), Qt::ElideRight, width);
        lines.append(part.trimmed());
    }
    layout.endLayout();
    return lines;
}

void TileText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(m_color);
    if (m_fit == Fit::scaleDown) {
        // Measured on the device painted on (a tile is painted into an
        // image, whose glyphs may run wider than the screen's metrics say),
        // and by the ink as well as the advance: the time must never lose
        // its last digit.
        const QFontMetricsF metrics(painter.font(), painter.device());
        const QString text = fittingText(metrics);
        const double needed = neededWidth(metrics, text);
        // Shrinks about the vertical centre: with 80 needed, 60 available and a height of 16, the
        // factor is 0.75 and the text moves down 2 pixels.
        if (needed > width() && needed > 0) {
            const double factor = width() / needed;
            painter.translate(0, height() * (1 - factor) / 2);
            painter.scale(factor, factor);
        }
        // The rectangle is in scaled coordinates, so it needs the unscaled text width; the
        // widget's own width would cut the text.
        painter.drawText(QRectF(0, 0, std::max<double>(width(), needed), height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text);
        return;
    }
    const QStringList lines = shownLines();
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(QRectF(0, i * lineHeight(), width(), lineHeight()), Qt::AlignLeft | Qt::AlignVCenter,
                         lines[i]);
}

double EventAppointmentTile::relativeLuminance(Argb color) {
    return 0.2126 * channel(argbRed(color)) + 0.7152 * channel(argbGreen(color)) +
           0.0722 * channel(argbBlue(color));
}

// Compares the contrast ratio of black text with that of white text on this background. They meet
// at a luminance of about 0.179; from there up black wins, ties included.
bool EventAppointmentTile::blackTextOn(double luminance) {
    return (luminance + 0.05) / 0.05 >= 1.05 / (luminance + 0.05);
}

Argb EventAppointmentTile::backgroundOf(const AppointmentModel& appointment) {
    return ExtendedAppointmentDataSource::colorOf(appointment.colorHex);
}

// Any one sign is enough: a pattern, a non-zero recurrence id or an exception text. Empty strings
// and an id of 0 count as absent.
bool EventAppointmentTile::isSeries(const AppointmentModel& a) {
    return (a.recurrencePattern && !a.recurrencePattern->isEmpty()) ||
           (a.recurrenceId && *a.recurrenceId != 0) || (a.exception && !a.exception->isEmpty());
}

QString EventAppointmentTile::formatTime(const QDateTime& dateTime) {
    return AppTime::inAppZone(dateTime).time().toString(QStringLiteral("HH:mm"));
}

EventAppointmentTile::EventAppointmentTile(CalendarAppointmentDetails details, CalendarViewKind view,
                                           OpenAction open, double textScale, bool mobile, QWidget* parent)
    : QWidget(parent), m_details(std::move(details)), m_view(view), m_open(std::move(open)),
      m_scale(textScale), m_mobile(mobile) {
    loadAppFonts();
    auto* layout = new QVBoxLayout(this);
    // The sums, 8 across and 6 down, are subtracted again in buildMobileContent() and must match
    // there.
    layout->setContentsMargins(4, 3, 4, 3); // 2 inside, 1 between tiles
    layout->setSpacing(0);
    // Leaves before bindUi, so build() may take the first appointment without checking. The layout
    // already exists, which picture() needs.
    if (m_details.appointments.isEmpty()) {
        setFixedSize(0, 0);
        return;
    }
    setCursor(Qt::PointingHandCursor);
    // Both colours must be set before build() is bound, since the labels and the repeat icon take
    // the text colour when they are created.
    const Argb background = backgroundOf(m_details.appointments.first());
    m_background = QColor::fromRgba(background);
    m_textColor = blackTextOn(relativeLuminance(background)) ? QColor(Qt::black) : QColor(Qt::white);
    bindUi(this, [this] { build(); });
}

QSize EventAppointmentTile::sizeHint() const {
    return m_details.bounds.size().toSize();
}

// One row of optional week label, time, title and repeat icon. The week label and icon have fixed
// widths; time and title share what is left.
QWidget* EventAppointmentTile::compactLine(const AppointmentModel& a, const QString& title,
                                           const std::optional<QString>& weekLabel, QWidget* parent) const {
    auto* line = new QWidget(parent);
    line->setObjectName(QStringLiteral("appointment-line"));
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (weekLabel) {
        auto* week = new TileText(*weekLabel, kTimeSize * m_scale, QFont::Normal, TileText::Fit::scaleDown, 1,
                                  m_textColor, line);
        week->setObjectName(QStringLiteral("appointment-week"));
        // Replaces the ignored width policy this fit starts with, so the week label keeps its
        // whole text while time and title give way.
        week->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        week->setFixedWidth(week->sizeHint().width());
        row->addWidget(week);
        row->addSpacing(6);
    }
    auto* time = new TileText(timeText(a), kTimeSize * m_scale, QFont::Normal, TileText::Fit::scaleDown, 1,
                              m_textColor, line);
    time->setObjectName(QStringLiteral("appointment-time"));
    // Where both ends do not fit (a month tile of a small window), the
    // start stays readable rather than both ends shrunk to a few pixels.
    if (!a.fullDay)
        time->setShorterText(formatTime(a.start));
    // Two thirds of the free width for the time, one for the title: the
    // title is cut first, and the time shrinks only where even that is short.
    row->addWidget(time, 2);
    row->addSpacing(4);
    auto* titleText = new TileText(title, kTitleSize * m_scale, QFont::DemiBold, TileText::Fit::elide, 1,
                                   m_textColor, line);
    titleText->setObjectName(QStringLiteral("appointment-title"));
    row->addWidget(titleText, 1);
    if (isSeries(a)) {
        auto* icon = new QLabel(line);
        icon->setObjectName(QStringLiteral("appointment-repeat"));
        icon->setPixmap(materialIconPixmap(QStringLiteral("repeat"), 12, m_textColor, devicePixelRatioF()));
        icon->setFixedSize(12, 12);
        row->addWidget(icon);
    }
    // At scale 1 this is 12 * 1.2 = 14.4, rounded up to 15, the line height build() reckons with
    // when it counts note lines.
    line->setFixedHeight(qCeil(kTitleSize * m_scale * 1.2));
    return line;
}

// Only clock times are given, even across days: Monday 22:00 to Tuesday 02:00 reads "22:00 –
// 02:00". The tooltip carries the dates.
QString EventAppointmentTile::timeText(const AppointmentModel& a) const {
    return a.fullDay ? CalendarTexts::allDay(BuildContextX::l10n(this))
                     : formatTime(a.start) + QStringLiteral(" – ") + formatTime(a.end);
}

EventAppointmentTile::MobileContent
EventAppointmentTile::mobileContent(double w, double h, double textScale, bool hasWeekLabel, bool series,
                                    bool hasNotes, const std::function<int(double)>& titleLinesAt) {
    const double titleLine = 14.4 * textScale;
    const double smallLine = 13.2 * textScale;
    MobileContent c;
    // The time needs room for itself and one title line, 29.6 pixels high at scale 1; a week label
    // in front of it raises the width needed from 95 to 140.
    c.showTime = w >= (hasWeekLabel ? 140 : 95) * textScale && h >= titleLine + smallLine + 2;
    c.showIcon = series && w >= 28;
    const double reserved = c.showTime ? smallLine + 2 : 0;
    // The icon narrows the title only when it sits in the title's row; with a time row it goes
    // there instead.
    const double titleWidth = std::max(1.0, c.showIcon && !c.showTime ? w - 12 : w);
    c.titleLines = std::clamp(titleLinesAt ? titleLinesAt(titleWidth) : 1, 1, 3);
    // At least one title line remains however low the tile is, so the title never disappears.
    c.titleLines = std::min(c.titleLines, std::max(1, int(std::floor((h - reserved) / titleLine))));
    if (hasNotes && w >= 90)
        c.noteLines =
            std::clamp(int(std::floor((h - reserved - c.titleLines * titleLine - 2) / smallLine)), 0, 2);
    return c;
}

// Measures the title, lets mobileContent() decide, then stacks time, title and notes. build() must
// have emptied the layout first, as this only appends.
void EventAppointmentTile::buildMobileContent(const AppointmentModel& a, const QString& notes,
                                              const QString& title, const std::optional<QString>& weekLabel) {
    auto* column = static_cast<QVBoxLayout*>(layout());
    // Inside the tile's padding; an area without a height gets 100.
    const double w = std::max(0.0, m_details.bounds.width() - 8);
    const double h = m_details.bounds.height() > 0 ? std::max(0.0, m_details.bounds.height() - 6) : 100;
    // Has to match the font TileText builds for the title, in family, rounded size and weight;
    // otherwise the lines counted here differ from the lines drawn.
    QFont titleFont(embeddedFamily(QStringLiteral("Roboto")));
    titleFont.setPixelSize(std::max(1, qRound(kTitleSize * m_scale)));
    titleFont.setWeight(QFont::DemiBold);
    const auto linesAt = [&title, &titleFont](double width) {
        QTextLayout text(title, titleFont);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        text.setTextOption(option);
        int lines = 0;
        text.beginLayout();
        // Counting stops at three, the most mobileContent() grants, so a long title is not laid
        // out to its end.
        for (QTextLine line = text.createLine(); line.isValid() && lines < 3; line = text.createLine()) {
            line.setLineWidth(width);
            ++lines;
        }
        text.endLayout();
        return std::max(1, lines);
    };
    const MobileContent c =
        mobileContent(w, h, m_scale, weekLabel.has_value(), isSeries(a), !notes.isEmpty(), linesAt);
    const auto repeatIcon = [this](QWidget* parent) {
        auto* icon = new QLabel(parent);
        icon->setObjectName(QStringLiteral("appointment-repeat"));
        icon->setPixmap(materialIconPixmap(QStringLiteral("repeat"), 12, m_textColor, devicePixelRatioF()));
        icon->setFixedSize(12, 12);
        return icon;
    };
    // Puts a text and an optional icon in one row. Both align to the top, so the icon stays beside
    // the first line of a wrapped title.
    const auto row = [this](QWidget* first, QWidget* icon) {
        auto* line = new QWidget(this);
        auto* box = new QHBoxLayout(line);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
        first->setParent(line);
        box->addWidget(first, 1, Qt::AlignTop);
        if (icon) {
            icon->setParent(line);
            box->addWidget(icon, 0, Qt::AlignTop);
        }
        return line;
    };
    auto* titleText = new TileText(title, kTitleSize * m_scale, QFont::DemiBold, TileText::Fit::lines,
                                   c.titleLines, m_textColor, this);
    titleText->setObjectName(QStringLiteral("appointment-title"));
    QWidget* titleRow = row(titleText, c.showIcon && !c.showTime ? repeatIcon(this) : nullptr);
    titleRow->setObjectName(QStringLiteral("appointment-title-row"));
    if (h < 14.4 * m_scale) {
        column->addWidget(titleRow);
        column->addStretch();
        return;
    }
    if (c.showTime) {
        // Week and time form one elided text, so when width runs short the end time is cut first
        // and the week stays.
        const QString time = weekLabel ? *weekLabel + QStringLiteral("  ") + timeText(a) : timeText(a);
        auto* timeLine = new TileText(time, kTimeSize * m_scale, QFont::Normal, TileText::Fit::elide, 1,
                                      m_textColor, this);
        timeLine->setObjectName(QStringLiteral("appointment-time"));
        column->addWidget(row(timeLine, c.showIcon ? repeatIcon(this) : nullptr));
        column->addSpacing(2);
    }
    column->addWidget(titleRow);
    if (c.noteLines >= 1) {
        column->addSpacing(2);
        auto* notesText = new TileText(notes, kTimeSize * m_scale, QFont::Normal, TileText::Fit::lines,
                                       c.noteLines, m_textColor, this);
        notesText->setObjectName(QStringLiteral("appointment-notes"));
        column->addWidget(notesText);
    }
    column->addStretch();
}

// Lines in order: name, start and end with dates, the all-day text if it applies, and the notes.
// Notes of only whitespace add no line.
QString EventAppointmentTile::toolTipText(const AppointmentModel& a, const AppLocalizations& l10n) {
    const QString notes = a.description.value_or(QString()).trimmed();
    QStringList tip{a.name, dateAndTime(a.start, l10n) + QStringLiteral(" – ") + dateAndTime(a.end, l10n)};
    if (a.fullDay)
        tip.append(CalendarTexts::allDay(l10n));
    if (!notes.isEmpty())
        tip.append(notes);
    return tip.join(QLatin1Char('\n'));
}

void EventAppointmentTile::build() {
    QLayout* layout = this->layout();
    // takeAt() hands over the item but not its widget, so both are deleted. Spacers have no
    // widget, and deleting null does nothing. Without this a second run would add a second set of
    // rows.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const AppointmentModel& a = m_details.appointments.first();
    const AppLocalizations& l10n = BuildContextX::l10n(this);
    const QString notes = a.description.value_or(QString()).trimmed();

    setToolTip(toolTipText(a, l10n));

    // The days the calendar shows it on: one that ends at a midnight does
    // not reach into that day (a one-day all-day appointment is one day).
    const auto [firstDay, lastDay] = daysTouched(a.start, a.end);
    const bool multiDay = firstDay != lastDay;
    // The schedule repeats a multi-day appointment on its days, so the title says which day this
    // is. For the 3rd to the 5th, the tile on the 4th passes day 2 of 3.
    if (m_view == CalendarViewKind::schedule && multiDay) {
        const QDateTime day = AppTime::fromWallClock(m_details.date);
        const QString dayText = CalendarTexts::dayOfAppointment(
            l10n, firstDay.daysTo(AppDate::calendarDate(day)) + 1, firstDay.daysTo(lastDay) + 1);
        const QString title = a.name + QStringLiteral(" (") + dayText + QLatin1Char(')');
        if (m_mobile) {
            buildMobileContent(a, notes, title, CalendarTexts::weekLabel(l10n, day));
            return;
        }
        layout->addWidget(compactLine(a, title, CalendarTexts::weekLabel(l10n, day), this));
        static_cast<QVBoxLayout*>(layout)->addStretch();
        return;
    }
    const bool compact = m_view == CalendarViewKind::month || m_view == CalendarViewKind::schedule;
    std::optional<QString> weekLabel;
    if (m_view == CalendarViewKind::schedule)
        weekLabel = CalendarTexts::weekLabel(l10n, AppTime::fromWallClock(m_details.date));
    // Month tiles keep the single line even on mobile.
    if (m_mobile && m_view != CalendarViewKind::month) {
        buildMobileContent(a, notes, a.name, weekLabel);
        return;
    }
    layout->addWidget(compactLine(a, a.name, weekLabel, this));

    // An area without a height is treated as 160 high.
    const double h = m_details.bounds.height() > 0 ? m_details.bounds.height() : 160;
    const double line = 15 * m_scale;
    // At scale 1 a height of 60 leaves 60 - 15 - 2 = 43 pixels, enough for three note lines of
    // 13.2.
    const int noteLines = int(std::floor((h - line - 2) / (13.2 * m_scale)));
    // Month and schedule tiles leave the notes to the tooltip; elsewhere they need at least 34
    // pixels of height at scale 1.
    if (!compact && h >= 2 * line + 4 && !notes.isEmpty() && noteLines >= 1) {
        static_cast<QVBoxLayout*>(layout)->addSpacing(2);
        auto* notesText = new TileText(notes, kTimeSize * m_scale, QFont::Normal, TileText::Fit::lines,
                                       noteLines, m_textColor, this);
        notesText->setObjectName(QStringLiteral("appointment-notes"));
        layout->addWidget(notesText);
    }
    static_cast<QVBoxLayout*>(layout)->addStretch();
}

void EventAppointmentTile::paintEvent(QPaintEvent*) {
    if (m_details.appointments.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // One pixel stays unpainted above and below, so stacked tiles do not touch.
    path.addRoundedRect(QRectF(rect()).adjusted(0, 1, 0, -1), 2, 2);
    painter.fillPath(path, m_background);
}

void EventAppointmentTile::mouseReleaseEvent(QMouseEvent* event) {
    // The release must still lie inside the tile, so dragging off before letting go opens nothing.
    // A handled release is not passed to the base class, which would let it travel on to the
    // parent.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        !m_details.appointments.isEmpty() && m_open) {
        m_open(m_details.appointments.first());
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// Takes the pixel ratio from the painter's device so text stays sharp on dense screens; an area
// without a size draws nothing.
void EventAppointmentTile::paint(QPainter& painter, const CalendarAppointmentDetails& details,
                                 CalendarViewKind view, double textScale, bool mobile) {
    const QImage image = picture(details, view, textScale, mobile,
                                 painter.device() ? painter.device()->devicePixelRatioF() : 1.0);
    if (!image.isNull())
        painter.drawImage(details.bounds.topLeft(), image);
}

QImage EventAppointmentTile::picture(const CalendarAppointmentDetails& details, CalendarViewKind view,
                                     double textScale, bool mobile, qreal ratio) {
    // The temporary tile gets no open action, as it only serves for this one rendering.
    EventAppointmentTile tile(details, view, {}, textScale, mobile);
    const QSize size = details.bounds.size().toSize();
    if (size.isEmpty())
        return {};
    tile.setAttribute(Qt::WA_DontShowOnScreen);
    tile.resize(size);
    // A widget that is never shown gets no layout pass of its own; without this the labels would
    // not yet have their places when rendered.
    tile.layout()->activate();
    // Through an image: rendered straight into a widget's painter, the tile
    // would land at the offset of that widget in its window.
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    // With the ratio set, the tile still draws in logical pixels: 100 by 20 at ratio 1.5 fills an
    // image of 150 by 30.
    image.setDevicePixelRatio(ratio);
    // A new QImage holds undefined pixels, and the tile paints neither its corners nor the gaps
    // above and below.
    image.fill(Qt::transparent);
    // DrawChildren alone leaves out the window background, which would otherwise fill those
    // transparent parts.
    tile.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace orv
