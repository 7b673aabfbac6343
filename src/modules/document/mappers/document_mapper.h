#pragma once

#include "document.pb.h"
#include "modules/document/models/document_folder.h"
#include "modules/document/models/document_folder_root_tenant_options.h"
#include "modules/document/models/document_model.h"
#include "modules/document/models/folder_rights_models.h"
#include "modules/document/models/template_root_folder_assignment.h"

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

    // Rights rows: a row without entry, or with a level below 0, has no
    // flag; level 0 reads, 1 writes, 2 administers.
    static DocumentFolderUserRights mapDocumentFolderUserRights(const document::ProtoFolderUserRight& proto);
    static DocumentFolderRoleRights mapDocumentFolderRoleRights(const document::ProtoFolderRoleRight& proto);
    // Only the highest level set is sent; the read flag is implied.
    static document::ProtoFolderUserRight
    mapDocumentFolderUserRightsToProto(const DocumentFolderUserRights& row);
    static document::ProtoFolderRoleRight mapProtoFolderRoleRight(const DocumentFolderRoleRights& row);
    static DocumentPropagateRightsResult
    mapPropagateRightsResult(const document::ProtoPropagateRightsResult& proto);

    // Absent numbers read as 0, absent texts as empty, an absent flag as
    // false; the option's root folder is not read.
    static DocumentFolderRootTenantOptions
    mapDocumentFolderRootTenantOptions(const document::ProtoTenantDocumentFolderShareOption& proto);
    static TemplateRootFolderAssignment
    mapTemplateRootFolderAssignment(const document::ProtoTemplateRootFolderLinkOption& proto);
};

} // namespace orv
