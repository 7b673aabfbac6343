#pragma once

#include <QSettings>
#include <QString>

#include "core/scope/provider.h"

namespace orv {

// The per-user preferences file: what the user chose that survives a
// restart and a sign-out (the active tenant). Each scope opens it anew; the
// file itself lives outside every scope. Tests point it at a file of
// their own with an override.
struct PreferencesStore {
    // "preferences.ini" in the application's data folder.
    static QString defaultFilePath();
};

extern const Provider<QSettings> preferencesStoreProvider;

} // namespace orv
