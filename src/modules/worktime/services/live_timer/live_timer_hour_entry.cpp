// The hour entry a clock-out books: the timer's times rounded to the
// configured interval, kept to its start day and checked against the
// week's limit.

#include "core/l10n/app_locale.h"
#include "core/logging/app_logger.h"
#include "core/scope/app_scope.h"
#include "core/time/app_time.h"
#include "core/time/minute_interval.h"
#include "modules/worktime/models/rules/worktime_service.h"
#include "modules/worktime/services/live_timer/live_timer_actions.h"
#include "modules/worktime/services/live_timer_day_policy.h"
#include "modules/worktime/state/worktime_state_providers.h"

namespace orv {

namespace live_timer {

namespace {

// The interval text is the same in every language, as the configuration
// it speaks of is the administrator's.
const QString kInvalidInterval =
    QStringLiteral("Der konfigurierte Minutenintervall ist ungültig. Er muss die Zahl 60 ohne Rest teilen.");

// What the user reads about a clock-out that is not carried out, in the
// interface language.
QString weekLimitText(const AppLocalizations& l) {
    return l.pick(u"Die maximale Anzahl Stunden pro Woche kann nicht überschritten werden.",
                  u"The maximum number of hours per week cannot be exceeded.",
                  u"Le nombre maximal d'heures par semaine ne peut pas être dépassé.",
                  u"Il numero massimo di ore settimanali non può essere superato.");
}
QString beyondStartDayText(const AppLocalizations& l) {
    return l.pick(u"Eine Erfassung endet am Tag ihres Starts. Wähle die tatsächliche Endzeit am Starttag.",
                  u"An entry ends on the day it started. Select the actual end time on the start day.",
                  u"Une saisie se termine le jour de son début. Sélectionnez l'heure de fin réelle ce "
                  u"jour-là.",
                  u"Una registrazione termina il giorno in cui è iniziata. Seleziona l'orario di fine "
                  u"effettivo in quel giorno.");
}
const QString kNoConfig = QStringLiteral("Keine OvTimeConfig gefunden.");
constexpr qint64 kLastSecondOfDay = 86399;

} // namespace

} // namespace live_timer

PreparedHourData LiveTimerActions::_prepareHourData(std::optional<QDateTime> endTimeUtc) const {
    using namespace live_timer;
    const AppLocalizations& texts = m_scope.read(appLocalizationsProvider).l10n();
    auto failure = [](QString message, bool retryable) {
        return PreparedHourData{std::nullopt, LiveTimerClockOutResult::failed(std::move(message), retryable)};
    };
    const std::optional<WorktimeInputLiveState> state = liveState();
    if (!state || !state->startTimeUtc)
        return failure(texts.worktimeLiveTimerNotStarted(), false);
    const std::optional<WorktimeConfigModel>& config =
        m_scope.read(worktimeConfigProvider, m_tenantId).state();
    if (!config) {
        AppLogger::warning(kNoConfig, {.source = QStringLiteral("LiveTimerActions/_prepareHourData")});
        return failure(texts.worktimeConfigLoadFailed(), true);
    }
    const int n = config->timeMinuteIntervalInput;
    if (!MinuteInterval::isValid(n))
        return failure(kInvalidInterval, false);

    QDateTime end;
    if (endTimeUtc)
        end = *endTimeUtc;
    else if (state->isRunning)
        end = nowUtc();
    else
        end = state->breakStartTimeUtc.value_or(nowUtc());

    const QDateTime start = AppTime::roundToNearestInterval(*state->startTimeUtc, n);
    const QDateTime stop = AppTime::roundToNearestInterval(end, n);
    // Only the breaks taken before the end: a timer closed on its start day
    // after it went on past that day holds breaks of the next day too.
    const AppDuration breaks =
        m_scope.read(liveTimerProvider, m_tenantId)
            .endedBreakBetween(state->liveTimerId, *state->startTimeUtc, state->breakDuration,
                               AppInstant::fromDateTime(*state->startTimeUtc), AppInstant::fromDateTime(end));
    const AppDuration pause = AppTime::roundDurationNearest(breaks, n);
    if (stop < start)
        return failure(texts.worktimeEndBeforeStart(), false);
    // An entry never reaches past its start day: an end that rounds to the
    // next midnight is booked up to 23:59:59, anything later is the
    // forgotten clock-out prompt's, which asks for the end on that day.
    if (stop > LiveTimerDayPolicy::endOfDay(start)) {
        PreparedHourData beyond = failure(beyondStartDayText(texts), false);
        beyond.beyondStartDay = true;
        return beyond;
    }
    const AppDuration worked = (AppInstant::fromDateTime(stop) - AppInstant::fromDateTime(start)) - pause;
    const qint64 minutes = std::chrono::duration_cast<std::chrono::minutes>(worked).count();
    if (minutes <= 0) {
        PreparedHourData none = failure(texts.worktimeNoBookableAfterRounding(), false);
        none.nothingBookable = true;
        return none;
    }

    // The entry belongs to the start's calendar day here, written as 00:00
    // UTC of that date as the server keeps entry dates.
    const QDateTime date(start.date(), QTime(0, 0), QTimeZone::utc());
    const double hours = double(minutes) / 60.0;

    auto timeOfDay = [](const QDateTime& at) {
        return AppDuration(std::chrono::milliseconds(at.time().msecsSinceStartOfDay()));
    };
    const bool endsAtNextMidnight = stop.time() == QTime(0, 0) && stop.date() > start.date();
    HourModel entry;
    entry.date = CalendarInstant(date);
    entry.projectStructureId = state->projectStructureId.value_or(0);
    entry.projectSegmentId = state->projectSegementId.value_or(0);
    entry.projectArticleId = state->projectArticleId.value_or(0);
    entry.workHours = hours;
    entry.comment = state->note.value_or(QString());
    entry.startTime = timeOfDay(start);
    entry.endTime =
        endsAtNextMidnight ? AppDuration(std::chrono::seconds(kLastSecondOfDay)) : timeOfDay(stop);
    entry.breakTime = pause;
    // The booked entry is shown from the names it carries, like any entry
    // the server lists; without them it reads " / ".
    const auto nameOf = [](const auto& list, int id) {
        for (const auto& item : list)
            if (item.id == id)
                return item.name;
        return QString();
    };
    const QList<ProjectStructureModel>& structures =
        m_scope.read(projectStructuresProvider, m_tenantId).state();
    for (const ProjectStructureModel& structure : structures) {
        if (structure.id == entry.projectStructureId) {
            entry.projectName =
                nameOf(m_scope.read(projectsProvider, m_tenantId).state(), structure.projectId);
            break;
        }
    }
    entry.projectStructureName = nameOf(structures, entry.projectStructureId);
    entry.projectSegmentName =
        nameOf(m_scope.read(projectSegmentsProvider, m_tenantId).state(), entry.projectSegmentId);
    entry.projectArticleName =
        nameOf(m_scope.read(projectArticlesProvider, m_tenantId).state(), entry.projectArticleId);

    // Without the tenant's hours the week's sum would pass anything. The
    // steps load them first; one that failed meanwhile is worth a retry,
    // which loads them again.
    const WorktimeService service(m_clock);
    const Hours& booked = m_scope.read(hoursProvider, m_tenantId);
    if (booked.loadFailed())
        return failure(texts.worktimeHoursNotLoaded(), true);
    // Over the week's limit the clocked time is not lost: the entry goes
    // back to the caller for the user to book with times of their own.
    if (service.wouldExceedMaxHoursForWeek(date, hours, booked.state(), double(config->maxHoursWeekLimit))) {
        PreparedHourData refused = failure(weekLimitText(texts), false);
        refused.result.editable = entry;
        refused.result.editableFrom = LiveTimerIdentity{state->liveTimerId, *state->startTimeUtc};
        return refused;
    }
    return PreparedHourData{entry, LiveTimerClockOutResult::ok()};
}

} // namespace orv
