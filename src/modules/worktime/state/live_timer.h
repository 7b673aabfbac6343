#pragma once

#include <functional>
#include <optional>

#include <QDateTime>
#include <QList>
#include <QPair>

#include "core/time/app_instant.h"
#include "modules/worktime/models/live_timer_model.h"
#include "modules/worktime/state/tenant_state.h"

class QSettings;

namespace orv {

// The tenant's live timer as the server keeps it, and beside it what the
// server does not keep: when its ended breaks were taken. The server holds
// only their sum, so a timer that goes on past its start day could not
// tell the breaks of that day from those after it; this holder notes each
// break as it sees it end (the pause's start and how much the sum grew),
// whichever device ended it, and keeps the note in the preferences file
// so that it outlives a stop of the program. Also kept beside the timer:
// whether the user booked its time by hand.
class LiveTimer : public TenantValueNotifier<LiveTimerModel> {
public:
    explicit LiveTimer(int tenantId, QObject* parent = nullptr);

    // A read of the server's timer. What arrives after the query left (a
    // push, a command's answer) is at least as new as its answer, so the
    // answer is laid only when nothing changed the timer since beginLoad()
    // went right before the query; finishLoad() says whether it was.
    using LoadTicket = quint64;
    LoadTicket beginLoad() const { return m_changes; }
    bool finishLoad(LoadTicket ticket, const std::optional<LiveTimerModel>& loaded) {
        if (ticket != m_changes)
            return false;
        if (loaded)
            set(*loaded);
        else
            clear();
        return true;
    }

    // Where the notes are kept (none: in memory only). Notes already
    // there are read, and the current timer is noted against them. userId:
    // the signed-in user's id, none while unknown.
    void keepNotesIn(QSettings* preferences, std::function<std::optional<int>()> userId = {});

    // A timer whose time the user booked by hand and that is still to be
    // removed: it is never booked again, only removed. The mark is written
    // through to the preferences file per user (once the user is known),
    // so it outlives a restart and a sign-out.
    bool isMarkedBookedByHand(const LiveTimerIdentity& timer) const;
    void markBookedByHand(std::optional<LiveTimerIdentity> timer);

    // The part of the ended breaks (breakSum together) of the timer of id
    // and start that fell between from and to. A break not seen ending,
    // taken while the program did not run, counts where the timer started.
    AppDuration endedBreakBetween(int id, const QDateTime& start, AppDuration breakSum, AppInstant from,
                                  AppInstant to) const;

private:
    struct Notes {
        int id = 0;
        QDateTime start;
        // The sum and the pause in progress when the timer was last seen.
        AppDuration seenBreakSum{0};
        std::optional<QDateTime> seenBreakStart;
        QList<QPair<AppInstant, AppInstant>> breaks;
    };
    void note();
    void writeNotes() const;
    // The preferences key of the mark; none without a store or a known
    // user.
    std::optional<QString> markKey() const;

    quint64 m_changes = 0;
    Notes m_notes;
    QSettings* m_preferences = nullptr;
    std::function<std::optional<int>()> m_userId;
    std::optional<LiveTimerIdentity> m_bookedByHand;
};

} // namespace orv
