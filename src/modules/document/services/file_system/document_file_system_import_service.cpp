/*
 * Uploads dropped files and directories into a server folder and gathers counts and errors on the
 * way. importDrop handles the loose files first, then each directory: folderStep creates the
 * server folder and walkInto goes through its contents, calling fileStep for files and folderStep
 * again for directories. A folder must be created before anything in it, since its new id is the
 * parent of what follows. The steps share one Run, and each has to call its done callback exactly
 * once, because the next step starts only from there.
 */
#include "modules/document/services/file_system/document_file_system_import_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/l10n/app_localizations.h"
#include "modules/document/data/document_repository.h"
#include "modules/document/services/file_system/sequential_steps.h"
#include "modules/document/services/helpers/document_path_helper.h"
#include "modules/document/services/helpers/file_name_validator_helper.h"

namespace orv {

namespace {

// Tries a real open instead of reading permission flags, so a file that another program has locked
// is noticed too. The file closes again when the object goes out of scope.
bool opensForReading(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly);
}

// The error entry of a dropped name the server or Windows would refuse.
std::optional<QString> refusedName(const QString& name) {
    const FileNameValidationResult valid = FileNameValidatorHelper::validate(name);
    if (valid.isValid())
        return std::nullopt;
    // Error entries are German whatever the user's language.
    static const AppLocalizationsDe german;
    return name + QStringLiteral(": ") + fileNameValidationErrorText(*valid.error(), german);
}

} // namespace

// The state of one import, held by the callbacks through a shared pointer. The total is set once
// from the drop, while processed grows during the walk, so the two can differ when files come or
// go in between.
struct DocumentFileSystemImportService::Run {
    EventHandler onEvent;
    int tenantId = 0;
    int userId = 0;
    int total = 0;
    int processed = 0;
    DocumentFileSystemResult result;

    void report(const DocumentFileSystemEvent& event) const {
        if (onEvent)
            onEvent(event);
    }
    void progress(const QString& name) const { report(DocumentFileSystemProgress{processed, total, name}); }
    // Every file the walk reaches counts, whatever became of it.
    void fileHandled(const QString& name, bool imported) {
        ++processed;
        progress(name);
        if (imported)
            ++result.fileCount;
    }
};

DocumentFileSystemImportService::DocumentFileSystemImportService(DocumentRepository& repository,
                                                                 DocumentFileSystemImportSettings settings,
                                                                 QObject* parent)
    : QObject(parent), m_repository(repository), m_settings(std::move(settings)) {
    // A default check stands in when the settings bring none, so fileStep can call readable
    // without testing it.
    if (!m_settings.readable)
        m_settings.readable = &opensForReading;
}

void DocumentFileSystemImportService::importDrop(const DocumentFileSystemDropData& drop, EventHandler onEvent,
                                                 int targetFolderId, int tenantId, int userId,
                                                 QObject* context, Callback<DocumentFileSystemResult> done) {
    auto run = std::make_shared<Run>();
    run->onEvent = std::move(onEvent);
    run->tenantId = tenantId;
    run->userId = userId;
    run->total = drop.analyze().fileCount;
    run->report(DocumentFileSystemStarted{});
    // The finished event goes to the handler in any case; the result is delivered only while the
    // caller's context still exists.
    auto answer = [run, guard = QPointer<QObject>(context), done = std::move(done)] {
        run->report(DocumentFileSystemFinished{});
        if (guard)
            done(run->result);
    };
    // Defined ahead of the files because it is their end callback. It holds its own copy of the
    // drop, as it may run after importDrop has returned.
    auto directories = [this, run, drop, targetFolderId, answer] {
        runInTurn<QString>(
            this, drop.directories(),
            [this, run, targetFolderId](const QString& path, std::function<void()> next) {
                folderStep(run, path, targetFolderId, std::move(next));
            },
            answer);
    };
    runInTurn<QString>(
        this, drop.files(),
        [this, run, targetFolderId](const QString& path, std::function<void()> next) {
            fileStep(run, path, targetFolderId, [run, path, next](bool imported) {
                run->fileHandled(QFileInfo(path).fileName(), imported);
                next();
            });
        },
        directories);
}

// Ends in one of three ways: passed over without an entry, failed with an error entry and event,
// or uploaded. The local checks come before the request, so a bad name or unreadable file is never
// sent.
void DocumentFileSystemImportService::fileStep(const std::shared_ptr<Run>& run, const QString& path,
                                               int folderId, Callback<bool> done) {
    const QFileInfo entry(path);
    const QString name = entry.fileName();
    auto fail = [run, done](const QString& error) {
        run->result.errors.append(error);
        run->report(DocumentFileSystemFileFailed{});
        done(false);
    };
    // Gone since the drop, or desktop litter: passed over without a word.
    if (!entry.isFile() || entry.isSymLink() || DocumentPathHelper::shouldSkipSystemFile(name)) {
        // No error entry, but the caller still counts the file as handled, so progress moves on.
        done(false);
        return;
    }
    if (const auto refused = refusedName(name)) {
        fail(*refused);
        return;
    }
    if (!m_settings.readable(path)) {
        fail(name + QStringLiteral(": Datei konnte nicht gelesen werden."));
        return;
    }
    // Name and extension travel separately: "Plan.pdf" is sent as "Plan" and "pdf".
    const auto [base, ext] = DocumentPathHelper::splitFileName(name.trimmed());
    DocumentRepository::UploadRequest request;
    request.folderId = folderId;
    request.fileName = base;
    request.ext = ext;
    m_repository.uploadFileFromPath(
        run->tenantId, path, request, this, [run, name, fail, done](RepoResult<DocumentModel> result) {
            // A success that brings no document counts as a failure and gets the fallback text.
            if (result.isSuccess() && result.data()) {
                run->report(DocumentFileSystemFileProcessed{});
                done(true);
                return;
            }
            fail(name + QStringLiteral(": ") +
                 (result.error() ? result.error()->message() : QStringLiteral("Upload fehlgeschlagen")));
        });
}

void DocumentFileSystemImportService::folderStep(const std::shared_ptr<Run>& run, const QString& path,
                                                 int parentId, std::function<void()> done) {
    const QFileInfo entry(path);
    // Links are not followed, since one that points to a directory above would send the walk round
    // in circles. The entry is the full path here, not just the name.
    if (!entry.isDir() || entry.isSymLink()) {
        run->result.errors.append(path);
        done();
        return;
    }
    const QString name = entry.fileName();
    if (const auto refused = refusedName(name)) {
        // Not sent; what it holds has no folder to go to.
        run->result.errors.append(*refused);
        done();
        return;
    }
    DocumentFolder folder;
    folder.name = name.trimmed();
    folder.tenantId = run->tenantId;
    folder.parentId = parentId;
    folder.right = 2;
    folder.createdUserId = run->userId;
    m_repository.addFolder(run->tenantId, folder, this,
                           [this, run, path, name, done](RepoResult<DocumentFolder> created) {
                               if (!created.isSuccess() || !created.data()) {
                                   // Without the new folder's id its contents have no parent, so
                                   // nothing below is walked and those files do not enter
                                   // processed.
                                   run->result.errors.append(name);
                                   done();
                                   return;
                               }
                               ++run->result.folderCount;
                               // Keeps the folder as the server returned it, with its id, not the
                               // one filled in above.
                               run->result.createdFolders.append(*created.data());
                               run->report(DocumentFileSystemFolderProcessed{});
                               run->progress(name);
                               // done is passed down, so this folder counts as finished only when
                               // everything below it is.
                               walkInto(run, path, created.data()->folderId, done);
                           });
}

void DocumentFileSystemImportService::walkInto(const std::shared_ptr<Run>& run, const QString& path,
                                               int folderId, std::function<void()> done) {
    const QFileInfo directory(path);
    // On Unix, listing a directory takes the read permission and reaching its entries the execute
    // permission. The server folder exists by now and stays, empty.
    if (!directory.isReadable() || !directory.isExecutable()) {
        run->result.errors.append(directory.fileName() +
                                  QStringLiteral(": Ordner konnte nicht gelesen werden."));
        done();
        return;
    }
    // In the order the file system gives them; links are passed over.
    QList<QFileInfo> entries;
    // Hidden entries are asked for because the default filter leaves them out. The System flag
    // also brings in sockets and devices, which the isFile and isDir test removes again.
    for (const QFileInfo& entry : QDir(path).entryInfoList(
             QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::NoSort))
        if (!entry.isSymLink() && (entry.isFile() || entry.isDir()))
            entries.append(entry);
    runInTurn<QFileInfo>(
        this, entries,
        [this, run, folderId](const QFileInfo& entry, std::function<void()> next) {
            if (entry.isDir()) {
                // Recursion goes depth first: the next entry waits until this directory is
                // imported down to its last level.
                folderStep(run, entry.filePath(), folderId, std::move(next));
                return;
            }
            fileStep(run, entry.filePath(), folderId, [run, name = entry.fileName(), next](bool imported) {
                run->fileHandled(name, imported);
                next();
            });
        },
        std::move(done));
}

// Supplies default-made settings; where readable is empty in them, the service's constructor fills
// it in.
const Provider<DocumentFileSystemImportSettings> documentFileSystemImportSettingsProvider{
    QStringLiteral("documentFileSystemImportSettingsProvider"),
    [](AppScope&) { return std::make_unique<DocumentFileSystemImportSettings>(); }};

} // namespace orv
