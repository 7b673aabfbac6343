// What every step of the working-copy store stands on: the folder checks,
// content files, sync record reads, renames and the step seams.

#include "modules/document/services/working_copy/local_document_folder.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace orv {

namespace working_copy {

QString metadataName() {
    return QLatin1String(LocalDocumentManager::metadataFileName);
}

Status fail(const QString& message) {
    return Status::fail(message);
}

QString tenantFolderName(qint64 tenantId) {
    return QStringLiteral("tenant_%1").arg(tenantId);
}
QString documentFolderName(qint64 documentId) {
    return QStringLiteral("doc_%1").arg(documentId);
}

bool stepDone(const WorkingCopyStepHook& hook, WorkingCopyStep step, const QString& folder) {
    return !hook || hook(step, folder);
}
Status stopped(WorkingCopyStep step) {
    return fail(QStringLiteral("Abgebrochen nach Schritt %1.").arg(workingCopyStepName(step)));
}

// The document folder, created when missing, after proving that it is
// exactly base/tenant_<t>/doc_<d> with no link on the way.
Result<QString> ensureFolder(const QString& base, qint64 tenantId, qint64 documentId) {
    using R = Result<QString>;
    if (tenantId <= 0 || documentId <= 0)
        return R::fail(QStringLiteral("Ungültige Dokument- oder Mandanten-ID."));
    const QString path =
        QDir(base).filePath(tenantFolderName(tenantId) + QLatin1Char('/') + documentFolderName(documentId));
    if (!QDir().mkpath(path))
        return R::fail(QStringLiteral("Ordner %1 konnte nicht angelegt werden.").arg(path));
    const QString canonicalBase = QFileInfo(base).canonicalFilePath();
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonicalBase.isEmpty() || canonical != canonicalBase + QLatin1Char('/') +
                                                    tenantFolderName(tenantId) + QLatin1Char('/') +
                                                    documentFolderName(documentId))
        return R::fail(QStringLiteral("Ordner %1 liegt nicht im Dokumentspeicher.").arg(path));
    return R::ok(canonical);
}

Result<QString> ensureFolder(const Result<Place>& place) {
    if (!place)
        return Result<QString>::fail(place.failure());
    return ensureFolder(place.value().base, place.value().tenantId, place.value().documentId);
}

// A name may be joined to its folder: one plain segment, no link.
Status checkEntry(const QString& folder, const QString& name) {
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(QLatin1Char('/')) ||
        name.contains(QLatin1Char('\\')))
        return fail(QStringLiteral("Ungültiger Dateiname: %1").arg(name));
    const QFileInfo info(QDir(folder).filePath(name));
    if (info.isSymLink() || info.isDir())
        return fail(QStringLiteral("%1 ist keine gewöhnliche Datei.").arg(info.filePath()));
    if (QFileInfo(info.absolutePath()).canonicalFilePath() != QFileInfo(folder).canonicalFilePath())
        return fail(QStringLiteral("%1 liegt nicht im Dokumentordner.").arg(info.filePath()));
    return Status::ok({});
}

// Editors' lock files ("~$…") and hidden files are theirs; the store never
// names a copy so (file names are hardened against both).
bool isContentName(const QString& name) {
    return name != metadataName() && !name.startsWith(QStringLiteral("~$")) &&
           !name.startsWith(QLatin1Char('.'));
}

bool isContentFile(const QFileInfo& info) {
    return info.isFile() && !info.isSymLink() && isContentName(info.fileName());
}

// Content files of the folder, newest first; a file whose time cannot be
// read sorts last.
QList<QFileInfo> contentFiles(const QString& folder) {
    QList<QFileInfo> files;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (isContentFile(entry))
            files.append(entry);
    }
    std::stable_sort(files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) {
        const QDateTime ta = a.lastModified();
        const QDateTime tb = b.lastModified();
        if (!ta.isValid() || !tb.isValid())
            return ta.isValid() && !tb.isValid();
        return ta > tb;
    });
    return files;
}

namespace {

QString endingOf(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot <= 0 ? QString() : name.mid(dot + 1);
}

} // namespace

// The working copy: the file of the record's name, or the only content
// file of the folder (a copy still under an earlier name) when it has the
// record's ending: a file of another type (an editor's "save as") is never
// the document's copy. Of several files none under the record's name is
// taken: which of them holds the user's work is for the user to say.
std::optional<QString> workingCopyIn(const QString& folder, const QString& fileName) {
    const QFileInfo named(QDir(folder).filePath(fileName));
    if (named.isFile() && !named.isSymLink())
        return named.filePath();
    const QList<QFileInfo> files = contentFiles(folder);
    if (files.size() != 1 ||
        endingOf(files.first().fileName()).compare(endingOf(fileName), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return files.first().filePath();
}

Result<std::optional<LocalDocumentMetadata>> readMetadataFile(const QString& path) {
    using R = Result<std::optional<LocalDocumentMetadata>>;
    QFile file(path);
    if (!file.exists())
        return R::ok(std::nullopt);
    if (!file.open(QIODevice::ReadOnly))
        return R::fail(QStringLiteral("%1: %2").arg(file.fileName(), file.errorString()));
    Result<LocalDocumentMetadata> metadata = LocalDocumentMetadata::fromJsonBytes(file.readAll());
    if (!metadata)
        return R::fail(metadata.failure());
    return R::ok(std::move(metadata).value());
}

Result<std::optional<LocalDocumentMetadata>> readMetadataIn(const QString& folder) {
    return readMetadataFile(QDir(folder).filePath(metadataName()));
}

Status mayTakeCopysPlace(const QString& folder, const QString& name, const QString& trackedName,
                         const std::optional<LocalDocumentMetadata>& metadata, bool editorsEarlierName) {
    if (name == trackedName)
        return Status::ok({});
    if (endingOf(name).compare(endingOf(trackedName), Qt::CaseInsensitive) != 0)
        return fail(QStringLiteral("%1 hat eine andere Endung als die Arbeitskopie %2; die Datei bleibt.")
                        .arg(name, trackedName));
    // The tracked file's earlier name, while the tracked file is as it
    // was when it took its name from there: a save under that name is then
    // the next edit of the editor that opened it before.
    const bool earlierName =
        metadata && metadata->previousFileName == name && metadata->renamedFileSignature &&
        *metadata->renamedFileSignature ==
            FileSignature::of(QDir(folder).filePath(metadata->fileName.value_or(trackedName)));
    // Listing tells the tracked file apart from name seen through a file
    // system that ignores letter case.
    if (!QDir(folder).entryList(QDir::Files | QDir::Hidden).contains(trackedName)) {
        const bool tracked =
            metadata && metadata->fileName ? *metadata->fileName == name : contentFiles(folder).size() == 1;
        if (tracked || earlierName)
            return Status::ok({});
    } else if (earlierName && editorsEarlierName) {
        // Replaced only while it holds the synchronised content (checked
        // by the move).
        return Status::ok({});
    }
    return fail(
        QStringLiteral("%1 liegt neben der Arbeitskopie %2 und ersetzt sie nicht.").arg(name, trackedName));
}

// Replaces target by source, atomically where the file system allows.
Status renameOver(const QString& source, const QString& target) {
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(source.toStdU16String()),
                            std::filesystem::path(target.toStdU16String()), error);
    if (error)
        return fail(QStringLiteral("%1 konnte nicht ersetzt werden: %2")
                        .arg(target, QString::fromStdString(error.message())));
    return Status::ok({});
}

// Gives source the name target only while nothing has that name: a file
// that appears there meanwhile (an editor's save) is never replaced.
Status renameBeside(const QString& source, const QString& target) {
    if (!QFile::rename(source, target))
        return fail(QStringLiteral("%1 konnte nicht in %2 umbenannt werden.").arg(source, target));
    return Status::ok({});
}

// Whether every content file of the folder equals the synchronised
// content; the first that does not (or any, without a synchronised hash)
// is named in the failure. On success, what each file looked like.
Result<Signatures> checkAllSynced(const QString& folder, const std::optional<LocalDocumentMetadata>& metadata,
                                  FileHashMemo* memo) {
    using R = Result<Signatures>;
    Signatures signatures;
    for (const QFileInfo& file : contentFiles(folder)) {
        if (!metadata || !metadata->localSyncedHash)
            return R::fail(
                QStringLiteral("Die Arbeitskopie %1 hat keinen Synchronisationsstand; sie bleibt erhalten.")
                    .arg(file.fileName()));
        const FileSignature before = FileSignature::of(file.filePath());
        Result<QString> hash = LocalDocumentManager::hashFile(file.filePath(), memo);
        if (!hash)
            return R::fail(hash.failure());
        if (hash.value() != *metadata->localSyncedHash || FileSignature::of(file.filePath()) != before)
            return R::fail(
                QStringLiteral("Die Arbeitskopie %1 enthält ungesicherte Änderungen; sie bleibt erhalten.")
                    .arg(file.fileName()));
        signatures.insert(file.fileName(), before);
    }
    return R::ok(std::move(signatures));
}

// Right before a checked file is replaced or removed: the folder's content
// files are still exactly those checked, each untouched since. A save that
// landed after the check (or a new file) keeps everything as it is.
Status unchangedSinceCheck(const QString& folder, const Signatures& checked) {
    const QList<QFileInfo> files = contentFiles(folder);
    bool same = files.size() == checked.size();
    for (const QFileInfo& file : files) {
        const auto found = checked.constFind(file.fileName());
        same = same && found != checked.constEnd() && *found == FileSignature::of(file.filePath());
    }
    if (!same)
        return fail(
            QStringLiteral("Die Arbeitskopie in %1 wurde eben geändert; sie bleibt erhalten.").arg(folder));
    return Status::ok({});
}

} // namespace working_copy

QString workingCopyStepName(WorkingCopyStep step) {
    switch (step) {
    case WorkingCopyStep::checked:
        return QStringLiteral("checked");
    case WorkingCopyStep::bytesStaged:
        return QStringLiteral("bytesStaged");
    case WorkingCopyStep::bytesFlushed:
        return QStringLiteral("bytesFlushed");
    case WorkingCopyStep::metadataStaged:
        return QStringLiteral("metadataStaged");
    case WorkingCopyStep::otherRemoved:
        return QStringLiteral("otherRemoved");
    case WorkingCopyStep::bytesPlaced:
        return QStringLiteral("bytesPlaced");
    case WorkingCopyStep::folderFlushed:
        return QStringLiteral("folderFlushed");
    case WorkingCopyStep::metadataPlaced:
        return QStringLiteral("metadataPlaced");
    case WorkingCopyStep::parked:
        return QStringLiteral("parked");
    case WorkingCopyStep::moved:
        return QStringLiteral("moved");
    case WorkingCopyStep::contentRemoved:
        return QStringLiteral("contentRemoved");
    }
    return QString();
}

} // namespace orv
