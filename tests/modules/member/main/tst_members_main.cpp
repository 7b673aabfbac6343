/*
 * Loads the member page against a server inside the test process and checks the resulting state,
 * the reported errors and the exact requests sent. MembersMainNotifier asks through the
 * repositories and a gateway; the server's responder refuses the requests marked as failing and
 * passes the rest to the devserver's record store. A test seeds the records, settles a page, then
 * reads its state and takes the requests with sent(). The household and the set of failing
 * requests are shared between test and server callbacks under one mutex.
 */
#include <QtTest>

#include <algorithm>
#include <mutex>
#include <set>

#include "core.pb.h"
#include "core/errors/error_bus.h"
#include "core/grpc/grpc_gateway_service.h"
#include "core/l10n/app_locale.h"
#include "core/repository/core_repository.h"
#include "devserver/file_transfers.h"
#include "devserver/record_store.h"
#include "devserver/sample/sample.h"
#include "member.pb.h"
#include "modules/member/data/members_repository.h"
#include "modules/member/state/members_main_notifier.h"
#include "support/repository_fixture.h"
#include "support/test_gateway.h"
#include "support/test_main.h"
#include "wire/any_codec.h"

using namespace orv;
using namespace orv::devserver;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_members_main {

namespace {

// Records are stored under this tenant and the page keys name it too; the two must agree for a
// page to find its form.
constexpr int kTenant = 40;
// Cell settings that hide the cell they are attached to.
const QString kHidden = QStringLiteral("<c><FeldNichtSichtbar>true</FeldNichtSichtbar></c>");

// What a request asked for: "300", "802", or "800 <kind>" for a text list.
std::string describe(const RecordedRequest& r) {
    std::string out = std::to_string(r.action());
    core::ProtoTxt asked;
    // unpackInto returns something true on failure, so the kind is added only after a successful
    // unpack. A request for the list "place" becomes "800 place"; one that cannot be read stays
    // "800".
    if (r.action() == 800 && r.query && !wire::unpackInto(r.query->data(), asked))
        out += " " + asked.txt_art();
    return out;
}

// The devserver's core lists and a household of this test behind a test
// gateway; any request named in failing is refused with an error envelope.
struct Fixture : DataClientFixture<> {
    // Declared before files, which takes its path: members are built in this order and destroyed
    // in reverse, so the directory outlasts its user.
    QTemporaryDir dir;
    FileTransfers files{store, dir.path()};
    AppScope scope;
    // Messages from the error bus in the order they were reported.
    QStringList errors;

    // Guards failing and family, which the server's callbacks read while a test may change them.
    std::mutex mutex;
    // Holds texts exactly as describe() writes them.
    std::set<std::string> failing;
    member::ProtoHhBwFamily family;

    Fixture() {
        installCoreSample(store, files, {});
        // Answers with the current household whichever person is asked for, so even a person
        // outside it gets these members.
        store.onQuery(communicator::MEM_QUERY_FAMILY_BY_KEY, [this](Records&, const StoreCall& call) {
            std::lock_guard lock(mutex);
            communicator::ProtoQuery answer;
            answer.set_action(call.query->action());
            *answer.mutable_data() = wire::pack(family);
            return StoreAnswer{Reply::answer(std::move(answer)), {}};
        });
        server.setResponder([this](const RecordedRequest& r) -> std::optional<Reply> {
            {
                // The inner block gives the mutex back before the store answers. The household
                // handler above locks the same mutex, which is not recursive, so keeping it here
                // would block the household request forever.
                std::lock_guard lock(mutex);
                if (failing.count(describe(r)))
                    return Reply::errorEnvelope(communicator::SYSTEM_UNAVAILABLE, "Wartung");
            }
            return store.answer(r);
        });
        // Fixes the system language, so that texts do not depend on the machine running the test.
        scope.overrideWith(systemLocaleProvider,
                           [](AppScope&) { return std::make_unique<QLocale>(QLocale::German); });
        // This and the next override send the repositories through the fixture's own gateway. The
        // lambdas keep this, so the fixture has to stay where it was built.
        scope.overrideWith(membersRepositoryProvider,
                           [this](AppScope&) { return std::make_unique<MembersRepository>(gateway); });
        scope.overrideWith(coreRepositoryProvider,
                           [this](AppScope&) { return std::make_unique<CoreRepository>(gateway); });
        ErrorBus& bus = scope.read(errorBusProvider);
        // The bus is also the context object, which ends the connection together with the bus.
        QObject::connect(&bus, &StateHolder::changed, &bus, [this, &bus] {
            // The bus may also change to having no error; such a change adds no message.
            if (bus.state())
                errors.append(bus.state()->message);
        });
    }

    // Refuses a request from now on, or with on = false answers it normally again. The text is
    // compared as a whole: "800 place" leaves the other text lists working.
    void fail(const std::string& request, bool on = true) {
        std::lock_guard lock(mutex);
        if (on)
            failing.insert(request);
        else
            failing.erase(request);
    }

    // Members as (id, person key); every one in household 7.
    void setHousehold(std::vector<std::pair<int, int>> members,
                      std::vector<std::pair<int, std::string>> values = {}) {
        std::lock_guard lock(mutex);
        // Each call replaces the household completely, so setHousehold({}) leaves one without
        // members or values.
        family.Clear();
        for (auto [id, person] : members) {
            member::ProtoHhBw* m = family.add_entries();
            m->set_id(id);
            m->set_key_id_hh(7);
            m->set_key_id_bw(person);
            m->set_state_id(1);
        }
        for (auto [fieldId, value] : values) {
            member::ProtoData* d = family.add_datas();
            d->set_field_id(fieldId);
            // Values hang on household 7, like the members' key above, and not on a single person.
            d->set_key_id(7);
            d->set_value(value);
        }
    }

    void addTxt(const std::string& kind, int id, const std::string& name) {
        core::ProtoTxt t;
        t.set_id(id);
        // The kind is what a text list request names, as in "800 konfession".
        t.set_txt_art(kind);
        t.set_txt_name(name);
        store.withRecords([&](Records& r) { r.insert(kTenant, "txt", t); });
    }
    void addField(int id, const std::string& sys, const std::string& label, const std::string& type) {
        core::ProtoField f;
        f.set_id(id);
        f.set_field_sys(sys);
        f.set_field_label(label);
        f.set_field_type_name(type);
        // Stored under its own record id, so a definition may repeat an id.
        store.withRecords([&](Records& r) {
            // Both definitions of field 1 get a record id of their own while their messages repeat
            // id 1, so neither overwrites the other in the store.
            const qint64 at = r.allocateId(kTenant, "field");
            r.put(kTenant, "field", at, wire::pack(f));
        });
    }
    void addCell(int id, int fieldId, int row, int column, const QString& conf = {}) {
        core::ProtoViewField v;
        v.set_id(id);
        v.set_field_id(fieldId);
        v.set_row(row);
        v.set_column(column);
        v.set_row_span(1);
        v.set_column_span(1);
        // Empty settings, the default, leave the cell visible.
        v.set_viewfield_conf(conf.toStdString());
        store.withRecords([&](Records& r) { r.insert(kTenant, "view_field", v); });
    }

    // A register with every kind of cell: a text field (defined twice, the
    // later wins), two combo fields of one kind, a "COMBO" of another, one
    // of "place", a hidden cell, one with malformed settings and one without
    // a definition.
    void seedForm() {
        addTxt("hhbw_status", 1, "aktiv");
        addTxt("bw_geschlecht", 2, "männlich");
        addTxt("konfession", 12, "reformiert");
        addTxt("zivilstand", 13, "ledig");
        addTxt("place", 14, "Bern");
        // The definition that has to lose: were it used, cell 101 would join to "frueher" instead
        // of "vorname".
        addField(1, "frueher", "Früher", "text");
        addField(1, "vorname", "Vorname", "text");
        // A combo's field name doubles as the kind of its text list, which is how these
        // definitions lead to the lists added above.
        addField(2, "konfession", "Konfession", "combo");
        addField(3, "zivilstand", "Zivilstand", "COMBO");
        addField(4, "geheim", "Geheim", "text");
        addField(5, "place", "Ort", "Combo");
        addCell(101, 1, 0, 0);
        addCell(102, 2, 0, 1);
        addCell(103, 99, 0, 2);            // no definition
        addCell(104, 4, 1, 0, kHidden);    // hidden
        addCell(105, 3, 1, 1, "<c><oops"); // malformed settings: shown
        addCell(106, 2, 2, 0, "");         // the same kind again
        addCell(107, 5, 2, 1);
        // Members 1 and 2 are the persons 500 and 501. Pages are opened by person key, while
        // several checks compare the member id.
        setHousehold({{1, 500}, {2, 501}}, {{1, "Anna"}});
    }

    // The first read for a key creates its notifier and starts the load; later reads return the
    // same object. It does not wait, so the state may still be loading.
    MembersMainNotifier& page(int person) {
        return scope.read(membersMainProvider, MembersMainKey{person, kTenant});
    }

    // Reads the page and waits until its load has ended.
    MembersMainNotifier& settled(int person) {
        MembersMainNotifier& p = page(person);
        // This helper cannot fail the test with QVERIFY as it returns a reference, so a load that
        // never ends stops the run.
        if (!TestGateway::waitFor([&] { return !p.state().isLoading(); }))
            qFatal("the page did not load");
        // Calls still under way would otherwise turn up in a later sent() and spoil its
        // comparison.
        TestGateway::settle([&] { return gateway.callsInFlight(); });
        return p;
    }

    // Takes the requests out of the server's record, so a call gives what arrived since the
    // previous one.
    std::vector<std::string> sent() {
        std::vector<std::string> out;
        for (const RecordedRequest& r : server.takeRecords())
            out.push_back(describe(r));
        return out;
    }
};

// Ids of the cells, not of their fields: cells 102 and 106 both show field 2 and would look alike
// otherwise.
QList<int> cellIds(const MembersMainState& s) {
    QList<int> ids;
    for (const ResolvedViewFieldModel& c : s.resolvedViewFields)
        ids.append(c.viewField.id);
    return ids;
}

} // namespace

class TestMembersMain : public QObject {
    Q_OBJECT

private slots:
    void loadsInOrderOnceAndJoinsTheVisibleCells() {
        Fixture f;
        f.seedForm();
        MembersMainNotifier& page = f.settled(501);
        QVERIFY(page.state().hasValue());
        // Household first, then the two fixed text lists, the cells and the definitions. The combo
        // lists come last, as their kinds are known only after cells and definitions are joined.
        // They follow the order of the cells, and "konfession" is asked once although cells 102
        // and 106 both use it.
        QCOMPARE(f.sent(),
                 (std::vector<std::string>{"300", "800 hhbw_status", "800 bw_geschlecht", "802", "804",
                                           "800 konfession", "800 zivilstand", "800 place"}));
        const MembersMainState& s = page.state().value();
        // Cell 103 has no definition and 104 is hidden, so both are missing. Cell 105 stays:
        // settings that cannot be parsed do not hide it.
        QCOMPARE(cellIds(s), (QList<int>{101, 102, 105, 106, 107}));
        QCOMPARE(s.resolvedViewFields[0].field.fieldSys, "vorname");
        // Index 2 is cell 105, whose type is written "COMBO"; the case must not matter.
        QVERIFY(s.resolvedViewFields[2].isCombo());
        // The keys come sorted by name, not in the order they were requested.
        QCOMPARE(s.txtMap.keys(), (QStringList{"konfession", "place", "zivilstand"}));
        QCOMPARE(s.txtMap.value("konfession").at(0).txtName, "reformiert");
        QCOMPARE(s.hhbwStates.size(), 1);
        QCOMPARE(s.genders.at(0).txtName, "männlich");
        QCOMPARE(s.family.members.size(), 2);
        QCOMPARE(s.family.datas.at(0).value, "Anna");
        QCOMPARE(s.selectedHouseholdMember.keyIdBw, 501);
        QVERIFY(f.errors.isEmpty());

        // The key keeps its state: nothing is sent again.
        QCOMPARE(&f.settled(501), &page);
        QVERIFY(f.sent().empty());
        // Another person of the tenant reads only its household.
        QCOMPARE(f.settled(500).state().value().resolvedViewFields, s.resolvedViewFields);
        QCOMPARE(f.sent(), (std::vector<std::string>{"300"}));
    }

    void failuresGiveTheErrorStateOrAPartialPage_data() {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QStringList>("bus");

        // Without household, cells or definitions there is no page, so these rows expect loaded =
        // false. The rows in other languages check that the message follows the language set.
        QTest::newRow("household refused") << "300" << int(AppLanguage::de) << false
                                           << QStringList{"Die Familiendaten konnten nicht geladen werden."};
        QTest::newRow("household refused, Italian")
            << "300" << int(AppLanguage::it) << false
            << QStringList{"Non è stato possibile caricare i dati della famiglia."};
        QTest::newRow("layout cells") << "802" << int(AppLanguage::de) << false
                                      << QStringList{"Die Felder konnten nicht geladen werden."};
        QTest::newRow("field definitions, French")
            << "804" << int(AppLanguage::fr) << false << QStringList{"Les champs n’ont pas pu être chargés."};
        // An empty household is an error state too, but nothing was refused and the bus stays
        // silent.
        QTest::newRow("no members") << "" << int(AppLanguage::de) << false << QStringList{};
        // From here on a mere text list is refused: the page loads without it and the bus reports
        // the gap.
        QTest::newRow("status texts") << "800 hhbw_status" << int(AppLanguage::de) << true
                                      << QStringList{"Die Statustexte konnten nicht geladen werden."};
        QTest::newRow("gender texts") << "800 bw_geschlecht" << int(AppLanguage::en) << true
                                      << QStringList{"The gender texts could not be loaded."};
        QTest::newRow("one combo list") << "800 place" << int(AppLanguage::de) << true
                                        << QStringList{"TXT \"place\" konnte nicht geladen werden."};
        QTest::newRow("one combo list, English") << "800 place" << int(AppLanguage::en) << true
                                                 << QStringList{"TXT \"place\" could not be loaded."};
    }

    void failuresGiveTheErrorStateOrAPartialPage() {
        QFETCH(QString, failing);
        QFETCH(int, language);
        QFETCH(bool, loaded);
        QFETCH(QStringList, bus);
        Fixture f;
        f.seedForm();
        // Set before the page is first read, so that a message from its load is already in this
        // language.
        f.scope.read(appLocaleProvider).set(AppLanguage(language));
        // An empty name stands for the row without members; no request is refused there.
        if (failing.isEmpty())
            f.setHousehold({});
        else
            f.fail(failing.toStdString());

        const MembersMainNotifier& page = f.settled(500);
        QCOMPARE(f.errors, bus);
        QCOMPARE(page.state().hasValue(), loaded);
        if (!loaded) {
            QVERIFY(page.state().hasError());
            // The page shows the same text that went to the bus.
            if (!bus.isEmpty())
                QCOMPARE(page.state().errorMessage(), bus.first());
            // A failed page has no value, so the checks below must not be reached.
            return;
        }
        // What could be read is all there; the failed list is left out.
        const MembersMainState& s = page.state().value();
        QCOMPARE(cellIds(s), (QList<int>{101, 102, 105, 106, 107}));
        // Comparing with the row's name checks both directions: the refused list is empty and, in
        // the other rows, this list is filled.
        QCOMPARE(s.hhbwStates.isEmpty(), failing == "800 hhbw_status");
        QCOMPARE(s.genders.isEmpty(), failing == "800 bw_geschlecht");
        QCOMPARE(s.txtMap.contains("place"), failing != "800 place");
        QVERIFY(s.txtMap.contains("konfession") && s.txtMap.contains("zivilstand"));
    }

    void theSelectionFollowsTheKeyAndTheUsersPick() {
        Fixture f;
        f.seedForm();
        // A person who is not among the members: the first one is shown.
        QCOMPARE(f.settled(999).state().value().selectedHouseholdMember.id, 1);

        MembersMainNotifier& page = f.settled(501);
        // Drops the requests of both loads, so the check at the end counts later ones alone.
        f.sent();
        // A copy, because the pick below replaces the notifier's state.
        const MembersMainState before = page.state().value();
        QCOMPARE(before.selectedHouseholdMember.id, 2);
        // Created after the load, so its own changes are not counted.
        QSignalSpy published(&page, &StateHolder::changed);
        page.selectPersonInFamily(before.family.members.at(0));
        QCOMPARE(published.size(), 1);
        QCOMPARE(page.state().value().selectedHouseholdMember.id, 1);
        QVERIFY(page.state().value().resolvedViewFields == before.resolvedViewFields);
        // Equality must take in the selection; if it did not, a pick would look like no change.
        QVERIFY(!(page.state().value() == before));

        // Picking the shown member again gives an equal state.
        const MembersMainState picked = page.state().value();
        page.selectPersonInFamily(picked.selectedHouseholdMember);
        QVERIFY(page.state().value() == picked);

        // Opening the person again shows the member picked last, unasked.
        QCOMPARE(f.settled(501).state().value().selectedHouseholdMember.id, 1);
        QVERIFY(f.sent().empty());
    }

    void aPickWhileLoadingOrFailedDoesNothing() {
        Fixture f;
        f.seedForm();
        f.fail("300");
        // page() instead of settled(): the pick has to meet the state while it is still loading,
        // so nothing may wait in between.
        MembersMainNotifier& page = f.page(500);
        QVERIFY(page.state().isLoading());
        page.selectPersonInFamily(HouseholdMemberModel{.id = 9});
        QVERIFY(page.state().isLoading());
        QVERIFY(TestGateway::waitFor([&] { return page.state().hasError(); }));
        // With a failed load there is no household to choose from, and the pick must not replace
        // the error by a value.
        page.selectPersonInFamily(HouseholdMemberModel{.id = 9});
        QVERIFY(page.state().hasError());
    }

    // A failed key stays failed when the page reads it again; the
    // failed loads' run loads it again.
    void aFailedKeyLoadsAgainWithTheFailedLoads() {
        Fixture f;
        f.seedForm();
        f.fail("300");
        QVERIFY(f.settled(500).state().hasError());
        // The household comes first, and its refusal ends the load before anything else is asked.
        QCOMPARE(f.sent(), (std::vector<std::string>{"300"}));

        f.fail("300", false);
        // Now a later step fails, so that the lists read before it are already held when the next
        // run starts.
        f.fail("804");
        // The comma operator makes rebuildFailed() run before the page is settled; the extra
        // parentheses keep it one expression inside the macro.
        QVERIFY((f.scope.rebuildFailed(), f.settled(500)).state().hasError());
        QCOMPARE(f.sent(),
                 (std::vector<std::string>{"300", "800 hhbw_status", "800 bw_geschlecht", "802", "804"}));

        // The failed definitions are asked again; the lists read before are kept.
        f.fail("804", false);
        const MembersMainNotifier& page = (f.scope.rebuildFailed(), f.settled(500));
        QVERIFY(page.state().hasValue());
        // The page and the definitions' holder are rebuilt side by side:
        // which of their two requests arrives first is not fixed.
        std::vector<std::string> sent = f.sent();
        // Makes sure two entries exist before they are sorted; the iterator past them would
        // otherwise be invalid.
        QVERIFY(sent.size() >= 2);
        std::sort(sent.begin(), sent.begin() + 2);
        // The status texts, gender texts and cells are absent because they loaded last time. The
        // combo lists appear for the first time, as the earlier runs never got past the
        // definitions.
        QCOMPARE(sent,
                 (std::vector<std::string>{"300", "804", "800 konfession", "800 zivilstand", "800 place"}));
        // One message for the refused household and one for the refused definitions; the
        // successful run adds none.
        QCOMPARE(f.errors.size(), 2);
    }
};

ORV_TEST_GUILESS_MAIN(TestMembersMain)

} // namespace tst_members_main

#include "tst_members_main.moc"
