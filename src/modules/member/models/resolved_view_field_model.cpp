/*
 * Answers questions about a form cell: its kind by the field's type name without regard to case,
 * its settings by parsing the stored text at each call.
 */
#include "modules/member/models/resolved_view_field_model.h"

#include "core/mappers/view_field_config_parser.h"

namespace orv {

bool ResolvedViewFieldModel::isCombo() const {
    return field.fieldTypeName.compare(u"combo", Qt::CaseInsensitive) == 0;
}

bool ResolvedViewFieldModel::isSeparator() const {
    return field.fieldTypeName.compare(u"separator", Qt::CaseInsensitive) == 0;
}

ViewFieldConfig ResolvedViewFieldModel::config() const {
    return ViewFieldConfigParser::fromXml(viewField.viewfieldConf);
}

} // namespace orv
