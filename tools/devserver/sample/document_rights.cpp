/*
 * Serves sample access rights on document folders, per user and per role, from the record store.
 * The two stream queries seed a folder with sample entries on first use, then merge the stored
 * entries into the fixed lists of people and roles, so a listing has one row per sample person or
 * role. The commands change single entries or copy a folder's entries down to its subfolders. All
 * of them share state only through the records, kept apart by tenant and kind.
 * installDocumentRightsSample ties the handlers to their message types.
 */
#include <set>

#include "devserver/record_store.h"
#include "devserver/sample/sample.h"
#include "devserver/sample_data.h"
#include "document.pb.h"
#include "wire/any_codec.h"

namespace orv::devserver {

namespace {

using communicator::ProtoCommand;
using communicator::ProtoQuery;
using document::ProtoFolderRoleRight;
using document::ProtoFolderUserRight;

// This code only reads records of this kind, to find subfolders through their parent ids; it never
// writes them.
constexpr const char* kFolderKind = "folder";
constexpr const char* kUserRightKind = "folderUserRight";
constexpr const char* kRoleRightKind = "folderRoleRight";
// Marks folders that already have their sample entries. The marker has the same message type as a
// user entry, so only the kind keeps the two apart.
constexpr const char* kSeededKind = "folderRightsSeeded";

struct Person {
    int id;
    const char* name;
    int level; // -1: no entry
};
// The sample user and a colleague administer, two write, two read, one has
// no entry.
const Person kPeople[] = {{int(SampleData::userId), SampleData::userName, 2},
                          {1002, "Anna Keller", 1},
                          {1003, "Beat Meier", 0},
                          {1004, "Claudia Roth", -1},
                          {1005, "Daniel Frei", 2},
                          {1006, "Eva Brunner", 1},
                          {1007, "Fabian Huber", 0}};
struct Role {
    // Sent as profile_id in the role rows, and matched against profile_ids when rights are
    // propagated.
    int id;
    const char* name;
    int level;
};
const Role kRoles[] = {{1, "Sekretariat", 1}, {2, "Kirchenpflege", 0}, {3, "Jugendarbeit", 0}};

// A folder's entries are made the first time someone asks for them.
void seedFolder(Records& records, int tenantId, int folderId) {
    // The marker, not the presence of entries, decides. A folder whose entries were all deleted
    // therefore stays empty instead of getting the sample rows back.
    if (records.find(tenantId, kSeededKind, folderId))
        return;
    // Only the existence of this record under the folder's id counts; its content stays at the
    // defaults.
    ProtoFolderUserRight mark;
    records.put(tenantId, kSeededKind, folderId, wire::pack(mark));
    // Claudia Roth has level -1 and is skipped, so the seven people give six user entries. All
    // three roles get one.
    for (const Person& p : kPeople) {
        if (p.level < 0)
            continue;
        ProtoFolderUserRight row;
        row.set_folder_id(folderId);
        row.set_user_id(p.id);
        row.set_user_name(p.name);
        row.set_mandant("Pfarrei");
        row.set_right(p.level);
        records.insert(tenantId, kUserRightKind, row, "ordner_right_id");
    }
    for (const Role& r : kRoles) {
        ProtoFolderRoleRight row;
        row.set_folder_id(folderId);
        row.set_profile_id(r.id);
        row.set_role_name(r.name);
        row.set_right(r.level);
        records.insert(tenantId, kRoleRightKind, row, "ordner_right_id");
    }
}

// Returns copies of one folder's entries, so callers may remove records while looping over the
// result. Row must be the message type stored under kind: UnpackTo fails on another type and the
// record is left out.
template <class Row>
std::vector<Row> entriesOf(Records& records, int tenantId, const char* kind, int folderId) {
    std::vector<Row> rows;
    for (const auto& [id, any] : records.all(tenantId, kind)) {
        Row row;
        if (any.UnpackTo(&row) && row.folder_id() == folderId)
            rows.push_back(row);
    }
    return rows;
}

// Lists the people in kPeople order. A stored entry for a user id outside that table does not
// appear.
StoreAnswer userRights(Records& records, const StoreCall& call) {
    const int folderId = int(call.query->get_id());
    seedFolder(records, call.tenantId, folderId);
    const auto entries = entriesOf<ProtoFolderUserRight>(records, call.tenantId, kUserRightKind, folderId);
    std::vector<ProtoQuery> out;
    // Every sample user is listed; one without entry shows entry 0.
    for (const Person& p : kPeople) {
        // These defaults stay when no entry matches. The row then has ordner_right_id 0, which
        // commandRight takes as a new entry if the client sends it back. Its right is 0 too, as
        // for a stored level 0, so the right alone does not tell the two apart.
        ProtoFolderUserRight row;
        row.set_folder_id(folderId);
        row.set_user_id(p.id);
        row.set_user_name(p.name);
        row.set_mandant("Pfarrei");
        // A match replaces the whole row, including its entry id. If several entries exist for one
        // user, the last one wins.
        for (const ProtoFolderUserRight& e : entries)
            if (e.user_id() == p.id)
                row = e;
        ProtoQuery envelope;
        *envelope.mutable_data() = wire::pack(row);
        out.push_back(std::move(envelope));
    }
    return {test::Reply::stream(std::move(out)), {}};
}

// Works like userRights, with kRoles as the fixed list and profile_id as the key.
StoreAnswer roleRights(Records& records, const StoreCall& call) {
    const int folderId = int(call.query->get_id());
    seedFolder(records, call.tenantId, folderId);
    const auto entries = entriesOf<ProtoFolderRoleRight>(records, call.tenantId, kRoleRightKind, folderId);
    std::vector<ProtoQuery> out;
    for (const Role& r : kRoles) {
        ProtoFolderRoleRight row;
        row.set_folder_id(folderId);
        row.set_profile_id(r.id);
        row.set_role_name(r.name);
        for (const ProtoFolderRoleRight& e : entries)
            if (e.profile_id() == r.id)
                row = e;
        ProtoQuery envelope;
        *envelope.mutable_data() = wire::pack(row);
        out.push_back(std::move(envelope));
    }
    return {test::Reply::stream(std::move(out)), {}};
}

// Adds or changes an entry (CRUD_ADD), or removes it (CRUD_DELETE); the row
// comes back as stored.
template <class Row> StoreAnswer commandRight(Records& records, const StoreCall& call, const char* kind) {
    // The payload must be of type Row; the kind passed in has to belong to the same type, or
    // entriesOf would not find the stored row again.
    Row row;
    if (!call.command->data().UnpackTo(&row))
        return StoreAnswer::error(communicator::VALIDATION_FAILED, "Ungültige Berechtigung");
    // A delete looks only at ordner_right_id; the other fields are just echoed in the answer. Any
    // operation other than CRUD_DELETE takes the branches below, where a nonzero id overwrites
    // that entry and 0 inserts a new one.
    if (call.command->operation() == communicator::CRUD_DELETE) {
        if (!records.remove(call.tenantId, kind, row.ordner_right_id()))
            return StoreAnswer::error(communicator::DATA_NOT_FOUND, "Berechtigung nicht gefunden");
    } else if (row.ordner_right_id() != 0) {
        records.put(call.tenantId, kind, row.ordner_right_id(), wire::pack(row));
    } else {
        records.insert(call.tenantId, kind, row, "ordner_right_id");
    }
    ProtoCommand answer;
    *answer.mutable_data() = wire::pack(row);
    return {test::Reply::answer(answer), {}};
}

// Copies the changed entries (every entry with overwriteAll) of a folder
// onto all its subfolders and counts them.
StoreAnswer propagate(Records& records, const StoreCall& call) {
    document::ProtoPropagateRightsRequest request;
    if (!call.command->data().UnpackTo(&request))
        return StoreAnswer::error(communicator::VALIDATION_FAILED, "Ungültige Anfrage");
    // Holds the start folder and every subfolder found so far. The start folder is in it from the
    // outset, so it never lands in children, and a loop in the parent links cannot keep the search
    // running.
    std::set<int> below{request.folderid()};
    std::vector<int> children;
    // Repeats until a pass finds nothing new, because a folder may be visited before its parent.
    // Say 7 lies in 5 and 3 lies in 7: starting at 5 with 3 visited first, pass one adds only 7,
    // pass two adds 3, and pass three ends the loop.
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [id, any] : records.all(call.tenantId, kFolderKind)) {
            document::ProtoDocumentFolder folder;
            if (any.UnpackTo(&folder) && below.count(folder.parent_id()) && !below.count(int(id))) {
                below.insert(int(id));
                children.push_back(int(id));
                grew = true;
            }
        }
    }
    // These lists matter only without overwriteAll; with it, every entry is replaced.
    const std::set<int> users(request.user_ids().begin(), request.user_ids().end());
    const std::set<int> roles(request.profile_ids().begin(), request.profile_ids().end());
    // Read once up front; the loop below changes only entries of subfolders, so each of them
    // receives the same source rows.
    const auto userEntries =
        entriesOf<ProtoFolderUserRight>(records, call.tenantId, kUserRightKind, request.folderid());
    const auto roleEntries =
        entriesOf<ProtoFolderRoleRight>(records, call.tenantId, kRoleRightKind, request.folderid());
    for (int child : children) {
        // Seeding has to come first. Otherwise the child's first query would add the sample rows
        // on top of the copied ones, and entries not named in the request would be missing until
        // then.
        seedFolder(records, call.tenantId, child);
        // Old entries go before the copies arrive, so a user does not end up with both. This also
        // carries deletions down: if user 1002 is named but has no entry in the source folder, the
        // child loses its entry for 1002 and gets none in return.
        for (ProtoFolderUserRight row :
             entriesOf<ProtoFolderUserRight>(records, call.tenantId, kUserRightKind, child))
            if (request.overwriteall() || users.count(row.user_id()))
                records.remove(call.tenantId, kUserRightKind, row.ordner_right_id());
        for (ProtoFolderRoleRight row :
             entriesOf<ProtoFolderRoleRight>(records, call.tenantId, kRoleRightKind, child))
            if (request.overwriteall() || roles.count(row.profile_id()))
                records.remove(call.tenantId, kRoleRightKind, row.ordner_right_id());
        for (ProtoFolderUserRight row : userEntries) {
            if (!request.overwriteall() && !users.count(row.user_id()))
                continue;
            // The copy still carries the source entry's id. It is cleared so that the child's row
            // goes in as a new entry, as in commandRight.
            row.set_ordner_right_id(0);
            row.set_folder_id(child);
            records.insert(call.tenantId, kUserRightKind, row, "ordner_right_id");
        }
        for (ProtoFolderRoleRight row : roleEntries) {
            if (!request.overwriteall() && !roles.count(row.profile_id()))
                continue;
            row.set_ordner_right_id(0);
            row.set_folder_id(child);
            records.insert(call.tenantId, kRoleRightKind, row, "ordner_right_id");
        }
    }
    document::ProtoPropagateRightsResult result;
    // Counts all subfolders at any depth, even those where no entry matched the request.
    result.set_affectedchildren(int(children.size()));
    ProtoCommand answer;
    *answer.mutable_data() = wire::pack(result);
    return {test::Reply::answer(answer), {}};
}

} // namespace

void installDocumentRightsSample(RecordStore& store) {
    store.onQueryStream(communicator::DOC_QUERY_STREAM_FOLDER_USER_RIGHTS, &userRights);
    store.onQueryStream(communicator::DOC_QUERY_STREAM_FOLDER_ROLE_RIGHTS, &roleRights);
    // The lambdas fix the row type and the kind together, since commandRight takes both and they
    // must agree.
    store.onCommand(communicator::DOC_COMMAND_FOLDER_USER_RIGHT, [](Records& records, const StoreCall& call) {
        return commandRight<ProtoFolderUserRight>(records, call, kUserRightKind);
    });
    store.onCommand(communicator::DOC_COMMAND_FOLDER_ROLE_RIGHT, [](Records& records, const StoreCall& call) {
        return commandRight<ProtoFolderRoleRight>(records, call, kRoleRightKind);
    });
    store.onCommand(communicator::DOC_COMMAND_PROPAGATE_FOLDER_RIGHT, &propagate);
}

} // namespace orv::devserver
