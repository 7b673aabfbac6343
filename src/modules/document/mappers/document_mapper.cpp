/*
 * Translates documents, folders and rights rows between protobuf messages and the client's
 * records. On the way in, the helpers textOf(), valueOf() and isoOf() turn absent fields into
 * empty optionals; on the way out, a field behind an optional is written only when it is set, so
 * absence survives a round trip. Rights travel as one level number that is spread into flags on
 * reading and folded back on writing. The methods hold no state and can be called in any order.
 */
#include "modules/document/mappers/document_mapper.h"

#include <Qt>

#include "core/time/app_date.h"
#include "core/time/app_time.h"

namespace orv {

namespace {

// A text field that is absent or empty reads as none.
std::optional<QString> textOf(bool present, const std::string& value) {
    // Absent and empty fall together on purpose of setText(), which leaves out empty texts as
    // well.
    if (!present || value.empty())
        return std::nullopt;
    return QString::fromStdString(value);
}

template <class T> std::optional<T> valueOf(bool present, T value) {
    if (!present)
        return std::nullopt;
    return value;
}

// Epoch milliseconds as the ISO-8601 text of the instant in UTC.
std::optional<QString> isoOf(bool present, qint64 milliseconds) {
    // Presence is tested first, because an absent protobuf number reads as its default and would
    // otherwise pass for a real instant.
    if (!present)
        return std::nullopt;
    // The conversion can yield no instant, which then reads like an absent field. A value of 1000
    // becomes "1970-01-01T00:00:01.000Z".
    const std::optional<QDateTime> instant = AppTime::fromProtoMillis(milliseconds);
    if (!instant)
        return std::nullopt;
    return instant->toUTC().toString(Qt::ISODateWithMs);
}

// Calls the setter only for a text with content. Calling it with an empty text would mark the
// field as present on the wire, which is different from leaving it out.
void setText(const std::optional<QString>& text, const std::function<void(const std::string&)>& set) {
    if (text && !text->isEmpty())
        set(text->toStdString());
}

} // namespace

DocumentModel DocumentMapper::mapDocument(const document::ProtoDocument& p) {
    DocumentModel m;
    // Fields read without a has_ check take the protobuf default when the sender left them out: 0
    // for ids, false for pdf.
    m.id = p.id();
    m.name = textOf(p.has_name(), p.name());
    m.description = textOf(p.has_description(), p.description());
    m.ext = textOf(p.has_ending(), p.ending());
    m.createdAt = isoOf(p.has_created_date(), p.created_date());
    m.createdUserId = valueOf(p.has_created_user_id(), p.created_user_id());
    m.folderId = p.folder_id();
    m.changedAt = isoOf(p.has_changed_date(), p.changed_date());
    m.changedUserId = valueOf(p.has_changed_user_id(), p.changed_user_id());
    m.type = textOf(p.has_type(), p.type());
    m.origId = valueOf(p.has_orig_id(), p.orig_id());
    m.pdf = p.pdf();
    // Pointer and size are passed together so that zero bytes inside the file do not cut it short;
    // QByteArray makes its own copy, so the model does not depend on the message's lifetime.
    // Content that is present but empty becomes an empty array, not none.
    if (p.has_content())
        m.content = QByteArray(p.content().data(), qsizetype(p.content().size()));
    m.createdUserName = textOf(p.has_created_user_name(), p.created_user_name());
    m.changedUserName = textOf(p.has_changed_user_name(), p.changed_user_name());
    m.documentTenantId = p.document_tenant_id();
    return m;
}

document::ProtoDocument DocumentMapper::mapDocumentToProto(const DocumentModel& m) {
    document::ProtoDocument p;
    p.set_id(m.id);
    p.set_document_tenant_id(m.documentTenantId);
    p.set_folder_id(m.folderId);
    p.set_pdf(m.pdf);
    setText(m.name, [&](const std::string& v) { p.set_name(v); });
    setText(m.description, [&](const std::string& v) { p.set_description(v); });
    setText(m.ext, [&](const std::string& v) { p.set_ending(v); });
    setText(m.type, [&](const std::string& v) { p.set_type(v); });
    setText(m.createdUserName, [&](const std::string& v) { p.set_created_user_name(v); });
    setText(m.changedUserName, [&](const std::string& v) { p.set_changed_user_name(v); });
    if (m.createdUserId)
        p.set_created_user_id(*m.createdUserId);
    if (m.changedUserId)
        p.set_changed_user_id(*m.changedUserId);
    if (m.origId)
        p.set_orig_id(*m.origId);
    // Unset content leaves the field absent, while an empty array is written as present and empty,
    // matching mapDocument().
    if (m.content)
        p.set_content(m.content->constData(), std::size_t(m.content->size()));
    return p;
}

DocumentFolder DocumentMapper::mapDocumentFolder(const document::ProtoDocumentFolder& p) {
    DocumentFolder f;
    f.folderId = p.id();
    f.name = QString::fromStdString(p.name());
    // Stays empty for a root folder, so that no parent is not mistaken for a parent with id 0.
    f.parentId = valueOf(p.has_parent_id(), p.parent_id());
    f.tenantId = p.tenant_id();
    // An absent day reads as day 0, 1 January 1970, as the server means it.
    f.createdDate = AppDate::fromProtoDays(qint64(p.created_dateonly()));
    f.createdUserId = valueOf(p.has_created_user_id(), p.created_user_id());
    f.deleted = p.deleted();
    // An absent day is read as day 0 here too, so the deleted flag, not this date, tells whether
    // the folder is deleted.
    f.deletedDate = AppDate::fromProtoDays(qint64(p.deleted_dateonly()));
    f.deletedUserId = valueOf(p.has_deleted_user_id(), p.deleted_user_id());
    f.releaseWebIntern = valueOf(p.has_release_web_intern(), p.release_web_intern());
    f.releaseWebPublic = valueOf(p.has_release_web_public(), p.release_web_public());
    f.description = valueOf(p.has_description(), p.description());
    // Copied as raw bytes and never decoded; mapProtoDocumentFolder() sends the same bytes back.
    if (p.has_timestamp())
        f.timestamp = QByteArray(p.timestamp().data(), qsizetype(p.timestamp().size()));
    f.right = p.right();
    f.tenantName = QString::fromStdString(p.tenant_name());
    return f;
}

document::ProtoDocumentFolder DocumentMapper::mapProtoDocumentFolder(const DocumentFolder& f) {
    document::ProtoDocumentFolder p;
    p.set_id(f.folderId);
    p.set_tenant_id(f.tenantId);
    p.set_right(f.right);
    p.set_deleted(f.deleted);
    // An empty name is left out of the message; reading it back gives an empty name again.
    if (!f.name.isEmpty())
        p.set_name(f.name.toStdString());
    if (f.parentId)
        p.set_parent_id(*f.parentId);
    if (f.createdUserId)
        p.set_created_user_id(*f.createdUserId);
    if (f.deletedUserId)
        p.set_deleted_user_id(*f.deletedUserId);
    // Tests whether a value is set, not whether it is true: a release switched off is sent as
    // false, and only an unset one is left out.
    if (f.releaseWebIntern)
        p.set_release_web_intern(*f.releaseWebIntern);
    if (f.releaseWebPublic)
        p.set_release_web_public(*f.releaseWebPublic);
    if (f.description)
        p.set_description(*f.description);
    // A date without a day number leaves the field absent, and mapDocumentFolder() would read that
    // back as day 0.
    if (const std::optional<qint64> days = AppDate::toProtoDays(f.createdDate))
        p.set_created_dateonly(*days);
    if (const std::optional<qint64> days = AppDate::toProtoDays(f.deletedDate))
        p.set_deleted_dateonly(*days);
    if (f.timestamp && !f.timestamp->isEmpty())
        p.set_timestamp(f.timestamp->constData(), std::size_t(f.timestamp->size()));
    return p;
}

DocumentFolderUserRights
DocumentMapper::mapDocumentFolderUserRights(const document::ProtoFolderUserRight& proto) {
    // An id of 0 means that the row has no stored entry. Its level is then also 0 by default,
    // which would read as the read right, so the id has to be checked along with the level.
    const bool entry = proto.ordner_right_id() != 0;
    DocumentFolderUserRights row;
    row.ordnerRightId = proto.ordner_right_id();
    row.userId = proto.user_id();
    row.folderId = proto.folder_id();
    row.userName = proto.has_user_name() ? QString::fromStdString(proto.user_name()) : QString();
    // The levels build on each other: with an entry, level 1 sets read and write but not admin,
    // level 2 sets all three, and -1 sets none.
    row.folderRightsRead = entry && proto.right() >= 0;
    row.folderRightsWrite = entry && proto.right() >= 1;
    row.folderRightsAdmin = entry && proto.right() >= 2;
    row.mandant = QString::fromStdString(proto.mandant());
    return row;
}

DocumentFolderRoleRights
DocumentMapper::mapDocumentFolderRoleRights(const document::ProtoFolderRoleRight& proto) {
    const bool entry = proto.ordner_right_id() != 0;
    DocumentFolderRoleRights row;
    row.ordnerRightId = proto.ordner_right_id();
    row.profileId = proto.profile_id();
    row.folderId = proto.folder_id();
    row.roleName = proto.has_role_name() ? QString::fromStdString(proto.role_name()) : QString();
    // Roles have no admin flag, so a level of 2 or more reads as read and write.
    row.folderRightsRead = entry && proto.right() >= 0;
    row.folderRightsWrite = entry && proto.right() >= 1;
    return row;
}

document::ProtoFolderUserRight
DocumentMapper::mapDocumentFolderUserRightsToProto(const DocumentFolderUserRights& row) {
    document::ProtoFolderUserRight proto;
    proto.set_ordner_right_id(row.ordnerRightId);
    proto.set_folder_id(row.folderId);
    proto.set_user_id(row.userId);
    proto.set_user_name(row.userName.toStdString());
    proto.set_mandant(row.mandant.toStdString());
    // The highest flag wins: admin gives 2 even if write is unset. A row without flags gives 0,
    // the same level as read alone; the entry id sent with it keeps a row without entry apart.
    proto.set_right(row.folderRightsAdmin ? 2 : row.folderRightsWrite ? 1 : 0);
    return proto;
}

document::ProtoFolderRoleRight DocumentMapper::mapProtoFolderRoleRight(const DocumentFolderRoleRights& row) {
    document::ProtoFolderRoleRight proto;
    proto.set_ordner_right_id(row.ordnerRightId);
    proto.set_profile_id(row.profileId);
    proto.set_folder_id(row.folderId);
    proto.set_role_name(row.roleName.toStdString());
    // Roles fold to two levels only, 1 for write and 0 for all else.
    proto.set_right(row.folderRightsWrite ? 1 : 0);
    return proto;
}

DocumentPropagateRightsResult
DocumentMapper::mapPropagateRightsResult(const document::ProtoPropagateRightsResult& proto) {
    return DocumentPropagateRightsResult{proto.affectedchildren()};
}

DocumentFolderRootTenantOptions DocumentMapper::mapDocumentFolderRootTenantOptions(
    const document::ProtoTenantDocumentFolderShareOption& proto) {
    // Designated initialisers must follow the order in which the struct declares its members, so
    // reordering them there means reordering them here.
    return DocumentFolderRootTenantOptions{.customerId = proto.customer_id(),
                                           .customerName = QString::fromStdString(proto.customer_name()),
                                           .tenantId = proto.tenant_id(),
                                           .tenantName = QString::fromStdString(proto.tenant_name()),
                                           .shared = proto.shared()};
}

TemplateRootFolderAssignment
DocumentMapper::mapTemplateRootFolderAssignment(const document::ProtoTemplateRootFolderLinkOption& proto) {
    // The linked flag is carried over as it is, so a root folder that is not linked still gives a
    // record.
    return TemplateRootFolderAssignment{.rootFolderId = proto.root_folder_id(),
                                        .rootFolderName = QString::fromStdString(proto.root_folder_name()),
                                        .linked = proto.linked()};
}

} // namespace orv
