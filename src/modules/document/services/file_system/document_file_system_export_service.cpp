/*
 * Copies a server folder and its branch into a local directory. exportFolder loads the tenant's
 * folders, collectSubtree cuts out the branch, loadDocuments fetches the document list of each
 * folder, and only then does writeFolders make directories and download files, so the total is
 * known before the first progress event. The steps share one Run, which the callbacks keep alive
 * and which gathers lists, paths, counts and errors. Folders must be written in the breadth-first
 * order of the subtree, because directoryOf looks up the path already settled for the parent.
 */
#include "modules/document/services/file_system/document_file_system_export_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUuid>

#include "core/system/safe_file_name.h"
#include "modules/document/data/document_repository.h"
#include "modules/document/services/file_system/sequential_steps.h"
#include "modules/document/services/helpers/document_path_helper.h"

namespace orv {

namespace {

const QString kUntitled = QStringLiteral("Unbenannt");

// exists() follows a link and is false when the link's target is missing. Without the second test
// the name of such a dangling link would pass as free.
bool taken(const QString& path) {
    const QFileInfo entry(path);
    return entry.exists() || entry.isSymLink();
}

// The fallback covers results that carry no error, such as a success that came without data.
template <class T> QString failureText(const RepoResult<T>& result, const QString& fallback) {
    return result.error() ? result.error()->message() : fallback;
}

} // namespace

// The state of one export. The asynchronous callbacks hold it by shared pointer, so it lives until
// the last of them is gone.
struct DocumentFileSystemExportService::Run {
    EventHandler onEvent;
    int folderId = 0;
    int tenantId = 0;
    QString target;          // the chosen directory
    QString canonicalTarget; // where every directory must lie
    QList<DocumentFolder> subtree;
    // By folder id. A folder whose list could not be loaded has no entry, which later reads as an
    // empty list, so its directory is still made.
    QHash<int, QList<DocumentModel>> documents;
    // By folder id, the path made or reused. A folder missing here tells directoryOf that the
    // folders below it have no place either.
    QHash<int, QString> directories;
    int total = 0;
    int processed = 0;
    DocumentFileSystemResult result;

    void report(const DocumentFileSystemEvent& event) const {
        if (onEvent)
            onEvent(event);
    }
};

DocumentFileSystemExportService::DocumentFileSystemExportService(DocumentRepository& repository,
                                                                 QObject* parent)
    : QObject(parent), m_repository(repository) {}

QString DocumentFileSystemExportService::safeName(const QString& name) {
    // White space first, so that a tab between words is a blank, not "_".
    QString safe = SafeFileName::replaceForbidden(name.simplified());
    // A name like ".." would lead to the parent directory, and an empty one to the directory
    // itself, so both are replaced before the name becomes part of a path.
    if (safe.isEmpty() || SafeFileName::isDotsOnly(safe))
        safe = kUntitled;
    // The same test runs again on what harden() returns, so that neither an empty nor a dots-only
    // result gets out.
    safe = SafeFileName::harden(safe);
    return SafeFileName::isDotsOnly(safe) || safe.isEmpty() ? kUntitled : safe;
}

QString DocumentFileSystemExportService::documentFileName(const DocumentModel& document) {
    QString base = document.name.value_or(QString()).trimmed();
    // A missing name and one of blanks only are treated alike: document 42 becomes "Dokument_42".
    if (base.isEmpty())
        base = QStringLiteral("Dokument_") + QString::number(document.id);
    QString ext = document.ext.value_or(QString()).trimmed();
    if (ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    // The ending is compared without regard to case. "Bericht" with ".pdf" gives "Bericht.pdf",
    // while "Bericht.PDF" with "pdf" stays as it is instead of becoming "Bericht.PDF.pdf".
    if (!ext.isEmpty() && !base.toLower().endsWith(QLatin1Char('.') + ext.toLower()))
        base += QLatin1Char('.') + ext;
    return safeName(base);
}

QList<DocumentFolder> DocumentFileSystemExportService::collectSubtree(const QList<DocumentFolder>& folders,
                                                                      int folderId) {
    // One pass groups the folders by parent, so the walk below looks children up instead of
    // searching the whole list for each folder. Given 1, 2 and 3 under 1, and 4 under 2, a start
    // at 1 yields 1, 2, 3, 4.
    QHash<int, QList<DocumentFolder>> children;
    const DocumentFolder* root = nullptr;
    for (const DocumentFolder& folder : folders) {
        if (folder.parentId && *folder.parentId != 0)
            children[*folder.parentId].append(folder);
        // The pointer refers into the caller's list, which is not changed here. With duplicate ids
        // the first folder wins.
        if (folder.folderId == folderId && !root)
            root = &folder;
    }
    QList<DocumentFolder> subtree;
    if (!root)
        return subtree;
    QSet<int> visited;
    QList<DocumentFolder> queue{*root};
    // The queue grows while it is read, hence the index and the fresh size() on each round;
    // iterators would not survive the append.
    for (qsizetype i = 0; i < queue.size(); ++i) {
        // A copy, since appending the children can move the queue's storage and leave a reference
        // dangling.
        const DocumentFolder folder = queue[i];
        // If 5 lies under 6 and 6 under 5, a start at 5 queues 5, 6, 5; the second 5 stops here
        // and the walk ends.
        if (visited.contains(folder.folderId))
            continue;
        visited.insert(folder.folderId);
        subtree.append(folder);
        queue.append(children.value(folder.folderId));
    }
    return subtree;
}

// With "Plan.pdf" and "Plan (1).pdf" present the answer is "Plan (2).pdf". It holds only for the
// moment of the check, since nothing is reserved on disk; writeDocument therefore asks again
// before each try to rename.
QString DocumentFileSystemExportService::uniqueName(const QString& directory, const QString& fileName) {
    const QDir dir(directory);
    if (!taken(dir.filePath(fileName)))
        return fileName;
    const auto [base, ext] = DocumentPathHelper::splitFileName(fileName);
    for (int n = 1;; ++n) {
        const QString candidate = ext.isEmpty() ? QStringLiteral("%1 (%2)").arg(base).arg(n)
                                                : QStringLiteral("%1 (%2).%3").arg(base).arg(n).arg(ext);
        if (!taken(dir.filePath(candidate)))
            return candidate;
    }
}

void DocumentFileSystemExportService::exportFolder(int folderId, EventHandler onEvent,
                                                   const QString& targetDirectory, int tenantId,
                                                   QObject* context,
                                                   Callback<DocumentFileSystemResult> done) {
    auto run = std::make_shared<Run>();
    run->onEvent = std::move(onEvent);
    run->folderId = folderId;
    run->tenantId = tenantId;
    run->target = targetDirectory;
    // The caller's context is watched, not owned. If it is null or destroyed by the time the
    // export ends, done is not called.
    auto answer = [run, guard = QPointer<QObject>(context), done = std::move(done)] {
        if (guard)
            done(run->result);
    };
    m_repository.queryStreamDocumentFoldersByTenantAsync(
        tenantId, this, [this, run, answer](RepoResult<QList<DocumentFolder>> folders) {
            // Without the folder list there is nothing to walk, so the run ends here with a single
            // error entry and sends neither a started nor a finished event.
            if (folders.isFailure() || !folders.data()) {
                run->result.errors.append(
                    failureText(folders, QStringLiteral("Ordner konnten nicht geladen werden.")));
                answer();
                return;
            }
            run->subtree = collectSubtree(*folders.data(), run->folderId);
            if (run->subtree.isEmpty()) {
                run->result.errors.append(QStringLiteral("Export-Ordner wurde nicht gefunden."));
                answer();
                return;
            }
            loadDocuments(run, [this, run, answer] {
                run->report(DocumentFileSystemStarted{});
                writeFolders(run, [run, answer] {
                    run->report(DocumentFileSystemFinished{});
                    // Counts the whole subtree, including folders whose directory could not be
                    // made; those show up in the errors.
                    run->result.folderCount = int(run->subtree.size());
                    answer();
                });
            });
        });
}

void DocumentFileSystemExportService::loadDocuments(const std::shared_ptr<Run>& run,
                                                    std::function<void()> done) {
    runInTurn<DocumentFolder>(
        this, run->subtree,
        [this, run](const DocumentFolder& folder, std::function<void()> next) {
            m_repository.queryStreamDocumentsByDocumentFolderId(
                run->tenantId, folder.folderId, document::DOCUMENT, this,
                [run, folder, next](RepoResult<QList<DocumentModel>> documents) {
                    // A list that fails costs only this folder's documents: the error is filed
                    // under the folder's name and the total stays as it was.
                    if (documents.isFailure() || !documents.data()) {
                        run->result.errors.append(
                            folder.name + QStringLiteral(": ") +
                            failureText(documents,
                                        QStringLiteral("Dokumente konnten nicht geladen werden.")));
                    } else {
                        run->documents.insert(folder.folderId, *documents.data());
                        run->total += int(documents.data()->size());
                    }
                    // Must be reached on both branches, because the next folder starts only from
                    // here. A path that left it out would halt the export without an answer.
                    next();
                });
        },
        std::move(done));
}

// Finds a home for one folder. The exported folder goes below the target, others below their
// parent's recorded path, and the result is recorded for the folders further down. On failure
// nothing is recorded, so the whole branch below fails too, with one error entry per folder.
std::optional<QString> DocumentFileSystemExportService::directoryOf(const std::shared_ptr<Run>& run,
                                                                    const DocumentFolder& folder) {
    if (const auto known = run->directories.constFind(folder.folderId); known != run->directories.constEnd())
        return *known;
    auto failed = [&]() -> std::optional<QString> {
        run->result.errors.append(folder.name +
                                  QStringLiteral(": Verzeichnis konnte nicht erstellt werden."));
        return std::nullopt;
    };
    QString parent;
    if (folder.folderId == run->folderId) {
        // Makes missing levels of the target as well, and succeeds when the directory is already
        // there.
        if (!QDir().mkpath(run->target))
            return failed();
        parent = run->target;
        // Resolved only after mkpath, as a path that does not exist has an empty canonical form.
        // While it is empty, no existing directory is reused below.
        run->canonicalTarget = QFileInfo(run->target).canonicalFilePath();
    } else {
        // Breadth first: the parent's directory is settled already.
        const auto known = run->directories.constFind(folder.parentId.value_or(0));
        if (known == run->directories.constEnd())
            return failed();
        parent = *known;
    }
    const QString name = safeName(folder.name);
    const auto [base, ext] = DocumentPathHelper::splitFileName(name);
    // Round 0 tries the plain name, later rounds add a number. If a file called "Fotos" is in the
    // way, the folder becomes "Fotos (1)".
    for (int n = 0;; ++n) {
        const QString candidate =
            QDir(parent).filePath(n == 0          ? name
                                  : ext.isEmpty() ? QStringLiteral("%1 (%2)").arg(base).arg(n)
                                                  : QStringLiteral("%1 (%2).%3").arg(base).arg(n).arg(ext));
        const QFileInfo entry(candidate);
        if (!entry.exists() && !entry.isSymLink()) {
            if (!QDir().mkdir(candidate))
                return failed();
            run->directories.insert(folder.folderId, candidate);
            return candidate;
        }
        // Reused only when it is a real directory inside the chosen one;
        // a link or a file there keeps its name and the folder takes the
        // next number.
        const QString canonical = entry.canonicalFilePath();
        // The slash at the end matters: with the target "/data/out", a bare prefix test would also
        // accept "/data/out2/A". Siblings whose names come out alike share one directory through
        // this reuse, and uniqueName keeps their files apart.
        if (entry.isDir() && !entry.isSymLink() && !run->canonicalTarget.isEmpty() &&
            canonical.startsWith(run->canonicalTarget + QLatin1Char('/'))) {
            run->directories.insert(folder.folderId, candidate);
            return candidate;
        }
    }
}

void DocumentFileSystemExportService::writeFolders(const std::shared_ptr<Run>& run,
                                                   std::function<void()> done) {
    runInTurn<DocumentFolder>(
        this, run->subtree,
        [this, run](const DocumentFolder& folder, std::function<void()> next) {
            const QList<DocumentModel> documents = run->documents.value(folder.folderId);
            const std::optional<QString> directory = directoryOf(run, folder);
            if (!directory) {
                // Its documents have nowhere to go; they still count as handled.
                run->processed += int(documents.size());
                run->report(DocumentFileSystemProgress{run->processed, run->total, folder.name});
                next();
                return;
            }
            run->report(DocumentFileSystemFolderProcessed{});
            run->report(DocumentFileSystemProgress{run->processed, run->total, folder.name});
            // The outer next is handed on as the end of the inner sequence, so the following
            // folder waits until this one's last document is done.
            runInTurn<DocumentModel>(
                this, documents,
                [this, run, directory = *directory](const DocumentModel& document,
                                                    std::function<void()> nextDocument) {
                    writeDocument(run, document, directory, [run, document, nextDocument](bool written) {
                        // Failed documents raise processed as well, so progress still reaches the
                        // total; fileCount takes only those written.
                        ++run->processed;
                        run->report(DocumentFileSystemProgress{run->processed, run->total,
                                                               documentFileName(document)});
                        if (written)
                            ++run->result.fileCount;
                        nextDocument();
                    });
                },
                std::move(next));
        },
        std::move(done));
}

// Downloads one document to a staging file, then renames it to a free name. Each way out calls
// done once, with true only after the rename.
void DocumentFileSystemExportService::writeDocument(const std::shared_ptr<Run>& run,
                                                    const DocumentModel& document, const QString& directory,
                                                    Callback<bool> done) {
    const QString fileName = documentFileName(document);
    // The bytes land in a hidden file of the same directory and take their
    // name only once complete: a failed download leaves nothing behind.
    const QString staging = QDir(directory).filePath(
        QStringLiteral(".export-%1.part").arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
    m_repository.downloadFileTo(
        run->tenantId, document.id, staging, this,
        [run, directory, fileName, staging, done](RepoResult<QString> downloaded) {
            // The staging file goes first, whichever step failed; removing one that was never
            // created merely returns false.
            auto fail = [&](const QString& error) {
                QFile::remove(staging);
                run->result.errors.append(fileName + QStringLiteral(": ") + error);
                run->report(DocumentFileSystemFileFailed{});
                done(false);
            };
            if (downloaded.isFailure() || !downloaded.data()) {
                fail(failureText(downloaded, QStringLiteral("Download fehlgeschlagen.")));
                return;
            }
            // rename() never replaces an existing entry; one that appears
            // in between only moves the file to the next free number.
            for (int attempt = 0; attempt < 100; ++attempt) {
                // Asked anew on each try, because a failed rename can mean that the name was taken
                // since the last check.
                const QString name = uniqueName(directory, fileName);
                if (QFile::rename(staging, QDir(directory).filePath(name))) {
                    run->report(DocumentFileSystemFileProcessed{});
                    done(true);
                    return;
                }
                // With the staging file gone no later try could succeed, so the loop ends early
                // and the document is reported as failed, just as after 100 vain tries.
                if (!QFileInfo::exists(staging))
                    break;
            }
            fail(QStringLiteral("Datei konnte nicht geschrieben werden."));
        });
}

} // namespace orv
