#pragma once

#include <optional>

#include <QByteArray>
#include <QObject>
#include <QString>

#include "core/utils/callback.h"
#include "core/utils/result.h"
#include "modules/document/models/document_model.h"

namespace orv {

class DocumentRepository;

// The kinds of new blank office documents, each with its packaged empty file.
enum class OfficeDocumentType { word, excel, powerpoint };

// "OfficeDocumentType.word" ...
QString officeDocumentTypeName(OfficeDocumentType type);
// ".docx", ".xlsx", ".pptx".
QString officeDocumentExtension(OfficeDocumentType type);
// The resource path of the kind's empty file.
QString officeDocumentTemplatePath(OfficeDocumentType type);

struct EmptyOfficeDocumentCreateResult {
    DocumentModel document; // as the server stored it
    QByteArray bytes;       // what was uploaded
};

// New blank documents on the server, made from the empty files the
// program ships.
class EmptyOfficeDocumentHelper {
public:
    // Uploads the kind's empty file as a new document named documentName
    // (given without extension) in the folder; documentType "template"
    // makes a template. Fails with the server's message, or a fixed German
    // sentence when the answer holds no document.
    static void create(int targetFolderId, const QString& documentName, DocumentRepository& repository,
                       int tenantId, OfficeDocumentType type, const std::optional<QString>& documentType,
                       QObject* context, Callback<Result<EmptyOfficeDocumentCreateResult>> done);
    static Result<QByteArray> loadBytes(OfficeDocumentType type);
};

} // namespace orv
