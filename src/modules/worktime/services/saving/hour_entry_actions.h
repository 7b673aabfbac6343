#pragma once

#include <functional>
#include <optional>
#include <utility>

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include "core/grpc/repo_result.h"
#include "core/scope/provider.h"
#include "core/time/app_clock.h"
#include "core/time/time_of_day.h"
#include "core/utils/callback.h"
#include "modules/worktime/models/hour_model.h"

namespace orv {

class AppScope;

// The answer of a save: success, or the message the form shows.
using HourEntrySaveResult = std::pair<bool, QString>;

// The days a time-off booking books, or why it cannot.
struct TimeOffDates {
    QList<QDateTime> days;
    std::optional<QString> error;
};

// The ids of the entries of hours on the days of entries: what a save of
// entries finds listed before it is sent.
QSet<int> idsOnTheDaysOf(const QList<HourModel>& entries, const QList<HourModel>& hours);
// The entries of hours that a save of an entry may have stored: those on
// its day (day number) and of its article whose ids were not listed before
// it was sent. A save whose answer was lost stored its entry exactly when
// one is left; its values never tell, as an entry of equal values may be
// booked already.
QList<HourModel> entriesStoredSince(const QSet<int>& before, qint64 day, int articleId,
                                    const QList<HourModel>& hours);

// One tenant's claim on saving: while a save waits for the server, a second
// one is refused, since a double click would book the entry twice. Kept
// for the scope's life, so answers reach the tenant's lists even when the
// screen that saved is gone.
class HourEntrySaveGuard : public QObject {
    Q_OBJECT

public:
    explicit HourEntrySaveGuard(int tenantId, QObject* parent = nullptr)
        : QObject(parent), m_tenantId(tenantId) {}

    int tenantId() const { return m_tenantId; }
    bool isBusy() const { return m_busy; }
    bool tryAcquire() {
        if (m_busy)
            return false;
        m_busy = true;
        return true;
    }
    void release() { m_busy = false; }

    // A save whose answer was lost and whose read-back failed: whether the
    // server stored it is open. The next save looks for it first instead of
    // storing it a second time.
    struct UncheckedSave {
        QSet<int> before;
        // The entry in question first, then those still to be sent.
        QList<HourModel> entries;
    };
    void setUnchecked(std::optional<UncheckedSave> save) { m_unchecked = std::move(save); }
    std::optional<UncheckedSave> takeUnchecked() { return std::exchange(m_unchecked, std::nullopt); }

private:
    int m_tenantId;
    bool m_busy = false;
    std::optional<UncheckedSave> m_unchecked;
};

extern const Family<HourEntrySaveGuard, int> hourEntrySaveGuardProvider;

// What else a save stands for (the clocked time of a live timer, booked by
// hand): sending is told the entries right before they go; ended is told,
// also when the form is gone, whether every one was saved.
struct HourSaveHook {
    std::function<void(const QList<HourModel>& entries)> sending;
    std::function<void(bool saved)> ended;
};

// Books what the hour-entry form holds: one work entry, or one entry per
// day of a time-off range, each sent after the previous one was answered.
// Keeps the tenant's Hours in step with the server's answers. Answers come
// back through done, later, while context lives.
class HourEntryActions {
public:
    // clock: "now" of the booking window (null: the process-wide clock).
    HourEntryActions(AppScope& scope, int tenantId, const AppClock* clock = nullptr);

    int tenantId() const { return m_tenantId; }

    // Validates the form's state and books it; (true, "") when everything
    // was saved, else (false, the message for the form). comment: "" when
    // empty; km: 0 when empty. hook: told of the entries once they are
    // checked, before they are sent. A new entry whose answer was lost is
    // looked for in the hours read back (the user is told so); when that
    // read fails too, the next save looks for it first.
    void saveInput(const QString& comment, int km, QObject* context, Callback<HourEntrySaveResult> done,
                   HourSaveHook hook = {});

    // Send one command; on success Hours takes the server's copy. Failures
    // go to the error bus.
    void addHour(const HourModel& hour, QObject* context, Callback<RepoResult<HourModel>> done);
    void updateHour(const HourModel& hour, QObject* context, Callback<RepoResult<HourModel>> done);
    // Deletes the entry of that id; done answers whether it was removed.
    // Failures, and entries no longer changeable, go to the error bus.
    void deleteHour(int hourDataId, QObject* context, Callback<bool> done);

    // The days from start to end that take hoursPerDay of time off, checked
    // against the open required hours, the day limit and the week limit.
    TimeOffDates _prepareTimeOffDates(const QDateTime& endDay, int excludedId, bool existing,
                                      std::optional<double> weekLimit, const QDateTime& startDay,
                                      double hoursPerDay, double dayLimit) const;
    // Whether the date lies within the configured booking window.
    bool _checkIsEditable(const QDateTime& date) const;
    // Whether start..end overlaps no timed entry of the date's day.
    bool _checkIsRangeAvailable(const QDateTime& date, TimeOfDay start, TimeOfDay end) const;
    static double _calculateWorkHours(TimeOfDay start, TimeOfDay end, TimeOfDay breakTime);
    void _showFailure(const std::optional<RepoError>& error, const QString& fallback) const;

private:
    AppScope& m_scope;
    int m_tenantId;
    const AppClock* m_clock;
};

// Keyed by tenant id; goes when nothing watches it any more.
using HourEntryActionsFamily = Family<HourEntryActions, int>;
extern const HourEntryActionsFamily hourEntryActionsProvider;

} // namespace orv
