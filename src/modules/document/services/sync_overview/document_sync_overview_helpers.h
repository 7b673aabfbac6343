#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

#include "core/theme/color_scheme.h"
#include "modules/document/services/working_copy/document_sync_models.h"

namespace orv {

class AppLocalizations;

// How the screens that show working copies write times, files and sync
// states.
class DocumentSyncOverviewHelpers {
public:
    // "-" for none, else formatDate().
    static QString formatDateOrDash(const std::optional<QDateTime>& instant, const AppLocalizations& l10n);
    // The instant in the application zone: the language's medium date, a
    // blank and the 24-hour time of day ("27.10.2024 02:30").
    static QString formatDate(const QDateTime& instant, const AppLocalizations& l10n);
    // The file's last change in UTC; none when it is gone or unreadable.
    static std::optional<QDateTime> safeLastModifiedUtc(const QString& file);
    // The file's own name without its folders.
    static QString fileName(const QString& file);
    static QString statusText(DocumentSyncState state, const AppLocalizations& l10n);
    // The item's state; a file that holds an earlier synchronised version
    // says so instead of reading as a local change.
    static QString statusText(const DocumentSyncItem& item, const AppLocalizations& l10n);
    static Argb statusColor(DocumentSyncState state, const ColorScheme& colors);
};

} // namespace orv
