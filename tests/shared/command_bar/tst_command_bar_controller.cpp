/*
 * Runs the command bar's controller without any widget: tests hand it action lists written as
 * short codes, tell it the bar's and the items' widths, and read the result back as a short
 * string. A new list is published raw at once; a direct layout call arranges it immediately and
 * its width is remembered, while reported item widths lead to a debounced layout that needs the
 * event loop. Two signals of the same name matter: the one of the actions notifier tells of a
 * published list, the controller's own tells that the items have been measured. After disposal the
 * controller can still be read but no longer changes.
 */
#include <QSignalSpy>
#include <QTimeZone>
#include <QtTest>

#include "command_bar_fixture.h"
#include "shared/controls/command_bar/super_command_bar_controller.h"
#include "support/test_main.h"

using namespace orv;
using namespace command_bar_fixture;

// Its own namespace: the tests of an area are compiled together.
namespace tst_command_bar_controller {

namespace {

// A second key type, there to show at compile time that a controller refuses keys of another bar.
enum class OtherKey { x };

using Controller = SuperCommandBarController<Key>;

// The typed controller only takes its own bar's keys.
template <class K>
concept TakesKey = requires(Controller& c, K key) {
    // Nothing here runs; the concept just asks whether both calls would compile with a key of the
    // given type.
    c.setActionEnabled(key, true);
    c.getActionByKey(key);
};
// This assertion gives the next one its worth: if one of the methods were renamed, the concept
// would fail for every type and the refusal of foreign keys would pass for the wrong reason.
static_assert(TakesKey<Key>);
static_assert(!TakesKey<OtherKey>);

// The ids become entries in the given order, with the number as text. The selected id is stored as
// it is, with no check that it is among them.
SuperCommandbarAction dropdown(Key key, std::optional<int> selected, QList<int> ids) {
    SuperCommandbarAction action{.key = key,
                                 .icon = QStringLiteral("view_week"),
                                 .label = QStringLiteral("View"),
                                 .type = CommandBarActionType::dropdown};
    for (int id : ids)
        action.dropdownItems.append({id, QString::number(id), {}});
    action.dropdownSelectedId = selected;
    return action;
}

SuperCommandbarAction datePicker(Key key) {
    return {.key = key,
            .icon = QStringLiteral("event"),
            .label = QStringLiteral("Date"),
            .type = CommandBarActionType::datePicker};
}

// The zone is named, so the expected instants do not depend on the machine's zone.
QDateTime zurichMidnight(QDate date) {
    return QDateTime(date, QTime(0, 0), QTimeZone("Europe/Zurich"));
}

// Runs the event loop long enough for any pending layout to have fired; used
// only to show that something does not happen.
void settle() {
    QTest::qWait(int(3 * SuperCommandBarControllerBase::layoutDebounce.count()));
}

} // namespace

class TestCommandBarController : public QObject {
    Q_OBJECT

private slots:
    void layoutWaitsForTheBarsWidth();
    void twoLabelsCollapsingInOneRunArePublished();
    void setActionsAlwaysLaysOutTheNewList();
    void burstOfMeasurementsRunsOneLayout();
    void allMeasuredIsAnnouncedOncePerList();
    void labelsComeBackAfterTheBarWidens();
    void setState_data();
    void setState();
    void callbacksReplaceOnlyTheirAction();
    void updateDropdownItems_data();
    void updateDropdownItems();
    void updateDropdownSelectedId();
    void datePickerLabel_data();
    void datePickerLabel();
    void datePickerIgnoresOtherActions();
    void disposedControllerDoesNothing();
    void copyWithKeepsWhatIsNotGiven();
};

void TestCommandBarController::layoutWaitsForTheBarsWidth() {
    Controller controller;
    // Counts published lists. The controller has a changed signal of its own with another meaning,
    // so it matters which object is watched.
    QSignalSpy published(controller.actionsNotifier(), &StateHolder::changed);
    controller.setActions(parseActions(QStringLiteral("A? B")));
    // The raw list shows at once, in the module's order.
    QCOMPARE(published.count(), 1);
    QCOMPARE(describe(controller.actions()), QStringLiteral("A B"));

    // Without a width no layout can run.
    controller.requestLayout();
    settle();
    QCOMPARE(published.count(), 1);

    // The bar's width lays it out at once.
    controller.layoutActions(0, 400);
    // The direct call does not wait for the debounce, so the count can be checked without running
    // the event loop.
    QCOMPARE(published.count(), 2);
    // A may overflow and B may not, so B moves to the front although A has the lower order number.
    // There is no bar in the string, so both are still outside the menu.
    QCOMPARE(describe(controller.actions()), QStringLiteral("B A"));

    // A requested layout uses that width again.
    controller.updateMeasuredWidth(Key::B, 350);
    // B now takes 350 of the remembered 400, which leaves too little for A, and A goes to the
    // overflow menu. The check is retried because a reported width is laid out after the debounce.
    QTRY_COMPARE(describe(controller.actions()), QStringLiteral("B | A"));
}

void TestCommandBarController::twoLabelsCollapsingInOneRunArePublished() {
    Controller controller;
    controller.setActions(parseActions(QStringLiteral("Ac Bc C")));
    // Three items of 150 need 450 before gaps: that fits 600 with labels but not 300. A and B may
    // collapse to their icons, C may not.
    controller.updateMeasuredWidth(Key::A, 150);
    controller.updateMeasuredWidth(Key::B, 150);
    controller.updateMeasuredWidth(Key::C, 150);
    controller.layoutActions(0, 600);
    QCOMPARE(describe(controller.actions()), QStringLiteral("A B C"));

    QSignalSpy published(controller.actionsNotifier(), &StateHolder::changed);
    controller.layoutActions(0, 300);
    // Both labels go in one run and have to reach listeners as one list, not as one per label.
    // Nothing in this test runs the event loop, so a layout still waiting from the measurements
    // cannot add to the count.
    QCOMPARE(published.count(), 1);
    QCOMPARE(describe(controller.actions()), QStringLiteral("a b C"));
    // The gap is narrowed in the same run that hides the labels.
    QCOMPARE(controller.currentGap(), 2.0);

    // The same result again publishes nothing.
    controller.layoutActions(0, 300);
    // A layout whose result equals the published list stays silent, so repeated resizes do not
    // make listeners rebuild.
    QCOMPARE(published.count(), 1);
}

void TestCommandBarController::setActionsAlwaysLaysOutTheNewList() {
    Controller controller;
    controller.setActions(parseActions(QStringLiteral("A? B")));
    controller.layoutActions(0, 400);
    QCOMPARE(describe(controller.actions()), QStringLiteral("B A"));

    // New objects with the same keys and flags: the raw list shows first and
    // is then laid out like the old one was, carrying the new labels.
    QList<SuperCommandbarAction> renamed = parseActions(QStringLiteral("A? B"));
    // The label is the one thing that differs from the old list, so it shows which objects the
    // published list really carries.
    renamed[0].label = QStringLiteral("Neu A");
    controller.setActions(renamed);
    QCOMPARE(describe(controller.actions()), QStringLiteral("A B"));
    // No width is given again: the one from the earlier call still holds for the new list. The
    // arranged order is the same as before, so a check against the old result alone would find no
    // change and leave the raw order standing.
    QTRY_COMPARE(describe(controller.actions()), QStringLiteral("B A"));
    // A stands second after the layout, hence index 1.
    QCOMPARE(controller.actions()[1].label, QStringLiteral("Neu A"));
}

void TestCommandBarController::burstOfMeasurementsRunsOneLayout() {
    // Three never-overflow items: only the gap reacts to their widths. Laid
    // out after each report the gap would go 6 -> 2 -> 2 -> 4; debounced, it
    // changes once.
    Controller controller;
    controller.setActions(parseActions(QStringLiteral("D E F")));
    controller.layoutActions(0, 344);
    // The starting gap, before an item has been measured. The spy is created after this, so it
    // counts just what the three reports cause.
    QCOMPARE(controller.currentGap(), 6.0);

    QSignalSpy gapChanges(&controller, &SuperCommandBarControllerBase::currentGapChanged);
    // The widths add up to 306 of the bar's 344. The intermediate gaps would arise if a layout ran
    // with one or two of them known.
    controller.updateMeasuredWidth(Key::D, 200);
    controller.updateMeasuredWidth(Key::E, 50);
    controller.updateMeasuredWidth(Key::F, 56);
    QTRY_COMPARE(controller.currentGap(), 4.0);
    // The wait comes after the gap has reached its value, so a second layout would still have time
    // to show up in the count.
    settle();
    QCOMPARE(gapChanges.count(), 1);
}

void TestCommandBarController::allMeasuredIsAnnouncedOncePerList() {
    Controller controller;
    // This watches the controller itself, whose signal says that the items of the list have been
    // measured.
    QSignalSpy announced(&controller, &StateHolder::changed);
    controller.setActions(parseActions(QStringLiteral("A B")));
    controller.updateMeasuredWidth(Key::A, 80);
    // One of two items is measured, which is not enough.
    QCOMPARE(announced.count(), 0);
    controller.updateMeasuredWidth(Key::B, 80);
    QCOMPARE(announced.count(), 1);
    controller.updateMeasuredWidth(Key::B, 90);
    // Measuring an item again changes its width but does not repeat the announcement for the same
    // list.
    QCOMPARE(announced.count(), 1);

    // A new list is announced again once its items are measured, and a
    // measure of a key it no longer has does not count.
    controller.setActions(parseActions(QStringLiteral("A C")));
    controller.updateMeasuredWidth(Key::B, 95);
    QCOMPARE(announced.count(), 1);
    // A is not measured again for the new list: its earlier width still counts, so C was the one
    // missing.
    controller.updateMeasuredWidth(Key::C, 80);
    QCOMPARE(announced.count(), 2);

    // An empty list is never announced.
    Controller empty;
    // With no list set, neither a measurement nor a layout may signal on either object. An empty
    // list would otherwise pass as fully measured, since nothing in it is missing.
    QSignalSpy emptyAnnounced(&empty, &StateHolder::changed);
    QSignalSpy emptyPublished(empty.actionsNotifier(), &StateHolder::changed);
    empty.updateMeasuredWidth(Key::A, 80);
    empty.layoutActions(0, 300);
    QCOMPARE(emptyAnnounced.count(), 0);
    QCOMPARE(emptyPublished.count(), 0);
}

void TestCommandBarController::labelsComeBackAfterTheBarWidens() {
    Controller controller;
    controller.setActions(parseActions(QStringLiteral("Ac B")));
    controller.updateMeasuredWidth(Key::A, 150);
    controller.updateMeasuredWidth(Key::B, 100);
    // The widths add up to 250, more than the 200 at hand, so A gives up its label.
    controller.layoutActions(0, 200);
    QCOMPARE(describe(controller.actions()), QStringLiteral("a B"));

    // Within the expansion limit the label stays hidden, beyond it it returns.
    controller.layoutActions(0, 277);
    QCOMPARE(describe(controller.actions()), QStringLiteral("a B"));
    // One pixel apart, the two calls pin the limit: the label needs 28 more than the 250 of the
    // two widths before it returns.
    controller.layoutActions(0, 278);
    QCOMPARE(describe(controller.actions()), QStringLiteral("A B"));
}

void TestCommandBarController::setState_data() {
    QTest::addColumn<bool>("givesEnabled");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("badge"); // -1 keep, -2 clear, else the count
    QTest::addColumn<bool>("expectPublished");
    QTest::addColumn<bool>("expectEnabled");
    QTest::addColumn<int>("expectBadge"); // -1 none

    // The action under test starts enabled with a badge of 3, and the expected columns are to be
    // read against that.
    QTest::newRow("disable, badge kept") << true << false << -1 << true << false << 3;
    // Giving a value that is already set still publishes; the new state is not compared with the
    // old one.
    QTest::newRow("same enabled value still publishes") << true << true << -1 << true << true << 3;
    QTest::newRow("clear badge only") << false << false << -2 << true << true << -1;
    QTest::newRow("new count only") << false << false << 12 << true << true << 12;
    // A count of 0 is a badge in its own right and differs from having none.
    QTest::newRow("both") << true << false << 0 << true << false << 0;
    // With no field given there is nothing to apply, so not even a publication follows.
    QTest::newRow("nothing given changes nothing") << false << false << -1 << false << true << 3;
}

void TestCommandBarController::setState() {
    QFETCH(bool, givesEnabled);
    QFETCH(bool, enabled);
    QFETCH(int, badge);
    QFETCH(bool, expectPublished);
    QFETCH(bool, expectEnabled);
    QFETCH(int, expectBadge);

    Controller controller;
    QList<SuperCommandbarAction> actions = parseActions(QStringLiteral("A B"));
    actions[1].badgeCount = 3;
    controller.setActions(actions);
    QSignalSpy published(controller.actionsNotifier(), &StateHolder::changed);

    // A field left alone means keep. For the badge, assigning nullopt is itself a value and means
    // clear, which is why the code -1 must leave the field untouched instead of assigning nullopt.
    SuperCommandBarActionState state;
    if (givesEnabled)
        state.isEnabled = enabled;
    if (badge == -2)
        state.badgeCount = std::nullopt;
    else if (badge >= 0)
        state.badgeCount = badge;
    controller.setState(Key::B, state);
    controller.setState(Key::H, state); // no such action

    // The count covers both calls, so the one for the unknown key is shown to publish nothing.
    QCOMPARE(published.count(), expectPublished ? 1 : 0);
    const SuperCommandbarAction b = *controller.getActionByKey(Key::B);
    QCOMPARE(b.isEnabled, expectEnabled);
    QCOMPARE(b.badgeCount.value_or(-1), expectBadge);
    QVERIFY(controller.getActionByKey(Key::A)->isEnabled);
    // An unknown key is not added by the call either; looking it up gives an empty optional.
    QCOMPARE(controller.getActionByKey(Key::H), std::nullopt);
}

void TestCommandBarController::callbacksReplaceOnlyTheirAction() {
    Controller controller;
    QList<SuperCommandbarAction> actions = parseActions(QStringLiteral("A B"));
    actions[1].type = CommandBarActionType::flyoutButton;
    controller.setActions(actions);
    QStringList calls;

    controller.setCallbackOnAction(Key::A, [&] { calls << QStringLiteral("first"); });
    // A second callback for the same key replaces the first, so pressing A once records just
    // "second".
    controller.setCallbackOnAction(Key::A, [&] { calls << QStringLiteral("second"); });
    controller.setCallbackOnSplitAction(Key::B, [&](int id) { calls << QStringLiteral("split %1").arg(id); });
    // The key is in no action, so this callback is dropped without an error.
    controller.setCallbackOnAction(Key::H, [&] { calls << QStringLiteral("missing"); });

    // The callbacks are called on a freshly looked up action, so they must have been stored in the
    // list and not in an earlier copy.
    controller.getActionByKey(Key::A)->onPressed();
    controller.getActionByKey(Key::B)->onSplitItemSelected(4);
    QCOMPARE(calls, QStringList({QStringLiteral("second"), QStringLiteral("split 4")}));
    // The plain and the split callback are separate: setting one leaves the other empty.
    QVERIFY(!controller.getActionByKey(Key::B)->onPressed);
    QVERIFY(!controller.getActionByKey(Key::A)->onSplitItemSelected);
}

void TestCommandBarController::updateDropdownItems_data() {
    QTest::addColumn<int>("selected"); // -1 none
    QTest::addColumn<QList<int>>("items");
    QTest::addColumn<int>("expectSelected");

    // The rows state the rule: a selection that is still offered stays, one that is gone or was
    // not set falls to the first entry, and an empty list leaves it as it was.
    QTest::newRow("selection still offered") << 2 << QList<int>{1, 2, 3} << 2;
    QTest::newRow("selection gone: first entry") << 2 << QList<int>{4, 5} << 4;
    // Here the id 2 stays although no entry carries it, so whoever reads the selection must not
    // expect to find its entry.
    QTest::newRow("no entries keep the old selection") << 2 << QList<int>{} << 2;
    QTest::newRow("nothing selected yet") << -1 << QList<int>{7, 8} << 7;
    QTest::newRow("nothing selected, no entries") << -1 << QList<int>{} << -1;
}

void TestCommandBarController::updateDropdownItems() {
    QFETCH(int, selected);
    QFETCH(QList<int>, items);
    QFETCH(int, expectSelected);

    Controller controller;
    controller.setActions(
        {dropdown(Key::A, selected < 0 ? std::nullopt : std::optional<int>(selected), {1, 2}),
         parseActions(QStringLiteral("B")).first()});
    QList<CommandBarDropdownItem> entries;
    // The texts differ from the ones the action was built with, so comparing the lists proves the
    // replacement even where the ids are the same.
    for (int id : items)
        entries.append({id, QStringLiteral("entry %1").arg(id), {}});
    controller.updateDropdownItems(Key::A, entries);
    // The same call on an ordinary action must leave it without entries and without a selection.
    controller.updateDropdownItems(Key::B, entries); // not a dropdown

    const SuperCommandbarAction a = *controller.getActionByKey(Key::A);
    QCOMPARE(a.dropdownItems, entries);
    QCOMPARE(a.dropdownSelectedId.value_or(-1), expectSelected);
    QVERIFY(controller.getActionByKey(Key::B)->dropdownItems.isEmpty());
    QCOMPARE(controller.getActionByKey(Key::B)->dropdownSelectedId, std::nullopt);
}

void TestCommandBarController::updateDropdownSelectedId() {
    Controller controller;
    controller.setActions({dropdown(Key::A, 1, {1, 2, 3}), parseActions(QStringLiteral("B")).first()});
    QSignalSpy published(controller.actionsNotifier(), &StateHolder::changed);

    controller.updateDropdownSelectedId(Key::A, 3);
    QCOMPARE(controller.getActionByKey(Key::A)->dropdownSelectedId, 3);
    QCOMPARE(published.count(), 1);
    // Selecting the current id again publishes nothing, unlike setting an enabled state that is
    // already in place. The call for B is ignored because it is not a dropdown.
    controller.updateDropdownSelectedId(Key::A, 3);
    controller.updateDropdownSelectedId(Key::B, 3);
    QCOMPARE(published.count(), 1);
    QCOMPARE(controller.getActionByKey(Key::B)->dropdownSelectedId, std::nullopt);
}

void TestCommandBarController::datePickerLabel_data() {
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("view"); // -1 none given
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("monthPickerMode");
    QTest::addColumn<QString>("label");

    const int week = int(CalendarViewKind::week);
    // The week runs from Monday 28 April to Sunday 4 May. The label gives both day numbers but
    // takes month and year from the last day, and the month stays German under other locales.
    const QString weekLabel = QStringLiteral("28–4 Mai 2025");
    // Seven rows, Monday to Sunday, show that the label depends on the week and not on the day
    // picked within it.
    for (int day = 0; day < 7; ++day) {
        const QDate date = QDate(2025, 4, 28).addDays(day);
        QTest::addRow("week of %s", qPrintable(date.toString(Qt::ISODate)))
            << date << week << QStringLiteral("en_US") << false << weekLabel;
    }
    // The work week uses the same label up to Sunday, not one that ends on Friday.
    QTest::newRow("work week, French locale")
        << QDate(2025, 5, 1) << int(CalendarViewKind::workWeek) << QStringLiteral("fr") << false << weekLabel;
    // Thursday 2 January belongs to the week from 30 December 2024 to 5 January 2025. Month and
    // year come from its end, so the old year does not appear.
    QTest::newRow("week across the year")
        << QDate(2025, 1, 2) << week << QStringLiteral("de") << false << QStringLiteral("30–5 Januar 2025");
    // In contrast to the week, a single day follows the locale in wording and order.
    QTest::newRow("day, en_US") << QDate(2025, 4, 28) << int(CalendarViewKind::day) << QStringLiteral("en_US")
                                << false << QStringLiteral("April 28, 2025");
    QTest::newRow("day by default") << QDate(2025, 4, 28) << -1 << QStringLiteral("de") << false
                                    << QStringLiteral("28. April 2025");
    // The month alone is shown when month-picker mode is on and no view is given; the next row
    // shows that a given view wins over the mode.
    QTest::newRow("month in month-picker mode")
        << QDate(2025, 4, 28) << -1 << QStringLiteral("it") << true << QStringLiteral("aprile 2025");
    QTest::newRow("explicit view beats month-picker mode")
        << QDate(2025, 4, 28) << int(CalendarViewKind::day) << QStringLiteral("fr") << true
        << QStringLiteral("28 avril 2025");
}

void TestCommandBarController::datePickerLabel() {
    QFETCH(QDate, date);
    QFETCH(int, view);
    QFETCH(QString, locale);
    QFETCH(bool, monthPickerMode);
    QFETCH(QString, label);

    Controller controller;
    controller.setActions({datePicker(Key::A)});
    controller.setMonthPickerMode(monthPickerMode);
    // A date picker that has just been set holds no date until one is passed in.
    QCOMPARE(controller.getDatePickerSelected(Key::A), std::nullopt);

    const QDateTime chosen = zurichMidnight(date);
    // The int column cannot hold an absent view, so -1 is turned back into an empty optional here.
    controller.updateDatePickerSelected(Key::A, chosen, locale,
                                        view < 0 ? std::nullopt : std::optional(CalendarViewKind(view)));
    QCOMPARE(controller.getActionByKey(Key::A)->label, label);
    // The label is text for the bar; the chosen instant itself is kept beside it and comes back
    // unchanged.
    QCOMPARE(controller.getDatePickerSelected(Key::A), chosen);
}

void TestCommandBarController::datePickerIgnoresOtherActions() {
    Controller controller;
    controller.setActions(parseActions(QStringLiteral("A")));
    controller.updateDatePickerSelected(Key::A, zurichMidnight(QDate(2025, 4, 28)), QStringLiteral("de"),
                                        CalendarViewKind::day);
    // B is not in the list at all, while A is there but is no date picker. Both calls have to pass
    // without effect.
    controller.updateDatePickerSelected(Key::B, zurichMidnight(QDate(2025, 4, 28)));
    QCOMPARE(controller.getActionByKey(Key::A)->label, QStringLiteral("A"));
    QCOMPARE(controller.getDatePickerSelected(Key::A), std::nullopt);
    QCOMPARE(controller.getDatePickerSelected(Key::B), std::nullopt);
}

void TestCommandBarController::disposedControllerDoesNothing() {
    Controller controller;
    QList<SuperCommandbarAction> actions = parseActions(QStringLiteral("A? B"));
    actions.append(datePicker(Key::C));
    controller.setActions(actions);
    controller.layoutActions(0, 400);
    // Taken before disposal, so the final comparison shows that neither the waiting layout nor a
    // later call changed the list.
    const QString before = describe(controller.actions());

    // A layout is pending when the controller goes.
    QSignalSpy published(controller.actionsNotifier(), &StateHolder::changed);
    QSignalSpy announced(&controller, &StateHolder::changed);
    // Starts the debounce, so the controller is disposed of with a layout still waiting.
    controller.updateMeasuredWidth(Key::A, 300);
    controller.dispose();
    QVERIFY(controller.isDisposed());
    // Gives the waiting layout time to fire. The wait comes before the further calls, so those
    // cannot be what held it back.
    settle();

    controller.setActions(parseActions(QStringLiteral("D")));
    controller.layoutActions(0, 100);
    controller.setActionEnabled(Key::B, false);
    // The code hides B's label, so a replacement that got through would show as a small b in the
    // described order.
    controller.replaceAction(parseActions(QStringLiteral("Bt")).first());
    controller.setCallbackOnAction(Key::B, [] {});
    controller.updateDatePickerSelected(Key::C, zurichMidnight(QDate(2025, 4, 28)));
    controller.updateMeasuredWidth(Key::B, 300);
    // A was measured before disposal and B just above, so this is the last width missing from the
    // list. A live controller would now announce that its items are measured.
    controller.updateMeasuredWidth(Key::C, 300);
    settle();

    QCOMPARE(published.count(), 0);
    QCOMPARE(announced.count(), 0);
    QCOMPARE(describe(controller.actions()), before);
    // The described order does not show whether an action is enabled, so the ignored disabling is
    // checked on its own. Reading still works after disposal and gives the last state.
    QVERIFY(controller.getActionByKey(Key::B)->isEnabled);
}

void TestCommandBarController::copyWithKeepsWhatIsNotGiven() {
    SuperCommandbarAction action = parseActions(QStringLiteral("Ac")).first();
    action.badgeCount = 5;
    action.dropdownSelectedId = 2;

    // An empty set of changes gives an equal copy, with the optional fields kept as well.
    const SuperCommandbarAction same = action.copyWith({});
    QCOMPARE(same.badgeCount, 5);
    QCOMPARE(same.dropdownSelectedId, 2);
    QCOMPARE(same.label, action.label);
    QVERIFY(same.canCollapseToIcon);

    // Giving nullopt clears the badge, while leaving the field out keeps it. An empty string
    // likewise counts as given and empties the label instead of being taken for missing.
    const SuperCommandbarAction changed = action.copyWith(
        {.badgeCount = std::nullopt, .isVisible = false, .label = QString(), .toggleValue = true});
    QCOMPARE(changed.badgeCount, std::nullopt);
    QVERIFY(!changed.isVisible);
    QVERIFY(changed.label.isEmpty());
    QVERIFY(changed.toggleValue);
    // The selection was not mentioned, so it survives next to the cleared badge.
    QCOMPARE(changed.dropdownSelectedId, 2);
}

// No widget is created here, so a main without a GUI will do; the debounced layouts still need its
// event loop.
ORV_TEST_GUILESS_MAIN(TestCommandBarController)

} // namespace tst_command_bar_controller

#include "tst_command_bar_controller.moc"
