#pragma once

// The live timer as the explorer drives it: the signed-in user's program
// against the test gateway, with the clock, the midnights, the server's
// answers, another device of the user and the program's stops under the
// explorer's control, and a model of the minutes the user clocked.
//
// The model counts what the user saw: while the program shows a running
// timer and the clock moves, those minutes are clocked. The user's own
// decisions change that count and nothing else does: an end chosen in the
// forgotten clock-out prompt, a discard, a booking by hand of fewer hours,
// a delete on another device. After every step, per local day, the
// clocked minutes equal the minutes of the day's entries booked from the
// timer plus the timer's own on the server; entries the user typed are
// not the timer's and each typed form is stored at most once.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

#include <QMap>
#include <QSet>
#include <QStringList>

#include "core/grpc/grpc_gateway_service.h"
#include "core/grpc/grpc_providers.h"
#include "core/messages/app_message_bus.h"
#include "live_timer_fixture.h"
#include "modules/worktime/data/worktime_repository.h"
#include "modules/worktime/services/forgotten_clock_out_prompt.h"
#include "modules/worktime/services/live_timer_day_policy.h"
#include "modules/worktime/state/hours.h"

namespace orv::test::livetimer {

// What the server does with the next command the program sends.
enum class Fate {
    normal,
    // Refused with a rule's message (an overlap with another entry).
    refused,
    // Refused with the server's internal error.
    serverError,
    // Never reaches the server; the program sees the connection drop.
    lostBefore,
    // Carried out, and the answer is lost.
    lostAfter,
    // Carried out; the answer comes only at the start of the next step.
    late,
    // Never reaches the server, and the program waits until the next step
    // (or its stop) for an answer that does not come.
    hang,
};
inline constexpr int kFates = 7;

inline QString fateName(Fate f) {
    static const char* names[] = {"normal",
                                  "refused (overlap)",
                                  "server error",
                                  "lost before the server",
                                  "lost after the server",
                                  "late",
                                  "hanging"};
    return QString::fromLatin1(names[int(f)]);
}

// The midnight (or its retry) the coordinator armed, due at an instant of
// the explorer's clock.
struct DueWake {
    std::optional<AppInstant> at;
    std::function<void()> fire;
};

class ClockScheduler final : public MidnightScheduler {
public:
    ClockScheduler(const ManualClock& clock, std::shared_ptr<DueWake> due)
        : m_clock(clock), m_due(std::move(due)) {}
    ~ClockScheduler() override { cancel(); }
    void arm(std::chrono::milliseconds delay, std::function<void()> fire) override {
        m_due->at = m_clock.now() + std::chrono::duration_cast<AppDuration>(delay);
        m_due->fire = std::move(fire);
    }
    void cancel() override {
        m_due->at.reset();
        m_due->fire = nullptr;
    }

private:
    const ManualClock& m_clock;
    std::shared_ptr<DueWake> m_due;
};

// A broken rule of the world: key names it, detail says how.
struct Broken {
    QString key;
    QString detail;
};

// The minutes the user clocked, as spans of work between instants.
class ClockedSpans {
public:
    void add(AppInstant from, AppInstant to) {
        if (from < to)
            m_spans.append({from, to});
    }
    // The user took back what lies between from and to.
    void drop(AppInstant from, AppInstant to) {
        QList<QPair<AppInstant, AppInstant>> kept;
        for (const auto& [a, b] : m_spans) {
            if (b <= from || a >= to) {
                kept.append({a, b});
                continue;
            }
            if (a < from)
                kept.append({a, from});
            if (b > to)
                kept.append({to, b});
        }
        m_spans = kept;
    }
    // Seconds per local day, of the spans from `from` on.
    QMap<QDate, qint64> perDay(std::optional<AppInstant> from = std::nullopt) const {
        QMap<QDate, qint64> out;
        for (auto [a, b] : m_spans) {
            if (from && b <= *from)
                continue;
            if (from && a < *from)
                a = *from;
            while (a < b) {
                const QDateTime local = a.toDateTime();
                const AppInstant midnight =
                    AppInstant::fromDateTime(LiveTimerDayPolicy::nextLocalMidnight(local));
                const AppInstant end = std::min(b, midnight);
                out[local.date()] += std::chrono::duration_cast<std::chrono::seconds>(end - a).count();
                a = end;
            }
        }
        return out;
    }
    // A timer ran into the day across its midnight.
    bool startsAtMidnight(const QDate& day) const {
        const AppInstant midnight = AppInstant::fromDateTime(day.startOfDay(AppTime::zone()));
        return std::any_of(m_spans.cbegin(), m_spans.cend(), [&](const auto& span) {
            return span.first <= midnight && span.second > midnight;
        });
    }
    qint64 totalFrom(AppInstant from) const {
        qint64 sum = 0;
        for (qint64 s : perDay(from))
            sum += s;
        return sum;
    }

private:
    QList<QPair<AppInstant, AppInstant>> m_spans;
};

inline QString hm(qint64 seconds) {
    const qint64 m = (seconds + (seconds < 0 ? -30 : 30)) / 60;
    return QStringLiteral("%1%2:%3")
        .arg(m < 0 ? QStringLiteral("-") : QString())
        .arg(std::abs(m) / 60)
        .arg(std::abs(m) % 60, 2, 10, QLatin1Char('0'));
}

inline QString localText(AppInstant at) {
    return at.toDateTime().toString(QStringLiteral("ddd HH:mm"));
}

// The world of one sequence.
class LiveTimerWorld {
public:
    LiveTimerWorld() {
        m_fixture = std::make_unique<Fixture>(QList<int>{1}, [this](Fixture& f, AppScope& scope) {
            scope.overrideWith(liveTimerLifecycleProvider, [this, &f](AppScope& s, const int& tenant) {
                auto c = std::make_unique<LiveTimerLifecycleCoordinator>(
                    s, tenant, &f.clock, std::make_unique<ClockScheduler>(f.clock, m_due));
                c->start();
                return c;
            });
        });
        Fixture& f = *m_fixture;
        f.life.gateway.setResponder([this](const RecordedRequest& r) { return answer(r); });
        f.config({15, 7, 24.0, m_weekLimit});
        knownProjects(f);
        f.select();
        m_now = f.clock.now();
        programStarted();
    }

    Fixture& f() { return *m_fixture; }

    // --- The steps. Each answers what it did, or none when it does not
    // apply to the world as it stands.

    // The clock moves on by 30 minutes to 6 hours.
    std::optional<QString> wait(quint32 arg) {
        m_userStep = false;
        const AppDuration by = std::chrono::minutes(30) * int(arg % 12 + 1);
        const AppInstant from = f().clock.now();
        advanceTo(from + by);
        return QStringLiteral("wait %1 to %2").arg(hm(by.count() / 1000000)).arg(localText(f().clock.now()));
    }
    // The clock moves past the next local midnight, to 00:00 to 00:45.
    std::optional<QString> night(quint32 arg) {
        m_userStep = false;
        const AppInstant midnight =
            AppInstant::fromDateTime(LiveTimerDayPolicy::nextLocalMidnight(f().clock.now().toDateTime()));
        advanceTo(midnight + std::chrono::minutes(15) * int(arg % 4));
        return QStringLiteral("past midnight to %1").arg(localText(f().clock.now()));
    }
    std::optional<QString> start(quint32) {
        if (shownTimer() || m_form)
            return std::nullopt;
        f().select();
        call<bool>([&](QObject* c, Callback<bool> d) { f().actions().start(c, d); });
        return QStringLiteral("start at %1").arg(localText(f().clock.now()));
    }
    std::optional<QString> pause(quint32) {
        const std::optional<LiveTimerModel> t = shownTimer();
        if (!t || !t->isRunning || m_form)
            return std::nullopt;
        call<bool>([&](QObject* c, Callback<bool> d) { f().actions().pause(c, d); });
        return QStringLiteral("pause at %1").arg(localText(f().clock.now()));
    }
    std::optional<QString> resume(quint32) {
        const std::optional<LiveTimerModel> t = shownTimer();
        if (!t || t->isRunning || m_form)
            return std::nullopt;
        call<bool>([&](QObject* c, Callback<bool> d) { f().actions().resume(c, d); });
        return QStringLiteral("resume at %1").arg(localText(f().clock.now()));
    }
    // Another project for the next start; a running timer keeps its own.
    std::optional<QString> switchProject(quint32 arg) {
        const int article = arg % 2 == 0 ? 2 : 1;
        if (!f().live().setSelectedProject(1, 1, 1, article).isOk())
            return std::nullopt;
        return QStringLiteral("choose article %1").arg(article);
    }
    // "Ausstempeln" on the live controls, and the user's answer to what
    // follows: the entry to book by hand (closed, or booked as one or two
    // hours), or the save-failed dialog (keep running, retry, discard).
    std::optional<QString> clockOut(quint32 arg) {
        const std::optional<LiveTimerModel> t = shownTimer();
        if (!t || m_form)
            return std::nullopt;
        if (f().actions().needsForgottenClockOut()) {
            // The controls ask for the end on the start day instead.
            m_promptAsked = true;
            return QStringLiteral("clock out: the prompt asks for the end");
        }
        const LiveTimerIdentity timer{t->id, t->startTimeUtc};
        const std::optional<LiveTimerClockOutResult> result =
            call<LiveTimerClockOutResult>([&](QObject* c, Callback<LiveTimerClockOutResult> d) {
                f().actions().finalizeCurrentTimer(std::nullopt, c, d);
            });
        QString words = QStringLiteral("clock out at %1").arg(localText(f().clock.now()));
        if (!result)
            return words + QStringLiteral(", no answer yet");
        if (result->success)
            return words;
        if (result->editable && result->editableFrom)
            return words + QStringLiteral(", refused: ") + byHand(arg, *result, spanOf(*t, std::nullopt));
        return words + QStringLiteral(", failed: ") + saveFailed(arg, timer, *t);
    }
    // The forgotten clock-out prompt, when the program asked for it: an
    // end on the timer's start day, or discard.
    std::optional<QString> prompt(quint32 arg) {
        const std::optional<LiveTimerModel> t = shownTimer();
        if (!m_promptAsked || !t || m_form)
            return std::nullopt;
        const LiveTimerIdentity timer{t->id, t->startTimeUtc};
        if (f().actions().isBookedByHand(timer)) {
            const bool removed = call<bool>([&](QObject* c, Callback<bool> d) {
                                     f().actions().discardBookedTimer(timer, c, d);
                                 }).value_or(false);
            m_promptAsked = !removed;
            return QStringLiteral("prompt: remove the timer booked by hand");
        }
        const AppInstant start = AppInstant::fromDateTime(t->startTimeUtc);
        if (arg % 4 == 0) {
            decide([this, start, dayEnd = startDayEnd(*t)] { m_clocked.drop(start, dayEnd); });
            const bool discarded = call<bool>([&](QObject* c, Callback<bool> d) {
                                       f().actions().discardPreviousDayTimer(t->id, t->startTimeUtc, c, d);
                                   }).value_or(false);
            if (discarded)
                m_promptAsked = false;
            return QStringLiteral("prompt: discard");
        }
        // An end 1 to 3 times two hours after the start, on the start day
        // and not past the pause or now.
        AppInstant latest = std::min(f().clock.now(), startDayEnd(*t));
        if (!t->isRunning && t->breakStartTimeUtc)
            latest = std::min(latest, AppInstant::fromDateTime(*t->breakStartTimeUtc));
        AppInstant end = start + std::chrono::hours(2) * int(arg % 4);
        if (end > latest)
            end = latest;
        if (end <= start)
            return std::nullopt;
        decide([this, end, dayEnd = startDayEnd(*t)] { m_clocked.drop(end, dayEnd); });
        const std::optional<LiveTimerClockOutResult> result =
            call<LiveTimerClockOutResult>([&](QObject* c, Callback<LiveTimerClockOutResult> d) {
                f().actions().finishForgottenClockOut(end.toUtc(), c, d);
            });
        QString words = QStringLiteral("prompt: end %1").arg(localText(end));
        if (result && result->success) {
            m_promptAsked = false;
        } else if (result && result->editable && result->editableFrom) {
            words += QStringLiteral(", refused: ") + byHand(arg / 4, *result, spanOf(*t, startDayEnd(*t)));
        }
        return words;
    }
    // An hour entry the user types for today: one or two hours, hours only.
    // A failed save is saved once more or closed.
    std::optional<QString> typed(quint32 arg) {
        if (m_form)
            return std::nullopt;
        const double hours = arg % 2 + 1;
        const QDate today = f().clock.now().toDateTime().date();
        HourModel preset = booked(0, today.startOfDay(QTimeZone::utc()).toString(Qt::ISODate), hours, 2);
        openForm(Form{.byHand = false, .hours = hours, .day = today, .againOnFailure = (arg / 2) % 2 == 1},
                 preset);
        return QStringLiteral("type %1 h for today").arg(hours) + formWords();
    }
    // Another device of the user: start, pause, clock-out or delete, each
    // pushed.
    std::optional<QString> otherDevice(quint32 arg) {
        const std::optional<LiveTimerModel> stored = f().storedTimer();
        const AppInstant now = f().clock.now();
        switch (arg % 4) {
        case 0: {
            if (stored)
                return std::nullopt;
            LiveTimerModel t = timerAt(QString(), true);
            t.startTimeUtc = now.toUtc();
            f().otherDeviceStarts(t);
            settle();
            return QStringLiteral("other device: start at %1").arg(localText(now));
        }
        case 1:
            if (!stored || !stored->isRunning)
                return std::nullopt;
            f().otherDevice([&](LiveTimerModel& t) {
                t.isRunning = false;
                t.breakStartTimeUtc = now.toUtc();
            });
            settle();
            return QStringLiteral("other device: pause at %1").arg(localText(now));
        case 2: {
            if (!stored)
                return std::nullopt;
            const AppInstant start = AppInstant::fromDateTime(stored->startTimeUtc);
            const AppInstant end = stored->isRunning || !stored->breakStartTimeUtc
                                       ? now
                                       : AppInstant::fromDateTime(*stored->breakStartTimeUtc);
            // Books the timer on its start day, as that device's clock-out.
            if (end.toDateTime().date() != start.toDateTime().date() || end <= start)
                return std::nullopt;
            HourModel e;
            e.date = CalendarInstant(start.toDateTime().date().startOfDay(QTimeZone::utc()));
            e.projectStructureId = stored->projectStructureId;
            e.projectSegmentId = stored->projectSegementId;
            e.projectArticleId = stored->projectArticleId;
            e.startTime = start.toDateTime().time().msecsSinceStartOfDay() * std::chrono::milliseconds(1);
            e.endTime = end.toDateTime().time().msecsSinceStartOfDay() * std::chrono::milliseconds(1);
            e.breakTime = stored->breakDuration;
            e.workHours =
                double(std::chrono::duration_cast<std::chrono::seconds>(end - start - stored->breakDuration)
                           .count()) /
                3600.0;
            worktime::ProtoHourData proto = WorktimeMapper::hoursToProto(e);
            f().store.withRecords([&](devserver::Records& r) {
                proto.set_id(0);
                return r.insert(kTenant, "hour", proto);
            });
            f().store.push({devserver::RecordStore::pushOf(
                communicator::WT_COMMAND_HOUR_DATA, communicator::CRUD_ADD, kTenant, wire::pack(proto))});
            f().otherDeviceEnds();
            m_promptAsked = false;
            settle();
            return QStringLiteral("other device: clock out at %1").arg(localText(end));
        }
        default:
            if (!stored)
                return std::nullopt;
            f().otherDeviceEnds();
            m_clocked.drop(AppInstant::fromDateTime(stored->startTimeUtc),
                           now + std::chrono::hours(24 * 365));
            m_promptAsked = false;
            settle();
            return QStringLiteral("other device: delete");
        }
    }
    // What the server does with the next command.
    std::optional<QString> fault(quint32 arg) {
        const Fate fate = Fate(arg % (kFates - 1) + 1);
        m_fate = int(fate);
        return QStringLiteral("next command: ") + fateName(fate);
    }
    // The next load of the hours fails.
    std::optional<QString> failHoursLoad(quint32) {
        m_failHoursLoad = true;
        return QStringLiteral("next hours load fails");
    }
    // The week's limit: 5 or 50 hours.
    std::optional<QString> weekLimit(quint32 arg) {
        m_weekLimit = arg % 2 == 0 ? 5 : 50;
        f().config({15, 7, 24.0, m_weekLimit});
        return QStringLiteral("week limit %1 h").arg(m_weekLimit);
    }
    // The program ends and starts again on the same server and preferences.
    std::optional<QString> restart(quint32) {
        m_screen.reset();
        m_form.reset();
        m_promptAsked = false;
        m_watches.clear();
        f().restart();
        f().life.gateway.releaseHeld();
        programStarted();
        return QStringLiteral("stop and start the program");
    }

    // --- The invariant.

    std::optional<Broken> check() {
        applyDecision();
        if (m_broken)
            return m_broken;
        struct Entry {
            int id;
            QDate day;
            qint64 seconds;
            qint64 from;
            qint64 to;
        };
        QList<Entry> entries = f().store.withRecords([](devserver::Records& r) {
            QList<Entry> out;
            for (const auto& [id, record] : r.all(kTenant, "hour")) {
                worktime::ProtoHourData h;
                if (!record.UnpackTo(&h))
                    continue;
                const HourModel e = WorktimeMapper::hoursToModel(h);
                out.append(
                    {int(id), QDate(1970, 1, 1).addDays(e.date.dayNumber()),
                     qint64(std::llround(e.workHours * 3600)),
                     e.startTime
                         ? qint64(std::chrono::duration_cast<std::chrono::seconds>(*e.startTime).count())
                         : 0,
                     e.endTime ? qint64(std::chrono::duration_cast<std::chrono::seconds>(*e.endTime).count())
                               : 0});
            }
            return out;
        });
        // Each typed form is stored once at most.
        QMap<int, int> perForm;
        for (const Entry& e : entries)
            if (m_typedForm.contains(e.id))
                ++perForm[m_typedForm.value(e.id)];
        for (auto it = perForm.constBegin(); it != perForm.constEnd(); ++it)
            if (it.value() > 1)
                return Broken{QStringLiteral("a typed entry stored twice"),
                              QStringLiteral("form %1 is stored %2 times").arg(it.key()).arg(it.value())};
        QMap<QDate, qint64> booked;
        QList<Entry> timed;
        for (const Entry& e : entries) {
            if (m_typedForm.contains(e.id))
                continue;
            booked[e.day] += e.seconds;
            if (e.to > e.from)
                timed.append(e);
        }
        for (const Entry& a : timed)
            for (const Entry& b : timed)
                if (a.id < b.id && a.day == b.day && a.from < b.to && b.from < a.to)
                    return Broken{QStringLiteral("a minute in two entries"),
                                  QStringLiteral("entries %1 and %2 of %3 overlap")
                                      .arg(a.id)
                                      .arg(b.id)
                                      .arg(a.day.toString(Qt::ISODate))};
        QMap<QDate, qint64> clocked = m_clocked.perDay();
        for (auto it = m_byHand.constBegin(); it != m_byHand.constEnd(); ++it)
            clocked[it.key()] += it.value();
        QMap<QDate, qint64> onTimer;
        if (const std::optional<LiveTimerModel> t = f().storedTimer()) {
            const AppInstant start = AppInstant::fromDateTime(t->startTimeUtc);
            const AppInstant end = t->isRunning || !t->breakStartTimeUtc
                                       ? f().clock.now()
                                       : AppInstant::fromDateTime(*t->breakStartTimeUtc);
            const qint64 stored =
                std::chrono::duration_cast<std::chrono::seconds>(end - start - t->breakDuration).count();
            // The server stored a booking by hand whose answer the gateway
            // still holds: the program removes its timer once the answer
            // comes, so until then the timer still holds the booked span.
            const bool answerOnItsWay = m_form && m_form->number == m_stored.form && !m_formResult &&
                                        f().life.gateway.heldCount() > 0;
            const qint64 expected = m_clocked.totalFrom(start) + (answerOnItsWay ? m_stored.seconds : 0);
            if (std::abs(stored - expected) > kSlack)
                return Broken{QStringLiteral("the timer holds other minutes than clocked"),
                              QStringLiteral("the timer from %1 holds %2, clocked since then %3")
                                  .arg(localText(start), hm(stored), hm(expected))};
            onTimer = m_clocked.perDay(start);
        }
        QSet<QDate> days;
        for (const QDate& d : clocked.keys())
            days.insert(d);
        for (const QDate& d : booked.keys())
            days.insert(d);
        for (const QDate& d : days) {
            const qint64 want = clocked.value(d);
            const qint64 have = booked.value(d) + onTimer.value(d);
            if (std::abs(want - have) > kSlack)
                return Broken{
                    want > have ? lostKey(d) : QStringLiteral("minutes counted twice"),
                    QStringLiteral("%1: clocked %2, booked %3, on the timer %4")
                        .arg(d.toString(Qt::ISODate), hm(want), hm(booked.value(d)), hm(onTimer.value(d)))};
        }
        return std::nullopt;
    }

    // Run before each step: what the last one left hanging answers now.
    void beginStep() {
        f().life.gateway.releaseHeld();
        settle();
        m_refusalSent = false;
        m_userStep = true;
        m_shownBefore = m_shown;
        m_promptBefore = m_promptRequests;
    }
    // Run after each step: a step the server refused leaves a way on
    // screen (an error, a message, the prompt, or the open form).
    void endStep() {
        settle();
        // A decision that sent nothing holds nothing.
        if (m_decisionState == kArmed)
            m_decisionState = kFailed;
        applyDecision();
        // The day handling tries a refused midnight again by itself and
        // asks the user when that fails too: only what the user did is
        // owed an answer on screen at once.
        if (m_userStep && m_refusalSent && m_shown == m_shownBefore && m_promptRequests == m_promptBefore &&
            !m_form) {
            m_broken = Broken{QStringLiteral("a refusal left nothing on screen"),
                              QStringLiteral("the server refused and the user was not told")};
        }
    }

private:
    static constexpr qint64 kSlack = 60;

    // Where minutes went missing: beside a booking by hand, after a
    // midnight the timer ran through, or elsewhere.
    QString lostKey(const QDate& day) const {
        if (m_byHandDays.contains(day))
            return QStringLiteral("clocked minutes lost beside a booking by hand");
        if (m_clocked.startsAtMidnight(day))
            return QStringLiteral("clocked minutes after midnight lost");
        return QStringLiteral("clocked minutes lost");
    }

    struct Form {
        bool byHand = false;
        double hours = 0;
        QDate day;
        bool againOnFailure = false;
        // The booking by hand: the timer and the span of it the entry
        // stands for.
        std::optional<LiveTimerIdentity> timer;
        AppInstant spanFrom;
        AppInstant spanTo;
        int number = 0;
        bool savedAgain = false;
    };

    std::optional<LiveTimerModel> shownTimer() { return f().liveTimer().state(); }

    AppInstant startDayEnd(const LiveTimerModel& t) const {
        return AppInstant::fromDateTime(LiveTimerDayPolicy::endOfDay(t.startTimeUtc));
    }
    // The part of the timer a clock-out (up to end, none: now or the pause)
    // books: never past its start day.
    QPair<AppInstant, AppInstant> spanOf(const LiveTimerModel& t, std::optional<AppInstant> end) {
        AppInstant to = end ? *end : f().clock.now();
        if (!end && !t.isRunning && t.breakStartTimeUtc)
            to = AppInstant::fromDateTime(*t.breakStartTimeUtc);
        return {AppInstant::fromDateTime(t.startTimeUtc), std::min(to, startDayEnd(t))};
    }

    // The refused entry, closed or booked by hand as one or two hours;
    // once saved, the timer it came from goes.
    QString byHand(quint32 arg, const LiveTimerClockOutResult& refused, QPair<AppInstant, AppInstant> span) {
        if (arg % 3 == 0)
            return QStringLiteral("entry closed");
        const double hours = arg % 3;
        HourModel preset = *refused.editable;
        const QDate day = QDate(1970, 1, 1).addDays(preset.date.dayNumber());
        m_byHandDays.insert(day);
        openForm(Form{.byHand = true,
                      .hours = hours,
                      .day = day,
                      .againOnFailure = (arg / 3) % 2 == 1,
                      .timer = *refused.editableFrom,
                      .spanFrom = span.first,
                      .spanTo = span.second},
                 preset);
        return QStringLiteral("booked by hand as %1 h").arg(hours) + formWords();
    }
    QString saveFailed(quint32 arg, const LiveTimerIdentity& timer, const LiveTimerModel& t) {
        switch (arg % 3) {
        case 0:
            return QStringLiteral("keep running");
        case 1: {
            const std::optional<LiveTimerClockOutResult> r =
                call<LiveTimerClockOutResult>([&](QObject* c, Callback<LiveTimerClockOutResult> d) {
                    f().actions().finalizeTimer(timer, c, d);
                });
            if (r && r->editable && r->editableFrom)
                return QStringLiteral("retry, refused: ") + byHand(arg / 3, *r, spanOf(t, std::nullopt));
            return QStringLiteral("retry");
        }
        default: {
            decide([this, start = AppInstant::fromDateTime(t.startTimeUtc)] {
                m_clocked.drop(start, f().clock.now() + std::chrono::hours(24 * 365));
            });
            call<bool>([&](QObject* c, Callback<bool> d) { f().actions().deleteTimer(timer, c, d); });
            return QStringLiteral("discard");
        }
        }
    }

    void openForm(Form form, const HourModel& preset) {
        form.number = ++m_forms;
        Watch<WorktimeInput> input = f().scope().watch(worktimeInputProvider, kTenant);
        input->loadData(0, AppTime::dateTime(form.day.year(), form.day.month(), form.day.day()), preset);
        input->selectedTotalHours(TimeOfDay{int(form.hours), 0});
        if (input->state().hasValue() && input->state().value().uiHelperTimeSpacewithBreak)
            input->selectedEndTime(TimeOfDay{int(8 + form.hours), 0});
        m_watches.push_back(std::move(input));
        m_form = form;
        saveForm();
    }
    // Saves the open form; its outcome is applied when it comes, which may
    // be a later step.
    void saveForm() {
        Form& form = *m_form;
        HourSaveHook hook;
        if (form.byHand) {
            hook = f().actions().bookingByHand(*form.timer);
            decide([this, form] {
                m_stored = {form.number,
                            m_clocked.totalFrom(form.spanFrom) - m_clocked.totalFrom(form.spanTo)};
                m_clocked.drop(form.spanFrom, form.spanTo);
                m_byHand[form.day] += qint64(form.hours * 3600);
            });
        }
        const QSet<int> before = hourIds();
        m_formResult.reset();
        const int number = form.number;
        f().scope()
            .read(hourEntryActionsProvider, kTenant)
            .saveInput(
                QString(), 0, screen(),
                [this, number](HourEntrySaveResult r) {
                    if (m_form && m_form->number == number)
                        m_formResult = r;
                },
                hook);
        // What the save stored is the typed form's, found by the ids the
        // server gave.
        expect(QTest::qWaitFor([&] { return m_formResult.has_value() || f().life.gateway.heldCount() > 0; },
                               10000),
               QStringLiteral("the form's save"));
        if (!form.byHand)
            for (int id : hourIds() - before)
                m_typedForm.insert(id, form.number);
        settleForm();
    }
    // The form's outcome, once known: saved (a booking by hand then
    // removes its timer), or failed and saved once more or closed.
    void settleForm() {
        if (!m_form || !m_formResult)
            return;
        Form form = *m_form;
        const HourEntrySaveResult r = *m_formResult;
        m_formResult.reset();
        if (r.first) {
            m_form.reset();
            if (form.byHand) {
                call<bool>([&](QObject* c, Callback<bool> d) {
                    f().actions().discardBookedTimer(*form.timer, c, d);
                });
            }
            return;
        }
        if (form.againOnFailure && !form.savedAgain) {
            m_form->savedAgain = true;
            return saveForm();
        }
        m_form.reset();
    }
    QString formWords() const {
        if (!m_form)
            return QString();
        return m_formResult ? QString() : QStringLiteral(" (the save waits)");
    }

    QSet<int> hourIds() {
        return f().store.withRecords([](devserver::Records& r) {
            QSet<int> ids;
            for (const auto& [id, record] : r.all(kTenant, "hour"))
                ids.insert(int(id));
            return ids;
        });
    }

    QObject* screen() {
        if (!m_screen)
            m_screen = std::make_unique<QObject>();
        return m_screen.get();
    }

    // The answer of a call, when it comes within the step (not held by
    // the gateway).
    template <class T, class Call> std::optional<T> call(Call c) {
        auto out = std::make_shared<std::optional<T>>();
        c(screen(), [out](T v) { *out = std::move(v); });
        expect(QTest::qWaitFor([&] { return out->has_value() || f().life.gateway.heldCount() > 0; }, 15000),
               QStringLiteral("an answer"));
        return *out;
    }

    // What the program should show by now and does not.
    void expect(bool came, const QString& what) {
        if (!came && !m_broken)
            m_broken =
                Broken{QStringLiteral("the program does not show it"), what + QStringLiteral(" never came")};
    }

    // A decision of the user about clocked minutes (a discard, an end, a
    // booking by hand): it holds once the server carried out the next
    // command, whatever then becomes of its answer.
    void decide(std::function<void()> change) {
        m_decision = std::move(change);
        m_decisionState = kArmed;
    }
    void applyDecision() {
        const int state = m_decisionState;
        if (state == kArmed)
            return;
        if (state == kCarried && m_decision)
            m_decision();
        m_decision = nullptr;
        m_decisionState = kNone;
    }
    // Told by the gateway's thread whether the command was carried out.
    void commandDone(bool carried) {
        int armed = kArmed;
        m_decisionState.compare_exchange_strong(armed, carried ? kCarried : kFailed);
    }

    // Moves the clock to `to`, firing each midnight (and retry) on the way
    // at its instant, and counts the minutes the program shows running.
    void advanceTo(AppInstant to) {
        for (;;) {
            const AppInstant from = f().clock.now();
            const bool due = m_due->at && *m_due->at <= to;
            const AppInstant next = due ? std::max(*m_due->at, from) : to;
            if (const std::optional<LiveTimerModel> t = shownTimer(); t && t->isRunning)
                m_clocked.add(from, next);
            f().clock.setNow(next);
            if (!due)
                return;
            std::function<void()> fire = std::exchange(m_due->fire, nullptr);
            m_due->at.reset();
            if (fire)
                fire();
            settle();
        }
    }

    // Waits until the program's calls, other than those the gateway holds,
    // have answered, and the program shows the timer the server holds.
    void settle() {
        GrpcGatewayService& gateway = f().scope().read(grpcGatewayProvider);
        TestGateway& server = f().life.gateway;
        // Answers lead to further steps of the program (a reload, the next
        // command, the day handling's next try): settled when none is left.
        LiveTimerLifecycleCoordinator& coordinator = f().scope().read(liveTimerLifecycleProvider, kTenant);
        auto quiet = [&] {
            return server.heldCount() > 0 || (gateway.callsInFlight() == 0 && !coordinator.isBusy());
        };
        for (int round = 0; round < 3; ++round) {
            expect(QTest::qWaitFor(quiet, 10000), QStringLiteral("the end of the program's work"));
            QCoreApplication::processEvents();
        }
        const std::optional<LiveTimerModel> stored = f().storedTimer();
        expect(
            QTest::qWaitFor(
                [&] { return server.heldCount() > 0 || sameTimer(f().liveTimer().state(), stored); }, 2000),
            QStringLiteral("the timer the server holds"));
        applyDecision();
        settleForm();
    }
    static bool sameTimer(const std::optional<LiveTimerModel>& a, const std::optional<LiveTimerModel>& b) {
        if (a.has_value() != b.has_value())
            return false;
        return !a || (a->id == b->id && a->startTimeUtc == b->startTimeUtc && a->isRunning == b->isRunning);
    }

    // What the program does at its start: the live input, the hours, the
    // live stream, the day handling and the prompt's requests.
    void programStarted() {
        Fixture& f = this->f();
        f.openLiveStream();
        Hours& hours = f.hours();
        bool loaded = false;
        loadHours(hours, f.scope().read(worktimeRepositoryProvider), screen(), HoursLoadFailure::empty,
                  [&loaded](RepoResult<QList<HourModel>>) { loaded = true; });
        expect(QTest::qWaitFor([&] { return loaded; }, 10000), QStringLiteral("the hours' load"));
        QObject::connect(&f.scope().read(forgottenClockOutRequestsProvider),
                         &ForgottenClockOutRequests::requested, screen(), [this](int) {
                             ++m_promptRequests;
                             m_promptAsked = true;
                         });
        QObject::connect(&f.errors(), &StateHolder::changed, screen(), [this] { ++m_shown; });
        QObject::connect(&f.scope().read(appMessageBusProvider), &StateHolder::changed, screen(),
                         [this] { ++m_shown; });
        f.scope().read(liveTimerLifecycleProvider, kTenant);
        settle();
    }

    std::optional<Reply> answer(const RecordedRequest& r) {
        if (r.query && r.action() == communicator::WT_QUERY_STREAM_HOUR_DATA &&
            m_failHoursLoad.exchange(false))
            return Reply::failure(grpc::StatusCode::UNAVAILABLE, "Verbindung unterbrochen");
        if (!r.command)
            return f().store.answer(r);
        const Fate fate = Fate(m_fate.exchange(int(Fate::normal)));
        commandDone(fate == Fate::normal || fate == Fate::lostAfter || fate == Fate::late);
        switch (fate) {
        case Fate::normal:
            return f().store.answer(r);
        case Fate::refused:
            m_refusalSent = true;
            return Reply::errorEnvelope(communicator::VALIDATION_FAILED,
                                        "Die Zeit überschneidet sich mit einer anderen Erfassung.");
        case Fate::serverError:
            m_refusalSent = true;
            return Reply::errorEnvelope(communicator::SYSTEM_INTERNAL_ERROR, "Interner Fehler");
        case Fate::lostBefore:
            return Reply::failure(grpc::StatusCode::UNAVAILABLE, "Verbindung unterbrochen");
        case Fate::lostAfter:
            f().store.answer(r);
            return Reply::failure(grpc::StatusCode::UNAVAILABLE, "Verbindung unterbrochen");
        case Fate::late: {
            std::optional<Reply> reply = f().store.answer(r);
            if (reply)
                reply->held();
            return reply;
        }
        case Fate::hang:
            return Reply::failure(grpc::StatusCode::UNAVAILABLE, "Verbindung unterbrochen").held();
        }
        return std::nullopt;
    }

    std::shared_ptr<DueWake> m_due = std::make_shared<DueWake>();
    std::unique_ptr<Fixture> m_fixture;
    std::unique_ptr<QObject> m_screen;
    std::vector<Watch<WorktimeInput>> m_watches;
    AppInstant m_now;
    int m_weekLimit = 50;
    std::atomic<int> m_fate{int(Fate::normal)};
    std::atomic<bool> m_failHoursLoad{false};
    std::atomic<bool> m_refusalSent{false};
    bool m_userStep = true;
    ClockedSpans m_clocked;
    QMap<QDate, qint64> m_byHand;
    QSet<QDate> m_byHandDays;
    QMap<int, int> m_typedForm;
    int m_forms = 0;
    std::optional<Form> m_form;
    std::optional<HourEntrySaveResult> m_formResult;
    // The last booking by hand the server stored: its form, and the clocked
    // seconds it took off the timer.
    struct {
        int form = 0;
        qint64 seconds = 0;
    } m_stored;
    bool m_promptAsked = false;
    int m_promptRequests = 0;
    int m_promptBefore = 0;
    int m_shown = 0;
    int m_shownBefore = 0;
    std::optional<Broken> m_broken;
    static constexpr int kNone = 0, kArmed = 1, kCarried = 2, kFailed = 3;
    std::function<void()> m_decision;
    std::atomic<int> m_decisionState{kNone};
};

// The steps as the explorer draws them: name, what it does, how often.
struct LiveTimerStep {
    QString name;
    std::optional<QString> (LiveTimerWorld::*run)(quint32);
    int weight;
};

inline QList<LiveTimerStep> liveTimerSteps() {
    using W = LiveTimerWorld;
    return {
        {QStringLiteral("wait"), &W::wait, 6},         {QStringLiteral("night"), &W::night, 2},
        {QStringLiteral("start"), &W::start, 4},       {QStringLiteral("pause"), &W::pause, 2},
        {QStringLiteral("resume"), &W::resume, 2},     {QStringLiteral("switch"), &W::switchProject, 1},
        {QStringLiteral("clockout"), &W::clockOut, 6}, {QStringLiteral("prompt"), &W::prompt, 3},
        {QStringLiteral("typed"), &W::typed, 3},       {QStringLiteral("other"), &W::otherDevice, 2},
        {QStringLiteral("fault"), &W::fault, 4},       {QStringLiteral("hoursfail"), &W::failHoursLoad, 1},
        {QStringLiteral("limit"), &W::weekLimit, 3},   {QStringLiteral("restart"), &W::restart, 2},
    };
}

} // namespace orv::test::livetimer
