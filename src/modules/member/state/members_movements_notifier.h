#pragma once

#include <QDateTime>
#include <QList>

#include "core/scope/provider.h"
#include "features/dashboard/state/day_watched_notifier.h"
#include "modules/member/models/member_movement_model.h"

namespace orv {

enum class MembersMovementsRange { today, week, month, year, lastYear };

// The first and the last day of a period, both at 00:00 in the
// application zone.
struct MembersMovementsPeriod {
    QDateTime from;
    QDateTime to;

    friend bool operator==(const MembersMovementsPeriod&, const MembersMovementsPeriod&) = default;
};

// The period of a range around the day of `now`.
MembersMovementsPeriod membersMovementsPeriod(MembersMovementsRange range, const QDateTime& now);

// The movement types in the order the card shows them.
const QList<member::ProtoMemberMovementType>& memberMovementTypes();

// The answered groups as the card shows them: one group per type in type
// order (an empty one where none came, other types dropped), each group's
// movements newest first with the answered count kept.
QList<MemberMovementGroupModel> normalizeMovementGroups(const QList<MemberMovementGroupModel>& answered);

struct MembersMovementsState {
    QDateTime from;
    QDateTime to;
    MembersMovementsRange range = MembersMovementsRange::year;
    QList<MemberMovementGroupModel> groups; // always the eight types, in order

    int totalCount() const;
    // Every movement of every group, newest first.
    QList<MemberMovementModel> movementsNewestFirst() const;

    friend bool operator==(const MembersMovementsState&, const MembersMovementsState&) = default;
};

// The member movements of one tenant in the chosen period (this year at
// first). The day watcher reloads when the date has moved the period on.
class MembersMovementsNotifier : public DayWatchedNotifier<MembersMovementsState> {
public:
    MembersMovementsNotifier(AppScope& scope, int tenantId);

    MembersMovementsRange range() const { return m_range; }

    // Selects the period and loads it; nothing when it is the selected one
    // and data is there.
    void setRange(MembersMovementsRange range);

protected:
    void load(QObject* context, Callback<Result<MembersMovementsState>> done) override;
    bool isStale(const MembersMovementsState& value) const override;

private:
    MembersMovementsRange m_range = MembersMovementsRange::year;
};

// By tenant id, kept for the life of the scope.
extern const Family<MembersMovementsNotifier, int> membersMovementsNotifierProvider;

} // namespace orv
