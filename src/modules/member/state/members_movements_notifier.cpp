/*
 * Turns a range such as this week into a first and a last day, asks the repository for one
 * tenant's movements between them and publishes the answer as a state with a fixed set of groups.
 * A load fixes range and period once, so the request and the published state agree. The staleness
 * check works out the period again from the state's own range and compares it with the dates
 * stored there. Choosing another range goes through the same load.
 */
#include "modules/member/state/members_movements_notifier.h"

#include <algorithm>
#include <memory>

#include "core/time/app_date.h"
#include "core/time/app_time.h"
#include "modules/member/data/members_repository.h"

namespace orv {

namespace {

const QString kMovementsLoadFailed = QStringLiteral("Mitgliederbewegungen konnten nicht geladen werden.");

QDateTime firstOfMonth(int year, int month) {
    return AppTime::dateTime(year, month, 1);
}

} // namespace

MembersMovementsPeriod membersMovementsPeriod(MembersMovementsRange range, const QDateTime& now) {
    const QDateTime today = AppDate::dateOnly(now);
    const QDate day = AppDate::calendarDate(today);
    switch (range) {
    case MembersMovementsRange::today:
        return {today, today};
    case MembersMovementsRange::week: {
        // Qt counts Monday as 1 and Sunday as 7: a Thursday goes back 3 days, and a Sunday goes
        // back 6, to the Monday before it.
        const QDateTime monday = AppDate::addDays(today, -(day.dayOfWeek() - 1));
        return {monday, AppDate::addDays(monday, 6)};
    }
    case MembersMovementsRange::month: {
        const QDateTime first = firstOfMonth(day.year(), day.month());
        // The number of days is also the last day's number: 29 in February 2024, 28 in February
        // 2025.
        return {first, AppTime::dateTime(day.year(), day.month(), day.daysInMonth())};
    }
    case MembersMovementsRange::year:
        return {firstOfMonth(day.year(), 1), AppTime::dateTime(day.year(), 12, 31)};
    case MembersMovementsRange::lastYear:
        return {firstOfMonth(day.year() - 1, 1), AppTime::dateTime(day.year() - 1, 12, 31)};
    }
    // Reached only by a value that is none of the enumerators; it counts as the single day.
    return {today, today};
}

const QList<member::ProtoMemberMovementType>& memberMovementTypes() {
    static const QList<member::ProtoMemberMovementType> types{
        member::MEMBER_MOVEMENT_TYPE_BIRTH,   member::MEMBER_MOVEMENT_TYPE_ENTRY,
        member::MEMBER_MOVEMENT_TYPE_MOVE_IN, member::MEMBER_MOVEMENT_TYPE_CHURCH_WEDDING,
        member::MEMBER_MOVEMENT_TYPE_EXIT,    member::MEMBER_MOVEMENT_TYPE_MOVE_OUT,
        member::MEMBER_MOVEMENT_TYPE_DEATH,   member::MEMBER_MOVEMENT_TYPE_FUNERAL};
    return types;
}

// Walks the fixed type list, not the answer, so order and length do not depend on the server. If a
// type was answered twice, its first group is taken.
QList<MemberMovementGroupModel> normalizeMovementGroups(const QList<MemberMovementGroupModel>& answered) {
    QList<MemberMovementGroupModel> groups;
    groups.reserve(memberMovementTypes().size());
    for (member::ProtoMemberMovementType type : memberMovementTypes()) {
        const auto found = std::find_if(answered.cbegin(), answered.cend(),
                                        [type](const MemberMovementGroupModel& g) { return g.type == type; });
        MemberMovementGroupModel group =
            found != answered.cend() ? *found : MemberMovementGroupModel{type, 0, {}};
        // Stable, so movements of the same date keep the order of the answer.
        std::stable_sort(
            group.items.begin(), group.items.end(),
            [](const MemberMovementModel& a, const MemberMovementModel& b) { return a.date > b.date; });
        groups.append(std::move(group));
    }
    return groups;
}

// Adds the answered counts, which can differ from the number of movements in the groups' lists.
int MembersMovementsState::totalCount() const {
    int total = 0;
    for (const MemberMovementGroupModel& g : groups)
        total += g.count;
    return total;
}

QList<MemberMovementModel> MembersMovementsState::movementsNewestFirst() const {
    QList<MemberMovementModel> all;
    for (const MemberMovementGroupModel& g : groups)
        all.append(g.items);
    // Movements of one date stay in group order, so a birth comes before an entry of the same day.
    std::stable_sort(all.begin(), all.end(), [](const MemberMovementModel& a, const MemberMovementModel& b) {
        return a.date > b.date;
    });
    return all;
}

MembersMovementsNotifier::MembersMovementsNotifier(AppScope& scope, int tenantId)
    : DayWatchedNotifier(scope, tenantId) {
    start();
}

void MembersMovementsNotifier::setRange(MembersMovementsRange range) {
    // The chosen range without data passes this test, so choosing it again after a failed first
    // load tries once more.
    if (range == m_range && lastData())
        return;
    // Set before the reload, because load() reads the range from here.
    m_range = range;
    reload();
}

void MembersMovementsNotifier::load(QObject* context, Callback<Result<MembersMovementsState>> done) {
    using R = Result<MembersMovementsState>;
    MembersRepository* repository = readOrFail(membersRepositoryProvider, context, done);
    if (!repository)
        return;
    // The answer uses this copy: m_range may have moved on while the request was under way.
    const MembersMovementsRange range = m_range;
    const MembersMovementsPeriod period = membersMovementsPeriod(range, AppTime::now());
    repository->queryMemberMovementsDashboard(
        tenantId(), period.from, period.to, context,
        [done, range, period](RepoResult<QList<MemberMovementGroupModel>> result) {
            if (!result.isSuccess()) {
                done(R::fail(result.failureOr(kMovementsLoadFailed)));
                return;
            }
            done(R::ok({period.from, period.to, range,
                        normalizeMovementGroups(result.data().value_or(QList<MemberMovementGroupModel>{}))}));
        });
}

bool MembersMovementsNotifier::isStale(const MembersMovementsState& value) const {
    // A year loaded in December 2024 holds 1 January to 31 December 2024; from 1 January 2025 the
    // new period differs and the value is stale.
    return membersMovementsPeriod(value.range, AppTime::now()) !=
           MembersMovementsPeriod{value.from, value.to};
}

const Family<MembersMovementsNotifier, int> membersMovementsNotifierProvider{
    QStringLiteral("membersMovementsNotifierProvider"), [](AppScope& scope, const int& tenantId) {
        return std::make_unique<MembersMovementsNotifier>(scope, tenantId);
    }};

} // namespace orv
