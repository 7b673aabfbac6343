/*
 * Builds doughnut and column charts from small fixed data sets and checks them in two ways:
 * through the geometry the chart objects report, and through pixels of the chart rendered into an
 * image. The pixel checks compare exact colours, so the tests give their slices and columns plain
 * opaque colours and render onto a white ground. A chart is resized and shown before its geometry
 * or picture is read, because its layout depends on both.
 */
#include <QLabel>
#include <QPieSlice>
#include <QToolTip>
#include <QValueAxis>
#include <QtTest>

#include "shared/controls/charts/widgets/super_column_chart.h"
#include "shared/controls/charts/widgets/super_doughnut_chart.h"
#include "support/test_main.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_super_charts {

namespace {

// Opaque and far apart from each other and from white, so one exact match tells which part of a
// chart painted a pixel.
const QColor kRed(220, 40, 40);
const QColor kGreen(40, 160, 60);
const QColor kBlue(30, 90, 220);
const QColor kGrey(120, 120, 120);

// One exactly matching pixel is enough, and the scan stops there. Blended edge pixels do not
// match, so a false result means that the colour fills no whole pixel.
bool contains(const QImage& image, const QColor& color) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == color)
                return true;
        }
    }
    return false;
}

// On a white host so antialiased edges never match a slice colour exactly.
QImage grabOnWhite(QWidget* w) {
    QImage image(w->size(), QImage::Format_ARGB32);
    // A new image holds undefined pixels, so it is filled before anything is drawn. The image has
    // one pixel per widget unit, which lets the tests use widget coordinates to read it.
    image.fill(Qt::white);
    w->render(&image);
    return image;
}

} // namespace

class TestSuperCharts : public QObject {
    Q_OBJECT

private slots:
    void doughnutSlicesOfZeroOrLessTakeNoAngle();
    void doughnutRingAndCentreFollowTheSize();
    void doughnutClickShowsTheSliceTooltip();
    void columnGeometry();
};

void TestSuperCharts::doughnutSlicesOfZeroOrLessTakeNoAngle() {
    SuperDoughnutChart chart(
        {.slices = {{.label = QStringLiteral("Genommen"), .value = 30, .color = kRed},
                    {.label = QStringLiteral("Zu planen"), .value = -20, .color = kGreen},
                    {.label = QStringLiteral("Leer"), .value = 0, .color = kGrey},
                    {.label = QStringLiteral("Geplant"), .value = 10, .color = kBlue}},
         .showLabels = true});
    chart.resize(240, 240);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));

    const QList<QPieSlice*> slices = chart.series()->slices();
    // Slices without an angle stay in the series, so the indices below match the input. The
    // positive values add up to 30 + 10 = 40, which gives 30 / 40 of 360 = 270 degrees and 10 / 40
    // = 90. Adding the -20 as well would make the total 20 and the first slice larger than the
    // circle.
    QCOMPARE(slices.size(), 4);
    // The negative slice neither shows nor shrinks the others.
    QCOMPARE(slices[0]->angleSpan(), 270.0);
    // QCOMPARE's tolerance is relative and vanishes at 0, so these spans have to be exactly 0.
    QCOMPARE(slices[1]->angleSpan(), 0.0);
    QCOMPARE(slices[2]->angleSpan(), 0.0);
    QCOMPARE(slices[3]->angleSpan(), 90.0);
    QVERIFY(slices[0]->isLabelVisible());
    // Labels are switched on for the chart, yet a slice without an angle hides its own, which
    // would otherwise point at nothing.
    QVERIFY(!slices[1]->isLabelVisible());
    QVERIFY(!slices[2]->isLabelVisible());
    QCOMPARE(slices[0]->labelFont().pointSize(), SuperDoughnutChart::kLabelPointSize);
    QCOMPARE(slices[0]->labelPosition(), QPieSlice::LabelOutside);

    const QImage image = grabOnWhite(&chart);
    QVERIFY(contains(image, kRed));
    QVERIFY(contains(image, kBlue));
    // A slice with no span could still paint its outline, so the picture is searched as well as
    // the angles.
    QVERIFY(!contains(image, kGreen));
    QVERIFY(!contains(image, kGrey));
}

void TestSuperCharts::doughnutRingAndCentreFollowTheSize() {
    // Created without a parent; the chart takes it as a child, which the parent check below
    // confirms, and so deletes it.
    auto* centre = new QLabel(QStringLiteral("+12h 30min"));
    SuperDoughnutChart chart({.slices = {{.label = QStringLiteral("Ist"), .value = 1, .color = kBlue}},
                              .outerRadius = 0.9,
                              .innerRadius = 0.7,
                              .centre = centre});
    QCOMPARE(chart.centreWidget(), centre);
    QCOMPARE(centre->parentWidget(), &chart);
    chart.show();
    // Grows, then turns wider than high, then shrinks back to the first size, so a position or
    // radius left over from a larger chart would show.
    for (const QSize size : {QSize(130, 130), QSize(260, 260), QSize(400, 260), QSize(130, 130)}) {
        chart.resize(size);
        const QPoint middle(size.width() / 2, size.height() / 2);
        // Retried, because the label may be moved after the resize, when events are handled. Two
        // pixels of slack cover the rounding of odd and even sizes.
        QTRY_VERIFY2((centre->geometry().center() - middle).manhattanLength() <= 2,
                     qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())));
        // The label keeps its preferred size but may not exceed the chart.
        QCOMPARE(centre->size(), centre->sizeHint().boundedTo(size));

        // The ring lies between 0.7 and 1 of the outer radius, 0.9 of half the shorter side.
        const double outer = 0.9 * std::min(size.width(), size.height()) / 2;
        const QImage image = grabOnWhite(&chart);
        // Samples straight up from the middle. With an outer radius of 117, 0.85 gives 99 and
        // lands in the ring, 0.6 gives 70 and lands in the hole, and 121 lies outside the ring but
        // still inside the image.
        const auto at = [&](double r) { return image.pixelColor(middle.x(), int(middle.y() - r)); };
        QCOMPARE(at(outer * 0.85), kBlue);
        QVERIFY(at(outer * 0.6) != kBlue);
        QVERIFY(at(outer + 4) != kBlue);
    }
}

void TestSuperCharts::doughnutClickShowsTheSliceTooltip() {
    SuperDoughnutChart chart({.slices = {{.label = QStringLiteral("Geburten"), .value = 3, .color = kRed},
                                         {.label = QStringLiteral("Keine Daten"),
                                          .value = 1,
                                          .color = kGrey,
                                          .dataLabel = QStringLiteral("0")}},
                              .showLabels = true,
                              .tooltipOnClick = true});
    QCOMPARE(chart.tooltipText(0), QStringLiteral("Geburten: 3"));
    // The given data label replaces the number: the slice is drawn with value 1 so that it has an
    // angle, while its tooltip says 0.
    QCOMPARE(chart.tooltipText(1), QStringLiteral("Keine Daten: 0"));
    chart.resize(260, 260);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    // The first slice starts at twelve o'clock and runs clockwise over 270 degrees.
    const QPoint onFirst = chart.ringCentre().toPoint() + QPoint(0, 110);
    // The point is at six o'clock, 180 degrees along and so within the first slice. Its colour is
    // checked first, so a radius that no longer covers the point fails here and not as a missing
    // tooltip.
    QCOMPARE(grabOnWhite(&chart).pixelColor(onFirst), kRed);
    // Sent to the viewport, which is the widget that receives the mouse events of a scrolling
    // view.
    QTest::mouseClick(chart.viewport(), Qt::LeftButton, {}, onFirst);
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("Geburten: 3"));
    // The tooltip belongs to the whole application, so it is hidden to keep it out of later tests.
    QToolTip::hideText();
}

void TestSuperCharts::columnGeometry() {
    const QColor column(0, 100, 200);
    // With a scale up to 10 the values cover two ordinary heights, a zero, a negative value and
    // one above the scale.
    SuperColumnChart chart({.columns = {{QStringLiteral("Mo"), 4},
                                        {QStringLiteral("Di"), 8},
                                        {QStringLiteral("Mi"), 0},
                                        {QStringLiteral("Do"), -1},
                                        {QStringLiteral("Fr"), 13}},
                            .max = 10,
                            .columnColor = column,
                            .labelColor = kGrey,
                            .gridColor = kGrey,
                            .gridWidth = 0.7});
    chart.resize(500, 230);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    // The axis keeps 0 to 10 although the data runs from -1 to 13; otherwise the heights below
    // would not be plain tenths.
    QCOMPARE(chart.valueAxis()->min(), 0.0);
    QCOMPARE(chart.valueAxis()->max(), 10.0);
    QVERIFY(!chart.valueAxis()->isLineVisible());

    const QRectF area = chart.chart()->plotArea();
    // The area must be large enough for a tolerance of 1.5 pixels to mean something.
    QVERIFY(area.width() > 300 && area.height() > 120);
    const double category = area.width() / 5;
    for (int i : {0, 1}) {
        const QRectF r = chart.columnRect(i);
        // A column takes 55 percent of its category's width, is centred in it and stands on the
        // bottom of the plot area. The first one's centre is therefore half a category from the
        // left edge.
        QVERIFY(std::abs(r.width() - 0.55 * category) <= 1.5);
        QVERIFY(std::abs(r.center().x() - (area.left() + (i + 0.5) * category)) <= 1.5);
        QVERIFY(std::abs(r.bottom() - area.bottom()) <= 1.5);
    }
    // 4 of 10 and 8 of 10 give 0.4 and 0.8 of the plot height.
    QVERIFY(std::abs(chart.columnRect(0).height() - 0.4 * area.height()) <= 1.5);
    QVERIFY(std::abs(chart.columnRect(1).height() - 0.8 * area.height()) <= 1.5);
    QVERIFY(chart.columnRect(2).isEmpty());
    QVERIFY(chart.columnRect(3).isEmpty());

    const QImage image = grabOnWhite(&chart);
    const QRect second = chart.columnRect(1).toRect();
    QCOMPARE(image.pixelColor(second.center()), column);
    // Rounded corners: the very corner is off, 6 px in along both sides is on.
    QVERIFY(image.pixelColor(second.topLeft()) != column);
    QVERIFY(image.pixelColor(second.topRight()) != column);
    QCOMPARE(image.pixelColor(second.left() + 6, second.top() + 6), column);
    // Nothing drawn for 0 and below; a value over the scale is cut at its top.
    QVERIFY(image.pixelColor(int(area.left() + 2.5 * category), int(area.bottom()) - 3) != column);
    QVERIFY(image.pixelColor(int(area.left() + 3.5 * category), int(area.bottom()) - 3) != column);
    // Category i has its middle at i + 0.5, so 4.5 is the middle of the fifth column. Its 13 would
    // reach 1.3 times the plot height if it were not cut.
    const int fifth = int(area.left() + 4.5 * category);
    QCOMPARE(image.pixelColor(fifth, int(area.top()) + 2), column);
    QVERIFY(image.pixelColor(fifth, int(area.top()) - 3) != column);
}

ORV_TEST_MAIN(TestSuperCharts)

} // namespace tst_super_charts

#include "tst_super_charts.moc"
