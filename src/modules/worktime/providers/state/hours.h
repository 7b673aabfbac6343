#pragma once

#include "modules/worktime/models/hour_model.h"
#include "modules/worktime/providers/state/tenant_state.h"

namespace orv {

// The tenant's hour entries, in the order they were set or added.
class Hours : public TenantListNotifier<HourModel> {
public:
    using TenantListNotifier::TenantListNotifier;

    // Appends the entry; a stored entry (id not 0) that is already listed
    // is replaced where it stands instead, since a booking arrives both as
    // its command's answer and as the server's push and must count once.
    void add(const HourModel& entry);
    // Replaces every entry of the entry's id; an id not listed adds nothing.
    void update(const HourModel& entry);
    // Drops every entry of the id.
    void deleteById(int id);
};

} // namespace orv
