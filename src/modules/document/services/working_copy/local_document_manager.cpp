/*
 * Resolves a document record to its folder and file in the signed-in user's store, reads and
 * writes the sync record there, and hashes files. Path requests run one chain: user id, base
 * directory, then ensureFolder, which creates the folder and proves its place; a failure along the
 * way is passed up as it is. So even the calls that only look create a missing document folder.
 * The provider at the end ties the store to the session.
 */
#include "modules/document/services/working_copy/local_document_manager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "core/config/app_environment.h"
#include "core/scope/app_scope.h"
#include "core/session/session_manager.h"
#include "core/utils/sha256.h"
#include "modules/document/services/helpers/document_path_helper.h"
#include "modules/document/services/working_copy/file_job.h"
#include "modules/document/services/working_copy/local_document_folder.h"

// The store's own folders, its sync records and hashing; the steps that
// change files live beside this file: staging (stage and place), recovery,
// rename, removal (clean up and discard), and scan.

namespace orv {

// Operations take turns only when they go through the same manager, since each one makes its own
// set of locks.
LocalDocumentManager::LocalDocumentManager(LocalDocumentStoreConfig config)
    : m_config(std::move(config)), m_locks(std::make_shared<WorkingCopyFolderLocks>()) {}

Result<QString> LocalDocumentManager::baseDirectory() const {
    // Asked anew on each call, so after a change of user the next call works in the other user's
    // folder. An unset function counts as nobody signed in.
    const std::optional<int> user = m_config.userId ? m_config.userId() : std::nullopt;
    if (!user || *user <= 0)
        return Result<QString>::fail(
            QStringLiteral("Kein angemeldeter Benutzer: Arbeitskopien nicht verfügbar."));
    Result<QString> root = DocumentPathHelper::getLocalDocumentsDirectory(m_config.applicationSupportRoot);
    if (!root)
        return root;
    // User 7 on the test server gets test/user_7 below the root, apart from prod/user_7.
    const QString base =
        QDir(root.value())
            .filePath((m_config.testServer ? QStringLiteral("test") : QStringLiteral("prod")) +
                      QStringLiteral("/user_%1").arg(*user));
    if (!QDir().mkpath(base))
        return Result<QString>::fail(QStringLiteral("Ordner %1 konnte nicht angelegt werden.").arg(base));
    return Result<QString>::ok(base);
}

namespace working_copy {

// Gathers all that a worker needs from the manager as values. The shared pointer keeps the locks
// alive as long as the Place exists.
Result<Place> placeOf(const LocalDocumentManager& manager, const DocumentModel& document) {
    Result<QString> base = manager.baseDirectory();
    if (!base)
        return Result<Place>::fail(base.failure());
    return Result<Place>::ok(Place{base.value(), document.documentTenantId, document.id,
                                   DocumentPathHelper::buildFileName(document.name, document.ext),
                                   manager.stepHook(), manager.folderLocks()});
}

} // namespace working_copy

Result<QString> LocalDocumentManager::documentDirectory(const DocumentModel& document) const {
    Result<QString> base = baseDirectory();
    if (!base)
        return base;
    return working_copy::ensureFolder(base.value(), document.documentTenantId, document.id);
}

Result<QString> LocalDocumentManager::getDocumentFile(const DocumentModel& document) const {
    Result<QString> folder = documentDirectory(document);
    if (!folder)
        return folder;
    return Result<QString>::ok(
        QDir(folder.value()).filePath(DocumentPathHelper::buildFileName(document.name, document.ext)));
}

Result<std::optional<QString>> LocalDocumentManager::getIfExists(const DocumentModel& document) const {
    using R = Result<std::optional<QString>>;
    Result<QString> folder = documentDirectory(document);
    if (!folder)
        return R::fail(folder.failure());
    // With report.docx as the built name, a lone old.DOCX is found as the copy, while a lone
    // old.pdf is not.
    return R::ok(working_copy::workingCopyIn(folder.value(),
                                             DocumentPathHelper::buildFileName(document.name, document.ext)));
}

Result<std::optional<QString>>
LocalDocumentManager::getDocumentDirectory(const DocumentModel& document) const {
    using R = Result<std::optional<QString>>;
    Result<QString> folder = documentDirectory(document);
    if (!folder)
        return R::fail(folder.failure());
    // The folder exists by now in any case, so its content decides; metadata.json, hidden files
    // and names starting with "~$" do not count.
    if (working_copy::contentFiles(folder.value()).isEmpty())
        return R::ok(std::nullopt);
    return R::ok(folder.value());
}

Result<std::optional<LocalDocumentMetadata>>
LocalDocumentManager::readMetadata(const DocumentModel& document) const {
    Result<QString> folder = documentDirectory(document);
    if (!folder)
        return Result<std::optional<LocalDocumentMetadata>>::fail(folder.failure());
    return working_copy::readMetadataIn(folder.value());
}

Status LocalDocumentManager::saveMetadata(const DocumentModel& document,
                                          const LocalDocumentMetadata& metadata) const {
    Result<QString> folder = documentDirectory(document);
    if (!folder)
        return Status::fail(folder.failure());
    // Waits for an operation under way in this folder and holds the lock until the record is
    // written. The mutex is not recursive, so the caller must not hold this folder's lock already.
    const working_copy::FolderLock lock(m_locks, folder.value(), true);
    return working_copy::writeMetadataIn(folder.value(), metadata, m_config.stepHook);
}

Result<QString> LocalDocumentManager::hashFile(const QString& path, FileHashMemo* memo) {
    const QFileInfo info(path);
    // Size and time are taken before the content is read. A write during the reading that changes
    // either leaves a memo entry that no longer matches, and the next call reads the file again.
    const qint64 size = info.size();
    const qint64 modified = info.lastModified().toMSecsSinceEpoch();
    if (memo) {
        const auto found = memo->entries.constFind(path);
        if (found != memo->entries.constEnd() && found->size == size && found->modifiedMs == modified)
            return Result<QString>::ok(found->hash);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result<QString>::fail(QStringLiteral("%1: %2").arg(path, file.errorString()));
    Sha256 hash;
    // One buffer for the whole file: a fresh allocation per chunk costs
    // more than the digest on large files.
    QByteArray buffer(working_copy::chunkSize, Qt::Uninitialized);
    qint64 read = 0;
    // Only the bytes just read are hashed, since the rest of the buffer is uninitialised or left
    // from the block before. A file of 2.5 MiB typically takes two full blocks and a half one; an
    // empty file skips the loop and gets the SHA-256 of no bytes.
    while ((read = file.read(buffer.data(), working_copy::chunkSize)) > 0)
        hash.addData(QByteArrayView(buffer.constData(), read));
    // A read gives 0 at the end and -1 on an error, so a reading that broke off returns no hash
    // and leaves no memo entry.
    if (read < 0 || file.error() != QFileDevice::NoError)
        return Result<QString>::fail(QStringLiteral("%1: %2").arg(path, file.errorString()));
    const QString hex = hash.hexResult();
    if (memo)
        memo->entries.insert(path, {size, modified, hex});
    return Result<QString>::ok(hex);
}

void LocalDocumentManager::fileHash(const QString& path, QObject* context,
                                    Callback<Result<QString>> done) const {
    // The job owns a copy of the path and calls a static function, so it does not need this
    // manager to live on. No memo is passed, so the whole file is read.
    runFileJob<Result<QString>>(
        context, [path] { return hashFile(path); }, std::move(done));
}

const Provider<LocalDocumentManager> localDocumentManagerProvider{
    QStringLiteral("localDocumentManagerProvider"), [](AppScope& scope) {
        const SessionManager& session = scope.read(sessionManagerProvider);
        LocalDocumentStoreConfig config;
        config.applicationSupportRoot = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        config.testServer = AppEnv::isTestServer();
        // Holds a reference to the session and asks its state at each call, so a sign-out takes
        // effect without a new manager; the session must outlive the store. A state without a
        // value and an id of 0 or less both count as nobody.
        config.userId = [&session]() -> std::optional<int> {
            const std::optional<SessionModel> model = session.state().valueOrNull();
            if (!model || model->userId <= 0)
                return std::nullopt;
            return model->userId;
        };
        return std::make_unique<LocalDocumentManager>(std::move(config));
    }};

} // namespace orv
