/*
 * Turns one of the packaged blank office files into a new document on the server. The kind decides
 * the extension, the extension completes the resource path, and the bytes read there go into the
 * upload and, once it succeeds, into the result beside the stored model. An unreadable resource
 * and a failed upload both reach the callback as failed results.
 */
#include "modules/document/services/actions/empty_office_document_helper.h"

#include <QFile>

#include "modules/document/data/document_repository.h"
#include "modules/document/services/helpers/document_path_helper.h"

namespace orv {

QString officeDocumentTypeName(OfficeDocumentType type) {
    switch (type) {
    case OfficeDocumentType::word:
        return QStringLiteral("OfficeDocumentType.word");
    case OfficeDocumentType::excel:
        return QStringLiteral("OfficeDocumentType.excel");
    case OfficeDocumentType::powerpoint:
        return QStringLiteral("OfficeDocumentType.powerpoint");
    }
    return {};
}

QString officeDocumentExtension(OfficeDocumentType type) {
    switch (type) {
    case OfficeDocumentType::word:
        return QStringLiteral(".docx");
    case OfficeDocumentType::excel:
        return QStringLiteral(".xlsx");
    case OfficeDocumentType::powerpoint:
        return QStringLiteral(".pptx");
    }
    // Reached just for a value outside the enumerators, such as a cast integer; the template path
    // then ends at "empty" with no extension.
    return {};
}

QString officeDocumentTemplatePath(OfficeDocumentType type) {
    return QStringLiteral(":/assets/templates/empty") + officeDocumentExtension(type);
}

Result<QByteArray> EmptyOfficeDocumentHelper::loadBytes(OfficeDocumentType type) {
    QFile file(officeDocumentTemplatePath(type));
    if (!file.open(QIODevice::ReadOnly))
        return Result<QByteArray>::fail(QStringLiteral("%1 cannot be read: %2")
                                            .arg(officeDocumentTemplatePath(type), file.errorString()));
    return Result<QByteArray>::ok(file.readAll());
}

void EmptyOfficeDocumentHelper::create(int targetFolderId, const QString& documentName,
                                       DocumentRepository& repository, int tenantId, OfficeDocumentType type,
                                       const std::optional<QString>& documentType, QObject* context,
                                       Callback<Result<EmptyOfficeDocumentCreateResult>> done) {
    using Answer = Result<EmptyOfficeDocumentCreateResult>;
    Result<QByteArray> bytes = loadBytes(type);
    if (!bytes) {
        deliver<Answer>(context, std::move(done), Answer::fail(bytes.errorMessage()));
        return;
    }
    // The extension is appended and split off again so that name and ext have the form the path
    // helper gives them: "Report" as word goes in as "Report.docx".
    const auto [name, ext] = DocumentPathHelper::splitFileName(documentName + officeDocumentExtension(type));
    DocumentRepository::UploadRequest request;
    request.folderId = targetFolderId;
    request.fileName = name;
    request.ext = ext;
    request.type = documentType;
    // Captured by value below because the answer may come after this function has returned;
    // QByteArray shares its data, so the copies are cheap.
    const QByteArray uploaded = bytes.value();
    repository.uploadFile(
        tenantId, uploaded, request, context,
        [uploaded, done = std::move(done)](RepoResult<DocumentModel> answer) {
            if (answer.isSuccess() && answer.data()) {
                done(Answer::ok(EmptyOfficeDocumentCreateResult{*answer.data(), uploaded}));
                return;
            }
            // With an error its own message is passed on, empty if it has none; the fixed sentence
            // covers a success that brought no document.
            done(Answer::fail(answer.error() ? answer.message().value_or(QString())
                                             : QStringLiteral("Dokument konnte nicht erstellt werden.")));
        });
}

} // namespace orv
