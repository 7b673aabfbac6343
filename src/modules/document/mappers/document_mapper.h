#pragma once

#include "document.pb.h"
#include "modules/document/models/document_folder.h"
#include "modules/document/models/document_model.h"

namespace orv {

// Wire messages of documents and folders to the client's records and back.
// A field counts as present when the sender wrote it.
class DocumentMapper {
public:
    static DocumentModel mapDocument(const document::ProtoDocument& proto);
    // Dates, deletion, lock fields and the row version are never sent.
    static document::ProtoDocument mapDocumentToProto(const DocumentModel& model);
    static DocumentFolder mapDocumentFolder(const document::ProtoDocumentFolder& proto);
    // The tenant's name is never sent.
    static document::ProtoDocumentFolder mapProtoDocumentFolder(const DocumentFolder& folder);
};

} // namespace orv
