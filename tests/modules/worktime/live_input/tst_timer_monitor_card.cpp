/*
 * Checks a card that compares worked time with a target, through two rings, German texts and a
 * colour that depends on the sign of the difference. A table of durations drives the main test,
 * which builds a new card for each row and looks up its parts by object name. The other two tests
 * cover the fixed wording with the optional footer, and the pixels of a rendered card. In each
 * test the UI context is declared before the cards, so it is destroyed after them.
 */
#include <QLabel>
#include <QtTest>

#include "core/l10n/app_locale.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "modules/worktime/presentation/work_input_live/timer_monitor_card.h"
#include "support/screenshot.h"
#include "support/test_main.h"
#include "support/ui_test_context.h"

using namespace orv;
using namespace std::chrono_literals;

// Its own namespace: the tests of an area are compiled together.
namespace tst_timer_monitor_card {

namespace {

// Stands for the sign of the balance in the table: error below the target, onSurface exactly on
// it, green above it.
enum class Colour { error, onSurface, green };

// Theme colours are looked up through the widget, so the expectation comes from the same scheme
// that applies to the card. Green is a fixed RGB value and not part of the scheme lookup, which is
// why that case leaves the switch and reaches the final return.
QColor expected(const QWidget* w, Colour c) {
    const ColorScheme& colors = BuildContextX::colors(w);
    switch (c) {
    case Colour::error:
        return toQColor(colors.error);
    case Colour::onSurface:
        return toQColor(colors.onSurface);
    case Colour::green:
        break;
    }
    return QColor(0x38, 0x8E, 0x3C);
}

QString textOf(const QWidget* card, const char* name) {
    auto* l = card->findChild<QLabel*>(QString::fromLatin1(name));
    return l ? l->text() : QStringLiteral("<none>");
}

// Gives null when no descendant has both this object name and the MonitorRing type. The card keeps
// ownership of the result.
MonitorRing* ring(const QWidget* card, const char* key) {
    return card->findChild<MonitorRing*>(QString::fromLatin1(key));
}

} // namespace

class TestTimerMonitorCard : public QObject {
    Q_OBJECT

private slots:
    // QtTest pairs this slot with the test of the same name through the _data suffix and runs that
    // test once per row. Values must be streamed in column order and with the exact column types,
    // hence qint64(0) and 0.0 instead of a plain 0.
    void figuresFollowWorkedAndTarget_data() {
        QTest::addColumn<qint64>("workedMs");
        QTest::addColumn<qint64>("targetMs");
        QTest::addColumn<double>("outer");
        QTest::addColumn<double>("inner");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("colour");
        QTest::addColumn<QString>("workedText");
        QTest::addColumn<QString>("difference");

        // Accepts a duration of any unit, so sums such as 7h + 5min can be passed directly, and
        // returns the qint64 that the columns require.
        auto ms = [](auto d) {
            return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
        };
        const qint64 eight = ms(8h);
        const QString minus = "Minus-Stunden", plus = "Plus-Stunden", even = "Plus-/Minus-Stunden";
        // The outer ring shows worked / target, 2 / 8 = 0.25, and the inner one the absolute
        // difference / target, 6 / 8 = 0.75.
        QTest::newRow("2 of 8 h") << ms(2h) << eight << 0.25 << 0.75 << minus << int(Colour::error)
                                  << "2:00 Stunden"
                                  << "-6:00 Stunden";
        // Past the target the outer ring stays at 1.0 although 10 / 8 is 1.25, and the inner ring
        // shows the surplus, 2 / 8 = 0.25.
        QTest::newRow("10 of 8 h") << ms(10h) << eight << 1.0 << 0.25 << plus << int(Colour::green)
                                   << "10:00 Stunden"
                                   << "+2:00 Stunden";
        QTest::newRow("on target") << eight << eight << 1.0 << 0.0 << even << int(Colour::onSurface)
                                   << "8:00 Stunden"
                                   << "±0:00 Stunden";
        // In seconds: 7:05 h is 25500, the target 28800, and the missing 55 minutes are 3300.
        QTest::newRow("7 h 5 min") << ms(7h + 5min) << eight << 25500.0 / 28800 << 3300.0 / 28800 << minus
                                   << int(Colour::error) << "7:05 Stunden"
                                   << "-0:55 Stunden";
        QTest::newRow("65 min over") << ms(9h + 5min) << eight << 1.0 << 3900.0 / 28800 << plus
                                     << int(Colour::green) << "9:05 Stunden"
                                     << "+1:05 Stunden";
        QTest::newRow("half an hour under") << ms(7h + 30min) << eight << 27000.0 / 28800 << 1800.0 / 28800
                                            << minus << int(Colour::error) << "7:30 Stunden"
                                            << "-0:30 Stunden";
        // Texts drop started minutes: 7:59:30 reads 7:59, and a difference of 30 s reads ±0:00
        // without a minus sign, while status and colour still report the shortfall.
        QTest::newRow("30 s under") << ms(8h - 30s) << eight << 28770.0 / 28800 << 30.0 / 28800 << minus
                                    << int(Colour::error) << "7:59 Stunden"
                                    << "±0:00 Stunden";
        // The rings count whole seconds, the status the exact difference.
        QTest::newRow("half a second under") << ms(8h) - 500 << eight << 28799.0 / 28800 << 0.0 << minus
                                             << int(Colour::error) << "7:59 Stunden"
                                             << "±0:00 Stunden";
        QTest::newRow("twice the target fills the inner ring")
            << ms(16h) << eight << 1.0 << 1.0 << plus << int(Colour::green) << "16:00 Stunden"
            << "+8:00 Stunden";
        // The surplus of 12 h would be 12 / 8 = 1.5, so this row pins the cap of the inner ring at
        // 1.0.
        QTest::newRow("beyond twice the target")
            << ms(20h) << eight << 1.0 << 1.0 << plus << int(Colour::green) << "20:00 Stunden"
            << "+12:00 Stunden";
        // With a zero target there is nothing to divide by, and both rings must stay at 0.0.
        QTest::newRow("no target, nothing worked")
            << qint64(0) << qint64(0) << 0.0 << 0.0 << even << int(Colour::onSurface) << "0:00 Stunden"
            << "±0:00 Stunden";
        // The rings stay empty, yet status, colour and difference treat all worked time as
        // surplus.
        QTest::newRow("no target, worked")
            << ms(1h + 2min) << qint64(0) << 0.0 << 0.0 << plus << int(Colour::green) << "1:02 Stunden"
            << "+1:02 Stunden";
        // Hours do not wrap at 24, and the 59 s are dropped rather than rounded up to 123:05.
        QTest::newRow("hours beyond a day") << ms(123h + 4min + 59s) << qint64(0) << 0.0 << 0.0 << plus
                                            << int(Colour::green) << "123:04 Stunden"
                                            << "+123:04 Stunden";
    }

    void figuresFollowWorkedAndTarget() {
        QFETCH(qint64, workedMs);
        QFETCH(qint64, targetMs);
        QFETCH(double, outer);
        QFETCH(double, inner);
        QFETCH(QString, status);
        QFETCH(int, colour);
        QFETCH(QString, workedText);
        QFETCH(QString, difference);

        UiTestContext ui;
        TimerMonitorCard card(std::chrono::milliseconds(workedMs), std::chrono::milliseconds(targetMs),
                              "Arbeitszeit");
        MonitorRing* progress = ring(&card, "work-progress-ring");
        MonitorRing* balance = ring(&card, "balance-progress-ring");
        QVERIFY(progress && balance);
        // The fractions are quotients such as 28799 / 28800, so they are compared with a tolerance
        // far smaller than one second's share of the target.
        QVERIFY(qAbs(progress->property("value").toDouble() - outer) < 1e-9);
        QVERIFY(qAbs(balance->property("value").toDouble() - inner) < 1e-9);
        QCOMPARE(balance->property("color").value<QColor>(), expected(&card, Colour(colour)));
        // The outer ring keeps the primary colour in every row; only the balance colour follows
        // the sign.
        QCOMPARE(progress->property("color").value<QColor>(), toQColor(BuildContextX::colors(&card).primary));
        QCOMPARE(textOf(&card, "timerMonitorStatus"), status);
        QCOMPARE(textOf(&card, "timerMonitorWorked"), workedText);
        QCOMPARE(textOf(&card, "timerMonitorDifference"), difference);
        QLabel* differenceLabel = card.findChild<QLabel*>("timerMonitorDifference");
        // The card is not shown in this test, so polishing is forced before the palette is read;
        // otherwise colours applied by the style could still be missing.
        differenceLabel->ensurePolished();
        QCOMPARE(differenceLabel->palette().color(QPalette::WindowText), expected(&card, Colour(colour)));
    }

    // The app language is set to English before the card is built, yet the card's own words are
    // expected in German. Only the caption passed in by the caller appears as given.
    void partsAreNamedAndGerman() {
        UiTestContext ui;
        ui.scopes.scope().read(appLocaleProvider).set(AppLanguage::en);
        auto* footer = new QLabel("Fuss");
        TimerMonitorCard card(3h, 8h, "Working hours", footer);
        QCOMPARE(ring(&card, "work-progress-ring")->accessibleName(),
                 QStringLiteral("Fortschritt Ist-Stunden"));
        QCOMPARE(ring(&card, "balance-progress-ring")->accessibleName(), QStringLiteral("Arbeitszeitsaldo"));
        QWidget* marker = card.findChild<QWidget*>("work-target-marker");
        QVERIFY(marker);
        QCOMPARE(marker->toolTip(), QStringLiteral("Sollzeit erreicht"));
        QCOMPARE(textOf(&card, "timerMonitorCaption"), QStringLiteral("Working hours"));
        QCOMPARE(textOf(&card, "timerMonitorActualCaption"), QStringLiteral("Ist-Stunden"));
        QCOMPARE(textOf(&card, "timerMonitorStatus"), QStringLiteral("Minus-Stunden"));
        QCOMPARE(textOf(&card, "timerMonitorDifference"), QStringLiteral("-5:00 Stunden"));
        QCOMPARE(card.footer(), footer);
        // The footer was created without a parent, so this proves the card has adopted it and will
        // delete it as its child.
        QVERIFY(card.isAncestorOf(footer));
        QVERIFY(card.findChild<QFrame*>("timerMonitorRule"));

        // New figures land in the same widgets.
        const int widgets = int(card.findChildren<QWidget*>().size());
        // Moving from 3 h to 9 h flips the sign of the balance. An unchanged count of descendants
        // shows that the update adds no further widgets.
        card.setDurations(9h, 8h);
        QCOMPARE(int(card.findChildren<QWidget*>().size()), widgets);
        QCOMPARE(textOf(&card, "timerMonitorStatus"), QStringLiteral("Plus-Stunden"));
        QCOMPARE(ring(&card, "work-progress-ring")->value(), 1.0);

        // Without a footer the separating rule must be absent too, and footer() returns null.
        TimerMonitorCard bare(3h, 8h, "Woche");
        QVERIFY(!bare.findChild<QFrame*>("timerMonitorRule"));
        QVERIFY(!bare.footer());
    }

    // With 2 of 8 h the outer ring is a quarter full and the inner one three quarters, so both
    // colours have an arc to be found.
    void ringsAreDrawn() {
        UiTestContext ui;
        TimerMonitorCard card(2h, 8h, "Arbeitszeit");
        card.resize(card.sizeHint());
        card.show();
        const QImage shot = card.grab().toImage();
        keepScreenshot(shot, "timer_monitor_card.png");
        // Positions are taken after the grab, when the layout is settled, and mapped to card
        // coordinates because the image covers the whole card.
        MonitorRing* progress = ring(&card, "work-progress-ring");
        MonitorRing* balance = ring(&card, "balance-progress-ring");
        // The first quarter of the outer ring (upper right) in the primary
        // colour, the inner ring's missing three quarters in the error colour.
        const QPoint outerTopRight = progress->mapTo(&card, QPoint(progress->width() * 3 / 4, 12));
        // Searching a 16 by 16 box tolerates the stroke's exact position and its smoothed edges.
        // For a ring 200 wide the box starts at x = 142, y = 4.
        QVERIFY(hasColorIn(shot, QRect(outerTopRight - QPoint(8, 8), QSize(16, 16)),
                           toQColor(BuildContextX::colors(&card).primary)));
        // The sample sits on the left edge at half height; its box covers x from -2 to 9 within
        // the ring.
        const QPoint innerLeft = balance->mapTo(&card, QPoint(4, balance->height() / 2));
        QVERIFY(hasColorIn(shot, QRect(innerLeft - QPoint(6, 6), QSize(12, 12)),
                           toQColor(BuildContextX::colors(&card).error)));
    }
};

ORV_TEST_MAIN(TestTimerMonitorCard)

} // namespace tst_timer_monitor_card

#include "tst_timer_monitor_card.moc"
