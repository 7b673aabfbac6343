#pragma once

#include <QString>

#include "core/models/view_field_config.h"

namespace orv {

// Reads a form cell's XML settings. Of them the client uses one: whether
// the field is hidden ("FeldNichtSichtbar" with the text "true" in any
// letter case). No cache: fragments are a few elements long.
class ViewFieldConfigParser {
public:
    // Fragments longer than this are refused unread.
    static constexpr qsizetype maxFragmentLength = 64 * 1024;

    // The empty text is the default configuration. A fragment that is not
    // well-formed, carries a document type declaration or an entity
    // reference, or is too long gives the default configuration and one
    // logged error. Never throws.
    static ViewFieldConfig fromXml(const QString& xml);
};

} // namespace orv
