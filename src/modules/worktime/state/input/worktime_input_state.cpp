/*
 * Gives the form state its starting value, a text form and a hash. Two overload sets, textOf and
 * hashOf, handle the models and simple values, and their list and optional templates call back
 * into the same set, so an optional list of models needs no function of its own. toString and
 * qHash then walk the fields by hand in the order the header declares them, while equality is
 * defaulted there. A field added to the struct therefore joins the comparison by itself, but has
 * to be added to both walks here.
 */
#include "modules/worktime/state/input/worktime_input_state.h"

#include <QHashFunctions>
#include <QStringList>

namespace orv {

namespace {

QString textOf(const ProjectModel& p) {
    return QStringLiteral("ProjectModel(id: %1, name: %2)").arg(p.id).arg(p.name);
}
QString textOf(const ProjectStructureModel& s) {
    return QStringLiteral("ProjectStructureModel(id: %1, name: %2, projectId: %3)")
        .arg(s.id)
        .arg(s.name)
        .arg(s.projectId);
}
QString textOf(const ProjectSegmentModel& s) {
    return QStringLiteral("ProjectSegmentModel(id: %1, name: %2, projectStructureId: %3)")
        .arg(s.id)
        .arg(s.name)
        .arg(s.projectStructureId);
}
// The two texts at the end go in through one arg call, which replaces both markers in a single
// pass, so a percent sign in the first is not taken for the marker of the second.
QString textOf(const ProjectArticleModel& a) {
    return QStringLiteral("ProjectArticleModel(id: %1, name: %2, projectStructureId: %3, "
                          "projectSegmentId: %4, txtSysProductiv: %5, txtSysWorktype: %6)")
        .arg(a.id)
        .arg(a.name)
        .arg(a.projectStructureId)
        .arg(a.projectSegmentId)
        .arg(a.txtSysProductiv, a.txtSysWorktype);
}
QString textOf(const WorktimeConfigModel& c) {
    return QStringLiteral("WorktimeConfigModel(timeMinuteIntervalInput: %1, returnBookingDuration: %2, "
                          "maxHoursDayLimit: %3, maxHoursWeekLimit: %4)")
        .arg(c.timeMinuteIntervalInput)
        .arg(c.returnBookingDuration)
        .arg(c.maxHoursDayLimit)
        .arg(c.maxHoursWeekLimit);
}
QString textOf(const TimeOfDay& t) {
    return t.toString();
}
// An invalid date, such as a default-constructed one, gives an empty text.
QString textOf(const QDateTime& d) {
    return d.toString(Qt::ISODateWithMs);
}
QString textOf(const QString& s) {
    return s;
}
QString textOf(int v) {
    return QString::number(v);
}
// QString::number keeps six significant digits by default: 7.3333333 shows as 7.33333. Two states
// can therefore print alike and still compare unequal.
QString textOf(double v) {
    return QString::number(v);
}
QString textOf(bool v) {
    return v ? QStringLiteral("true") : QStringLiteral("false");
}
// The overload for T must be declared above this template, because argument-dependent lookup does
// not reach into an unnamed namespace. An empty list gives "[]".
template <class T> QString textOf(const QList<T>& list) {
    QStringList items;
    for (const T& item : list)
        items << textOf(item);
    return u'[' + items.join(QStringLiteral(", ")) + u']';
}
// Stands below the list template for the same reason: the text of an optional list needs that
// template to be visible here.
template <class T> QString textOf(const std::optional<T>& value) {
    return value ? textOf(*value) : QStringLiteral("null");
}

size_t hashOf(const ProjectModel& p, size_t seed) {
    return qHashMulti(seed, p.id, p.name);
}
size_t hashOf(const ProjectStructureModel& s, size_t seed) {
    return qHashMulti(seed, s.id, s.name, s.projectId);
}
size_t hashOf(const ProjectSegmentModel& s, size_t seed) {
    return qHashMulti(seed, s.id, s.name, s.projectStructureId);
}
size_t hashOf(const ProjectArticleModel& a, size_t seed) {
    return qHashMulti(seed, a.id, a.name, a.projectStructureId, a.projectSegmentId, a.txtSysProductiv,
                      a.txtSysWorktype);
}
size_t hashOf(const WorktimeConfigModel& c, size_t seed) {
    return qHashMulti(seed, c.timeMinuteIntervalInput, c.returnBookingDuration, c.maxHoursDayLimit,
                      c.maxHoursWeekLimit);
}
size_t hashOf(const TimeOfDay& t, size_t seed) {
    return qHashMulti(seed, t.hour, t.minute);
}
// Qt's hash agrees with its equality for dates: two values that name the same instant in different
// zones compare equal and hash alike.
size_t hashOf(const QDateTime& d, size_t seed) {
    return qHash(d, seed);
}
size_t hashOf(const QString& s, size_t seed) {
    return qHash(s, seed);
}
// Each element's hash is the seed of the next, so the order of the elements counts. The size goes
// in last, so that even an empty list changes the seed and neighbouring lists stay apart: an
// element moved from one to the other alters the result.
template <class T> size_t hashOf(const QList<T>& list, size_t seed) {
    for (const T& item : list)
        seed = hashOf(item, seed);
    return qHashMulti(seed, list.size());
}
// The flag is mixed in before the value, so that none and a present but default value take
// different paths.
template <class T> size_t hashOf(const std::optional<T>& value, size_t seed) {
    return value ? hashOf(*value, qHashMulti(seed, true)) : qHashMulti(seed, false);
}

} // namespace

WorktimeInputState WorktimeInputState::placeholder(const QDateTime& now) {
    // Only hour and minute are taken, in the zone that now itself carries: 14:37:52 becomes 14:37.
    // An invalid now would give -1 for both, as QTime does.
    const TimeOfDay time{now.time().hour(), now.time().minute()};
    WorktimeInputState s;
    s.selectedDate = now;
    s.startTime = time;
    s.endTime = time;
    s.breakDuration = time;
    s.totalHours = time;
    s.selectedStartDate = now;
    return s;
}

QString WorktimeInputState::toString() const {
    // The texts are joined, not inserted through arg, so a comment that contains "%1" appears as
    // it was typed.
    const QList<std::pair<const char*, QString>> fields{
        {"projectList", textOf(projectList)},
        {"projectStructureList", textOf(projectStructureList)},
        {"projectSegmentList", textOf(projectSegmentList)},
        {"projectArticleList", textOf(projectArticleList)},
        {"selectedProject", textOf(selectedProject)},
        {"selectedProjectStructure", textOf(selectedProjectStructure)},
        {"selectedProjectSegment", textOf(selectedProjectSegment)},
        {"selectedProjectArticle", textOf(selectedProjectArticle)},
        {"hourDataId", textOf(hourDataId)},
        {"isApproval", textOf(isApproval)},
        {"selectedDate", textOf(selectedDate)},
        {"startTime", textOf(startTime)},
        {"endTime", textOf(endTime)},
        {"breakDuration", textOf(breakDuration)},
        {"totalHours", textOf(totalHours)},
        {"filledTotalHours", textOf(filledTotalHours)},
        {"isLunch", textOf(isLunch)},
        {"initialKm", textOf(initialKm)},
        {"initialComment", textOf(initialComment)},
        {"validationMessage", textOf(validationMessage)},
        {"uiHelperTimeSpacewithBreak", textOf(uiHelperTimeSpacewithBreak)},
        {"maxWorkHoursPerDay", textOf(maxWorkHoursPerDay)},
        {"isEditable", textOf(isEditable)},
        {"selectedStartDate", textOf(selectedStartDate)},
        {"selectedEndDate", textOf(selectedEndDate)},
        {"config", textOf(config)},
    };
    QStringList parts;
    for (const auto& [name, value] : fields)
        parts << QLatin1String(name) + QStringLiteral(": ") + value;
    return QStringLiteral("WorktimeInputState(") + parts.join(QStringLiteral(", ")) + u')';
}

// Each step takes the result of the one before as its seed, so every line must pass seed on; a
// line that started afresh would drop the fields above it from the hash.
size_t qHash(const WorktimeInputState& s, size_t seed) {
    seed = hashOf(s.projectList, seed);
    seed = hashOf(s.projectStructureList, seed);
    seed = hashOf(s.projectSegmentList, seed);
    seed = hashOf(s.projectArticleList, seed);
    seed = hashOf(s.selectedProject, seed);
    seed = hashOf(s.selectedProjectStructure, seed);
    seed = hashOf(s.selectedProjectSegment, seed);
    seed = hashOf(s.selectedProjectArticle, seed);
    // Plain numbers and flags go to qHashMulti directly, since hashOf has no overload for them.
    seed = qHashMulti(seed, s.hourDataId, s.isApproval);
    seed = hashOf(s.selectedDate, seed);
    seed = hashOf(s.startTime, seed);
    seed = hashOf(s.endTime, seed);
    seed = hashOf(s.breakDuration, seed);
    seed = hashOf(s.totalHours, seed);
    // The optional template would need a hashOf for double, which does not exist, so its pattern
    // is written out here: the flag first, then the value. None and 0.0 hours thus stay distinct.
    seed = s.filledTotalHours ? qHashMulti(seed, true, *s.filledTotalHours) : qHashMulti(seed, false);
    seed = qHashMulti(seed, s.isLunch, s.initialKm, s.initialComment);
    seed = hashOf(s.validationMessage, seed);
    seed = qHashMulti(seed, s.uiHelperTimeSpacewithBreak, s.maxWorkHoursPerDay, s.isEditable);
    seed = hashOf(s.selectedStartDate, seed);
    seed = hashOf(s.selectedEndDate, seed);
    return hashOf(s.config, seed);
}

} // namespace orv
