// The global search's filter fields: search keys on some of the persons'
// fields, searchable fields of appointments and documents, and the sample
// user's chosen search fields, so that the filter panel starts from stored
// choices.

#include "core.pb.h"
#include "devserver/record_store.h"
#include "devserver/sample/sample.h"
#include "devserver/sample_data.h"
#include "wire/any_codec.h"

namespace orv::devserver {

namespace {

struct SearchField {
    int id;
    const char* sys;
    const char* label;
    const char* type;
    const char* key;
    const char* module;
};

// The persons' fields (by their system word) that a search line may set.
const std::map<std::string, std::string> kPersonKeys{
    {"place", "ort"}, {"geburtsdatum", "geb"}, {"bw_geschlecht", "geschlecht"}, {"name", "name"}};

const SearchField kMoreFields[] = {
    {9101, "raum", "Raum", "string", "raum", "termine"},
    {9102, "termin_datum", "Datum", "date", "datum", "termine"},
    {9201, "dokumenttyp", "Dokumenttyp", "string", "typ", "documents"},
    {9202, "erstellt_am", "Erstellt am", "date", "erstellt", "documents"},
};

} // namespace

void installSearchSample(RecordStore& store, FileTransfers&, const SampleOptions&) {
    store.withRecords([](Records& records) {
        for (const SampleTenant& t : SampleData::tenants()) {
            std::vector<int> chosen;
            std::vector<std::pair<qint64, core::ProtoField>> keyed;
            for (const auto& [id, any] : records.all(t.id, "field")) {
                core::ProtoField field;
                if (!any.UnpackTo(&field))
                    continue;
                const auto key = kPersonKeys.find(field.field_sys());
                if (key == kPersonKeys.end())
                    continue;
                field.set_field_searchkey_label(key->second);
                keyed.emplace_back(id, field);
                chosen.push_back(field.id());
            }
            for (const auto& [id, field] : keyed)
                records.put(t.id, "field", id, wire::pack(field));
            for (const SearchField& def : kMoreFields) {
                core::ProtoField f;
                f.set_id(def.id);
                f.set_field_sys(def.sys);
                f.set_field_label(def.label);
                f.set_field_type_name(def.type);
                f.set_field_searchkey_label(def.key);
                f.set_field_modul_sysname(def.module);
                f.set_field_searchable(true);
                records.insert(t.id, "field", f);
                chosen.push_back(def.id);
            }
            for (int fieldId : chosen) {
                core::ProtoFieldConfSearch choice;
                choice.set_field_id(fieldId);
                choice.set_user_id(int(SampleData::userId));
                records.insert(t.id, "fieldconfsearch", choice);
            }
        }
    });
}

} // namespace orv::devserver
