#include <QScreen>
#include <QtTest>

#include "command_bar_widgets_fixture.h"
#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "shared/controls/calendar/widgets/super_month_calendar.h"
#include "shared/controls/command_bar/widgets/command_bar_date_picker.h"
#include "shared/controls/command_bar/widgets/command_bar_popup.h"
#include "support/meta_types.h"
#include "support/test_main.h"

using namespace orv;
using namespace command_bar_widgets;

Q_DECLARE_METATYPE(CommandBarButtonKind)

// Its own namespace: the tests of an area are compiled together.
namespace tst_command_bar_items {

namespace {

// One item shown on its own, following its controller like the bar does.
struct ItemWindow {
    Controller controller;
    QWidget window;
    SuperCommandbarItem* item = nullptr;

    explicit ItemWindow(const SuperCommandbarAction& action) {
        controller.setActions({action});
        item = new SuperCommandbarItem(action, &controller, action.isInOverflowMenu, &window);
        QObject::connect(controller.actionsNotifier(), &StateHolder::changed, item,
                         [this] { item->setAction(controller.actions().first()); });
        item->move(10, 10);
        window.resize(320, 80);
        window.show();
    }
};

void hover(QWidget* widget) {
    QTest::mouseMove(widget, widget->rect().center());
}

} // namespace

class TestCommandBarItems : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { m_ui = std::make_unique<LightUi>(); }
    void cleanupTestCase() { m_ui.reset(); }
    void init() { QCursor::setPos(QPoint(5000, 5000)); }

    void iconNames_data();
    void iconNames();
    void buttonForms_data();
    void buttonForms();
    void hiddenActionTakesNoRoom();
    void badge_data();
    void badge();
    void pressRunsTheCommandOnlyWhenEnabled();
    void keyboardFocusSurvivesANewLook();
    void splitMenuOpensAfterHover();
    void pressOnTheMainPartKeepsTheMenuShut();
    void splitMenuClosesWhenThePointerLeaves();
    void splitMenuOpensFromTheKeyboard();
    void disabledSplitButtonNeverOpensItsMenu();
    void splitButtonWithoutCommandStillOpensItsMenu();
    void toggleFlipsThroughTheController();
    void toggleWithoutLabelShowsOnlyTheSwitch();
    void dropdownChoosesThroughTheController();
    void datePickerChoosesADay();
    void datePickerInMonthModeChoosesAMonth();
    void datePickerOpensOnTodayAndClosesOnSecondPress();

private:
    std::unique_ptr<LightUi> m_ui;
};

void TestCommandBarItems::iconNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("drawn");
    QTest::newRow("plain") << "keyboard_control"
                           << "keyboard_control";
    QTest::newRow("outline is a name of its own") << "check_circle_outline"
                                                  << "check_circle_outline";
    QTest::newRow("outlined style falls back") << "note_add_outlined"
                                               << "note_add";
    QTest::newRow("rounded style falls back") << "delete_rounded"
                                              << "delete";
    QTest::newRow("unknown") << "no_such_icon"
                             << "circle";
    QTest::newRow("empty") << ""
                           << "circle";
}

void TestCommandBarItems::iconNames() {
    QFETCH(QString, name);
    QFETCH(QString, drawn);
    QCOMPARE(materialIconLigature(name), drawn);
    // The name becomes one glyph: a few dark pixels in a mostly empty box,
    // not a row of letters across it.
    const QImage image = materialIconPixmap(name, 24, Qt::black).toImage();
    int inked = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            inked += image.pixelColor(x, y).alpha() > 128 ? 1 : 0;
    }
    QVERIFY2(inked > 20 && inked < 24 * 24 * 3 / 4, qPrintable(QString::number(inked)));
}

void TestCommandBarItems::buttonForms_data() {
    QTest::addColumn<CommandBarActionType>("type");
    QTest::addColumn<QString>("flags"); // t label hidden, i icon hidden, o in overflow menu, p primary
    QTest::addColumn<CommandBarButtonKind>("kind");
    QTest::addColumn<QString>("shown"); // itemText
    QTest::addColumn<QString>("icon");  // drawn icon, "" for none

    using T = CommandBarActionType;
    using K = CommandBarButtonKind;
    QTest::newRow("label and icon") << T::button << "" << K::text << "Bearbeiten"
                                    << "edit";
    QTest::newRow("primary") << T::button << "p" << K::filled << "Bearbeiten"
                             << "edit";
    QTest::newRow("label hidden: icon button") << T::button << "t" << K::icon << "[Bearbeiten]"
                                               << "edit";
    QTest::newRow("nothing shown: circle") << T::button << "ti" << K::icon << "[Bearbeiten]"
                                           << "circle";
    QTest::newRow("icon hidden: label only") << T::button << "i" << K::text << "Bearbeiten"
                                             << "";
    QTest::newRow("overflow menu shows the label") << T::button << "to" << K::text << "Bearbeiten"
                                                   << "edit";
    QTest::newRow("split button keeps its box") << T::flyoutButton << "t" << K::text << "[Bearbeiten]"
                                                << "edit";
    QTest::newRow("split button without icon") << T::flyoutButton << "i" << K::text << "Bearbeiten"
                                               << "note_add_outlined";
    QTest::newRow("date picker ignores icon and accent") << T::datePicker << "p" << K::filled << "Bearbeiten"
                                                         << "arrow_drop_down";
}

void TestCommandBarItems::buttonForms() {
    QFETCH(CommandBarActionType, type);
    QFETCH(QString, flags);
    QFETCH(CommandBarButtonKind, kind);
    QFETCH(QString, shown);
    QFETCH(QString, icon);

    SuperCommandbarAction action{.key = DocKey::edit,
                                 .icon = QStringLiteral("edit"),
                                 .label = QStringLiteral("Bearbeiten"),
                                 .onPressed = [] {},
                                 .type = type};
    action.showTextOnCommandbar = !flags.contains(QLatin1Char('t'));
    action.showIconOnCommandbar = !flags.contains(QLatin1Char('i'));
    action.isInOverflowMenu = flags.contains(QLatin1Char('o'));
    action.isPrimary = flags.contains(QLatin1Char('p'));
    ItemWindow w(action);
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));

    CommandBarButton* button = w.item->button();
    QVERIFY(button);
    QCOMPARE(button->kind(), kind);
    QCOMPARE(button->iconName(), icon);
    QCOMPARE(itemText(w.item), shown);
    QVERIFY(button->isEnabled());
    // The label is drawn in full: the button asked for room for it.
    QCOMPARE(button->width(), button->sizeHint().width());
    if (button->labelShown())
        QVERIFY(button->width() > button->fontMetrics().horizontalAdvance(button->text()));
}

void TestCommandBarItems::hiddenActionTakesNoRoom() {
    ItemWindow w(
        {.key = DocKey::edit, .icon = QStringLiteral("edit"), .label = QStringLiteral("Bearbeiten")});
    QVERIFY(w.item->sizeHint().width() > 0);
    w.controller.replaceAction(w.controller.actions().first().copyWith({.isVisible = false}));
    QVERIFY(!w.item->button());
    QCOMPARE(w.item->sizeHint(), QSize(0, 0));
}

void TestCommandBarItems::badge_data() {
    QTest::addColumn<int>("count"); // -1: none
    QTest::addColumn<bool>("iconOnly");
    QTest::addColumn<QString>("text"); // "" no badge
    QTest::newRow("none") << -1 << true << "";
    QTest::newRow("zero") << 0 << true << "";
    QTest::newRow("99") << 99 << true << "99";
    QTest::newRow("100") << 100 << true << "99+";
    QTest::newRow("100 beside a label") << 100 << false << "99+";
    QTest::newRow("2500") << 2500 << true << "99+";
}

void TestCommandBarItems::badge() {
    QFETCH(int, count);
    QFETCH(bool, iconOnly);
    QFETCH(QString, text);

    ItemWindow w({.key = DocKey::alerts,
                  .icon = QStringLiteral("notifications"),
                  .label = QStringLiteral("Hinweise"),
                  .showTextOnCommandbar = !iconOnly,
                  .badgeCount = count < 0 ? std::nullopt : std::optional<int>(count)});
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    const CommandBarBadge* badge = w.item->button()->badge();
    const bool shown = badge && badge->isVisible();
    QCOMPARE(shown, !text.isEmpty());
    if (!shown)
        return;
    QCOMPARE(badge->text(), text);
    // It overflows the top-right corner of the icon, on the error colour.
    const QImage image = w.window.grab().toImage();
    QCOMPARE(image.pixelColor(badge->mapTo(&w.window, QPoint(badge->width() / 2, 1))),
             toQColor(BuildContextX::colors(badge).error));
    QVERIFY(badge->geometry().top() < w.item->button()->height() / 2);
    QVERIFY(badge->width() >= badge->fontMetrics().horizontalAdvance(text));

    // A badge cleared through the controller disappears.
    w.controller.setState(DocKey::alerts, {.badgeCount = std::nullopt});
    QVERIFY(!w.item->button()->badge());
}

void TestCommandBarItems::pressRunsTheCommandOnlyWhenEnabled() {
    QStringList log;
    BarWindow w(documentActions(&log), 1000);
    QVERIFY(settle(w));

    QTest::mouseClick(w.bar->item(DocKey::create)->button(), Qt::LeftButton);
    QCOMPARE(log, QStringList{QStringLiteral("create")});

    // A disabled action's button is disabled and runs nothing.
    w.controller.setActionEnabled(DocKey::create, false);
    CommandBarButton* create = w.bar->item(DocKey::create)->button();
    QVERIFY(!create->isEnabled());
    QTest::mouseClick(create, Qt::LeftButton);
    QCOMPARE(log.size(), 1);

    // An enabled action without a command cannot be pressed either.
    w.controller.setActionEnabled(DocKey::create, true);
    QVERIFY(w.bar->item(DocKey::create)->button()->isEnabled());
    SuperCommandbarAction noCommand = *w.controller.getActionByKey(DocKey::create);
    noCommand.onPressed = {};
    w.controller.replaceAction(noCommand);
    QVERIFY(!w.bar->item(DocKey::create)->button()->isEnabled());

    // A command set later by the screen is the one that runs.
    w.controller.setCallbackOnAction(DocKey::create, [&log] { log << QStringLiteral("create later"); });
    QTest::mouseClick(w.bar->item(DocKey::create)->button(), Qt::LeftButton);
    QCOMPARE(log.last(), QStringLiteral("create later"));
}

void TestCommandBarItems::keyboardFocusSurvivesANewLook() {
    QStringList log;
    BarWindow w(documentActions(&log), 1000);
    QVERIFY(settle(w));
    CommandBarButton* edit = w.bar->item(DocKey::edit)->button();
    edit->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(edit->hasFocus());

    // A badge redraws the button; the keyboard stays on it.
    w.controller.setState(DocKey::edit, {.badgeCount = 3});
    CommandBarButton* redrawn = w.bar->item(DocKey::edit)->button();
    QVERIFY(redrawn != edit);
    QCOMPARE(redrawn->badge()->text(), QStringLiteral("3"));
    QVERIFY(redrawn->hasFocus());
    QTest::keyClick(redrawn, Qt::Key_Space);
    QCOMPARE(log, QStringList{QStringLiteral("edit")});
}

void TestCommandBarItems::splitMenuOpensAfterHover() {
    QStringList log;
    BarWindow w(documentActions(&log), 1000);
    QVERIFY(settle(w));
    SuperCommandbarItem* upload = w.bar->item(DocKey::upload);
    QCOMPARE(upload->splitMenu(), nullptr);

    // The pointer rests on the button: the menu opens by itself (500 ms).
    hover(upload->button());
    QVERIFY(upload->isSplitMenuPending());
    QCOMPARE(upload->splitMenu(), nullptr);
    QTRY_VERIFY(upload->splitMenu());

    // It covers the button from just above its top-left corner, 40 wider.
    CommandBarSplitMenu* menu = upload->splitMenu();
    const QRect panel = menu->panelGeometry();
    const QRect button(upload->button()->mapToGlobal(QPoint(0, 0)), upload->button()->size());
    QCOMPARE(panel.topLeft(), button.topLeft() - QPoint(0, 2));
    QCOMPARE(panel.width(), button.width() + 40);
    QStringList entries;
    for (const CommandBarFlyoutMenuItem* item : menu->items()) {
        entries << item->text();
        QCOMPARE(item->height(), button.height());
    }
    QCOMPARE(entries, (QStringList{"Datei", "Ordner"}));

    const QImage image = menu->grab().toImage();
    saveScreenshot(image, QStringLiteral("split-menu"));
    const QPoint inside = menu->mapFromGlobal(panel.topLeft()) + QPoint(panel.width() / 2, 2);
    QCOMPARE(image.pixelColor(inside), toQColor(BuildContextX::colors(menu).surface));

    // An entry closes the menu and then hands its id to the action; the
    // main command does not run.
    QTest::mouseClick(menu->items()[1], Qt::LeftButton);
    QCOMPARE(log, QStringList{QStringLiteral("upload:2")});
    QTRY_COMPARE(upload->splitMenu(), nullptr);
    // The pointer is back on the button, but the menu stays shut until it
    // has left.
    w.bar->setSplitMenuHoverDelay(std::chrono::milliseconds(30));
    QTest::mouseMove(upload->button(), upload->button()->rect().center() + QPoint(3, 0));
    QTest::qWait(150);
    QCOMPARE(upload->splitMenu(), nullptr);
}

void TestCommandBarItems::pressOnTheMainPartKeepsTheMenuShut() {
    QStringList log;
    BarWindow w(documentActions(&log), 1000);
    QVERIFY(settle(w));
    w.bar->setSplitMenuHoverDelay(std::chrono::milliseconds(30));
    SuperCommandbarItem* upload = w.bar->item(DocKey::upload);

    hover(upload->button());
    QVERIFY(upload->isSplitMenuPending());
    QTest::mousePress(upload->button(), Qt::LeftButton);
    // The press alone cancels the pending menu, before the click completes.
    QVERIFY(!upload->isSplitMenuPending());
    QTest::mouseRelease(upload->button(), Qt::LeftButton);
    QCOMPARE(log, QStringList{QStringLiteral("upload")});
    QTest::qWait(150);
    QCOMPARE(upload->splitMenu(), nullptr);

    // Leaving and coming back rests the pointer anew.
    QTest::mouseMove(&w.window, QPoint(w.window.width() / 2, w.window.height() - 5));
    hover(upload->button());
    QTRY_VERIFY(upload->splitMenu());
}

void TestCommandBarItems::splitMenuClosesWhenThePointerLeaves() {
    QStringList log;
    BarWindow w(documentActions(&log), 1000);
    QVERIFY(settle(w));
    w.bar->setSplitMenuHoverDelay(std::chrono::milliseconds(10));
    SuperCommandbarItem* upload = w.bar->item(DocKey::upload);
    hover(upload->button());
    QTRY_VERIFY(upload->splitMenu());
    CommandBarSplitMenu* menu = upload->splitMenu();

    // Moving within the menu keeps it.
    QTest::mouseMove(menu->items()[0]);
    QVERIFY(upload->splitMenu());
    // Moving off it closes it.
    QTest::mouseMove(&w.window, QPoint(w.window.width() / 2, w.window.height() - 5));
    QTRY_COMPARE(upload->splitMenu(), nullptr);
    QVERIFY(log.isEmpty());
}

void TestCommandBarItems::splitMenuOpensFromTheKeyboard() {
    QStringList log;
    BarWindow w(documentActions(&log), 1000);
    QVERIFY(settle(w));
    SuperCommandbarItem* upload = w.bar->item(DocKey::upload);
    upload->button()->setFocus(Qt::TabFocusReason);

    QTest::keyClick(upload->button(), Qt::Key_Down);
    CommandBarSplitMenu* menu = upload->splitMenu();
    QVERIFY(menu);
    QTRY_VERIFY(menu->items()[0]->hasFocus());
    QTest::keyClick(menu->items()[0], Qt::Key_Down);
    QVERIFY(menu->items()[1]->hasFocus());
    QTest::keyClick(menu->items()[1], Qt::Key_Space);
    QCOMPARE(log, QStringList{QStringLiteral("upload:2")});
    QTRY_COMPARE(upload->splitMenu(), nullptr);

    // Escape closes it without a choice.
    QTest::keyClick(upload->button(), Qt::Key_Down);
    QVERIFY(upload->splitMenu());
    QTest::keyClick(upload->splitMenu()->items()[0], Qt::Key_Escape);
    QTRY_COMPARE(upload->splitMenu(), nullptr);
    QCOMPARE(log.size(), 1);
}

void TestCommandBarItems::disabledSplitButtonNeverOpensItsMenu() {
    QStringList log;
    BarWindow w(documentActions(&log), 1000);
    QVERIFY(settle(w));
    w.bar->setSplitMenuHoverDelay(std::chrono::milliseconds(10));
    w.controller.setActionEnabled(DocKey::upload, false);
    SuperCommandbarItem* upload = w.bar->item(DocKey::upload);
    QVERIFY(!upload->button()->isEnabled());

    hover(upload->button());
    QVERIFY(!upload->isSplitMenuPending());
    QTest::qWait(100);
    QCOMPARE(upload->splitMenu(), nullptr);
}

void TestCommandBarItems::splitButtonWithoutCommandStillOpensItsMenu() {
    QStringList log;
    QList<SuperCommandbarAction> actions = documentActions(&log);
    actions[1].onPressed = {};
    BarWindow w(actions, 1000);
    QVERIFY(settle(w));
    w.bar->setSplitMenuHoverDelay(std::chrono::milliseconds(10));
    SuperCommandbarItem* upload = w.bar->item(DocKey::upload);
    QVERIFY(!upload->button()->isEnabled());

    hover(upload->button());
    QTRY_VERIFY(upload->splitMenu());
    QTest::mouseClick(upload->splitMenu()->items()[0], Qt::LeftButton);
    QCOMPARE(log, QStringList{QStringLiteral("upload:1")});
}

void TestCommandBarItems::toggleFlipsThroughTheController() {
    QStringList log;
    BarWindow w(documentActions(&log), 1000);
    QVERIFY(settle(w));
    CompactSwitch* toggle = w.bar->item(DocKey::activeOnly)->toggle();
    QCOMPARE(itemText(w.bar->item(DocKey::activeOnly)), QStringLiteral("Nur aktive~off"));

    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->trackRect().center().toPoint());
    QCOMPARE(log, QStringList{QStringLiteral("activeOnly:1")});
    QVERIFY(w.controller.getActionByKey(DocKey::activeOnly)->toggleValue);
    QCOMPARE(itemText(w.bar->item(DocKey::activeOnly)), QStringLiteral("Nur aktive~on"));

    // Disabled: the switch cannot be turned.
    w.controller.setActionEnabled(DocKey::activeOnly, false);
    toggle = w.bar->item(DocKey::activeOnly)->toggle();
    QVERIFY(!toggle->isEnabled());
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->trackRect().center().toPoint());
    QCOMPARE(log.size(), 1);
    QVERIFY(w.controller.getActionByKey(DocKey::activeOnly)->toggleValue);
}

void TestCommandBarItems::toggleWithoutLabelShowsOnlyTheSwitch() {
    SuperCommandbarAction action{.key = DocKey::activeOnly,
                                 .icon = QStringLiteral("circle"),
                                 .type = CommandBarActionType::toggleSwitch,
                                 .toggleValue = true};
    ItemWindow bar(action);
    QCOMPARE(itemText(bar.item), QStringLiteral("~on"));
    QCOMPARE(bar.item->label(), nullptr);
    QCOMPARE(bar.item->toggle()->scale(), 0.88);

    // In the overflow menu the (empty) label keeps its place beside it.
    action.isInOverflowMenu = true;
    ItemWindow menu(action);
    QVERIFY(menu.item->label());
    QCOMPARE(itemText(menu.item), QStringLiteral("~on"));
}

void TestCommandBarItems::dropdownChoosesThroughTheController() {
    QStringList log;
    BarWindow w(documentActions(&log), 1000);
    QVERIFY(settle(w));
    QComboBox* view = w.bar->item(DocKey::view)->dropdown();
    QCOMPARE(view->count(), 2);
    QCOMPARE(view->currentText(), QStringLiteral("Liste"));
    QVERIFY(!view->itemIcon(0).isNull());

    view->setFocus();
    QTest::keyClick(view, Qt::Key_Down);
    QCOMPARE(w.controller.getActionByKey(DocKey::view)->dropdownSelectedId, 2);
    QCOMPARE(log, QStringList{QStringLiteral("view:2")});
    QCOMPARE(itemText(w.bar->item(DocKey::view)), QStringLiteral("<Kacheln>"));

    // New entries without the selected one select the first; no entries
    // disable the dropdown.
    w.controller.updateDropdownItems(DocKey::view, {{7, QStringLiteral("Karte"), {}}});
    QCOMPARE(itemText(w.bar->item(DocKey::view)), QStringLiteral("<Karte>"));
    w.controller.updateDropdownItems(DocKey::view, {});
    QVERIFY(!w.bar->item(DocKey::view)->dropdown()->isEnabled());
}

void TestCommandBarItems::datePickerChoosesADay() {
    QStringList log;
    BarWindow w(documentActions(&log), 1000);
    QVERIFY(settle(w));
    w.controller.updateDatePickerSelected(DocKey::date, AppTime::dateTime(2025, 5, 14), QStringLiteral("de"));
    SuperCommandbarItem* date = w.bar->item(DocKey::date);
    QCOMPARE(date->button()->text(), QStringLiteral("14. Mai 2025"));

    QTest::mouseClick(date->button(), Qt::LeftButton);
    CommandBarDatePicker* picker = date->datePicker();
    QVERIFY(picker);
    QVERIFY(!picker->isMonthMode());
    QCOMPARE(picker->calendar()->model().selected(), QDate(2025, 5, 14));
    QCOMPARE(picker->calendar()->model().shownMonth(), 5);
    // Directly below the button, moved left only as far as keeps it on the
    // screen.
    const QRect panel = date->datePickerOverlay()->panelGeometry();
    const QPoint below = date->button()->mapToGlobal(QPoint(0, date->button()->height()));
    const QRect screen = date->button()->screen()->availableGeometry();
    QCOMPARE(panel.top(), below.y());
    QCOMPARE(panel.left(), std::min(below.x(), screen.right() + 1 - panel.width()));
    QVERIFY(panel.width() <= 320 && panel.height() <= 320);

    // Choosing the next day hands midnight in the application zone to the
    // action, writes the label and closes the picker.
    auto* days = picker->calendar();
    days->setFocus();
    QTest::keyClick(days, Qt::Key_Right);
    QTest::keyClick(days, Qt::Key_Return);
    QCOMPARE(log, QStringList{QStringLiteral("date:2025-05-15T00:00:00+02:00")});
    QCOMPARE(w.controller.getDatePickerSelected(DocKey::date), AppTime::dateTime(2025, 5, 15));
    QCOMPARE(w.bar->item(DocKey::date)->button()->text(), QStringLiteral("15. Mai 2025"));
    QTRY_COMPARE(w.bar->item(DocKey::date)->datePickerOverlay(), nullptr);
}

void TestCommandBarItems::datePickerInMonthModeChoosesAMonth() {
    QStringList log;
    BarWindow w(documentActions(&log), 1000);
    QVERIFY(settle(w));
    w.controller.setMonthPickerMode(true);
    w.controller.updateDatePickerSelected(DocKey::date, AppTime::dateTime(2024, 11, 3), QStringLiteral("de"));
    QCOMPARE(w.bar->item(DocKey::date)->button()->text(), QStringLiteral("November 2024"));

    QTest::mouseClick(w.bar->item(DocKey::date)->button(), Qt::LeftButton);
    CommandBarDatePicker* picker = w.bar->item(DocKey::date)->datePicker();
    QVERIFY(picker && picker->isMonthMode());
    QCOMPARE(picker->calendar()->model().mode(), MonthCalendarMode::months);
    QCOMPARE(picker->calendar()->model().shownYear(), 2024);
    // The chosen month is marked.
    QCOMPARE(picker->calendar()->model().selected(), QDate(2024, 11, 1));

    const QImage image = w.bar->item(DocKey::date)->datePickerOverlay()->grab().toImage();
    saveScreenshot(image, QStringLiteral("month-picker"));

    QTest::mouseClick(picker->calendar(), Qt::LeftButton, {}, picker->calendar()->monthRect(6).center());
    QCOMPARE(log, QStringList{QStringLiteral("date:2024-06-01T00:00:00+02:00")});
    QCOMPARE(w.bar->item(DocKey::date)->button()->text(), QStringLiteral("Juni 2024"));
    QTRY_COMPARE(w.bar->item(DocKey::date)->datePickerOverlay(), nullptr);
}

void TestCommandBarItems::datePickerOpensOnTodayAndClosesOnSecondPress() {
    QStringList log;
    BarWindow w(documentActions(&log), 1000);
    QVERIFY(settle(w));
    SuperCommandbarItem* date = w.bar->item(DocKey::date);
    QTest::mouseClick(date->button(), Qt::LeftButton);
    QVERIFY(date->datePicker());
    QCOMPARE(date->datePicker()->calendar()->model().selected(), AppTime::now().date());

    const QImage image = date->datePickerOverlay()->grab().toImage();
    saveScreenshot(image, QStringLiteral("date-picker"));

    // The second press on the button closes it; nothing was chosen.
    QTest::mouseClick(date->button(), Qt::LeftButton);
    QTRY_COMPARE(date->datePickerOverlay(), nullptr);
    QVERIFY(log.isEmpty());

    // A disabled date picker does not open.
    w.controller.setActionEnabled(DocKey::date, false);
    QVERIFY(!w.bar->item(DocKey::date)->button()->isEnabled());
}

ORV_TEST_MAIN(TestCommandBarItems)

} // namespace tst_command_bar_items

#include "tst_command_bar_items.moc"
