/*
 * Turns arrow clicks, drags and mouse-wheel signals into moves of one wheel and keeps the selected
 * time in step with the wheel positions. Drag movements are first cut into whole entries, with a
 * remainder kept for each wheel. Moves then clamp the target index and store a new state from
 * withIndex(), which changes an index and its half of the time together. confirm() reports that
 * time and leaves the state alone.
 */
#include "shared/controls/time_picker/super_time_picker_controller.h"

#include <algorithm>
#include <cmath>

namespace orv {

SuperTimeWheelDragStep superTimeWheelDrag(double accumulator, double deltaY, double itemExtent) {
    const double total = accumulator - deltaY;
    // The negated test also catches a NaN extent. Returning 0 as the accumulator keeps one bad
    // delta from spoiling the movements after it.
    if (!(itemExtent > 0) || !std::isfinite(total))
        return SuperTimeWheelDragStep{0, 0};
    // Whole extents towards zero move the wheel; the rest carries over. A
    // wheel has only a few hundred entries, so far larger counts are capped.
    const double whole = std::trunc(total / itemExtent);
    const double capped = std::clamp(whole, -1e6, 1e6);
    // With an extent of 50, an accumulator of 30 and a deltaY of -90 make 120: two steps, and 20
    // carried over.
    return SuperTimeWheelDragStep{int(capped), total - whole * itemExtent};
}

namespace {

// Seconds are dropped, as the wheels set hours and minutes alone.
QTime validOrMidnight(QTime time) {
    return time.isValid() ? QTime(time.hour(), time.minute()) : QTime(0, 0);
}

} // namespace

// The base is initialised first, so both lists can be built from the cleaned time in state(). The
// minute list also needs m_interval, which must stay declared before it. Both indexes start where
// the helpers put the initial entry.
SuperTimePickerController::SuperTimePickerController(int minuteInterval, QTime initialTime, QObject* parent)
    : Notifier<SuperTimePickerState>(
          SuperTimePickerState{validOrMidnight(initialTime), kSuperTimeScrollPuffer, kSuperTimeScrollPuffer},
          parent),
      m_interval(normalizeTimePickerInterval(minuteInterval)),
      m_hours(getValidHourForInterval(state().selectedTime.hour())),
      m_minutes(getValidMinutesForInterval(state().selectedTime.minute(), m_interval)) {}

const QList<SuperTimeHelper>& SuperTimePickerController::entries(SuperTimeWheel wheel) const {
    return wheel == SuperTimeWheel::hours ? m_hours.validTimes : m_minutes.validTimes;
}

int SuperTimePickerController::currentIndex(SuperTimeWheel wheel) const {
    return wheel == SuperTimeWheel::hours ? state().currentHourIndex : state().currentMinuteIndex;
}

int SuperTimePickerController::getHoursFromIndex(int index) const {
    return m_hours.validTimes[std::clamp(index, 0, int(m_hours.validTimes.size()) - 1)].value;
}

int SuperTimePickerController::getMinuteFromIndex(int index) const {
    return m_minutes.validTimes[std::clamp(index, 0, int(m_minutes.validTimes.size()) - 1)].value;
}

QList<SuperTimeHelper> SuperTimePickerController::entriesAround(SuperTimeWheel wheel, int radius) const {
    const QList<SuperTimeHelper>& all = entries(wheel);
    const int current = currentIndex(wheel);
    const int first = std::max(0, current - radius);
    const int last = std::min(int(all.size()) - 1, current + radius);
    return all.mid(first, last - first + 1);
}

bool SuperTimePickerController::isSelectedEntry(SuperTimeWheel wheel, int index) const {
    const QList<SuperTimeHelper>& all = entries(wheel);
    if (index < 0 || index >= all.size())
        return false;
    const QTime selected = state().selectedTime;
    // Values are compared, not indexes, so the same hour 24 entries further on counts as selected
    // too.
    return all[index].value == (wheel == SuperTimeWheel::hours ? selected.hour() : selected.minute());
}

bool SuperTimePickerController::scrollBy(SuperTimeWheel wheel, int delta) {
    const int current = currentIndex(wheel);
    const int last = int(entries(wheel).size()) - 1;
    // Widened so that a huge delta cannot overflow before the clamp.
    const int target = int(std::clamp<qint64>(qint64(current) + delta, 0, last));
    if (target == current)
        return false;
    setState(withIndex(wheel, target));
    return true;
}

void SuperTimePickerController::beginDrag(SuperTimeWheel wheel) {
    (wheel == SuperTimeWheel::hours ? m_hourDrag : m_minuteDrag) = 0;
}

int SuperTimePickerController::dragBy(SuperTimeWheel wheel, double deltaY) {
    double& accumulator = wheel == SuperTimeWheel::hours ? m_hourDrag : m_minuteDrag;
    const SuperTimeWheelDragStep step = superTimeWheelDrag(accumulator, deltaY, itemExtent);
    accumulator = step.accumulator;
    const int before = currentIndex(wheel);
    // Steps beyond an end of the wheel are lost, so the result is measured from the index: three
    // entries upwards at index 400 return 0.
    scrollBy(wheel, step.steps);
    return currentIndex(wheel) - before;
}

void SuperTimePickerController::pointerScroll(SuperTimeWheel wheel, double downwardAmount) {
    if (downwardAmount == 0 || std::isnan(downwardAmount))
        return;
    scrollBy(wheel, downwardAmount > 0 ? 1 : -1);
}

void SuperTimePickerController::selectIndex(SuperTimeWheel wheel, int index) {
    const int target = std::clamp(index, 0, int(entries(wheel).size()) - 1);
    if (target != currentIndex(wheel))
        setState(withIndex(wheel, target));
}

void SuperTimePickerController::confirm() {
    emit timeSelected(state().selectedTime);
}

// The other half of the time stays: moving the minutes from 45 on to 0 does not advance the hour.
SuperTimePickerState SuperTimePickerController::withIndex(SuperTimeWheel wheel, int index) const {
    SuperTimePickerState next = state();
    const QTime t = next.selectedTime;
    if (wheel == SuperTimeWheel::hours) {
        next.currentHourIndex = index;
        next.selectedTime = QTime(getHoursFromIndex(index), t.minute());
    } else {
        next.currentMinuteIndex = index;
        next.selectedTime = QTime(t.hour(), getMinuteFromIndex(index));
    }
    return next;
}

} // namespace orv
