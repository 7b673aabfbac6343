#pragma once

#include "core.pb.h"
#include "core/models/field_conf_search_model.h"
#include "core/models/field_model.h"
#include "core/models/txt_model.h"
#include "core/models/view_field_model.h"

namespace orv {

// Wire messages of the tenant's shared data to the client's models and
// back. Optional fields are read only when present, so an absent value
// stays absent instead of turning into 0 or "".
class CoreMappers {
public:
    // The message's timestamp is not kept.
    static TxtModel mapProtoToTxt(const core::ProtoTxt& proto);
    static core::ProtoTxt mapTxtToProto(const TxtModel& model);
    // fieldArchived is not kept.
    static FieldModel mapField(const core::ProtoField& proto);
    // viewConfId is not kept.
    static ViewFieldModel mapViewField(const core::ProtoViewField& proto);
    // The tenant field of the message is neither read nor written.
    static FieldConfSearchModel mapFieldConfSearch(const core::ProtoFieldConfSearch& proto);
    static core::ProtoFieldConfSearch mapFieldConfSearchToProto(const FieldConfSearchModel& model);
};

} // namespace orv
