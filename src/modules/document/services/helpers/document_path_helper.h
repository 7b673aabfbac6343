#pragma once

#include <optional>

#include <QPair>
#include <QString>

#include "core/system/safe_file_name.h"
#include "core/utils/result.h"

namespace orv {

// The working-copy root and the file-name helpers that the working copies,
// the document operations, the import and the export share.
class DocumentPathHelper {
public:
    static constexpr const char* rootFolderName = "LocalDocuments";
    // Names longer than this many bytes of UTF-8 are shortened.
    static constexpr int maxFileNameBytes = SafeFileName::maxFileNameBytes;

    // "LocalDocuments" inside the given application-support folder, created
    // when missing.
    static Result<QString> getLocalDocumentsDirectory(const QString& applicationSupportRoot);

    // The last name of a path split at backslashes (the forward slash is not
    // a separator); none when the path holds no name.
    static std::optional<QString> fileNameFromPath(const QString& path);
    // Base name and extension, split at the last point unless that point is
    // the first character; a trailing point gives an empty extension.
    static QPair<QString, QString> splitFileName(const QString& fileName);
    // Desktop litter that an import never takes.
    static bool shouldSkipSystemFile(const QString& fileName);

    // The local file name of a record's name and extension. Always a single
    // plain name: no separators, control characters, leading dot, trailing
    // dots or blanks, reserved device names, or more than maxFileNameBytes.
    static QString buildFileName(const std::optional<QString>& name, const std::optional<QString>& ext);
    // The same hardening for a complete file name from elsewhere (a server
    // name, an entry of an archive): safe to join to a folder.
    static QString safeFileName(const QString& fileName);
};

} // namespace orv
