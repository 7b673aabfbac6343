/*
 * Drives the folder rights state, its wire mapping and its save actions against a scripted
 * gateway, and finally against the sample back end. The scripted tests queue stream answers, load
 * the rights through the scope, edit rows, apply them and compare the result with the requests the
 * gateway recorded. Answers have to be queued before the call that uses them up. A save reads the
 * rights back at its end, so a test that saves queues a second pair of streams. Rights and actions
 * meet through the same folder and tenant key, which is why an edit made on one is what the other
 * sends.
 */
#include <QtTest>

#include "core/scope/app_scope.h"
#include "modules/document/data/document_fixture.h"
#include "modules/document/mappers/document_mapper.h"
#include "modules/document/services/rights/folder_rights_actions.h"
#include "modules/document/state/folders_by_tenant.h"
#include "modules/document/state/rights/folder_rights_state.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;

// Declared before the first use in a data table.
Q_DECLARE_METATYPE(FolderRightsApplyResult)

namespace orv {
// QtTest finds toString by argument-dependent lookup, so the overload has to sit in the namespace
// of the enum. The text is copied with qstrdup because QtTest frees the returned buffer with
// delete[].
inline char* toString(FolderRightsApplyStatus v) {
    return qstrdup(qPrintable(folderRightsApplyStatusName(v)));
}
inline char* toString(FolderRightsUserUpdateValidation v) {
    return qstrdup(qPrintable(folderRightsUserUpdateValidationName(v)));
}
} // namespace orv

// Its own namespace: the tests of an area are compiled together.
namespace tst_folder_rights {

using communicator::ProtoQuery;
using document::ProtoFolderRoleRight;
using document::ProtoFolderUserRight;

namespace {

// The served rows carry the folder id and the provider keys use both numbers, so the rows and the
// keys have to agree.
constexpr int kTenant = 1;
constexpr int kFolder = 30;

// A user row as the server streams it: entry id, user, level.
struct ServedUser {
    // Entry 0 means that no right is stored for the user, and the level then counts for nothing:
    // {0, 5, 0} loads without any flag, while {14, 4, 0} loads as a reader.
    int entry;
    int user;
    int level;
};

// Streams and commands carry their rows packed inside an envelope, and the receiving side unpacks
// them by message type.
ProtoQuery envelopeOf(const google::protobuf::Message& payload) {
    ProtoQuery envelope;
    *envelope.mutable_data() = wire::pack(payload);
    return envelope;
}

// Keeps the order of the list, which matters because several tests address the loaded users by
// position. Name and mandant are filler that no test here compares.
std::vector<ProtoQuery> userStream(const QList<ServedUser>& users) {
    std::vector<ProtoQuery> out;
    for (const ServedUser& u : users) {
        ProtoFolderUserRight row;
        row.set_ordner_right_id(u.entry);
        row.set_user_id(u.user);
        row.set_folder_id(kFolder);
        row.set_user_name("User " + std::to_string(u.user));
        row.set_mandant("Mandant A");
        row.set_right(u.level);
        out.push_back(envelopeOf(row));
    }
    return out;
}

// Two roles with an envelope without payload between them.
std::vector<ProtoQuery> roleStream() {
    std::vector<ProtoQuery> out;
    ProtoFolderRoleRight writer;
    writer.set_ordner_right_id(70);
    writer.set_profile_id(7);
    writer.set_folder_id(kFolder);
    writer.set_role_name("Leitung");
    writer.set_right(1);
    out.push_back(envelopeOf(writer));
    out.push_back(ProtoQuery());
    // Entry and level keep their default of 0, so role 8 loads without read. With an entry set,
    // the same level 0 would make it a reader.
    ProtoFolderRoleRight none;
    none.set_profile_id(8);
    none.set_folder_id(kFolder);
    out.push_back(envelopeOf(none));
    return out;
}

// Gives a test its own scope on top of the scripted gateway, with helpers that queue answers, run
// a save to its end and read back what was sent.
struct RightsFixture : DocumentFixture {
    RightsFixture() : DocumentFixture(false) {
        // The override has to stand before a test first reads a provider that needs the
        // repository. The factory captures this and takes the base address when it runs, so the
        // fixture must not move.
        scope.overrideWith(documentRepositoryProvider, [this](AppScope&) {
            DocumentTransferConfig config;
            config.restBase = rest.baseUrl();
            config.track = QStringLiteral("dev");
            return std::make_unique<DocumentRepository>(client.gateway, http, config);
        });
    }

    // Queues exactly one load, a user stream and a role stream. A test that saves calls it again
    // for the reload.
    void serve(const QList<ServedUser>& users) {
        gateway.replyOnce(communicator::DOC_QUERY_STREAM_FOLDER_USER_RIGHTS,
                          Reply::stream(userStream(users)));
        gateway.replyOnce(communicator::DOC_QUERY_STREAM_FOLDER_ROLE_RIGHTS, Reply::stream(roleStream()));
    }

    // The first read of the provider starts the load. The wait ends on an error as well as on a
    // value, so a caller expecting rows relies on its scripted answers. qFatal stands in for
    // QVERIFY, which cannot be used in a function that returns a value.
    FolderRights& loaded() {
        FolderRights& rights = scope.read(folderRightsProvider, FolderRightsKey{kFolder, kTenant});
        if (!QTest::qWaitFor([&] { return !rights.state().isLoading(); }, 30000))
            qFatal("rights never loaded");
        return rights;
    }

    // Searches by user id, so a test need not know the position. The reference points into the
    // current state, so the tests fetch the row afresh for each edit instead of keeping it over a
    // replace.
    static const DocumentFolderUserRights& user(const FolderRights& rights, int id) {
        for (const DocumentFolderUserRights& u : rights.state().value().users())
            if (u.userId == id)
                return u;
        qFatal("no user %d", id);
    }

    // Every row command answers with a row, unless the test queued a failure.
    void acceptCommands() {
        // These answers stand for any number of rows. Users and roles need separate ones, since
        // each command is answered with its own row type.
        ProtoFolderUserRight user;
        user.set_ordner_right_id(500);
        ProtoFolderRoleRight role;
        role.set_ordner_right_id(600);
        communicator::ProtoCommand userAnswer;
        *userAnswer.mutable_data() = wire::pack(user);
        communicator::ProtoCommand roleAnswer;
        *roleAnswer.mutable_data() = wire::pack(role);
        gateway.reply(communicator::DOC_COMMAND_FOLDER_USER_RIGHT, Reply::answer(userAnswer));
        gateway.reply(communicator::DOC_COMMAND_FOLDER_ROLE_RIGHT, Reply::answer(roleAnswer));
    }

    // Uses the same key as loaded(), so the save works on the rows the test has just edited.
    FolderRightsActions& actions() {
        return scope.read(folderRightsActionsProvider, FolderRightsKey{kFolder, kTenant});
    }

    // Without an argument the save stays in this folder. A value selects the propagating save and
    // is passed on as its overwrite flag, so apply(false) still propagates and is not the same as
    // apply(). The call returns once the callback has delivered the result.
    FolderRightsApplyResult apply(std::optional<bool> overwriteAll = std::nullopt) {
        return await<FolderRightsApplyResult>([&](QObject* c, Callback<FolderRightsApplyResult> done) {
            if (overwriteAll)
                actions().saveAndPropagate(*overwriteAll, c, done);
            else
                actions().saveCurrentFolder(c, done);
        });
    }

    // The rows of the row commands sent, as (operation, entry, user or role, level).
    QList<QList<int>> sentRows() const {
        // Keeps the order in which the commands arrived, so a test can check that users go before
        // roles. Role ids are negated to tell them from users: role 7 with entry 70 and level 0
        // appears as (operation, 70, -7, 0).
        QList<QList<int>> rows;
        for (const RecordedRequest& r : gateway.requests()) {
            if (r.action() == communicator::DOC_COMMAND_FOLDER_USER_RIGHT) {
                ProtoFolderUserRight row;
                r.command->data().UnpackTo(&row);
                rows.append({int(r.command->operation()), row.ordner_right_id(), row.user_id(), row.right()});
            } else if (r.action() == communicator::DOC_COMMAND_FOLDER_ROLE_RIGHT) {
                ProtoFolderRoleRight row;
                r.command->data().UnpackTo(&row);
                rows.append(
                    {int(r.command->operation()), row.ordner_right_id(), -row.profile_id(), row.right()});
            }
        }
        return rows;
    }
    int folderListLoads() const {
        return int(requestsOf(communicator::DOC_QUERY_STREAM_FOLDERS_BY_TENANT).size());
    }
    // Counting the user stream is enough: it is asked for first, and when it fails the role stream
    // is not requested at all, so it stands for one load attempt either way.
    int rightsLoads() const {
        return int(requestsOf(communicator::DOC_QUERY_STREAM_FOLDER_USER_RIGHTS).size());
    }

    // As a member of the derived struct the scope is destroyed before the base, so the repository
    // it holds is gone before the gateway client and http object it was given.
    AppScope scope;
};

// Five changes: writer 3 loses everything, 5 gets read, 6 gets write,
// role 7 loses write, role 8 gets read.
const QList<ServedUser> kServed{{11, 1, 2}, {13, 3, 1}, {0, 5, 0}, {0, 6, 0}};

// Expects kServed to be loaded, where positions 1, 2 and 3 are users 3, 5 and 6. The state is read
// again after the first replace because an edit may put a new value in place of the one s refers
// to.
void editFive(FolderRights& rights) {
    const FolderRightsState& s = rights.state().value();
    rights.replaceUserRights(s.users().at(1).copyWith(false, false, false));
    rights.replaceUserRights(rights.state().value().users().at(2).copyWith(true));
    rights.replaceUserRights(rights.state().value().users().at(3).copyWith(true, true));
    // An empty argument keeps the flag as it is, so role 7 keeps read and loses write, which takes
    // it from level 1 to level 0.
    rights.replaceRoleRights(rights.state().value().roles().at(0).copyWith({}, false));
    rights.replaceRoleRights(rights.state().value().roles().at(1).copyWith(true));
    // The expected row counts in the save tests rest on these five changes, so a wrong starting
    // point stops the run here instead of showing up later as a puzzling count.
    if (rights.state().value().dirtyCount() != 5)
        qFatal("the edit did not make five dirty rows");
}

} // namespace

// QtTest runs the private slots as tests. A slot ending in _data supplies the rows for the slot of
// the same name, which then runs once per row.
class FolderRightsTest : public QObject {
    Q_OBJECT

private slots:
    // Levels include the ones below them, so 2 yields read, write and admin. The last two rows are
    // the two ways to have no right: a negative level, or no stored entry whatever the level says.
    void wireLevels_data() {
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("level");
        QTest::addColumn<QList<bool>>("flags"); // read, write, admin
        QTest::newRow("read") << 5 << 0 << QList<bool>{true, false, false};
        QTest::newRow("write") << 5 << 1 << QList<bool>{true, true, false};
        QTest::newRow("admin") << 5 << 2 << QList<bool>{true, true, true};
        QTest::newRow("level -1") << 5 << -1 << QList<bool>{false, false, false};
        QTest::newRow("no entry, level 2") << 0 << 2 << QList<bool>{false, false, false};
    }
    void wireLevels() {
        QFETCH(int, entry);
        QFETCH(int, level);
        QFETCH(QList<bool>, flags);
        ProtoFolderUserRight wire;
        wire.set_ordner_right_id(entry);
        wire.set_right(level);
        const DocumentFolderUserRights row = DocumentMapper::mapDocumentFolderUserRights(wire);
        QCOMPARE((QList<bool>{row.folderRightsRead, row.folderRightsWrite, row.folderRightsAdmin}), flags);
        ProtoFolderRoleRight role;
        role.set_ordner_right_id(entry);
        role.set_right(level);
        const DocumentFolderRoleRights roleRow = DocumentMapper::mapDocumentFolderRoleRights(role);
        // Roles have no admin flag, so the first two expected flags are compared. A role at level
        // 2 therefore counts as read and write.
        QCOMPARE((QList<bool>{roleRow.folderRightsRead, roleRow.folderRightsWrite}), flags.mid(0, 2));
    }

    // Only the highest level set goes back; read alone is level 0.
    void rowsToWire() {
        DocumentFolderUserRights row{.ordnerRightId = 9, .userId = 3, .folderId = kFolder};
        QCOMPARE(DocumentMapper::mapDocumentFolderUserRightsToProto(row.copyWith(true, true, true)).right(),
                 2);
        // Write without read still goes out as 1, because the highest flag alone decides the
        // level.
        QCOMPARE(DocumentMapper::mapDocumentFolderUserRightsToProto(row.copyWith(false, true, false)).right(),
                 1);
        QCOMPARE(DocumentMapper::mapDocumentFolderUserRightsToProto(row.copyWith(true, false, false)).right(),
                 0);
        // A row without any flag gives the same 0 as a reader. The level alone cannot say that a
        // right is gone; the save tells the two apart by sending a delete command.
        QCOMPARE(DocumentMapper::mapDocumentFolderUserRightsToProto(row).right(), 0);
        const auto wire = DocumentMapper::mapDocumentFolderUserRightsToProto(row);
        QCOMPARE(wire.ordner_right_id(), 9);
        QCOMPARE(wire.user_id(), 3);
        // For a role write is the top level, so both flags together give 1.
        DocumentFolderRoleRights role{.ordnerRightId = 4, .profileId = 8, .folderId = kFolder};
        QCOMPARE(DocumentMapper::mapProtoFolderRoleRight(role.copyWith(true, true)).right(), 1);
        QCOMPARE(DocumentMapper::mapProtoFolderRoleRight(role.copyWith(true, false)).right(), 0);
    }

    // Editing the loaded rows: change tracking and the last admin.
    void editing() {
        RightsFixture f;
        // Two administrators, so that one may give up the right and the second attempt meets the
        // limit. User 4 is a reader and user 5 has no entry, although both are served with level
        // 0.
        f.serve({{11, 1, 2}, {12, 2, 2}, {13, 3, 1}, {14, 4, 0}, {0, 5, 0}});
        FolderRights& rights = f.loaded();
        QVERIFY(rights.state().hasValue());
        const FolderRightsState& loaded = rights.state().value();
        QCOMPARE(loaded.users().size(), 5);
        QCOMPARE(loaded.roles().size(), 2); // the envelope without payload is passed over
        QCOMPARE(loaded.adminCount(), 2);
        QVERIFY(!loaded.hasChanges());
        const DocumentFolderUserRights none = RightsFixture::user(rights, 5);
        QVERIFY(!none.folderRightsRead && !none.folderRightsWrite && !none.folderRightsAdmin);

        // Empty arguments leave read and write untouched. Taking admin from user 1 lowers the
        // count from 2 to 1 and is accepted; the same edit on user 2 would leave 0 and is refused.
        QCOMPARE(rights.replaceUserRights(RightsFixture::user(rights, 1).copyWith({}, {}, false)),
                 FolderRightsUserUpdateValidation::valid);
        QCOMPARE(rights.replaceUserRights(RightsFixture::user(rights, 2).copyWith({}, {}, false)),
                 FolderRightsUserUpdateValidation::lastAdminRequired);
        // The refusal has to leave the row as it was, not just report the problem.
        QVERIFY(RightsFixture::user(rights, 2).folderRightsAdmin);
        QCOMPARE(rights.state().value().adminCount(), 1);

        QCOMPARE(rights.replaceUserRights(RightsFixture::user(rights, 5).copyWith(true)),
                 FolderRightsUserUpdateValidation::valid);
        QVERIFY(rights.replaceRoleRights(rights.state().value().roles().at(1).copyWith(true)));
        // User 1 without admin, user 5 with read and role 8 with read make three. The refused edit
        // of user 2 does not count.
        QCOMPARE(rights.state().value().dirtyCount(), 3);
        QCOMPARE(rights.state().value().dirtyUsers().size(), 2);
        QCOMPARE(rights.state().value().dirtyRoles().size(), 1);

        // Back as loaded: clean again.
        QCOMPARE(rights.replaceUserRights(RightsFixture::user(rights, 1).copyWith({}, {}, true)),
                 FolderRightsUserUpdateValidation::valid);
        QCOMPARE(rights.replaceUserRights(RightsFixture::user(rights, 5).copyWith(false)),
                 FolderRightsUserUpdateValidation::valid);
        QVERIFY(rights.replaceRoleRights(rights.state().value().roles().at(1).copyWith(false)));
        // A row is dirty when it differs from what was loaded, not because it was touched: six
        // accepted edits end with nothing to save.
        QVERIFY(!rights.state().value().hasChanges());

        // An id that was not loaded cannot be edited into the list. Users report this as a
        // validation value, roles as false.
        DocumentFolderUserRights stranger{.userId = 99};
        QCOMPARE(rights.replaceUserRights(stranger), FolderRightsUserUpdateValidation::userNotFound);
        QVERIFY(!rights.replaceRoleRights(DocumentFolderRoleRights{.profileId = 99}));
    }

    // The only admin keeps admin, even with write and read left.
    void onlyAdmin() {
        RightsFixture f;
        f.serve({{11, 1, 2}, {13, 3, 1}});
        FolderRights& rights = f.loaded();
        QCOMPARE(rights.replaceUserRights(RightsFixture::user(rights, 1).copyWith(true, true, false)),
                 FolderRightsUserUpdateValidation::lastAdminRequired);
        // A refused edit must not mark the row as changed, or the next save would have something
        // to send.
        QVERIFY(!rights.state().value().hasChanges());
    }

    // Nothing is replaced while nothing is loaded; a failing stream gives
    // the server's message.
    void notLoaded() {
        RightsFixture f;
        // The user stream is the one scripted to fail; the role stream needs no answer because the
        // load stops before asking for it.
        f.gateway.replyOnce(
            communicator::DOC_QUERY_STREAM_FOLDER_USER_RIGHTS,
            Reply::errorEnvelope(communicator::AUTH_FORBIDDEN, "Kein Zugriff auf den Ordner"));
        // Read directly instead of through loaded(), which would wait until the loading state
        // checked next is over.
        FolderRights& rights = f.scope.read(folderRightsProvider, FolderRightsKey{kFolder, kTenant});
        QVERIFY(rights.state().isLoading());
        const DocumentFolderUserRights row{.ordnerRightId = 11, .userId = 1, .folderId = kFolder};
        QCOMPARE(rights.replaceUserRights(row), FolderRightsUserUpdateValidation::userNotFound);
        QVERIFY(!rights.replaceRoleRights(DocumentFolderRoleRights{.profileId = 7}));
        QTRY_VERIFY_WITH_TIMEOUT(rights.state().hasError(), 30000);
        QCOMPARE(rights.state().errorMessage(), u"Kein Zugriff auf den Ordner"_qs);
        // After a failed load the edits are refused just as they were during loading, since there
        // are still no rows to replace.
        QCOMPARE(rights.replaceUserRights(row), FolderRightsUserUpdateValidation::userNotFound);
        QVERIFY(!rights.replaceRoleRights(DocumentFolderRoleRights{.profileId = 7}));
        QVERIFY(f.requestsOf(communicator::DOC_QUERY_STREAM_FOLDER_ROLE_RIGHTS).empty());
        const auto users = f.requestsOf(communicator::DOC_QUERY_STREAM_FOLDER_USER_RIGHTS);
        // A refusal by the server is final: the load is not tried a second time by itself.
        QCOMPARE(users.size(), std::size_t(1));
        QCOMPARE(users.front().query->get_id(), kFolder);
    }

    // Rows go out users first, each as its highest level, and the rights
    // come back clean.
    void saveRows() {
        RightsFixture f;
        f.serve(kServed);
        FolderRights& rights = f.loaded();
        editFive(rights);
        f.acceptCommands();
        // Queued for the reload that follows the save. Its rows are those from before the edit, so
        // the state read back is clean but does not show the changes.
        f.serve(kServed);
        // The folder list has to be loaded before the save; its second load at the end then shows
        // that the save refreshed it.
        f.scope.read(foldersByTenantProvider, kTenant);
        QTRY_COMPARE_WITH_TIMEOUT(f.folderListLoads(), 1, 30000);
        const FolderRightsApplyResult result = f.apply();
        QCOMPARE(result, (FolderRightsApplyResult{FolderRightsApplyStatus::success, 0, false, false}));
        const int del = communicator::CRUD_DELETE;
        const int add = communicator::CRUD_ADD;
        // User 3 has lost every right and goes out as a delete with its entry 13. The others go
        // out as add, also role 7, which already has entry 70. User 6 gained write and is sent as
        // level 1, the other three end as readers with level 0.
        QCOMPARE(f.sentRows(),
                 (QList<QList<int>>{
                     {del, 13, 3, 0}, {add, 0, 5, 0}, {add, 0, 6, 1}, {add, 70, -7, 0}, {add, 0, -8, 0}}));
        QVERIFY(!rights.state().value().hasChanges());
        QCOMPARE(f.rightsLoads(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(f.folderListLoads(), 2, 30000);
        // The state of the actions tells whether a save is running, and it has to be back at false
        // once the result is in.
        QVERIFY(!f.actions().state());
    }

    // Three saves that must be turned away: no administrator among the rows, rows not loaded yet,
    // and a second save while the first still runs.
    void refusals() {
        RightsFixture f;
        f.serve({{13, 3, 1}, {14, 4, 0}}); // nobody administers
        f.loaded();
        QCOMPARE(f.apply().status, FolderRightsApplyStatus::lastAdminRequired);

        RightsFixture g;
        // The delay keeps the rights loading while the save is asked for. With no rows there is no
        // known administrator, so the answer is the same as for a folder that has none.
        g.gateway.replyOnce(communicator::DOC_QUERY_STREAM_FOLDER_USER_RIGHTS,
                            Reply::stream(userStream({{11, 1, 2}})).after(std::chrono::milliseconds(300)));
        QCOMPARE(g.apply().status, FolderRightsApplyStatus::lastAdminRequired); // still loading

        RightsFixture h;
        h.serve(kServed);
        editFive(h.loaded());
        h.acceptCommands();
        h.serve(kServed);
        FolderRightsApplyResult first;
        // The callback needs a context object that lives until the save ends, and the repository
        // held by the scope does. The result is written into first, which is read only after the
        // running state has gone back to false.
        h.actions().saveCurrentFolder(&h.scope.read(documentRepositoryProvider),
                                      [&](FolderRightsApplyResult r) { first = r; });
        QCOMPARE(h.apply().status, FolderRightsApplyStatus::alreadyInProgress);
        QTRY_VERIFY_WITH_TIMEOUT(!h.actions().state(), 30000);
        QCOMPARE(first.status, FolderRightsApplyStatus::success);
        // Five rows, not ten: the second save was refused before it sent anything.
        QCOMPARE(h.sentRows().size(), 5);
        QCOMPARE(f.sentRows().size() + g.sentRows().size(), 0);
    }

    // Covers the points at which a save can stop: at a row, at the propagation or at the reload.
    // In the expected result the number is that of the subfolders reached, the first flag means
    // something had been written before the failure, and the second that the reload failed.
    void failures_data() {
        QTest::addColumn<int>("failAt"); // the row command that fails, 1-based; 0: none
        QTest::addColumn<bool>("propagate");
        QTest::addColumn<bool>("propagationFails");
        QTest::addColumn<bool>("reloadFails");
        QTest::addColumn<FolderRightsApplyResult>("expected");
        QTest::addColumn<int>("rowsSent");
        QTest::addColumn<int>("folderReloads");
        using S = FolderRightsApplyStatus;
        // Rows 1 and 2 are stored and row 3 is refused, so three commands go out, rows 4 and 5 are
        // never sent, and the folder list reloads because something has changed.
        QTest::newRow("third row fails") << 3 << false << false << false
                                         << FolderRightsApplyResult{S::saveFailed, 0, true, false} << 3 << 1;
        // Nothing was stored before the refusal, so the partial flag stays off and the folder list
        // is left alone.
        QTest::newRow("first row fails") << 1 << false << false << false
                                         << FolderRightsApplyResult{S::saveFailed, 0, false, false} << 1 << 0;
        QTest::newRow("propagated") << 0 << true << false << false
                                    << FolderRightsApplyResult{S::success, 4, false, false} << 5 << 1;
        // All five rows are stored by then, so the result counts as partly done although no
        // subfolder was reached.
        QTest::newRow("propagation fails")
            << 0 << true << true << false << FolderRightsApplyResult{S::propagationFailed, 0, true, false}
            << 5 << 1;
        // The rows are stored, so the status remains success and the failed reload shows in the
        // last flag.
        QTest::newRow("reload fails")
            << 0 << false << false << true << FolderRightsApplyResult{S::success, 0, false, true} << 5 << 1;
    }
    void failures() {
        QFETCH(int, failAt);
        QFETCH(bool, propagate);
        QFETCH(bool, propagationFails);
        QFETCH(bool, reloadFails);
        QFETCH(FolderRightsApplyResult, expected);
        QFETCH(int, rowsSent);
        QFETCH(int, folderReloads);
        RightsFixture f;
        f.serve(kServed);
        FolderRights& rights = f.loaded();
        editFive(rights);
        f.scope.read(foldersByTenantProvider, kTenant);
        QTRY_COMPARE_WITH_TIMEOUT(f.folderListLoads(), 1, 30000);
        // Users are rows 1 to 3, roles 4 and 5.
        ProtoFolderUserRight user;
        user.set_ordner_right_id(500);
        communicator::ProtoCommand ok;
        *ok.mutable_data() = wire::pack(user);
        // One answer per user row, taken in order, with the refusal at position failAt. They are
        // used before the standing answers queued next, which then serve the roles. With failAt 0
        // no row is refused.
        for (int row = 1; row <= 3; ++row)
            f.gateway.replyOnce(communicator::DOC_COMMAND_FOLDER_USER_RIGHT,
                                row == failAt
                                    ? Reply::errorEnvelope(communicator::VALIDATION_FAILED, "refused")
                                    : Reply::answer(ok));
        f.acceptCommands();
        document::ProtoPropagateRightsResult reached;
        reached.set_affectedchildren(4);
        communicator::ProtoCommand propagated;
        *propagated.mutable_data() = wire::pack(reached);
        f.gateway.reply(communicator::DOC_COMMAND_PROPAGATE_FOLDER_RIGHT,
                        propagationFails ? Reply::errorEnvelope(communicator::SYSTEM_INTERNAL_ERROR, "down")
                                         : Reply::answer(propagated));
        // One failing user stream is enough for the reload, since the role stream is not asked for
        // after it.
        if (reloadFails)
            f.gateway.replyOnce(communicator::DOC_QUERY_STREAM_FOLDER_USER_RIGHTS,
                                Reply::errorEnvelope(communicator::SYSTEM_INTERNAL_ERROR, "down"));
        else
            f.serve(kServed);

        const FolderRightsApplyResult result = propagate ? f.apply(true) : f.apply();
        // The status is compared on its own first because it has a toString overload, so a
        // mismatch names both values.
        QCOMPARE(result.status, expected.status);
        QCOMPARE(result, expected);
        QCOMPARE(f.sentRows().size(), rowsSent);
        // The folder list reloads beside the rights; its request may reach
        // the server after a failing rights reload has already answered.
        QTRY_COMPARE_WITH_TIMEOUT(f.folderListLoads(), 1 + folderReloads, 30000);
        // The rights are read back after every outcome in the table, also when the very first row
        // was refused.
        QCOMPARE(f.rightsLoads(), 2);
        if (!reloadFails)
            QVERIFY(!rights.state().value().hasChanges());
        const auto propagations = f.requestsOf(communicator::DOC_COMMAND_PROPAGATE_FOLDER_RIGHT);
        QCOMPARE(int(propagations.size()), propagate ? 1 : 0);
        if (propagate) {
            document::ProtoPropagateRightsRequest request;
            propagations.front().command->data().UnpackTo(&request);
            QCOMPARE(request.folderid(), kFolder);
            QVERIFY(request.overwriteall());
            // The propagation names the rows that were changed, including user 3, whose right was
            // deleted. User 1 was not edited and is left out.
            QCOMPARE(QList<int>(request.user_ids().begin(), request.user_ids().end()), (QList<int>{3, 5, 6}));
            QCOMPARE(QList<int>(request.profile_ids().begin(), request.profile_ids().end()),
                     (QList<int>{7, 8}));
        }
    }

    // Without a change nothing is sent, but a propagation still goes out,
    // with empty lists.
    void propagateUnchanged() {
        RightsFixture f;
        f.serve(kServed);
        f.loaded();
        // Each save ends with a reload, so the plain save uses this pair of streams and the
        // propagating one needs the pair queued further down.
        f.serve(kServed);
        document::ProtoPropagateRightsResult reached;
        reached.set_affectedchildren(2);
        communicator::ProtoCommand propagated;
        *propagated.mutable_data() = wire::pack(reached);
        f.gateway.reply(communicator::DOC_COMMAND_PROPAGATE_FOLDER_RIGHT, Reply::answer(propagated));
        // A plain save of nothing only reads the rights back.
        QCOMPARE(f.apply(), (FolderRightsApplyResult{FolderRightsApplyStatus::success, 0, false, false}));
        QCOMPARE(f.rightsLoads(), 2);
        QVERIFY(f.requestsOf(communicator::DOC_COMMAND_PROPAGATE_FOLDER_RIGHT).empty());
        f.serve(kServed);
        QCOMPARE(f.apply(false),
                 (FolderRightsApplyResult{FolderRightsApplyStatus::success, 2, false, false}));
        QVERIFY(f.sentRows().isEmpty());
        document::ProtoPropagateRightsRequest request;
        f.requestsOf(communicator::DOC_COMMAND_PROPAGATE_FOLDER_RIGHT)
            .front()
            .command->data()
            .UnpackTo(&request);
        // Empty lists belong to a folder without edits; the request still reaches the server and
        // reports 2 subfolders.
        QCOMPARE(request.user_ids_size() + request.profile_ids_size(), 0);
        QVERIFY(!request.overwriteall());
    }

    // The devserver's sample rights: loaded, changed, propagated and read back.
    void sampleServer() {
        RightsFixture f;
        // Takes the place of the scripted answers and has to exist before the first provider is
        // read.
        SampleBackEnd backEnd(f);
        // A folder with subfolders, and how many lie below it.
        const auto [parent, below] = backEnd.store.withRecords([](devserver::Records& records) {
            std::map<int, int> parentOf;
            for (const auto& [id, any] : records.all(kTenant, "folder")) {
                document::ProtoDocumentFolder folder;
                any.UnpackTo(&folder);
                parentOf[int(id)] = folder.parent_id();
            }
            std::map<int, int> descendants;
            // Every folder walks up to the root and adds one to each ancestor it passes. With 2
            // under 1 and 3 under 2, folder 2 adds to 1, and folder 3 adds to 2 and 1, giving 1
            // two descendants and 2 one. A parent that is not in the map ends the walk.
            for (const auto& [id, up] : parentOf)
                for (int p = up; p != 0; p = parentOf.count(p) ? parentOf[p] : 0)
                    ++descendants[p];
            // The map is ordered, so this is the lowest id that has a folder below it. The sample
            // data has to contain at least one subfolder.
            return *descendants.begin();
        });
        QVERIFY(below > 0);
        FolderRights& rights = f.scope.read(folderRightsProvider, FolderRightsKey{parent, kTenant});
        QTRY_VERIFY_WITH_TIMEOUT(rights.state().hasValue(), 30000);
        // A copy, because the edits that follow change the state while the rows as first loaded
        // are still needed.
        const FolderRightsState loaded = rights.state().value();
        QCOMPARE(loaded.users().size(), 7);
        QCOMPARE(loaded.roles().size(), 3);
        QCOMPARE(loaded.adminCount(), 2);
        QCOMPARE(loaded.users().at(3).ordnerRightId, 0);
        const DocumentFolderUserRights reader = loaded.users().at(2);
        QVERIFY(reader.folderRightsRead && !reader.folderRightsWrite);
        QCOMPARE(rights.replaceUserRights(reader.copyWith(true, true)),
                 FolderRightsUserUpdateValidation::valid);
        QCOMPARE(rights.replaceUserRights(loaded.users().at(3).copyWith(true)),
                 FolderRightsUserUpdateValidation::valid);
        // Calls await directly because apply() is tied to kFolder and this folder comes from the
        // sample data. The parent is given a new name in the capture since a lambda may not
        // capture a structured binding by plain name in C++17.
        const auto result = f.await<FolderRightsApplyResult>(
            [&, folder = parent](QObject* c, Callback<FolderRightsApplyResult> d) {
                f.scope.read(folderRightsActionsProvider, FolderRightsKey{folder, kTenant})
                    .saveAndPropagate(false, c, d);
            });
        // The number reported covers the whole tree below the folder, not just its direct
        // children.
        QCOMPARE(result, (FolderRightsApplyResult{FolderRightsApplyStatus::success, below, false, false}));
        const FolderRightsState after = rights.state().value();
        QVERIFY(!after.hasChanges());
        QVERIFY(after.users().at(2).folderRightsWrite);
        QVERIFY(after.users().at(3).folderRightsRead);
        // User 3 in the list started without an entry. An id other than 0 shows that the row was
        // stored and read back from the server.
        QVERIFY(after.users().at(3).ordnerRightId != 0);
    }
};

ORV_TEST_MAIN(FolderRightsTest)

} // namespace tst_folder_rights

#include "tst_folder_rights.moc"
