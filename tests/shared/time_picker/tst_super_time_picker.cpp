/*
 * Checks the time picker's controller, which turns drags, mouse wheel, arrow clicks and settled
 * positions into a selected time. Its hour and minute wheels are fixed lists of 401 entries with
 * the initial value in the middle, at index 200, and each movement shifts one wheel's current
 * index within its list. The wheels are independent, so minutes passing the hour do not change the
 * hour. Changes show in the state at once, but a time is reported only by confirm().
 */
#include <limits>

#include <QSignalSpy>
#include <QtTest>

#include "shared/controls/time_picker/super_time_picker_controller.h"
#include "support/test_main.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_super_time_picker {

namespace {

using Wheel = SuperTimeWheel;

// "22,23,00" for the entries around a wheel's current one.
QString around(const SuperTimePickerController& picker, Wheel wheel, int radius = 1) {
    // Near an end of the wheel fewer entries come back, so the text gets shorter instead of
    // wrapping.
    QStringList out;
    for (const SuperTimeHelper& e : picker.entriesAround(wheel, radius))
        out << formatWheelValue(e.value);
    return out.join(QLatin1Char(','));
}

} // namespace

class TstSuperTimePicker : public QObject {
    Q_OBJECT

private slots:
    // An initial minute off the grid keeps its place between its aligned neighbours: 7 by 15
    // stands between 00 and 15. The minutes wrap within the hour and the hours within the day, so
    // 23:45 is followed by 00 on both wheels.
    void wheelsAroundTheInitialTime_data() {
        QTest::addColumn<int>("interval");
        QTest::addColumn<QTime>("initial");
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QString>("minutes");

        QTest::newRow("23:45 by 15 wraps both wheels") << 15 << QTime(23, 45) << "22,23,00"
                                                       << "30,45,00";
        QTest::newRow("00:00 by 15") << 15 << QTime(0, 0) << "23,00,01"
                                     << "45,00,15";
        QTest::newRow("08:07 by 15 keeps the odd minute") << 15 << QTime(8, 7) << "07,08,09"
                                                          << "00,07,15";
        QTest::newRow("08:07 by 5") << 5 << QTime(8, 7) << "07,08,09"
                                    << "05,07,10";
        // 7 does not divide 60, so the wheel falls back to steps of one minute, as it does for 0.
        QTest::newRow("interval 7 steps by minutes") << 7 << QTime(12, 30) << "11,12,13"
                                                     << "29,30,31";
        QTest::newRow("interval 0 steps by minutes") << 0 << QTime(12, 59) << "11,12,13"
                                                     << "58,59,00";
        // An interval of 60 is accepted and leaves a single aligned minute, so the neighbours are
        // 00 on both sides.
        QTest::newRow("interval 60") << 60 << QTime(6, 0) << "05,06,07"
                                     << "00,00,00";
        QTest::newRow("interval 60, odd minute") << 60 << QTime(6, 20) << "05,06,07"
                                                 << "00,20,00";
    }

    void wheelsAroundTheInitialTime() {
        QFETCH(int, interval);
        QFETCH(QTime, initial);
        QFETCH(QString, hours);
        QFETCH(QString, minutes);

        const SuperTimePickerController picker(interval, initial);
        QCOMPARE(around(picker, Wheel::hours), hours);
        QCOMPARE(around(picker, Wheel::minutes), minutes);
        QCOMPARE(picker.state().selectedTime, initial);
    }

    // Positive divisors of 60 are kept. The others tried here, 7, 90 and -15, become 1.
    void wheelEntries_data() {
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("minute");
        QTest::addColumn<int>("normalized");

        QTest::newRow("15 at 07") << 15 << 7 << 15;
        QTest::newRow("15 at 45") << 15 << 45 << 15;
        QTest::newRow("7 at 30") << 7 << 30 << 1;
        QTest::newRow("90 at 0") << 90 << 0 << 1;
        QTest::newRow("-15 at 10") << -15 << 10 << 1;
        QTest::newRow("30 at 59") << 30 << 59 << 30;
    }

    // Both wheels run 200 entries each way from the initial value, which
    // alone is marked; every other minute is aligned and one interval apart.
    void wheelEntries() {
        QFETCH(int, interval);
        QFETCH(int, minute);
        QFETCH(int, normalized);

        const SuperTimePickerController picker(interval, QTime(5, minute));
        QCOMPARE(picker.interval(), normalized);
        for (Wheel wheel : {Wheel::hours, Wheel::minutes}) {
            const QList<SuperTimeHelper>& entries = picker.entries(wheel);
            QCOMPARE(entries.size(), 401);
            QCOMPARE(picker.currentIndex(wheel), 200);
            for (int i = 0; i < entries.size(); ++i)
                QCOMPARE(entries[i].isInitial, i == 200);
        }
        const QList<SuperTimeHelper>& hours = picker.hourEntries();
        QCOMPARE(hours[200].value, 5);
        // In C++ the remainder of a negative number is negative: -195 % 24 is -3, and adding 24
        // before the second % gives hour 21.
        QCOMPARE(hours[0].value, ((5 - 200) % 24 + 24) % 24);
        QCOMPARE(hours[400].value, (5 + 200) % 24);

        const QList<SuperTimeHelper>& minutes = picker.minuteEntries();
        QCOMPARE(minutes[200].value, minute);
        for (int i = 0; i < minutes.size(); ++i) {
            if (i == 200)
                continue;
            QCOMPARE(minutes[i].value % normalized, 0);
            // Pairs that touch the initial entry are skipped, since an odd minute breaks the
            // spacing: 7 to 15 is only 8. Adding 60 keeps the difference positive across the hour:
            // 0 - 45 + 60 = 15.
            if (i + 1 < minutes.size() && i + 1 != 200)
                QCOMPARE((minutes[i + 1].value - minutes[i].value + 60) % 60, normalized % 60);
        }
    }

    void unalignedMinuteOnlyAtItsPlace() {
        SuperTimePickerController picker(15, QTime(8, 7));
        // Equality covers the value and the initial mark, so the two counts show that 7 occurs
        // once, and only as the marked entry.
        QCOMPARE(picker.minuteEntries().count(SuperTimeHelper{7, true}), 1);
        QCOMPARE(picker.minuteEntries().count(SuperTimeHelper{7, false}), 0);

        picker.scrollMinuteBy(1);
        QCOMPARE(picker.state().selectedTime, QTime(8, 15));
        QVERIFY(picker.isSelectedEntry(Wheel::minutes, 201));
        QVERIFY(!picker.isSelectedEntry(Wheel::minutes, 200));
        // From 15 at index 201, two back passes the odd 07 at 200 and lands on 00 at 199. The next
        // step forward finds 07 again.
        picker.scrollMinuteBy(-2);
        QCOMPARE(picker.state().selectedTime, QTime(8, 0));
        picker.scrollMinuteBy(1);
        QCOMPARE(picker.state().selectedTime, QTime(8, 7));
        QVERIFY(picker.isSelectedEntry(Wheel::minutes, 200));
    }

    // Upward travel is negative and counts forward: the new sum is accumulator - deltaY, each full
    // 50 of it is one step, and the remainder keeps its sign. 120 up gives 2 steps and 20 left,
    // 120 down gives -2 and -20.
    void pureDragSteps_data() {
        QTest::addColumn<double>("accumulator");
        QTest::addColumn<double>("deltaY");
        QTest::addColumn<int>("steps");
        QTest::addColumn<double>("rest");

        QTest::newRow("49 up") << 0.0 << -49.0 << 0 << 49.0;
        QTest::newRow("one more up") << 49.0 << -1.0 << 1 << 0.0;
        QTest::newRow("120 up") << 0.0 << -120.0 << 2 << 20.0;
        QTest::newRow("120 down") << 0.0 << 120.0 << -2 << -20.0;
        // 30 - 40 = -10: a change of direction uses up the rest first and makes no step yet.
        QTest::newRow("reverse within a step") << 30.0 << 40.0 << 0 << -10.0;
        // A delta that is not a number must not stay in the accumulator, where it would spoil each
        // later sum.
        QTest::newRow("not a number") << 0.0 << qQNaN() << 0 << 0.0;
    }

    void pureDragSteps() {
        QFETCH(double, accumulator);
        QFETCH(double, deltaY);
        QFETCH(int, steps);
        QFETCH(double, rest);

        const SuperTimeWheelDragStep step = superTimeWheelDrag(accumulator, deltaY, 50);
        QCOMPARE(step.steps, steps);
        QCOMPARE(step.accumulator, rest);
    }

    // One gesture, several movements: the rest of each carries to the next,
    // and a new gesture starts from nothing.
    void dragMovesWholeEntries() {
        SuperTimePickerController picker(15, QTime(23, 45));
        QCOMPARE(picker.dragBy(Wheel::minutes, -49), 0);
        QCOMPARE(picker.state().selectedTime, QTime(23, 45));
        QCOMPARE(picker.dragBy(Wheel::minutes, -1), 1);
        // The minutes wrap from 45 to 00 while the hour stays 23.
        QCOMPARE(picker.state().selectedTime, QTime(23, 0));
        QCOMPARE(picker.dragBy(Wheel::minutes, -120), 2);
        QCOMPARE(picker.state().selectedTime, QTime(23, 30));
        QCOMPARE(picker.currentIndex(Wheel::minutes), 203);
        // 20 are left over; a new gesture drops them.
        picker.beginDrag(Wheel::minutes);
        // Shows that the rest is gone: with the 20 left over, 20 + 30 would have made a full step.
        QCOMPARE(picker.dragBy(Wheel::minutes, -30), 0);
        // 30 - 130 = -100 is exactly two steps back, from index 203 to 201.
        QCOMPARE(picker.dragBy(Wheel::minutes, 130), -2);
        QCOMPARE(picker.currentIndex(Wheel::minutes), 201);
        // The hour wheel keeps its own gesture.
        QCOMPARE(picker.dragBy(Wheel::hours, -60), 1);
        QCOMPARE(picker.state().selectedTime, QTime(0, 0));
        QCOMPARE(picker.currentIndex(Wheel::minutes), 201);
    }

    void dragHeldAtTheEnds() {
        SuperTimePickerController picker(15, QTime(12, 0));
        // The distance asks for far more steps than the wheel has, or an int can hold. The result
        // is the number of entries really moved, here the 200 down to index 0.
        QCOMPARE(picker.dragBy(Wheel::hours, 1e12), -200);
        QCOMPARE(picker.currentIndex(Wheel::hours), 0);
        QCOMPARE(picker.dragBy(Wheel::hours, 100), 0);
    }

    void mouseWheelMovesOneEntry() {
        SuperTimePickerController picker(15, QTime(23, 45));
        QSignalSpy changed(&picker, &StateHolder::changed);
        // The size of the delta does not matter: 120 and 0.5 each move a wheel by one entry.
        picker.pointerScroll(Wheel::hours, 120);
        QCOMPARE(picker.state().selectedTime, QTime(0, 45));
        picker.pointerScroll(Wheel::minutes, 0.5);
        QCOMPARE(picker.state().selectedTime, QTime(0, 0));
        picker.pointerScroll(Wheel::minutes, -120);
        picker.pointerScroll(Wheel::minutes, -1);
        QCOMPARE(picker.state().selectedTime, QTime(0, 30));
        picker.pointerScroll(Wheel::minutes, 0);
        // Four movements, four signals: the delta of 0 neither moves the wheel nor reports a
        // change.
        QCOMPARE(changed.count(), 4);
    }

    void arrowsReachTheLastEntryAndStop() {
        SuperTimePickerController picker(15, QTime(23, 45));
        QSignalSpy changed(&picker, &StateHolder::changed);
        for (int i = 0; i < 200; ++i)
            picker.arrowDown(Wheel::minutes);
        QCOMPARE(picker.currentIndex(Wheel::minutes), 400);
        QCOMPARE(changed.count(), 200);
        // 45 + 200 * 15 minutes, modulo the hour.
        QCOMPARE(picker.state().selectedTime, QTime(23, 45));
        QVERIFY(!picker.scrollMinuteBy(1));
        picker.arrowDown(Wheel::minutes);
        QCOMPARE(changed.count(), 200);
        // At index 400 there is no entry after the current one, so only the one before it and
        // itself are listed.
        QCOMPARE(around(picker, Wheel::minutes), QStringLiteral("30,45"));

        for (int i = 0; i < 201; ++i)
            picker.arrowUp(Wheel::hours);
        QCOMPARE(picker.currentIndex(Wheel::hours), 0);
        // The 201st click finds the wheel at its end and does nothing. 200 % 24 = 8 and 23 - 8 =
        // 15, so the time is 15:45.
        QCOMPARE(picker.state().selectedTime, QTime((23 - 200 % 24 + 24) % 24, 45));
        QVERIFY(!picker.scrollHourBy(-1));
        // 400 entries are the whole way from the first to the last, the longest move that can
        // succeed.
        QVERIFY(picker.scrollHourBy(400));
        QCOMPARE(picker.currentIndex(Wheel::hours), 400);
        // From index 400 a plain sum with the greatest int would overflow. The call has to return
        // false like any other step past the end.
        QVERIFY(!picker.scrollHourBy(std::numeric_limits<int>::max()));
    }

    void arrowButtonsOnWideScreensOnly() {
        // The limit itself counts as wide: 800 shows the buttons, 799 does not.
        QVERIFY(!SuperTimePickerController::showsArrowButtons(799));
        QVERIFY(SuperTimePickerController::showsArrowButtons(800));
    }

    void settlingWheelSelectsItsEntry() {
        SuperTimePickerController picker(30, QTime(10, 30));
        // Index 203 is three entries past the initial hour, 10 + 3 = 13.
        picker.selectIndex(Wheel::hours, 203);
        QCOMPARE(picker.state().selectedTime, QTime(13, 30));
        // An index beyond the list is held at the last entry, and the minute wheel leaves the hour
        // at 13.
        picker.selectIndex(Wheel::minutes, 9999);
        QCOMPARE(picker.currentIndex(Wheel::minutes), 400);
        QCOMPARE(picker.state().selectedTime.hour(), 13);
    }

    void onlyConfirmationReportsATime() {
        SuperTimePickerController picker(15, QTime(8, 7));
        QSignalSpy selected(&picker, &SuperTimePickerController::timeSelected);
        picker.scrollHourBy(2);
        // One entry back from the odd 07 is 00, so the time to confirm is 10:00, not 09:52.
        picker.scrollMinuteBy(-1);
        QCOMPARE(selected.count(), 0);
        picker.confirm();
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.at(0).at(0).value<QTime>(), QTime(10, 0));
    }

    // Both helpers pad to two digits, so 9:05 reads 09:05 and a wheel shows 00 rather than 0.
    void formatting() {
        QCOMPARE(formatTimeField(QTime(9, 5)), QStringLiteral("09:05"));
        QCOMPARE(formatTimeField(QTime(23, 59)), QStringLiteral("23:59"));
        QCOMPARE(formatWheelValue(0), QStringLiteral("00"));
        QCOMPARE(formatWheelValue(45), QStringLiteral("45"));
    }
};

ORV_TEST_GUILESS_MAIN(TstSuperTimePicker)

} // namespace tst_super_time_picker

#include "tst_super_time_picker.moc"
