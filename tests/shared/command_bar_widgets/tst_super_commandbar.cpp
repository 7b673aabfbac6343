#include <QtTest>

#include "command_bar_widgets_fixture.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/widgets/window_translucency.h"
#include "shared/controls/calendar/widgets/super_month_calendar.h"
#include "shared/controls/command_bar/widgets/command_bar_date_picker.h"
#include "support/test_main.h"

using namespace orv;
using namespace command_bar_widgets;

// Its own namespace: the tests of an area are compiled together.
namespace tst_super_commandbar {

namespace {

// Opens the overflow menu and reads its entries as the user sees them.
QStringList overflowEntries(OverflowMenuButton* button) {
    if (!button->isVisible())
        return {};
    button->openMenu();
    CommandBarOverflowMenu* menu = button->menu();
    if (!menu)
        return {QStringLiteral("(menu did not open)")};
    QStringList entries;
    for (const SuperCommandbarItem* item : menu->items())
        entries << itemText(item);
    menu->close();
    return entries;
}

QColor pixelAt(const QImage& image, const QWidget* root, const QWidget* w, QPoint local) {
    return image.pixelColor(w->mapTo(root, local));
}

} // namespace

class TestSuperCommandbar : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { m_ui = std::make_unique<LightUi>(); }
    void cleanupTestCase() { m_ui.reset(); }

    void barAtWidth_data();
    void barAtWidth();
    void collapsedLabelComesBackWhenTheBarWidens();
    void overflowEntriesRunTheirCommands();
    void datePickerInTheOverflowMenu();
    void disposedControllerStopsTheBar();
    void disabledDropdownInTheMenuWithAndWithoutCompositing_data();
    void disabledDropdownInTheMenuWithAndWithoutCompositing();

private:
    std::unique_ptr<LightUi> m_ui;
};

void TestSuperCommandbar::barAtWidth_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("bar");
    QTest::addColumn<QStringList>("overflow");
    QTest::addColumn<double>("gap");

    // Room for everything: only the always-overflowing actions are in the
    // menu, and the alerts show their icon because they never show a label.
    QTest::newRow("1000") << 1000
                          << "Neu | [Hinweise] | Hochladen | Bearbeiten | <Liste> | 12 Dokumente | "
                             "14. Mai 2025 | Nur aktive~off"
                          << QStringList{"Löschen", "Einstellungen"} << 6.0;
    // Cramped: the gap shrinks to 2, the edit label collapses to its icon
    // and the lightest groups leave the bar, lightest first.
    QTest::newRow("600") << 600 << "Neu | [Hinweise] | Hochladen | [Bearbeiten] | 14. Mai 2025"
                         << QStringList{"Löschen", "Einstellungen", "12 Dokumente", "Nur aktive~off",
                                        "<Liste>"}
                         << 2.0;
    // Only the never-overflowing actions stay; the menu shows every other
    // label, the collapsed one included.
    QTest::newRow("300") << 300 << "Neu | [Hinweise] | 14. Mai 2025"
                         << QStringList{"Löschen", "Einstellungen", "12 Dokumente", "Nur aktive~off",
                                        "<Liste>", "Bearbeiten",    "Hochladen"}
                         << 2.0;
}

void TestSuperCommandbar::barAtWidth() {
    QFETCH(int, width);
    QFETCH(QString, bar);
    QFETCH(QStringList, overflow);
    QFETCH(double, gap);

    QStringList log;
    BarWindow w(documentActions(&log), width);
    QVERIFY(settle(w));
    QCOMPARE(barText(w.bar), bar);
    QCOMPARE(w.controller.currentGap(), gap);
    QCOMPARE(w.bar->width(), width);

    // Items sit in one row, the drawn gap apart, inside the bar; the
    // overflow button comes last and is never covered.
    const QList<SuperCommandbarItem*> items = w.bar->items();
    const QRect overflowButton = w.bar->overflowButton()->geometry();
    QVERIFY(w.bar->overflowButton()->isVisible());
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QRect r = items[i]->geometry();
        QVERIFY2(w.bar->rect().contains(r), qPrintable(itemText(items[i])));
        QVERIFY2(r.right() < overflowButton.left(), qPrintable(itemText(items[i])));
        if (i > 0 && items[i]->action().alignment == items[i - 1]->action().alignment) {
            const int drawnGap = r.left() - items[i - 1]->geometry().right() - 1;
            QVERIFY2(std::abs(drawnGap - gap) <= 1, qPrintable(QString::number(drawnGap)));
        }
    }

    const QImage image = w.window.grab().toImage();
    saveScreenshot(image, QStringLiteral("command-bar-%1").arg(width));
    const ColorScheme& s = BuildContextX::colors(w.bar);
    // The primary action is filled with the accent colour; the other
    // buttons are flat on the page.
    const SuperCommandbarItem* create = w.bar->item(DocKey::create);
    QCOMPARE(pixelAt(image, &w.window, create->button(), QPoint(4, create->button()->height() / 2)),
             toQColor(s.primary));
    const SuperCommandbarItem* alerts = w.bar->item(DocKey::alerts);
    QCOMPARE(pixelAt(image, &w.window, alerts->button(), QPoint(1, alerts->button()->height() / 2)),
             toQColor(BuildContextX::theme(w.bar).scaffoldBackground));
    // The badge of 100 reads "99+" on the error colour.
    const CommandBarBadge* badge = alerts->button()->badge();
    QVERIFY(badge && badge->isVisible());
    QCOMPARE(badge->text(), QStringLiteral("99+"));
    QCOMPARE(pixelAt(image, &w.window, badge, QPoint(badge->width() / 2, 1)), toQColor(s.error));
    // The date picker narrows before it covers the overflow button.
    const SuperCommandbarItem* date = w.bar->item(DocKey::date);
    QCOMPARE(date->width() < date->sizeHint().width(), width == 300);

    QCOMPARE(overflowEntries(w.bar->overflowButton()), overflow);
    QVERIFY(log.isEmpty());
}

void TestSuperCommandbar::collapsedLabelComesBackWhenTheBarWidens() {
    QStringList log;
    BarWindow w(documentActions(&log), 600);
    QVERIFY(settle(w));
    QCOMPARE(barText(w.bar), QStringLiteral("Neu | [Hinweise] | Hochladen | [Bearbeiten] | 14. Mai 2025"));

    w.window.resize(1000, 120);
    QTRY_COMPARE(barText(w.bar), QStringLiteral("Neu | [Hinweise] | Hochladen | Bearbeiten | <Liste> | "
                                                "12 Dokumente | 14. Mai 2025 | Nur aktive~off"));
    QCOMPARE(overflowEntries(w.bar->overflowButton()), (QStringList{"Löschen", "Einstellungen"}));

    w.window.resize(300, 120);
    QTRY_COMPARE(barText(w.bar), QStringLiteral("Neu | [Hinweise] | 14. Mai 2025"));
}

void TestSuperCommandbar::overflowEntriesRunTheirCommands() {
    QStringList log;
    BarWindow w(documentActions(&log), 600);
    QVERIFY(settle(w));
    OverflowMenuButton* more = w.bar->overflowButton();

    // The menu opens from the "more" button, below it.
    QTest::mouseClick(more->button(), Qt::LeftButton);
    QVERIFY(more->menu());
    QVERIFY(more->menu()->panelGeometry().top() >= more->button()->mapToGlobal(QPoint(0, 0)).y());
    QList<SuperCommandbarItem*> entries = more->menu()->items();
    QCOMPARE(entries.size(), 5);
    const QImage image = more->menu()->grab().toImage();
    saveScreenshot(image, QStringLiteral("overflow-menu"));
    // Every entry shows its label in full.
    for (const SuperCommandbarItem* entry : entries)
        QVERIFY(
            more->menu()->panelGeometry().contains(QRect(entry->mapToGlobal(QPoint(0, 0)), entry->size())));
    // A disabled action is listed but cannot be pressed.
    QCOMPARE(itemText(entries[0]), QStringLiteral("Löschen"));
    QVERIFY(!entries[0]->button()->isEnabled());

    // A switch in the menu flips through the controller and leaves the menu
    // open, showing the new position.
    CompactSwitch* toggle = entries[3]->toggle();
    QVERIFY(toggle && toggle->isEnabled());
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->trackRect().center().toPoint());
    QCOMPARE(log, QStringList{QStringLiteral("activeOnly:1")});
    QVERIFY(w.controller.getActionByKey(DocKey::activeOnly)->toggleValue);
    QVERIFY(more->menu());
    QCOMPARE(itemText(more->menu()->items()[3]), QStringLiteral("Nur aktive~on"));

    // A button entry closes the menu and then runs its command.
    CommandBarButton* settings = more->menu()->items()[1]->button();
    QCOMPARE(settings->text(), QStringLiteral("Einstellungen"));
    QTest::mouseClick(settings, Qt::LeftButton);
    QCOMPARE(log.last(), QStringLiteral("settings"));
    QVERIFY(!more->menu());

    // A dropdown choice in the menu selects through the controller and
    // closes the menu.
    more->openMenu();
    QComboBox* view = more->menu()->items()[4]->dropdown();
    QVERIFY(view && view->isEnabled());
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Down);
    QCOMPARE(log.last(), QStringLiteral("view:2"));
    QCOMPARE(w.controller.getActionByKey(DocKey::view)->dropdownSelectedId, 2);
    QVERIFY(!more->menu());
}

void TestSuperCommandbar::datePickerInTheOverflowMenu() {
    QStringList log;
    QList<SuperCommandbarAction> actions = documentActions(&log);
    actions[8].priority = CommandBarPriority::alwaysOverflow;
    BarWindow w(actions, 600, 400);
    QVERIFY(settle(w));
    w.controller.updateDatePickerSelected(DocKey::date, AppTime::dateTime(2025, 5, 14), QStringLiteral("de"));
    OverflowMenuButton* more = w.bar->overflowButton();
    more->openMenu();
    SuperCommandbarItem* entry = nullptr;
    for (SuperCommandbarItem* item : more->menu()->items()) {
        if (item->action().key == DocKey::date)
            entry = item;
    }
    QVERIFY(entry);

    // The picker opens in the bar's window, kept 8 inside it, below the
    // entry where there is room.
    QTest::mouseClick(entry->button(), Qt::LeftButton);
    QVERIFY(entry->datePicker());
    const QRect panel = entry->datePickerOverlay()->panelGeometry();
    const QRect window(w.window.mapToGlobal(QPoint(0, 0)), w.window.size());
    QVERIFY(window.adjusted(8, 8, -8, -8).contains(panel));
    QCOMPARE(panel.size(), QSize(320, 320));
    QCOMPARE(entry->datePicker()->calendar()->model().selected(), QDate(2025, 5, 14));

    // Choosing a day closes the picker and the menu.
    auto* days = entry->datePicker()->calendar();
    days->setFocus();
    QTest::keyClick(days, Qt::Key_Left);
    QTest::keyClick(days, Qt::Key_Return);
    QCOMPARE(log, QStringList{QStringLiteral("date:2025-05-13T00:00:00+02:00")});
    QCOMPARE(w.controller.getActionByKey(DocKey::date)->label, QStringLiteral("13. Mai 2025"));
    QTRY_VERIFY(!more->menu());
}

void TestSuperCommandbar::disposedControllerStopsTheBar() {
    QStringList log;
    BarWindow w(documentActions(&log), 600);
    QVERIFY(settle(w));
    const QString before = barText(w.bar);
    QVERIFY(w.bar->overflowButton()->isVisible());

    w.controller.dispose();
    // A new width lays nothing out any more.
    w.window.resize(1000, 120);
    QTest::qWait(200);
    QCOMPARE(barText(w.bar), before);
    // The list is still drawn, but the overflow button is gone.
    w.controller.actionsNotifier()->setValue(w.controller.actions());
    QCOMPARE(barText(w.bar), before);
    QVERIFY(!w.bar->overflowButton()->isVisible());
    w.bar->overflowButton()->openMenu();
    QVERIFY(!w.bar->overflowButton()->menu());
}

void TestSuperCommandbar::disabledDropdownInTheMenuWithAndWithoutCompositing_data() {
    QTest::addColumn<bool>("compositing");
    QTest::newRow("compositing") << true;
    QTest::newRow("no compositing") << false;
}

// Without compositing the menu draws no see-through shadow (it would be
// black): a square panel fills its window. Either way the disabled
// dropdown in it is no dark box but a light one like the panel.
void TestSuperCommandbar::disabledDropdownInTheMenuWithAndWithoutCompositing() {
    QFETCH(bool, compositing);
    overrideTopLevelTranslucency(compositing);
    const auto restore = qScopeGuard([] { overrideTopLevelTranslucency(std::nullopt); });
    QStringList log;
    QList<SuperCommandbarAction> actions = documentActions(&log);
    actions[5].isEnabled = false;
    actions[5].priority = CommandBarPriority::alwaysOverflow;
    BarWindow w(actions, 1000);
    QVERIFY(settle(w));
    OverflowMenuButton* more = w.bar->overflowButton();
    more->openMenu();
    CommandBarOverflowMenu* menu = more->menu();
    QVERIFY(menu);
    QComboBox* view = nullptr;
    for (SuperCommandbarItem* item : menu->items())
        view = item->dropdown() ? item->dropdown() : view;
    QVERIFY(view && !view->isEnabled());

    QCOMPARE(menu->testAttribute(Qt::WA_TranslucentBackground), compositing);
    QCOMPARE(menu->panelGeometry() == menu->geometry(), !compositing);
    const QImage image = menu->grab().toImage();
    saveScreenshot(image, compositing ? QStringLiteral("overflow-menu-disabled-dropdown")
                                      : QStringLiteral("overflow-menu-without-compositing"));
    // The window's corner: shadow fading out, or the opaque panel.
    QCOMPARE(image.pixelColor(0, 0).alpha() == 255, !compositing);

    const QRect box(view->mapTo(menu, QPoint(0, 0)), view->size());
    const int panel = qGray(image.pixelColor(box.left() - 4, box.center().y()).rgb());
    int likePanel = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            likePanel += std::abs(qGray(image.pixel(x, y)) - panel) < 40 ? 1 : 0;
    QVERIFY2(likePanel * 2 > box.width() * box.height(),
             qPrintable(QStringLiteral("%1 of %2 pixels").arg(likePanel).arg(box.width() * box.height())));
    menu->close();
}

ORV_TEST_MAIN(TestSuperCommandbar)

} // namespace tst_super_commandbar

#include "tst_super_commandbar.moc"
