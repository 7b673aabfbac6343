/*
 * Sorts dropped paths into files and directories and counts what lies below them. Both functions
 * test for links before anything else, so a drop and its count leave out the same entries.
 */
#include "modules/document/services/file_system/document_file_system_types.h"

#include <QDirIterator>
#include <QFileInfo>

namespace orv {

DocumentFileSystemDropData DocumentFileSystemDropData::fromPaths(const QStringList& paths) {
    DocumentFileSystemDropData drop;
    for (const QString& path : paths) {
        const QFileInfo entry(path);
        // Has to come first: isFile and isDir look through a link at its target.
        if (entry.isSymLink())
            continue;
        if (entry.isFile())
            drop.m_files.append(path);
        else if (entry.isDir())
            drop.m_directories.append(path);
    }
    return drop;
}

DocumentFileSystemDropSummary DocumentFileSystemDropData::analyze() const {
    // Starts with the dropped directories because the iterator does not yield its own root. One
    // file plus a directory holding two files and a subfolder gives 3 files, 2 folders.
    DocumentFileSystemDropSummary summary{int(m_files.size()), int(m_directories.size())};
    for (const QString& directory : m_directories) {
        // Without FollowSymlinks the iterator does not descend into links;
        // they are not counted either.
        QDirIterator it(directory, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            const QFileInfo entry = it.fileInfo();
            if (entry.isSymLink())
                continue;
            if (entry.isFile())
                ++summary.fileCount;
            else if (entry.isDir())
                ++summary.folderCount;
        }
    }
    return summary;
}

} // namespace orv
