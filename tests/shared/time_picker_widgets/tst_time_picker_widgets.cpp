/*
 * Exercises a wheel-style time picker, the dialog around it and a form field that opens a time
 * dialog, using simulated mouse input. Tests send presses, drags, wheel events and clicks, then
 * compare three views of the result: the controller's index and time, the text each wheel reports,
 * and the pixels it paints. `ShownPicker` hosts a bare picker and collects confirmed times in
 * `selected`, while the dialog and field tests collect them through callbacks of their own. The
 * index is checked right after the input, but wheel text is read only after the wheel has settled.
 * The image helpers turn a grab into a darkness or a height that can be compared.
 */
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimeEdit>
#include <QToolButton>
#include <QtTest>

#include "core/components/widgets/app_text_field.h"
#include "core/theme/theme_controller.h"
#include "core/theme/ui/theme_qt.h"
#include "core/widgets/elided_label.h"
#include "shared/controls/time_picker/widgets/super_time_picker.h"
#include "shared/controls/time_picker/widgets/time_field_trigger.h"
#include "shared/dialogs/widgets/app_dialog.h"
#include "support/open_dialogs.h"
#include "support/test_main.h"
#include "support/ui_test_context.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_time_picker_widgets {

using orv::test::openDialog;

namespace {

using Wheel = SuperTimeWheel;

// A picker shown on its own, as in its dialog.
struct ShownPicker {
    // Has no parent widget, so the struct owns the picker and destroys it at the end of the test.
    std::unique_ptr<SuperTimePicker> picker;
    QList<QTime> selected;

    // The callback captures `this`, so the struct has to stay where it was built: after a move, a
    // confirmed time would go to the old object's list. The tests construct it in place as a
    // local.
    ShownPicker(QTime initial, int interval) {
        picker = std::make_unique<SuperTimePicker>(SuperTimePicker::Params{
            interval, initial, [this](QTime t) { selected << t; }, QStringLiteral("Beginn")});
        picker->resize(picker->sizeHint());
        picker->show();
    }
    SuperTimeWheelView* wheel(Wheel w) const { return picker->wheel(w); }
    QTime time() const { return picker->controller()->state().selectedTime; }
};

// Offsets count from the middle entry: -1 is the one above it, 0 the middle one, 1 the one below.
QStringList around(const SuperTimeWheelView* wheel) {
    return {wheel->textAt(-1), wheel->textAt(0), wheel->textAt(1)};
}

// The darkest pixel of an area: the full strokes of the text drawn there.
int darkest(const QImage& image, QRect area) {
    // Starts at white, so an area that lies wholly outside the image yields 255 and fails every
    // "darker than" check. Areas are in image pixels; the widget coordinates passed by the tests
    // match them at a device pixel ratio of 1.
    int min = 255;
    area = area.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            min = std::min(min, qGray(image.pixel(x, y)));
    }
    return min;
}

// The height of what is drawn darker than the background in an area: the
// digits' height for a row of the wheel.
int inkHeight(const QImage& image, QRect area) {
    // The top left pixel is taken as the background, so nothing may be drawn in that corner.
    const int background = qGray(image.pixel(0, 0));
    area = area.intersected(image.rect());
    int top = -1;
    int bottom = -1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // Being 60 grey levels darker than the background counts as ink; fainter antialiased
            // edges do not add to the height. One such pixel is enough for a row, hence the
            // `break`.
            if (qGray(image.pixel(x, y)) < background - 60) {
                if (top < 0)
                    top = y;
                bottom = y;
                break;
            }
        }
    }
    // Both ends count: ink from row 40 to row 60 is 21 high. An area without ink leaves `top` at
    // -1 and gives 0.
    return top < 0 ? 0 : bottom - top + 1;
}

// `angleY` is in eighths of a degree, 120 for one notch of a common mouse wheel. The pixel delta
// stays empty, so the receiver has to work from the angle. The event is placed at the centre of
// the target.
QWheelEvent wheelEvent(QWidget* target, int angleY) {
    const QPointF pos(target->width() / 2.0, target->height() / 2.0);
    return QWheelEvent(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, angleY), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
}

} // namespace

class TestTimePickerWidgets : public QObject {
    Q_OBJECT

    std::unique_ptr<UiTestContext> m_ui;

private slots:
    // QtTest calls this before each data row, and `cleanup` after it. Widgets that are locals of a
    // test are gone by then, so they never outlive the context.
    void init() { m_ui = std::make_unique<UiTestContext>(); }
    void cleanup() { m_ui.reset(); }

    void wheelsShowTheNeighbours_data() {
        QTest::addColumn<QTime>("initial");
        QTest::addColumn<int>("interval");
        QTest::addColumn<QStringList>("hours");
        QTest::addColumn<QStringList>("minutes");
        // Both wheels wrap: 00 follows 23, and minute 00 follows 45.
        QTest::newRow("23:45 by 15") << QTime(23, 45) << 15 << QStringList{"22", "23", "00"}
                                     << QStringList{"30", "45", "00"};
        // 07 is no multiple of 15, yet it is kept as an entry of its own between 00 and 15.
        QTest::newRow("08:07 by 15") << QTime(8, 7) << 15 << QStringList{"07", "08", "09"}
                                     << QStringList{"00", "07", "15"};
        // The expected neighbours of 30 are 29 and 31 rather than 23 and 37, so an interval of 7
        // is shown minute by minute.
        QTest::newRow("interval 7 steps by 1")
            << QTime(0, 30) << 7 << QStringList{"23", "00", "01"} << QStringList{"29", "30", "31"};
    }
    void wheelsShowTheNeighbours() {
        QFETCH(QTime, initial);
        QFETCH(int, interval);
        QFETCH(QStringList, hours);
        QFETCH(QStringList, minutes);
        ShownPicker p(initial, interval);
        QVERIFY(QTest::qWaitForWindowExposed(p.picker.get()));
        QCOMPARE(around(p.wheel(Wheel::hours)), hours);
        QCOMPARE(around(p.wheel(Wheel::minutes)), minutes);

        // The middle entries are drawn selected: darker and bold, the others grey.
        const QImage image = p.wheel(Wheel::minutes)->grab().toImage();
        const QList<SuperTimeWheelView::Row> rows = p.wheel(Wheel::minutes)->visibleRows();
        const int current = p.picker->controller()->currentIndex(Wheel::minutes);
        int middleDark = 255;
        int othersDark = 255;
        for (const SuperTimeWheelView::Row& row : rows) {
            // The reference picks which minimum this row updates. `othersDark` thus ends as the
            // darkest of all unselected rows, and a single neighbour drawn too dark fails the
            // check below.
            int& dark = row.index == current ? middleDark : othersDark;
            dark = std::min(dark, darkest(image, row.rect.toAlignedRect()));
            QCOMPARE(row.selected, row.text == minutes.at(1));
        }
        // Lower means darker; the selected entry must win by more than 30 grey levels.
        QVERIFY2(middleDark + 30 < othersDark,
                 qPrintable(QStringLiteral("%1 %2").arg(middleDark).arg(othersDark)));

        // Digits are 0.71 of the font size high: 21 pixels at 30 for the
        // selected entry, 17 at 24 for its neighbours before the wheel's
        // curve shrinks them.
        for (const SuperTimeWheelView::Row& row : rows) {
            const int offset = row.index - current;
            // Measures just the selected entry and its direct neighbours; rows further out are
            // skipped.
            if (std::abs(offset) > 1)
                continue;
            // The wheel's curve squeezes a row vertically by `scale.y()`. Dividing by it gives
            // back the height at full size, so both neighbours can be held to one expected value.
            const double height = inkHeight(image, row.rect.toAlignedRect()) / row.scale.y();
            // This gives 21.3 and 17.1. Ink is counted in whole pixels, so the check allows a
            // difference of one.
            const double expected = offset == 0 ? 30 * 0.711 : 24 * 0.711;
            QVERIFY2(std::abs(height - expected) <= 1.0,
                     qPrintable(QStringLiteral("offset %1: %2").arg(offset).arg(height)));
        }
    }

    void dragMovesByWholeEntries_data() {
        QTest::addColumn<QList<int>>("moves"); // vertical steps of one gesture, screen coordinates
        QTest::addColumn<int>("entries");
        QTest::addColumn<QString>("hour");
        // The rows fix one entry at 50 pixels of drag, and upward drags move to later entries. 49
        // is one short, 120 gives two entries with 20 left over, and 30 more completes the third.
        // Dragging 100 down goes back two, from 23 to 21.
        QTest::newRow("49 up moves nothing") << QList<int>{-49} << 0 << "23";
        QTest::newRow("49 up, then 1 more") << QList<int>{-49, -1} << 1 << "00";
        QTest::newRow("120 up in one move") << QList<int>{-120} << 2 << "01";
        QTest::newRow("120 up keeps 20 for the next move") << QList<int>{-120, -30} << 3 << "02";
        QTest::newRow("100 down") << QList<int>{100} << -2 << "21";
    }
    void dragMovesByWholeEntries() {
        QFETCH(QList<int>, moves);
        QFETCH(int, entries);
        QFETCH(QString, hour);
        ShownPicker p(QTime(23, 45), 15);
        QVERIFY(QTest::qWaitForWindowExposed(p.picker.get()));
        SuperTimeWheelView* wheel = p.wheel(Wheel::hours);
        // Entries are compared relative to the start, because the index counts positions in the
        // wheel's long list and is not the hour itself.
        const int start = p.picker->controller()->currentIndex(Wheel::hours);

        QPoint pos(40, 100);
        QTest::mousePress(wheel, Qt::LeftButton, {}, pos);
        for (int dy : moves) {
            // Mouse positions are absolute, so each step is added to the last one. `pos` ends at
            // the release point, where the second gesture below begins.
            pos.ry() += dy;
            QTest::mouseMove(wheel, pos);
        }
        QTest::mouseRelease(wheel, Qt::LeftButton, {}, pos);
        // Checked before the wheel settles: the controller's index follows the drag at once, and
        // only the drawn wheel lags behind.
        QCOMPARE(p.picker->controller()->currentIndex(Wheel::hours) - start, entries);
        QTRY_VERIFY(wheel->isSettled());
        QCOMPARE(wheel->textAt(0), hour);
        QCOMPARE(p.time(), QTime(hour.toInt(), 45));
        // A new gesture starts from nothing: 30 more is not enough.
        QTest::mousePress(wheel, Qt::LeftButton, {}, pos);
        // In the first data row 49 pixels were left unused. Carried over, they would make 79 with
        // these 30 and move an entry.
        QTest::mouseMove(wheel, pos - QPoint(0, 30));
        QTest::mouseRelease(wheel, Qt::LeftButton, {}, pos - QPoint(0, 30));
        QCOMPARE(p.picker->controller()->currentIndex(Wheel::hours) - start, entries);
        // Dragging changes the controller's time, but the callback stays silent until the pick is
        // confirmed.
        QVERIFY(p.selected.isEmpty());
    }

    void mouseWheelStepsOnce() {
        ShownPicker p(QTime(8, 7), 15);
        QVERIFY(QTest::qWaitForWindowExposed(p.picker.get()));
        SuperTimeWheelView* wheel = p.wheel(Wheel::minutes);
        // One event moves one entry however large its angle: 07 goes to 15, where three steps
        // would end at 45.
        QWheelEvent down = wheelEvent(wheel, -360); // three notches towards the user: scroll down
        QApplication::sendEvent(wheel, &down);
        QTRY_VERIFY(wheel->isSettled());
        QCOMPARE(wheel->textAt(0), QStringLiteral("15"));
        QWheelEvent up = wheelEvent(wheel, 120);
        QApplication::sendEvent(wheel, &up);
        // The second send takes the wheel from 07 to 00, after the first took it from 15 to 07.
        // The hour stays at 8 throughout.
        QApplication::sendEvent(wheel, &up);
        QTRY_VERIFY(wheel->isSettled());
        // 07 is not aligned to 15: once left, the wheel shows the aligned minutes.
        QCOMPARE(around(wheel), (QStringList{"45", "00", "07"}));
        QCOMPARE(p.time(), QTime(8, 0));
    }

    void arrowsReachTheLastEntry() {
        ShownPicker p(QTime(23, 45), 15);
        QVERIFY(QTest::qWaitForWindowExposed(p.picker.get()));
        // Whether the arrows are shown depends on the width of the screen, not of the picker, so
        // resizing the picker could not bring them up.
        if (!SuperTimePickerController::showsArrowButtons(p.picker->screen()->size().width()))
            QSKIP("the test screen is narrower than 800");
        QAbstractButton* down = p.picker->arrowButton(Wheel::hours, false);
        QAbstractButton* up = p.picker->arrowButton(Wheel::hours, true);
        QVERIFY(down->isVisible() && up->isVisible());
        // The wheel starts 200 entries before its end, so the last five clicks hit the end and
        // must change nothing.
        for (int i = 0; i < 205; ++i)
            QTest::mouseClick(down, Qt::LeftButton);
        SuperTimeWheelView* wheel = p.wheel(Wheel::hours);
        // Read without waiting for the animation: clicks that arrive while the wheel still moves
        // must all be counted.
        QCOMPARE(p.picker->controller()->currentIndex(Wheel::hours), 400);
        QTRY_VERIFY(wheel->isSettled());
        // 23 + 200 = 223, and 223 modulo 24 is 7.
        QCOMPARE(wheel->textAt(0), QStringLiteral("07")); // 23 + 200 hours
        QCOMPARE(wheel->textAt(1), QString());            // nothing below the last entry
        QCOMPARE(wheel->textAt(-1), QStringLiteral("06"));
        QTest::mouseClick(up, Qt::LeftButton);
        QCOMPARE(p.picker->controller()->currentIndex(Wheel::hours), 399);
        // Confirming reports the time the wheels show.
        QTest::mouseClick(p.picker->confirmButton(), Qt::LeftButton);
        QCOMPARE(p.selected, QList<QTime>{QTime(6, 45)});
    }

    void customTimePickerDialog_data() {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("click outside") << false;
    }
    void customTimePickerDialog() {
        QFETCH(bool, confirm);
        QWidget window;
        window.resize(1000, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QList<QTime> selected;
        int closed = 0;
        showCustomTimePicker(
            &window, QStringLiteral("Ende"), 15, QTime(23, 45), [&](QTime t) { selected << t; },
            [&] { ++closed; });
        AppDialog* dialog = openDialog(&window);
        QVERIFY(dialog);
        QVERIFY(dialog->panel()->width() <= 300 && dialog->panel()->height() <= 400);
        auto* picker = dialog->findChild<SuperTimePicker*>();
        QVERIFY(picker && picker->isVisible());
        QCOMPARE(picker->titleLabel()->text(), QStringLiteral("Ende"));
        // Moves the minutes from 45 on to 00. The hour does not carry, so the confirmed time below
        // is 23:00 and not 00:00.
        QTest::mouseClick(picker->arrowButton(Wheel::minutes, false), Qt::LeftButton);
        QVERIFY(selected.isEmpty()); // nothing before confirmation
        if (confirm)
            QTest::mouseClick(picker->confirmButton(), Qt::LeftButton);
        else
            QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(selected, confirm ? QList<QTime>{QTime(23, 0)} : QList<QTime>{});
        // The close callback runs exactly once whichever way the dialog ends, while the time
        // callback runs for a confirmation only.
        QCOMPARE(closed, 1);
        // Polls, because the dialog object may go away only once events have been processed.
        QTRY_VERIFY(!window.findChild<AppDialog*>());
    }

    void timeField() {
        QWidget window;
        window.resize(600, 500);
        QList<QTime> changes;
        auto* field = new TimeFieldTrigger(
            {QStringLiteral("Ende"), QTime(9, 5), [&](QTime t) { changes << t; }, std::nullopt}, &window);
        field->setGeometry(20, 20, 240, field->sizeHint().height());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QLineEdit* edit = field->field()->lineEdit();
        QCOMPARE(edit->text(), QStringLiteral("09:05"));
        QVERIFY(edit->isReadOnly());
        QCOMPARE(field->pickAction()->toolTip(), QStringLiteral("Uhrzeit wählen"));
        {
            // The label floats over the border, the clock sits at the field's end.
            const QImage image = field->grab().toImage();
            // Images are written only when this variable names a directory; a normal run leaves no
            // files behind.
            if (const QByteArray dir = qgetenv("ORV_SCREENSHOT_DIR"); !dir.isEmpty())
                image.save(QString::fromLocal8Bit(dir) + "/time-field.png");
            QVERIFY(field->field()->isLabelFloating());
            // A strip 36 wide that ends 4 pixels before the right edge. For the field's width of
            // 240 it covers x from 200 to 235.
            const QRect end(field->width() - 40, edit->y(), 36, edit->height());
            QVERIFY(darkest(image, end) < 160);
            // Inset by 8 pixels so that the edges of the edit stay out of the sample and the
            // time's digits have to supply the dark pixels.
            QVERIFY(darkest(image, QRect(edit->x() + 8, edit->y() + 8, 50, edit->height() - 16)) < 80);
        }

        // A click on the field opens the picker at the field's time; OK reports the pick.
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(20, edit->height() / 2));
        AppDialog* dialog = openDialog(&window);
        QVERIFY(dialog);
        auto* timeEdit = dialog->findChild<QTimeEdit*>();
        QVERIFY(timeEdit);
        QCOMPARE(timeEdit->time(), QTime(9, 5));
        QVERIFY(timeEdit->hasFocus());
        QCOMPARE(dialog->titleLabel()->text(), QStringLiteral("Uhrzeit wählen"));
        if (const QByteArray dir = qgetenv("ORV_SCREENSHOT_DIR"); !dir.isEmpty())
            window.grab().save(QString::fromLocal8Bit(dir) + "/time-field-picker.png");
        timeEdit->setTime(QTime(17, 30));
        QPushButton* ok = nullptr;
        QPushButton* cancel = nullptr;
        for (QAbstractButton* b : dialog->actions())
            (b->text() == "OK" ? ok : cancel) = qobject_cast<QPushButton*>(b);
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(changes, QList<QTime>{QTime(17, 30)});
        // The field is controlled: it shows the new time once the owner passes it.
        QCOMPARE(edit->text(), QStringLiteral("09:05"));
        field->setTime(QTime(17, 30));
        QCOMPARE(edit->text(), QStringLiteral("17:30"));
        // The first dialog has to be gone before the next one opens, or the lookup below could
        // find the old one.
        QTRY_VERIFY(!window.findChild<AppDialog*>());

        // The clock button opens it too; cancelling reports nothing.
        field->pickAction()->trigger();
        dialog = openDialog(&window);
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QTimeEdit*>()->time(), QTime(17, 30));
        for (QAbstractButton* b : dialog->actions()) {
            if (b->text() == "Abbrechen")
                QTest::mouseClick(b, Qt::LeftButton);
        }
        QTRY_VERIFY(!window.findChild<AppDialog*>());
        // Still the single change from the first dialog.
        QCOMPARE(changes.size(), 1);
    }

    // The picker dialog as a user sees it.
    void screenshot() {
        QWidget window;
        window.setAutoFillBackground(true);
        window.resize(700, 560);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        showCustomTimePicker(&window, QStringLiteral("Beginn"), 15, QTime(23, 45), [](QTime) {});
        AppDialog* dialog = openDialog(&window);
        QVERIFY(dialog);
        auto* picker = dialog->findChild<SuperTimePicker*>();
        QCOMPARE(dialog->panel()->size(), QSize(300, 400));
        // Grabs the window rather than the dialog, so all areas below must be in window
        // coordinates, which `rectOf` provides.
        const QImage image = window.grab().toImage();
        if (const QByteArray dir = qgetenv("ORV_SCREENSHOT_DIR"); !dir.isEmpty())
            image.save(QString::fromLocal8Bit(dir) + "/time-picker.png");

        const AppThemeData& theme = m_ui->ui.theme();
        const auto rectOf = [&](const QWidget* w) {
            return QRect(w->mapTo(&window, QPoint(0, 0)), w->size());
        };
        // Title in the top bar.
        const QRect title = rectOf(picker->titleLabel());
        QVERIFY(darkest(image, title) < 80);
        // The check button: a primary-container circle.
        const QRect check = rectOf(picker->confirmButton());
        // 16 pixels below the centre, and then 16 to its left, lie within the circle but beside
        // the check mark. The corner of the button's rectangle must show the surface colour
        // instead, which proves the shape is round.
        QCOMPARE(image.pixelColor(check.center() + QPoint(0, 16)),
                 toQColor(theme.colorScheme.primaryContainer));
        QCOMPARE(image.pixelColor(check.center() - QPoint(16, 0)),
                 toQColor(theme.colorScheme.primaryContainer));
        QCOMPARE(image.pixelColor(check.topLeft()), toQColor(theme.colorScheme.surface));
        // Both wheels side by side, 20 apart, with the selected entries in the middle.
        const QRect hours = rectOf(picker->wheel(Wheel::hours));
        const QRect minutes = rectOf(picker->wheel(Wheel::minutes));
        QCOMPARE(hours.size(), QSize(80, 200));
        // `QRect::right()` is left + width - 1, hence the extra 1: a wheel from 0 to 79 and one
        // starting at 100 are 20 apart.
        QCOMPARE(minutes.left() - hours.right() - 1, 20);
        QCOMPARE(hours.top(), minutes.top());
        // Entries are 50 apart, so the 24-pixel band around the centre starts 12 above it and the
        // band of the entry before starts at 12 + 50 = 62.
        const QRect middle(hours.left(), hours.center().y() - 12, 80, 24);
        const QRect above(hours.left(), hours.center().y() - 62, 80, 24);
        QVERIFY(darkest(image, middle) + 30 < darkest(image, above));
        QVERIFY(darkest(image, above) < 200); // the neighbour is drawn too
        // No entry sits under the check button's circle.
        QVERIFY(!check.intersects(minutes));
    }
};

ORV_TEST_MAIN(TestTimePickerWidgets)

} // namespace tst_time_picker_widgets

#include "tst_time_picker_widgets.moc"
