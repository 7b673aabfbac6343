/*
 * Loads a tenant's upcoming birthdays and makes them ready to show. The server's answer goes
 * through completeUpcomingBirthdays, which fills gaps, sorts and shortens it, and the result is
 * stored with the day it was computed for. isStale compares that day with the clock, so the list
 * and its date must come from the same value of today.
 */
#include "modules/member/state/members_birthday_notifier.h"

#include <algorithm>
#include <memory>

#include "core/time/app_date.h"
#include "core/time/app_time.h"
#include "modules/member/data/members_repository.h"

namespace orv {

namespace {

const QString kBirthdaysLoadFailed = QStringLiteral("Geburtstage konnten nicht geladen werden.");
constexpr int kMaxEntries = 10;

// That month and day in the year; a day the month lacks (29 February)
// rolls into the next month.
QDateTime dayInYear(int year, int month, int day) {
    // Counting from the 1st keeps the date valid: 29 February 2025 becomes 1 February plus 28
    // days, so 1 March 2025.
    const QDate date = QDate(year, month, 1).addDays(day - 1);
    return AppTime::dateTime(date.year(), date.month(), date.day());
}

QDateTime nextBirthdayOf(const QDateTime& birthDate, const QDateTime& today) {
    const QDate born = AppDate::calendarDate(birthDate);
    const int year = AppDate::calendarDate(today).year();
    const QDateTime thisYear = dayInYear(year, born.month(), born.day());
    // With today 10 May 2025 at 00:00, a birthday on 9 May moves to 2026, while one on 10 May
    // stays in 2025 because the comparison is strict.
    return thisYear < today ? dayInYear(year + 1, born.month(), born.day()) : thisYear;
}

} // namespace

QList<UpcomingBirthdayModel> completeUpcomingBirthdays(const QList<UpcomingBirthdayModel>& answered,
                                                       const QDateTime& today) {
    QList<UpcomingBirthdayModel> out;
    for (UpcomingBirthdayModel entry : answered) {
        if (!entry.birthDate)
            continue;
        if (!entry.nextBirthday)
            entry.nextBirthday = nextBirthdayOf(*entry.birthDate, today);
        // Needs nextBirthday, so it comes after the step that fills it: born in 1950 with the next
        // birthday in 2026 gives 76.
        if (!entry.turningAge)
            entry.turningAge = AppDate::calendarDate(*entry.nextBirthday).year() -
                               AppDate::calendarDate(*entry.birthDate).year();
        out.append(std::move(entry));
    }
    // Each entry kept has a nextBirthday by now, which the comparison dereferences; entries on the
    // same day keep the server's order. The sort has to precede the cut, or later birthdays could
    // push out earlier ones.
    std::stable_sort(out.begin(), out.end(),
                     [](const UpcomingBirthdayModel& a, const UpcomingBirthdayModel& b) {
                         return *a.nextBirthday < *b.nextBirthday;
                     });
    if (out.size() > kMaxEntries)
        out.resize(kMaxEntries);
    return out;
}

MembersBirthdayNotifier::MembersBirthdayNotifier(AppScope& scope, int tenantId)
    : DayWatchedNotifier(scope, tenantId) {
    // Called here and not from the base constructor, where virtual calls would not yet reach this
    // class's load() and isStale().
    start();
}

void MembersBirthdayNotifier::load(QObject* context, Callback<Result<MembersBirthdayState>> done) {
    using R = Result<MembersBirthdayState>;
    MembersRepository* repository = readOrFail(membersRepositoryProvider, context, done);
    if (!repository)
        return;
    repository->queryUpcomingBirthdays(
        tenantId(), context, [done](RepoResult<QList<UpcomingBirthdayModel>> result) {
            if (!result.isSuccess()) {
                done(R::fail(result.failureOr(kBirthdaysLoadFailed)));
                return;
            }
            // Today is taken when the answer is there, so a list that arrives
            // after midnight is completed for the new day.
            const QDateTime today = AppDate::dateOnly(AppTime::now());
            done(R::ok({today, completeUpcomingBirthdays(
                                   result.data().value_or(QList<UpcomingBirthdayModel>{}), today)}));
        });
}

bool MembersBirthdayNotifier::isStale(const MembersBirthdayState& value) const {
    return AppDate::dateOnly(AppTime::now()) != value.date;
}

const Family<MembersBirthdayNotifier, int> membersBirthdayNotifierProvider{
    QStringLiteral("membersBirthdayNotifierProvider"), [](AppScope& scope, const int& tenantId) {
        return std::make_unique<MembersBirthdayNotifier>(scope, tenantId);
    }};

} // namespace orv
