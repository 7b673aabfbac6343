/*
 * Checks how a data source turns stored appointments into what a calendar shows and back again.
 * One group feeds colour texts to the source and expects an ARGB number, with white for what
 * cannot be read, and counts how many texts the source has remembered. The other expands a weekly
 * series over a date range, picks one occurrence and converts it back to a full appointment. Each
 * test builds its own source, so no state passes between them except the time setup done first.
 */
#include <QtTest>

#include "core/time/app_time.h"
#include "modules/event/services/calendar/extended_appointment_data_source.h"
#include "support/test_main.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_appointment_data_source {

namespace {

QDateTime at(int y, int mo, int d, int h = 0, int mi = 0) {
    return AppTime::dateTime(y, mo, d, h, mi);
}

AppointmentModel withColor(int id, std::optional<QString> color) {
    AppointmentModel a;
    a.id = id;
    a.name = QStringLiteral("Termin %1").arg(id);
    a.start = at(2025, 10, 15, 9);
    a.end = at(2025, 10, 15, 10);
    a.colorHex = std::move(color);
    return a;
}

} // namespace

class TestAppointmentDataSource : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this slot before the others, and skips them if it fails, so the dates built by
    // at() come after the time setup.
    void initTestCase() { QVERIFY(AppTime::initialize()); }

    // Readable are six hex digits, or eight with the alpha first, in either case and with at most
    // one leading hash. Other texts, an empty one and none at all give white.
    void colorOfText_data() {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<quint32>("expected");
        const quint32 blue = argbFromRgb(0x1E, 0x90, 0xFF);
        const quint32 white = argbFromRgb(255, 255, 255);
        QTest::newRow("#1E90FF") << std::optional<QString>(u"#1E90FF"_qs) << blue;
        QTest::newRow("1E90FF") << std::optional<QString>(u"1E90FF"_qs) << blue;
        QTest::newRow("#FF1E90FF") << std::optional<QString>(u"#FF1E90FF"_qs) << blue;
        QTest::newRow("lower case") << std::optional<QString>(u"#1e90ff"_qs) << blue;
        // The alpha leads in the text but is the last argument here: 80 in front becomes 0x80 at
        // the end.
        QTest::newRow("half transparent")
            << std::optional<QString>(u"801E90FF"_qs) << argbFromRgb(0x1E, 0x90, 0xFF, 0x80);
        QTest::newRow("five digits") << std::optional<QString>(u"#1E90F"_qs) << white;
        QTest::newRow("seven digits") << std::optional<QString>(u"#1E90FFA"_qs) << white;
        QTest::newRow("not hexadecimal") << std::optional<QString>(u"#GGGGGG"_qs) << white;
        QTest::newRow("two hashes") << std::optional<QString>(u"##1E90FF"_qs) << white;
        QTest::newRow("trailing text") << std::optional<QString>(u"#1E90FF\n"_qs) << white;
        QTest::newRow("empty") << std::optional<QString>(QString()) << white;
        QTest::newRow("none") << std::optional<QString>() << white;
    }
    void colorOfText() {
        QFETCH(std::optional<QString>, text);
        QFETCH(quint32, expected);
        // Asks twice, by index through the source's cache and through the static function, so the
        // two ways cannot drift apart.
        ExtendedAppointmentDataSource source({withColor(1, text)});
        QCOMPARE(source.color(0), expected);
        QCOMPARE(ExtendedAppointmentDataSource::colorOf(text), expected);
    }

    // The cache is keyed by the text as written, not by the colour it yields.
    void cacheIsPerColorTextAndPerSource() {
        ExtendedAppointmentDataSource source({withColor(1, u"#1E90FF"_qs), withColor(2, u"#1E90FF"_qs),
                                              withColor(3, u"1E90FF"_qs), withColor(4, std::nullopt),
                                              withColor(5, std::nullopt)});
        QCOMPARE(source.cachedColorCount(), 0);
        source.color(0);
        source.color(1);
        QCOMPARE(source.cachedColorCount(), 1);
        for (int i = 0; i < source.count(); ++i)
            source.color(i);
        // Five appointments leave three keys: two share "#1E90FF", and the two without a colour
        // share one.
        QCOMPARE(source.cachedColorCount(), 3); // "#1E90FF", "1E90FF", none
        QCOMPARE(source.color(2), source.color(0));

        ExtendedAppointmentDataSource later(source.appointments());
        QCOMPARE(later.cachedColorCount(), 0);
    }

    void occurrenceKeepsTheSeries() {
        AppointmentModel weekly = withColor(20, u"#00a000"_qs);
        weekly.start = at(2025, 9, 1, 14);
        weekly.end = at(2025, 9, 1, 16);
        weekly.recurrenceId = 20;
        weekly.recurrencePattern = u"FREQ=WEEKLY;BYDAY=MO"_qs;
        weekly.exception = u"2025-10-06"_qs;
        weekly.roomId = 7;
        weekly.tenantId = 3;
        weekly.description = u"Wöchentlich"_qs;
        ExtendedAppointmentDataSource source({weekly, withColor(1, u"#D00000"_qs)});

        // The range holds Monday 13 October and also the single appointment of the 15th, so the
        // occurrence is looked up by its id.
        const QList<CalendarEntry> entries =
            source.visibleAppointments(at(2025, 10, 13), at(2025, 10, 19, 23, 59));
        const auto occurrence =
            std::find_if(entries.begin(), entries.end(), [](const CalendarEntry& e) { return e.id == 20; });
        QVERIFY(occurrence != entries.end());
        QCOMPARE(occurrence->start, at(2025, 10, 13, 14));

        // Start and end come from the occurrence, the other fields from the series at sourceIndex.
        // Only the colour text changes: "#00a000" returns in upper case with its alpha,
        // "#FF00A000".
        const AppointmentModel back = source.convertEntry(occurrence->sourceIndex, *occurrence);
        QCOMPARE(back.id, 20);
        QCOMPARE(back.recurrenceId, std::optional(20));
        QCOMPARE(back.start, at(2025, 10, 13, 14));
        QCOMPARE(back.end, at(2025, 10, 13, 16));
        QCOMPARE(back.colorHex, std::optional(u"#FF00A000"_qs));
        QCOMPARE(back.recurrencePattern, weekly.recurrencePattern);
        QCOMPARE(back.exception, weekly.exception);
        QCOMPARE(back.roomId, 7);
        QCOMPARE(back.tenantId, 3);
        QCOMPARE(back.description, weekly.description);

        // The excluded Monday is not shown; the week before it is.
        const QList<CalendarEntry> excluded =
            source.visibleAppointments(at(2025, 10, 6), at(2025, 10, 6, 23, 59));
        QVERIFY(std::none_of(excluded.begin(), excluded.end(),
                             [](const CalendarEntry& e) { return e.id == 20; }));
        QCOMPARE(source.visibleAppointments(at(2025, 9, 29), at(2025, 9, 29, 23, 59)).size(), 1);
    }
};

ORV_TEST_MAIN(TestAppointmentDataSource)

} // namespace tst_appointment_data_source

#include "tst_appointment_data_source.moc"
