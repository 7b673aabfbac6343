/*
 * Maps action numbers to gateway services by range, and services to their names.
 */
#include "wire/action_routing.h"

namespace orv::wire {

GatewayService serviceForAction(int n) {
    if (n >= 100 && n <= 199)
        return GatewayService::Documents;
    if (n >= 200 && n <= 299)
        return GatewayService::Events;
    if (n >= 300 && n <= 399)
        return GatewayService::Members;
    if (n >= 400 && n <= 499)
        return GatewayService::WorkTime;
    // Also takes numbers outside the four ranges, such as 99, 500 or a negative one.
    return GatewayService::Core;
}

const char* serviceName(GatewayService s) {
    switch (s) {
    case GatewayService::Core:
        return "CommunicatorCore";
    case GatewayService::Members:
        return "CommunicatorMembers";
    case GatewayService::Events:
        return "CommunicatorEvents";
    case GatewayService::Documents:
        return "CommunicatorDocuments";
    case GatewayService::WorkTime:
        return "CommunicatorWorkTime";
    }
    // Reached only by a value that is none of the enumerators; it gets the core name, matching the
    // fallback above.
    return "CommunicatorCore";
}

} // namespace orv::wire
