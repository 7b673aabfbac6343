/*
 * Runs the folder actions against a scripted gateway and checks both ends of the path: the command
 * that was sent and what the drawer tree makes of the answer. ActionsFixture signs a user in,
 * loads a tree of five folders and offers helpers to script an answer, read the recorded commands
 * and look up nodes. A test scripts the reply first, then calls the action, waits for the command
 * and finally polls the tree, since the node changes after the answer arrives. Failures are
 * checked the other way round: one notice appears and the tree and the folder list stay as they
 * were.
 */
#include <google/protobuf/util/message_differencer.h>

#include <QtTest>

#include "core/messages/app_message_bus.h"
#include "core/permissions/module_keys.h"
#include "modules/document/mappers/document_mapper.h"
#include "modules/document/services/folder_operations/folder_actions.h"
#include "modules/document/state/tree/document_treeview_mapper.h"
#include "modules/document/views/views_fixture.h"
#include "support/session_fixture.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_folder_actions {
using document::ProtoDocumentFolder;

namespace {

constexpr qint64 kUserId = 21;

// A folder command as the gateway recorded it, with its payload already unpacked so that the tests
// can compare fields directly.
struct Sent {
    communicator::ProtoOperation operation = communicator::CRUD_UNSPECIFIED;
    ProtoDocumentFolder folder;
};

// Dora (user 21) signed in to tenant 1 with the documents, whose drawer
// tree is built from 1 > 2 > 3, 1 > 4 and root 5. The gateway answers the
// folder commands as each test scripts them.
struct ActionsFixture {
    // Pairs of id and parent id; an entry with one number is a root folder. Five entries, so the
    // folder list must still count 5 after a failed command.
    const ServedList served{{1}, {2, 1}, {3, 2}, {4, 1}, {5}};
    SessionLife life;
    DocumentTreeUi* tree = nullptr;

    // The order matters: permissions and the user's claims are in place before the tokens are
    // seeded, and the folder stream is scripted before the tree provider is read, as that read
    // sets off the loading the constructor then waits for. It aborts with qFatal, because QVERIFY
    // in a constructor could not stop the calling test.
    ActionsFixture() {
        life.auth.server.setActionPermissions(moduleCatalogue());
        life.addUser("dora", kUserId, maskClaims({{kTenant, moduleReadBits({ModuleKeys::documents})}}));
        life.seedTokensFor("dora");
        if (!life.settled() || !life.session().state().hasValue())
            qFatal("no session");
        life.gateway.replyOnce(communicator::DOC_QUERY_STREAM_FOLDERS_BY_TENANT,
                               Reply::stream(folderStream(served)));
        tree = &scope().read(documentTreeUiProvider, kTenant);
        if (!QTest::qWaitFor([this] { return tree->state().hasValue(); }))
            qFatal("the tree never loaded");
    }

    AppScope& scope() { return life.scope(); }
    FolderActions& actions() { return scope().read(folderActionsProvider); }
    const DocumentTreeController& controller() const { return *tree->tree()->treeController; }

    // The server's answer to the next folder command.
    void answer(const DocumentFolder& folder) {
        // The answer has the same shape as a command: an envelope with the action and the packed
        // folder. It serves one call, so a test that sends two commands has to script two answers.
        communicator::ProtoCommand envelope;
        envelope.set_action(communicator::DOC_COMMAND_DOCUMENT_FOLDER);
        *envelope.mutable_data() = wire::pack(DocumentMapper::mapProtoDocumentFolder(folder));
        life.gateway.replyOnce(communicator::DOC_COMMAND_DOCUMENT_FOLDER, Reply::answer(envelope));
    }
    // The folder as the tree holds it.
    DocumentFolder folder(int id) const {
        // The node must exist, as the result of getNode is dereferenced unchecked. Tests call this
        // for folders of the served list; for a node that may be missing use parentOf.
        return controller().getNode(folderKey(id))->payload().value<DocumentFolder>();
    }

    QList<Sent> sent() const {
        QList<Sent> out;
        for (const RecordedRequest& r : life.gateway.requests()) {
            // The null check comes first, since requests such as the folder stream query are
            // recorded as well and need not carry a command.
            if (!r.command || r.action() != communicator::DOC_COMMAND_DOCUMENT_FOLDER)
                continue;
            Sent s{r.command->operation(), {}};
            // unpackInto yields something that tests true on failure, so this branch is the error
            // path and not the success path.
            if (wire::unpackInto(r.command->data(), s.folder))
                qFatal("a folder command without a folder");
            out.append(s);
        }
        return out;
    }
    // Counts the folder commands since the fixture was built, not since the last call: after a
    // second action the tests wait for 2. It waits for exactly n, so a surplus command that is
    // already there makes it time out and return false.
    bool sentCount(int n) const {
        return QTest::qWaitFor([&] { return sent().size() == n; });
    }

    // Empty for a missing node as well as for a node without a parent. A top-level folder is
    // neither: its parent is the tenant's node.
    std::optional<TreeKey_> parentOf(int id) const {
        const auto node = controller().getNode(folderKey(id));
        return node ? node->parentKey() : std::nullopt;
    }
    QList<AppMessage> notices() { return scope().read(appMessageBusProvider).state(); }
};

} // namespace

class TestFolderActions : public QObject {
    Q_OBJECT

private slots:
    void addingSendsANewFolderOfTheUserAndAddsTheReturnedNode_data() {
        // 0 stands in for "no parent" because the column is a plain int; the test turns it into an
        // empty optional before calling addFolder. The colour depends on the level: blue grey
        // directly under the tenant, amber under another folder.
        QTest::addColumn<int>("parent"); // 0: none
        QTest::addColumn<quint32>("color");
        QTest::newRow("under the tenant") << 0 << DocumentTreeviewMapper::blueGrey;
        QTest::newRow("under a folder") << 2 << DocumentTreeviewMapper::amber;
    }
    void addingSendsANewFolderOfTheUserAndAddsTheReturnedNode() {
        QFETCH(int, parent);
        QFETCH(quint32, color);

        ActionsFixture f;
        const std::optional<int> parentId = parent ? std::optional(parent) : std::nullopt;
        // Id 9 is not among the served folders 1 to 5, so a node with that id can only come from
        // this answer.
        DocumentFolder created = folderOf({9, parent, kTenant, 2, QStringLiteral("Protokolle")});
        f.answer(created);
        f.actions().addFolder(QStringLiteral("Protokolle"), parentId, kTenant);

        QVERIFY(f.sentCount(1));
        const Sent s = f.sent().first();
        QCOMPARE(s.operation, communicator::CRUD_ADD);
        // A new folder has no id yet, so the command carries 0; the id 9 checked further down
        // comes from the server's answer.
        QCOMPARE(s.folder.id(), 0);
        QCOMPARE(s.folder.name(), "Protokolle");
        QCOMPARE(s.folder.tenant_id(), kTenant);
        // The presence check is needed beside the value check: parent_id() reads 0 both for an
        // absent field and for one set to 0, and the top-level case must leave it out.
        QCOMPARE(s.folder.has_parent_id(), parentId.has_value());
        QCOMPARE(s.folder.parent_id(), parent);
        QCOMPARE(s.folder.right(), 2);
        QCOMPARE(s.folder.created_user_id(), kUserId);
        QVERIFY(!s.folder.deleted());

        QTRY_VERIFY(f.controller().getNode(folderKey(9)));
        // Without a parent folder the new node hangs below the tenant's node, with parent 2 below
        // folder 2.
        QCOMPARE(f.parentOf(9), parentId ? std::optional(folderKey(2)) : std::optional(tenantKey(kTenant)));
        QCOMPARE(f.controller().getNode(folderKey(9))->iconColor(), color);
        QCOMPARE(f.controller().getNode(folderKey(9))->title(), QStringLiteral("Protokolle"));
        QVERIFY(f.notices().isEmpty());
    }

    void aReleaseTogglesFromUnsetToOnAndBack_data() {
        QTest::addColumn<bool>("publicRelease");
        QTest::newRow("public") << true;
        QTest::newRow("intern") << false;
    }
    void aReleaseTogglesFromUnsetToOnAndBack() {
        QFETCH(bool, publicRelease);

        ActionsFixture f;
        // The two releases share one test body; these three lambdas pick the action, the value and
        // the presence check for the release of the current row.
        auto toggle = [&](const DocumentFolder& folder) {
            if (publicRelease)
                f.actions().toggleReleaseWebPublic(folder, kTenant);
            else
                f.actions().toggleReleaseWebIntern(folder, kTenant);
        };
        auto flagOf = [&](const ProtoDocumentFolder& p) {
            return publicRelease ? p.release_web_public() : p.release_web_intern();
        };
        auto hasFlag = [&](const ProtoDocumentFolder& p) {
            return publicRelease ? p.has_release_web_public() : p.has_release_web_intern();
        };
        // Folder 4 comes from the served list without any release, which gives the starting point
        // "unset" that the first toggle has to turn into on.
        const DocumentFolder unset = f.folder(4);
        QVERIFY(!(publicRelease ? unset.releaseWebPublic : unset.releaseWebIntern));

        // The server answers with what it got, as it stores it.
        DocumentFolder on = unset;
        (publicRelease ? on.releaseWebPublic : on.releaseWebIntern) = true;
        f.answer(on);
        toggle(unset);
        QVERIFY(f.sentCount(1));
        QCOMPARE(f.sent().at(0).operation, communicator::CRUD_UPDATE);
        QVERIFY(hasFlag(f.sent().at(0).folder));
        QVERIFY(flagOf(f.sent().at(0).folder));
        QTRY_VERIFY((publicRelease ? f.folder(4).releaseWebPublic : f.folder(4).releaseWebIntern) == true);

        DocumentFolder off = on;
        (publicRelease ? off.releaseWebPublic : off.releaseWebIntern) = false;
        f.answer(off);
        // Reads the folder from the tree again instead of using the local copy, so the second
        // toggle works from what the first answer left there. The poll above has made sure that
        // this answer has arrived.
        toggle(f.folder(4));
        QVERIFY(f.sentCount(2));
        // Off must be sent as an explicit false. The getter alone could not show that, because it
        // also returns false for a field that was left out.
        QVERIFY(hasFlag(f.sent().at(1).folder));
        QVERIFY(!flagOf(f.sent().at(1).folder));
        QTRY_VERIFY((publicRelease ? f.folder(4).releaseWebPublic : f.folder(4).releaseWebIntern) == false);
    }

    void renamingSendsTheWholeFolderWithOnlyTheNameChanged() {
        ActionsFixture f;
        // These values are set on a copy and are not in the tree, so the command can only carry
        // them if renameFolder sends the folder it was given and not one it looked up.
        DocumentFolder folder = f.folder(3);
        // The length is passed along because the bytes begin with zeros; read as a C string the
        // timestamp would be empty. The same holds for the std::string it is compared with below.
        folder.timestamp = QByteArray("\x00\x00\x07\xd1", 4);
        folder.createdUserId = 8;
        folder.releaseWebIntern = true;
        folder.description = false;
        DocumentFolder renamed = folder;
        renamed.name = QStringLiteral("Archiv 2024");
        f.answer(renamed);
        f.actions().renameFolder(folder, QStringLiteral("Archiv 2024"), kTenant);

        QVERIFY(f.sentCount(1));
        QCOMPARE(f.sent().first().operation, communicator::CRUD_UPDATE);
        // Compares the whole message, set and unset fields included, so a field that is dropped or
        // added on the way fails the test even though no line here names it.
        QVERIFY(google::protobuf::util::MessageDifferencer::Equals(
            f.sent().first().folder, DocumentMapper::mapProtoDocumentFolder(renamed)));
        QCOMPARE(f.sent().first().folder.timestamp(), std::string("\x00\x00\x07\xd1", 4));
        QTRY_COMPARE(f.controller().getNode(folderKey(3))->title(), QStringLiteral("Archiv 2024"));
        // A rename must keep the node where it was: folder 3 still lies under folder 2.
        QCOMPARE(f.parentOf(3), std::optional(folderKey(2)));
    }

    void movingSendsTheNewParentOrNoneAndMovesTheNode() {
        ActionsFixture f;
        // Folder 3 to the top level: no parent id at all.
        DocumentFolder top = f.folder(3);
        // The scripted answer has to describe the folder after the move, since it is the answer
        // the node's new place is taken from.
        top.parentId = std::nullopt;
        f.answer(top);
        f.actions().moveFolder(f.folder(3), std::nullopt, kTenant);
        QVERIFY(f.sentCount(1));
        QCOMPARE(f.sent().at(0).operation, communicator::CRUD_UPDATE);
        QVERIFY(!f.sent().at(0).folder.has_parent_id());
        QTRY_COMPARE(f.parentOf(3), std::optional(tenantKey(kTenant)));
        // Moving changes the level, so the icon changes too: amber under folder 2, blue grey at
        // the top and, in the second half, amber again under folder 5.
        QCOMPARE(f.controller().getNode(folderKey(3))->iconColor(), DocumentTreeviewMapper::blueGrey);

        // Then under folder 5.
        DocumentFolder under = top;
        under.parentId = 5;
        f.answer(under);
        // The folder is read from the tree once more, where it now has no parent, so this move
        // starts at the top level and not under folder 2.
        f.actions().moveFolder(f.folder(3), 5, kTenant);
        QVERIFY(f.sentCount(2));
        QCOMPARE(f.sent().at(1).folder.parent_id(), 5);
        QTRY_COMPARE(f.parentOf(3), std::optional(folderKey(5)));
        QCOMPARE(f.controller().getNode(folderKey(3))->iconColor(), DocumentTreeviewMapper::amber);
        QVERIFY(f.notices().isEmpty());
    }

    // A failure shows the error's own text once, for a few seconds, and
    // changes neither tree nor list.
    void aFailureShowsItsMessageAndChangesNothing_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("notice");

        // An error envelope with a text of its own is shown word for word, whatever language the
        // text is in.
        QTest::newRow("delete refused, in Italian")
            << "delete" << Reply::errorEnvelope(communicator::AUTH_FORBIDDEN, "Cartella bloccata")
            << "Cartella bloccata";
        // The call itself succeeds here, but the envelope holds no folder. That counts as a
        // failure too, and having no text of its own it gets the general message.
        QTest::newRow("delete answered without folder")
            << "delete" << Reply::answer(communicator::ProtoCommand())
            << "Ordner konnte nicht gespeichert werden.";
        // A failed call shows the general message; its technical detail "down" must not reach the
        // user.
        QTest::newRow("move, the call fails")
            << "move" << Reply::failure(grpc::StatusCode::INVALID_ARGUMENT, "down")
            << "Ordner konnte nicht gespeichert werden.";
        QTest::newRow("rename in conflict")
            << "rename"
            << Reply::errorEnvelope(communicator::DATA_CONFLICT, "The folder was changed meanwhile")
            << "The folder was changed meanwhile";
    }
    void aFailureShowsItsMessageAndChangesNothing() {
        QFETCH(QString, operation);
        QFETCH(Reply, reply);
        QFETCH(QString, notice);

        ActionsFixture f;
        // Kept to tell an untouched tree from a rebuilt one: a rebuild with the same contents
        // would pass the checks on the nodes but have another controller.
        const auto controllerBefore = f.tree->tree()->treeController;
        // Folder 2 lies in the middle of 1 > 2 > 3, so the checks below cover both its own place
        // and that of its child, which a delete carried out too early would remove as well.
        const DocumentFolder folder = f.folder(2);
        f.life.gateway.replyOnce(communicator::DOC_COMMAND_DOCUMENT_FOLDER, reply);
        if (operation == QLatin1String("delete"))
            f.actions().deleteFolder(folder, kTenant);
        else if (operation == QLatin1String("move"))
            f.actions().moveFolder(folder, 5, kTenant);
        else
            f.actions().renameFolder(folder, QStringLiteral("Neu"), kTenant);

        // The notice is the last visible effect of the failure, so waiting for it ensures the
        // action has run its course before the unchanged tree is checked.
        QTRY_COMPARE(f.notices().size(), 1);
        const AppMessage shown = f.notices().first();
        QCOMPARE(shown.text, notice);
        QCOMPARE(shown.type, AppMessageType::error);
        QVERIFY(!shown.persistent);
        QCOMPARE(shown.duration, std::chrono::milliseconds(6000));

        QCOMPARE(f.tree->tree()->treeController, controllerBefore);
        QCOMPARE(f.parentOf(2), std::optional(folderKey(1)));
        QCOMPARE(f.parentOf(3), std::optional(folderKey(2)));
        QCOMPARE(f.folder(2).name, QStringLiteral("Ordner 2"));
        // The list behind the tree is a state of its own and is checked apart from it: all five
        // served folders are still there.
        QCOMPARE(f.scope().existing(foldersByTenantProvider, kTenant)->state().value().size(), 5);
    }
};

ORV_TEST_MAIN(TestFolderActions)

} // namespace tst_folder_actions

#include "tst_folder_actions.moc"
