#pragma once

#include "core/scope/app_scope.h"
#include "core/scope/async_notifier.h"
#include "core/scope/provider.h"
#include "modules/member/state/members_main_state.h"

namespace orv {

// The person page's state for one person of one tenant. Loads, one read
// after the other: the household, the status and gender texts, the form
// layout cells, the field definitions and the selection list of every
// shown combo field. A failed household or failed cells or definitions end
// in the error state (with a text on the error bus); a missing status,
// gender or combo list only posts its text and leaves that list empty.
// Once loaded, only the choice of the shown member changes. A failed key
// loads again with the program's failed loads (RebuildsWhenFailed).
class MembersMainNotifier : public AsyncNotifier<MembersMainState> {
public:
    MembersMainNotifier(AppScope& scope, MembersMainKey key);

    const MembersMainKey& key() const { return m_key; }

    // Shows another member of the household; no server request. Nothing
    // happens while there is no loaded state.
    void selectPersonInFamily(const HouseholdMemberModel& member);

private:
    MembersMainKey m_key;
};

// One holder per person and tenant, kept for the life of the scope.
extern const Family<MembersMainNotifier, MembersMainKey> membersMainProvider;

} // namespace orv
