/*
 * Tests the state and the calculations behind the dashboard cards, without widgets. The movements
 * and birthday holders are read from the fixture's scope, load from a scripted server and are
 * watched through their state and their number of loads. A short day watcher and a clock the test
 * moves make midnight pass within milliseconds. The calculations for periods, groups, birthdays,
 * occurrences, row texts and colours are called directly with a fixed time, so their results do
 * not hang on the day of the run.
 */
#include <QtTest>

#include "core/grpc/grpc_gateway_service.h"
#include "core/l10n/app_locale.h"
#include "core/scope/app_scope.h"
#include "core/time/app_clock.h"
#include "core/time/app_date.h"
#include "core/time/app_time.h"
#include "dashboard_fixture.h"
#include "features/dashboard/state/dashboard_card_timings.h"
#include "member.pb.h"
#include "modules/event/services/upcoming_occurrences.h"
#include "modules/member/data/members_repository.h"
#include "modules/member/state/members_birthday_notifier.h"
#include "modules/member/state/members_movements_notifier.h"
#include "support/fixed_token_source.h"
#include "support/test_gateway.h"
#include "support/test_main.h"
#include "wire/any_codec.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_dashboard_cards {
using communicator::ProtoQuery;

namespace {

constexpr int kTenant = 4;

qint64 ms(const QDateTime& t) {
    return t.toMSecsSinceEpoch();
}

// Sends counts without any movements, which is enough for tests that look at the total.
Reply movementsAnswer(std::initializer_list<std::pair<member::ProtoMemberMovementType, int>> groups) {
    member::ProtoMemberMovementsDashboardResponse response;
    for (const auto& [type, count] : groups) {
        member::ProtoMemberMovementDashboardGroup* g = response.add_groups();
        g->set_type(type);
        g->set_count(count);
    }
    return Reply::answer(envelopeOf(response));
}

Reply birthdaysAnswer(const QString& name) {
    member::ProtoUpcomingBirthdayList list;
    member::ProtoUpcomingBirthday* e = list.add_entries();
    e->set_bw_id(1);
    e->set_full_name(name.toStdString());
    // Leaves out the next birthday and the age, so the holder has to complete them from the birth
    // date.
    e->set_birth_date_ts(ms(AppTime::dateTime(1950, 6, 1)));
    return Reply::answer(envelopeOf(list));
}

// Waits for n more ticks of the holder's day watcher.
template <class Holder> bool waitTicks(const Holder& holder, int n) {
    // The spy starts at zero when it is made, so ticks from before the call do not count. Asking
    // for two or three leaves room for a wrong extra load to show.
    QSignalSpy ticks(&holder.dayWatcher(), &QTimer::timeout);
    return TestGateway::waitFor([&] { return ticks.count() >= n; });
}

// Means just that no load is running: a failure counts as settled too, so callers check for a
// value or an error afterwards. It also returns at once if a reload has not begun, which is why
// tests that move the clock wait for ticks or for the expected state first.
template <class Holder> bool settled(const Holder& holder) {
    return TestGateway::waitFor([&] { return !holder.state().isLoading(); });
}

AppointmentModel appointment(int id, QDateTime start, QDateTime end, QString pattern = {}) {
    AppointmentModel a;
    a.id = id;
    a.name = QStringLiteral("Termin %1").arg(id);
    a.start = std::move(start);
    a.end = std::move(end);
    // Without a pattern the field stays unset, which makes it a single appointment.
    if (!pattern.isEmpty())
        a.recurrencePattern = pattern;
    return a;
}

} // namespace

} // namespace tst_dashboard_cards

// The macro specialises a Qt template and has to stand outside the namespace, before the first
// addColumn or QFETCH that uses the type. That is why the namespace is closed above and opened
// again below.
Q_DECLARE_METATYPE(MembersMovementsRange)
Q_DECLARE_METATYPE(std::optional<Argb>)

namespace tst_dashboard_cards {

class TestDashboardCards : public QObject {
    Q_OBJECT

private slots:
    void periods_data() {
        QTest::addColumn<MembersMovementsRange>("range");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        using R = MembersMovementsRange;
        QTest::newRow("today") << R::today << AppTime::dateTime(2025, 5, 4, 23, 30) << QDate(2025, 5, 4)
                               << QDate(2025, 5, 4);
        // Weeks run from Monday to Sunday, so a Sunday belongs to the week that began six days
        // before, here on 28 April.
        QTest::newRow("week on a Sunday")
            << R::week << AppTime::dateTime(2025, 5, 4, 12) << QDate(2025, 4, 28) << QDate(2025, 5, 4);
        QTest::newRow("week on a Monday")
            << R::week << AppTime::dateTime(2025, 4, 28, 0, 5) << QDate(2025, 4, 28) << QDate(2025, 5, 4);
        // The clocks go forward on 30 March 2025, so this week is an hour short. Adding multiples
        // of 24 hours would miss midnight; the days have to be counted by the calendar.
        QTest::newRow("week over the spring change")
            << R::week << AppTime::dateTime(2025, 3, 30, 12) << QDate(2025, 3, 24) << QDate(2025, 3, 30);
        // A leap year, so the month ends on the 29th.
        QTest::newRow("month February 2024")
            << R::month << AppTime::dateTime(2024, 2, 10) << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        QTest::newRow("month December") << R::month << AppTime::dateTime(2024, 12, 31, 23, 59)
                                        << QDate(2024, 12, 1) << QDate(2024, 12, 31);
        QTest::newRow("year") << R::year << AppTime::dateTime(2025, 7, 1) << QDate(2025, 1, 1)
                              << QDate(2025, 12, 31);
        // On the first day of a year the last year is the one that ended the night before.
        QTest::newRow("last year") << R::lastYear << AppTime::dateTime(2025, 1, 1) << QDate(2024, 1, 1)
                                   << QDate(2024, 12, 31);
    }
    void periods() {
        QFETCH(MembersMovementsRange, range);
        QFETCH(QDateTime, now);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        const MembersMovementsPeriod p = membersMovementsPeriod(range, now);
        // Both ends are the start of their day. The end of a period is midnight at the beginning
        // of its last day, not the last moment of it.
        QCOMPARE(p.from, AppTime::dateTime(from.year(), from.month(), from.day()));
        QCOMPARE(p.to, AppTime::dateTime(to.year(), to.month(), to.day()));
    }

    // The answer becomes eight groups in type order, each newest first,
    // with the server's count.
    void movementGroupsAreCompleted() {
        MemberMovementModel older{QStringLiteral("A"), member::MEMBER_MOVEMENT_TYPE_DEATH,
                                  AppTime::dateTime(2025, 1, 3)};
        MemberMovementModel newer{QStringLiteral("B"), member::MEMBER_MOVEMENT_TYPE_DEATH,
                                  AppTime::dateTime(2025, 2, 3)};
        // The group without a type is dropped together with its 9, so the total below is 3 and not
        // 12. The deaths come in oldest first, to show that they are sorted.
        const QList<MemberMovementGroupModel> groups =
            normalizeMovementGroups({{member::MEMBER_MOVEMENT_TYPE_UNSPECIFIED, 9, {}},
                                     {member::MEMBER_MOVEMENT_TYPE_DEATH, 3, {older, newer}}});
        QCOMPARE(groups.size(), 8);
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(groups[i].type, memberMovementTypes()[i]);
            // Types the answer did not name are filled in with a count of zero.
            QCOMPARE(groups[i].count, groups[i].type == member::MEMBER_MOVEMENT_TYPE_DEATH ? 3 : 0);
        }
        // Death is the seventh type, hence index 6.
        QCOMPARE(groups[6].items, (QList<MemberMovementModel>{newer, older}));
        const MembersMovementsState state{{}, {}, MembersMovementsRange::year, groups};
        // The total adds up the counts from the server; the group holds just two movements.
        QCOMPARE(state.totalCount(), 3);
    }

    void movementsLoadThisYearAndIgnoreTheShownRange() {
        Fixture f(AppTime::dateTime(2025, 5, 4, 10));
        f.server.reply(310, movementsAnswer({{member::MEMBER_MOVEMENT_TYPE_DEATH, 3}}));
        // Reading the notifier for the first time creates it and starts its load.
        auto& holder = f.scope.read(membersMovementsNotifierProvider, kTenant);
        QVERIFY(settled(holder));
        QVERIFY(holder.state().hasValue());
        QCOMPARE(holder.state().value().from, AppTime::dateTime(2025, 1, 1));
        QCOMPARE(holder.state().value().to, AppTime::dateTime(2025, 12, 31));
        QCOMPARE(holder.state().value().totalCount(), 3);
        member::ProtoMemberMovementsDashboardRequest asked;
        // The result is expected to convert to false, which stands for no error; after that the
        // request is filled and can be compared.
        QVERIFY(!wire::unpackInto(f.server.requests().back().query->data(), asked));
        QCOMPARE(asked.from_date(), ms(AppTime::dateTime(2025, 1, 1)));
        QCOMPARE(asked.to_date(), ms(AppTime::dateTime(2025, 12, 31)));

        // Choosing the range already shown must not load. The state is checked without waiting, so
        // it must not even turn to loading for a moment.
        holder.setRange(MembersMovementsRange::year);
        QCOMPARE(holder.loads(), 1);
        QVERIFY(holder.state().hasValue());
        QCOMPARE(f.requestsFor(310), 1);
    }

    // A slower answer for an earlier choice never shows under a later one.
    void anOvertakenAnswerIsDropped() {
        Fixture f(AppTime::dateTime(2025, 5, 4, 10));
        f.server.replyOnce(310, movementsAnswer({}));
        auto& holder = f.scope.read(membersMovementsNotifierProvider, kTenant);
        QVERIFY(settled(holder));
        // The answer for the month is held back at the server, so that the later choice can
        // overtake it.
        f.server.replyOnce(310, movementsAnswer({{member::MEMBER_MOVEMENT_TYPE_BIRTH, 1}}).held());
        holder.setRange(MembersMovementsRange::month);
        // Waits until the month's request has taken the held reply. Otherwise the request for the
        // year could take it instead.
        QVERIFY(TestGateway::waitFor([&] { return f.server.heldCount() == 1; }));
        f.server.replyOnce(310, movementsAnswer({{member::MEMBER_MOVEMENT_TYPE_ENTRY, 2}}));
        holder.setRange(MembersMovementsRange::year);
        QVERIFY(settled(holder));
        QCOMPARE(holder.state().value().range, MembersMovementsRange::year);
        // The month's answer is let go only now that the year is shown. It must be dropped,
        // although it arrives last.
        f.server.releaseHeld();
        QVERIFY(TestGateway::waitFor([&] { return f.server.openCalls() == 0; }));
        // Delivers what is still queued after the call has closed, so that a wrongly kept answer
        // would have shown by now.
        QCoreApplication::processEvents();
        QCOMPARE(holder.state().value().range, MembersMovementsRange::year);
        // The year's answer has a count of 2, the month's had 1, so the total tells which one is
        // kept.
        QCOMPARE(holder.state().value().totalCount(), 2);
    }

    // Crossing midnight reloads a today card once, also into the days the
    // clocks change; a year card waits for a new year.
    void movementsFollowTheDate_data() {
        QTest::addColumn<MembersMovementsRange>("range");
        QTest::addColumn<QDateTime>("before");
        QTest::addColumn<QDateTime>("after");
        QTest::addColumn<bool>("reloads");
        using R = MembersMovementsRange;
        QTest::newRow("today, a plain night") << R::today << AppTime::dateTime(2025, 5, 4, 23, 58)
                                              << AppTime::dateTime(2025, 5, 5, 0, 3) << true;
        // In this night and the one in October the new day is 23 or 25 hours long, so a check that
        // adds 24 hours would go wrong.
        QTest::newRow("today, into 30 March") << R::today << AppTime::dateTime(2025, 3, 29, 23, 58)
                                              << AppTime::dateTime(2025, 3, 30, 0, 3) << true;
        QTest::newRow("today, into 26 October") << R::today << AppTime::dateTime(2025, 10, 25, 23, 58)
                                                << AppTime::dateTime(2025, 10, 26, 0, 3) << true;
        QTest::newRow("year, a plain night") << R::year << AppTime::dateTime(2025, 5, 4, 23, 58)
                                             << AppTime::dateTime(2025, 5, 5, 0, 3) << false;
        QTest::newRow("year, new year") << R::year << AppTime::dateTime(2025, 12, 31, 23, 58)
                                        << AppTime::dateTime(2026, 1, 1, 0, 3) << true;
    }
    void movementsFollowTheDate() {
        QFETCH(MembersMovementsRange, range);
        QFETCH(QDateTime, before);
        QFETCH(QDateTime, after);
        QFETCH(bool, reloads);
        Fixture f(before);
        f.server.reply(310, movementsAnswer({}));
        auto& holder = f.scope.read(membersMovementsNotifierProvider, kTenant);
        QVERIFY(settled(holder));
        // The holder starts with the year. For the year rows this changes nothing, for the today
        // rows it loads again, so the number of loads is noted only after it.
        holder.setRange(range);
        QVERIFY(settled(holder));
        const int loads = holder.loads();
        // Ticks on the same day must not load.
        QVERIFY(waitTicks(holder, 2));
        QCOMPARE(holder.loads(), loads);

        f.clock.setNow(after);
        // Three ticks and not one: the first may reload, the others must see that the new day is
        // already loaded.
        QVERIFY(waitTicks(holder, 3));
        QVERIFY(settled(holder));
        QCOMPARE(holder.loads(), loads + (reloads ? 1 : 0));
        // For a year card on a plain night the end stays 31 December 2025; past New Year it
        // becomes 31 December 2026.
        QCOMPARE(holder.state().value().to, membersMovementsPeriod(range, after).to);
    }

    // A failure waits for the program's run of its failed loads: neither
    // the day watcher's ticks nor a read of the card run it again; a tick
    // loads after one only for a new day. A failed reload keeps the last
    // data.
    void aFailureWaitsForTheFailedLoadsToRun() {
        Fixture f(AppTime::dateTime(2025, 5, 4, 23, 50));
        // The single reply is used up first, so the first load fails and later ones get the
        // standing answer.
        f.server.replyOnce(309, Reply::errorEnvelope(communicator::SYSTEM_INTERNAL_ERROR, "kaputt"));
        f.server.reply(309, birthdaysAnswer(QStringLiteral("Anna")));
        auto& holder = f.scope.read(membersBirthdayNotifierProvider, kTenant);
        QVERIFY(settled(holder));
        QVERIFY(holder.state().hasError());
        QVERIFY(waitTicks(holder, 3));
        // Reading again must give the same holder, not a new one that would load on its own.
        QCOMPARE(&f.scope.read(membersBirthdayNotifierProvider, kTenant), &holder);
        QCOMPARE(holder.loads(), 1);
        QVERIFY(holder.state().hasError());

        // Stands for the program's run of its failed loads, which does start the load again.
        f.scope.rebuildFailed();
        QVERIFY(settled(holder));
        QVERIFY(holder.state().hasValue());
        QCOMPARE(holder.loads(), 2);

        // After midnight the reload fails: the last data stays, and the
        // ticks of that day leave it failed.
        f.server.replyOnce(309, Reply::errorEnvelope(communicator::SYSTEM_INTERNAL_ERROR, "kaputt"));
        f.clock.setNow(AppTime::dateTime(2025, 5, 5, 0, 3));
        // Waits for the error itself. Right after the clock is moved the old value is still there,
        // and settled() would return before a tick has started the reload.
        QVERIFY(TestGateway::waitFor([&] { return holder.state().hasError(); }));
        // The state is now an error, but the list of 4 May can still be read here.
        QCOMPARE(holder.lastData()->date, AppTime::dateTime(2025, 5, 4));
        QVERIFY(waitTicks(holder, 3));
        QCOMPARE(holder.loads(), 3);
        QVERIFY(holder.state().hasError());

        f.scope.rebuildFailed();
        QVERIFY(settled(holder));
        QCOMPARE(holder.state().value().date, AppTime::dateTime(2025, 5, 5));
        QCOMPARE(holder.loads(), 4);

        // Failed on one day, the next day's tick loads that day's list.
        f.server.replyOnce(309, Reply::errorEnvelope(communicator::SYSTEM_INTERNAL_ERROR, "kaputt"));
        // A reload asked for on the same day takes the scripted failure. Moving the clock on one
        // day then makes a tick load, without rebuildFailed().
        f.scope.read(membersBirthdayNotifierProvider, kTenant).reload();
        QVERIFY(settled(holder));
        QVERIFY(holder.state().hasError());
        f.clock.setNow(AppTime::dateTime(2025, 5, 6, 0, 1));
        QVERIFY(TestGateway::waitFor([&] { return holder.state().hasValue(); }));
        QCOMPARE(holder.state().value().date, AppTime::dateTime(2025, 5, 6));
        // The loads in order: failed, run again, failed after midnight, run again, failed on
        // request, and the load of the new day. Each sent a single request.
        QCOMPARE(holder.loads(), 6);
        QCOMPARE(f.requestsFor(309), 6);
    }

    void birthdaysAreCompleted_data() {
        QTest::addColumn<QList<UpcomingBirthdayModel>>("answered");
        QTest::addColumn<QList<QDateTime>>("next");
        QTest::addColumn<QList<int>>("ages");
        const QDateTime today = AppTime::dateTime(2025, 5, 4);
        const auto entry = [](int id, std::optional<QDateTime> born, std::optional<QDateTime> next = {},
                              std::optional<int> age = {}) {
            return UpcomingBirthdayModel{id, QStringLiteral("P%1").arg(id), born, next, age};
        };
        // Dropped although it has a next date and an age: without a birth date there is no entry.
        QTest::newRow("without birth date") << QList<UpcomingBirthdayModel>{entry(1, std::nullopt, today, 40)}
                                            << QList<QDateTime>{} << QList<int>{};
        // Today is 4 May 2025. A birthday on that day still counts, with 2025 - 1990 = 35. The one
        // of 3 May has passed and moves to 2026, with 2026 - 1980 = 46, so it comes second
        // although it was answered first.
        QTest::newRow("today stays, yesterday moves on")
            << QList<UpcomingBirthdayModel>{entry(1, AppTime::dateTime(1980, 5, 3)),
                                            entry(2, AppTime::dateTime(1990, 5, 4))}
            << QList<QDateTime>{today, AppTime::dateTime(2026, 5, 3)} << QList<int>{35, 46};
        QTest::newRow("age from the years")
            << QList<UpcomingBirthdayModel>{entry(1, AppTime::dateTime(1950, 8, 1),
                                                  AppTime::dateTime(2025, 8, 1))}
            << QList<QDateTime>{AppTime::dateTime(2025, 8, 1)} << QList<int>{75};
        // The birthday of 2025 has passed and 2026 has no 29 February, so it falls on 1 March
        // 2026, with 2026 - 2004 = 22.
        QTest::newRow("29 February in a common year")
            << QList<UpcomingBirthdayModel>{entry(1, AppTime::dateTime(2004, 2, 29))}
            << QList<QDateTime>{AppTime::dateTime(2026, 3, 1)} << QList<int>{22};
        QList<UpcomingBirthdayModel> twelve;
        QList<QDateTime> tenEarliest;
        QList<int> tenAges;
        // Built from the latest to the earliest. The result must be sorted before it is cut to
        // ten, or 1 and 2 June would be lost instead of 11 and 12 June.
        for (int i = 12; i >= 1; --i)
            twelve.append(entry(i, AppTime::dateTime(1960, 6, i), {}, 65));
        for (int i = 1; i <= 10; ++i) {
            tenEarliest.append(AppTime::dateTime(2025, 6, i));
            tenAges.append(65);
        }
        QTest::newRow("twelve") << twelve << tenEarliest << tenAges;
    }
    void birthdaysAreCompleted() {
        QFETCH(QList<UpcomingBirthdayModel>, answered);
        QFETCH(QList<QDateTime>, next);
        QFETCH(QList<int>, ages);
        const QList<UpcomingBirthdayModel> out =
            completeUpcomingBirthdays(answered, AppTime::dateTime(2025, 5, 4));
        QList<QDateTime> gotNext;
        QList<int> gotAges;
        for (const UpcomingBirthdayModel& b : out) {
            // A completed entry has both a next date and an age, also where the answer had
            // neither.
            gotNext.append(*b.nextBirthday);
            gotAges.append(*b.turningAge);
        }
        QCOMPARE(gotNext, next);
        QCOMPARE(gotAges, ages);
    }

    void birthdaysReloadAfterMidnight() {
        // The reload happens on the night before the clocks go forward, as in the movements test.
        Fixture f(AppTime::dateTime(2025, 3, 29, 23, 58));
        f.server.reply(309, birthdaysAnswer(QStringLiteral("Anna")));
        auto& holder = f.scope.read(membersBirthdayNotifierProvider, kTenant);
        QVERIFY(settled(holder));
        QVERIFY(waitTicks(holder, 2));
        QCOMPARE(holder.loads(), 1);
        f.clock.setNow(AppTime::dateTime(2025, 3, 30, 0, 1));
        QVERIFY(waitTicks(holder, 3));
        QVERIFY(settled(holder));
        QCOMPARE(holder.loads(), 2);
        QCOMPARE(holder.state().value().date, AppTime::dateTime(2025, 3, 30));
        QCOMPARE(f.requestsFor(309), 2);
    }

    void upcomingOccurrences() {
        const QDateTime now = AppTime::dateTime(2025, 5, 4, 10);
        // Gives an hour on a day counted from 4 May 2025: at(-365, 9) is 9:00 on 4 May 2024,
        // at(200, 9) is 9:00 on 20 November 2025.
        const auto at = [&](int days, int hour) {
            return AppDate::addDays(AppTime::dateTime(2025, 5, 4, hour), days);
        };
        // Running now; a single one 200 days ahead; a weekly series; a daily
        // series from a year ago with its 5 May occurrence excepted.
        AppointmentModel running = appointment(1, at(0, 9), at(0, 11));
        AppointmentModel far = appointment(2, at(200, 9), at(200, 10));
        AppointmentModel ended = appointment(3, at(0, 7), at(0, 8));
        // What counts is the end: the first appointment began at 9:00 but lasts until 11:00 and
        // stays, the one that ended at 8:00 is left out. A single appointment is kept however far
        // ahead, even past the 90 days that bound a series.
        QList<UpcomingOccurrence> got = buildUpcomingOccurrences({running, far, ended}, now, 5);
        QCOMPARE(got.size(), 2);
        QCOMPARE(got[0].appointment.id, 1);
        QCOMPARE(got[1].start, far.start);

        AppointmentModel weekly = appointment(4, at(1, 8), at(1, 9), QStringLiteral("FREQ=WEEKLY"));
        // With a limit of 100 it is the 90 days that end the series. The weekly starts lie 1, 8,
        // 15 and so on up to 85 days ahead.
        got = buildUpcomingOccurrences({weekly}, now, 100);
        QVERIFY(!got.isEmpty());
        for (const UpcomingOccurrence& o : got)
            QVERIFY(o.start <= AppDate::addDays(now, 90));

        AppointmentModel daily = appointment(5, at(-365, 9), at(-365, 10), QStringLiteral("FREQ=DAILY"));
        // An exception is the start of the occurrence to skip, as ISO text. It has to name that
        // start exactly, hence the same at(1, 9).
        daily.exception = at(1, 9).toString(Qt::ISODate);
        // Half past ten, so that today's occurrence, which ended at 10:00, is over. The skipped
        // one must not use up a place: three are asked for and three come.
        got = buildUpcomingOccurrences({daily}, now.addSecs(30 * 60), 3);
        QCOMPARE(got.size(), 3);
        QCOMPARE(got[0].start, at(2, 9)); // today's has ended, tomorrow's is excepted
        QCOMPARE(got[1].start, at(3, 9));

        QList<AppointmentModel> tomorrow;
        for (int i = 0; i < 6; ++i)
            tomorrow.append(appointment(10 + i, at(1, 8 + i), at(1, 9 + i)));
        got = buildUpcomingOccurrences(tomorrow, now, 5);
        QCOMPARE(got.size(), 5);
        // Rooms and addresses are left empty, as the day label does not need them.
        const QList<UpcomingEventRow> rows = upcomingEventRows(got, {}, {}, now, AppLocalizations::german());
        for (const UpcomingEventRow& r : rows)
            QCOMPARE(r.dayLabel, QStringLiteral("Morgen"));
    }

    void rowTexts() {
        const QDateTime now = AppTime::dateTime(2025, 5, 4, 10);
        // Runs past midnight on purpose: the row names just the start date, followed by both
        // times.
        AppointmentModel timed =
            appointment(1, AppTime::dateTime(2025, 5, 4, 9), AppTime::dateTime(2025, 5, 5, 1));
        // A name of blanks counts as no name, so the title falls back to "Termin".
        timed.name = QStringLiteral("  ");
        timed.roomId = 7;
        AppointmentModel allDay =
            appointment(2, AppTime::dateTime(2025, 5, 9), AppTime::dateTime(2025, 5, 10));
        allDay.fullDay = true;
        // The id alone marks the row as recurring; the appointment has no pattern of its own.
        allDay.recurrenceId = 3;
        RoomModel room;
        room.id = 7;
        // The blanks around the name must be gone from the location text.
        room.name = QStringLiteral(" Saal ");
        room.adrId = 2;
        const QList<UpcomingEventRow> rows =
            upcomingEventRows({{timed, timed.start, timed.end}, {allDay, allDay.start, allDay.end}}, {room},
                              {AddressModel{.id = 2, .tenantId = 0, .name = QStringLiteral("Kirchgasse 1")}},
                              now, AppLocalizations::german());
        QCOMPARE(rows[0].title, QStringLiteral("Termin"));
        QCOMPARE(rows[0].dayLabel, QStringLiteral("Heute"));
        QCOMPARE(rows[0].dateTimeText, QStringLiteral("4.5.2025 • 09:00 – 01:00"));
        QCOMPARE(rows[0].location, QStringLiteral("Kirchgasse 1 • Saal"));
        QVERIFY(!rows[0].recurs);
        // From 4 May to 9 May is five days, counted by date; by the hour it would be less, as now
        // is 10:00 and the start is midnight.
        QCOMPARE(rows[1].dayLabel, QStringLiteral("In 5 Tagen"));
        QCOMPARE(rows[1].dateTimeText, QStringLiteral("9.5.2025 • Ganztägig"));
        // Without a room there is no location, and the text stays empty.
        QCOMPARE(rows[1].location, QString());
        QVERIFY(rows[1].recurs);
    }

    void colours_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<Argb>>("colour");
        // Six digits carry no opacity, so FF is put in front; the # is optional and the case of
        // the letters does not matter.
        QTest::newRow("#00FF00") << QStringLiteral("#00FF00") << std::optional<Argb>(0xFF00FF00);
        QTest::newRow("00ff00") << QStringLiteral("00ff00") << std::optional<Argb>(0xFF00FF00);
        // With eight digits the first two are the opacity, here 80, and are kept as given.
        QTest::newRow("80FF0000") << QStringLiteral("80FF0000") << std::optional<Argb>(0x80FF0000);
        // The short form with three digits is not accepted and gives no colour, the same as digits
        // that are not hexadecimal and blank text.
        QTest::newRow("#FFF") << QStringLiteral("#FFF") << std::optional<Argb>();
        QTest::newRow("GGGGGG") << QStringLiteral("GGGGGG") << std::optional<Argb>();
        QTest::newRow("blank") << QStringLiteral("  ") << std::optional<Argb>();
    }
    void colours() {
        QFETCH(QString, text);
        QFETCH(std::optional<Argb>, colour);
        // Compares the optionals as a whole, so a text without a colour must give an empty result
        // and not black.
        QCOMPARE(tryParseHexColor(text), colour);
    }
};

ORV_TEST_MAIN(TestDashboardCards)

} // namespace tst_dashboard_cards

#include "tst_dashboard_cards.moc"
