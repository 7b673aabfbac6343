#pragma once

#include "key_management.pb.h"
#include "modules/key_management/models/key_receipt_template_model.h"

namespace orv {

// The receipt template between the wire and the module. Empty texts and
// logo on the wire mean none, and none is not written back.
class KeyReceiptTemplateMapper {
public:
    static KeyReceiptTemplateModel fromProto(const key_management::ProtoKeyReceiptTemplate& proto);
    // The tenant written is the model's own; the repository sets the
    // active one.
    static key_management::ProtoKeyReceiptTemplate toProto(const KeyReceiptTemplateModel& model);
};

} // namespace orv
