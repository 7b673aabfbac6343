#include <QtTest>

#include "core/core_data/tenants_notifier.h"
#include "support/posted_events.h"
#include "support/session_fixture.h"
#include "support/test_main.h"
#include "tenant.pb.h"
#include "wire/any_codec.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_tenants_notifier {

namespace {

communicator::ProtoQuery tenantItem(int id, const std::string& name) {
    tenant::ProtoTenant t;
    t.set_id(id);
    t.set_tenant_name(name);
    communicator::ProtoQuery item;
    item.set_action(communicator::PROF_QUERY_STREAM_TENANTS);
    *item.mutable_data() = wire::pack(t);
    return item;
}

} // namespace

class TestTenantsNotifier : public QObject {
    Q_OBJECT

private slots:
    // A failed list stays failed when it is read again (a menu opened
    // anew looks, it does not ask); the program's run of its failed loads
    // fetches it again into the same holder.
    void aFailedListIsFetchedAgainWhenTheFailedLoadsRun() {
        SessionLife life;
        life.addUser("anna", 21, maskClaims({{3, {0}}}));
        life.gateway.replyOnce(communicator::PROF_QUERY_STREAM_TENANTS,
                               Reply::failure(grpc::StatusCode::INTERNAL, "weg"));
        life.gateway.reply(communicator::PROF_QUERY_STREAM_TENANTS,
                           Reply::stream({tenantItem(3, "St. Peter")}));
        life.seedTokensFor("anna");
        life.root.reset();
        QVERIFY(life.settled());
        TenantsNotifier& tenants = life.scope().read(tenantsProvider);
        QTRY_VERIFY(tenants.state().hasError());
        const auto asked = [&life] {
            int n = 0;
            for (const RecordedRequest& r : life.gateway.requests())
                n += r.action() == communicator::PROF_QUERY_STREAM_TENANTS;
            return n;
        };
        QCOMPARE(asked(), 1);

        QCOMPARE(&life.scope().read(tenantsProvider), &tenants);
        QVERIFY(tenants.state().hasError());
        QVERIFY(postedEventsRan());
        QCOMPARE(asked(), 1);

        life.scope().rebuildFailed();
        QVERIFY(tenants.state().isLoading());
        QTRY_VERIFY(tenants.state().hasValue());
        QCOMPARE(tenants.state().value().size(), 1);
        QCOMPARE(tenants.state().value().first().name, QString("St. Peter"));

        QCOMPARE(asked(), 2);
        // A list that came is kept: running the failed loads asks nothing.
        life.scope().rebuildFailed();
        QVERIFY(tenants.state().hasValue());
    }
};

ORV_TEST_MAIN(TestTenantsNotifier)

} // namespace tst_tenants_notifier

#include "tst_tenants_notifier.moc"
