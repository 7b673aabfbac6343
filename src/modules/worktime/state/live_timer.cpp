/*
 * Keeps a tenant's live timer and, beside it, notes of when its pauses fell and marks of what was
 * booked by hand for it. The timer carries only the sum of its ended pauses, so their places are
 * worked out from successive changes and later used by endedBreakBetween to divide that sum among
 * spans of time. Notes and marks live in members and, once keepNotesIn has supplied the
 * preferences, are also written there and synced at once. The notes are stored per tenant, the
 * marks per user and tenant.
 */
#include "modules/worktime/state/live_timer.h"

#include <algorithm>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

namespace orv {

namespace {

QString notesKey(int tenantId) {
    return QStringLiteral("worktime/liveTimerBreaks/tenant_%1").arg(tenantId);
}

} // namespace

LiveTimer::LiveTimer(int tenantId, QObject* parent) : TenantValueNotifier(tenantId, parent) {
    // Listening to its own signal catches every signalled change of the timer, whichever caller
    // made it, so the notes need no call from outside.
    connect(this, &StateHolder::changed, this, [this] {
        ++m_changes;
        note();
    });
}

void LiveTimer::keepNotesIn(QSettings* preferences, std::function<std::optional<int>()> userId) {
    // The pointer is only stored, so the preferences must stay valid while this holder uses them.
    // Null leaves the notes in memory alone.
    m_preferences = preferences;
    m_userId = std::move(userId);
    if (!m_preferences)
        return;
    const QJsonObject o =
        QJsonDocument::fromJson(m_preferences->value(notesKey(tenantId())).toString().toUtf8()).object();
    // A missing or unreadable text parses to an empty object, and the notes then stay as they are.
    if (!o.isEmpty()) {
        Notes read;
        read.id = o.value(QStringLiteral("timer")).toInt();
        read.start = QDateTime::fromString(o.value(QStringLiteral("start")).toString(), Qt::ISODateWithMs);
        // The microseconds pass through JSON doubles, which hold whole numbers exactly up to 2^53,
        // some 285 years' worth.
        read.seenBreakSum = AppDuration(qint64(o.value(QStringLiteral("seenSum")).toDouble()));
        if (o.contains(QStringLiteral("seenStart")))
            read.seenBreakStart =
                QDateTime::fromString(o.value(QStringLiteral("seenStart")).toString(), Qt::ISODateWithMs);
        for (const QJsonValue& b : o.value(QStringLiteral("breaks")).toArray()) {
            const QJsonArray span = b.toArray();
            read.breaks.append({AppInstant::fromMicrosecondsSinceEpoch(qint64(span.at(0).toDouble())),
                                AppInstant::fromMicrosecondsSinceEpoch(qint64(span.at(1).toDouble()))});
        }
        m_notes = read;
    }
    // A timer may already be held, and its sum may have grown since the notes were written.
    // Comparing now adds a pause whose start had been noted and which has ended meanwhile.
    note();
}

void LiveTimer::note() {
    const std::optional<LiveTimerModel>& t = state();
    // Gone, the notes stay until another timer comes: a read of the server
    // may bring the same timer back.
    if (!t)
        return;
    Notes next = m_notes;
    // The start is compared as well as the id, so the same id with another start begins new notes.
    if (next.id != t->id || next.start != t->startTimeUtc) {
        // The sum at first sight is the baseline. Pauses within it have no known place; they get
        // no span here and count as unseen in endedBreakBetween.
        next = Notes{t->id, t->startTimeUtc, t->breakDuration, t->breakStartTimeUtc, {}};
    } else {
        // The sum grew since the pause seen last: that pause ended, having
        // lasted as long as the sum grew.
        const AppDuration grown = t->breakDuration - next.seenBreakSum;
        // With 10 minutes seen, a pause open since 12:00 and a new sum of 25 minutes, the span
        // 12:00 to 12:15 is added. Growth without a noted start cannot be placed and is left to
        // the unseen rest.
        if (grown > AppDuration::zero() && next.seenBreakStart) {
            const AppInstant from = AppInstant::fromDateTime(*next.seenBreakStart);
            next.breaks.append({from, from + grown});
        }
        next.seenBreakSum = t->breakDuration;
        next.seenBreakStart = t->breakStartTimeUtc;
    }
    // The timer can change in ways that do not touch the notes, and each write goes through to
    // storage, so equal notes are not written again.
    const bool changed = next.id != m_notes.id || next.start != m_notes.start ||
                         next.seenBreakSum != m_notes.seenBreakSum ||
                         next.seenBreakStart != m_notes.seenBreakStart || next.breaks != m_notes.breaks;
    m_notes = next;
    if (changed)
        writeNotes();
}

void LiveTimer::writeNotes() const {
    if (!m_preferences)
        return;
    QJsonArray breaks;
    for (const auto& [from, to] : m_notes.breaks)
        breaks.append(QJsonArray{double(from.microsecondsSinceEpoch()), double(to.microsecondsSinceEpoch())});
    QJsonObject o{{QStringLiteral("timer"), m_notes.id},
                  {QStringLiteral("start"), m_notes.start.toUTC().toString(Qt::ISODateWithMs)},
                  {QStringLiteral("seenSum"), double(m_notes.seenBreakSum.count())},
                  {QStringLiteral("breaks"), breaks}};
    // Left out when no pause is open; keepNotesIn takes the missing key as none.
    if (m_notes.seenBreakStart)
        o.insert(QStringLiteral("seenStart"), m_notes.seenBreakStart->toUTC().toString(Qt::ISODateWithMs));
    m_preferences->setValue(notesKey(tenantId()),
                            QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
    // Written through: a stop of the program must not lose where a break
    // fell.
    m_preferences->sync();
}

namespace {

// The start is put in UTC so that one timer always yields the same text. isMarkedBookedByHand
// compares these texts, so a changed format would no longer match marks already stored.
QString markOf(const LiveTimerIdentity& timer) {
    return QString::number(timer.id) + QLatin1Char('@') +
           timer.startTimeUtc.toUTC().toString(Qt::ISODateWithMs);
}

// The open booking as the preferences file keeps it; none when empty.

std::optional<OpenBookingByHand> bookingFrom(const QString& text) {
    const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
    if (o.isEmpty())
        return std::nullopt;
    const QDateTime start =
        QDateTime::fromString(o.value(QStringLiteral("start")).toString(), Qt::ISODateWithMs);
    OpenBookingByHand open{{o.value(QStringLiteral("timer")).toInt(), start.toUTC()}, {}, {}};
    for (const QJsonValue& id : o.value(QStringLiteral("before")).toArray())
        open.before.insert(id.toInt());
    for (const QJsonValue& e : o.value(QStringLiteral("entries")).toArray()) {
        const QJsonObject entry = e.toObject();
        open.entries.append({qint64(entry.value(QStringLiteral("day")).toDouble()),
                             entry.value(QStringLiteral("article")).toInt()});
    }
    return open;
}

// The counterpart of bookingFrom: keys and value types must stay the same in both, or stored
// bookings are misread.
QString textOf(const OpenBookingByHand& open) {
    QJsonArray ids;
    for (int id : open.before)
        ids.append(id);
    QJsonArray sent;
    for (const auto& [day, article] : open.entries)
        sent.append(QJsonObject{{QStringLiteral("day"), double(day)}, {QStringLiteral("article"), article}});
    const QJsonObject o{
        {QStringLiteral("timer"), open.timer.id},
        {QStringLiteral("start"), open.timer.startTimeUtc.toUTC().toString(Qt::ISODateWithMs)},
        {QStringLiteral("before"), ids},
        {QStringLiteral("entries"), sent}};
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

} // namespace

std::optional<QString> LiveTimer::markKey(QLatin1String kind) const {
    // The user is asked for at each call, so after a change of user the next access goes to that
    // user's keys. Without preferences, callback or user there is no key, and callers have only
    // their members.
    const std::optional<int> user = m_preferences && m_userId ? m_userId() : std::nullopt;
    if (!user)
        return std::nullopt;
    return QStringLiteral("worktime/%1/user_%2/tenant_%3").arg(kind).arg(*user).arg(tenantId());
}

bool LiveTimer::isMarkedBookedByHand(const LiveTimerIdentity& timer) const {
    // The member is asked first, so a mark holds for this run even when there is no key to store
    // it under.
    if (m_bookedByHand == timer)
        return true;
    const std::optional<QString> key = markKey(QLatin1String("timerBookedByHand"));
    return key && m_preferences->value(*key).toString() == markOf(timer);
}

void LiveTimer::markBookedByHand(std::optional<LiveTimerIdentity> timer) {
    m_bookedByHand = timer;
    // Marking a timer as booked closes its open booking; one that belongs to another timer is
    // kept. Passing none clears the mark in the member and in the preferences.
    if (const std::optional<OpenBookingByHand> open = openBookingByHand();
        open && timer && open->timer == *timer)
        writeBooking(std::nullopt);
    writeThrough(QLatin1String("timerBookedByHand"), timer ? std::optional(markOf(*timer)) : std::nullopt);
}

std::optional<OpenBookingByHand> LiveTimer::openBookingByHand() const {
    const std::optional<QString> key = markKey(QLatin1String("timerBookingByHand"));
    // With a key the stored text decides; the member answers only when there is none.
    return key ? bookingFrom(m_preferences->value(*key).toString()) : m_openBooking;
}

void LiveTimer::beginBookingByHand(const OpenBookingByHand& booking) {
    m_bookingSent = true;
    writeBooking(booking);
}

void LiveTimer::writeBooking(const std::optional<OpenBookingByHand>& booking) {
    m_openBooking = booking;
    writeThrough(QLatin1String("timerBookingByHand"),
                 booking ? std::optional(textOf(*booking)) : std::nullopt);
}

void LiveTimer::writeThrough(QLatin1String kind, const std::optional<QString>& value) const {
    const std::optional<QString> key = markKey(kind);
    if (!key)
        return;
    // Written through at once: a span booked by hand must not be booked
    // again from its timer after the program ends, however it ends.
    if (value)
        m_preferences->setValue(*key, *value);
    else
        m_preferences->remove(*key);
    m_preferences->sync();
}

// The part of breakSum that falls in the span from (included) to to (excluded). As the end is
// excluded, the timer's start lies in just one of several adjoining spans, and that span alone
// receives the pauses whose place is unknown.
AppDuration LiveTimer::endedBreakBetween(int id, const QDateTime& start, AppDuration breakSum,
                                         AppInstant from, AppInstant to) const {
    const AppInstant begun = AppInstant::fromDateTime(start);
    const bool holdsStart = from <= begun && begun < to;
    // The notes belong to another timer, so no pause can be placed and the whole sum goes to the
    // span with the start.
    if (m_notes.id != id || m_notes.start != start)
        return holdsStart ? breakSum : AppDuration::zero();
    AppDuration seen{0};
    AppDuration within{0};
    for (const auto& [a, b] : m_notes.breaks) {
        seen += b - a;
        const AppInstant lo = std::max(a, from);
        const AppInstant hi = std::min(b, to);
        // A pause outside the span gives lo at or after hi; without the test it would add a
        // negative length.
        if (lo < hi)
            within += hi - lo;
    }
    // Example: a timer started in the evening has a sum of 40 minutes and one noted pause from
    // 23:50 to 00:10. The 20 unseen minutes go to the day of the start, so a split at midnight
    // gives 10 + 20 = 30 and 10, again 40. The floor at zero matters when the noted pauses exceed
    // the sum passed in.
    const AppDuration unseen = std::max(AppDuration::zero(), breakSum - seen);
    return within + (holdsStart ? unseen : AppDuration::zero());
}

} // namespace orv
