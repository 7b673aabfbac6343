#pragma once

#include <QMetaType>

#include "core/l10n/app_localizations.h"

// Test data columns of languages; declared once for the tests of a folder,
// which are compiled together.
Q_DECLARE_METATYPE(orv::AppLanguage)
