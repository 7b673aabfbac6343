#pragma once

#include <variant>

#include <QList>
#include <QString>
#include <QStringList>

#include "modules/document/models/document_folder.h"

namespace orv {

struct DocumentFileSystemDropSummary {
    int fileCount = 0;
    int folderCount = 0;
};

// What was dropped on a folder of the drawer: the paths that are files and
// those that are directories, each in the order of the drop. Links are
// left out, as is anything that is neither (a path gone meanwhile, a pipe),
// so an import never reaches outside what the user dragged.
class DocumentFileSystemDropData {
public:
    static DocumentFileSystemDropData fromPaths(const QStringList& paths);

    const QStringList& files() const { return m_files; }
    const QStringList& directories() const { return m_directories; }
    bool isEmpty() const { return m_files.isEmpty() && m_directories.isEmpty(); }

    // What an import of the drop would walk: every dropped file, every
    // dropped directory and everything inside them (links not followed).
    // Reads the disk only.
    DocumentFileSystemDropSummary analyze() const;

private:
    QStringList m_files;
    QStringList m_directories;
};

// What an import or export reports while it runs.
struct DocumentFileSystemStarted {};
struct DocumentFileSystemProgress {
    int processed = 0; // files handled so far
    int total = 0;     // files expected in all
    QString name;      // the file or folder just handled
};
struct DocumentFileSystemFolderProcessed {}; // created (import) or written (export)
struct DocumentFileSystemFileProcessed {};   // uploaded (import) or written (export)
struct DocumentFileSystemFileFailed {};
struct DocumentFileSystemFinished {};
using DocumentFileSystemEvent =
    std::variant<DocumentFileSystemStarted, DocumentFileSystemProgress, DocumentFileSystemFolderProcessed,
                 DocumentFileSystemFileProcessed, DocumentFileSystemFileFailed, DocumentFileSystemFinished>;

struct DocumentFileSystemResult {
    int fileCount = 0;   // files imported or exported
    int folderCount = 0; // folders created or written
    // One entry per failure, in German; logged, never shown.
    QStringList errors;
    // The folders an import made, as the server answered them, each after
    // its parent.
    QList<DocumentFolder> createdFolders;

    bool hasErrors() const { return !errors.isEmpty(); }
};

} // namespace orv
