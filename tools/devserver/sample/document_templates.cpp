/*
 * Answers requests about document templates and shared root folders from sample records.
 * installDocumentTemplateSample hooks the handlers into a RecordStore; each then works on the
 * Records and the StoreCall it is handed, under the caller's tenant id. Template links and folder
 * shares are kept as packed messages, and the reading and writing handlers meet only in these
 * records. The writing handlers check the whole request before they store anything.
 * seedTemplateLinks derives links from documents already stored, so it has to run after those are
 * in place.
 */
#include <algorithm>

#include <QDateTime>
#include <QFile>

#include "devserver/file_transfers.h"
#include "devserver/record_store.h"
#include "devserver/sample/sample.h"
#include "devserver/sample_data.h"
#include "document.pb.h"
#include "wire/any_codec.h"

namespace orv::devserver {

namespace {

using communicator::ProtoCommand;
using communicator::ProtoQuery;
using document::ProtoDocument;
using document::ProtoDocumentFolder;

constexpr const char* kFolderKind = "folder";
constexpr const char* kDocumentKind = FileTransfers::documentKind;
constexpr const char* kTemplateType = "template";
// The further root folders of a template, stored under the template's id.
constexpr const char* kLinksKind = "templateRootFolderLinks";
// The shares of a tenant's root folders with other tenants, one record each.
constexpr const char* kSharesKind = "rootFolderShare";
// The customer every sample tenant belongs to.
constexpr int kCustomerId = 1;
constexpr const char* kCustomerName = "Kirchgemeinde am See";

// Gives the folder only if it is stored, not deleted and has parent id 0. Callers use it as their
// test of a root folder, so a subfolder's id is turned down just like an unknown one.
std::optional<ProtoDocumentFolder> rootFolder(Records& records, int tenantId, qint64 id) {
    auto folder = records.get<ProtoDocumentFolder>(tenantId, kFolderKind, id);
    if (!folder || folder->deleted() || folder->parent_id() != 0)
        return std::nullopt;
    return folder;
}

// A plain document, a deleted template and an unknown id all come back as nullopt, so callers
// answer each of them with noTemplate.
std::optional<ProtoDocument> templateOf(Records& records, int tenantId, qint64 id) {
    auto record = records.get<ProtoDocument>(tenantId, kDocumentKind, id);
    if (!record || record->deleted() || record->type() != kTemplateType)
        return std::nullopt;
    return record;
}

StoreAnswer noTemplate(qint64 id) {
    return StoreAnswer::error(communicator::DATA_NOT_FOUND,
                              "template " + std::to_string(id) + " does not exist");
}

ProtoQuery item(int action, const google::protobuf::Message& payload) {
    ProtoQuery envelope;
    envelope.set_action(communicator::ProtoAction(action));
    *envelope.mutable_data() = wire::pack(payload);
    return envelope;
}

// Every root folder of the caller's tenant but the template's own, ticked
// where the template is linked.
StoreAnswer templateLinks(Records& records, const StoreCall& call) {
    const qint64 templateId = call.query->get_id();
    const auto found = templateOf(records, call.tenantId, templateId);
    if (!found)
        return noTemplate(templateId);
    document::ProtoSetTemplateRootFolderLinksRequest links;
    if (const auto* stored = records.find(call.tenantId, kLinksKind, templateId))
        stored->UnpackTo(&links);
    std::vector<ProtoQuery> items;
    // Only the ids are taken from the loop; rootFolder reads each record again and drops deleted
    // folders and subfolders. With root folders 3, 4 and 5, a template in 3 and the stored list
    // [5], the answer holds 4 unticked and 5 ticked.
    for (const auto& [id, any] : records.all(call.tenantId, kFolderKind)) {
        const auto folder = rootFolder(records, call.tenantId, id);
        if (!folder || folder->id() == found->folder_id())
            continue;
        document::ProtoTemplateRootFolderLinkOption option;
        option.set_root_folder_id(folder->id());
        option.set_root_folder_name(folder->name());
        option.set_linked(std::find(links.root_folder_ids().begin(), links.root_folder_ids().end(),
                                    folder->id()) != links.root_folder_ids().end());
        items.push_back(item(call.action, option));
    }
    return {test::Reply::stream(std::move(items)), {}};
}

// The list replaces the template's links as a whole.
StoreAnswer setTemplateLinks(Records& records, const StoreCall& call) {
    document::ProtoSetTemplateRootFolderLinksRequest request;
    if (const auto failure = wire::unpackInto(call.command->data(), request))
        return StoreAnswer::error(communicator::VALIDATION_FAILED, *failure);
    const auto found = templateOf(records, call.tenantId, request.template_document_id());
    if (!found)
        return noTemplate(request.template_document_id());
    // All ids are checked before the put, so one bad id leaves the earlier links untouched. The
    // template's own folder is refused, matching templateLinks, which does not offer it. An empty
    // list passes and clears the links.
    for (int id : request.root_folder_ids()) {
        if (!rootFolder(records, call.tenantId, id) || id == found->folder_id())
            return StoreAnswer::error(communicator::VALIDATION_FAILED,
                                      "folder " + std::to_string(id) + " is not another root folder");
    }
    // The request itself is the stored form, keyed by the template's id. templateLinks and
    // seedTemplateLinks unpack the same message type, so a change of type has to be made in all
    // three.
    records.put(call.tenantId, kLinksKind, request.template_document_id(), wire::pack(request));
    ProtoCommand answer;
    answer.set_action(communicator::DOC_COMMAND_SET_TEMPLATE_ROOT_FOLDER_LINKS);
    return {test::Reply::answer(std::move(answer)), {}};
}

// A new plain document in the target folder with the template's bytes.
StoreAnswer createFromTemplate(FileTransfers& files, Records& records, const StoreCall& call) {
    document::ProtoCreateDocumentFromTemplateRequest request;
    if (const auto failure = wire::unpackInto(call.command->data(), request))
        return StoreAnswer::error(communicator::VALIDATION_FAILED, *failure);
    const auto found = templateOf(records, call.tenantId, request.template_document_id());
    if (!found)
        return noTemplate(request.template_document_id());
    // The target may be a subfolder, so it is fetched directly and not through rootFolder, which
    // would refuse it.
    const auto target =
        records.get<ProtoDocumentFolder>(call.tenantId, kFolderKind, request.target_folder_id());
    if (!target || target->deleted())
        return StoreAnswer::error(communicator::DATA_NOT_FOUND,
                                  "folder " + std::to_string(request.target_folder_id()) + " does not exist");
    if (request.document_name().empty())
        return StoreAnswer::error(communicator::VALIDATION_FAILED, "the document needs a name");
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    ProtoDocument created;
    created.set_name(request.document_name());
    // The ending has to follow the template because its bytes are copied unchanged. The type is
    // left unset, so templateOf will not take the new document for a template.
    created.set_ending(found->ending());
    created.set_folder_id(request.target_folder_id());
    created.set_document_tenant_id(call.tenantId);
    created.set_created_date(now);
    created.set_changed_date(now);
    created.set_created_user_id(int(SampleData::userId));
    created.set_changed_user_id(int(SampleData::userId));
    created.set_created_user_name(SampleData::userName);
    created.set_changed_user_name(SampleData::userName);
    created.set_deleted(false);
    const qint64 id = records.insert(call.tenantId, kDocumentKind, created);
    // The record is inserted first because putBytes needs its id. A template without a stored file
    // gives a document without bytes, and the command still answers with it.
    if (const auto source = files.fileOf(call.tenantId, found->id())) {
        QFile file(*source);
        // Templates are small office files, read whole.
        if (file.open(QIODevice::ReadOnly))
            files.putBytes(call.tenantId, id, file.readAll());
    }
    ProtoCommand answer;
    answer.set_action(communicator::DOC_COMMAND_CREATE_DOCUMENT_FROM_TEMPLATE);
    *answer.mutable_data() = wire::pack(created);
    return {test::Reply::answer(std::move(answer)), {}};
}

// The stored share of one root folder with one tenant, and its record id.
std::pair<qint64, std::optional<document::ProtoTenantDocumentFolderShareOption>>
shareOf(Records& records, int tenantId, int rootFolderId, int targetTenantId) {
    // Share records are keyed by ids of their own, not by folder and tenant, so the pair is found
    // by reading through them. Records that do not unpack are passed over.
    for (const auto& [id, any] : records.all(tenantId, kSharesKind)) {
        document::ProtoTenantDocumentFolderShareOption option;
        if (any.UnpackTo(&option) && option.root_document_folder_id() == rootFolderId &&
            option.tenant_id() == targetTenantId)
            return {id, option};
    }
    return {0, std::nullopt};
}

// A pair that was never set has no record, so an unshared option is built from the tenant's id and
// name. Nothing is stored here; setShare does the writing.
document::ProtoTenantDocumentFolderShareOption optionFor(Records& records, int tenantId, int rootFolderId,
                                                         const SampleTenant& other) {
    if (auto stored = shareOf(records, tenantId, rootFolderId, other.id).second)
        return *stored;
    document::ProtoTenantDocumentFolderShareOption option;
    option.set_customer_id(kCustomerId);
    option.set_customer_name(kCustomerName);
    option.set_tenant_id(other.id);
    option.set_tenant_name(other.name.toStdString());
    option.set_shared(false);
    option.set_root_document_folder_id(rootFolderId);
    return option;
}

// The tenants a root folder may be shared with: the other sample tenants
// and two partner parishes the sample user does not belong to.
QList<SampleTenant> shareCandidates(int callerTenantId) {
    QList<SampleTenant> candidates;
    for (const SampleTenant& tenant : SampleData::tenants())
        if (tenant.id != callerTenantId)
            candidates.append(tenant);
    candidates.append({51, QStringLiteral("Kirchgemeinde Seeland"), {}});
    candidates.append({52, QStringLiteral("Kirchgemeinde Emmental"), {}});
    return candidates;
}

// Searches the same list that shareOptions shows, so setShare accepts just the tenants a client is
// offered.
std::optional<SampleTenant> otherTenant(int callerTenantId, int tenantId) {
    for (const SampleTenant& tenant : shareCandidates(callerTenantId))
        if (tenant.id == tenantId)
            return tenant;
    return std::nullopt;
}

StoreAnswer noRootFolder(int id) {
    return StoreAnswer::error(communicator::DATA_NOT_FOUND,
                              "root folder " + std::to_string(id) + " does not exist");
}

// Every candidate tenant, each with the root folder's share.
StoreAnswer shareOptions(Records& records, const StoreCall& call) {
    const int rootFolderId = int(call.query->get_id());
    if (!rootFolder(records, call.tenantId, rootFolderId))
        return noRootFolder(rootFolderId);
    std::vector<ProtoQuery> items;
    for (const SampleTenant& tenant : shareCandidates(call.tenantId))
        items.push_back(item(call.action, optionFor(records, call.tenantId, rootFolderId, tenant)));
    return {test::Reply::stream(std::move(items)), {}};
}

// Updates or creates the one record of this folder and tenant. Taking a share back keeps the
// record, with shared set to false, rather than removing it.
StoreAnswer setShare(Records& records, const StoreCall& call) {
    document::ProtoSetTenantDocumentFolderShareRequest request;
    if (const auto failure = wire::unpackInto(call.command->data(), request))
        return StoreAnswer::error(communicator::VALIDATION_FAILED, *failure);
    if (request.apply_to_all())
        return StoreAnswer::error(communicator::VALIDATION_FAILED, "shares are set one tenant at a time");
    if (!rootFolder(records, call.tenantId, request.root_document_folder_id()))
        return noRootFolder(request.root_document_folder_id());
    const auto other = otherTenant(call.tenantId, request.target_tenant_id());
    if (!other)
        return StoreAnswer::error(communicator::VALIDATION_FAILED,
                                  "tenant " + std::to_string(request.target_tenant_id()) +
                                      " cannot be shared with");
    // Starting from the stored or default option keeps the customer and tenant names; the request
    // only decides the shared flag.
    auto option = optionFor(records, call.tenantId, request.root_document_folder_id(), *other);
    option.set_shared(request.shared());
    // Reusing the found id keeps a single record per folder and tenant; a second one would be
    // hidden, as shareOf returns the first match. For a first share of folder 4 with tenant 51 the
    // id is 0, which means none, and a new one is allocated. The next change overwrites that
    // record.
    const qint64 id = shareOf(records, call.tenantId, request.root_document_folder_id(), other->id).first;
    records.put(call.tenantId, kSharesKind, id ? id : records.allocateId(call.tenantId, kSharesKind),
                wire::pack(option));
    ProtoCommand answer;
    answer.set_action(communicator::DOC_COMMAND_SHARED_ROOT_FOLDER_TENANT_OPTION);
    *answer.mutable_data() = wire::pack(option);
    return {test::Reply::answer(std::move(answer)), {}};
}

} // namespace

// Builds each template's links from the documents that refer to it by orig_id. A template-type
// document with orig_id 4 in folder 7 adds folder 7 to the links of template 4. Several such
// documents add up, and links already stored are kept.
void seedTemplateLinks(Records& records, int tenantId) {
    for (const auto& [id, any] : records.all(tenantId, kDocumentKind)) {
        ProtoDocument linked;
        if (!any.UnpackTo(&linked) || linked.type() != kTemplateType || linked.orig_id() <= 0)
            continue;
        document::ProtoSetTemplateRootFolderLinksRequest links;
        if (const auto* stored = records.find(tenantId, kLinksKind, linked.orig_id()))
            stored->UnpackTo(&links);
        links.set_template_document_id(linked.orig_id());
        // Adding a folder only when it is absent makes a second run leave the list as it is.
        if (std::find(links.root_folder_ids().begin(), links.root_folder_ids().end(), linked.folder_id()) ==
            links.root_folder_ids().end())
            links.add_root_folder_ids(int(linked.folder_id()));
        records.put(tenantId, kLinksKind, linked.orig_id(), wire::pack(links));
    }
}

void installDocumentTemplateSample(RecordStore& store, FileTransfers& files) {
    store.onQueryStream(communicator::DOC_QUERY_STREAM_TEMPLATE_ROOT_FOLDER_LINKS, &templateLinks);
    store.onCommand(communicator::DOC_COMMAND_SET_TEMPLATE_ROOT_FOLDER_LINKS, &setTemplateLinks);
    // createFromTemplate needs the file transfers besides the usual handler arguments, so a lambda
    // passes them in. It holds files by reference, so files must live as long as the store can
    // call it.
    store.onCommand(communicator::DOC_COMMAND_CREATE_DOCUMENT_FROM_TEMPLATE,
                    [&files](Records& records, const StoreCall& call) {
                        return createFromTemplate(files, records, call);
                    });
    store.onQueryStream(communicator::DOC_QUERY_STREAM_SHARED_ROOT_FOLDER_TENANT_OPTIONS, &shareOptions);
    store.onCommand(communicator::DOC_COMMAND_SHARED_ROOT_FOLDER_TENANT_OPTION, &setShare);
}

} // namespace orv::devserver
