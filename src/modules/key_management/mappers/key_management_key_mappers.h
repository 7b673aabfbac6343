#pragma once

#include "key_management.pb.h"
#include "modules/key_management/models/key_model.h"

namespace orv {

// Key sets between the wire and the module.
class KeyManagementKeyMappers {
public:
    static KeyModel fromProtoSchluessel(const key_management::ProtoSchluessel& proto);
    // The tenant is the active one, whatever the model holds; an add sends
    // the id 0 (forceIdZero) so that the server assigns one.
    static key_management::ProtoSchluessel toProtoSchluessel(const KeyModel& model, int tenantId,
                                                             bool forceIdZero = false);
};

// Row versions and logos: a copy of the wire bytes, absent when empty.
std::optional<QByteArray> keyManagementBytes(const std::string& wire);

} // namespace orv
