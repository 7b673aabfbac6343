#pragma once

#include "communicator.pb.h"

namespace orv::wire {

// The gateway service that serves an action number.
enum class GatewayService { Core, Members, Events, Documents, WorkTime };

// Documents 100–199, events 200–299, members 300–399, working time 400–499;
// every other number (key management, profile, 0) goes to the core service.
GatewayService serviceForAction(int actionNumber);

inline GatewayService serviceForAction(communicator::ProtoAction action) {
    return serviceForAction(static_cast<int>(action));
}

const char* serviceName(GatewayService service);

} // namespace orv::wire
