#pragma once

#include <QDateTime>
#include <QList>

#include "core/scope/provider.h"
#include "features/dashboard/state/day_watched_notifier.h"
#include "modules/member/models/upcoming_birthday_model.h"

namespace orv {

// The entries as the card lists them on `today` (00:00): those without a
// birth date dropped, the next birthday and the age reached filled in where
// the server sent none, the ten earliest in date order.
QList<UpcomingBirthdayModel> completeUpcomingBirthdays(const QList<UpcomingBirthdayModel>& answered,
                                                       const QDateTime& today);

struct MembersBirthdayState {
    QDateTime date; // 00:00 of the day the list was computed for
    QList<UpcomingBirthdayModel> birthdays;

    friend bool operator==(const MembersBirthdayState&, const MembersBirthdayState&) = default;
};

// The next birthdays of one tenant; the day watcher reloads after midnight.
class MembersBirthdayNotifier : public DayWatchedNotifier<MembersBirthdayState> {
public:
    MembersBirthdayNotifier(AppScope& scope, int tenantId);

protected:
    void load(QObject* context, Callback<Result<MembersBirthdayState>> done) override;
    bool isStale(const MembersBirthdayState& value) const override;
};

// By tenant id, kept for the life of the scope.
extern const Family<MembersBirthdayNotifier, int> membersBirthdayNotifierProvider;

} // namespace orv
