/*
 * Builds appointment tiles from an area, which is a day, a rectangle and its appointments, and
 * checks what they show. Most tests find the labels by object name and compare their text, width
 * or shown lines; others render a tile to an image and look for pixels that differ from the
 * background. The sizing rule for narrow layouts and the contrast rule are also called directly
 * with plain numbers. Later tests paint tiles into a larger picture, as the calendar does, and
 * compare kept pictures with freshly drawn ones.
 */
#include <QtTest>

#include <QApplication>

#include "core/theme/ui/app_fonts.h"
#include "core/time/app_clock.h"
#include "core/time/app_date.h"
#include "core/time/app_time.h"
#include "modules/event/presentation/calendar/appointment_tile_images.h"
#include "modules/event/presentation/calendar/calendar_component.h"
#include "modules/event/presentation/calendar/event_appointment_tile.h"
#include "modules/event/services/calendar/extended_appointment_data_source.h"
#include "support/test_main.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_appointment_tile {

namespace {

QDateTime at(int y, int mo, int d, int h = 0, int mi = 0) {
    return AppTime::dateTime(y, mo, d, h, mi);
}

// A plain one-off appointment with no description, rule or all-day mark; tests set those fields
// themselves when they need them.
AppointmentModel appointment(const QDateTime& start, const QDateTime& end) {
    AppointmentModel a;
    a.id = 42;
    a.name = u"Teamsitzung"_qs;
    a.start = start;
    a.end = end;
    a.colorHex = u"#1E90FF"_qs;
    return a;
}

// Takes the height before the width, so area(a, 60, 80) is 80 wide and 60 high. The day is that of
// the start, and the rectangle begins at 0, 0.
CalendarAppointmentDetails area(const AppointmentModel& a, double height, double width = 160) {
    return {AppDate::dateOnly(a.start), QRectF(0, 0, width, height), {a}};
}

// Null when the tile has no such label, which the tests use to prove that a part was left out.
TileText* text(const QWidget& tile, const char* name) {
    return tile.findChild<TileText*>(QString::fromLatin1(name));
}

// Pixels of the grab (inside the tile's side margins) that differ clearly
// from the background, from row y on.
int inkFrom(const QImage& image, int y, QColor background) {
    int ink = 0;
    for (int row = y; row < image.height() - 2; ++row)
        for (int x = 4; x < image.width() - 4; ++x) {
            // The three channel distances are added, giving 0 to 765. Faint smoothing at glyph
            // edges stays at or below 120 and is not counted.
            const QColor c = image.pixelColor(x, row);
            if (qAbs(c.red() - background.red()) + qAbs(c.green() - background.green()) +
                    qAbs(c.blue() - background.blue()) >
                120)
                ++ink;
        }
    return ink;
}

// What is drawn inside box of a tile's picture: the pixels far from its
// background colour; empty when none is.
QRect inkIn(const QImage& image, const QRect& box, const QColor& background) {
    // Starts as a null rectangle, which uniting ignores, so the first hit sets the position.
    // Without a hit the height stays 0.
    QRect ink;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            // Stricter than inkFrom, at 200. On the blue 1E90FF, black text still differs by 30 +
            // 144 + 255 = 429 and white by 225 + 111 + 0 = 336.
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - background.red()) + qAbs(c.green() - background.green()) +
                    qAbs(c.blue() - background.blue()) >
                200)
                ink |= QRect(x, y, 1, 1);
        }
    return ink;
}

} // namespace

class TestAppointmentTile : public QObject {
    Q_OBJECT

private slots:
    // Has to come first, since the tests build their dates with AppTime; Qt Test skips the rest if
    // it fails.
    void initTestCase() { QVERIFY(AppTime::initialize()); }

    // Black and white text contrast equally where (L + 0.05) squared equals 1.05 x 0.05, at about
    // L = 0.1791. The rows 0.1790 and 0.1792 lie just on either side of it.
    void textColourByContrast_data() {
        QTest::addColumn<double>("luminance");
        QTest::addColumn<bool>("black");
        QTest::newRow("white") << 1.0 << true;
        QTest::newRow("0.18") << 0.18 << true;
        QTest::newRow("0.1792") << 0.1792 << true;
        QTest::newRow("0.1790") << 0.1790 << false;
        QTest::newRow("0.17") << 0.17 << false;
        QTest::newRow("black") << 0.0 << false;
    }
    void textColourByContrast() {
        QFETCH(double, luminance);
        QFETCH(bool, black);
        QCOMPARE(EventAppointmentTile::blackTextOn(luminance), black);
    }

    void luminanceOfColours() {
        QCOMPARE(EventAppointmentTile::relativeLuminance(argbFromRgb(255, 255, 255)), 1.0);
        QCOMPARE(EventAppointmentTile::relativeLuminance(argbFromRgb(0, 0, 0)), 0.0);
        // sRGB 0x76 is linear 0.1812: a mid grey just on the black side.
        QVERIFY(qAbs(EventAppointmentTile::relativeLuminance(argbFromRgb(0x76, 0x76, 0x76)) - 0.1812) < 1e-3);
        QVERIFY(EventAppointmentTile::blackTextOn(
            EventAppointmentTile::relativeLuminance(argbFromRgb(0x76, 0x76, 0x76))));
        // 0x74 is linear 0.1746, below the limit of about 0.1791, so two steps of grey turn the
        // text white.
        QVERIFY(!EventAppointmentTile::blackTextOn(
            EventAppointmentTile::relativeLuminance(argbFromRgb(0x74, 0x74, 0x74))));
        AppointmentModel a = appointment(at(2025, 10, 15, 9), at(2025, 10, 15, 10));
        // A missing colour and an unreadable one both give a white tile, the fallback the data
        // source uses too.
        for (const std::optional<QString>& unreadable :
             {std::optional<QString>(), std::optional<QString>(u"#GGGGGG"_qs)}) {
            a.colorHex = unreadable;
            QCOMPARE(EventAppointmentTile::backgroundOf(a), argbFromRgb(255, 255, 255));
        }
    }

    // The label carries the times alone, the tooltip also the dates. The description is trimmed
    // before it becomes the tooltip's last line.
    void timeTextAndTooltip() {
        AppointmentModel a = appointment(at(2025, 10, 15, 9), at(2025, 10, 15, 10, 30));
        a.description = u"  Agenda mitbringen \n"_qs;
        EventAppointmentTile tile(area(a, 30), CalendarViewKind::week, {});
        QCOMPARE(text(tile, "appointment-time")->text(), u"09:00 – 10:30"_qs);
        QCOMPARE(text(tile, "appointment-title")->text(), u"Teamsitzung"_qs);
        QCOMPARE(tile.toolTip(), u"Teamsitzung\n15.10.2025 09:00 – 15.10.2025 10:30\nAgenda mitbringen"_qs);

        // For an all-day appointment the label replaces the times by a word, while the tooltip
        // keeps them and names the whole day on its third line.
        a.fullDay = true;
        a.start = at(2025, 10, 15);
        a.end = at(2025, 10, 15, 23, 59);
        a.description.reset();
        EventAppointmentTile allDay(area(a, 30), CalendarViewKind::month, {});
        QCOMPARE(text(allDay, "appointment-time")->text(), u"Ganztägig"_qs);
        QCOMPARE(allDay.toolTip(), u"Teamsitzung\n15.10.2025 00:00 – 15.10.2025 23:59\nGanztägig"_qs);
    }

    // Any one of the three marks makes a series: a rule, a recurrence id or exceptions.
    void repeatIconForSeries_data() {
        QTest::addColumn<std::optional<QString>>("rule");
        QTest::addColumn<std::optional<int>>("recurrenceId");
        QTest::addColumn<std::optional<QString>>("exception");
        QTest::addColumn<bool>("series");
        QTest::newRow("single") << std::optional<QString>() << std::optional<int>()
                                << std::optional<QString>() << false;
        // An empty text and an id of 0 count as not set, so a record filled with such values is
        // still a single appointment.
        QTest::newRow("recurrence id 0 alone") << std::optional<QString>(u""_qs) << std::optional<int>(0)
                                               << std::optional<QString>(u""_qs) << false;
        QTest::newRow("rule") << std::optional<QString>(u"FREQ=DAILY"_qs) << std::optional<int>()
                              << std::optional<QString>() << true;
        QTest::newRow("recurrence id")
            << std::optional<QString>() << std::optional<int>(7) << std::optional<QString>() << true;
        // The id 0 is no mark here, so the exceptions alone must bring the icon.
        QTest::newRow("exceptions") << std::optional<QString>() << std::optional<int>(0)
                                    << std::optional<QString>(u"2025-10-22"_qs) << true;
    }
    void repeatIconForSeries() {
        QFETCH(std::optional<QString>, rule);
        QFETCH(std::optional<int>, recurrenceId);
        QFETCH(std::optional<QString>, exception);
        QFETCH(bool, series);
        AppointmentModel a = appointment(at(2025, 10, 15, 9), at(2025, 10, 15, 10));
        a.recurrencePattern = rule;
        a.recurrenceId = recurrenceId;
        a.exception = exception;
        EventAppointmentTile tile(area(a, 30), CalendarViewKind::week, {});
        // The icon label is created only for a series, so its presence is the answer and no
        // visibility needs checking.
        QCOMPARE(tile.findChild<QLabel*>(u"appointment-repeat"_qs) != nullptr, series);
    }

    void notesByTheAreaHeight() {
        AppointmentModel a = appointment(at(2025, 10, 15, 9), at(2025, 10, 15, 10));
        // White, so that the ink counts below can compare with a white background.
        a.colorHex = u"#FFFFFF"_qs;
        a.description = u"Beamer und Flipchart bereitstellen, Getränke bestellen, Raum lüften und die "
                        u"Unterlagen für alle Teilnehmenden ausdrucken"_qs;
        // The height of the area handed to the constructor decides which labels exist. The resize
        // after it gives the widget the same size, so that layout and grab match the area.
        EventAppointmentTile small(area(a, 30), CalendarViewKind::week, {});
        small.resize(160, 30);
        small.show();
        QVERIFY(!text(small, "appointment-notes"));
        QVERIFY(small.findChild<QWidget*>(u"appointment-line"_qs));

        EventAppointmentTile tall(area(a, 60), CalendarViewKind::week, {});
        tall.resize(160, 60);
        tall.show();
        TileText* notes = text(tall, "appointment-notes");
        QVERIFY(notes);
        // The lines are broken by the label's real width, so the test waits until the layout has
        // given it one.
        QTRY_VERIFY(notes->width() > 100);
        QCOMPARE(notes->shownLines().size(), 3);
        // The description is longer than three lines hold, so the last one ends in an ellipsis.
        QVERIFY(notes->shownLines().last().endsWith(QChar(0x2026)));

        // Painted: below the compact line only the tall tile has ink.
        const int lineBottom = 3 + qCeil(12 * 1.2) + 2;
        // lineBottom is 3 + 15 + 2 = 20, so rows 20 to 27 of the 30 high tile must be empty. The
        // tall one is searched from row 33, well inside its notes.
        QCOMPARE(inkFrom(small.grab().toImage(), lineBottom, Qt::white), 0);
        QVERIFY(inkFrom(tall.grab().toImage(), lineBottom + 13, Qt::white) > 20);
        // The month and schedule views show the compact line however high.
        EventAppointmentTile month(area(a, 60), CalendarViewKind::month, {});
        QVERIFY(!text(month, "appointment-notes"));
    }

    // What the narrow layouts' tile fits into its area, as numbers.
    void mobileContentByTheArea_data() {
        QTest::addColumn<double>("w");
        QTest::addColumn<double>("h");
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("weekLabel");
        QTest::addColumn<int>("titleLines"); // the title's own lines
        QTest::addColumn<bool>("showTime");
        QTest::addColumn<bool>("showIcon");
        QTest::addColumn<int>("shownTitleLines");
        QTest::addColumn<int>("noteLines");
        QTest::addColumn<double>("titleWidth"); // the width the title was measured at

        // The title is measured at 80 - 12 = 68. The height would hold notes, but the area is too
        // narrow for them.
        QTest::newRow("80 wide: no time, icon beside the title")
            << 80.0 << 60.0 << 1.0 << false << 1 << false << true << 1 << 0 << 68.0;
        // With the time shown the icon leaves the title its full 95. The notes get (60 - 15.2 -
        // 14.4 - 2) / 13.2 = 2.15, so 2 lines.
        QTest::newRow("95 wide shows the time")
            << 95.0 << 60.0 << 1.0 << false << 1 << true << true << 1 << 2 << 95.0;
        // One short of 140, so the time goes and the title is measured at 139 - 12 = 127.
        QTest::newRow("a week label needs 140")
            << 139.0 << 60.0 << 1.0 << true << 1 << false << true << 1 << 2 << 127.0;
        // Time and one title line need 15.2 + 14.4 = 29.6, more than 29. The time gives way, and
        // the title gets floor(29 / 14.4) = 2 of its 3 lines.
        QTest::newRow("too low for time and title")
            << 200.0 << 29.0 << 1.0 << false << 3 << false << true << 2 << 0 << 188.0;
        // 100 high: (100 - 15.2 - 3 x 14.4 - 2) / 13.2 = 3, at most 2.
        QTest::newRow("tall and wide: three title lines, two of notes")
            << 200.0 << 100.0 << 1.0 << false << 3 << true << true << 3 << 2 << 200.0;
        // 40 high: the title gets floor((40 - 15.2) / 14.4) = 1 line, notes none.
        QTest::newRow("low: the title cut to what fits")
            << 200.0 << 40.0 << 1.0 << false << 3 << true << true << 1 << 0 << 200.0;
        // At scale 1 a width of 95 was enough for the time, at scale 2 even 150 is not. The icon's
        // 12 do not grow with the text: 150 - 12 = 138.
        QTest::newRow("text scaling 2 hides the time at 150")
            << 150.0 << 120.0 << 2.0 << false << 2 << false << true << 2 << 2 << 138.0;
    }
    void mobileContentByTheArea() {
        QFETCH(double, w);
        QFETCH(double, h);
        QFETCH(double, scale);
        QFETCH(bool, weekLabel);
        QFETCH(int, titleLines);
        QFETCH(bool, showTime);
        QFETCH(bool, showIcon);
        QFETCH(int, shownTitleLines);
        QFETCH(int, noteLines);
        QFETCH(double, titleWidth);
        // No real width is negative, so a -1 left over would show that the title was never
        // measured.
        double measuredAt = -1;
        // The function passed in stands for the text layout: it answers with the row's line count
        // and records the width it was asked for. The two true flags before it say that there is a
        // series icon and that there are notes.
        const auto c =
            EventAppointmentTile::mobileContent(w, h, scale, weekLabel, true, true, [&](double width) {
                measuredAt = width;
                return titleLines;
            });
        QCOMPARE(c.showTime, showTime);
        QCOMPARE(c.showIcon, showIcon);
        QCOMPARE(c.titleLines, shownTitleLines);
        QCOMPARE(c.noteLines, noteLines);
        QCOMPARE(measuredAt, titleWidth);
    }

    // The tile as drawn on the narrow layouts.
    void mobileTiles() {
        AppointmentModel series = appointment(at(2025, 10, 15, 9), at(2025, 10, 15, 10));
        series.recurrencePattern = u"FREQ=WEEKLY"_qs;
        series.description = u"Noten mitbringen"_qs;
        // The last argument selects the narrow layouts' tile, the one before it is the text scale.
        EventAppointmentTile narrow(area(series, 60, 80), CalendarViewKind::week, {}, 1.0, true);
        narrow.resize(80, 60);
        QVERIFY(!text(narrow, "appointment-time"));
        auto* titleRow = narrow.findChild<QWidget*>(u"appointment-title-row"_qs);
        QVERIFY(titleRow);
        // Without a time there is no time row to hold the icon, so it has to sit in the title's
        // row.
        QVERIFY(titleRow->findChild<QLabel*>(u"appointment-repeat"_qs));
        QVERIFY(!text(narrow, "appointment-notes")); // notes need 90

        AppointmentModel long_ = appointment(at(2025, 10, 15, 9), at(2025, 10, 15, 10, 30));
        long_.name = u"Sitzung des Kirchgemeinderats mit den Delegierten der Pfarreien und Gäste"_qs;
        long_.description = u"Traktanden: Budget, Renovation der Orgel, Kollekten, Verschiedenes und "
                            u"ein Ausblick auf das kommende Jahr"_qs;
        // Of 188 by 140 the padding takes 8 across and 6 down, which leaves the 180 by 134 used
        // for the expected values further on.
        EventAppointmentTile tall(area(long_, 140, 188), CalendarViewKind::week, {}, 1.0, true);
        tall.resize(188, 140);
        tall.show();
        TileText* time = text(tall, "appointment-time");
        QVERIFY(time);
        QCOMPARE(time->text(), u"09:00 – 10:30"_qs);
        // The compact line puts time and title side by side; this tile stacks them instead.
        QVERIFY(!tall.findChild<QWidget*>(u"appointment-line"_qs));
        TileText* title = text(tall, "appointment-title");
        TileText* notes = text(tall, "appointment-notes");
        QVERIFY(title && notes);
        // Both the title's line count and the notes' depend on the final width, so neither is read
        // before the layout has run.
        QTRY_VERIFY(title->width() > 150);
        // As the rule computes them for 180 by 134 inside the padding.
        const auto expected = EventAppointmentTile::mobileContent(
            180, 134, 1.0, false, false, true, [&](double) { return int(title->shownLines().size()); });
        // The measuring function returned the lines the title shows, so equality means that the
        // rule finds room for all of them.
        QCOMPARE(title->shownLines().size(), qsizetype(expected.titleLines));
        QVERIFY(expected.titleLines >= 2);
        QCOMPARE(notes->shownLines().size(), qsizetype(expected.noteLines));
        // Two is the limit on notes, not the room: even below three title lines, (134 - 15.2 -
        // 43.2 - 2) / 13.2 = 5.6 lines would fit.
        QCOMPARE(expected.noteLines, 2);
        QVERIFY(notes->shownLines().last().endsWith(QChar(0x2026)));

        // In the schedule the week label leads the time.
        EventAppointmentTile row(area(long_, 72, 300), CalendarViewKind::schedule, {}, 1.0, true);
        QVERIFY(text(row, "appointment-time"));
        // On the narrow layouts the week is part of the time's text. The wide schedule tile has a
        // separate label for it, named appointment-week.
        QCOMPARE(text(row, "appointment-time")->text(), u"KW 42  09:00 – 10:30"_qs);
        // The month keeps the compact line.
        EventAppointmentTile month(area(long_, 24, 300), CalendarViewKind::month, {}, 1.0, true);
        QVERIFY(month.findChild<QWidget*>(u"appointment-line"_qs));
    }

    void scheduleRowsOfAMultiDayAppointment() {
        // Monday 13 to Wednesday 15 October 2025.
        const AppointmentModel a = appointment(at(2025, 10, 13, 9), at(2025, 10, 15, 17));
        // Fixes the present at a day within the appointment, so the outcome does not hang on the
        // date of the run. The calendar gets clock and controller as pointers; declared before it,
        // they are destroyed after it.
        ManualClock clock(at(2025, 10, 14, 12));
        CalendarController controller;
        controller.setView(CalendarViewKind::schedule);
        CalendarComponentSettings settings;
        settings.clock = &clock;
        CalendarComponent calendar(&controller, std::make_shared<ExtendedAppointmentDataSource>(QList{a}),
                                   settings);
        calendar.resize(600, 2000);
        const QList<CalendarAppointmentDetails> areas = calendar.appointmentAreas();
        // One area for each day the appointment touches, although it is a single record.
        QCOMPARE(areas.size(), 3);
        for (int i = 0; i < 3; ++i) {
            EventAppointmentTile tile(areas[i], CalendarViewKind::schedule, {});
            // The areas come in day order, so area i is day i + 1 of 3. The tile adds this count
            // to the title itself.
            QCOMPARE(text(tile, "appointment-title")->text(), u"Teamsitzung (Tag %1 / 3)"_qs.arg(i + 1));
            QCOMPARE(text(tile, "appointment-week")->text(), u"KW 42"_qs);
        }
        // A one-day appointment in the schedule keeps its name and shows its week.
        const AppointmentModel single = appointment(at(2025, 10, 20, 9), at(2025, 10, 20, 10));
        // 20 October 2025 is a Monday and opens week 43; the three days above lie in week 42.
        EventAppointmentTile tile(area(single, 20), CalendarViewKind::schedule, {});
        QCOMPARE(text(tile, "appointment-title")->text(), u"Teamsitzung"_qs);
        QCOMPARE(text(tile, "appointment-week")->text(), u"KW 43"_qs);
        // So does a one-day all-day appointment kept up to the next midnight.
        AppointmentModel allDay = appointment(at(2025, 10, 21), at(2025, 10, 22));
        allDay.fullDay = true;
        // The end at midnight of the 22nd does not count as a second day, so the title gets no
        // "(Tag 1 / 2)".
        EventAppointmentTile wholeDay(area(allDay, 20), CalendarViewKind::schedule, {});
        QCOMPARE(text(wholeDay, "appointment-title")->text(), u"Teamsitzung"_qs);
        QCOMPARE(text(wholeDay, "appointment-time")->text(), u"Ganztägig"_qs);
    }

    void clickOpensTheAppointment() {
        QList<AppointmentModel> opened;
        const AppointmentModel a = appointment(at(2025, 10, 15, 9), at(2025, 10, 15, 10));
        // The callback writes into opened by reference, so opened is declared before the tile and
        // outlives it.
        EventAppointmentTile tile(area(a, 40), CalendarViewKind::day,
                                  [&](const AppointmentModel& m) { opened.append(m); });
        tile.resize(160, 40);
        tile.show();
        QTest::mouseClick(&tile, Qt::LeftButton, {}, QPoint(80, 20));
        // Compares whole appointments, not just ids, and also proves that one click reports
        // exactly once.
        QCOMPARE(opened, QList{a});

        // An area without appointments has nothing to show; the tile must cope with the empty list
        // and take no space.
        EventAppointmentTile empty(CalendarAppointmentDetails{}, CalendarViewKind::day, {});
        QCOMPARE(empty.size(), QSize(0, 0));
    }

    void paintsIntoTheCalendar() {
        const AppointmentModel a = appointment(at(2025, 10, 15, 9), at(2025, 10, 15, 10));
        QImage image(200, 60, QImage::Format_ARGB32);
        image.fill(Qt::black);
        {
            // The inner block ends the painter before the pixels are read.
            QPainter painter(&image);
            CalendarAppointmentDetails details = area(a, 40);
            details.bounds.moveTo(20, 10);
            EventAppointmentTile::paint(painter, details, CalendarViewKind::week);
        }
        // The tile covers x from 20 to 180 and y from 10 to 50. This point lies left of it and
        // must keep the black fill; the next lies near its lower right corner, clear of the text.
        QCOMPARE(image.pixelColor(5, 30), QColor(Qt::black));
        QCOMPARE(image.pixelColor(172, 45), QColor(0x1E, 0x90, 0xFF));
    }

    // The time shrinks to its label's width and never loses its last digit,
    // whatever the scale of the picture the calendar paints the tile into.
    void timeKeepsItsLastDigit_data() {
        QTest::addColumn<double>("ratio");
        QTest::newRow("1") << 1.0;
        QTest::newRow("1.25") << 1.25;
        QTest::newRow("1.5") << 1.5;
        QTest::newRow("2") << 2.0;
    }
    void timeKeepsItsLastDigit() {
        QFETCH(double, ratio);
        QWidget tile;
        // Declared after its parent, so it is destroyed first and leaves the parent's child list.
        // The other way round, the parent would delete an object on the stack.
        TileText time(u"19:30 – 21:30"_qs, 12, QFont::Normal, TileText::Fit::scaleDown, 1, Qt::black, &tile);
        QStringList cut;
        // Tries each width from 30 to 110 and collects the failures, so that the message names
        // every bad width and not just the first.
        for (int width = 30; width <= 110; ++width) {
            time.resize(width, time.height());
            // The picture is made in device pixels while the label keeps its logical size: 40 wide
            // at a ratio of 1.25 gives 50 columns.
            QImage image(QSize(width, time.height()) * ratio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::white);
            // Drawing without the window background flag leaves the white fill in place, so dark
            // pixels can only come from the text.
            time.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            // Columns are visited from left to right, so this ends as the rightmost one with dark
            // ink, or stays -1 if there is none.
            int last = -1;
            for (int x = 0; x < image.width(); ++x)
                for (int y = 0; y < image.height(); ++y)
                    if (qGray(image.pixel(x, y)) < 160)
                        last = x;
            // Ink in the very last column is taken as a digit cut by the edge; a whole one leaves
            // at least one column free.
            if (last >= image.width() - 1)
                cut.append(QString::number(width));
        }
        QVERIFY2(cut.isEmpty(), qPrintable(u"ink at the edge at widths "_qs + cut.join(u", ")));
    }

    // The compact line shares its free width two to one between the time
    // and the title. In the tiles of a 1280 x 820 window (118 px wide in the
    // week view, 166 in the work week) the time then reads at its full
    // size, and the title is cut first.
    // A month tile of a 1050 x 600 window has room for the start time only:
    // the time keeps its 11 px size and shows the start rather than both
    // ends shrunk unreadable. Where both fit, both show at full size.
    void theMonthTileKeepsTheTimeReadable_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("shown");
        QTest::newRow("month at 1050 x 600") << 96 << u"19:30"_qs;
        QTest::newRow("month at 1280 x 820") << 160 << u"19:30 – 22:15"_qs;
    }
    void theMonthTileKeepsTheTimeReadable() {
        QFETCH(int, width);
        QFETCH(QString, shown);
        AppointmentModel a = appointment(at(2025, 10, 15, 19, 30), at(2025, 10, 15, 22, 15));
        a.name = u"Pfarreiversammlung"_qs;
        EventAppointmentTile tile(area(a, 24, width), CalendarViewKind::month, {});
        tile.resize(width, 24);
        tile.show();
        // The label's geometry and shown lines are read next, and they are only final once the
        // window has been laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&tile));
        TileText* time = text(tile, "appointment-time");
        QVERIFY(time);
        // Asks for the lines drawn, not for text(), since the label may show less than its full
        // text.
        QCOMPARE(time->shownLines(), QStringList{shown});

        // The reference is the same text measured in the embedded font at 11 px, so the test holds
        // no fixed glyph height.
        QFont font(embeddedFamily(u"Roboto"_qs));
        font.setPixelSize(11);
        const int digits = qRound(QFontMetricsF(font).tightBoundingRect(u"19:30"_qs).height());
        const QImage image = tile.grab().toImage();
        const QColor background(0x1E, 0x90, 0xFF);
        // The label's geometry is relative to its parent widget, so it is moved into the tile's
        // coordinates before it is used on the tile's picture.
        const QRect box = time->geometry().translated(time->parentWidget()->mapTo(&tile, QPoint(0, 0)));
        const QRect ink = inkIn(image, box, background);
        const int inkHeight = ink.height();
        const int right = ink.isEmpty() ? -1 : ink.right();
        // One pixel of tolerance allows for rounding and faint edge rows. With no ink at all the
        // height is 0, so this check fails before the one on the right edge can pass on its -1.
        QVERIFY2(inkHeight >= digits - 1,
                 qPrintable(QStringLiteral("digits %1 px high, drawn %2").arg(digits).arg(inkHeight)));
        // Never cut at its end.
        QVERIFY(right < box.right());
    }

    // Both tiles are 60 high but differ in width; in the narrower one the time has the least room.
    void theTimeReadsAtTheWeekViewsTileWidth_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("week view at 1280 x 820") << 118;
        QTest::newRow("work week at 1280 x 820") << 166;
    }
    void theTimeReadsAtTheWeekViewsTileWidth() {
        QFETCH(int, width);
        AppointmentModel a = appointment(at(2025, 10, 15, 19, 30), at(2025, 10, 15, 22, 15));
        a.name = u"Pfarreiversammlung"_qs;
        EventAppointmentTile tile(area(a, 60, width), CalendarViewKind::week, {});
        tile.resize(width, 60);
        tile.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tile));
        // Here the full range must show in both widths, unlike in the month tile, where the end
        // may be dropped.
        TileText* time = text(tile, "appointment-time");
        TileText* title = text(tile, "appointment-title");
        QCOMPARE(time->text(), u"19:30 – 22:15"_qs);

        // What the tile shows: the time's digits as high as its 11 px font
        // draws them, not shrunk.
        QFont font(embeddedFamily(u"Roboto"_qs));
        font.setPixelSize(11);
        const QFontMetricsF metrics(font);
        const QImage image = tile.grab().toImage();
        const QColor background(0x1E, 0x90, 0xFF);
        const QRect box = time->geometry().translated(time->parentWidget()->mapTo(&tile, QPoint(0, 0)));
        // Measured on the picture because a label that scales down keeps its text() and its font
        // setting while drawing smaller.
        const int inkHeight = inkIn(image, box, background).height();
        const int digits = qRound(metrics.tightBoundingRect(u"19:30"_qs).height());
        QVERIFY2(inkHeight >= digits - 1,
                 qPrintable(QStringLiteral("digits %1 px high, drawn %2").arg(digits).arg(inkHeight)));

        // The room the time takes at 11 px, and the title cut to fit.
        const double needed = std::ceil(std::max(metrics.horizontalAdvance(time->text()),
                                                 metrics.boundingRect(time->text()).right())) +
                              1;
        // The last glyph's ink can reach past the text's advance, so the larger of the two counts,
        // rounded up to a whole pixel with one to spare.
        QVERIFY2(time->width() >= needed,
                 qPrintable(QStringLiteral("time %1 px wide, needs %2").arg(time->width()).arg(needed)));
        // A single line ending in an ellipsis shows that the title gave up its room for the time.
        QCOMPARE(title->shownLines().size(), 1);
        QVERIFY2(title->shownLines().first().endsWith(QChar(0x2026)),
                 qPrintable(title->shownLines().first()));
    }

    // The calendar keeps its tiles' pictures: painting the same again takes
    // the kept one, and whatever the tile shows that changed is drawn anew,
    // as a tile made at once draws it.
    void keptPicturesFollowWhatTheTileShows_data() {
        // The number is how many pictures have been drawn after two paints: 1 when the second
        // reused the first, 2 when the change called for a new one.
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("made");
        QTest::newRow("nothing") << u"none"_qs << 1;
        QTest::newRow("a later end") << u"end"_qs << 2;
        QTest::newRow("another name") << u"name"_qs << 2;
        QTest::newRow("another colour") << u"colour"_qs << 2;
        QTest::newRow("notes in a higher area") << u"height"_qs << 2;
    }
    void keptPicturesFollowWhatTheTileShows() {
        QFETCH(QString, change);
        QFETCH(int, made);
        AppointmentModel a = appointment(at(2025, 10, 15, 9), at(2025, 10, 15, 10));
        a.description = u"Raum vorbereiten"_qs;
        // New for each row, so made() counts only this row's pictures.
        AppointmentTileImages images;
        const auto painted = [](const std::function<void(QPainter&)>& paint) {
            QImage image(200, 80, QImage::Format_ARGB32);
            // The same fill and size for both ways of painting lets whole images be compared, so a
            // tile put in the wrong place fails as well.
            image.fill(Qt::black);
            QPainter painter(&image);
            paint(painter);
            return image;
        };
        const auto kept = [&](const CalendarAppointmentDetails& d) {
            return painted([&](QPainter& p) { images.paint(p, d, CalendarViewKind::week); });
        };
        const auto direct = [&](const CalendarAppointmentDetails& d) {
            return painted([&](QPainter& p) { EventAppointmentTile::paint(p, d, CalendarViewKind::week); });
        };
        CalendarAppointmentDetails first = area(a, 40);
        first.bounds.moveTo(20, 10);
        // The first paint has nothing kept yet, so this compares a newly made picture with direct
        // painting.
        QCOMPARE(kept(first), direct(first));

        CalendarAppointmentDetails second = first;
        // Taking a non-const reference detaches the copied list, so changes through b leave first
        // as it was for the last comparison.
        AppointmentModel& b = second.appointments.first();
        if (change == u"end")
            b.end = b.end.addSecs(30 * 60);
        else if (change == u"name")
            b.name = u"Sitzung"_qs;
        else if (change == u"colour")
            b.colorHex = u"#2E7D32"_qs;
        else if (change == u"height")
            second.bounds.setHeight(64);
        const QImage again = kept(second);
        // Correct pixels alone would not show whether the kept picture was reused, and the count
        // alone would not show a stale one, so both are checked.
        QCOMPARE(again, direct(second));
        QCOMPARE(images.made(), made);
        // Makes sure that the change is visible at all; otherwise a stale picture would match the
        // direct one too.
        if (change != u"none")
            QVERIFY(again != direct(first));
    }
};

ORV_TEST_MAIN(TestAppointmentTile)

} // namespace tst_appointment_tile

#include "tst_appointment_tile.moc"
