#pragma once

#include <functional>

#include <QImage>
#include <QStringList>
#include <QWidget>

#include "modules/event/models/calendar_types.h"

class QPainter;

class QFontMetricsF;

namespace orv {

class AppLocalizations;

// One text of a tile, painted in the tile's text colour: on one line scaled
// down to fit (the time), on one line cut with an ellipsis (the title) or on
// up to a number of lines, the last cut with an ellipsis (the notes).
class TileText : public QWidget {
    Q_OBJECT
public:
    enum class Fit { scaleDown, elide, lines };

    TileText(const QString& text, double pixelSize, int weight, Fit fit, int maxLines, QColor color,
             QWidget* parent = nullptr);

    QString text() const { return m_text; }
    // Fit::scaleDown: shown in place of the text where the text would have
    // to shrink (the start of a time span), so the digits keep their size.
    void setShorterText(const QString& text) { m_shorter = text; }
    // The lines as painted at the current width.
    QStringList shownLines() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont font() const;
    double lineHeight() const { return m_pixelSize * 1.2; }
    // Fit::scaleDown: the text or its shorter form, whichever fits.
    QString fittingText(const QFontMetricsF& metrics) const;

    QString m_text;
    QString m_shorter;
    double m_pixelSize;
    int m_weight;
    Fit m_fit;
    int m_maxLines;
    QColor m_color;
};

// One appointment wherever the calendar places one: filled in its colour,
// text black or white by contrast, time, title and as many notes lines as
// the area holds; a repeat icon for series, the full details as tooltip,
// and a click opens the appointment. The layout measurement reserves the
// room these texts take (desktop layout).
class EventAppointmentTile : public QWidget {
    Q_OBJECT
public:
    using OpenAction = std::function<void(const AppointmentModel&)>;

    // mobile: the narrow layouts' content (time, title and notes stacked).
    EventAppointmentTile(CalendarAppointmentDetails details, CalendarViewKind view, OpenAction open,
                         double textScale = 1.0, bool mobile = false, QWidget* parent = nullptr);

    // What the narrow layouts' content shows in an area w by h (inside
    // the tile's padding): the time line, the repeat icon, and how many
    // title and notes lines. titleLinesAt: the lines the title takes at a
    // width (at most 3).
    struct MobileContent {
        bool showTime = false;
        bool showIcon = false;
        int titleLines = 1;
        int noteLines = 0;
    };
    static MobileContent mobileContent(double w, double h, double textScale, bool hasWeekLabel, bool series,
                                       bool hasNotes, const std::function<int(double)>& titleLinesAt);

    // WCAG 2.0 relative luminance of an sRGB colour (alpha ignored).
    static double relativeLuminance(Argb color);
    // Black text when its contrast is at least that of white.
    static bool blackTextOn(double luminance);
    // The background of an appointment: its colour, white without a readable one.
    static Argb backgroundOf(const AppointmentModel& appointment);
    static bool isSeries(const AppointmentModel& appointment);
    static QString formatTime(const QDateTime& dateTime);
    // Name, start and end, "all day" and the notes, one per line.
    static QString toolTipText(const AppointmentModel& appointment, const AppLocalizations& l10n);

    // Draws the tile of an area (the calendar's appointment builder).
    static void paint(QPainter& painter, const CalendarAppointmentDetails& details, CalendarViewKind view,
                      double textScale = 1.0, bool mobile = false);
    // The tile of an area as a picture of its size at a device pixel ratio;
    // null for an empty area.
    static QImage picture(const CalendarAppointmentDetails& details, CalendarViewKind view, double textScale,
                          bool mobile, qreal ratio);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void build();
    QWidget* compactLine(const AppointmentModel& a, const QString& title,
                         const std::optional<QString>& weekLabel, QWidget* parent) const;
    void buildMobileContent(const AppointmentModel& a, const QString& notes, const QString& title,
                            const std::optional<QString>& weekLabel);
    QString timeText(const AppointmentModel& a) const;

    CalendarAppointmentDetails m_details;
    CalendarViewKind m_view;
    OpenAction m_open;
    double m_scale;
    bool m_mobile;
    QColor m_background;
    QColor m_textColor;
};

} // namespace orv
