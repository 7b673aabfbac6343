/*
 * Holds a command bar's action list and lays it out again when its width, its content or its
 * measured item widths change. Edits publish a whole new list, and those that ask for a layout
 * start a 20 ms timer, whose run uses the last offset and width given. The run feeds the published
 * list to the layout and publishes the outcome only if its order or flags differ. Until
 * layoutActions has been called once, the timer does nothing.
 */
#include "shared/controls/command_bar/super_command_bar_controller.h"

#include <algorithm>

namespace orv {

namespace {

// How many layouts may follow one another to let collapsed labels come back.
constexpr int maxFollowUpLayouts = 3;

} // namespace

SuperCommandBarControllerBase::SuperCommandBarControllerBase(QObject* parent)
    : StateHolder(parent), m_actions(new CommandBarActionsNotifier({}, this)) {
    m_layoutTimer.setSingleShot(true);
    m_layoutTimer.setInterval(layoutDebounce);
    connect(&m_layoutTimer, &QTimer::timeout, this, [this] {
        if (!m_disposed && m_lastOffset && m_lastWidth)
            runLayout(*m_lastOffset, *m_lastWidth);
    });
}

void SuperCommandBarControllerBase::setActions(QList<SuperCommandbarAction> actions) {
    if (m_disposed)
        return;
    m_layout.captureBaselines(actions);
    m_actions->setValue(std::move(actions));
    // Lets changed() be emitted again for the new list. Widths of known keys are kept, so the next
    // report for any item may complete it.
    m_allMeasured = false;
    requestLayout();
}

void SuperCommandBarControllerBase::requestLayout() {
    if (m_disposed)
        return;
    // Each request grants three follow-ups; the timer calls runLayout, which does not renew them.
    // Restarting the timer puts off a pending run, so a burst of changes ends in one layout.
    m_followUpsLeft = maxFollowUpLayouts;
    m_layoutTimer.start();
}

void SuperCommandBarControllerBase::layoutActions(double offset, double width) {
    m_followUpsLeft = maxFollowUpLayouts;
    runLayout(offset, width);
}

void SuperCommandBarControllerBase::runLayout(double offset, double width) {
    if (m_disposed)
        return;
    m_lastOffset = offset;
    m_lastWidth = width;

    CommandBarLayout::Result result = m_layout.run(actions(), offset, width);
    const bool gapChanged = result.gap != m_currentGap;
    // Stored before the list goes out, so that a listener drawing the new list reads the gap that
    // belongs to it.
    m_currentGap = result.gap;
    if (!sameCommandBarLayout(result.actions, actions()))
        m_actions->setValue(std::move(result.actions));
    if (gapChanged)
        emit currentGapChanged();

    // A label that came back changes the room left for the others; one more
    // pass after the bar was drawn lets them settle.
    if (result.collapsedKeysChanged && result.mayExpandFurther) {
        // The follow-up passes through the event loop and then the 20 ms timer. The budget is
        // checked when it fires, since a request made meanwhile renews it.
        QTimer::singleShot(0, this, [this] {
            if (m_disposed || m_followUpsLeft <= 0)
                return;
            --m_followUpsLeft;
            m_layoutTimer.start();
        });
    }
}

void SuperCommandBarControllerBase::updateMeasuredWidth(CommandBarKey key, double width) {
    if (m_disposed)
        return;
    if (m_layout.recordWidth(key, width))
        requestLayout();
    // Reached even when the width did not change: after setActions with keys measured before, no
    // width may grow, yet changed() is still due. The empty list is ruled out because
    // allActionsMeasured() would hold for it.
    if (m_allMeasured || actions().isEmpty() || !allActionsMeasured())
        return;
    m_allMeasured = true;
    if (m_lastOffset && m_lastWidth) {
        // Queued, so that the list is not replaced while the caller is still reporting widths;
        // changed() below is emitted before this run.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_lastOffset && m_lastWidth)
                    runLayout(*m_lastOffset, *m_lastWidth);
            },
            Qt::QueuedConnection);
    }
    emit changed();
}

bool SuperCommandBarControllerBase::allActionsMeasured() const {
    return std::all_of(actions().cbegin(), actions().cend(), [this](const SuperCommandbarAction& action) {
        return m_layout.measuredWidth(action.key).has_value();
    });
}

void SuperCommandBarControllerBase::setState(CommandBarKey key, const SuperCommandBarActionState& state) {
    if (m_disposed)
        return;
    const qsizetype index = indexOf(key);
    if (index < 0)
        return;
    if (!state.isEnabled && state.badgeCount.keeps())
        return;
    replaceAction(actions()[index].copyWith({.badgeCount = state.badgeCount, .isEnabled = state.isEnabled}));
    requestLayout();
}

void SuperCommandBarControllerBase::setActionEnabled(CommandBarKey key, bool enabled) {
    setState(key, {.isEnabled = enabled});
}

// An unknown key is ignored, not added. Baselines are not captured again, so the label and icon
// flags of the replacement last only until a layout places it on the bar.
void SuperCommandBarControllerBase::replaceAction(const SuperCommandbarAction& action) {
    if (m_disposed)
        return;
    const qsizetype index = indexOf(action.key);
    if (index >= 0)
        publishWith(index, action);
}

std::optional<SuperCommandbarAction> SuperCommandBarControllerBase::getActionByKey(CommandBarKey key) const {
    const qsizetype index = indexOf(key);
    return index < 0 ? std::nullopt : std::optional<SuperCommandbarAction>(actions()[index]);
}

void SuperCommandBarControllerBase::setCallbackOnAction(CommandBarKey key, CommandBarCallback callback) {
    if (m_disposed)
        return;
    const qsizetype index = indexOf(key);
    if (index >= 0)
        publishWith(index, actions()[index].copyWith({.onPressed = std::move(callback)}));
}

void SuperCommandBarControllerBase::setCallbackOnSplitAction(CommandBarKey key,
                                                             CommandBarIdCallback callback) {
    if (m_disposed)
        return;
    const qsizetype index = indexOf(key);
    if (index >= 0)
        publishWith(index, actions()[index].copyWith({.onSplitItemSelected = std::move(callback)}));
}

void SuperCommandBarControllerBase::updateDropdownSelectedId(CommandBarKey key, std::optional<int> id) {
    const std::optional<SuperCommandbarAction> action = getActionByKey(key);
    if (!action || action->type != CommandBarActionType::dropdown || action->dropdownSelectedId == id)
        return;
    // No layout is requested here: if the new entry makes the item wider, the next width report
    // does so.
    replaceAction(action->copyWith({.dropdownSelectedId = id}));
}

void SuperCommandBarControllerBase::updateDropdownItems(CommandBarKey key,
                                                        QList<CommandBarDropdownItem> items) {
    if (m_disposed)
        return;
    const std::optional<SuperCommandbarAction> action = getActionByKey(key);
    if (!action || action->type != CommandBarActionType::dropdown)
        return;
    // With 3 selected, entries 5 and 7 move the selection to 5, while 3 and 7 leave it. This is
    // settled before items is moved into the copy below.
    std::optional<int> selected;
    const bool stillOffered =
        std::any_of(items.cbegin(), items.cend(), [&](const CommandBarDropdownItem& item) {
            return action->dropdownSelectedId == item.id;
        });
    if (stillOffered)
        selected = action->dropdownSelectedId;
    else if (!items.isEmpty())
        selected = items.first().id;
    // With no entries left the copy keeps the old selection.
    replaceAction(action->copyWith({.dropdownItems = std::move(items), .dropdownSelectedId = selected}));
    requestLayout();
}

std::optional<QDateTime> SuperCommandBarControllerBase::getDatePickerSelected(CommandBarKey key) const {
    const auto it = m_datePickerValues.constFind(key);
    return it == m_datePickerValues.cend() ? std::nullopt : std::optional<QDateTime>(*it);
}

void SuperCommandBarControllerBase::updateDatePickerSelected(CommandBarKey key, const QDateTime& date,
                                                             std::optional<QString> localeName,
                                                             std::optional<CalendarViewKind> view) {
    if (m_disposed)
        return;
    const std::optional<SuperCommandbarAction> action = getActionByKey(key);
    if (!action || action->type != CommandBarActionType::datePicker)
        return;
    // The full date and time is kept apart from the action, so it outlives a new list from
    // setActions; the label is made from the date part only.
    m_datePickerValues.insert(key, date);
    const CalendarViewKind labelView =
        view.value_or(m_monthPickerMode ? CalendarViewKind::month : CalendarViewKind::day);
    const QString label =
        formatCommandBarDateLabel(date.date(), labelView, localeName.value_or(defaultDateLocaleName()));
    replaceAction(action->copyWith({.label = label}));
}

// Stopping the timer does not recall follow-ups or queued runs already posted; they find
// m_disposed set and return. The published list stays readable for a bar that still draws it.
void SuperCommandBarControllerBase::dispose() {
    m_disposed = true;
    m_layoutTimer.stop();
}

qsizetype SuperCommandBarControllerBase::indexOf(CommandBarKey key) const {
    const QList<SuperCommandbarAction>& list = actions();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].key == key)
            return i;
    }
    return -1;
}

// The index must come from the current list. The change is made on a copy, since listeners learn
// of it through setValue and not from edits in place.
void SuperCommandBarControllerBase::publishWith(qsizetype index, SuperCommandbarAction action) {
    QList<SuperCommandbarAction> list = actions();
    list[index] = std::move(action);
    m_actions->setValue(std::move(list));
}

} // namespace orv
