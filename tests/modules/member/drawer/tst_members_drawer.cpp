/*
 * Checks how the members drawer turns two server lists, group headers and group folders, into a
 * tree with a selection, and how it behaves on errors, language changes, reloads and start-up.
 * Reading the drawer from the scope for a tenant creates it and starts its load; the fixture's
 * responder then answers from the register of the tenant named in the call. Registers and failures
 * must therefore be set before the first read. Several tests remove that responder to script
 * refused or held replies. Loading is asynchronous, so tests wait for a state before they look at
 * the tree.
 */
#include <QtTest>

#include "core/errors/error_bus.h"
#include "core/grpc/grpc_gateway_service.h"
#include "core/l10n/app_locale.h"
#include "core/permissions/module_keys.h"
#include "core/startup/module_bootstrap.h"
#include "member.pb.h"
#include "modules/member/member_app.h"
#include "modules/member/member_registration.h"
#include "modules/member/state/group_stores.h"
#include "modules/member/state/members_drawer_notifier.h"
#include "support/await_answer.h"
#include "support/log_recorder.h"
#include "support/scripted_gateway.h"
#include "support/test_gateway.h"
#include "support/test_main.h"
#include "wire/any_codec.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_members_drawer {
using communicator::ProtoQuery;

namespace {

using T = MembersTreeNodeTypes;
using Key = SuperNodeKey<T>;
using Node = SuperTreeNode<T>;

template <class M> ProtoQuery envelopeOf(const M& message) {
    ProtoQuery q;
    *q.mutable_data() = wire::pack(message);
    return q;
}

// Without a folder the field stays unset, and the group then belongs directly below the person
// groups root.
member::ProtoGroupHeader header(int id, const std::string& name, std::optional<int> folder = {}) {
    member::ProtoGroupHeader h;
    h.set_id(id);
    h.set_name(name);
    if (folder)
        h.set_group_folder_id(*folder);
    return h;
}

// Without a parent the folder is a top-level one below the person groups root.
member::ProtoGroupFolder folder(int id, const std::string& name, std::optional<int> parent = {}) {
    member::ProtoGroupFolder f;
    f.set_id(id);
    f.set_name(name);
    if (parent)
        f.set_parent_id(*parent);
    return f;
}

// A register per tenant, answered by the tenant the call names.
struct Register {
    std::vector<member::ProtoGroupHeader> headers;
    std::vector<member::ProtoGroupFolder> folders;
};

// Wires a scope to the scripted server. The scope is a member while the gateway sits in the base
// class, so the repository made in the scope is gone before the gateway it refers to.
struct Fixture : ScriptedDataClient<> {
    std::map<int, Register> registers;
    // Actions answered with a failure of the call instead.
    std::map<int, Reply> failing;
    // Guards registers and failing, which a test writes and the responder reads while calls are
    // being answered.
    std::mutex mutex;
    AppScope scope;
    // Every message the error bus showed, in order, so tests can check both the wording and the
    // sequence.
    QStringList errors;

    Fixture() {
        // Fixes the system language, because titles and messages are compared as German text
        // whatever machine the tests run on.
        scope.overrideWith(systemLocaleProvider,
                           [](AppScope&) { return std::make_unique<QLocale>(QLocale::German); });
        scope.overrideWith(membersRepositoryProvider,
                           [this](AppScope&) { return std::make_unique<MembersRepository>(gateway); });
        // Connected before any drawer is read, so that messages of the very first load are caught
        // too. A change to an empty state is skipped.
        ErrorBus& bus = scope.read(errorBusProvider);
        QObject::connect(&bus, &StateHolder::changed, &bus, [this, &bus] {
            if (bus.state())
                errors.append(bus.state()->message);
        });
        server.setResponder([this](const RecordedRequest& r) -> std::optional<Reply> {
            std::lock_guard lock(mutex);
            // Looked up before the register, so a failing action is refused for every tenant until
            // its entry is removed.
            if (const auto failure = failing.find(r.action()); failure != failing.end())
                return failure->second;
            // Indexing the map creates an empty register for a tenant that was never set up;
            // tenant 9 below gets two empty lists this way.
            const Register& reg = registers[std::stoi(r.header("tenant-id").value_or("0"))];
            std::vector<ProtoQuery> items;
            if (r.action() == 305) {
                for (const auto& h : reg.headers)
                    items.push_back(envelopeOf(h));
            } else if (r.action() == 306) {
                for (const auto& f : reg.folders)
                    items.push_back(envelopeOf(f));
            } else {
                return std::nullopt;
            }
            return Reply::stream(std::move(items));
        });
    }

    // Replaces the tenant's whole register. A tree that is already loaded does not change until
    // the drawer asks the server again.
    void setRegister(int tenant, Register reg) {
        std::lock_guard lock(mutex);
        registers[tenant] = std::move(reg);
    }

    MembersDrawerNotifier& drawer(int tenant) { return scope.read(membersDrawerProvider, tenant); }

    // Aborts the run if no value arrives, since there would be nothing to return. The reference
    // reaches into the drawer's state, so tests that reload afterwards take a copy.
    const MembersDrawerState& loaded(int tenant) {
        MembersDrawerNotifier& d = drawer(tenant);
        if (!TestGateway::waitFor([&] { return d.state().hasValue(); }))
            qFatal("drawer did not load");
        return d.state().value();
    }
};

// A folder holding a sub-folder with one group, and two groups of its own.
Register nested() {
    // Below root 2 this gives "Erwachsene" (1) and the group "Rest" (20). Folder 1 holds "Kreise"
    // (2), with group 13 in it, and the groups 12 "Alpha" and 11 "Zeta", listed here out of title
    // order on purpose of the sort check.
    return {{header(11, "Zeta", 1), header(12, "Alpha", 1), header(13, "Mitte", 2), header(20, "Rest")},
            {folder(1, "Erwachsene"), folder(2, "Kreise", 1)}};
}

// Lists direct children only, in the order the tree keeps them. The key must exist, because the
// node is dereferenced unchecked.
QStringList titlesBelow(const MembersTreeController& c, const Key& key) {
    QStringList out;
    for (const Key& k : c.getNode(key)->children())
        out.append(c.getNode(k)->title());
    return out;
}

} // namespace

// Every slot builds its own fixture, so registers, stores and drawers do not carry over from one
// test to the next.
class TestMembersDrawer : public QObject {
    Q_OBJECT

private slots:
    void loadOpensThePersonGroupsAndSelectsTheirFirstChild() {
        Fixture f;
        f.setRegister(3, nested());
        const MembersDrawerState& state = f.loaded(3);
        const MembersTreeController& c = *state.treeController;
        // Keys pair an id with a type because ids repeat across types: root 2 and folder 2 are
        // different nodes. Root 2 is the one that holds the person groups.
        QVERIFY(c.getNode({2, T::groupFolderRoot})->isExpanded());
        QVERIFY(!c.getNode({1, T::groupFolderRoot})->isExpanded());
        QCOMPARE(titlesBelow(c, {2, T::groupFolderRoot}), (QStringList{"Erwachsene", "Rest"}));
        QCOMPARE(state.selectedNodeId, 1);
        QCOMPARE(state.selectedNodeType, T::groupFolder);
        QCOMPARE(state.selectedTitle, "Erwachsene");
        // The sub-folder's group first, then the folder's own two by title.
        QCOMPARE(state.groupHeaderIds, (QList<qint64>{13, 12, 11}));
        // The selection is kept twice, in the drawer's state and in the tree controller, and the
        // two must agree.
        QCOMPARE(c.selectedNode()->key(), (Key{1, T::groupFolder}));
        // The stores hold the raw lists of the load.
        QCOMPARE(f.scope.read(groupHeaderNotifierProvider).state().size(), 4);
        QCOMPARE(f.scope.read(groupFolderNotifierProvider).state().size(), 2);
        QVERIFY(f.errors.isEmpty());
    }

    // Lists the server refused: shown, and the tree is built without them.
    void failedListsAreShownAndLeaveTheRootsWithoutSelection() {
        Fixture f;
        // Takes away the fixture's responder, which would otherwise answer both actions from an
        // empty register, so that the replies scripted below apply.
        f.server.setResponder({});
        f.server.reply(305, Reply::errorEnvelope(communicator::SYSTEM_INTERNAL_ERROR, "kaputt"));
        f.server.reply(306, Reply::errorEnvelope(communicator::SYSTEM_UNAVAILABLE, "Wartung"));
        const MembersDrawerState& state = f.loaded(3);
        // The order is part of the check: the header message comes before the folder message.
        QCOMPARE(f.errors, (QStringList{"Die Gruppen-Header konnten nicht geladen werden.",
                                        "Die Gruppenordner konnten nicht geladen werden."}));
        // With no child below the root there is nothing to select, so all four fields stay empty
        // instead of pointing at the root.
        QVERIFY(!state.selectedNodeId && !state.groupHeaderIds && !state.selectedTitle &&
                !state.selectedNodeType);
        QVERIFY(titlesBelow(*state.treeController, {1, T::groupFolderRoot}).isEmpty());
        QVERIFY(titlesBelow(*state.treeController, {2, T::groupFolderRoot}).isEmpty());
    }

    // A list that brought no answer (the server out of reach, no answer
    // in time): shown as a refused one, but the drawer holds the error with
    // its cause instead of a tree without the list, and loads again when
    // the program runs its failed loads again.
    void aListWithoutAnswerLeavesTheDrawerInErrorUntilItLoadsAgain_data() {
        // Status and cause travel as plain integers and are cast back in the test, which spares
        // registering both enums as column types.
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("cause");
        QTest::newRow("headers out of reach")
            << 305 << int(grpc::StatusCode::UNAVAILABLE) << int(FailureCause::transport);
        QTest::newRow("folders late")
            << 306 << int(grpc::StatusCode::DEADLINE_EXCEEDED) << int(FailureCause::deadline);
    }
    void aListWithoutAnswerLeavesTheDrawerInErrorUntilItLoadsAgain() {
        QFETCH(int, action);
        QFETCH(int, code);
        QFETCH(int, cause);
        Fixture f;
        f.setRegister(3, nested());
        {
            // The failure has to be in place before the drawer is read below, as that read starts
            // the load.
            std::lock_guard lock(f.mutex);
            f.failing.emplace(action, Reply::failure(grpc::StatusCode(code), "no answer"));
        }
        MembersDrawerNotifier& d = f.drawer(3);
        QVERIFY(TestGateway::waitFor([&] { return !d.state().isLoading(); }));
        QVERIFY(d.state().hasError());
        QVERIFY(d.state().errorCause() == FailureCause(cause));
        QCOMPARE(f.errors.size(), 1);

        {
            // The server recovers first; the retry below then meets the normal register.
            std::lock_guard lock(f.mutex);
            f.failing.clear();
        }
        d.rebuildIfFailed();
        QVERIFY(TestGateway::waitFor([&] { return d.state().hasValue(); }));
        // Equal to the ids of an undisturbed load, so nothing of the failed attempt is left in the
        // tree.
        QCOMPARE(d.state().value().groupHeaderIds, (QList<qint64>{13, 12, 11}));
    }

    // Group 5 names folder 42 and folder 8 names parent 77, and neither exists. Both must be
    // missing from the tree while group 6 is kept.
    void orphansAreLoggedOnceAndLeftOut() {
        Fixture f;
        LogRecorder log;
        f.setRegister(3, {{header(5, "Lost", 42), header(6, "Kept")}, {folder(8, "Waise", 77)}});
        const MembersDrawerState& state = f.loaded(3);
        QCOMPARE(titlesBelow(*state.treeController, {2, T::groupFolderRoot}), (QStringList{"Kept"}));
        QList<DebugLogEntry> warnings = log.at(LogLevel::warning);
        // Other warnings may be recorded as well, so the list is narrowed to the orphan message
        // before counting.
        warnings.removeIf([](const DebugLogEntry& e) { return !e.message.startsWith("Orphan"); });
        // Both orphans share one entry, with the folder named before the group.
        QCOMPARE(warnings.size(), 1);
        QCOMPARE(warnings[0].message, "Orphan nodes: NodeKey(id: 8, type: MembersTreeNodeTypes.groupFolder), "
                                      "NodeKey(id: 5, type: MembersTreeNodeTypes.groupHeader)");
    }

    // The French name has blanks around it and is expected trimmed. "Band" has no French name, so
    // its plain name stands in for it.
    void aLanguageChangeRebuildsWithItsTitles() {
        Fixture f;
        member::ProtoGroupHeader choir = header(4, "Chor");
        choir.set_name_fr(" Chorale ");
        f.setRegister(3, {{choir, header(5, "Band")}, {}});
        QCOMPARE(f.loaded(3).selectedTitle, "Band");
        MembersDrawerNotifier& drawer = f.drawer(3);
        // Copied, because the reload replaces the drawer's state and the old tree is still needed
        // for the comparison.
        MembersDrawerState before = drawer.state().value();
        f.scope.read(appLocaleProvider).set(AppLanguage::fr);
        // The change marks the drawer as loading at once, within the call to set. Without this,
        // the wait below could be met by the old value.
        QVERIFY(drawer.state().isLoading());
        QVERIFY(TestGateway::waitFor([&] { return drawer.state().hasValue(); }));
        const MembersDrawerState& after = drawer.state().value();
        QVERIFY(after.treeController != before.treeController);
        QCOMPARE(after.treeController->getNode({2, T::groupFolderRoot})->title(), "Groupes de personnes");
        QCOMPARE(titlesBelow(*after.treeController, {2, T::groupFolderRoot}),
                 (QStringList{"Band", "Chorale"}));
        QCOMPARE(after.selectedTitle, "Band");
    }

    // Both registers use group id 1, so a tree shared between tenants would show the wrong title.
    void eachTenantKeepsItsOwnTree() {
        Fixture f;
        f.setRegister(3, {{header(1, "Drei")}, {}});
        f.setRegister(7, {{header(1, "Sieben"), header(2, "Sieben B")}, {}});
        const MembersDrawerState& three = f.loaded(3);
        const MembersDrawerState& seven = f.loaded(7);
        QCOMPARE(titlesBelow(*three.treeController, {2, T::groupFolderRoot}), (QStringList{"Drei"}));
        QCOMPARE(titlesBelow(*seven.treeController, {2, T::groupFolderRoot}),
                 (QStringList{"Sieben", "Sieben B"}));
        QCOMPARE(f.drawer(3).tenantId(), 3);
        // The stores hold the latest load.
        QCOMPARE(f.scope.read(groupHeaderNotifierProvider).state().size(), 2);
    }

    void aSelectionDuringAReloadAppliesToTheEarlierValue() {
        Fixture f;
        f.setRegister(3, nested());
        MembersDrawerNotifier& drawer = f.drawer(3);
        const MembersDrawerState first = f.loaded(3);
        // Copied as well, so the node stays usable independently of the tree it came from.
        const Node sub = *first.treeController->getNode({2, T::groupFolder});

        // Nothing to select while the very first load runs.
        MembersDrawerNotifier& other = f.drawer(9);
        other.setSelectedNode(sub, "Kreise");
        QVERIFY(other.state().isLoading());
        // Lets tenant 9 finish before the server's script is exchanged, so its calls do not meet
        // the replies meant for the reload.
        QVERIFY(TestGateway::waitFor([&] { return other.state().hasValue(); }));

        f.server.setResponder({});
        f.server.reply(305, Reply::stream({envelopeOf(header(30, "Neu"))}).held());
        drawer.reload();
        // Makes sure the reload has reached the server and is stuck there, so the selection below
        // surely falls in the middle of it.
        QVERIFY(f.server.waitForHeld(1));
        QVERIFY(drawer.state().isLoading());
        drawer.setSelectedNode(sub, "Kreise");
        // Selecting turns the loading state back into a value built on the earlier tree. Folder 2
        // holds group 13 alone, hence the single id.
        QVERIFY(drawer.state().hasValue());
        QCOMPARE(drawer.state().value().treeController, first.treeController);
        QCOMPARE(drawer.state().value().selectedNodeId, 2);
        QCOMPARE(drawer.state().value().selectedNodeType, T::groupFolder);
        QCOMPARE(drawer.state().value().groupHeaderIds, (QList<qint64>{13}));

        // The reload's outcome replaces it with a fresh tree and selection.
        f.server.releaseHeld();
        // Waits for another tree rather than for a value, since the selection has already given
        // the state a value.
        QVERIFY(TestGateway::waitFor(
            [&] { return drawer.state().value().treeController != first.treeController; }));
        QCOMPARE(drawer.state().value().selectedTitle, "Neu");
    }

    // Holds the header reply back to show that start-up stays in loading until the drawer's first
    // load is through.
    void bootstrapCompletesAfterTheFirstLoad() {
        Fixture f;
        registerMembersModule(f.scope);
        f.server.setResponder({});
        f.server.reply(305, Reply::stream({envelopeOf(header(1, "Chor"))}).held());
        ModuleBootstrapNotifier& boot = f.scope.read(moduleBootstrapProvider, {ModuleKeys::members, 3});
        QVERIFY(f.server.waitForHeld(1));
        QVERIFY(boot.state().isLoading());
        // Asks for an existing drawer without creating one. Reading it through f.drawer would
        // create it and so prove nothing about the bootstrap.
        QVERIFY(f.scope.existing(membersDrawerProvider, 3));
        f.server.releaseHeld();
        QVERIFY(TestGateway::waitFor([&] { return boot.state().hasValue(); }));
        QVERIFY(f.drawer(3).state().hasValue());

        // A drawer already loaded answers at once, but never inside the call.
        const Status started = awaitOne<Status>([&](QObject* context, Callback<Status> done) {
            MemberApp::bootstrap(f.scope, 3, context, done);
        });
        QVERIFY(started.isOk());
    }

    // Uses a scope of its own, whose repository provider throws until the flag is set. The fixture
    // still supplies gateway and server.
    void aLoadThatCannotRunEndsInErrorAndChecksAgain() {
        Fixture f;
        AppScope scope;
        scope.overrideWith(systemLocaleProvider,
                           [](AppScope&) { return std::make_unique<QLocale>(QLocale::German); });
        bool available = false;
        scope.overrideWith(membersRepositoryProvider, [&](AppScope&) -> std::unique_ptr<MembersRepository> {
            if (!available)
                throw ScopeError("no gateway");
            return std::make_unique<MembersRepository>(f.gateway);
        });
        f.setRegister(3, {{header(1, "Chor")}, {}});
        MembersDrawerNotifier& drawer = scope.read(membersDrawerProvider, 3);
        // No waiting is needed: the provider throws while the drawer is being built, so the error
        // is there as soon as the read returns.
        QVERIFY(drawer.state().hasError());
        // The start-up fails with it (reading the drawer tried once more).
        const Status outcome = awaitOne<Status>(
            [&](QObject* context, Callback<Status> done) { MemberApp::bootstrap(scope, 3, context, done); });
        QVERIFY(!outcome.isOk());
        QVERIFY(drawer.state().hasError());

        available = true;
        // The same drawer object tries again and, with the provider now working, loads tenant 3 as
        // usual.
        drawer.checkState();
        QVERIFY(TestGateway::waitFor([&] { return drawer.state().hasValue(); }));
        QCOMPARE(drawer.state().value().selectedTitle, "Chor");
    }
};

ORV_TEST_MAIN(TestMembersDrawer)

} // namespace tst_members_drawer

#include "tst_members_drawer.moc"
