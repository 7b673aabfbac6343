/*
 * Checks the rules that decide what a command bar shows and does: badge text, button form, split
 * into sections, wrapping of an action for the overflow menu, placement of the date picker, and
 * date labels. Most tests come in pairs: Qt Test runs the _data() slot first and then the slot of
 * the same name once per row, where QFETCH reads the columns by name. The other tests build their
 * input in place. No widget is created; each rule is called as a free function and its returned
 * value compared.
 */
#include <QtTest>

#include "command_bar_fixture.h"
#include "shared/controls/command_bar/command_bar_date_label.h"
#include "shared/controls/command_bar/command_bar_item_rules.h"
#include "support/meta_types.h"
#include "support/test_main.h"

using namespace orv;
using namespace command_bar_fixture;

// Test columns hold their values in QVariant, which needs these enums known to the meta-type
// system. The macro specializes a global template, so it has to stay outside the test namespace.
Q_DECLARE_METATYPE(CommandBarButtonForm)
Q_DECLARE_METATYPE(CalendarViewKind)

// Its own namespace: the tests of an area are compiled together.
namespace tst_command_bar_item_rules {

class TestCommandBarItemRules : public QObject {
    Q_OBJECT

private slots:
    void badgeText_data();
    void badgeText();
    void appearance_data();
    void appearance();
    void sectionsKeepPublishedOrder();
    void overflowEntryClosesTheMenu();
    void datePickerOverlayRect_data();
    void datePickerOverlayRect();
    void dateLabel_data();
    void dateLabel();
    void defaultLocaleName();
};

void TestCommandBarItemRules::badgeText_data() {
    QTest::addColumn<int>("count"); // -1 none
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << -1 << QString();
    QTest::newRow("zero") << 0 << QString();
    QTest::newRow("one") << 1 << QStringLiteral("1");
    // This row and the next pin the boundary: 99 is the last count written out, and 100 already
    // becomes "99+".
    QTest::newRow("99") << 99 << QStringLiteral("99");
    QTest::newRow("100") << 100 << QStringLiteral("99+");
    QTest::newRow("2500") << 2500 << QStringLiteral("99+");
}

void TestCommandBarItemRules::badgeText() {
    QFETCH(int, count);
    QFETCH(QString, text);
    // A negative count stands for an absent badge, so the "none" row passes std::nullopt while
    // "zero" passes an optional that holds 0. Both expect empty text. The explicit
    // std::optional<int> gives the two branches of the conditional a common type.
    QCOMPARE(commandBarBadgeText(count < 0 ? std::nullopt : std::optional<int>(count)), text);
}

// Every row starts from the icon "add", set in appearance(), so any other expected icon is one the
// rule put in its place. An empty expected icon means that none is left to draw.
void TestCommandBarItemRules::appearance_data() {
    QTest::addColumn<CommandBarActionType>("type");
    QTest::addColumn<QString>(
        "flags"); // t text hidden, i icon hidden, o in overflow, d disabled, p has command
    QTest::addColumn<QString>("label");
    QTest::addColumn<CommandBarButtonForm>("form");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<bool>("labelShown");
    QTest::addColumn<bool>("mayPress");

    using T = CommandBarActionType;
    using F = CommandBarButtonForm;
    QTest::newRow("button with icon and label") << T::button << "p"
                                                << "Neu" << F::iconAndLabel << "add" << true << true;
    QTest::newRow("label hidden: icon button") << T::button << "tp"
                                               << "Neu" << F::iconOnly << "add" << false << true;
    // With label and icon both switched off there would be nothing to draw, so the form falls back
    // to an icon button with "circle". Pressing is ruled out only because the flags lack "p".
    QTest::newRow("label and icon hidden: circle") << T::button << "ti"
                                                   << "Neu" << F::iconOnly << "circle" << false << false;
    QTest::newRow("empty label: icon button") << T::button << "p"
                                              << "" << F::iconOnly << "add" << false << true;
    QTest::newRow("icon hidden: label only") << T::button << "ip"
                                             << "Neu" << F::labelOnly << "" << true << true;
    // "o" wins over "t": inside the menu the label shows although its text is hidden for the bar.
    QTest::newRow("overflow menu forces the label") << T::button << "to"
                                                    << "Neu" << F::iconAndLabel << "add" << true << false;
    QTest::newRow("disabled cannot be pressed") << T::button << "dp"
                                                << "Neu" << F::iconAndLabel << "add" << true << false;
    // Unlike the plain button with a hidden icon above, a split button keeps the iconAndLabel form
    // and gets a substitute icon instead of going label only.
    QTest::newRow("split button without icon")
        << T::flyoutButton << "ip"
        << "Neu" << F::iconAndLabel << "note_add_outlined" << true << true;
    QTest::newRow("split button, label hidden") << T::flyoutButton << "t"
                                                << "Neu" << F::iconOnly << "add" << false << false;
    // In the menu even an empty label counts as shown, whereas the plain button with an empty
    // label on the bar turns into an icon button.
    QTest::newRow("switch with empty label in the menu") << T::toggleSwitch << "o"
                                                         << "" << F::iconAndLabel << "add" << true << false;
}

void TestCommandBarItemRules::appearance() {
    QFETCH(CommandBarActionType, type);
    QFETCH(QString, flags);
    QFETCH(QString, label);
    QFETCH(CommandBarButtonForm, form);
    QFETCH(QString, icon);
    QFETCH(bool, labelShown);
    QFETCH(bool, mayPress);

    SuperCommandbarAction action{.key = Key::A, .icon = QStringLiteral("add"), .label = label, .type = type};
    // "t", "i" and "d" switch something off, so their flags are negated; "o" and "p" switch
    // something on. An empty flag string would give an enabled action on the bar with text and
    // icon but no command.
    action.showTextOnCommandbar = !flags.contains(QLatin1Char('t'));
    action.showIconOnCommandbar = !flags.contains(QLatin1Char('i'));
    action.isInOverflowMenu = flags.contains(QLatin1Char('o'));
    action.isEnabled = !flags.contains(QLatin1Char('d'));
    if (flags.contains(QLatin1Char('p')))
        action.onPressed = [] {};

    const CommandBarItemAppearance look = commandBarItemAppearance(action);
    QCOMPARE(look.buttonForm, form);
    QCOMPARE(look.icon, icon);
    QCOMPARE(look.labelShown, labelShown);
    QCOMPARE(look.mayPress, mayPress);
}

// A and D go right, B goes to the center, and E keeps its default alignment, which is left. F is
// centered but sits in the overflow menu, and that takes precedence over its alignment. C and G
// are invisible and appear nowhere, G not even in the menu. "A D" shows that a section keeps the
// order of the input list.
void TestCommandBarItemRules::sectionsKeepPublishedOrder() {
    QList<SuperCommandbarAction> actions = parseActions(QStringLiteral("A B C D E F G"));
    actions[0].alignment = CommandBarSectionAlignment::right;
    actions[1].alignment = CommandBarSectionAlignment::center;
    actions[2].isVisible = false;
    actions[3].alignment = CommandBarSectionAlignment::right;
    actions[5].isInOverflowMenu = true;
    actions[5].alignment = CommandBarSectionAlignment::center;
    actions[6].isInOverflowMenu = true;
    actions[6].isVisible = false;

    const CommandBarSections sections = commandBarSections(actions);
    QCOMPARE(describe(sections.left), QStringLiteral("E"));
    QCOMPARE(describe(sections.center), QStringLiteral("B"));
    QCOMPARE(describe(sections.right), QStringLiteral("A D"));
    QCOMPARE(describe(sections.overflow), QStringLiteral("| F"));
}

void TestCommandBarItemRules::overflowEntryClosesTheMenu() {
    QStringList log;
    const auto close = [&log] { log << QStringLiteral("close"); };

    SuperCommandbarAction action = parseActions(QStringLiteral("A")).first();
    action.onPressed = [&log] { log << QStringLiteral("press"); };
    action.onDatePicked = [&log](const QDateTime& d) { log << d.date().toString(Qt::ISODate); };
    action.onDropdownChanged = [&log](int id) { log << QStringLiteral("dropdown %1").arg(id); };
    action.onSplitItemSelected = [&log](int id) { log << QStringLiteral("split %1").arg(id); };

    const SuperCommandbarAction entry = overflowMenuEntryAction(action, close);
    entry.onPressed();
    entry.onDatePicked(QDateTime(QDate(2025, 4, 28), QTime(0, 0)));
    entry.onDropdownChanged(2);
    entry.onSplitItemSelected(3);
    // The position of "close" differs by callback: it comes before a press and a split choice, but
    // after a picked date and a dropdown change. The log compares the exact sequence, so swapping
    // either order fails here.
    QCOMPARE(log, QStringList(
                      {"close", "press", "2025-04-28", "close", "dropdown 2", "close", "close", "split 3"}));

    // An action without a command stays disabled in the menu; a choice in
    // it still closes the menu.
    log.clear();
    const SuperCommandbarAction bare =
        overflowMenuEntryAction(parseActions(QStringLiteral("B")).first(), close);
    QVERIFY(!bare.onPressed);
    // The source action has no handlers for these two calls, yet the wrapped entry provides both
    // callbacks. An invalid date closes the menu just as a real one does.
    bare.onDatePicked(QDateTime());
    bare.onDropdownChanged(1);
    QCOMPARE(log, QStringList({"close", "close"}));
}

void TestCommandBarItemRules::datePickerOverlayRect_data() {
    QTest::addColumn<QRectF>("button");
    QTest::addColumn<QSizeF>("overlay");
    QTest::addColumn<QRectF>("expected");

    // The picker opens at the button's left edge and directly under it: x = 100, y = 50 + 40 = 90,
    // with its full size of 320 by 320.
    QTest::newRow("room below the button")
        << QRectF(100, 50, 80, 40) << QSizeF(1000, 800) << QRectF(100, 90, 320, 320);
    // A margin of 8 is kept on the far sides, so the picker shifts rather than shrinks: x = 1000 -
    // 8 - 320 = 672 and y = 800 - 8 - 320 = 472.
    QTest::newRow("pushed in from the right and bottom")
        << QRectF(900, 700, 80, 40) << QSizeF(1000, 800) << QRectF(672, 472, 320, 320);
    // When 320 does not fit, the size becomes the overlay less both margins: 200 - 16 = 184 and
    // 150 - 16 = 134.
    QTest::newRow("small overlay fills it within the margin")
        << QRectF(100, 50, 80, 40) << QSizeF(200, 150) << QRectF(8, 8, 184, 134);
    // 10 - 16 would be negative, so the size stops at 0 while the position stays at the margin.
    QTest::newRow("tiny overlay") << QRectF(0, 0, 10, 10) << QSizeF(10, 10) << QRectF(8, 8, 0, 0);
}

void TestCommandBarItemRules::datePickerOverlayRect() {
    QFETCH(QRectF, button);
    QFETCH(QSizeF, overlay);
    QFETCH(QRectF, expected);
    // The orv:: prefix is required: inside this class the plain name finds the test slot itself,
    // which takes no arguments.
    QCOMPARE(orv::datePickerOverlayRect(button, overlay), expected);
}

void TestCommandBarItemRules::dateLabel_data() {
    QTest::addColumn<QDate>("date");
    QTest::addColumn<CalendarViewKind>("view");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("label");

    const QDate date(2025, 4, 28);
    using V = CalendarViewKind;
    QTest::newRow("day de") << date << V::day << "de"
                            << "28. April 2025";
    QTest::newRow("day de_CH") << date << V::day << "de_CH"
                               << "28. April 2025";
    QTest::newRow("day en_US") << date << V::day << "en_US"
                               << "April 28, 2025";
    QTest::newRow("day en_GB") << date << V::day << "en_GB"
                               << "28 April 2025";
    QTest::newRow("day fr") << date << V::day << "fr"
                            << "28 avril 2025";
    QTest::newRow("day it_CH") << date << V::day << "it_CH"
                               << "28 aprile 2025";
    QTest::newRow("day es") << date << V::day << "es"
                            << "28 de abril de 2025";
    QTest::newRow("day ja") << date << V::day << "ja"
                            << "2025年4月28日";
    QTest::newRow("month de") << date << V::month << "de"
                              << "April 2025";
    QTest::newRow("month en_US") << date << V::month << "en_US"
                                 << "April 2025";
    QTest::newRow("month fr") << date << V::month << "fr"
                              << "avril 2025";
    QTest::newRow("month es") << date << V::month << "es"
                              << "abril de 2025";
    QTest::newRow("month ja") << date << V::month << "ja"
                              << "2025年4月";
    // The schedule view shares the month form, so the day is dropped and the locale still decides
    // the month name.
    QTest::newRow("schedule like month") << date << V::schedule << "it"
                                         << "aprile 2025";
    // 4 May 2025 is a Sunday, so its week began on Monday 28 April. The label names only the month
    // in which the week ends, in German even for en_US.
    QTest::newRow("week ignores the locale") << QDate(2025, 5, 4) << V::week << "en_US"
                                             << "28–4 Mai 2025";
    // The work week also spans seven days, Monday 10 to Sunday 16, and keeps the German month name
    // under "fr".
    QTest::newRow("week within a month") << QDate(2025, 3, 12) << V::workWeek << "fr"
                                         << "10–16 März 2025";
}

void TestCommandBarItemRules::dateLabel() {
    QFETCH(QDate, date);
    QFETCH(CalendarViewKind, view);
    QFETCH(QString, locale);
    QFETCH(QString, label);
    QCOMPARE(formatCommandBarDateLabel(date, view, locale), label);
}

void TestCommandBarItemRules::defaultLocaleName() {
    // A default-constructed QLocale copies the current default, so this has to be taken before the
    // first setDefault() below.
    const QLocale saved;
    QLocale::setDefault(QLocale::c());
    // The C locale names no language, so the rule answers en_US for it; a real locale such as
    // de_CH comes back under its own name.
    QCOMPARE(defaultDateLocaleName(), QStringLiteral("en_US"));
    QLocale::setDefault(QLocale(QStringLiteral("de_CH")));
    QCOMPARE(defaultDateLocaleName(), QStringLiteral("de_CH"));
    QLocale::setDefault(saved);
}

ORV_TEST_GUILESS_MAIN(TestCommandBarItemRules)

} // namespace tst_command_bar_item_rules

#include "tst_command_bar_item_rules.moc"
