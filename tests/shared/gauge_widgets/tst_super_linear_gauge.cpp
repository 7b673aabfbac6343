/*
 * Checks that a linear gauge clamps its value to 0 to 100, paints a bar of matching length and
 * moves to a value gradually. Both tests read shownValue(), the value on display at the moment,
 * and wait for it to arrive; the first then measures the painted bar with barLength. The tests
 * pass in both colours themselves, so pixels can be compared with them exactly.
 */
#include <QTest>

#include "shared/controls/gauge/widgets/super_linear_gauge.h"
#include "support/test_main.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_super_linear_gauge {

namespace {

const QColor kBar(200, 30, 30);
const QColor kTrack(220, 220, 220);

// How far the bar colour reaches along the middle row, in pixels.
int barLength(const QImage& image) {
    const int y = image.height() / 2;
    int length = 0;
    for (int x = 0; x < image.width(); ++x) {
        // Keeps the last match instead of counting, and stays 0 when no pixel has the colour.
        if (image.pixelColor(x, y) == kBar)
            length = x + 1;
    }
    return length;
}

} // namespace

class TestSuperLinearGauge : public QObject {
    Q_OBJECT

private slots:
    void drawsTheClampedValue_data();
    void drawsTheClampedValue();
    void growsFromZeroAndSlidesToNewValues();
};

void TestSuperLinearGauge::drawsTheClampedValue_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("shown");
    QTest::addColumn<int>("length"); // of 400 px
    QTest::newRow("empty") << 0.0 << 0.0 << 0;
    // 37.5 of 100 on 400 px: 0.375 * 400 = 150.
    QTest::newRow("37.5") << 37.5 << 37.5 << 150;
    QTest::newRow("over 100: full") << 140.0 << 100.0 << 400;
    QTest::newRow("below 0: empty") << -5.0 << 0.0 << 0;
}

void TestSuperLinearGauge::drawsTheClampedValue() {
    QFETCH(double, value);
    QFETCH(double, shown);
    QFETCH(int, length);
    SuperLinearGauge gauge({.value = value, .barColor = kBar, .trackColor = kTrack});
    gauge.resize(400, 100);
    // The height asked for was 100; the gauge holds to its own.
    QCOMPARE(gauge.height(), SuperLinearGauge::kHeight);
    gauge.show();
    QTRY_COMPARE(gauge.shownValue(), shown);
    const QImage image = gauge.grab().toImage();
    QVERIFY(std::abs(barLength(image) - length) <= 1);
    // Track and bar are 14 px thick, centred.
    const int x = length > 0 ? length / 2 : 200;
    const QColor expected = length > 0 ? kBar : kTrack;
    // Centred on row 20, 14 px cover rows 13 to 26: 14 and 26 lie inside, 12 and 28 outside.
    QCOMPARE(image.pixelColor(x, 20 - 6), expected);
    QCOMPARE(image.pixelColor(x, 20 + 6), expected);
    QVERIFY(image.pixelColor(x, 20 - 8) != expected);
    QVERIFY(image.pixelColor(x, 20 + 8) != expected);
}

void TestSuperLinearGauge::growsFromZeroAndSlidesToNewValues() {
    SuperLinearGauge gauge({.value = 80, .barColor = kBar, .trackColor = kTrack});
    gauge.resize(400, 40);
    QCOMPARE(gauge.shownValue(), 0.0);
    gauge.show();
    QCOMPARE(gauge.shownValue(), 0.0);
    // Caught on the way: a jump straight to 80 would time out here.
    QTRY_VERIFY(gauge.shownValue() > 0 && gauge.shownValue() < 80);
    QTRY_COMPARE(gauge.shownValue(), 80.0);
    gauge.setValue(20);
    // value() is the target at once; shownValue() follows.
    QCOMPARE(gauge.value(), 20.0);
    QTRY_VERIFY(gauge.shownValue() < 80 && gauge.shownValue() > 20);
    QTRY_COMPARE(gauge.shownValue(), 20.0);
}

ORV_TEST_MAIN(TestSuperLinearGauge)

} // namespace tst_super_linear_gauge

#include "tst_super_linear_gauge.moc"
