#pragma once

#include <QString>

#include "core/l10n/app_localizations.h"

namespace orv {

// Turns a tenant's field key ("Strasse", "E-Mail", "Haus-Nr.") into the
// field label in the user's language.
class FieldLabelLocalizer {
public:
    // The label of the key's row, or fallback for an unknown or empty key.
    static QString resolve(const AppLocalizations& l10n, const QString& key, const QString& fallback);

    // Trimmed, lower case, umlauts and ß spelled out, only a-z and 0-9 kept:
    // "Straße" -> "strasse", "E-Mail" -> "email".
    static QString normalize(const QString& key);
};

} // namespace orv
