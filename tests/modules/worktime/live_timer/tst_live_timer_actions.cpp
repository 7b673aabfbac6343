/*
 * Runs the live timer's actions (start, pause, resume, clock-out, discard) through a Fixture and
 * checks three places against each other: the command sent, the state the client holds and the
 * records the server's store keeps. Some tests are tables of rows, where a _data slot fills the
 * columns and the slot of the same name fetches them. The gateway in the fixture records requests
 * and can answer by script, lose an answer or hold it back, which is how double clicks, lost
 * connections and pushes that overtake a query are staged. Order matters in those tests: a hold or
 * loss is armed just before the action it is meant for, and the change from elsewhere must arrive
 * before the held answer is released.
 */
#include <atomic>

#include <QSignalSpy>
#include <QtTest>

#include "live_timer_fixture.h"
#include "support/await_answer.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;
using namespace std::chrono_literals;

using namespace orv::test::livetimer;

// Its own namespace: the tests of an area are compiled together.
namespace tst_live_timer_actions {

namespace {

using TextGetter = QString (AppLocalizations::*)() const;

} // namespace

} // namespace tst_live_timer_actions

// The macro specialises a Qt template and so has to stand at global scope, which is why the
// namespace is closed before it and opened again after it. Without it the member function pointer
// could not be a column type in texts_data().
Q_DECLARE_METATYPE(tst_live_timer_actions::TextGetter)

namespace tst_live_timer_actions {

// QtTest calls the private slots by name, so a _data slot and its test must keep matching names.
// Tests that touch the timer build their own Fixture, so no timer, clock or recorded request
// carries over from one row to the next.
class TestLiveTimerActions : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the other slots. If it fails, QtTest runs none of them, so the time
    // conversions below never work on time support that failed to initialise.
    void initTestCase() { QVERIFY(AppTime::initialize()); }

    // Pins the wording of the messages in four languages. A row holds a pointer to the getter
    // rather than a text, so that texts() can call the same getter on each language's object.
    void texts_data() {
        QTest::addColumn<TextGetter>("getter");
        QTest::addColumn<QStringList>("texts"); // de, en, fr, it
        // The list is read by position in texts(), so its order must stay de, en, fr, it, and a
        // row needs all four entries: a shorter list would be indexed past its end.
        auto row = [](const char* name, TextGetter g, QStringList t) { QTest::newRow(name) << g << t; };
        row("start failed", &AppLocalizations::worktimeTimerStartFailed,
            {"Fehler beim Starten des Timers.", "Failed to start timer.", "Échec du démarrage du minuteur.",
             "Avvio del timer non riuscito."});
        row("pause failed", &AppLocalizations::worktimeTimerPauseFailed,
            {"Fehler beim Pausieren.", "Failed to pause timer.", "Échec de la mise en pause du minuteur.",
             "Pausa del timer non riuscita."});
        row("pause cannot end", &AppLocalizations::worktimeTimerPauseCannotEnd,
            {"Pause kann nicht beendet werden.", "Pause cannot be ended.",
             "La pause ne peut pas être terminée.", "La pausa non può essere terminata."});
        row("break invalid", &AppLocalizations::worktimeTimerBreakDurationInvalid,
            {"Die gespeicherte Pausenzeit ist ungültig.", "The stored break duration is invalid.",
             "La durée de pause enregistrée est invalide.", "La durata della pausa salvata non è valida."});
        row("pause end failed", &AppLocalizations::worktimeTimerPauseEndFailed,
            {"Fehler beim Beenden der Pause.", "Failed to end break.", "Échec de la fin de la pause.",
             "Fine pausa non riuscita."});
        row("discard failed", &AppLocalizations::worktimeTimerDiscardFailed,
            {"Fehler beim Verwerfen des Timers.", "Failed to discard timer.",
             "Échec de l'abandon du minuteur.", "Scarto del timer non riuscito."});
        row("clock-out failed", &AppLocalizations::worktimeClockOutFailed,
            {"Fehler beim Ausstempeln.", "Failed to clock out.", "Échec du pointage de sortie.",
             "Uscita non riuscita."});
        row("finalize failed", &AppLocalizations::worktimeLiveTimerFinalizeFailed,
            {"Die Live-Erfassung konnte nicht abgeschlossen werden.",
             "The live entry could not be finalized.", "La saisie en direct n'a pas pu être finalisée.",
             "La registrazione live non può essere finalizzata."});
        row("not started", &AppLocalizations::worktimeLiveTimerNotStarted,
            {"Der Live-Timer wurde noch nicht gestartet.", "The live timer has not been started yet.",
             "Le minuteur en direct n'a pas encore été démarré.",
             "Il timer live non è ancora stato avviato."});
        row("config", &AppLocalizations::worktimeConfigLoadFailed,
            {"Die Arbeitszeit-Konfiguration konnte nicht geladen werden.",
             "The worktime configuration could not be loaded.",
             "La configuration du temps de travail n'a pas pu être chargée.",
             "Non è stato possibile caricare la configurazione dell'orario di lavoro."});
        row("end before start", &AppLocalizations::worktimeEndBeforeStart,
            {"Die Endzeit liegt vor der Startzeit.", "End time is before start time.",
             "L'heure de fin est antérieure à l'heure de début.",
             "L'orario di fine è precedente all'orario di inizio."});
        row("nothing bookable", &AppLocalizations::worktimeNoBookableAfterRounding,
            {"Die bisherige Laufzeit ergibt nach der Rundung noch keine buchbare Arbeitszeit.",
             "After rounding, elapsed time is still not bookable.",
             "Après l'arrondi, la durée écoulée n'est toujours pas comptabilisable.",
             "Dopo l'arrotondamento, il tempo trascorso non è ancora registrabile."});
    }
    void texts() {
        QFETCH(TextGetter, getter);
        QFETCH(QStringList, texts);
        // Same order as the texts in the rows: index 0 is German, index 3 Italian. A language
        // added here needs a further text in each row.
        const QList<AppLanguage> languages{AppLanguage::de, AppLanguage::en, AppLanguage::fr,
                                           AppLanguage::it};
        for (int i = 0; i < languages.size(); ++i)
            QCOMPARE((AppLocalizations::of(languages[i]).*getter)(), texts[i]);
    }

    // The entry a clock-out books. Times are UTC; Zurich is UTC+2 in
    // summer and UTC+1 in winter.
    void prepare_data() {
        // The columns here, the values streamed by the two lambdas and the two rows written out at
        // the end must agree in order and type. A column inserted in the middle means changing all
        // four places.
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end"); // empty: none given
        QTest::addColumn<bool>("running");
        QTest::addColumn<QString>("breakStart");
        QTest::addColumn<int>("breakSeconds");
        QTest::addColumn<int>("interval"); // 0: no configuration
        QTest::addColumn<int>("weekLimit");
        QTest::addColumn<bool>("english");
        // A failure: its text and whether it is retryable; else the entry.
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("retryable");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("startTime");
        QTest::addColumn<QString>("endTime");
        QTest::addColumn<int>("breakMinutes");
        QTest::addColumn<double>("hours");
        // Builds a row that must succeed: a running timer, no open break, German texts and an
        // empty failure, which is what prepare() takes as the sign of success. Interval 15 and
        // week limit 50 apply unless the row gives its own.
        auto ok = [](const char* name, QString start, QString end, int breakSeconds, QString date,
                     QString startTime, QString endTime, int breakMinutes, double hours, int interval = 15,
                     int weekLimit = 50) {
            QTest::newRow(name) << start << end << true << QString() << breakSeconds << interval << weekLimit
                                << false << QString() << false << date << startTime << endTime << breakMinutes
                                << hours;
        };
        // Builds a row that must fail. The entry columns get blanks, because a row has to fill all
        // columns, and prepare() returns before it fetches them.
        auto fails = [](const char* name, QString start, QString end, int interval, QString failure,
                        bool retryable, bool english = false, int weekLimit = 50) {
            QTest::newRow(name) << start << end << true << QString() << 0 << interval << weekLimit << english
                                << failure << retryable << QString() << QString() << QString() << 0 << 0.0;
        };
        const AppLocalizations& l = AppLocalizations::german();

        // 06:07:59 UTC is 08:07:59 in Zurich. That is past the middle of a 15 minute step (7.5
        // minutes), yet it goes down to 08:00, so seconds do not count: 7 whole minutes are below
        // the middle. 16:52 goes down to 16:45 in the same way, which leaves 8.75 hours.
        ok("08:07:59 down, 16:52 down", "2024-06-10T06:07:59", "2024-06-10T14:52:00", 0,
           "2024-06-10T00:00:00Z", "08:00:00", "16:45:00", 0, 8.75);
        // One second later than the row before, the start has 8 whole minutes and goes up to
        // 08:15. The end stays at 16:45, so the entry loses a quarter of an hour and has 8.5
        // hours.
        ok("08:08:00 up", "2024-06-10T06:08:00", "2024-06-10T14:52:00", 0, "2024-06-10T00:00:00Z", "08:15:00",
           "16:45:00", 0, 8.5);
        // The break is rounded like the times: 7 whole minutes go down to 0, and the full 4 hours
        // are booked.
        ok("break 7 min 50 s counts nothing", "2024-06-10T06:00:00", "2024-06-10T10:00:00", 7 * 60 + 50,
           "2024-06-10T00:00:00Z", "08:00:00", "12:00:00", 0, 4.0);
        // 8 minutes go up to 15, so 4 hours less a quarter leave 3.75.
        ok("break 8 min counts 15", "2024-06-10T06:00:00", "2024-06-10T10:00:00", 8 * 60,
           "2024-06-10T00:00:00Z", "08:00:00", "12:00:00", 15, 3.75);
        // 23:53 would round up to 24:00, which belongs to the next day. The end is shown as
        // 23:59:59 instead, while the hours still count up to midnight: 20:00 to 24:00 is 4.0.
        ok("clocked out at 23:53 ends the start day", "2024-06-10T18:00:00", "2024-06-10T21:53:00", 0,
           "2024-06-10T00:00:00Z", "20:00:00", "23:59:59", 0, 4.0);
        // The timer starts at 22:10 UTC on 31 March, which is 00:10 on 1 April in Zurich. The
        // entry's date must come from the local day, not from the UTC one. Both times round up by
        // 5 minutes, so the duration stays 2.0 hours.
        ok("00:10 on 1 April is dated 1 April", "2024-03-31T22:10:00", "2024-04-01T00:10:00", 0,
           "2024-04-01T00:00:00Z", "00:15:00", "02:15:00", 0, 2.0);
        // 7 hours and 45 minutes give exactly 7.75 hours, with both times already on a step.
        ok("465 minutes", "2024-06-10T06:00:00", "2024-06-10T13:45:00", 0, "2024-06-10T00:00:00Z", "08:00:00",
           "15:45:00", 0, 7.75);
        // The clock goes from 02:00 to 03:00 in this night. The wall clock shows 12 hours between
        // 00:00 and 12:00, but 23:00 to 10:00 UTC is 11, so the hours must come from elapsed time
        // and not from the difference of the two shown times.
        ok("into summer time: 11 hours", "2024-03-30T23:00:00", "2024-03-31T10:00:00", 0,
           "2024-03-31T00:00:00Z", "00:00:00", "12:00:00", 0, 11.0);
        // The reverse case: the hour from 02:00 to 03:00 is passed twice, so 22:00 to 11:00 UTC
        // makes 13 hours out of a shown 12.
        ok("into winter time: 13 hours", "2024-10-26T22:00:00", "2024-10-27T11:00:00", 0,
           "2024-10-27T00:00:00Z", "00:00:00", "12:00:00", 0, 13.0);
        // 00:53 UTC is 02:53 in summer time. Rounding up by 7 minutes reaches 01:00 UTC, the
        // moment the clock is set back, so the end reads 02:00 although it is later than 02:53
        // was. From 22:00 UTC that makes 3.0 hours.
        ok("02:53 summer time rounds to 02:00 winter time", "2024-10-26T22:00:00", "2024-10-27T00:53:00", 0,
           "2024-10-27T00:00:00Z", "00:00:00", "02:00:00", 0, 3.0);
        // prepare() puts 38.5 hours into this week. 1.5 more make exactly 40, and reaching the
        // limit is still allowed.
        ok("week limit reached exactly", "2024-06-12T06:00:00", "2024-06-12T07:30:00", 0,
           "2024-06-12T00:00:00Z", "08:00:00", "09:30:00", 0, 1.5, 15, 40);
        // 0 is what the configuration holds when no limit is set.
        ok("week limit 0 is no limit", "2024-06-12T06:00:00", "2024-06-12T14:00:00", 0,
           "2024-06-12T00:00:00Z", "08:00:00", "16:00:00", 0, 8.0, 15, 0);

        // 08:05 rounds down to 08:00, the same as the start, so no time is left to book. Trying
        // again at once would give the same, hence not retryable.
        fails("08:00 to 08:05: nothing bookable", "2024-06-10T06:00:00", "2024-06-10T06:05:00", 15,
              l.worktimeNoBookableAfterRounding(), false);
        fails("end before start", "2024-06-10T08:00:00", "2024-06-10T07:00:00", 15,
              l.worktimeEndBeforeStart(), false);
        // 60 divided by 7 leaves 4, so 7 cannot split an hour into equal steps. Both rows below
        // expect this same German text, also the one that switches the language to English.
        const QString interval =
            "Der konfigurierte Minutenintervall ist ungültig. Er muss die Zahl 60 ohne Rest teilen.";
        fails("interval 7", "2024-06-10T06:00:00", "2024-06-10T10:00:00", 7, interval, false);
        fails("interval 7 in English", "2024-06-10T06:00:00", "2024-06-10T10:00:00", 7, interval, false,
              true);
        // Interval 0 makes prepare() empty the configuration. Among the failing rows this is the
        // one marked retryable, as a later load can still bring the configuration.
        fails("no configuration", "2024-06-10T06:00:00", "2024-06-10T10:00:00", 0,
              l.worktimeConfigLoadFailed(), true);
        // The empty start makes prepare() reset the live input instead of setting a timer.
        fails("not started", "", "2024-06-10T10:00:00", 15, l.worktimeLiveTimerNotStarted(), false);
        // 38.5 hours plus 1.75 are 40.25, a quarter of an hour over the limit of 40. The row that
        // stops at 07:30 UTC is the last quarter that still fits.
        fails("week limit passed", "2024-06-12T06:00:00", "2024-06-12T07:45:00", 15,
              "Die maximale Anzahl Stunden pro Woche kann nicht überschritten werden.", false, false, 40);
        fails("week limit passed in English", "2024-06-12T06:00:00", "2024-06-12T07:45:00", 15,
              "The maximum number of hours per week cannot be exceeded.", false, true, 40);
        // An entry never crosses midnight: the rest of a timer of an earlier
        // day is the forgotten clock-out prompt's.
        fails("the next morning", "2024-06-10T06:00:00", "2024-06-11T05:00:00", 15,
              "Eine Erfassung endet am Tag ihres Starts. Wähle die tatsächliche Endzeit am Starttag.", false);
        // 22:10 UTC is 00:10 on 11 June in Zurich, while the UTC date is still 10 June. The row
        // fails only if the days are compared in local time.
        fails("00:10 the next day in English", "2024-06-10T18:00:00", "2024-06-10T22:10:00", 15,
              "An entry ends on the day it started. Select the actual end time on the start day.", false,
              true);

        // No end is given and a break is open since 09:00 UTC, so the entry ends there, at 11:00
        // local time. The clock stands at 12:00 UTC in prepare(); taking that instead would book
        // three hours of break as work.
        QTest::newRow("paused without end: up to the break start")
            << "2024-06-10T06:00:00"
            << "" << false << "2024-06-10T09:00:00" << 0 << 15 << 50 << false << QString() << false
            << "2024-06-10T00:00:00Z"
            << "08:00:00"
            << "11:00:00" << 0 << 3.0;
        // With the timer running and no end given, the clock set in prepare() is the end: 12:00
        // UTC is 14:00 in Zurich, so 6 hours since 08:00.
        QTest::newRow("running without end: up to now")
            << "2024-06-10T06:00:00"
            << "" << true << "" << 0 << 15 << 50 << false << QString() << false << "2024-06-10T00:00:00Z"
            << "08:00:00"
            << "14:00:00" << 0 << 6.0;
    }
    // Sets up clock, language, configuration, booked hours and timer from the row, then calls the
    // preparation of a clock-out directly. Rows with a failure text check the result and return;
    // the others go on to compare the prepared entry field by field.
    void prepare() {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(bool, running);
        QFETCH(QString, breakStart);
        QFETCH(int, breakSeconds);
        QFETCH(int, interval);
        QFETCH(int, weekLimit);
        QFETCH(bool, english);
        QFETCH(QString, failure);
        QFETCH(bool, retryable);
        Fixture f;
        // The two rows without an end lean on this time. Moving it changes the end and hours
        // expected in the row that runs up to now.
        f.clock.setNow(utc("2024-06-10T12:00:00"));
        if (english)
            f.scope().read(appLocaleProvider).set(AppLanguage::en);
        // Interval 0 stands for a tenant whose configuration list is empty, which is not the same
        // as a configuration holding an interval of 0.
        if (interval == 0)
            f.scope().read(worktimeConfigProvider, kTenant).clear();
        else
            f.config({interval, 7, 10.0, weekLimit});
        // 38.5 hours of every kind in the week of 10 to 16 June; the weeks
        // around it do not count.
        f.hours().set({booked(901, "2024-06-09T22:00:00", 8.0), booked(902, "2024-06-10T22:00:00", 8.5, 6),
                       booked(903, "2024-06-11T22:00:00", 8.0, 4), booked(904, "2024-06-13T22:00:00", 8.0),
                       booked(905, "2024-06-15T22:00:00", 6.0, 3), booked(906, "2024-06-08T22:00:00", 9.0),
                       booked(907, "2024-06-16T22:00:00", 9.5)});
        // Resetting the live input gives the state in which no timer was started, which setTimer()
        // could not express, as it needs a start time.
        if (start.isEmpty())
            f.live().reset();
        else
            f.setTimer(timerAt(start, running,
                               breakStart.isEmpty() ? std::nullopt : std::optional(breakStart),
                               std::chrono::seconds(breakSeconds)));
        // Created right before the call, so that what the setup above may log is not what the
        // count below is about.
        LogRecorder log;
        const PreparedHourData prepared =
            f.actions()._prepareHourData(end.isEmpty() ? std::nullopt : std::optional(utc(end)));
        // The warning has to appear exactly once when the configuration is empty, and must not
        // appear when there is one.
        QCOMPARE(log.count(LogLevel::warning, "Keine OvTimeConfig gefunden."), interval == 0 ? 1 : 0);
        // A failure must come without an entry, so that a caller cannot send one that was refused.
        if (!failure.isEmpty()) {
            QVERIFY(!prepared.entry);
            QCOMPARE(prepared.result.failureMessage, failure);
            QCOMPARE(prepared.result.retryable, retryable);
            QVERIFY(!prepared.result.success);
            // Only the week limit hands the entry back, with its times, for
            // the user to book by hand.
            const bool byWeekLimit =
                failure.contains(QStringLiteral("per week")) || failure.contains(QStringLiteral("pro Woche"));
            QCOMPARE(prepared.result.editable.has_value(), byWeekLimit);
            if (byWeekLimit) {
                // Both week limit rows run from 06:00 to 07:45 UTC, so one set of values serves
                // both: 1.75 hours from 8:00 local time. The comment is the note of the timer set
                // above.
                QCOMPARE(prepared.result.editable->workHours, 1.75);
                QCOMPARE(prepared.result.editable->startTime, std::optional<AppDuration>(8h));
                QCOMPARE(prepared.result.editable->comment, QStringLiteral("Sitzung"));
            }
            return;
        }
        QFETCH(QString, date);
        QFETCH(QString, startTime);
        QFETCH(QString, endTime);
        QFETCH(int, breakMinutes);
        QFETCH(double, hours);
        QCOMPARE(prepared.result, LiveTimerClockOutResult::ok());
        QVERIFY(prepared.entry);
        const HourModel& e = *prepared.entry;
        // The date is held as midnight UTC of the local day. For the timer started at 22:10 UTC on
        // 31 March that is 2024-04-01T00:00:00Z.
        QCOMPARE(e.date.dateTime().toUTC().toString(Qt::ISODate), date);
        // The times of an entry are durations since midnight. Their count is divided by 1000 to
        // get the milliseconds QTime wants. An entry without a time makes value() throw, so an
        // empty time cannot pass as 00:00.
        auto clock = [](std::optional<AppDuration> d) {
            return QTime::fromMSecsSinceStartOfDay(int(d.value().count() / 1000)).toString("HH:mm:ss");
        };
        QCOMPARE(clock(e.startTime), startTime);
        QCOMPARE(clock(e.endTime), endTime);
        // A break that rounds to nothing is still expected as a duration of 0 minutes, not as an
        // empty value.
        QCOMPARE(e.breakTime, std::optional<AppDuration>(std::chrono::minutes(breakMinutes)));
        QCOMPARE(e.workHours, hours);
        // The entry has no identity yet. The server assigns one when it books, which
        // clockOutBooksTheServersEntry() checks.
        QCOMPARE(e.id, 0);
        QCOMPARE(e.comment, QStringLiteral("Sitzung"));
        QCOMPARE(e.projectArticleId, 2);
    }

    // The scripted answer differs on purpose from what was sent, in id, user and article. That
    // shows which fields the client takes from the server and which it keeps from its own
    // selection.
    void startSendsOneTimerAndTakesTheServersIdentity() {
        Fixture f;
        f.select();
        f.scripted = true;
        worktime::ProtoLiveTimer stored;
        stored.set_id(77);
        stored.set_user_id(99);
        stored.set_project_article_id(5); // not taken: only the identity is the server's
        communicator::ProtoCommand answer;
        answer.set_action(communicator::WT_COMMAND_LIVE_TIMER);
        *answer.mutable_data() = wire::pack(stored);
        // The answer serves one request. If the second call below got through, the count of sent
        // commands would show it.
        f.life.gateway.replyOnce(communicator::WT_COMMAND_LIVE_TIMER, Reply::answer(answer));

        // A double click: the second call is refused while the first waits.
        Pending<bool> first([&](Callback<bool> done) { f.actions().start(&f.context, done); });
        Pending<bool> second([&](Callback<bool> done) { f.actions().start(&f.context, done); });
        // The refused call still reports back, with false, so a caller waiting on its callback
        // does not hang.
        QVERIFY(first.take());
        QVERIFY(!second.take());

        const auto sent = f.commands(communicator::WT_COMMAND_LIVE_TIMER);
        QCOMPARE(sent.size(), size_t(1));
        QCOMPARE(sent[0].command->operation(), communicator::CRUD_ADD);
        const worktime::ProtoLiveTimer t = f.sentTimer(sent[0]);
        // A new timer goes out with id 0 and the user's own id, and with the clock's time as
        // start. The 77 and 99 checked further down can therefore come from nowhere but the
        // answer.
        QCOMPARE(t.id(), 0);
        QCOMPARE(t.user_id(), kUserId);
        QCOMPARE(AppTime::fromProtoTimestamp(t.start_time_utc()), f.clock.now());
        QVERIFY(t.is_running());
        QCOMPARE(t.project_structure_id(), 1);
        QCOMPARE(t.project_segement_id(), 1);
        QCOMPARE(t.project_article_id(), 2);
        QVERIFY(!t.has_break_start_time_utc());

        // The held timer is a mix: id 77 and user 99 from the answer, article 2 and the start time
        // from what was sent. Article 5 in the answer is left aside.
        const std::optional<LiveTimerModel> held = f.liveTimer().state();
        QVERIFY(held);
        QCOMPARE(held->id, 77);
        QCOMPARE(held->userId, 99);
        QCOMPARE(held->projectArticleId, 2);
        QCOMPARE(held->startTimeUtc, f.clock.now().toUtc());
        // The live input follows the holder.
        QCOMPARE(f.live().state().value().liveTimerId, 77);
        QVERIFY(f.live().state().value().isRunning);

        // Once answered, the next command goes through.
        f.scripted = false;
        // The count is 2 because the records still hold the first start. It shows that the claim
        // taken by that start was given up with its answer.
        QVERIFY(f.start());
        QCOMPARE(f.commands(communicator::WT_COMMAND_LIVE_TIMER).size(), size_t(2));
    }

    void startIsRefusedWithoutPermissionOrSelection_data() {
        QTest::addColumn<QList<int>>("bits");
        QTest::addColumn<bool>("selected");
        QTest::newRow("read only") << QList<int>{0} << true;
        QTest::newRow("write, nothing selected") << QList<int>{1} << false;
    }
    // Each row lacks one of the two conditions and meets the other, so neither check can stand in
    // for its neighbour. The refusal is silent: no command, no timer and no message.
    void startIsRefusedWithoutPermissionOrSelection() {
        QFETCH(QList<int>, bits);
        QFETCH(bool, selected);
        Fixture f(bits);
        if (selected)
            f.select();
        // Watches the holder of error messages from before the call, so that a message set and
        // cleared again would be noticed too.
        QSignalSpy shown(&f.errors(), &StateHolder::changed);
        QVERIFY(!f.start());
        QVERIFY(f.commands(communicator::WT_COMMAND_LIVE_TIMER).empty());
        QVERIFY(!f.liveTimer().state());
        QCOMPARE(shown.count(), 0);
    }

    // Unlike a refusal on the client's side, one by the server is shown to the user in the
    // server's own words. No timer may be held afterwards, as none was stored.
    void startRefusedShowsTheServersMessage() {
        Fixture f;
        f.select();
        f.scripted = true;
        f.life.gateway.replyOnce(communicator::WT_COMMAND_LIVE_TIMER,
                                 Reply::errorEnvelope(communicator::VALIDATION_FAILED, "Projekt gesperrt"));
        QVERIFY(!f.start());
        QCOMPARE(f.errors().state()->message, QStringLiteral("Projekt gesperrt"));
        QVERIFY(!f.liveTimer().state());
    }

    // Follows one timer through a pause of 20 minutes. After each step it checks the command sent
    // and the live input, as both have to tell the same story about the break.
    void pauseAndResumeAgainstTheStore() {
        Fixture f;
        f.select();
        QVERIFY(f.start());
        const int id = f.liveTimer().state()->id;
        QVERIFY(id != 0);

        // Moves the clock away from the start time, so that a pause sending the start time by
        // mistake would not match.
        f.clock.advance(2h);
        const QDateTime pausedAt = f.clock.now().toUtc();
        QVERIFY(f.await<bool>([&](QObject* c, Callback<bool> d) { f.actions().pause(c, d); }));
        auto sent = f.commands(communicator::WT_COMMAND_LIVE_TIMER);
        QCOMPARE(sent.back().command->operation(), communicator::CRUD_UPDATE);
        worktime::ProtoLiveTimer t = f.sentTimer(sent.back());
        QCOMPARE(t.id(), id);
        QCOMPARE(t.user_id(), kUserId);
        QCOMPARE(AppTime::fromProtoTimestamp(t.break_start_time_utc()), AppInstant::fromDateTime(pausedAt));
        QVERIFY(!t.is_running());
        // While the break is open only its start is kept. Its length is added on resume, so the
        // duration is still 0 here.
        QCOMPARE(AppTime::fromProtoDuration(t.break_duration()), AppDuration(0));
        WorktimeInputLiveState s = f.live().state().value();
        QCOMPARE(s.breakStartTimeUtc, std::optional<QDateTime>(pausedAt));
        QVERIFY(!s.isRunning);

        // Resume turns the open break into a length: 20 minutes since the break start are added to
        // 0, the break start is cleared and the timer runs again. A break start left in place
        // would have the same break counted again later.
        f.clock.advance(20min);
        QVERIFY(f.await<bool>([&](QObject* c, Callback<bool> d) { f.actions().resume(c, d); }));
        sent = f.commands(communicator::WT_COMMAND_LIVE_TIMER);
        t = f.sentTimer(sent.back());
        QCOMPARE(AppTime::fromProtoDuration(t.break_duration()), AppDuration(20min));
        QVERIFY(!t.has_break_start_time_utc());
        QVERIFY(t.is_running());
        s = f.live().state().value();
        QCOMPARE(s.breakDuration, AppDuration(20min));
        QVERIFY(!s.breakStartTimeUtc);
        QVERIFY(s.isRunning);
        QCOMPARE(f.liveTimer().state()->breakDuration, AppDuration(20min));
    }

    void resumeRefusesWhatCannotEnd_data() {
        QTest::addColumn<QString>("breakStart"); // empty: none
        QTest::addColumn<QString>("text");
        // A break that begins later than now would have a negative length, and adding it would
        // lengthen the working time.
        QTest::newRow("break start in the future")
            << "2024-06-10T06:05:00" << AppLocalizations::german().worktimeTimerBreakDurationInvalid();
        QTest::newRow("no break start") << "" << AppLocalizations::german().worktimeTimerPauseCannotEnd();
    }
    // Both timers are paused but have no break that could be measured. The refusal comes before
    // anything is sent, with a text that tells the two cases apart.
    void resumeRefusesWhatCannotEnd() {
        QFETCH(QString, breakStart);
        QFETCH(QString, text);
        Fixture f;
        f.setTimer(timerAt("2024-06-10T05:00:00", false,
                           breakStart.isEmpty() ? std::nullopt : std::optional(breakStart)));
        QVERIFY(!f.await<bool>([&](QObject* c, Callback<bool> d) { f.actions().resume(c, d); }));
        QCOMPARE(f.errors().state()->message, text);
        QVERIFY(f.commands(communicator::WT_COMMAND_LIVE_TIMER).empty());
    }

    void clockOutBooksTheServersEntry() {
        Fixture f;
        f.select();
        QVERIFY(f.start());
        const int timerId = f.liveTimer().state()->id;
        // The 5 minutes beyond three hours are dropped by the rounding, so the request and the
        // booked entry must say 3.0 hours.
        f.clock.advance(3h + 5min);

        using ClockOut = LiveTimerClockOutResult;
        Pending<ClockOut> first([&](Callback<ClockOut> done) {
            f.actions().finalizeCurrentTimer(std::nullopt, &f.context, done);
        });
        Pending<ClockOut> second([&](Callback<ClockOut> done) {
            f.actions().finalizeCurrentTimer(std::nullopt, &f.context, done);
        });
        QCOMPARE(first.take(), LiveTimerClockOutResult::ok());
        // The refused click gets an empty message and is retryable: there is nothing to tell the
        // user, and the same command may be given again once the first is answered.
        QCOMPARE(second.take(), LiveTimerClockOutResult::failed(QString(), true));

        const auto sent = f.commands(communicator::WT_COMMAND_FINALIZE_LIVE_TIMER);
        QCOMPARE(sent.size(), size_t(1));
        worktime::ProtoFinalizeLiveTimerRequest request;
        // unpackInto() reports trouble through its result, so the negation means that the request
        // could be read. The fields below would otherwise be defaults.
        QVERIFY(!wire::unpackInto(sent[0].command->data(), request));
        QCOMPARE(request.timer_id(), timerId);
        QCOMPARE(request.hour_data().work_hours(), 3.0);

        QVERIFY(!f.liveTimer().state());
        QCOMPARE(f.hours().state().size(), 1);
        // The prepared entry had id 0. An id other than 0 shows that the client lists the entry
        // the server answered with and not the one it sent.
        QVERIFY(f.hours().state().first().id != 0);
        QCOMPARE(f.hours().state().first().workHours, 3.0);
    }

    // The booked entry reads as the timer ran: its project, structure,
    // segment and article by name, and its note as the comment.
    void theEntryCarriesTheTimersProjectAndNote() {
        Fixture f;
        // Project 7 stands before project 1, the one that was selected. Taking the first of the
        // list instead of looking up the id would give the wrong name.
        f.scope().read(projectsProvider, kTenant).set({{7, "Pfarrei St. Anna"}, {1, "Pfarrei Test"}});
        f.scope().read(projectStructuresProvider, kTenant).set({{1, "Seelsorge", 1}, {3, "Andere", 7}});
        f.scope().read(projectSegmentsProvider, kTenant).set({{1, "Besuche", 1}});
        f.scope().read(projectArticlesProvider, kTenant).set({{2, "Hausbesuch", 1, 1, "produktiv", ""}});
        f.select();
        QVERIFY(f.start());
        // The note is put into the held timer directly, without a command. The clock-out has to
        // read it from there when it builds the entry.
        LiveTimerModel withNote = *f.liveTimer().state();
        withNote.note = "Besuch Frau Meier";
        f.liveTimer().set(withNote);
        f.clock.advance(2h);
        QCOMPARE(f.clockOut(), LiveTimerClockOutResult::ok());

        worktime::ProtoFinalizeLiveTimerRequest request;
        QVERIFY(!wire::unpackInto(
            f.commands(communicator::WT_COMMAND_FINALIZE_LIVE_TIMER).front().command->data(), request));
        const HourModel sent = WorktimeMapper::hoursToModel(request.hour_data());
        const HourModel stored = f.hours().state().first();
        // The names must be right in what was sent and also in what came back and is listed, so
        // both go through the same checks.
        for (const HourModel& e : {sent, stored}) {
            QCOMPARE(e.projectName, QStringLiteral("Pfarrei Test"));
            QCOMPARE(e.projectStructureName, QStringLiteral("Seelsorge"));
            QCOMPARE(e.projectSegmentName, QStringLiteral("Besuche"));
            QCOMPARE(e.projectArticleName, QStringLiteral("Hausbesuch"));
            QCOMPARE(e.comment, QStringLiteral("Besuch Frau Meier"));
            QCOMPARE(std::tuple(e.projectStructureId, e.projectSegmentId, e.projectArticleId),
                     std::tuple(1, 1, 2));
        }
    }

    // The connection drops after the server carried a timer command out:
    // the client reads the timer and the hours again before anything else,
    // so nothing the server did is sent a second time.
    void aLostAnswerIsReadBackNotSentTwice_data() {
        QTest::addColumn<int>("command"); // 0 clock-out, 1 start
        QTest::addColumn<bool>("reloadFails");
        QTest::newRow("clock-out") << 0 << false;
        QTest::newRow("clock-out, the reload fails too") << 0 << true;
        QTest::newRow("start") << 1 << false;
        QTest::newRow("start, the reload fails too") << 1 << true;
    }
    // Makes two attempts at the same command. The first reaches the server but its answer is lost;
    // the second must notice that the work is done. In the rows where the reload fails, that
    // knowledge comes only with the second attempt.
    void aLostAnswerIsReadBackNotSentTwice() {
        QFETCH(int, command);
        QFETCH(bool, reloadFails);
        Fixture f;
        // Atomic because the test sets it while the gateway's thread reads it in the responder.
        std::atomic<int> failReloads{0};
        f.life.gateway.setResponder([&](const RecordedRequest& request) -> std::optional<Reply> {
            // Turns away as many timer queries as the counter says and passes the rest to the
            // store. The count of 1 lets the read-back of the first attempt fail and that of the
            // second succeed.
            if (request.action() == communicator::WT_QUERY_LIVE_TIMER && failReloads > 0) {
                --failReloads;
                return Reply::errorEnvelope(communicator::VALIDATION_FAILED, "Wartung");
            }
            return f.store.answer(request);
        });
        f.select();
        // A clock-out needs a running timer first. The start rows begin without one, as the start
        // itself is what gets lost.
        if (command == 0) {
            QVERIFY(f.start());
            f.clock.advance(3h);
        }
        const int action =
            command == 0 ? communicator::WT_COMMAND_FINALIZE_LIVE_TIMER : communicator::WT_COMMAND_LIVE_TIMER;
        // Tells whether the client read its state again since the records were cleared. The hours
        // are not demanded in the rows with a failing reload, as the timer query comes first and
        // its failure ends the read-back.
        auto readBack = [&] {
            bool timer = false, hours = false;
            for (const RecordedRequest& r : f.life.gateway.requests()) {
                timer |= r.query && r.action() == communicator::WT_QUERY_LIVE_TIMER;
                hours |= r.query && r.action() == communicator::WT_QUERY_STREAM_HOUR_DATA;
            }
            return timer && (hours || reloadFails);
        };
        auto attempt = [&] { return command == 0 ? f.clockOut().success : f.start(); };

        // Armed only now, so that it hits the attempt and not the start that prepared a clock-out.
        // The records are cleared for the same reason: the counts below are to cover the attempt
        // alone.
        f.life.gateway.loseAnswerOnce(action);
        failReloads = reloadFails ? 1 : 0;
        f.life.gateway.clearRecords();
        // Done, as far as the client can tell only when it could read back.
        QCOMPARE(attempt(), !reloadFails);
        // One send at most: the client may not repeat the command by itself when no answer comes.
        QCOMPARE(f.commands(action).size(), size_t(1));
        QVERIFY(readBack());

        // The user tries again (a start only while the screen still shows
        // no timer, that is when the read-back failed): the server has done
        // it already, so nothing is sent; a read-back that failed comes
        // first now.
        failReloads = 0;
        f.life.gateway.clearRecords();
        // The second attempt reports false, as there is nothing left for it to do. After a
        // read-back that worked, it sends neither the command nor the queries again. After one
        // that failed, it reads first and learns from that.
        if (command == 0 || reloadFails) {
            QVERIFY(!attempt());
            QVERIFY(f.commands(action).empty());
            QCOMPARE(readBack(), reloadFails);
        } else {
            QVERIFY(f.live().state().value().startTimeUtc);
        }

        // Counted in the server's store rather than on the client, so a timer created twice cannot
        // hide behind a client that shows one.
        const int timers = f.store.withRecords(
            [&](devserver::Records& r) { return int(r.all(kTenant, "live_timer").size()); });
        if (command == 0) {
            // Booked once, on the server and on screen; no timer left.
            QCOMPARE(timers, 0);
            QVERIFY(!f.liveTimer().state());
            // Server and client must list the same number of entries, and just one of them may
            // have the 3 hours of this timer. A second booking would show in one count or the
            // other.
            const int entries = f.store.withRecords(
                [&](devserver::Records& r) { return int(r.all(kTenant, "hour").size()); });
            QCOMPARE(f.hours().state().size(), entries);
            int clocked = 0;
            for (const HourModel& e : f.hours().state())
                clocked += qFuzzyCompare(e.workHours, 3.0) ? 1 : 0;
            QCOMPARE(clocked, 1);
        } else {
            // One timer on the server, and the client shows it.
            QCOMPARE(timers, 1);
            QVERIFY(f.liveTimer().state());
            QVERIFY(f.liveTimer().state()->id != 0);
        }
    }

    // The read-back after a lost clock-out answer is a load of the whole
    // hour list: what the server answers is as it was when the request
    // left, so an entry pushed (or deleted) while it is under way must not
    // be undone by it.
    void theReadBackKeepsWhatArrivedMeanwhile_data() {
        QTest::addColumn<bool>("added"); // else: an entry listed before is deleted
        QTest::newRow("an entry pushed meanwhile") << true;
        QTest::newRow("an entry deleted meanwhile") << false;
    }
    // Holds the answer to the hours query, changes one entry on the server and on the client, and
    // then lets the outdated answer in. In the end the client must list the same ids as the
    // server.
    void theReadBackKeepsWhatArrivedMeanwhile() {
        QFETCH(bool, added);
        Fixture f;
        HourModel earlier = booked(0, "2024-06-09T22:00:00", 1.5);
        // The entry goes into the store first, as the store gives it its id, and then into the
        // client's list. Both sides start out equal, so a difference at the end comes from the
        // read-back.
        earlier.id = int(f.store.withRecords([&](devserver::Records& r) {
            worktime::ProtoHourData proto = WorktimeMapper::hoursToProto(earlier);
            return r.insert(kTenant, "hour", proto);
        }));
        f.hours().add(earlier);
        // Stays off until the clock-out, so that hour queries made during the start are answered
        // at once.
        std::atomic<bool> holdHours{false};
        f.holdQueries(communicator::WT_QUERY_STREAM_HOUR_DATA, holdHours);
        f.select();
        QVERIFY(f.start());
        f.clock.advance(3h);
        f.life.gateway.loseAnswerOnce(communicator::WT_COMMAND_FINALIZE_LIVE_TIMER);
        holdHours = true;
        Pending<LiveTimerClockOutResult> clockOut([&](Callback<LiveTimerClockOutResult> done) {
            f.actions().finalizeCurrentTimer(std::nullopt, &f.context, done);
        });
        // From here on the answer is fixed but not delivered. Changing the entry earlier could let
        // the change slip into the answer, and the test would prove nothing.
        QVERIFY(f.life.gateway.waitForHeld(1));

        // The change reaches the server after it answered the read-back, and
        // the client as a push.
        HourModel pushed = booked(0, "2024-06-10T00:00:00", 0.5, 2);
        if (added) {
            pushed.id = int(f.store.withRecords([&](devserver::Records& r) {
                worktime::ProtoHourData proto = WorktimeMapper::hoursToProto(pushed);
                return r.insert(kTenant, "hour", proto);
            }));
            f.hours().add(pushed);
        } else {
            // Removed in the store and then in the list, the way a push would tell the client. The
            // held answer still contains the entry and would bring it back if it simply replaced
            // the list.
            f.store.withRecords([&](devserver::Records& r) { return r.remove(kTenant, "hour", earlier.id); });
            f.hours().deleteById(earlier.id);
        }
        // Switched off before the release, so that a further hours query is not held as well and
        // the clock-out can finish.
        holdHours = false;
        f.life.gateway.releaseHeld();
        QCOMPARE(clockOut.take(), LiveTimerClockOutResult::ok());

        // Compares ids in sorted order, because the list and the store need not keep the same
        // sequence.
        QList<int> shown;
        for (const HourModel& e : f.hours().state())
            shown << e.id;
        QList<int> stored = f.store.withRecords([&](devserver::Records& r) {
            QList<int> ids;
            for (const auto& [id, record] : r.all(kTenant, "hour"))
                ids << int(id);
            return ids;
        });
        std::sort(shown.begin(), shown.end());
        std::sort(stored.begin(), stored.end());
        QCOMPARE(shown, stored);
        // In the row that adds, both entries must be there. In the row that deletes, the earlier
        // one is gone and pushed still has id 0, which no listed entry has.
        QCOMPARE(shown.contains(earlier.id), added);
        QCOMPARE(shown.contains(pushed.id), added);
    }

    // The read-back after a lost answer reads the timer, then the hours.
    // Another device resumes the timer while a query is under way: the push
    // is newer than what the query answers and stays, so the next
    // "Fortsetzen" or "Pause" here starts from the server's timer.
    void theReadBackKeepsATimerPushedMeanwhile_data() {
        QTest::addColumn<int>("held"); // the query answered only after the push
        QTest::newRow("pushed while the hours are read") << int(communicator::WT_QUERY_STREAM_HOUR_DATA);
        QTest::newRow("pushed while the timer is read") << int(communicator::WT_QUERY_LIVE_TIMER);
    }
    // The lost command is a pause, so the answer on hold describes a paused timer, while the push
    // that overtakes it describes a running one with 30 minutes of break.
    void theReadBackKeepsATimerPushedMeanwhile() {
        QFETCH(int, held);
        Fixture f;
        f.openLiveStream();
        std::atomic<bool> hold{false};
        f.holdQueries(held, hold);
        f.select();
        QVERIFY(f.start());
        f.clock.advance(1h);
        // The pause reaches the server, its answer does not.
        f.life.gateway.loseAnswerOnce(communicator::WT_COMMAND_LIVE_TIMER);
        hold = true;
        // Empty until the callback has run, which keeps "not answered yet" apart from an answer of
        // false.
        std::optional<bool> paused;
        f.actions().pause(&f.context, [&](bool ok) { paused = ok; });
        QVERIFY(f.life.gateway.waitForHeld(1));
        // One query is held by now. The others of the read-back must pass, or the pause would
        // never be answered.
        hold = false;

        f.otherDevice([&](LiveTimerModel& t) {
            t.breakDuration = 30min;
            t.breakStartTimeUtc.reset();
            t.isRunning = true;
        });
        // Waits until the push has reached the client before the older answer is released. The
        // other way round the push would be the last word anyway and the test would pass without
        // proving anything.
        QTRY_VERIFY(f.liveTimer().state() && f.liveTimer().state()->isRunning);
        f.life.gateway.releaseHeld();
        QTRY_VERIFY(paused.has_value());
        // Lets the event loop run on a little, so that a late overwrite of the pushed timer would
        // still happen before the comparison.
        QTest::qWait(50);

        QCOMPARE(f.liveTimer().state(), f.storedTimer());
        const WorktimeInputLiveState shown = f.live().state().value();
        QVERIFY(shown.isRunning);
        QCOMPARE(shown.breakDuration, AppDuration(30min));
        QVERIFY(!shown.breakStartTimeUtc);
        // The next pause keeps the other device's break.
        QVERIFY(f.await<bool>([&](QObject* c, Callback<bool> d) { f.actions().pause(c, d); }));
        // The 30 minutes came from the other device. A pause built on the outdated timer would
        // send a break of 0 and wipe them out on the server.
        QCOMPARE(f.storedTimer()->breakDuration, AppDuration(30min));
        QVERIFY(!f.storedTimer()->isRunning);
    }

    // The retry of the save-failed dialog is for the timer the dialog was
    // opened for. It waits for the hours (their load had failed); another
    // device ends that timer and starts the next meanwhile: the retry books
    // nothing, as the timer running now is not the one the user answered.
    void aRetryWaitingForTheHoursEndsNoOtherTimer() {
        // The retry gets the identity of the timer it was asked for, in contrast to
        // finalizeCurrentTimer(), which takes the one running at the time. The identity has to be
        // compared again after the wait for the hours, not just before it.
        Fixture f;
        f.openLiveStream();
        f.select();
        QVERIFY(f.start());
        f.clock.advance(2h);
        const std::optional<LiveTimerIdentity> asked = f.actions().currentTimer();
        QVERIFY(asked);
        // Begins a load and marks it as failed at once. This leaves the hours unloaded, so that
        // the retry has to query them and can be caught waiting.
        f.hours().failLoad(f.hours().beginLoad());
        std::atomic<bool> holdHours{true};
        f.holdQueries(communicator::WT_QUERY_STREAM_HOUR_DATA, holdHours);
        Pending<LiveTimerClockOutResult> retry([&](Callback<LiveTimerClockOutResult> done) {
            f.actions().finalizeTimer(*asked, &f.context, done);
        });
        QVERIFY(f.life.gateway.waitForHeld(1));
        holdHours = false;

        // A copy of the running timer with id 0 and another start time: the store gives it an id
        // of its own. All else is equal, so only the identity can tell the two timers apart.
        LiveTimerModel started = *f.liveTimer().state();
        started.id = 0;
        started.startTimeUtc = (f.clock.now() - 30min).toUtc();
        const LiveTimerModel next = f.otherDeviceReplaces(started);
        // The client must know the new timer before the hours arrive, else the retry would still
        // find the old one and have reason to go on.
        QTRY_VERIFY(f.liveTimer().state() && f.liveTimer().state()->id == next.id);
        f.life.gateway.releaseHeld();
        const LiveTimerClockOutResult result = retry.take();

        QVERIFY(!result.success);
        // Not retryable, in contrast to a refused claim: the timer that was meant is gone, and a
        // further try could not find it either.
        QVERIFY(!result.retryable);
        QVERIFY(f.commands(communicator::WT_COMMAND_FINALIZE_LIVE_TIMER).empty());
        QVERIFY(f.storedTimer());
        // The other device's timer is still there under its id and still running, so the retry has
        // not touched it.
        QCOMPARE(f.storedTimer()->id, next.id);
        QVERIFY(f.storedTimer()->isRunning);
    }

    // The program starts and reads the timer; another device starts,
    // pauses or ends it while that query is under way. The push is newer
    // than the answer and stays: the live input shows the server's timer.
    void theFirstLoadKeepsATimerPushedMeanwhile_data() {
        QTest::addColumn<int>("change"); // 0 started, 1 paused, 2 ended elsewhere
        QTest::newRow("started elsewhere") << 0;
        QTest::newRow("paused elsewhere") << 1;
        QTest::newRow("ended elsewhere") << 2;
    }
    // Same race as in the read-back, but on the first load, where the client holds nothing yet
    // that the push could be compared with. The case "ended elsewhere" matters here: an empty
    // state after the push must not be taken for "nothing arrived".
    void theFirstLoadKeepsATimerPushedMeanwhile() {
        QFETCH(int, change);
        Fixture f;
        // A timer can be paused or ended elsewhere only if it exists, so it is started before the
        // restart. For "started elsewhere" the server has none.
        if (change != 0) {
            f.select();
            QVERIFY(f.start());
        }
        std::atomic<bool> hold{true};
        f.holdQueries(communicator::WT_QUERY_LIVE_TIMER, hold);
        f.startAgain();
        f.openLiveStream();
        WorktimeInputLive& live = f.live();
        QVERIFY(f.life.gateway.waitForHeld(1));
        hold = false;

        // Counts changes from here on, so that the wait below ends with the push and not with
        // something the restart caused.
        QSignalSpy pushed(&f.liveTimer(), &StateHolder::changed);
        switch (change) {
        case 0:
            f.otherDeviceStarts(timerAt("2024-06-10T06:30:00", true));
            break;
        case 1:
            // An hour later than the start, so that the break start differs from the start time in
            // the comparison.
            f.clock.advance(1h);
            f.otherDevice([&](LiveTimerModel& t) {
                t.breakStartTimeUtc = f.clock.now().toUtc();
                t.isRunning = false;
            });
            break;
        case 2:
            f.otherDeviceEnds();
            break;
        }
        QTRY_VERIFY(pushed.count() > 0);
        // The push alone does not end the loading: the live input stays in that state until the
        // held answer is in, and must then show the pushed timer.
        QVERIFY(live.state().isLoading());
        f.life.gateway.releaseHeld();
        QTRY_VERIFY(!live.state().isLoading());

        const std::optional<LiveTimerModel> stored = f.storedTimer();
        QCOMPARE(stored.has_value(), change != 2);
        QCOMPARE(f.liveTimer().state(), stored);
        const WorktimeInputLiveState shown = live.state().value();
        // Without a timer the live input carries id 0 and no start time. That is expected in the
        // "ended elsewhere" row, although the held answer still has the timer.
        QCOMPARE(shown.liveTimerId, stored ? stored->id : 0);
        QCOMPARE(shown.startTimeUtc.has_value(), stored.has_value());
        QCOMPARE(shown.isRunning, change == 0);
        QCOMPARE(shown.breakStartTimeUtc, stored ? stored->breakStartTimeUtc : std::nullopt);
    }

    void clockOutFailures_data() {
        QTest::addColumn<int>("kind"); // 0 no data, 1 refusal
        QTest::addColumn<QString>("message");
        QTest::newRow("answer without an entry") << 0 << "Keine Rückgabe vom Server.";
        QTest::newRow("refused") << 1 << "Zeitraum abgeschlossen";
    }
    // In both rows the clock-out reaches the server and fails there. The timer must stay, no entry
    // may appear, and the user may try again.
    void clockOutFailures() {
        QFETCH(int, kind);
        QFETCH(QString, message);
        Fixture f;
        const LiveTimerModel running = timerAt("2024-06-10T06:00:00", true);
        // Set in the holder directly, without a start command, so that the finalize command is the
        // first thing the scripted gateway gets to answer.
        f.liveTimer().set(running);
        f.clock.setNow(utc("2024-06-10T09:00:00"));
        f.scripted = true;
        // What the server holds when the client reads back after an answer
        // it could not use: the timer, still running.
        communicator::ProtoQuery timerAnswer;
        timerAnswer.set_action(communicator::WT_QUERY_LIVE_TIMER);
        *timerAnswer.mutable_data() = wire::pack(WorktimeMapper::liveTimerToProto(running));
        // These replies stay in place for as many read-backs as the client makes, whereas
        // replyOnce() below serves the one clock-out.
        f.life.gateway.reply(communicator::WT_QUERY_LIVE_TIMER, Reply::answer(timerAnswer));
        f.life.gateway.reply(communicator::WT_QUERY_STREAM_HOUR_DATA, Reply::stream({}));
        if (kind == 0) {
            // The envelope is well formed but carries no data. The client cannot tell from it what
            // was booked, so it counts as a failure with a text of the client's own.
            communicator::ProtoCommand empty;
            empty.set_action(communicator::WT_COMMAND_FINALIZE_LIVE_TIMER);
            f.life.gateway.replyOnce(communicator::WT_COMMAND_FINALIZE_LIVE_TIMER, Reply::answer(empty));
        } else {
            f.life.gateway.replyOnce(
                communicator::WT_COMMAND_FINALIZE_LIVE_TIMER,
                Reply::errorEnvelope(communicator::VALIDATION_FAILED, message.toStdString()));
        }
        QCOMPARE(f.clockOut(), LiveTimerClockOutResult::failed(message, true));
        // The message is in the result and is shown as well.
        // failedPreparationSendsAndShowsNothing() covers the opposite, a failure that is only
        // returned.
        QCOMPARE(f.errors().state()->message, message);
        QCOMPARE(f.liveTimer().state(), std::optional<LiveTimerModel>(running));
        QVERIFY(f.hours().state().isEmpty());
    }

    // 06:00 to 06:05 UTC rounds to nothing, so the clock-out ends in the preparation. Its text
    // goes back in the result alone, and the error holder stays as it was, leaving the caller to
    // show it.
    void failedPreparationSendsAndShowsNothing() {
        Fixture f;
        f.setTimer(timerAt("2024-06-10T06:00:00", true));
        f.clock.setNow(utc("2024-06-10T06:05:00"));
        QSignalSpy shown(&f.errors(), &StateHolder::changed);
        QCOMPARE(f.clockOut(), LiveTimerClockOutResult::failed(
                                   AppLocalizations::german().worktimeNoBookableAfterRounding(), false));
        QVERIFY(f.commands(communicator::WT_COMMAND_FINALIZE_LIVE_TIMER).empty());
        QCOMPARE(shown.count(), 0);
        // The claim was given up: the next command is not refused.
        QVERIFY(f.actions().tryLock().has_value());
    }

    // Discarding uses the same command as start, pause and resume, with the delete operation and
    // the timer's id. Afterwards the holder is empty and the live input has id 0, its value for no
    // timer.
    void deleteEntryDiscardsTheTimer() {
        Fixture f;
        f.select();
        QVERIFY(f.start());
        const int id = f.liveTimer().state()->id;
        QVERIFY(f.await<bool>([&](QObject* c, Callback<bool> d) { f.actions().deleteEntry(c, d); }));
        const auto sent = f.commands(communicator::WT_COMMAND_LIVE_TIMER);
        QCOMPARE(sent.back().command->operation(), communicator::CRUD_DELETE);
        QCOMPARE(f.sentTimer(sent.back()).id(), id);
        QVERIFY(!f.liveTimer().state());
        QCOMPARE(f.live().state().value().liveTimerId, 0);
    }

    // A claim held by another command refuses the tenant's commands, which
    // send nothing. A clock-out holds the claim while it waits for the
    // server, and its answer gives it up.
    void heldClaimRefusesOthers() {
        std::atomic<bool> holdFinalize{false}; // outlives the fixture: the gateway's thread asks it
        Fixture f;
        f.life.gateway.setResponder([&](const RecordedRequest& request) -> std::optional<Reply> {
            // The store carries the request out before the answer is held. While the client waits,
            // the server has therefore already ended the timer.
            std::optional<Reply> reply = f.store.answer(request);
            // The exchange comes last in the condition, so that other requests do not use up the
            // flag. It also clears the flag, so one finalize answer is held and no more.
            if (reply && request.command &&
                request.action() == communicator::WT_COMMAND_FINALIZE_LIVE_TIMER &&
                holdFinalize.exchange(false))
                reply->held();
            return reply;
        });
        f.select();
        QVERIFY(f.start());
        f.clock.advance(2h);
        // Takes the claim the way a command would. While it is held, start and clock-out are both
        // refused, the clock-out with the same empty, retryable result as a double click.
        std::optional<LiveTimerCommandLock> lock = f.actions().tryLock();
        QVERIFY(lock);
        QVERIFY(!f.start());
        QCOMPARE(f.clockOut(), LiveTimerClockOutResult::failed(QString(), true));
        QCOMPARE(f.commands(communicator::WT_COMMAND_FINALIZE_LIVE_TIMER).size(), size_t(0));
        // Without this the clock-out below would be refused by the test's own claim, and
        // waitForHeld() would wait for an answer that never comes.
        lock->release();

        holdFinalize = true;
        std::optional<LiveTimerClockOutResult> answered;
        f.actions().finalizeCurrentTimer(std::nullopt, &f.context,
                                         [&answered](LiveTimerClockOutResult r) { answered = r; });
        QVERIFY(f.life.gateway.waitForHeld(1));
        // The claim is now with the clock-out. The one live timer command counted below is the
        // start from the setup, so the refused start sent nothing.
        QVERIFY(!f.actions().tryLock());
        QVERIFY(!f.start());
        QCOMPARE(f.commands(communicator::WT_COMMAND_LIVE_TIMER).size(), size_t(1));
        f.life.gateway.releaseHeld();
        // The callback runs through the event loop, so its result has to be waited for. After it
        // the claim must be free again, which the last line checks.
        QTRY_VERIFY(answered);
        QCOMPARE(*answered, LiveTimerClockOutResult::ok());
        QCOMPARE(f.commands(communicator::WT_COMMAND_FINALIZE_LIVE_TIMER).size(), size_t(1));
        QVERIFY(!f.liveTimer().state());
        QVERIFY(f.actions().tryLock().has_value());
    }
};

// Stands inside the namespace because the class name is known there. The .moc file is included at
// the end since Q_OBJECT is used in a .cpp file; without it the slots would have no meta-object
// code to be called through.
ORV_TEST_MAIN(TestLiveTimerActions)

} // namespace tst_live_timer_actions

#include "tst_live_timer_actions.moc"
