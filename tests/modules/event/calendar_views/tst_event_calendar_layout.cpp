/*
 * Checks the hour height and the appointments per day that EventCalendarLayout derives from a list
 * of entries, and how many entries it counts as running at once. The table tests take their rows
 * from the _data functions, and small builders make the dates, entries and visible days so that a
 * row states just what matters to it. The expected heights follow one rule: the pixels a tile
 * needs, times 60 over its minutes, kept between 96 and 480. The notes test uses a tiny scaling so
 * that its results land inside that range instead of on a bound.
 */
#include <QtTest>

#include "core/time/app_time.h"
#include "modules/event/presentation/calendar/event_calendar_layout.h"
#include "support/test_main.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_event_calendar_layout {

namespace {

QDateTime at(int y, int mo, int d, int h = 0, int mi = 0) {
    return AppTime::dateTime(y, mo, d, h, mi);
}

CalendarEntry entry(const QDateTime& start, const QDateTime& end, bool allDay = false,
                    QString subject = u"A"_qs) {
    CalendarEntry e;
    e.subject = std::move(subject);
    e.start = start;
    e.end = end;
    e.allDay = allDay;
    return e;
}

// Consecutive days from first, the shape in which measure() takes the visible days; a count of 0
// gives an empty list.
QList<QDateTime> days(const QDateTime& first, int count) {
    QList<QDateTime> result;
    for (int i = 0; i < count; ++i)
        result.append(first.addDays(i));
    return result;
}

// The title line at a scaling where a tile without notes needs exactly
// 40 pixels: 14.4 × scale + 8.
constexpr double kForty = 32.0 / 14.4;

} // namespace

class TestEventCalendarLayout : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this before the first data function and skips the tests if it fails, so no row
    // is built on a time setup that did not start.
    void initTestCase() { QVERIFY(AppTime::initialize()); }

    void measure_data() {
        QTest::addColumn<QList<CalendarEntry>>("entries");
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("measureText");
        QTest::addColumn<double>("hourHeight");
        QTest::addColumn<int>("perDay");
        using L = QList<CalendarEntry>;
        const QDateTime nine = at(2025, 10, 15, 9);
        QTest::newRow("nothing") << L{} << 1.0 << true << 96.0 << 1;
        QTest::newRow("short, text not measured")
            << L{entry(nine, nine.addSecs(300))} << 1.0 << false << 96.0 << 1;
        // Five minutes are a twelfth of an hour, so 40 pixels for the tile mean 12 × 40 = 480 for
        // the hour; the ten minutes of the next row give 6 × 40 = 240.
        QTest::newRow("5 minutes needing 40")
            << L{entry(nine, nine.addSecs(300))} << kForty << true << 480.0 << 1;
        QTest::newRow("10 minutes needing 40")
            << L{entry(nine, nine.addSecs(600))} << kForty << true << 240.0 << 1;
        // A full hour needs its 40 pixels once. That is below 96, so the lower bound is what comes
        // out.
        QTest::newRow("an hour fits in 96")
            << L{entry(nine, nine.addSecs(3600))} << kForty << true << 96.0 << 1;
        // As one minute, the title's 14.4 + 8 = 22.4 pixels would ask for 60 × 22.4 = 1344 an
        // hour; the expected 480 is the upper bound.
        QTest::newRow("end before start is one minute")
            << L{entry(nine, nine.addSecs(-3600))} << 1.0 << true << 480.0 << 1;
        // Five minutes at this scaling gave 480 above; marked all-day, the same length leaves the
        // hour at 96.
        QTest::newRow("all-day sets no hour")
            << L{entry(at(2025, 10, 15), at(2025, 10, 15, 0, 5), true)} << kForty << true << 96.0 << 1;
        QTest::newRow("22:00 to 02:00 touches both days")
            << L{entry(at(2025, 10, 14, 22), at(2025, 10, 15, 2)),
                 entry(at(2025, 10, 15, 9), at(2025, 10, 15, 10))}
            << 1.0 << false << 96.0 << 2;
        // An end at 00:00 is exclusive. If it counted on 15 October as well, that day would hold
        // two entries and the result would be 2.
        QTest::newRow("ending at midnight stays on its day")
            << L{entry(at(2025, 10, 14, 22), at(2025, 10, 15)),
                 entry(at(2025, 10, 15, 9), at(2025, 10, 15, 10))}
            << 1.0 << false << 96.0 << 1;
        QTest::newRow("all-day ending before the next midnight")
            << L{entry(at(2025, 10, 14), at(2025, 10, 14, 23, 59), true),
                 entry(at(2025, 10, 15, 9), at(2025, 10, 15, 10))}
            << 1.0 << false << 96.0 << 1;
        // An entry without length still belongs to the day it starts on, although its end is that
        // day's midnight. It joins the one at nine, which makes 2.
        QTest::newRow("zero length at midnight")
            << L{entry(at(2025, 10, 15), at(2025, 10, 15)), entry(at(2025, 10, 15, 9), at(2025, 10, 15, 10))}
            << 1.0 << false << 96.0 << 2;
    }
    void measure() {
        QFETCH(QList<CalendarEntry>, entries);
        QFETCH(double, scale);
        QFETCH(bool, measureText);
        QFETCH(double, hourHeight);
        QFETCH(int, perDay);
        // 14 and 15 October 2025 visible.
        const EventCalendarLayout layout = EventCalendarLayout::measure(
            entries, Qt::LeftToRight, scale, days(at(2025, 10, 14), 2), 200, measureText);
        // The scalings have no exact binary value, so the height is compared with a tolerance; the
        // message shows what came out.
        QVERIFY2(qAbs(layout.hourHeight - hourHeight) < 1e-6, qPrintable(QString::number(layout.hourHeight)));
        QCOMPARE(layout.maxAppointmentsPerDay, perDay);
    }

    void notesAddLinesUpToThree() {
        const QDateTime nine = at(2025, 10, 15, 9);
        CalendarEntry e = entry(nine, nine.addSecs(240));
        // Changes the notes of the one captured entry and measures it again, so the calls differ
        // just in notes and cell width.
        const auto hourOf = [&](const QString& notes, double cellWidth) {
            e.notes = notes;
            return EventCalendarLayout::measure({e}, Qt::LeftToRight, 0.1, {nine}, cellWidth).hourHeight;
        };
        // At scaling 0.1 a line is 1.32 or 1.44 pixels, so the hour height of a
        // 4-minute tile (15 × the tile) stays in range and shows every line:
        // title 1.44 + 8, then 4 and the notes' lines.
        const double title = 12 * 0.1 * 1.2 + 8;
        const double noteLine = 11 * 0.1 * 1.2;
        const auto near = [](double a, double b) { return qAbs(a - b) < 1e-6; };
        // Blank notes count as none, without even the gap of 4: 9.44 × 15 = 141.6. One line gives
        // (9.44 + 4 + 1.32) × 15 = 221.4, three lines give 261.
        QVERIFY(near(hourOf(u"   "_qs, 400), title * 15));
        QVERIFY(near(hourOf(u" Kurz "_qs, 400), (title + 4 + noteLine) * 15));
        const QString longNotes = QString(u"Beamer und Flipchart bereitstellen "_qs).repeated(30);
        // A narrow cell (measured at 40 pixels however narrow) wraps to the three-line limit.
        QVERIFY(near(hourOf(longNotes, 10), (title + 4 + 3 * noteLine) * 15));
        QVERIFY(near(hourOf(longNotes, 56), hourOf(longNotes, 10)));
        QVERIFY(near(hourOf(longNotes, 4000), (title + 4 + noteLine) * 15)); // one line when wide
    }

    void concurrentCount_data() {
        QTest::addColumn<QList<CalendarEntry>>("entries");
        QTest::addColumn<int>("expected");
        using L = QList<CalendarEntry>;
        const auto t = [](int h, int m = 0) { return at(2025, 10, 15, h, m); };
        QTest::newRow("none") << L{} << 1;
        // An end is exclusive here too, and the later entry comes first: the count must not rely
        // on sorted input.
        QTest::newRow("09-10 and 10-11 touch") << L{entry(t(10), t(11)), entry(t(9), t(10))} << 1;
        QTest::newRow("09-10 and 09:30-10:30") << L{entry(t(9), t(10)), entry(t(9, 30), t(10, 30))} << 2;
        // At 10:15 the first three overlap. At 11:00 the first ends as the fourth begins, which
        // leaves two, so the peak stays 3.
        QTest::newRow("three at 10:15")
            << L{entry(t(9), t(11)), entry(t(10), t(10, 30)), entry(t(10, 15), t(12)), entry(t(11), t(12))}
            << 3;
        QTest::newRow("all-day never counts")
            << L{entry(t(0), t(23), true), entry(t(9), t(10)), entry(t(0), t(23), true)} << 1;
        // Midnight to midnight is exactly 24 hours and already left out; the second entry lasts 40
        // hours. Just the hour at nine remains.
        QTest::newRow("24 hours or more never count")
            << L{entry(t(0), at(2025, 10, 16), false), entry(t(8), at(2025, 10, 17)), entry(t(9), t(10))}
            << 1;
        QTest::newRow("just under a day counts")
            << L{entry(t(0), at(2025, 10, 15, 23, 59)), entry(t(9), t(10))} << 2;
    }
    void concurrentCount() {
        QFETCH(QList<CalendarEntry>, entries);
        QFETCH(int, expected);
        QCOMPARE(EventCalendarLayout::concurrentCount(entries), expected);
    }
};

ORV_TEST_MAIN(TestEventCalendarLayout)

} // namespace tst_event_calendar_layout

#include "tst_event_calendar_layout.moc"
