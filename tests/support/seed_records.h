#pragma once

#include <initializer_list>

#include "core.pb.h"
#include "devserver/record_store.h"

namespace orv::test {

// Field definitions and selection texts that a test seeds by hand: only
// what a form or a result list shows of them.
struct SeedField {
    int id;
    const char* sys;
    const char* label;
};
struct SeedTxt {
    const char* kind; // the text's art: the field it is a choice of
    int id;
    const char* name;
};

// Stores text fields of the tenant as the server keeps its definitions.
inline void insertFields(devserver::Records& records, int tenantId, std::initializer_list<SeedField> fields) {
    for (const SeedField& def : fields) {
        core::ProtoField f;
        f.set_id(def.id);
        f.set_field_sys(def.sys);
        f.set_field_label(def.label);
        f.set_field_type_name("text");
        records.insert(tenantId, "field", f);
    }
}

inline void insertTxts(devserver::Records& records, int tenantId, std::initializer_list<SeedTxt> txts) {
    for (const SeedTxt& def : txts) {
        core::ProtoTxt t;
        t.set_id(def.id);
        t.set_txt_art(def.kind);
        t.set_txt_name(def.name);
        records.insert(tenantId, "txt", t);
    }
}

} // namespace orv::test
