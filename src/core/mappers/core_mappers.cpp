/*
 * Copies field by field between protobuf messages and the client's models, without validation or
 * shared state. Text messages go through the helpers text() and value(), which turn protobuf field
 * presence into std::optional, and the way back sets only what the model holds. The other mappings
 * read their fields directly, so an unset field arrives there as its protobuf default.
 */
#include "core/mappers/core_mappers.h"

namespace orv {

namespace {

// The caller has already read the value, even when has is false; protobuf then returns the field's
// default, which is dropped here. A field set to "" gives an empty string, an unset one gives
// nullopt.
std::optional<QString> text(bool has, const std::string& value) {
    if (!has)
        return std::nullopt;
    return QString::fromStdString(value);
}

template <class V> std::optional<V> value(bool has, V v) {
    if (!has)
        return std::nullopt;
    return v;
}

} // namespace

TxtModel CoreMappers::mapProtoToTxt(const core::ProtoTxt& p) {
    TxtModel m;
    m.id = p.id();
    m.langId = p.lang_id();
    m.ident = p.ident();
    m.txtName = text(p.has_txt_name(), p.txt_name());
    m.txtSys = text(p.has_txt_sys(), p.txt_sys());
    m.txtShortTerm = text(p.has_txt_short_term(), p.txt_short_term());
    m.txtArt = text(p.has_txt_art(), p.txt_art());
    m.txtIcon = text(p.has_txt_icon(), p.txt_icon());
    // The cast makes V an int, whatever integer type the generated getter returns. A sort value
    // explicitly set to 0 stays 0, while an unset one becomes nullopt.
    m.txtSort = value(p.has_txt_sort(), int(p.txt_sort()));
    m.txtCode = value(p.has_txt_code(), int(p.txt_code()));
    m.txtTenantId = value(p.has_txt_tenantid(), int(p.txt_tenantid()));
    m.txtGui = text(p.has_txt_gui(), p.txt_gui());
    m.txtPlz2 = text(p.has_txt_plz2(), p.txt_plz2());
    m.txtDel = value(p.has_txt_del(), p.txt_del());
    return m;
}

core::ProtoTxt CoreMappers::mapTxtToProto(const TxtModel& m) {
    core::ProtoTxt p;
    p.set_id(m.id);
    p.set_lang_id(m.langId);
    p.set_ident(m.ident);
    // Calling a setter marks the field as present, even with "" or 0, so an empty optional must
    // skip it; otherwise the receiver could not tell absent from empty.
    if (m.txtName)
        p.set_txt_name(m.txtName->toStdString());
    if (m.txtSys)
        p.set_txt_sys(m.txtSys->toStdString());
    if (m.txtShortTerm)
        p.set_txt_short_term(m.txtShortTerm->toStdString());
    if (m.txtArt)
        p.set_txt_art(m.txtArt->toStdString());
    if (m.txtIcon)
        p.set_txt_icon(m.txtIcon->toStdString());
    if (m.txtSort)
        p.set_txt_sort(*m.txtSort);
    if (m.txtCode)
        p.set_txt_code(*m.txtCode);
    if (m.txtTenantId)
        p.set_txt_tenantid(*m.txtTenantId);
    if (m.txtGui)
        p.set_txt_gui(m.txtGui->toStdString());
    if (m.txtPlz2)
        p.set_txt_plz2(m.txtPlz2->toStdString());
    if (m.txtDel)
        p.set_txt_del(*m.txtDel);
    return p;
}

FieldModel CoreMappers::mapField(const core::ProtoField& p) {
    // Designated initialisers must follow the order in which the model declares its members; a new
    // field has to be inserted at the matching place.
    return FieldModel{
        .id = p.id(),
        .fieldSys = QString::fromStdString(p.field_sys()),
        .fieldLabel = QString::fromStdString(p.field_label()),
        .fieldTypeName = QString::fromStdString(p.field_type_name()),
        .fieldModulSysname = QString::fromStdString(p.field_modul_sysname()),
        .fieldSearchkeyLabel = QString::fromStdString(p.field_searchkey_label()),
        .fieldSearchable = p.field_searchable(),
    };
}

ViewFieldModel CoreMappers::mapViewField(const core::ProtoViewField& p) {
    return ViewFieldModel{
        .id = p.id(),
        .fieldId = p.field_id(),
        .row = p.row(),
        .rowSpan = p.row_span(),
        .column = p.column(),
        .columnSpan = p.column_span(),
        .isHh = p.is_hh(),
        .viewfieldConf = QString::fromStdString(p.viewfield_conf()),
    };
}

FieldConfSearchModel CoreMappers::mapFieldConfSearch(const core::ProtoFieldConfSearch& p) {
    return FieldConfSearchModel{.id = p.id(), .fieldId = p.field_id(), .userId = p.user_id()};
}

core::ProtoFieldConfSearch CoreMappers::mapFieldConfSearchToProto(const FieldConfSearchModel& m) {
    // Built from the three ids alone, so a message mapped to the model and back loses whatever
    // else it carried.
    core::ProtoFieldConfSearch p;
    p.set_id(m.id);
    p.set_field_id(m.fieldId);
    p.set_user_id(m.userId);
    return p;
}

} // namespace orv
