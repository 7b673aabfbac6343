/*
 * Checks a folder's rights on their way from the wire to flags and back, and the editing of loaded
 * rows. RightsFixture scripts a user stream and a role stream, and reading the FolderRights
 * provider loads both. Edits go through replaceUserRights() and replaceRoleRights(), which report
 * a refusal by their return value and leave the rows as they were. Two rules run through the
 * tests: a folder that has an admin keeps at least one, and a row counts as changed only while it
 * differs from what was loaded.
 */
#include <QtTest>

#include "core/scope/app_scope.h"
#include "document_data/document_fixture.h"
#include "modules/document/mappers/document_mapper.h"
#include "modules/document/rights/folder_rights_state.h"

using namespace orv;
using namespace orv::test;
using communicator::ProtoQuery;
using document::ProtoFolderRoleRight;
using document::ProtoFolderUserRight;

namespace orv {
// Qt Test finds this overload through the enum's namespace and prints the name when a comparison
// fails. It frees the text with delete[], so the copy has to come from qstrdup().
inline char* toString(FolderRightsUserUpdateValidation v) {
    return qstrdup(qPrintable(folderRightsUserUpdateValidationName(v)));
}
} // namespace orv

namespace {

constexpr int kTenant = 1;
constexpr int kFolder = 30;

// A user row as the server streams it: entry id, user, level.
struct ServedUser {
    // 0 stands for a user without an entry, who has no rights whatever the level says.
    int entry;
    int user;
    int level;
};

// Streamed rows travel as the data of a query envelope. Any message type can be packed, so users
// and roles share this helper.
ProtoQuery envelopeOf(const google::protobuf::Message& payload) {
    ProtoQuery envelope;
    *envelope.mutable_data() = wire::pack(payload);
    return envelope;
}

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
    // Comes between the two roles on purpose: the reader must pass over it and still take the role
    // behind it.
    out.push_back(ProtoQuery());
    ProtoFolderRoleRight none;
    // Neither entry id nor level is set, so both read as 0. The missing entry decides, and this
    // role has no rights, not even the read right that level 0 would give.
    none.set_profile_id(8);
    none.set_folder_id(kFolder);
    out.push_back(envelopeOf(none));
    return out;
}

struct RightsFixture : DocumentFixture {
    RightsFixture() : DocumentFixture(false) {
        // The repository talks to the fixture's gateway and file server. The override is in place
        // before any test reads a provider.
        scope.overrideWith(documentRepositoryProvider, [this](AppScope&) {
            DocumentTransferConfig config;
            config.restBase = rest.baseUrl();
            config.track = QStringLiteral("dev");
            return std::make_unique<DocumentRepository>(client.gateway, http, config);
        });
    }

    // Queues one answer for each stream, which covers a single load. It must be called before the
    // provider is read, since reading starts the load.
    void serve(const QList<ServedUser>& users) {
        gateway.replyOnce(communicator::DOC_QUERY_STREAM_FOLDER_USER_RIGHTS,
                          Reply::stream(userStream(users)));
        gateway.replyOnce(communicator::DOC_QUERY_STREAM_FOLDER_ROLE_RIGHTS, Reply::stream(roleStream()));
    }

    FolderRights& loaded() {
        FolderRights& rights = scope.read(folderRightsProvider, FolderRightsKey{kFolder, kTenant});
        // A reference has to be returned and no later check makes sense without the rows, so a
        // timeout ends the whole program and not just this test.
        if (!QTest::qWaitFor([&] { return !rights.state().isLoading(); }, 30000))
            qFatal("rights never loaded");
        return rights;
    }

    // Tests look a row up afresh for each edit, because the edit before may have replaced the row
    // that an earlier reference pointed to.
    static const DocumentFolderUserRights& user(const FolderRights& rights, int id) {
        for (const DocumentFolderUserRights& u : rights.state().value().users())
            if (u.userId == id)
                return u;
        // qFatal() does not return, so no value is needed after it.
        qFatal("no user %d", id);
    }

    // A member of the derived class, so it is destroyed before the base class's gateway and
    // clients, which its providers use.
    AppScope scope;
};

} // namespace

class FolderRightsTest : public QObject {
    Q_OBJECT

private slots:
    // Levels build on each other: 0 is read, 1 adds write, 2 adds admin. A level below 0 grants
    // nothing, and neither does any level without an entry.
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
        // Roles are checked for read and write only, so the third flag is cut off. The admin row
        // thus expects a role at level 2 to have both.
        QCOMPARE((QList<bool>{roleRow.folderRightsRead, roleRow.folderRightsWrite}), flags.mid(0, 2));
    }

    // Only the highest level set goes back; read alone is level 0.
    void rowsToWire() {
        // copyWith() takes the flags in the order read, write, admin, and the entry id, user and
        // folder stay as they are.
        DocumentFolderUserRights row{.ordnerRightId = 9, .userId = 3, .folderId = kFolder};
        QCOMPARE(DocumentMapper::mapDocumentFolderUserRightsToProto(row.copyWith(true, true, true)).right(),
                 2);
        // Write decides even where read is off; mapped back, level 1 gives both flags.
        QCOMPARE(DocumentMapper::mapDocumentFolderUserRightsToProto(row.copyWith(false, true, false)).right(),
                 1);
        QCOMPARE(DocumentMapper::mapDocumentFolderUserRightsToProto(row.copyWith(true, false, false)).right(),
                 0);
        // A row without any flag also gives 0, the same level as read alone.
        QCOMPARE(DocumentMapper::mapDocumentFolderUserRightsToProto(row).right(), 0);
        const auto wire = DocumentMapper::mapDocumentFolderUserRightsToProto(row);
        QCOMPARE(wire.ordner_right_id(), 9);
        QCOMPARE(wire.user_id(), 3);
        DocumentFolderRoleRights role{.ordnerRightId = 4, .profileId = 8, .folderId = kFolder};
        // For roles write is the highest level sent, so both flags together give 1.
        QCOMPARE(DocumentMapper::mapProtoFolderRoleRight(role.copyWith(true, true)).right(), 1);
        QCOMPARE(DocumentMapper::mapProtoFolderRoleRight(role.copyWith(true, false)).right(), 0);
    }

    // Editing the loaded rows: change tracking and the last admin.
    void editing() {
        RightsFixture f;
        // Users 1 and 2 are admins, 3 may write, 4 may read, and 5 has no entry.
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

        // Empty braces leave a flag as it is, so only admin changes here. Two admins become one,
        // which is allowed.
        QCOMPARE(rights.replaceUserRights(RightsFixture::user(rights, 1).copyWith({}, {}, false)),
                 FolderRightsUserUpdateValidation::valid);
        // User 2 is now the only admin, and the same edit would leave none. It is refused and the
        // row keeps its flag.
        QCOMPARE(rights.replaceUserRights(RightsFixture::user(rights, 2).copyWith({}, {}, false)),
                 FolderRightsUserUpdateValidation::lastAdminRequired);
        QVERIFY(RightsFixture::user(rights, 2).folderRightsAdmin);
        QCOMPARE(rights.state().value().adminCount(), 1);

        QCOMPARE(rights.replaceUserRights(RightsFixture::user(rights, 5).copyWith(true)),
                 FolderRightsUserUpdateValidation::valid);
        // Index 1 is the role with profile 8, as the empty envelope takes no place in the list.
        QVERIFY(rights.replaceRoleRights(rights.state().value().roles().at(1).copyWith(true)));
        // The three are user 1, user 5 and the role. The refused edit of user 2 does not count.
        QCOMPARE(rights.state().value().dirtyCount(), 3);
        QCOMPARE(rights.state().value().dirtyUsers().size(), 2);
        QCOMPARE(rights.state().value().dirtyRoles().size(), 1);

        // Back as loaded: clean again.
        QCOMPARE(rights.replaceUserRights(RightsFixture::user(rights, 1).copyWith({}, {}, true)),
                 FolderRightsUserUpdateValidation::valid);
        QCOMPARE(rights.replaceUserRights(RightsFixture::user(rights, 5).copyWith(false)),
                 FolderRightsUserUpdateValidation::valid);
        QVERIFY(rights.replaceRoleRights(rights.state().value().roles().at(1).copyWith(false)));
        QVERIFY(!rights.state().value().hasChanges());

        // An id that was not loaded is refused and not added as a new row. Users get a reason,
        // roles just false.
        DocumentFolderUserRights stranger{.userId = 99};
        QCOMPARE(rights.replaceUserRights(stranger), FolderRightsUserUpdateValidation::userNotFound);
        QVERIFY(!rights.replaceRoleRights(DocumentFolderRoleRights{.profileId = 99}));
    }

    // The only admin keeps admin, even with write and read left.
    void onlyAdmin() {
        RightsFixture f;
        f.serve({{11, 1, 2}, {13, 3, 1}});
        FolderRights& rights = f.loaded();
        // Write and read are kept in this edit, so the refusal comes from the admin count alone,
        // which would fall from 1 to 0.
        QCOMPARE(rights.replaceUserRights(RightsFixture::user(rights, 1).copyWith(true, true, false)),
                 FolderRightsUserUpdateValidation::lastAdminRequired);
        QVERIFY(!rights.state().value().hasChanges());
    }

    // Nothing is replaced while nothing is loaded; a failing stream gives
    // the server's message.
    void notLoaded() {
        RightsFixture f;
        // The refusal comes as an error envelope with a message of its own, and that text must
        // reach errorMessage() unchanged.
        f.gateway.replyOnce(
            communicator::DOC_QUERY_STREAM_FOLDER_USER_RIGHTS,
            Reply::errorEnvelope(communicator::AUTH_FORBIDDEN, "Kein Zugriff auf den Ordner"));
        // Read directly and not through loaded(), which would wait past the loading state that is
        // checked first.
        FolderRights& rights = f.scope.read(folderRightsProvider, FolderRightsKey{kFolder, kTenant});
        QVERIFY(rights.state().isLoading());
        const DocumentFolderUserRights row{.ordnerRightId = 11, .userId = 1, .folderId = kFolder};
        // With no rows there is no user to find, so a valid row gets the same answer as an unknown
        // one, both while loading and after the error.
        QCOMPARE(rights.replaceUserRights(row), FolderRightsUserUpdateValidation::userNotFound);
        QVERIFY(!rights.replaceRoleRights(DocumentFolderRoleRights{.profileId = 7}));
        QTRY_VERIFY_WITH_TIMEOUT(rights.state().hasError(), 30000);
        QCOMPARE(rights.state().errorMessage(), u"Kein Zugriff auf den Ordner"_qs);
        QCOMPARE(rights.replaceUserRights(row), FolderRightsUserUpdateValidation::userNotFound);
        QVERIFY(!rights.replaceRoleRights(DocumentFolderRoleRights{.profileId = 7}));
        // The roles are asked for only after the users have arrived, so a failed user stream
        // leaves no role request behind.
        QVERIFY(f.requestsOf(communicator::DOC_QUERY_STREAM_FOLDER_ROLE_RIGHTS).empty());
        const auto users = f.requestsOf(communicator::DOC_QUERY_STREAM_FOLDER_USER_RIGHTS);
        QCOMPARE(users.size(), std::size_t(1));
        // The folder travels as the id of the query.
        QCOMPARE(users.front().query->get_id(), kFolder);
    }
};

// Supplies main(). The test class is defined in a source file, so the code moc generates for it is
// included right after.
QTEST_MAIN(FolderRightsTest)
#include "tst_folder_rights.moc"
