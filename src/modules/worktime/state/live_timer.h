#pragma once

#include <functional>
#include <optional>

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QSet>

#include "core/time/app_instant.h"
#include "modules/worktime/models/live_timer_model.h"
#include "modules/worktime/state/tenant_state.h"

class QSettings;

namespace orv {

// A booking by hand of a timer's time whose entries were sent and whose
// outcome is not known yet. Its entries are known by the ids the server
// gives them: before holds the ids the entries' days listed when they were
// sent, entries the day (day number) and article of each.
struct OpenBookingByHand {
    LiveTimerIdentity timer;
    QSet<int> before;
    QList<std::pair<qint64, int>> entries;

    friend bool operator==(const OpenBookingByHand&, const OpenBookingByHand&) = default;
};

// The tenant's live timer as the server keeps it, and beside it what the
// server does not keep: when its ended breaks were taken. The server holds
// only their sum, so a timer that goes on past its start day could not
// tell the breaks of that day from those after it; this holder notes each
// break as it sees it end (the pause's start and how much the sum grew),
// whichever device ended it, and keeps the note in the preferences file
// so that it outlives a stop of the program. Also kept beside the timer:
// whether the user booked its time by hand, and a booking by hand of it
// whose outcome is still open.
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
    // Marking a timer settles an open booking of it.
    void markBookedByHand(std::optional<LiveTimerIdentity> timer);

    // The booking by hand whose outcome is open: written through to the
    // preferences file per user like the mark, before its entries are
    // sent, since the program may end while the server stores them; kept
    // until the entries are known to be stored (the timer is then marked)
    // or not (dropped).
    std::optional<OpenBookingByHand> openBookingByHand() const;
    // Its save waits for the server's answer (never after a restart).
    bool isBookingByHandSent() const { return m_bookingSent; }
    // An open booking whose save no longer waits: only the timer and the
    // hours read again tell what became of it.
    bool hasUncheckedBookingByHand() const { return !m_bookingSent && openBookingByHand().has_value(); }
    // The booking's entries are about to be sent.
    void beginBookingByHand(const OpenBookingByHand& booking);
    // Its save answered (saved or not) or will never answer.
    void endBookingByHandSave() { m_bookingSent = false; }
    void dropBookingByHand() { writeBooking(std::nullopt); }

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
    // The preferences key of the mark (or of the open booking); none
    // without a store or a known user.
    std::optional<QString> markKey(QLatin1String kind) const;
    void writeBooking(const std::optional<OpenBookingByHand>& booking);
    // Sets (none: removes) the value of kind for the user and syncs.
    void writeThrough(QLatin1String kind, const std::optional<QString>& value) const;

    quint64 m_changes = 0;
    Notes m_notes;
    QSettings* m_preferences = nullptr;
    std::function<std::optional<int>()> m_userId;
    std::optional<LiveTimerIdentity> m_bookedByHand;
    // The open booking while no user is known to keep it for.
    std::optional<OpenBookingByHand> m_openBooking;
    bool m_bookingSent = false;
};

} // namespace orv
