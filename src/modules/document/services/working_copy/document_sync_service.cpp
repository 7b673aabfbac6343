/*
 * Decides which working copy opens, checks the server before a save and sends edited copies up.
 * The work runs as chains of callbacks: opening asks the server for the current record, lists the
 * local files against it and answers with one of them, or goes on to a download that passes
 * through a scratch file into the store. An upload runs the other way: the file is copied and
 * hashed in a file job, the copy goes up, and the sync record is written from what was sent. The
 * callbacks capture this, so the service must outlive the transfers it has started.
 */
#include "modules/document/services/working_copy/document_sync_service.h"

#include <algorithm>
#include <memory>
#include <utility>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUuid>

#include "core/utils/sha256.h"
#include "modules/document/data/document_repository.h"
#include "modules/document/services/helpers/document_path_helper.h"
#include "modules/document/services/working_copy/file_job.h"
#include "modules/document/services/working_copy/file_signature.h"
#include "modules/document/services/working_copy/local_document_manager.h"

namespace orv {

namespace {

const QString checkFailedText = QStringLiteral("Dokument konnte vor dem Speichern nicht geprüft werden.");

// A fresh, empty file in the scratch folder for one transfer; the caller
// removes it.
Result<QString> scratchFile(const QString& directory, const QString& prefix) {
    // mkpath also succeeds when the folder already exists, so each transfer can simply ask for it.
    if (!QDir().mkpath(directory))
        return Result<QString>::fail(
            QStringLiteral("Ordner %1 konnte nicht angelegt werden.").arg(directory));
    QTemporaryFile file(QDir(directory).filePath(prefix + QStringLiteral("-XXXXXX")));
    // The file has to outlive this object, whose destructor would otherwise delete it.
    file.setAutoRemove(false);
    if (!file.open())
        return Result<QString>::fail(QStringLiteral("%1: %2").arg(directory, file.errorString()));
    // The unique name exists only now: open() has replaced the X's of the template.
    return Result<QString>::ok(file.fileName());
}

// A fresh name in the scratch folder for one download, with no file there
// yet: the finished download then takes the name without replacing a file,
// which some file systems answer by writing the new file out at once. The
// caller removes the file.
Result<QString> scratchName(const QString& directory, const QString& prefix) {
    if (!QDir().mkpath(directory))
        return Result<QString>::fail(
            QStringLiteral("Ordner %1 konnte nicht angelegt werden.").arg(directory));
    // With no file created to reserve the name, the UUID alone keeps parallel downloads apart.
    return Result<QString>::ok(QDir(directory).filePath(prefix + QLatin1Char('-') +
                                                        QUuid::createUuid().toString(QUuid::WithoutBraces)));
}

// The content as it was sent: a copy, its hash, and the file's time taken
// before copying (a later edit then always reads as newer).
struct Snapshot {
    QString path;
    // The name of the file taken.
    QString name;
    // Hex SHA-256 over the same bytes that went into the copy.
    QString hash;
    // Empty when the file system gave no valid time for the source.
    std::optional<AppInstant> modified;
};

Result<Snapshot> takeSnapshot(const QString& source, const QString& target) {
    using R = Result<Snapshot>;
    Snapshot snapshot;
    snapshot.path = target;
    snapshot.name = QFileInfo(source).fileName();
    const QDateTime modified = QFileInfo(source).lastModified();
    if (modified.isValid())
        snapshot.modified = AppInstant::fromDateTime(modified);
    QFile in(source);
    QFile out(target);
    if (!in.open(QIODevice::ReadOnly))
        return R::fail(QStringLiteral("%1: %2").arg(source, in.errorString()));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return R::fail(QStringLiteral("%1: %2").arg(target, out.errorString()));
    Sha256 hash;
    // 1 << 20 is 1,048,576 bytes, so memory use stays the same however large the document is. A
    // file of 2.5 MiB typically takes three reads, and a fourth that returns 0 ends the loop.
    constexpr qint64 chunk = 1 << 20;
    QByteArray buffer(chunk, Qt::Uninitialized);
    qint64 read = 0;
    while ((read = in.read(buffer.data(), chunk)) > 0) {
        // Hashes the chunk in memory instead of reading the file a second time, so hash and copy
        // describe the same bytes even if the source changes during the loop.
        hash.addData(QByteArrayView(buffer.constData(), read));
        if (out.write(buffer.constData(), read) != read)
            return R::fail(QStringLiteral("%1: %2").arg(target, out.errorString()));
    }
    // The loop stops both at the end of the file (0) and on an error (-1). Only this test tells
    // them apart; without it a copy cut short by a read error would go up as the whole document.
    if (read < 0 || in.error() != QFileDevice::NoError)
        return R::fail(QStringLiteral("%1: %2").arg(source, in.errorString()));
    // Writes are buffered, so a full disk may show only here. The copy must be complete before the
    // upload opens it by its path.
    if (!out.flush())
        return R::fail(QStringLiteral("%1: %2").arg(target, out.errorString()));
    snapshot.hash = hash.hexResult();
    return R::ok(std::move(snapshot));
}

} // namespace

// Takes the ending from the built file name and not from the ext field, so that fileExt splits the
// record's name and a file's name by the same rule and the two can be compared.
QString DocumentSyncService::documentExt(const DocumentModel& document) {
    // The ending of the copy's own name.
    return fileExt(DocumentPathHelper::buildFileName(document.name, document.ext));
}

QString DocumentSyncService::fileExt(const QString& file) {
    return DocumentPathHelper::splitFileName(QFileInfo(file).fileName()).second;
}

bool DocumentSyncService::hasDocumentType(const DocumentModel& document, const QString& file) {
    // For a record whose built name ends in .pdf, Plan.PDF passes and Plan.docx does not.
    return fileExt(file).compare(documentExt(document), Qt::CaseInsensitive) == 0;
}

// Manager and repository are held by reference, not owned: both must outlive the service.
DocumentSyncService::DocumentSyncService(const LocalDocumentManager& manager, DocumentRepository& repository,
                                         QString scratchDirectory)
    : m_manager(manager), m_repository(repository), m_scratchDirectory(std::move(scratchDirectory)) {}

void DocumentSyncService::open(const DocumentModel& document, QObject* context,
                               Callback<std::optional<DocumentSyncOpenResult>> done) {
    using Answer = std::optional<DocumentSyncOpenResult>;
    // The record is fetched first because the local files are judged against the server's current
    // change time, which the document passed in may no longer carry.
    m_repository.queryDocumentById(
        document.documentTenantId, document.id, context,
        [this, context, done](RepoResult<DocumentModel> queried) {
            if (queried.isFailure() || !queried.data()) {
                done(std::nullopt);
                return;
            }
            const DocumentModel server = *queried.data();
            m_manager.getLocalFiles(
                server, documentChangeTime(server), context,
                [this, context, server, done](Result<QList<DocumentSyncItem>> listed) {
                    if (!listed) {
                        done(std::nullopt);
                        return;
                    }
                    const QList<DocumentSyncItem>& files = listed.value();
                    // A conflict is a change on both sides, so it is asked for in both tests: a
                    // single file in conflict sets edited as well as serverNewer.
                    const auto any = [&files](DocumentSyncState a, DocumentSyncState b) {
                        return std::any_of(files.cbegin(), files.cend(), [a, b](const DocumentSyncItem& f) {
                            return f.state == a || f.state == b;
                        });
                    };
                    const bool edited = any(DocumentSyncState::localNewer, DocumentSyncState::conflict);
                    const bool serverNewer = any(DocumentSyncState::serverNewer, DocumentSyncState::conflict);
                    // Downloads when there is nothing to open, or when the server moved on and no
                    // file holds an edit. One synced and one serverNewer file lead to a download;
                    // localNewer beside serverNewer does not, as edited is then true.
                    if (files.isEmpty() || (!edited && serverNewer)) {
                        download(server, context, done);
                        return;
                    }
                    // With an edit beside other files no path is picked: the empty one tells the
                    // caller to look at the list. hasConflict is false here even if a file is in
                    // conflict, so the state has to be read from each item.
                    if (edited && files.size() > 1) {
                        done(Answer(DocumentSyncOpenResult{server, QString(), false, files}));
                        return;
                    }
                    // Exactly one file is left here: an empty list went to the download and
                    // several files to the user's choice.
                    if (edited) {
                        // An edited copy opens as it is, whatever its name:
                        // uploads send the server's name anyway.
                        const DocumentSyncItem& copy = files.first();
                        done(Answer(DocumentSyncOpenResult{server, copy.file,
                                                           copy.state == DocumentSyncState::conflict}));
                        return;
                    }
                    // From here on each listed file is synced, since edits and server changes have
                    // returned above. What remains open is whether the copy bears the name the
                    // record gives it now.
                    const Result<QString> named = m_manager.getDocumentFile(server);
                    const bool hasNamed = named && std::any_of(files.cbegin(), files.cend(),
                                                               [&named](const DocumentSyncItem& f) {
                                                                   return f.file == named.value();
                                                               });
                    if (hasNamed) {
                        done(Answer(DocumentSyncOpenResult{server, named.value(), false}));
                        return;
                    }
                    if (!named || files.size() > 1) {
                        // Synchronised content under other names only: the
                        // download clears it and comes down under the name.
                        download(server, context, done);
                        return;
                    }
                    // An unchanged copy under an earlier name takes the
                    // current one before it opens.
                    const QString file = files.first().file;
                    // A failed rename does not stop the opening: the content is the synchronised
                    // one under either name, so the result falls back to the path the file had.
                    m_manager.foldLocalCopy(
                        server, file, context, [server, file, named, done](Status folded) {
                            done(
                                Answer(DocumentSyncOpenResult{server, folded ? named.value() : file, false}));
                        });
                });
        });
}

// The server's bytes first land under a scratch name and are then handed to the manager, whose
// returned path is the one to open. Once the transfer has begun, each way out removes the scratch
// name.
void DocumentSyncService::download(const DocumentModel& server, QObject* context,
                                   Callback<std::optional<DocumentSyncOpenResult>> done) {
    using Answer = std::optional<DocumentSyncOpenResult>;
    const Result<QString> scratch = scratchName(m_scratchDirectory, QStringLiteral("download"));
    if (!scratch) {
        // No transfer has begun yet, so the failure goes through postToUi instead of calling done
        // from inside this call.
        postToUi(context, [done] { done(std::nullopt); });
        return;
    }
    const QString target = scratch.value();
    using Downloaded = RepoResult<DocumentRepository::DownloadedFile>;
    m_repository.downloadHashedFileTo(
        server.documentTenantId, server.id, target, context,
        [this, context, server, target, done](Downloaded downloaded) {
            if (downloaded.isFailure() || !downloaded.data()) {
                // A transfer that broke off may have left part of the file behind.
                QFile::remove(target);
                done(std::nullopt);
                return;
            }
            // The hash vouches for the file as it is now: the store moves it
            // in unless it changed since.
            LocalDocumentManager::Download source{target, downloaded.data()->sha256,
                                                  FileSignature::of(target)};
            // An empty string is no digest. The store gets an absent hash instead of a value that
            // no file could match.
            if (source.sha256->isEmpty())
                source.sha256.reset();
            // The store refuses when the copy changed meanwhile: the edit
            // stays, and nothing opens.
            m_manager.saveDocumentFromFile(
                server, source, documentChangeTime(server), context,
                [server, target, done](Result<QString> saved) {
                    // Runs whether or not the store took the file. If it was moved in, nothing is
                    // left under this name and the call has no effect.
                    QFile::remove(target);
                    if (!saved)
                        done(std::nullopt);
                    else
                        done(Answer(DocumentSyncOpenResult{server, saved.value(), false}));
                });
        });
}

// Compares the server's present change time with the one in the sync record and reports what it
// finds. It writes nothing and leaves the decision to the caller.
void DocumentSyncService::checkBeforeSave(int currentUserId, const DocumentModel& document, QObject* context,
                                          Callback<RepoResult<DocumentSaveCheck>> done) {
    using R = RepoResult<DocumentSaveCheck>;
    m_repository.queryDocumentById(document.documentTenantId, document.id, context,
                                   [this, currentUserId, done](RepoResult<DocumentModel> queried) {
                                       if (queried.isFailure() || !queried.data()) {
                                           done(R::failureMessage(checkFailedText));
                                           return;
                                       }
                                       const DocumentModel& server = *queried.data();
                                       const Result<std::optional<LocalDocumentMetadata>> metadata =
                                           m_manager.readMetadata(server);
                                       // Only a failed read ends the check. A record that is
                                       // simply absent goes on with recorded empty, and the server
                                       // then does not count as unchanged.
                                       if (!metadata) {
                                           done(R::failureMessage(metadata.errorMessage()));
                                           return;
                                       }
                                       const std::optional<AppInstant> changed = documentChangeTime(server);
                                       std::optional<AppInstant> recorded;
                                       if (metadata.value())
                                           recorded = metadata.value()->serverChangedAtUtc;
                                       // A document without a changedUserId counts its creator as
                                       // the last editor; with neither id, lastEditorIsCurrentUser
                                       // is false.
                                       const std::optional<int> lastEditor =
                                           server.changedUserId ? server.changedUserId : server.createdUserId;
                                       DocumentSaveCheck check;
                                       check.serverDocument = server;
                                       // Two empty optionals compare equal, so has_value() is
                                       // needed: without it, a server record with no change time
                                       // and a copy with no recorded one would pass as unchanged.
                                       check.serverUnchanged = changed.has_value() && changed == recorded;
                                       check.lastEditorIsCurrentUser =
                                           lastEditor && *lastEditor == currentUserId;
                                       done(R::success(std::move(check)));
                                   });
}

void DocumentSyncService::upload(const DocumentModel& serverDocument, const QString& file,
                                 const std::optional<QString>& uploadType, QObject* context,
                                 Callback<RepoResult<DocumentModel>> done, bool keepEarlierName) {
    DocumentRepository::UploadRequest request;
    request.fileName = serverDocument.name.value_or(QStringLiteral("no_name"));
    // The ending falls back to the record's type and then to an empty string: a record without ext
    // but with type pdf is sent with pdf.
    request.ext = serverDocument.ext.value_or(serverDocument.type.value_or(QString()));
    request.type = uploadType;
    send(serverDocument, file, std::move(request), keepEarlierName, context, std::move(done));
}

void DocumentSyncService::uploadAs(const DocumentModel& serverDocument, const QString& file,
                                   DocumentRepository::UploadRequest request, QObject* context,
                                   Callback<RepoResult<DocumentModel>> done) {
    // With false, send() skips the step that copies the name and signature from before a rename
    // into the new sync record.
    send(serverDocument, file, std::move(request), false, context, std::move(done));
}

void DocumentSyncService::send(const DocumentModel& serverDocument, const QString& file,
                               DocumentRepository::UploadRequest request, bool keepPreviousName,
                               QObject* context, Callback<RepoResult<DocumentModel>> done) {
    using R = RepoResult<DocumentModel>;
    // Set here for both entry points, after the caller has filled the request, so values it put in
    // these two fields are replaced.
    request.folderId = serverDocument.folderId;
    request.existingDocumentId = serverDocument.id;
    // Tested before a scratch file or a job exists, so a refusal leaves nothing to clean up.
    if (!hasDocumentType(serverDocument, file)) {
        // Its bytes would corrupt the record; the callers say so on screen.
        const QString failure = QStringLiteral("%1 hat nicht die Endung des Dokuments (%2).")
                                    .arg(QFileInfo(file).fileName(), documentExt(serverDocument));
        postToUi(context, [done, failure] { done(R::failureMessage(failure)); });
        return;
    }
    const Result<QString> scratch = scratchFile(m_scratchDirectory, QStringLiteral("upload"));
    if (!scratch) {
        const QString failure = scratch.errorMessage();
        postToUi(context, [done, failure] { done(R::failureMessage(failure)); });
        return;
    }
    const QString target = scratch.value();
    // The job captures just the two paths by value and calls a free function, so it shares no
    // state with the service while it runs.
    runFileJob<Result<Snapshot>>(
        context, [file, target] { return takeSnapshot(file, target); },
        [this, serverDocument, request, keepPreviousName, context, target, done](Result<Snapshot> snapshot) {
            if (!snapshot) {
                // The snapshot can fail halfway, with part of the copy already written.
                QFile::remove(target);
                done(R::failureMessage(snapshot.errorMessage()));
                return;
            }
            const Snapshot sent = snapshot.value();
            m_repository.uploadFileFromPath(
                serverDocument.documentTenantId, sent.path, request, context,
                [this, serverDocument, sent, keepPreviousName, done](RepoResult<DocumentModel> uploaded) {
                    // The copy can go at once, whatever the answer: its name, hash and time travel
                    // on in sent.
                    QFile::remove(sent.path);
                    // Without a returned record there is no new change time to store, so the sync
                    // record stays as it was.
                    if (uploaded.isSuccess() && uploaded.data()) {
                        LocalDocumentMetadata metadata;
                        metadata.tenantId = serverDocument.documentTenantId;
                        metadata.documentId = serverDocument.id;
                        // Taken from the record the upload returned, because serverDocument still
                        // carries the time from before it. checkBeforeSave compares with this
                        // value: if the old time were stored, the next save would take the user's
                        // own upload for a change on the server.
                        metadata.serverChangedAtUtc = documentChangeTime(*uploaded.data());
                        // Time and hash describe the bytes sent, not the file as it is now. If the
                        // file was from 10:00 when the snapshot began and is saved again at 10:01
                        // during the upload, 10:00 is recorded and the later save still stands
                        // out.
                        metadata.localChangedAtUtc = sent.modified;
                        metadata.localSyncedHash = sent.hash;
                        // The file whose bytes went up is the tracked one,
                        // whatever name the record keeps or takes.
                        metadata.fileName = sent.name;
                        // A save under the tracked file's name from before a
                        // rename keeps that name (its editor may save there
                        // again); other content sent makes it an extra
                        // file's, never again moved over this content.
                        const Result<std::optional<LocalDocumentMetadata>> before =
                            m_manager.readMetadata(serverDocument);
                        // If the old record cannot be read, only the carrying over is skipped; the
                        // new record is still written.
                        if (before) {
                            if (keepPreviousName && before.value()) {
                                metadata.previousFileName = before.value()->previousFileName;
                                metadata.renamedFileSignature = before.value()->renamedFileSignature;
                            }
                            // Applied whatever keepPreviousName says, and also when there was no
                            // record before.
                            metadata.keepEarlierOf(before.value());
                        }
                        if (Status written = m_manager.saveMetadata(serverDocument, metadata); !written) {
                            done(R::failureMessage(written.errorMessage()));
                            return;
                        }
                    }
                    // Failed and empty answers pass through here unchanged. An answer with a
                    // record gets here only after the sync record was saved.
                    done(std::move(uploaded));
                });
        });
}

} // namespace orv
