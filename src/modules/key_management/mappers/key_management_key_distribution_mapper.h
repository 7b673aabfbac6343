#pragma once

#include "key_management.pb.h"
#include "modules/key_management/models/key_distribution.h"

namespace orv {

// Distributions between the wire and the module. The two instants travel
// as ticks (wire/ticks.h) and are epoch milliseconds in the model.
class KeyManagementKeyDistributionMapper {
public:
    static KeyDistribution fromProtoSchluesselausgabe(const key_management::ProtoSchluesselausgabe& proto);
    static key_management::ProtoSchluesselausgabe
    toProtoSchluesselausgabe(const KeyDistribution& model, int tenantId, bool forceIdZero = false);
};

} // namespace orv
