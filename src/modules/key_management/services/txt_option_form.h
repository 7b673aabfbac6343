#pragma once

#include <optional>

#include <QString>

#include "core/models/txt_model.h"

namespace orv {

// The text option the option dialog stores: a new one with id 0, language
// 1 and ident 0; an edited one keeps its identity, its system key and the
// fields the dialog does not show (icon, code, tenant, look, postcode,
// deletion mark), so that the server's replacing update does not erase
// them. The name and short name are trimmed (an empty short name is
// absent); the sort number is absent when empty or not a whole number.
TxtModel txtOptionFromDialog(const std::optional<TxtModel>& existing, const QString& kind,
                             const QString& name, const QString& shortName, const QString& sortText);

} // namespace orv
