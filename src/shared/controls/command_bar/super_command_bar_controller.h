#pragma once

#include <chrono>
#include <optional>

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QTimer>

#include "core/scope/state_holder.h"
#include "shared/controls/command_bar/command_bar_date_label.h"
#include "shared/controls/command_bar/command_bar_layout.h"
#include "shared/controls/command_bar/super_commandbar_action.h"

namespace orv {

// The published action list of a bar; the bar and its overflow menu listen
// to it. It stays usable after its controller was disposed.
class CommandBarActionsNotifier : public Notifier<QList<SuperCommandbarAction>> {
public:
    using Notifier::Notifier;
    void setValue(QList<SuperCommandbarAction> actions) { setState(std::move(actions)); }
};

// Drives one command bar: holds the actions a module describes, publishes
// the list the bar draws and lays it out again after every change of width,
// measured item width or content. Works on keys of any enumeration; modules
// use SuperCommandBarController<K> for their own key type, and the bar
// widget works on this base.
//
// changed() is emitted once per action list, when every action has been
// measured. currentGapChanged() follows a layout that changed the gap.
class SuperCommandBarControllerBase : public StateHolder {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds layoutDebounce{20};

    explicit SuperCommandBarControllerBase(QObject* parent = nullptr);

    CommandBarActionsNotifier* actionsNotifier() const { return m_actions; }
    const QList<SuperCommandbarAction>& actions() const { return m_actions->state(); }
    double currentGap() const { return m_currentGap; }
    bool monthPickerMode() const { return m_monthPickerMode; }
    void setMonthPickerMode(bool on) { m_monthPickerMode = on; }
    bool isDisposed() const { return m_disposed; }

    // Publishes the list as given and lays it out anew (debounced).
    void setActions(QList<SuperCommandbarAction> actions);
    // Lays the bar out after a 20 ms quiet period, once the bar has
    // reported its width.
    void requestLayout();
    // Lays the bar out now for the bar's offset and width.
    void layoutActions(double offset, double width);
    // The width the bar measured for an item.
    void updateMeasuredWidth(CommandBarKey key, double width);

    void setState(CommandBarKey key, const SuperCommandBarActionState& state);
    void setActionEnabled(CommandBarKey key, bool enabled);
    // Publishes the list with the action of the same key replaced.
    void replaceAction(const SuperCommandbarAction& action);
    std::optional<SuperCommandbarAction> getActionByKey(CommandBarKey key) const;

    void setCallbackOnAction(CommandBarKey key, CommandBarCallback callback);
    void setCallbackOnSplitAction(CommandBarKey key, CommandBarIdCallback callback);

    void updateDropdownSelectedId(CommandBarKey key, std::optional<int> id);
    // New entries of a dropdown; the selection stays when an entry still
    // carries it, else moves to the first entry.
    void updateDropdownItems(CommandBarKey key, QList<CommandBarDropdownItem> items);

    std::optional<QDateTime> getDatePickerSelected(CommandBarKey key) const;
    // Stores the date chosen in a date picker and writes it into the
    // action's label for the view (the month view in month-picker mode,
    // else the day view) and locale (the default one) unless given.
    void updateDatePickerSelected(CommandBarKey key, const QDateTime& date,
                                  std::optional<QString> localeName = std::nullopt,
                                  std::optional<CalendarViewKind> view = std::nullopt);

    // Ends the controller: every later call does nothing.
    void dispose();

signals:
    void currentGapChanged();

private:
    qsizetype indexOf(CommandBarKey key) const;
    void publishWith(qsizetype index, SuperCommandbarAction action);
    void runLayout(double offset, double width);
    bool allActionsMeasured() const;

    CommandBarActionsNotifier* m_actions;
    CommandBarLayout m_layout;
    QHash<CommandBarKey, QDateTime> m_datePickerValues;
    QTimer m_layoutTimer;
    double m_currentGap = CommandBarLayout::defaultGap;
    bool m_monthPickerMode = false;
    bool m_disposed = false;
    bool m_allMeasured = false;
    std::optional<double> m_lastOffset;
    std::optional<double> m_lastWidth;
    // Layouts that may still follow one another without a new request, so
    // that labels coming back settle but can never keep a loop running.
    int m_followUpsLeft = 0;
};

// The controller of a bar whose actions are keyed by the enumeration K.
template <class K>
requires std::is_enum_v<K>
class SuperCommandBarController : public SuperCommandBarControllerBase {
public:
    using Key = K;
    using SuperCommandBarControllerBase::SuperCommandBarControllerBase;

    void updateMeasuredWidth(K key, double width) {
        SuperCommandBarControllerBase::updateMeasuredWidth(key, width);
    }
    void setState(K key, const SuperCommandBarActionState& state) {
        SuperCommandBarControllerBase::setState(key, state);
    }
    void setActionEnabled(K key, bool enabled) {
        SuperCommandBarControllerBase::setActionEnabled(key, enabled);
    }
    std::optional<SuperCommandbarAction> getActionByKey(K key) const {
        return SuperCommandBarControllerBase::getActionByKey(key);
    }
    void setCallbackOnAction(K key, CommandBarCallback callback) {
        SuperCommandBarControllerBase::setCallbackOnAction(key, std::move(callback));
    }
    void setCallbackOnSplitAction(K key, CommandBarIdCallback callback) {
        SuperCommandBarControllerBase::setCallbackOnSplitAction(key, std::move(callback));
    }
    void updateDropdownSelectedId(K key, std::optional<int> id) {
        SuperCommandBarControllerBase::updateDropdownSelectedId(key, id);
    }
    void updateDropdownItems(K key, QList<CommandBarDropdownItem> items) {
        SuperCommandBarControllerBase::updateDropdownItems(key, std::move(items));
    }
    std::optional<QDateTime> getDatePickerSelected(K key) const {
        return SuperCommandBarControllerBase::getDatePickerSelected(key);
    }
    void updateDatePickerSelected(K key, const QDateTime& date,
                                  std::optional<QString> localeName = std::nullopt,
                                  std::optional<CalendarViewKind> view = std::nullopt) {
        SuperCommandBarControllerBase::updateDatePickerSelected(key, date, std::move(localeName), view);
    }
};

} // namespace orv
