/*
 * Provides the preferences as a QSettings on an INI file in the application data folder.
 */
#include "core/system/preferences_store.h"

#include <QStandardPaths>

#include "core/scope/app_scope.h"

namespace orv {

QString PreferencesStore::defaultFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/preferences.ini");
}

const Provider<QSettings> preferencesStoreProvider{
    QStringLiteral("preferencesStoreProvider"), [](AppScope&) {
        // The explicit path and format keep the settings in this file instead of the platform's
        // native store.
        return std::make_unique<QSettings>(PreferencesStore::defaultFilePath(), QSettings::IniFormat);
    }};

} // namespace orv
