/*
 * Tests how a selection in the members drawer turns into a list of persons. The selected node
 * gives a MembersSelectedGroupKey with the ids of its groups; the key picks a
 * MembersResultViewNotifier, which asks the server for the persons of those groups and merges them
 * into one sorted list. Fixture provides the scripted register, a scope whose repository talks to
 * it, and a record of the messages on the error bus. The drawer has to be loaded before a node can
 * be selected, and the key may follow a little later, so the tests wait for it before they read a
 * list.
 */
#include <QtTest>

#include <map>
#include <mutex>
#include <set>

#include "core/errors/error_bus.h"
#include "core/grpc/grpc_gateway_service.h"
#include "core/l10n/app_locale.h"
#include "member.pb.h"
#include "modules/member/state/members_result_list.h"
#include "support/scripted_gateway.h"
#include "support/test_gateway.h"
#include "support/test_main.h"
#include "wire/any_codec.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_member_result_list {
using communicator::ProtoQuery;

namespace {

using T = MembersTreeNodeTypes;

// Without a folder the field stays unset, which is not the same as folder 0: the group then stands
// outside all folders.
member::ProtoGroupHeader header(int id, const std::string& name, std::optional<int> folder = {}) {
    member::ProtoGroupHeader h;
    h.set_id(id);
    h.set_name(name);
    if (folder)
        h.set_group_folder_id(*folder);
    return h;
}

member::ProtoGroupFolder folder(int id, const std::string& name) {
    member::ProtoGroupFolder f;
    f.set_id(id);
    f.set_name(name);
    return f;
}

member::ProtoMemberSummary person(int id, const std::string& first, const std::string& last) {
    member::ProtoMemberSummary p;
    p.set_bw_id(id);
    p.set_first_name(first);
    p.set_last_name(last);
    return p;
}

// Group headers, folders and persons all travel in the same stream type: each message is packed
// into the data field of a ProtoQuery.
template <class M> ProtoQuery envelopeOf(const M& message) {
    ProtoQuery q;
    *q.mutable_data() = wire::pack(message);
    return q;
}

constexpr int kTenant = 7;

// Tenant 7's register: folder 7 holds groups 7, 8 and 9; group 10 stands
// alone; folder 20 has no groups. Group 8 is unknown to the server
// unless failing says how it fails; a group of unanswered ends without
// the server's answer.
struct Fixture : ScriptedDataClient<> {
    AppScope scope;
    QStringList errors;
    // Guards the register and the request log below. The responder holds it while it makes a
    // reply, and a test has to take it before it changes one of them.
    std::mutex mutex;
    // The persons are not in sorted order and person 12 is in two groups, so sorting and merging
    // both show in the results.
    std::map<int, std::vector<member::ProtoMemberSummary>> groups{
        {7, {person(3, "Eva", "Zürcher"), person(12, "Anna", "Ärni"), person(5, "Bea", "arni")}},
        {9, {person(12, "Anna", "Ärni"), person(4, "Carl", "Meier")}},
        {10, {person(40, "Otto", "Keller")}}};
    std::set<int> failing;
    std::map<int, grpc::StatusCode> unanswered;
    std::vector<int> asked;

    Fixture() {
        // The error texts are compared in German, so the system language is fixed and the
        // machine's own has no influence.
        scope.overrideWith(systemLocaleProvider,
                           [](AppScope&) { return std::make_unique<QLocale>(QLocale::German); });
        scope.overrideWith(membersRepositoryProvider,
                           [this](AppScope&) { return std::make_unique<MembersRepository>(gateway); });
        ErrorBus& bus = scope.read(errorBusProvider);
        // The bus is also the context object, so the connection ends together with it. It may
        // change to an empty state too; only real messages are collected.
        QObject::connect(&bus, &StateHolder::changed, &bus, [this, &bus] {
            if (bus.state())
                errors.append(bus.state()->message);
        });
        server.setResponder([this](const RecordedRequest& r) -> std::optional<Reply> {
            std::lock_guard lock(mutex);
            std::vector<ProtoQuery> items;
            // Folder 7 and group 7 share their number, so a node is known only by its id and type
            // together.
            if (r.action() == communicator::MEM_QUERY_STREAM_GROUP_HEADERS_BY_TENANT) {
                for (const auto& h : {header(7, "Chor", 7), header(8, "Leer", 7), header(9, "Jugend", 7),
                                      header(10, "Vorstand")})
                    items.push_back(envelopeOf(h));
            } else if (r.action() == communicator::MEM_QUERY_STREAM_FOLDERS_BY_TENANT) {
                for (const auto& f : {folder(7, "Musik"), folder(20, "Archiv")})
                    items.push_back(envelopeOf(f));
            } else if (r.action() == communicator::MEM_QUERY_STREAM_MEMBER_DATA_BY_GROUP_HEADER) {
                const int group = r.query->get_id();
                // Logged before a failure is chosen, so askedGroups() also holds the groups that
                // failed.
                asked.push_back(group);
                // Looked at first: a group in both unanswered and failing ends with the gRPC
                // status, not with the server's error.
                if (const auto it = unanswered.find(group); it != unanswered.end())
                    return Reply::failure(it->second, "no answer");
                if (failing.count(group))
                    return Reply::errorEnvelope(communicator::SYSTEM_INTERNAL_ERROR, "kaputt");
                const auto it = groups.find(group);
                // DATA_NOT_FOUND is no failure for the list: it counts the group as one without
                // persons and posts no message.
                if (it == groups.end())
                    return Reply::errorEnvelope(communicator::DATA_NOT_FOUND, "unknown group");
                for (const auto& p : it->second)
                    items.push_back(envelopeOf(p));
            } else {
                return std::nullopt;
            }
            return Reply::stream(std::move(items));
        });
    }

    // Returns a copy made under the lock, so the caller can read it while further requests are
    // logged.
    std::vector<int> askedGroups() {
        std::lock_guard lock(mutex);
        return asked;
    }

    MembersDrawerNotifier& drawer() {
        MembersDrawerNotifier& d = scope.read(membersDrawerProvider, kTenant);
        // Callers go straight to value(), which needs a finished load. A drawer that does not load
        // ends the program here, as a helper that returns a reference has no other way to report
        // it.
        if (!TestGateway::waitFor([&] { return d.state().hasValue(); }))
            qFatal("drawer did not load");
        return d;
    }

    // Selects a node of the drawer as a tap on it would.
    void select(T type, qint64 id) {
        MembersDrawerNotifier& d = drawer();
        // {7, groupFolder} finds "Musik" and {7, groupHeader} finds "Chor".
        const auto node = d.state().value().treeController->getNode({id, type});
        if (!node)
            qFatal("no such node");
        d.setSelectedNode(*node, node->title());
    }

    // The loaded list of the key the drawer's selection gives.
    const GenericResultViewState* listOfSelection(Watch<MembersSelectedGroupKey>& key) {
        // Gives null without a key, when the load does not end in time, and when it ends in an
        // error. The pointer leads into the notifier's state, so use it only until that state
        // changes.
        if (!key->state())
            return nullptr;
        MembersResultViewNotifier& list = scope.read(membersResultViewProvider, *key->state());
        // Loading also ends with an error, hence the separate question for a value below.
        if (!TestGateway::waitFor([&] { return !list.state().isLoading(); }))
            return nullptr;
        return list.state().hasValue() ? &list.state().value() : nullptr;
    }
};

QStringList idsOf(const GenericResultViewState& state) {
    QStringList out;
    for (const ResultEntry& e : state.results)
        out << e->id();
    return out;
}

} // namespace

class TestMemberResultList : public QObject {
    Q_OBJECT

private slots:
    void mergeKeepsFirstOccurrenceAndSortsByFoldedNames_data() {
        QTest::addColumn<QList<QList<PersonSummaryModel>>>("groups");
        QTest::addColumn<QList<int>>("ids");
        // Folding turns "Ä" into "a" and drops the case, so "Ärni", "arni" and "Arni" count as one
        // last name. Anna then comes before the two Beas, and of those id 2 comes before 5.
        const PersonSummaryModel anna{12, "Anna", "Ärni"};
        const PersonSummaryModel annaAgain{12, "Hanna", "Zoller"};
        const PersonSummaryModel bea{5, "Bea", "arni"};
        const PersonSummaryModel twin{2, "Bea", "Arni"};
        QTest::newRow("folded last names, then first names, then ids")
            << QList<QList<PersonSummaryModel>>{{bea, anna, twin}} << QList<int>{12, 2, 5};
        // Person 12 comes again in the second group as Hanna Zoller. If the later record won, she
        // would sort behind "arni" and the ids would be 5, 12.
        QTest::newRow("a person of two groups once, as first met")
            << QList<QList<PersonSummaryModel>>{{anna}, {annaAgain, bea}} << QList<int>{12, 5};
        QTest::newRow("no groups") << QList<QList<PersonSummaryModel>>{} << QList<int>{};
    }
    void mergeKeepsFirstOccurrenceAndSortsByFoldedNames() {
        QFETCH(QList<QList<PersonSummaryModel>>, groups);
        QFETCH(QList<int>, ids);
        const QList<PersonSummaryModel> merged = MembersResultViewNotifier::mergePersons(groups);
        QList<int> got;
        for (const PersonSummaryModel& p : merged)
            got << p.id;
        QCOMPARE(got, ids);
        // The ids alone do not show which of the two records of person 12 was kept; the first name
        // does.
        if (!merged.isEmpty() && merged.first().id == 12)
            QCOMPARE(merged.first().firstName, QStringLiteral("Anna"));
    }

    void aGroupListsItsPersonsAndItsKeyHoldsOnlyItsOwnId() {
        Fixture f;
        // Watched before anything is selected, so the test sees the key appear after the tap.
        Watch<MembersSelectedGroupKey> key = f.scope.watch(membersSelectedGroupKeyProvider, kTenant);
        f.select(T::groupHeader, 7);
        QTRY_VERIFY(key->state().has_value());
        QCOMPARE(key->state()->ids, QList<int>{7});
        QCOMPARE(key->state()->nodeType, ResultNodeType::groupHeader);
        const GenericResultViewState* list = f.listOfSelection(key);
        QVERIFY(list);
        // The server sends 3, 12, 5; the list has them by last and first name: Anna Ärni, Bea
        // arni, Eva Zürcher.
        QCOMPARE(idsOf(*list), (QStringList{"12", "5", "3"}));
        QCOMPARE(list->headerTitle, QStringLiteral("Chor"));
        QVERIFY(f.errors.isEmpty());
    }

    void folderAndGroupOfTheSameIdAreTwoLists() {
        Fixture f;
        Watch<MembersSelectedGroupKey> key = f.scope.watch(membersSelectedGroupKeyProvider, kTenant);
        f.select(T::groupFolder, 7);
        QTRY_VERIFY(key->state() && key->state()->nodeType == ResultNodeType::groupFolder);
        // Tree order: the groups by title.
        QCOMPARE(key->state()->ids, (QList<int>{7, 9, 8}));
        const GenericResultViewState* folderList = f.listOfSelection(key);
        QVERIFY(folderList);
        // Group 8 is unknown (an empty group, no message); 12 is in 7 and 9.
        QCOMPARE(idsOf(*folderList), (QStringList{"12", "5", "4", "3"}));
        QVERIFY(f.errors.isEmpty());

        // The same id with the other type gives a second key, and with it a list of its own beside
        // the folder's.
        f.select(T::groupHeader, 7);
        // The folder's key may still be there, so waiting for just any key could end at once with
        // the old one. The node type tells the two apart.
        QTRY_VERIFY(key->state() && key->state()->nodeType == ResultNodeType::groupHeader);
        const GenericResultViewState* groupList = f.listOfSelection(key);
        QVERIFY(groupList);
        QCOMPARE(idsOf(*groupList), (QStringList{"12", "5", "3"}));
    }

    void aFailingGroupPostsOneMessageAndTheOthersStillList() {
        Fixture f;
        {
            // Group 8 comes after the failing group 9 in the folder. With a person in it, the
            // result shows that a failure does not stop the groups that follow.
            std::lock_guard lock(f.mutex);
            f.failing.insert(9);
            f.groups[8] = {person(60, "Ida", "Berg")};
        }
        Watch<MembersSelectedGroupKey> key = f.scope.watch(membersSelectedGroupKeyProvider, kTenant);
        f.select(T::groupFolder, 7);
        QTRY_VERIFY(key->state() && key->state()->nodeType == ResultNodeType::groupFolder);
        const GenericResultViewState* list = f.listOfSelection(key);
        QVERIFY(list);
        // Person 4 is only in group 9 and is missing. Person 12 is in it too, but is listed
        // through group 7.
        QCOMPARE(idsOf(*list), (QStringList{"12", "5", "60", "3"}));
        QCOMPARE(f.errors, QStringList{"Die Mitglieder konnten nicht geladen werden."});
    }

    // Unlike the server's error, a group that brought no answer would leave
    // a list that passes for whole: the list fails with the cause, which its
    // view names, and lists every group once the program runs its failed
    // loads again.
    void aGroupWithoutAnAnswerFailsTheListWithItsCause_data() {
        // The enums go through the table as int, because a column needs a type known to Qt's
        // meta-type system.
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("cause");
        QTest::newRow("out of reach") << int(grpc::StatusCode::UNAVAILABLE) << int(FailureCause::transport);
        QTest::newRow("no answer in time")
            << int(grpc::StatusCode::DEADLINE_EXCEEDED) << int(FailureCause::deadline);
    }
    void aGroupWithoutAnAnswerFailsTheListWithItsCause() {
        QFETCH(int, code);
        QFETCH(int, cause);
        Fixture f;
        {
            std::lock_guard lock(f.mutex);
            f.unanswered[9] = grpc::StatusCode(code);
            f.groups[8] = {person(60, "Ida", "Berg")};
        }
        Watch<MembersSelectedGroupKey> key = f.scope.watch(membersSelectedGroupKeyProvider, kTenant);
        f.select(T::groupFolder, 7);
        QTRY_VERIFY(key->state() && key->state()->nodeType == ResultNodeType::groupFolder);
        MembersResultViewNotifier& list = f.scope.read(membersResultViewProvider, *key->state());
        // Twice the default of QTRY_VERIFY, which is five seconds, to leave the load time to end
        // in its error.
        QTRY_VERIFY_WITH_TIMEOUT(list.state().hasError(), 10000);
        QCOMPARE(int(list.state().errorCause()), cause);
        // The cause is kept in the list's own state, and nothing goes to the error bus. A group
        // that the server answers with an error does the opposite: the list stays and a message is
        // posted.
        QVERIFY(f.errors.isEmpty());

        {
            // The server answers again from here on, but the list does not notice by itself:
            // rebuildFailed() makes it load once more.
            std::lock_guard lock(f.mutex);
            f.unanswered.clear();
        }
        f.scope.rebuildFailed();
        QTRY_VERIFY(list.state().hasValue());
        // Read through the reference taken before the failure: the same notifier has loaded again.
        // Carl Meier, id 4, is now listed between Berg and Zürcher.
        QCOMPARE(idsOf(list.state().value()), (QStringList{"12", "5", "60", "4", "3"}));
        QVERIFY(f.errors.isEmpty());
    }

    void aFolderWithoutGroupsIsEmptyWithoutARequest() {
        Fixture f;
        Watch<MembersSelectedGroupKey> key = f.scope.watch(membersSelectedGroupKeyProvider, kTenant);
        f.select(T::groupFolder, 20);
        // Waits for the node's id, because ids is empty here although the key is valid.
        QTRY_VERIFY(key->state() && key->state()->nodeId == 20);
        QVERIFY(key->state()->ids.isEmpty());
        MembersResultViewNotifier& list = f.scope.read(membersResultViewProvider, *key->state());
        // Published at once, without waiting for anything.
        QVERIFY(list.state().hasValue());
        QVERIFY(list.state().value().results.isEmpty());
        QCOMPARE(list.state().value().resultNodeType, ResultNodeType::groupFolder);
        // The log holds only requests for the persons of a group. The headers and folders for the
        // tree were still fetched.
        QVERIFY(f.askedGroups().empty());
    }

    void whileTheDrawerReloadsThereIsNoKeyAndNoResults() {
        Fixture f;
        Watch<MembersSelectedGroupKey> key = f.scope.watch(membersSelectedGroupKeyProvider, kTenant);
        Watch<MembersHasResults> has = f.scope.watch(membersHasResultsProvider, kTenant);
        f.select(T::groupHeader, 10);
        // Group 10 has one person, so there are results to lose in the reload.
        QTRY_VERIFY(has->state());
        f.drawer().reload();
        // Checked right after reload() and without a wait: key and results have to go at once, so
        // that nothing keeps working with the old tree.
        QVERIFY(!key->state());
        QVERIFY(!has->state());
        // The selection outlives the reload. Once the new tree is there the key returns without
        // another tap.
        QTRY_VERIFY(key->state().has_value());
    }
};

ORV_TEST_MAIN(TestMemberResultList)

} // namespace tst_member_result_list

#include "tst_member_result_list.moc"
