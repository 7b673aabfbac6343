/*
 * Keeps one tenant's hour-entry form as a single published state that is filled, edited and locked
 * from lists other holders have already loaded. A load picks a source entry, derives the project
 * levels, the times and the editability from it and publishes the result. The setters each copy
 * the current value, change it, bring the dependent fields back in line and publish the copy, and
 * do nothing while no value is there. So a load has to succeed, or the placeholder still stand,
 * before a choice takes effect. When the booked hours failed to load, the form waits for their
 * holder to change and then repeats the kept request.
 */
#include "modules/worktime/state/input/worktime_input.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include <QHash>

#include "core/time/app_date.h"
#include "core/time/app_time.h"
#include "core/time/minute_interval.h"

namespace orv {

namespace {

// Also a valid end of a period: 1440 means 24:00, while the last minute a clock time can show is
// 1439.
constexpr int kMinutesPerDay = 1440;
// This and the limit below stand in while the tenant has no configuration.
constexpr int kDefaultBookingWindowDays = 7;
constexpr double kDefaultMaxHoursPerDay = 10.0;

// Compared as exact, case-sensitive text with the system fields of an article, so a change here
// decides which articles count as time off.
const QString kAbsence = QStringLiteral("absenz");
const QString kHoliday = QStringLiteral("ferien");

int minutesOf(TimeOfDay time) {
    return time.hour * 60 + time.minute;
}

// Not clamped: a length of 24 hours stays 24:00.
TimeOfDay timeOf(int minutes) {
    return TimeOfDay{minutes / 60, minutes % 60};
}

// Cast to whole seconds first, so an absent duration, zero and anything shorter than a second all
// count as no time.
bool nonZero(const std::optional<AppDuration>& duration) {
    return duration && std::chrono::duration_cast<std::chrono::seconds>(*duration).count() != 0;
}

// Keeps the list's order, on which the callers rely when they take a first or only child.
template <class T, class Pred> QList<T> filtered(const QList<T>& list, Pred pred) {
    QList<T> out;
    for (const T& item : list) {
        if (pred(item))
            out.append(item);
    }
    return out;
}

// Returns a copy, which stays valid when the list changes later; with duplicate ids the earliest
// one wins.
template <class T> std::optional<T> firstWithId(const QList<T>& list, int id) {
    for (const T& item : list) {
        if (item.id == id)
            return item;
    }
    return std::nullopt;
}

QList<ProjectStructureModel> structuresOfProject(const QList<ProjectStructureModel>& all, int projectId) {
    return filtered(all, [projectId](const ProjectStructureModel& s) { return s.projectId == projectId; });
}

QList<ProjectSegmentModel> segmentsOfStructure(const QList<ProjectSegmentModel>& all, int structureId) {
    return filtered(
        all, [structureId](const ProjectSegmentModel& g) { return g.projectStructureId == structureId; });
}

// Both ids have to match: a segment id alone would also let in articles that belong to another
// structure.
QList<ProjectArticleModel> articlesOf(const QList<ProjectArticleModel>& all, int structureId, int segmentId) {
    return filtered(all, [structureId, segmentId](const ProjectArticleModel& a) {
        return a.projectStructureId == structureId && a.projectSegmentId == segmentId;
    });
}

} // namespace

// Starts with a placeholder value, so the form has something to show before the first load. The
// list holders are looked up once by tenant id and kept as references, so they have to outlive
// this object.
WorktimeInput::WorktimeInput(AppScope& scope, int tenantId, const AppClock* clock)
    : Notifier(AsyncValue<WorktimeInputState>::data(
          WorktimeInputState::placeholder(AppTime::now(AppClock::orCurrent(clock))))),
      m_scope(scope), m_tenantId(tenantId), m_clock(clock), m_service(clock),
      m_hours(scope.read(hoursProvider, tenantId)), m_projects(scope.read(projectsProvider, tenantId)),
      m_structures(scope.read(projectStructuresProvider, tenantId)),
      m_segments(scope.read(projectSegmentsProvider, tenantId)),
      m_articles(scope.read(projectArticlesProvider, tenantId)),
      m_requiredHours(scope.read(requiredHoursProvider, tenantId)),
      m_config(scope.read(worktimeConfigProvider, tenantId)),
      m_authorizations(scope.read(worktimeAuthorizationsProvider, tenantId)) {
    // Only a load that waits for the hours follows them; an open form
    // keeps its values while entries are booked or pushed.
    connect(&m_hours, &StateHolder::changed, this, [this] {
        // The load sets m_needsHours anew, so this following ends by itself with the first change
        // after which the hours are no longer marked as failed. Without a kept request there is
        // nothing to repeat.
        if (m_needsHours && m_request)
            loadData(m_request->hourDataId, m_request->date, m_request->preset);
    });
}

// The clock is resolved on each call, so the booking window moves on with the day although the
// form lives long.
QDateTime WorktimeInput::now() const {
    return AppTime::now(AppClock::orCurrent(m_clock));
}

// The result serves twice: as the step for rounding and as the shortest period the time setters
// leave.
int WorktimeInput::intervalOf(const std::optional<WorktimeConfigModel>& config) {
    return MinuteInterval::normalize(config ? config->timeMinuteIntervalInput : 1);
}

// Sets a data state whatever stood there before. The setters therefore check current() first,
// otherwise a change made while loading would cover the loading or error state.
void WorktimeInput::publish(WorktimeInputState next) {
    setState(AsyncValue<WorktimeInputState>::data(std::move(next)));
}

void WorktimeInput::loadData(int hourDataId, const QDateTime& date, const std::optional<HourModel>& preset) {
    // Kept for a load again (the arguments may be the kept request's own:
    // the new one is made before the old one goes).
    m_request = Request{hourDataId, date, preset};
    // Taken before any list is read: with a failed hours load an existing entry would look missing
    // and the day's open hours would come out too high.
    m_needsHours = m_hours.loadFailed();
    // Published before the outcome is known, so while a reload of the hours runs the form stays in
    // loading until their change starts this method again.
    setState(AsyncValue<WorktimeInputState>::loading());
    if (m_needsHours) {
        // A reload of the hours under way ends in their change.
        if (!m_hours.isLoading())
            setState(AsyncValue<WorktimeInputState>::error(QString(), m_hours.loadFailure()));
        return;
    }
    try {
        publish(loadedState(hourDataId, date, preset));
    } catch (const std::exception& e) {
        // A failure while building the state ends here as the error state; the request stays kept,
        // so rebuildIfFailed() can run it again.
        setState(AsyncValue<WorktimeInputState>::error(QString::fromUtf8(e.what())));
    }
}

// Acts only on a failed load that has a request to repeat; a loading or filled form is left alone.
void WorktimeInput::rebuildIfFailed() {
    if (!state().hasError() || !m_request)
        return;
    // Loading the form again would fail at once for the same reason, so the hours are reloaded
    // instead. Their change then runs the kept request through the connection made in the
    // constructor.
    if (m_needsHours)
        return m_scope.read(hoursReloadProvider, m_tenantId).rebuildIfFailed();
    loadData(m_request->hourDataId, m_request->date, m_request->preset);
}

// Builds the whole state from the lists without publishing, so an exception on the way leaves no
// half-filled form. The source entry is chosen first, because the project levels, the mode and the
// times all depend on it.
WorktimeInputState WorktimeInput::loadedState(int hourDataId, const QDateTime& date,
                                              const std::optional<HourModel>& preset) const {
    const QList<HourModel>& hours = m_hours.state();
    const QList<ProjectStructureModel>& structures = m_structures.state();
    const std::optional<WorktimeConfigModel>& config = m_config.state();
    const int n = intervalOf(config);

    WorktimeInputState s;
    s.projectList = m_projects.state();
    s.projectStructureList = QList<ProjectStructureModel>();
    s.projectSegmentList = QList<ProjectSegmentModel>();
    s.projectArticleList = QList<ProjectArticleModel>();
    s.hourDataId = hourDataId;
    s.selectedDate = date;
    s.maxWorkHoursPerDay = config ? config->maxHoursDayLimit : kDefaultMaxHoursPerDay;
    s.isEditable = _checkIsEditable(date, config);
    s.config = config;

    // The order decides: a preset wins over an id, and an id over the last entry. An id that is
    // not listed leaves the source empty and does not fall back to the last entry, so the form
    // never shows another entry's values under that id.
    std::optional<HourModel> source;
    if (preset) {
        source = preset;
    } else if (hourDataId != 0) {
        source = firstWithId(hours, hourDataId);
    } else if (const std::optional<HourModel> last = m_service.getLastEntry(hours, m_articles.state())) {
        // A new entry starts from the last productive one's project and
        // article, not from its extras.
        source = last->copyWith({.lunch = false, .km = 0, .comment = QString(), .approval = false});
    }

    if (source) {
        // The project is known only through the structure, so when the structure is no longer
        // listed all levels stay unselected and their lists empty. The extras below are taken over
        // all the same.
        if (const std::optional<ProjectStructureModel> structure =
                firstWithId(structures, source->projectStructureId)) {
            const int projectId = structure->projectId;
            s.projectStructureList = structuresOfProject(structures, projectId);
            s.projectSegmentList = segmentsOfStructure(m_segments.state(), source->projectStructureId);
            s.projectArticleList =
                articlesOf(m_articles.state(), source->projectStructureId, source->projectSegmentId);
            s.selectedProject = firstWithId(m_projects.state(), projectId);
            // Looked up in the lists just filtered, so a selection is one of the choices offered.
            // A segment or article that no longer fits its parent comes out as none.
            s.selectedProjectStructure = firstWithId(*s.projectStructureList, source->projectStructureId);
            s.selectedProjectSegment = firstWithId(*s.projectSegmentList, source->projectSegmentId);
            s.selectedProjectArticle = firstWithId(*s.projectArticleList, source->projectArticleId);
        }
        // Approval can only take the right to edit away; it never opens an entry the booking
        // window has closed.
        if (source->approval)
            s.isEditable = false;
        s.isLunch = source->lunch;
        s.initialKm = source->km;
        s.initialComment = source->comment;
    }

    // An entry without a break counts as an hours entry.
    // A preset is a clocked period: shown with its times.
    const bool hasTimes = preset || (source && nonZero(source->startTime) && nonZero(source->endTime) &&
                                     nonZero(source->breakTime));
    s.uiHelperTimeSpacewithBreak = resolveWorktimeInputUsesFromTo(m_authorizations.state(), hasTimes);

    std::optional<double> total;
    // A stored or clocked entry shows its own hours, while a new one proposes what the day still
    // requires.
    if (hourDataId != 0 || preset)
        total = source ? std::optional<double>(source->workHours) : std::nullopt;
    else
        total = _remainingRequiredHoursForDay(date);

    s.startTime = AppTime::convertDurationToTimeOfDay(source ? source->startTime : std::nullopt);
    s.endTime = AppTime::convertDurationToTimeOfDay(source ? source->endTime : std::nullopt);
    s.breakDuration = AppTime::convertDurationToTimeOfDay(source ? source->breakTime : std::nullopt);
    s.totalHours = AppTime::convertDoubleToTimeOfDay(total);

    // Only a new, empty form gets proposed values here; doing the same for a stored or clocked
    // entry would overwrite its real times. In from/to mode the suggested period replaces all four
    // times, so they fit each other. In hours mode only the total is used and rounded to the
    // interval.
    if (hourDataId == 0 && !preset) {
        if (s.uiHelperTimeSpacewithBreak) {
            const SuggestedWorkPeriod period = m_service.getSuggestedWorkPeriodForDay(date, hours);
            s.startTime = AppTime::convertDurationToTimeOfDay(period.start);
            s.endTime = AppTime::convertDurationToTimeOfDay(period.end);
            s.breakDuration = AppTime::convertDurationToTimeOfDay(period.breakTime);
            s.totalHours = AppTime::convertDurationToTimeOfDay(period.total);
        } else {
            s.totalHours = _roundTimeToInterval(s.totalHours, n);
        }
    }
    s.selectedStartDate = source ? AppTime::inAppZone(source->date.dateTime()) : date;
    return s;
}

// Reads the approval from the current list and not from the form's state, so an approval that
// arrived after the form was opened counts as well. A new entry and an id not listed are not
// approved.
bool WorktimeInput::editedEntryApproved(int hourDataId) const {
    if (hourDataId == 0)
        return false;
    const std::optional<HourModel> entry = firstWithId(m_hours.state(), hourDataId);
    return entry && entry->approval;
}

// Takes the dates as wall-clock times and, without an end, treats the range as the single first
// day.
void WorktimeInput::selectDateRange(const QDateTime& start, const std::optional<QDateTime>& end) {
    const std::optional<WorktimeInputState> cur = current();
    if (!cur)
        return;
    const QDateTime first = AppTime::fromWallClock(start);
    const std::optional<QDateTime> last =
        end ? std::optional<QDateTime>(AppTime::fromWallClock(*end)) : std::nullopt;

    // Both ends have to lie in the booking window, so a range that starts too far back is locked
    // even when its end is recent.
    WorktimeInputState next = *cur;
    // An approved entry stays locked whatever range the form sets.
    next.isEditable = _checkIsEditable(first, cur->config) &&
                      (!last || _checkIsEditable(*last, cur->config)) &&
                      !editedEntryApproved(cur->hourDataId);
    // An existing entry keeps its total, turned into decimal hours: 7:30 becomes 7 + 30 / 60 =
    // 7.5. A new one gets the open hours of the range, 0 when there are none.
    const double hoursPerDay = cur->hourDataId != 0 ? cur->totalHours.hour + cur->totalHours.minute / 60.0
                                                    : openHoursOfFirstDay(first, last.value_or(first));
    next.totalHours = AppTime::convertDoubleToTimeOfDay(hoursPerDay);
    // A new entry books the day's open hours as they are.
    next.filledTotalHours =
        cur->hourDataId == 0 && hoursPerDay > 0 ? std::optional<double>(hoursPerDay) : std::nullopt;
    next.selectedStartDate = first;
    next.selectedEndDate = last;
    publish(std::move(next));
}

// Finds the first day of the range with required hours still open and returns that day's amount,
// not a sum. If Monday is fully booked and Tuesday has 8 hours open, a range from Monday to Friday
// gives 8. A reversed range, or one without open hours, gives 0.
double WorktimeInput::openHoursOfFirstDay(const QDateTime& first, const QDateTime& last) const {
    const qint64 firstDay = AppDate::toProtoDays(first);
    const qint64 lastDay = AppDate::toProtoDays(last);
    if (lastDay < firstDay)
        return 0.0;
    // One pass over each list, then one lookup per day of the range.
    QHash<qint64, const RequiredHoursModel*> requiredByDay;
    // The first record of a day wins over later ones. The map holds pointers into the list, which
    // works because nothing here changes the list before the last lookup.
    for (const RequiredHoursModel& r : m_requiredHours.state()) {
        const qint64 day = r.date.dayNumber();
        if (day >= firstDay && day <= lastDay && !requiredByDay.contains(day))
            requiredByDay.insert(day, &r);
    }
    if (requiredByDay.isEmpty())
        return 0.0;
    QHash<qint64, double> bookedByDay;
    for (const HourModel& e : m_hours.state()) {
        const qint64 day = e.date.dayNumber();
        // Several entries of a day add up: 3.5 and 4 hours count as 7.5 booked, since operator[]
        // starts a new day at 0.
        if (day >= firstDay && day <= lastDay)
            bookedByDay[day] += e.workHours;
    }
    for (qint64 day = firstDay; day <= lastDay; ++day) {
        const RequiredHoursModel* record = requiredByDay.value(day, nullptr);
        // A day without a record requires nothing and is passed over, so it neither ends the
        // search nor counts as open.
        if (!record)
            continue;
        const double open = record->remainingRequiredHours(bookedByDay.value(day, 0.0));
        if (open > 0.0)
            return open;
    }
    return 0.0;
}

bool WorktimeInput::trySelectAbsence() {
    return _trySelectArticle(ArticleKind::absence);
}

bool WorktimeInput::trySelectHoliday() {
    return _trySelectArticle(ArticleKind::holiday);
}

// Finds the article first and climbs from it to segment, structure and project. Only the first
// matching article is tried, and every level has to be found before anything is published, so a
// false result leaves the form unchanged.
bool WorktimeInput::_trySelectArticle(ArticleKind kind) {
    const std::optional<WorktimeInputState> cur = current();
    if (!cur)
        return false;
    const QList<ProjectArticleModel>& articles = m_articles.state();
    const auto isKind = [kind](const ProjectArticleModel& a) {
        if (kind == ArticleKind::holiday)
            return a.txtSysWorktype == kHoliday;
        // An article can carry both marks, so holidays are excluded here; otherwise choosing an
        // absence could select a holiday article.
        return a.txtSysProductiv == kAbsence && a.txtSysWorktype != kHoliday;
    };
    const auto article = std::find_if(articles.cbegin(), articles.cend(), isKind);
    if (article == articles.cend())
        return false;
    const std::optional<ProjectStructureModel> structure =
        firstWithId(m_structures.state(), article->projectStructureId);
    const std::optional<ProjectSegmentModel> segment =
        firstWithId(m_segments.state(), article->projectSegmentId);
    if (!structure || !segment)
        return false;
    const std::optional<ProjectModel> project = firstWithId(m_projects.state(), structure->projectId);
    if (!project)
        return false;

    // All levels go out in one state instead of through the cascade methods, which would publish
    // intermediate states and select single children on their own.
    WorktimeInputState next = *cur;
    next.projectStructureList = structuresOfProject(m_structures.state(), project->id);
    next.projectSegmentList = segmentsOfStructure(m_segments.state(), structure->id);
    next.projectArticleList = articlesOf(articles, structure->id, segment->id);
    next.selectedProject = project;
    next.selectedProjectStructure = structure;
    next.selectedProjectSegment = segment;
    next.selectedProjectArticle = *article;
    publish(std::move(next));
    return true;
}

// Changing a level clears the choices below it, since they belong to the former parent.
void WorktimeInput::selectProject(const ProjectModel& project) {
    const std::optional<WorktimeInputState> cur = current();
    if (!cur)
        return;
    WorktimeInputState next = *cur;
    const QList<ProjectStructureModel> structures = structuresOfProject(m_structures.state(), project.id);
    next.projectStructureList = structures;
    next.selectedProject = project;
    next.selectedProjectStructure.reset();
    next.selectedProjectSegment.reset();
    next.selectedProjectArticle.reset();
    publish(std::move(next));
    // Has to follow the publish: the next step reads current() again and would otherwise build on
    // the old project. With one child on each level, a single choice runs down to the article.
    if (structures.size() == 1)
        selectProjectStructure(structures.first());
}

// Same pattern one level down; the published structure is also what the segment step needs to find
// its articles.
void WorktimeInput::selectProjectStructure(const ProjectStructureModel& structure) {
    const std::optional<WorktimeInputState> cur = current();
    if (!cur)
        return;
    WorktimeInputState next = *cur;
    const QList<ProjectSegmentModel> segments = segmentsOfStructure(m_segments.state(), structure.id);
    next.projectSegmentList = segments;
    next.selectedProjectStructure = structure;
    next.selectedProjectSegment.reset();
    next.selectedProjectArticle.reset();
    publish(std::move(next));
    if (segments.size() == 1)
        selectProjectSegment(segments.first());
}

void WorktimeInput::selectProjectSegment(const ProjectSegmentModel& segment) {
    const std::optional<WorktimeInputState> cur = current();
    if (!cur)
        return;
    WorktimeInputState next = *cur;
    // Without a structure no article matches.
    const QList<ProjectArticleModel> articles =
        cur->selectedProjectStructure
            ? articlesOf(m_articles.state(), cur->selectedProjectStructure->id, segment.id)
            : QList<ProjectArticleModel>();
    next.projectArticleList = articles;
    next.selectedProjectSegment = segment;
    next.selectedProjectArticle.reset();
    publish(std::move(next));
    if (articles.size() == 1)
        selectProjectArticle(articles.first());
}

void WorktimeInput::selectProjectArticle(const ProjectArticleModel& article) {
    std::optional<WorktimeInputState> next = current();
    if (!next)
        return;
    next->selectedProjectArticle = article;
    publish(std::move(*next));
}

// Shared end of the start and end setters for a period already made consistent. The total is
// computed from the unshortened end: 08:00 to 24:00 with a 60-minute break gives 1440 - 480 - 60 =
// 900, so 15:00, although the end reads 23:59.
void WorktimeInput::publishPeriod(WorktimeInputState next, int start, int end, int breakMinutes) {
    next.startTime = timeOf(start);
    // 24:00 is shown as the day's last minute.
    next.endTime = timeOf(end == kMinutesPerDay ? kMinutesPerDay - 1 : end);
    next.breakDuration = timeOf(breakMinutes);
    next.totalHours = timeOf(std::clamp(end - start - breakMinutes, 0, kMinutesPerDay));
    publish(std::move(next));
}

// Treats two cases differently: a new entry in from/to mode moves as a block, while any other
// keeps its end where possible and lets the total change. With an interval of 15 and a period from
// 08:00 to 12:00 with a 30-minute break, a start of 13:00 moves the end to 14:00, keeps the break
// and leaves a total of 0:30.
void WorktimeInput::selectedStartTime(TimeOfDay time) {
    std::optional<WorktimeInputState> cur = current();
    if (!cur)
        return;
    const int n = intervalOf(cur->config);
    if (cur->hourDataId == 0 && cur->uiHelperTimeSpacewithBreak) {
        // A new period keeps its length: the end follows the start.
        cur->startTime = _roundTimeToInterval(time, n);
        cur->endTime = _calculateSuggestedEndTime(cur->breakDuration, cur->startTime, cur->totalHours);
        publish(std::move(*cur));
        return;
    }
    // Leaves room for one interval before midnight: with n = 15 the latest start is 1425, so
    // 23:45.
    const int s = std::min(minutesOf(time), kMinutesPerDay - n);
    int e = minutesOf(cur->endTime);
    if (s >= e)
        e = s + 60;
    e = std::min(e, kMinutesPerDay);
    // The break may take at most the period less one interval. The inner max keeps the upper bound
    // from falling below 0, which std::clamp does not allow.
    int b = std::clamp(minutesOf(cur->breakDuration), 0, std::max(0, e - s - n));
    // Reached when the end lies after the start but by less than an interval. 08:00 to 08:05 with
    // n = 15 becomes 08:00 to 08:15 without a break.
    if (e - s < n) {
        e = std::min(s + n, kMinutesPerDay);
        b = 0;
    }
    publishPeriod(std::move(*cur), s, e, b);
}

// Mirror of the start setter for the other side: the end is kept and the start gives way. With a
// start of 08:00, an end of 07:30 moves the start to 06:30, one hour before.
void WorktimeInput::selectedEndTime(TimeOfDay time) {
    std::optional<WorktimeInputState> cur = current();
    if (!cur)
        return;
    const int n = intervalOf(cur->config);
    // An end before the first interval is raised to it, so a period starting at midnight still has
    // its shortest length.
    const int e = std::min(std::max(minutesOf(time), n), kMinutesPerDay);
    int s = minutesOf(cur->startTime);
    if (s >= e)
        s = std::max(0, e - 60);
    int b = std::clamp(minutesOf(cur->breakDuration), 0, std::max(0, e - s - n));
    if (e - s < n) {
        s = std::clamp(e - n, 0, kMinutesPerDay);
        b = 0;
    }
    publishPeriod(std::move(*cur), s, e, b);
}

// Leaves start and end alone and takes the change out of the total. From 08:00 to 17:00 with n =
// 15 the span is 540 minutes, so a break of 45 leaves 495, which is 8:15, and no break can exceed
// 525.
void WorktimeInput::selectedBreakTime(TimeOfDay time) {
    std::optional<WorktimeInputState> cur = current();
    if (!cur)
        return;
    const int n = intervalOf(cur->config);
    const int s = minutesOf(cur->startTime);
    int span = minutesOf(cur->endTime) - s;
    // Without a positive span one interval is assumed, so the break becomes 0 and the total is
    // that interval, cut off at midnight.
    if (span < 1)
        span = std::clamp(s + n, 0, kMinutesPerDay) - s;
    // A break always leaves at least one interval of work.
    const int b = std::clamp(minutesOf(time), 0, std::max(0, span - n));
    cur->breakDuration = timeOf(b);
    cur->totalHours = timeOf(std::clamp(span - b, 0, kMinutesPerDay));
    publish(std::move(*cur));
}

void WorktimeInput::selectedTotalHours(TimeOfDay time) {
    std::optional<WorktimeInputState> cur = current();
    if (!cur)
        return;
    // The filled hours confirmed as shown stay what they are.
    if (cur->filledTotalHours && time == cur->totalHours)
        return;
    cur->filledTotalHours.reset();
    cur->totalHours = _roundTimeToInterval(time, intervalOf(cur->config));
    publish(std::move(*cur));
}

void WorktimeInput::toggleLunch(bool lunch) {
    std::optional<WorktimeInputState> cur = current();
    if (!cur)
        return;
    cur->isLunch = lunch;
    publish(std::move(*cur));
}

// Only a new entry gets new times with the change of mode; for a stored one just the flag changes,
// so looking at the other mode does not alter what was booked.
void WorktimeInput::toggleTimeSpaceWithBreak(bool fromTo) {
    std::optional<WorktimeInputState> cur = current();
    if (!cur)
        return;
    // The suggestion replaces total hours picked before, since the four times have to agree in
    // from/to mode.
    if (cur->hourDataId == 0 && fromTo) {
        const SuggestedWorkPeriod period =
            m_service.getSuggestedWorkPeriodForDay(cur->selectedDate, m_hours.state());
        cur->startTime = AppTime::convertDurationToTimeOfDay(period.start);
        cur->endTime = AppTime::convertDurationToTimeOfDay(period.end);
        cur->breakDuration = AppTime::convertDurationToTimeOfDay(period.breakTime);
        cur->totalHours = AppTime::convertDurationToTimeOfDay(period.total);
    } else if (cur->hourDataId == 0) {
        cur->totalHours = _roundTimeToInterval(cur->totalHours, intervalOf(cur->config));
    }
    cur->uiHelperTimeSpacewithBreak = fromTo;
    publish(std::move(*cur));
}

// Limits to 0 through 1439, so the result is a time a clock can show.
TimeOfDay WorktimeInput::_timeOfDayFromMinutes(int minutes) {
    return timeOf(std::clamp(minutes, 0, kMinutesPerDay - 1));
}

TimeOfDay WorktimeInput::_roundTimeToInterval(TimeOfDay time, int interval) {
    // Capped, not wrapped: a rounded 24:00 would book nothing or land on the
    // same day's midnight.
    return _timeOfDayFromMinutes(int(MinuteInterval::roundMinutes(minutesOf(time), interval)));
}

// A start of 08:00 with 8:00 of work and a 0:30 break gives 480 + 480 + 30 = 990, so 16:30; a sum
// past midnight ends at 23:59.
TimeOfDay WorktimeInput::_calculateSuggestedEndTime(TimeOfDay breakTime, TimeOfDay start, TimeOfDay total) {
    return _timeOfDayFromMinutes(minutesOf(start) + minutesOf(total) + minutesOf(breakTime));
}

double WorktimeInput::_remainingRequiredHoursForDay(const QDateTime& date) const {
    return m_service.getRemainingRequiredHoursForDay(date, m_hours.state(), m_requiredHours.state());
}

// Counts calendar days, not periods of 24 hours, and includes the last day: with a window of 7, an
// entry from 7 days ago can be edited and one from 8 days ago cannot.
bool WorktimeInput::_checkIsEditable(const QDateTime& date,
                                     const std::optional<WorktimeConfigModel>& config) const {
    const int window = config ? config->returnBookingDuration : kDefaultBookingWindowDays;
    // Future days give a negative difference and are always editable.
    return AppDate::calendarDayDifference(now(), date) <= window;
}

// Passes no clock, so a form made here follows the process-wide one.
const WorktimeInputFamily worktimeInputProvider{
    QStringLiteral("worktimeInputProvider"),
    [](AppScope& scope, const int& tenantId) { return std::make_unique<WorktimeInput>(scope, tenantId); }};

} // namespace orv
