#include <QtTest>

#include "core.pb.h"
#include "core/grpc/grpc_gateway_service.h"
#include "core/time/app_date.h"
#include "core/time/app_time.h"
#include "devserver/file_transfers.h"
#include "devserver/record_store.h"
#include "devserver/sample/sample.h"
#include "devserver/sample/search_sample.h"
#include "modules/member/data/members_repository.h"
#include "support/await_answer.h"
#include "support/repository_fixture.h"
#include "support/test_gateway.h"
#include "support/test_main.h"
#include "wire/any_codec.h"

using namespace orv;
using namespace orv::devserver;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_member_sample {

namespace {

// The devserver's members register behind a test gateway.
struct Fixture : DataClientFixture<MembersRepository> {
    Fixture() { installMemberSample(store, files, {}); }
    QTemporaryDir dir;
    FileTransfers files{store, dir.path()};
    QObject context;
};

// The persons a streamed query of the register answers with, in order.
QList<int> personsAnswered(Fixture& f, int tenant, const communicator::ProtoQuery& query) {
    QList<int> found;
    bool done = false;
    const auto stream = f.gateway.queryStream(
        query, tenant, &f.context,
        [&](communicator::ProtoQuery item) {
            member::ProtoMemberSummary person;
            if (item.data().UnpackTo(&person))
                found << person.bw_id();
        },
        [&](GatewayOutcome<Unit>) { done = true; });
    if (!TestGateway::waitFor([&] { return done; }))
        qFatal("no search answer");
    return found;
}

// The persons a search with one field filter finds, all of them.
QList<int> personsFound(Fixture& f, int tenant, const std::string& fieldSys, const std::string& value) {
    communicator::ProtoQuery query;
    query.set_action(communicator::MEM_QUERY_STREAM_SEARCH_RESULTS);
    query.set_page_number(1);
    *query.mutable_data() = wire::pack(core::ProtoSearchText());
    if (!fieldSys.empty()) {
        communicator::ProtoFilter* filter = query.add_filters();
        filter->set_field_sys(fieldSys);
        filter->set_value(value);
    }
    return personsAnswered(f, tenant, query);
}

// The stored value of a field for a person: the person's own, else the
// household's.
QString fieldOf(const FamilyModel& family, int person, int fieldId) {
    QString householdValue;
    for (const DataModel& d : family.datas) {
        if (d.fieldId != fieldId)
            continue;
        if (!d.isHh && d.keyId == person)
            return d.value;
        if (d.isHh)
            householdValue = d.value;
    }
    return householdValue;
}

} // namespace

class TestMemberSample : public QObject {
    Q_OBJECT

private slots:
    // What the sample tenants show in the members module, read as the client reads it.
    void theSampleRegisterAnswersEveryOperation() {
        Fixture f;
        for (int tenant : {1, 2}) {
            auto headers = awaitOne<RepoResult<QList<GroupHeaderModel>>>(
                [&](auto done) { f.repository.queryStreamGroupHeaders(tenant, &f.context, done); });
            QVERIFY(headers.isSuccess());
            const QList<GroupHeaderModel>& groups = *headers.data();
            QVERIFY(std::any_of(groups.begin(), groups.end(), [](const auto& g) { return g.isRuleBased; }));
            QVERIFY(std::any_of(groups.begin(), groups.end(),
                                [](const auto& g) { return g.nameFr.has_value(); }));
            auto folders = awaitOne<RepoResult<QList<GroupFolderModel>>>(
                [&](auto done) { f.repository.queryStreamGroupFolders(tenant, &f.context, done); });
            QVERIFY(std::any_of(folders.data()->begin(), folders.data()->end(),
                                [](const auto& g) { return g.parentId.has_value(); }));

            // Every person of a group has a household that lists them.
            int listed = 0;
            for (const GroupHeaderModel& g : groups) {
                auto members = awaitOne<RepoResult<QList<PersonSummaryModel>>>([&](auto done) {
                    f.repository.queryStreamMembersByGroup(tenant, g.id, &f.context, done);
                });
                QVERIFY(members.isSuccess());
                listed += int(members.data()->size());
                if (members.data()->isEmpty())
                    continue;
                const PersonSummaryModel& person = members.data()->first();
                QVERIFY(person.birthDate && !person.lastName.isEmpty());
                auto family = awaitOne<RepoResult<FamilyModel>>(
                    [&](auto done) { f.repository.queryFamily(tenant, person.id, &f.context, done); });
                QVERIFY(std::any_of(family.data()->members.begin(), family.data()->members.end(),
                                    [&](const auto& m) { return m.keyIdBw == person.id; }));
                QVERIFY(family.data()->datas.size() > 3);
            }
            QVERIFY(listed > 20);

            auto birthdays = awaitOne<RepoResult<QList<UpcomingBirthdayModel>>>(
                [&](auto done) { f.repository.queryUpcomingBirthdays(tenant, &f.context, done); });
            QCOMPARE(birthdays.data()->size(), 10);
            for (qsizetype i = 1; i < birthdays.data()->size(); ++i)
                QVERIFY(*birthdays.data()->at(i - 1).nextBirthday <= *birthdays.data()->at(i).nextBirthday);
            QVERIFY(*birthdays.data()->first().nextBirthday >= AppDate::dateOnly(AppTime::now()));

            auto movements = awaitOne<RepoResult<QList<MemberMovementGroupModel>>>([&](auto done) {
                f.repository.queryMemberMovementsDashboard(tenant, AppTime::now().addYears(-1),
                                                           AppTime::now(), &f.context, done);
            });
            QVERIFY(!movements.data()->isEmpty());
            for (const MemberMovementGroupModel& g : *movements.data())
                QCOMPARE(g.count, g.items.size());
        }
        // A person the register does not know.
        auto unknown = awaitOne<RepoResult<FamilyModel>>(
            [&](auto done) { f.repository.queryFamily(1, 999'999, &f.context, done); });
        QCOMPARE(int(unknown.error()->code()), int(communicator::DATA_NOT_FOUND));
    }

    // A search history stands for the user's last searches: the register's
    // first persons, as many as a history holds.
    void theSearchHistoryHoldsTheRegistersFirstPersons() {
        Fixture f;
        communicator::ProtoQuery query;
        query.set_action(communicator::MEM_QUERY_STREAM_SEARCH_HISTORY);
        *query.mutable_data() = wire::pack(core::ProtoSearchText());
        for (int tenant : {1, 2}) {
            const QList<int> everyone = personsFound(f, tenant, {}, {});
            QVERIFY(everyone.size() > qsizetype(historyEntries));
            QCOMPARE(personsAnswered(f, tenant, query), everyone.first(qsizetype(historyEntries)));
        }
    }

    // The quarters are household groups: they list the persons of their
    // households, and the household root with them.
    void householdGroupsListTheirHouseholdsPersons() {
        Fixture f;
        auto headers = awaitOne<RepoResult<QList<GroupHeaderModel>>>(
            [&](auto done) { f.repository.queryStreamGroupHeaders(1, &f.context, done); });
        int householdGroups = 0;
        for (const GroupHeaderModel& g : *headers.data()) {
            if (!g.isHousehold)
                continue;
            ++householdGroups;
            auto members = awaitOne<RepoResult<QList<PersonSummaryModel>>>(
                [&](auto done) { f.repository.queryStreamMembersByGroup(1, g.id, &f.context, done); });
            QVERIFY2(members.isSuccess() && members.data()->size() > 20, qPrintable(g.name));
            // Whole households: every person of a listed household is listed.
            const PersonSummaryModel& person = members.data()->first();
            auto family = awaitOne<RepoResult<FamilyModel>>(
                [&](auto done) { f.repository.queryFamily(1, person.id, &f.context, done); });
            for (const HouseholdMemberModel& m : family.data()->members)
                QVERIFY(std::any_of(members.data()->begin(), members.data()->end(),
                                    [&](const PersonSummaryModel& p) { return p.id == m.keyIdBw; }));
        }
        QCOMPARE(householdGroups, 2);
    }

    // A search line's field filters ("ort:", "geb:", "geschlecht:") find
    // the persons by those fields: a place, a birth date or a gender as the
    // client sends them (selection-list ids, dates as dd.MM.yyyy), or a
    // place's name.
    void fieldFiltersFindPersonsByTheirFields_data() {
        QTest::addColumn<QByteArray>("fieldSys");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("fieldId");
        QTest::addColumn<QString>("stored");
        QTest::newRow("ort: by id") << QByteArray("place") << "22" << 7 << "22";
        QTest::newRow("ort: by name") << QByteArray("place") << "luzern" << 7 << "22";
        QTest::newRow("geb:") << QByteArray("geburtsdatum") << "15.03.1968" << 3 << "15.03.1968";
        QTest::newRow("geschlecht:") << QByteArray("bw_geschlecht") << "2" << 5 << "2";
    }
    void fieldFiltersFindPersonsByTheirFields() {
        QFETCH(QByteArray, fieldSys);
        QFETCH(QString, value);
        QFETCH(int, fieldId);
        QFETCH(QString, stored);
        Fixture f;
        const QList<int> everyone = personsFound(f, 1, {}, {});
        const QList<int> found = personsFound(f, 1, fieldSys.toStdString(), value.toStdString());
        QVERIFY(!found.isEmpty());
        QVERIFY(found.size() < everyone.size());
        for (int person : found) {
            auto family = awaitOne<RepoResult<FamilyModel>>(
                [&](auto done) { f.repository.queryFamily(1, person, &f.context, done); });
            QCOMPARE(fieldOf(*family.data(), person, fieldId), stored);
        }
    }
};

ORV_TEST_GUILESS_MAIN(TestMemberSample)

} // namespace tst_member_sample

#include "tst_member_sample.moc"
