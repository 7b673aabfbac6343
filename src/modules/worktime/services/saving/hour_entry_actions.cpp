/*
 * Checks the input form and turns it into one work entry or one time-off entry per day, sends
 * these to the server, and also adds, updates and deletes single entries. A save claims the
 * tenant's guard, runs through its checks in a fixed order and stops at the first refusal; entries
 * then go out one at a time. Hours changes only by what the server answers. When the answer to a
 * new entry is lost, the hours are read back and compared with the ids known before sending, and a
 * read-back that fails is remembered in the guard for the next save.
 */
#include "modules/worktime/services/saving/hour_entry_actions.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>

#include <QHash>
#include <QPointer>

#include "core/errors/error_bus.h"
#include "core/l10n/app_locale.h"
#include "core/messages/app_message_bus.h"
#include "core/scope/app_scope.h"
#include "core/time/app_date.h"
#include "core/time/app_time.h"
#include "core/time/minute_interval.h"
#include "modules/worktime/data/worktime_repository.h"
#include "modules/worktime/models/rules/worktime_service.h"
#include "modules/worktime/services/action_callbacks.h"
#include "modules/worktime/state/input/worktime_input.h"
#include "modules/worktime/state/worktime_authorizations.h"
#include "modules/worktime/state/worktime_state_providers.h"

namespace orv {

namespace {

const QString kNoState = QStringLiteral("Interner Fehler: Kein gültiger Zustand.");
const QString kNoArticle = QStringLiteral("Bitte einen Projektartikel auswählen.");
const QString kNoEndDate = QStringLiteral("Das Enddatum muss ausgewählt werden.");
const QString kRangeTooOld = QStringLiteral("Der ausgewählte Zeitraum liegt zu weit in der Vergangenheit.");
const QString kNotEditable = QStringLiteral("Dieser Eintrag kann nicht mehr geändert werden.");
const QString kInvalidInterval =
    QStringLiteral("Der konfigurierte Minutenintervall ist ungültig. Er muss die Zahl 60 ohne Rest teilen.");
const QString kDayLimit =
    QStringLiteral("Die maximale Anzahl Stunden pro Tag kann nicht überschritten werden.");
const QString kWeekLimit =
    QStringLiteral("Die maximale Anzahl Stunden pro Woche kann nicht überschritten werden.");
const QString kRangeBooked = QStringLiteral("Der ausgewählte Zeitraum ist schon gebucht.");
const QString kSaveRunning = QStringLiteral("Die Speicherung läuft bereits.");
const QString kNoHours = QStringLiteral("Bitte eine Anzahl Stunden grösser als 0 auswählen.");
const QString kSingleDayOnly = QStringLiteral(
    "Bestehende Ferien- und Absenzbuchungen können nur für einen einzelnen Tag bearbeitet werden.");
const QString kNoRequiredHours =
    QStringLiteral("Für den ausgewählten Zeitraum sind keine Sollstunden vorhanden.");
const QString kAddFailed = QStringLiteral("Fehler beim Hinzufügen der Stunde.");
const QString kUpdateFailed = QStringLiteral("Fehler beim Aktualisieren der Stunde.");
const QString kDeleteFailed = QStringLiteral("Fehler beim Löschen der Stunde.");
const QString kDeleteUnexpected = QStringLiteral("Unerwarteter Fehler beim Löschen der Stunde: ");
const QString kEntryNotFound = QStringLiteral("Der Stundeneintrag wurde nicht gefunden.");
const QString kChecking = QStringLiteral(
    "Die Antwort auf das Speichern ist ausgeblieben. Es wird geprüft, ob die Erfassung gespeichert wurde.");
const QString kCheckedStored = QStringLiteral("Die Erfassung wurde gespeichert.");
const QString kCheckedNotStored =
    QStringLiteral("Die Erfassung wurde nicht gespeichert. Bitte speichere sie nochmals.");
// The second sentence is kept by the UncheckedSave that checkStored leaves in the guard and that
// saveInput looks at before it sends.
const QString kNotChecked = QStringLiteral("Ob die Erfassung gespeichert wurde, konnte nicht geprüft werden. "
                                           "Beim nächsten Speichern wird zuerst nachgesehen.");
// The number filled in is at least 2, because checkStored uses this text only after the cases of
// none and one are handled.
const QString kCheckedUnclear =
    QStringLiteral("Ob die Erfassung gespeichert wurde, ist unklar: Am Tag sind %1 neue Einträge dieses "
                   "Artikels gespeichert. Bitte prüfe die Einträge des Tages, bevor du nochmals speicherst.");
// Used by _checkIsEditable as long as the tenant's configuration is not there.
constexpr int kDefaultBookingWindowDays = 7;
// Slack in hours for comparing sums of doubles, far below one minute (about 0.0167), so rounding
// in the last digits does not refuse a day that fits exactly.
constexpr double kTolerance = 1e-6;

enum class HourCommand { add, update };

// What a save or a command touches, read once when it starts. Answers are
// applied through these, never through the actions object, which may be
// gone by then; everything here lives as long as the tenant's guard.
struct Parts {
    int tenantId;
    WorktimeRepository* repository;
    Hours* hours;
    ErrorBus* errorBus;
    AppMessageBus* messages;
    const AppLocalizationsHolder* l10n;
    // Also handed to the repository as the context of each call, which ties the answers to the
    // guard and not to the form or the actions object.
    HourEntrySaveGuard* guard;

    void showFailure(const std::optional<RepoError>& error, const QString& fallback) const {
        worktime::showFailure(*errorBus, error, fallback);
    }
};

// Everything is looked up while the scope is at hand, so the callbacks that run later need neither
// the scope nor the actions object.
Parts partsOf(AppScope& scope, int tenantId) {
    return Parts{tenantId,
                 &scope.read(worktimeRepositoryProvider),
                 &scope.read(hoursProvider, tenantId),
                 &scope.read(errorBusProvider),
                 &scope.read(appMessageBusProvider),
                 &scope.read(appLocalizationsProvider),
                 &scope.read(hourEntrySaveGuardProvider, tenantId)};
}

using worktime::answerLater;
using worktime::outcomeUnknown;

// Sends the entry; on success with the server's copy Hours takes it, any
// other outcome goes to the error bus.
void sendHour(const Parts& parts, HourCommand command, const HourModel& hour,
              Callback<RepoResult<HourModel>> done) {
    // Holds parts by value, since the answer may come after sendHour and its caller have returned.
    auto apply = [parts, command, done = std::move(done)](RepoResult<HourModel> result) {
        if (result.isSuccess() && result.data()) {
            if (command == HourCommand::add)
                parts.hours->add(*result.data());
            else
                parts.hours->update(*result.data());
        } else if (command == HourCommand::update || !outcomeUnknown(result.error())) {
            // A new entry whose answer was lost is looked for first; what
            // comes of that is told then.
            parts.showFailure(result.error(), command == HourCommand::add ? kAddFailed : kUpdateFailed);
        }
        // Runs after Hours took the entry, so a caller that goes on to the next entry already sees
        // this one in the state.
        done(std::move(result));
    };
    if (command == HourCommand::add)
        parts.repository->addHour(parts.tenantId, hour, parts.guard, std::move(apply));
    else
        parts.repository->updateHour(parts.tenantId, hour, parts.guard, std::move(apply));
}

// The text a failed save answers to the form.
QString saveFailureText(const Parts& parts, const RepoResult<HourModel>& result) {
    // A success that came without the entry has no error to quote and falls through to the general
    // text.
    if (result.error() && result.isFailure())
        return result.error()->message();
    return parts.l10n->l10n().worktimeSaveFailed();
}

// A success without the server's copy counts as not saved: there would be no entry to put into
// Hours and, after a delete, no id to remove.
bool savedWithCopy(const RepoResult<HourModel>& result) {
    return result.isSuccess() && result.data().has_value();
}

// Declared ahead because saveInOrder and checkStored call each other: a lost answer leads into the
// check, and an entry that was found leads back to the remaining ones.
void saveInOrder(const Parts& parts, HourCommand command, std::shared_ptr<const QList<HourModel>> entries,
                 qsizetype index, Callback<HourEntrySaveResult> done);

// The save of entries->at(index), a new entry, lost its answer: the hours
// are read back, and the entry counts as stored only when exactly one
// entry is there that was not before. Stored, the rest is saved.
void checkStored(const Parts& parts, const QSet<int>& before, std::shared_ptr<const QList<HourModel>> entries,
                 qsizetype index, Callback<HourEntrySaveResult> done) {
    // Tells the user why the save takes longer; sendHour stayed silent about the lost answer of a
    // new entry.
    parts.messages->info(kChecking);
    loadHours(
        *parts.hours, *parts.repository, parts.guard, HoursLoadFailure::keep,
        [parts, before, entries, index, done](RepoResult<QList<HourModel>> loaded) {
            // Without the hours nothing can be decided, so the ids from before and all entries
            // from the lost one onwards are kept. With three days and the answer lost at index 1,
            // mid(1) keeps the second and the third.
            if (loaded.isFailure()) {
                parts.guard->setUnchecked(HourEntrySaveGuard::UncheckedSave{before, entries->mid(index)});
                return done({false, kNotChecked});
            }
            // Compared by day and article only; hours or comment of the entry found are not looked
            // at.
            const HourModel& sent = entries->at(index);
            const qsizetype found =
                entriesStoredSince(before, sent.date.dayNumber(), sent.projectArticleId, parts.hours->state())
                    .size();
            // Nothing new on that day means the entry did not arrive. It is not sent again here:
            // the user saves again, and the entries after it stay unsent too.
            if (found == 0)
                return done({false, kCheckedNotStored});
            // With two or more new entries, for example one from another device, it cannot be told
            // which is ours. Sending again could book twice, so the save stops.
            if (found > 1)
                return done({false, kCheckedUnclear.arg(found)});
            // Only the last entry brings the message; before that, entries are still to be sent
            // and the save as a whole could yet fail.
            if (index + 1 == entries->size())
                parts.messages->success(kCheckedStored);
            // Goes on with add, as only new entries are ever checked. After the last entry the
            // call finds the end of the list and answers success.
            saveInOrder(parts, HourCommand::add, entries, index + 1, done);
        });
}

// Saves the entries one after another, each once the previous one was
// answered; the first failure stops the rest.
void saveInOrder(const Parts& parts, HourCommand command, std::shared_ptr<const QList<HourModel>> entries,
                 qsizetype index, Callback<HourEntrySaveResult> done) {
    // End of the chain: every entry before index is stored. An empty list would answer success as
    // well.
    if (index >= entries->size())
        return done({true, QString()});
    // Must be taken before sending. Taken later, the set could already hold the new entry's id,
    // and checkStored would report a stored entry as missing.
    const QSet<int> before = idsOnTheDaysOf({entries->at(index)}, parts.hours->state());
    sendHour(parts, command, entries->at(index),
             [parts, command, entries, index, before, done](RepoResult<HourModel> result) {
                 // Updates are left out, because the check looks for ids that were not there
                 // before and an edited entry keeps its id.
                 if (command == HourCommand::add && result.isFailure() && outcomeUnknown(result.error()))
                     return checkStored(parts, before, entries, index, done);
                 // Entries already stored stay stored. If the third of five days fails, the first
                 // two remain in Hours and the last two are never sent.
                 if (!savedWithCopy(result))
                     return done({false, saveFailureText(parts, result)});
                 saveInOrder(parts, command, entries, index + 1, done);
             });
}

// Decides between the two ways to save: these two exact values are work, and any other value is
// handled as time off with a date range.
bool isWorkArticle(const ProjectArticleModel& article) {
    return article.txtSysProductiv == QLatin1String("produktiv") ||
           article.txtSysProductiv == QLatin1String("unproduktiv");
}

// 7:45 becomes 7.75.
double hoursOf(TimeOfDay time) {
    return time.hour + time.minute / 60.0;
}

int minutesOf(TimeOfDay time) {
    return time.hour * 60 + time.minute;
}

// Cuts off towards zero: 7:59:59 counts as 479 minutes, not 480.
qint64 wholeMinutes(AppDuration duration) {
    return std::chrono::duration_cast<std::chrono::minutes>(duration).count();
}

// The pointer leads into the given list, so it may be used only while that list exists unchanged.
const HourModel* findById(const QList<HourModel>& entries, int id) {
    const auto it =
        std::find_if(entries.cbegin(), entries.cend(), [id](const HourModel& e) { return e.id == id; });
    return it == entries.cend() ? nullptr : &*it;
}

} // namespace

// Collects the ids of all entries that share a day with the given ones, whatever their article.
// This is the picture from before a save that entriesStoredSince compares against.
QSet<int> idsOnTheDaysOf(const QList<HourModel>& entries, const QList<HourModel>& hours) {
    QSet<qint64> days;
    for (const HourModel& e : entries)
        days.insert(e.date.dayNumber());
    QSet<int> ids;
    for (const HourModel& e : hours)
        if (days.contains(e.date.dayNumber()))
            ids.insert(e.id);
    return ids;
}

// Id 0 stands for an entry that has not been stored, so it is no proof of a save. With before =
// {11, 12} and the ids 11, 12 and 15 now on the day for this article, only 15 is returned.
QList<HourModel> entriesStoredSince(const QSet<int>& before, qint64 day, int articleId,
                                    const QList<HourModel>& hours) {
    QList<HourModel> out;
    for (const HourModel& e : hours)
        if (e.id != 0 && !before.contains(e.id) && e.date.dayNumber() == day &&
            e.projectArticleId == articleId)
            out.append(e);
    return out;
}

// Keeps a reference to the scope, which must outlive this object. A null clock means the
// process-wide one.
HourEntryActions::HourEntryActions(AppScope& scope, int tenantId, const AppClock* clock)
    : m_scope(scope), m_tenantId(tenantId), m_clock(clock) {}

// The bound is inclusive and counted in calendar days, not hours: with a window of 7, a difference
// of 7 days passes and one of 8 does not.
bool HourEntryActions::_checkIsEditable(const QDateTime& date) const {
    const std::optional<WorktimeConfigModel>& config =
        m_scope.read(worktimeConfigProvider, m_tenantId).state();
    const int window = config ? config->returnBookingDuration : kDefaultBookingWindowDays;
    return AppDate::calendarDayDifference(AppClock::orCurrent(m_clock).now().toDateTime(), date) <= window;
}

// Both times are taken on the same day. 08:00 to 17:00 with a break of 1:00 gives (1020 - 480 -
// 60) / 60 = 8.0.
double HourEntryActions::_calculateWorkHours(TimeOfDay start, TimeOfDay end, TimeOfDay breakTime) {
    return (minutesOf(end) - minutesOf(start) - minutesOf(breakTime)) / 60.0;
}

// Checks against all entries of the day without leaving one out, so it suits new entries only; an
// edited one would collide with its own stored period.
bool HourEntryActions::_checkIsRangeAvailable(const QDateTime& date, TimeOfDay start, TimeOfDay end) const {
    const qint64 day = AppDate::toProtoDays(date);
    const qint64 newStart = minutesOf(start);
    const qint64 newEnd = minutesOf(end);
    for (const HourModel& e : m_scope.read(hoursProvider, m_tenantId).state()) {
        if (e.date.dayNumber() != day || !e.startTime || !e.endTime)
            continue;
        // Periods that only touch do not overlap: with 08:00 to 12:00 booked, a new 12:00 to 13:00
        // passes because 720 < 720 is false. Entries saved with hours only hold 0 for both times
        // and therefore block nothing.
        if (wholeMinutes(*e.startTime) < newEnd && newStart < wholeMinutes(*e.endTime))
            return false;
    }
    return true;
}

void HourEntryActions::_showFailure(const std::optional<RepoError>& error, const QString& fallback) const {
    partsOf(m_scope, m_tenantId).showFailure(error, fallback);
}

// Walks the range from startDay to endDay and picks the days that have required hours, each to be
// booked with hoursPerDay. The first day or week that does not fit refuses the whole range, so the
// result holds either days or an error and no partial choice.
TimeOffDates HourEntryActions::_prepareTimeOffDates(const QDateTime& endDay, int excludedId, bool existing,
                                                    std::optional<double> weekLimit,
                                                    const QDateTime& startDay, double hoursPerDay,
                                                    double dayLimit) const {
    auto fail = [](QString message) { return TimeOffDates{{}, std::move(message)}; };
    if (hoursPerDay <= 0)
        return fail(kNoHours);
    // Each chosen day becomes an entry of its own with the same id, so an edit may yield no more
    // than one.
    if (existing && !AppDate::isSameDay(startDay, endDay))
        return fail(kSingleDayOnly);

    const QList<HourModel>& entries = m_scope.read(hoursProvider, m_tenantId).state();
    const qint64 first = AppDate::toProtoDays(startDay);
    const qint64 last = AppDate::toProtoDays(endDay);
    // One pass over each list; every day of the walk is then one lookup.
    QHash<qint64, double> effectiveByDay;
    for (const RequiredHoursModel& r : m_scope.read(requiredHoursProvider, m_tenantId).state()) {
        // If the list names a day twice, the first value counts.
        const qint64 day = r.date.dayNumber();
        if (day >= first && day <= last && !effectiveByDay.contains(day))
            effectiveByDay.insert(day, r.effectiveRequiredHours());
    }
    QHash<qint64, double> bookedByDay;
    for (const HourModel& e : entries) {
        // Work counts here as well as time off, whatever the article. The entry being edited is
        // left out, or its old hours would be counted on top of the new ones.
        const qint64 day = e.date.dayNumber();
        if (day >= first && day <= last && e.id != excludedId)
            bookedByDay[day] += e.workHours;
    }

    QList<QDateTime> chosen;
    for (qint64 day = first; day <= last; ++day) {
        const auto required = effectiveByDay.constFind(day);
        // Days without required hours are passed over without an error: Friday to Monday with none
        // on the weekend gives two entries.
        if (required == effectiveByDay.cend() || *required <= 0)
            continue;
        const std::optional<QDateTime> midnight = AppDate::fromProtoDays(day);
        if (!midnight)
            continue;
        const double booked = bookedByDay.value(day, 0.0);
        // With 8 hours required and 5 booked, 3 are open, so 4 are refused with 3 named as the
        // most. A day booked beyond its requirement counts as 0 open, not as a negative number.
        const double open = std::max(0.0, *required - booked);
        const QString dayText = AppDate::formatDate(*midnight);
        // A day already filled is not skipped like a free day but refuses the range, so the user
        // learns that something is booked there.
        if (open <= kTolerance)
            return fail(QStringLiteral("Am %1 sind keine offenen Sollstunden vorhanden.").arg(dayText));
        if (hoursPerDay - open > kTolerance)
            return fail(QStringLiteral("Am %1 können höchstens %2 gebucht werden.")
                            .arg(dayText, AppTime::doubleHoursToFormatted(open, true)));
        // Can still apply when the open hours suffice: 9 required hours on an empty day allow 9,
        // but a day limit of 8 refuses them.
        if (booked + hoursPerDay - dayLimit > kTolerance)
            return fail(
                QStringLiteral("Die maximale Anzahl Stunden pro Tag wird am %1 überschritten.").arg(dayText));
        chosen.append(*midnight);
    }

    // saveInput passes no limit when there is no configuration or when its week limit is not above
    // 0.
    if (weekLimit) {
        // Weeks in the order of their first chosen day, which the walk gives.
        QList<std::pair<QDateTime, double>> weeks;
        // Comparing with the last week alone is enough, because chosen is in ascending order and
        // the days of one week stand together.
        for (const QDateTime& day : chosen) {
            const QDateTime monday = AppDate::startOfWeek(day);
            if (weeks.isEmpty() || weeks.last().first != monday)
                weeks.append({monday, 0.0});
            weeks.last().second += hoursPerDay;
        }
        const WorktimeService service(m_clock);
        const std::optional<int> excluded = excludedId != 0 ? std::optional(excludedId) : std::nullopt;
        // Adds the new days of the week to what is booked there: 30 hours booked and two days of 8
        // make 46, which a limit of 45 refuses.
        for (const auto& [monday, sum] : weeks) {
            if (service.getRegisteredWorkHoursForWeek(monday, excluded, entries) + sum - *weekLimit >
                kTolerance)
                return fail(
                    QStringLiteral(
                        "Die maximale Anzahl Stunden pro Woche wird in der Woche ab %1 überschritten.")
                        .arg(AppDate::formatDate(monday)));
        }
    }
    // Also reached when the end lies before the start, as the walk then visits no day.
    if (chosen.isEmpty())
        return fail(kNoRequiredHours);
    return TimeOffDates{chosen, std::nullopt};
}

// Every return after the claim must go through refuse or send, since both lead to finish, which
// frees the guard. A return without them would leave the tenant's saves blocked.
void HourEntryActions::saveInput(const QString& comment, int km, QObject* context,
                                 Callback<HourEntrySaveResult> done, HourSaveHook hook) {
    const Parts parts = partsOf(m_scope, m_tenantId);
    // Answers through done directly and not through finish, which would release the claim held by
    // the save that is still running.
    if (!parts.guard->tryAcquire())
        return answerLater(context, std::move(done), HourEntrySaveResult{false, kSaveRunning});
    // The claim goes with the answer, whichever way the save ends.
    Callback<HourEntrySaveResult> finish = [guard = QPointer<HourEntrySaveGuard>(parts.guard),
                                            done = guarded(context, std::move(done))](HourEntrySaveResult r) {
        // Released before the answer goes out, so that the form can start its next save from
        // within the callback. The guard may be gone by then, hence the QPointer.
        if (guard)
            guard->release();
        done(std::move(r));
    };
    // Uses finish and not told: a refused form sent nothing, so the hook hears nothing of it. It
    // refers to the local finish and must not outlive this call.
    auto refuse = [&finish, parts](const QString& message) {
        deliver(QPointer<QObject>(parts.guard), finish, HourEntrySaveResult{false, message});
    };
    // The hook hears of the checked entries before they go out, and of how
    // the save ended.
    Callback<HourEntrySaveResult> told = finish;
    if (hook.ended)
        told = [finish, ended = hook.ended](HourEntrySaveResult r) {
            // The hook is told first, while the guard is still claimed, so no other save of the
            // tenant can come in between.
            ended(r.first);
            finish(std::move(r));
        };
    // Moves told away and refers to locals, so it may be called once and only before saveInput
    // returns.
    auto send = [&told, &hook, parts](HourCommand command, QList<HourModel> entries) {
        // The same form's last save lost its answer and could not be
        // checked: that entry is looked for first, and what the save left
        // unsent is sent once it is found. Another form's save goes on.
        const std::optional<HourEntrySaveGuard::UncheckedSave> unchecked = parts.guard->takeUnchecked();
        // Compares the end of the new list with the kept entries. If five days were sent and the
        // answer was lost at index 2, three are kept, and mid(5 - 3) of a list of five must equal
        // them. The check starts at index 0, as the kept list begins with the lost entry. If that
        // entry is not found, the user is asked to save again.
        if (unchecked && command == HourCommand::add && unchecked->entries.size() <= entries.size() &&
            entries.mid(entries.size() - unchecked->entries.size()) == unchecked->entries)
            return checkStored(parts, unchecked->before,
                               std::make_shared<const QList<HourModel>>(unchecked->entries), 0,
                               std::move(told));
        // Has to come before the entries are moved into the shared list below.
        if (hook.sending)
            hook.sending(entries);
        saveInOrder(parts, command, std::make_shared<const QList<HourModel>>(std::move(entries)), 0,
                    std::move(told));
    };

    // 1-3: the form as it is now, and what it books.
    const std::optional<WorktimeInputState> read =
        m_scope.read(worktimeInputProvider, m_tenantId).state().valueOrNull();
    // The state holds no value, for example while it is still loading, so there is no form to
    // book.
    if (!read)
        return refuse(kNoState);
    const WorktimeInputState& s = *read;
    // Without the levels above it the article cannot be booked either.
    if (!s.selectedProjectArticle || !s.selectedProject || !s.selectedProjectStructure ||
        !s.selectedProjectSegment)
        return refuse(kNoArticle);
    // From here on, work uses selectedDate and time off uses the range from selectedStartDate to
    // selectedEndDate.
    const bool work = isWorkArticle(*s.selectedProjectArticle);

    // 4-5: the range of time off.
    if (!work && !s.selectedEndDate)
        return refuse(kNoEndDate);
    if (!work && (!_checkIsEditable(s.selectedStartDate) || !_checkIsEditable(*s.selectedEndDate)))
        return refuse(kRangeTooOld);

    // 6: the entry being edited. An approved one, or work outside the
    // booking window, is no longer the user's to change.
    const QList<HourModel> entries = parts.hours->state();
    // The lookup runs on the local copy of the list, so the pointer stays valid while the entry is
    // copied.
    const HourModel* storedEntry = s.hourDataId != 0 ? findById(entries, s.hourDataId) : nullptr;
    const std::optional<HourModel> stored = storedEntry ? std::optional(*storedEntry) : std::nullopt;
    if ((stored && stored->approval) || (work && !_checkIsEditable(s.selectedDate)))
        return refuse(kNotEditable);

    // 7-9: the minute interval, taken as configured.
    const std::optional<WorktimeConfigModel>& config = s.config;
    // Without a configuration every minute is allowed.
    const int interval = config ? config->timeMinuteIntervalInput : 1;
    // 15 passes, as 60 % 15 is 0, and 25 is refused with a rest of 10. The test for less than 1
    // must stand first, because a remainder by 0 is undefined.
    if (interval < 1 || interval > 60 || 60 % interval != 0)
        return refuse(kInvalidInterval);
    const QString intervalMessage =
        QStringLiteral("Die Minuten müssen dem konfigurierten Intervall von %1 Minuten entsprechen.")
            .arg(interval);
    // Time off whose hours the form filled in books them as they are; the
    // interval rule is for hours the user picked.
    const bool filled =
        !work && s.filledTotalHours && s.totalHours == AppTime::convertDoubleToTimeOfDay(*s.filledTotalHours);
    // A filled value is used as the double it was. 4.17 hours are 250.2 minutes; taken from the
    // time of day, which knows whole minutes only, the fraction would be lost and the day would no
    // longer match its open hours.
    const double h = filled ? *s.filledTotalHours : hoursOf(s.totalHours);
    if (!filled && !MinuteInterval::isHoursAllowed(h, interval,
                                                   stored ? std::optional(stored->workHours) : std::nullopt))
        return refuse(intervalMessage);
    // Work is entered either as start, end and break or as a plain number of hours; only the first
    // way has times to check.
    const bool fromTo = work && s.uiHelperTimeSpacewithBreak;
    if (fromTo) {
        auto storedTime = [&stored](std::optional<AppDuration> HourModel::*field) {
            return AppTime::convertDurationToTimeOfDay(stored ? (*stored).*field : std::nullopt);
        };
        if (!MinuteInterval::isTimeAllowed(s.startTime, storedTime(&HourModel::startTime), interval) ||
            !MinuteInterval::isTimeAllowed(s.endTime, storedTime(&HourModel::endTime), interval) ||
            !MinuteInterval::isTimeAllowed(s.breakDuration, storedTime(&HourModel::breakTime), interval))
            return refuse(intervalMessage);
    }

    // Leaves the stored version of an edited entry out of the day and week sums, which would
    // otherwise count it twice.
    const std::optional<int> excluded = s.hourDataId != 0 ? std::optional(s.hourDataId) : std::nullopt;
    HourModel model;
    model.id = s.hourDataId;
    model.projectStructureId = s.selectedProjectStructure->id;
    model.projectSegmentId = s.selectedProjectSegment->id;
    model.projectArticleId = s.selectedProjectArticle->id;
    model.workHours = h;
    model.comment = comment;
    // An edit keeps what the approval process set on the stored entry.
    if (stored) {
        model.approval = stored->approval;
        model.rejected = stored->rejected;
        model.status = stored->status;
        model.absenceApproval = stored->absenceApproval;
    }
    model.projectName = s.selectedProject->name;
    model.projectStructureName = s.selectedProjectStructure->name;
    model.projectSegmentName = s.selectedProjectSegment->name;
    model.projectArticleName = s.selectedProjectArticle->name;
    // Id 0 marks a new entry throughout this save.
    const HourCommand command = s.hourDataId != 0 ? HourCommand::update : HourCommand::add;

    // Without the tenant's booked hours the sums of the day and the week
    // would pass anything. The refusal loads them, so that the next save
    // can be checked.
    if (parts.hours->loadFailed()) {
        m_scope.read(hoursReloadProvider, m_tenantId).rebuildIfFailed();
        return refuse(parts.l10n->l10n().worktimeHoursNotLoaded());
    }

    if (work) {
        // 10-12: the day and week limits and, for a new period, overlaps.
        const WorktimeService service(m_clock);
        // The limits of a from-to entry are checked with its span less the break.
        const double t = fromTo ? _calculateWorkHours(s.startTime, s.endTime, s.breakDuration) : h;
        // Reaching the limit is allowed: with 6 hours booked and a limit of 8, 2 more pass and
        // 2.25 are refused.
        if (service.getRegisteredWorkHoursForDay(s.selectedDate, excluded, entries) + t >
            s.maxWorkHoursPerDay)
            return refuse(kDayLimit);
        // Without a configuration there is no week limit to check.
        if (config && service.wouldExceedMaxHoursForWeek(s.selectedDate, t, entries,
                                                         config->maxHoursWeekLimit, excluded))
            return refuse(kWeekLimit);
        if (s.hourDataId == 0 && fromTo && !_checkIsRangeAvailable(s.selectedDate, s.startTime, s.endTime))
            return refuse(kRangeBooked);

        // 13: lunch and kilometres only with their write level; otherwise
        // the stored values stay.
        const WorktimeAuthorizations& levels =
            m_scope.read(worktimeAuthorizationsProvider, m_tenantId).state();
        model.date = CalendarInstant(s.selectedDate);
        // A new entry has no stored value to keep, so without the write level it gets no lunch and
        // 0 kilometres.
        model.lunch = levels.lunch == WorktimeAuthorizationLevel::write ? s.isLunch : stored && stored->lunch;
        model.km = levels.travelCosts == WorktimeAuthorizationLevel::write ? km : (stored ? stored->km : 0);
        // An entry by hours only gets zeros for start, end and break, which _checkIsRangeAvailable
        // reads as an empty period.
        const auto since0 = [fromTo](TimeOfDay t) {
            return fromTo ? AppTime::timeOfDayToDuration(t) : AppDuration::zero();
        };
        model.startTime = since0(s.startTime);
        model.endTime = since0(s.endTime);
        model.breakTime = since0(s.breakDuration);
        return send(command, QList{model});
    }

    // 14-15: one entry per chosen day, dated at noon of that day.
    const TimeOffDates dates = _prepareTimeOffDates(*s.selectedEndDate, s.hourDataId, s.hourDataId != 0,
                                                    config && config->maxHoursWeekLimit > 0
                                                        ? std::optional<double>(config->maxHoursWeekLimit)
                                                        : std::nullopt,
                                                    s.selectedStartDate, h, s.maxWorkHoursPerDay);
    if (dates.error)
        return refuse(*dates.error);
    // Start, end, break, lunch and kilometres are not set for time off and keep the defaults of
    // HourModel.
    QList<HourModel> perDay;
    for (const QDateTime& day : dates.days) {
        const QDate date = AppDate::calendarDate(day);
        HourModel entry = model;
        // Noon keeps the calendar date even if the time is shifted by an hour or two; midnight
        // shifted back would fall on the day before.
        entry.date = CalendarInstant(AppTime::dateTime(date.year(), date.month(), date.day(), 12));
        perDay.append(entry);
    }
    send(command, std::move(perDay));
}

// Sends without the guard's claim and without the form's checks. When the answer is lost, nothing
// is shown and nothing is looked up, so the caller learns of it only through the result given to
// done.
void HourEntryActions::addHour(const HourModel& hour, QObject* context,
                               Callback<RepoResult<HourModel>> done) {
    sendHour(partsOf(m_scope, m_tenantId), HourCommand::add, hour, guarded(context, std::move(done)));
}

// Like addHour without claim or checks, but here a lost answer is shown on the error bus as well.
void HourEntryActions::updateHour(const HourModel& hour, QObject* context,
                                  Callback<RepoResult<HourModel>> done) {
    sendHour(partsOf(m_scope, m_tenantId), HourCommand::update, hour, guarded(context, std::move(done)));
}

// The entry leaves Hours only once the server has confirmed the delete, so a failure leaves the
// list as it was.
void HourEntryActions::deleteHour(int hourDataId, QObject* context, Callback<bool> done) {
    const Parts parts = partsOf(m_scope, m_tenantId);
    // Shows the message itself, because done carries just a bool and the caller could not tell the
    // reason.
    auto refuse = [&](const QString& message) {
        parts.errorBus->show(message);
        answerLater(context, std::move(done), false);
    };
    try {
        const HourModel* entry = findById(parts.hours->state(), hourDataId);
        if (!entry)
            return refuse(kEntryNotFound);
        // The server decides in the end; this keeps a stale screen from
        // deleting what was approved or lies outside the window.
        if (entry->approval || !_checkIsEditable(entry->date.dateTime()))
            return refuse(kNotEditable);
        parts.repository->deleteHour(
            m_tenantId, *entry, parts.guard,
            [parts, done = guarded(context, std::move(done))](RepoResult<HourModel> result) {
                if (!savedWithCopy(result)) {
                    // A success without the entry has no error to pass on, so the general text is
                    // shown.
                    parts.showFailure(result.isFailure() ? result.error() : std::nullopt, kDeleteFailed);
                    return done(false);
                }
                // Removes by the id the server answered with, not by the one that was asked for.
                parts.hours->deleteById(result.data()->id);
                done(true);
            });
    } catch (const std::exception& e) {
        refuse(kDeleteUnexpected + QString::fromUtf8(e.what()));
    }
}

// One guard per tenant, shared by all HourEntryActions of that tenant. The claim and the unchecked
// save therefore outlast the actions object that set them.
const Family<HourEntrySaveGuard, int> hourEntrySaveGuardProvider{
    QStringLiteral("hourEntrySaveGuardProvider"), [](AppScope& scope, const int& tenantId) {
        // Read first, so they outlive the guard that answers reach them by.
        scope.read(worktimeRepositoryProvider);
        scope.read(hoursProvider, tenantId);
        scope.read(errorBusProvider);
        scope.read(appMessageBusProvider);
        scope.read(appLocalizationsProvider);
        return std::make_unique<HourEntrySaveGuard>(tenantId);
    }};

// Passes no clock, so these actions reckon with the constructor's default.
const HourEntryActionsFamily hourEntryActionsProvider{
    QStringLiteral("hourEntryActionsProvider"),
    [](AppScope& scope, const int& tenantId) { return std::make_unique<HourEntryActions>(scope, tenantId); }};

} // namespace orv
