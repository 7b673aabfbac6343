#pragma once

#include <QTime>

#include "core/scope/state_holder.h"
#include "shared/controls/time_picker/super_time_helper.h"

namespace orv {

enum class SuperTimeWheel { hours, minutes };

// What the picker shows: the chosen time and the entry under the selection
// line of each wheel.
struct SuperTimePickerState {
    QTime selectedTime;
    int currentHourIndex = 0;
    int currentMinuteIndex = 0;

    bool operator==(const SuperTimePickerState&) const = default;
};

// The result of feeding one vertical drag movement to a wheel: whole entries
// to move and what is carried into the next movement.
struct SuperTimeWheelDragStep {
    int steps = 0;
    double accumulator = 0;
};

// Dragging upwards (a negative deltaY, as in screen coordinates) adds to the
// accumulator; every full itemExtent in it moves the wheel one entry (later
// values for upwards) and the rest is kept for the next movement.
SuperTimeWheelDragStep superTimeWheelDrag(double accumulator, double deltaY, double itemExtent);

// The value logic of the time picker with its hour and minute wheels. The
// wheels move only by the inputs below (arrow buttons, drags, the mouse
// wheel); there is no free scrolling and no keyboard input. A view shows the
// entries of hourEntries()/minuteEntries(), animates each wheel to the
// current index after changed(), draws entries equal to the selected time's
// hour or minute as selected, and calls confirm() from its check button.
// Nothing is reported before confirmation.
class SuperTimePickerController : public Notifier<SuperTimePickerState> {
    Q_OBJECT

public:
    // Fixed height of a wheel entry; also the drag distance of one step.
    static constexpr double itemExtent = 50;
    // How long a wheel animates to a new entry (ease-out), for the view.
    static constexpr int scrollAnimationMs = 120;
    // The arrow buttons show only on screens at least this wide.
    static constexpr int arrowButtonsMinScreenWidth = 800;

    // minuteInterval is normalised (an interval that does not divide 60 gives 1).
    SuperTimePickerController(int minuteInterval, QTime initialTime, QObject* parent = nullptr);

    int interval() const { return m_interval; }
    const QList<SuperTimeHelper>& hourEntries() const { return m_hours.validTimes; }
    const QList<SuperTimeHelper>& minuteEntries() const { return m_minutes.validTimes; }
    const QList<SuperTimeHelper>& entries(SuperTimeWheel wheel) const;
    int currentIndex(SuperTimeWheel wheel) const;

    // The value of an entry (clamped to the wheel's entries).
    int getHoursFromIndex(int index) const;
    int getMinuteFromIndex(int index) const;

    // The entries within `radius` of the current one, nearest the start
    // first; fewer at the ends of the wheel.
    QList<SuperTimeHelper> entriesAround(SuperTimeWheel wheel, int radius) const;

    // Whether an entry is drawn as selected: its value is the selected hour
    // (minute). An unaligned initial minute looks selected only at its place.
    bool isSelectedEntry(SuperTimeWheel wheel, int index) const;

    // Moves a wheel by whole entries, held within its first and last entry.
    // Returns whether the current entry changed.
    bool scrollHourBy(int delta) { return scrollBy(SuperTimeWheel::hours, delta); }
    bool scrollMinuteBy(int delta) { return scrollBy(SuperTimeWheel::minutes, delta); }
    bool scrollBy(SuperTimeWheel wheel, int delta);

    // Arrow buttons above and below a wheel.
    void arrowUp(SuperTimeWheel wheel) { scrollBy(wheel, -1); }
    void arrowDown(SuperTimeWheel wheel) { scrollBy(wheel, +1); }
    static bool showsArrowButtons(int screenWidth) { return screenWidth >= arrowButtonsMinScreenWidth; }

    // A vertical drag on a wheel: begin, then each movement's deltaY in
    // screen coordinates. Returns the entries moved by this movement.
    void beginDrag(SuperTimeWheel wheel);
    int dragBy(SuperTimeWheel wheel, double deltaY);

    // A mouse-wheel signal over a wheel; downwardAmount > 0 means scrolling
    // down (a view passes -QWheelEvent::angleDelta().y()). One entry per signal.
    void pointerScroll(SuperTimeWheel wheel, double downwardAmount);

    // A wheel came to rest on an entry by itself; that entry becomes current.
    void selectIndex(SuperTimeWheel wheel, int index);

    // Reports the selected time through timeSelected(); the view then closes.
    void confirm();

signals:
    void timeSelected(QTime time);

private:
    SuperTimePickerState withIndex(SuperTimeWheel wheel, int index) const;

    int m_interval;
    SuperTimeWheelEntries m_hours;
    SuperTimeWheelEntries m_minutes;
    double m_hourDrag = 0;
    double m_minuteDrag = 0;
};

} // namespace orv
