#include "modules/worktime/providers/state/hours.h"

#include <algorithm>

namespace orv {

namespace {

// The list with every entry of the entry's id replaced by it. Readers keep
// the list they hold: the copy is made before anything is written.
QList<HourModel> replacingId(const QList<HourModel>& list, const HourModel& entry) {
    QList<HourModel> next = list;
    std::replace_if(
        next.begin(), next.end(), [&](const HourModel& e) { return e.id == entry.id; }, entry);
    return next;
}

bool lists(const QList<HourModel>& list, int id) {
    return std::any_of(list.cbegin(), list.cend(), [id](const HourModel& e) { return e.id == id; });
}

} // namespace

void Hours::add(const HourModel& entry) {
    if (entry.id != 0 && lists(state(), entry.id)) {
        set(replacingId(state(), entry));
        return;
    }
    QList<HourModel> next = state();
    next.append(entry);
    set(std::move(next));
}

void Hours::update(const HourModel& entry) {
    // Nothing to replace: the same entries, published all the same.
    set(lists(state(), entry.id) ? replacingId(state(), entry) : state());
}

void Hours::deleteById(int id) {
    QList<HourModel> next = state();
    next.removeIf([id](const HourModel& e) { return e.id == id; });
    set(std::move(next));
}

} // namespace orv
