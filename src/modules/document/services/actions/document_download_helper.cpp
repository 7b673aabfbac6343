/*
 * Turns a downloaded document into a file at a place the user picks. saveBytes proposes a name
 * made from the record, waits for the dialog's answer and writes the bytes through a temporary
 * file. The default dialog answers with no path, which ends the save as cancelled.
 */
#include "modules/document/services/actions/document_download_helper.h"

#include <QSaveFile>

#include "core/logging/app_logger.h"
#include "core/system/safe_file_name.h"

namespace orv {

namespace {

// Stands in until a real dialog is registered. It still answers, so a caller waiting for done is
// not left hanging.
class NoSaveDialog : public DocumentSaveDialog {
public:
    void askSavePath(const QString&, QObject* context, Callback<std::optional<QString>> done) override {
        AppLogger::warning(QStringLiteral("No save dialog is installed"),
                           {.source = QStringLiteral("DocumentDownloadHelper")});
        deliver<std::optional<QString>>(context, std::move(done), std::nullopt);
    }
};

} // namespace

// Name "Report" with ending ".docx" gives "Report.docx", and "Report.PDF" with "pdf" stays as it
// is, because the ending is compared without regard to case. The type is consulted only when ext
// is unset; an ext that is set but blank gives a name without an ending.
QString DocumentDownloadHelper::buildFileName(const DocumentModel& document) {
    const QString name = document.name.value_or(QString()).trimmed();
    const QString base = name.isEmpty() ? QStringLiteral("Dokument") : name;
    QString ext = document.ext ? document.ext->trimmed() : document.type.value_or(QString()).trimmed();
    if (ext.isEmpty())
        return SafeFileName::from(base);
    if (ext.startsWith(u'.'))
        ext.remove(0, 1);
    if (base.toLower().endsWith(u'.' + ext.toLower()))
        return SafeFileName::from(base);
    return SafeFileName::from(base + u'.' + ext);
}

Status DocumentDownloadHelper::writeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Status::fail(QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString()));
    // A short write counts as a failure too. The reason is read before cancelWriting so that the
    // later call cannot affect it, and the file already at path stays as it was.
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return Status::fail(QStringLiteral("%1 cannot be written: %2").arg(path, reason));
    }
    // commit() flushes to the disk and only then replaces the old file.
    if (!file.commit())
        return Status::fail(QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString()));
    return Status::ok(Unit{});
}

void DocumentDownloadHelper::saveBytes(DocumentSaveDialog& dialog, const QByteArray& bytes,
                                       const DocumentModel& document, QObject* context,
                                       Callback<Result<bool>> done) {
    // The bytes are captured by value because the dialog may answer after this call has returned;
    // QByteArray shares its data, so this makes no deep copy.
    dialog.askSavePath(buildFileName(document), context,
                       [bytes, done = std::move(done)](std::optional<QString> path) {
                           if (!path || path->isEmpty()) {
                               done(Result<bool>::ok(false));
                               return;
                           }
                           const Status status = writeFile(*path, bytes);
                           done(status ? Result<bool>::ok(true) : Result<bool>::fail(status.failure()));
                       });
}

const Provider<DocumentSaveDialog> documentSaveDialogProvider{
    QStringLiteral("documentSaveDialogProvider"), [](AppScope&) { return std::make_unique<NoSaveDialog>(); }};

} // namespace orv
