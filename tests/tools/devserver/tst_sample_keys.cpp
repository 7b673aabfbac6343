/*
 * Installs the sample data into a fresh store, small or large, and checks that no key set ever has
 * more pieces out than it holds. All records are read inside one withRecords call into plain
 * structs, and the checks run afterwards on those copies. Loans are first grouped by the set id
 * they name; each set then takes its group, and whatever is left over names a set its tenant does
 * not have.
 */
#include <algorithm>
#include <limits>
#include <map>
#include <vector>

#include <QtTest>

#include "devserver/file_transfers.h"
#include "devserver/record_store.h"
#include "devserver/sample/sample.h"
#include "devserver/sample_data.h"
#include "key_management.pb.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::devserver;

// Its own namespace: the tests of an area are compiled together.
namespace tst_sample_keys {
using key_management::ProtoSchluessel;
using key_management::ProtoSchluesselausgabe;

namespace {

// The most pieces of one set out at the same time, given each loan's issue
// and return ticks (0: still out). The count only rises where a loan
// starts, and a piece returned at the instant another goes out is free.
int mostOutAtOnce(const std::vector<std::pair<qint64, qint64>>& loans) {
    // Tests the start of each loan against all loans, itself included. For (10, 20), (20, 0) and
    // (25, 30), the first has ended at 20, so one piece is out; at 25 the second and third overlap
    // and the result is 2. No loans give 0.
    int most = 0;
    for (const auto& loan : loans) {
        const qint64 at = loan.first;
        const auto out = std::count_if(loans.cbegin(), loans.cend(), [at](const auto& other) {
            // An open loan ends at the largest tick, so it counts for every later start. With the
            // raw 0 as its end it would never count.
            const qint64 until = other.second == 0 ? std::numeric_limits<qint64>::max() : other.second;
            return other.first <= at && at < until;
        });
        most = std::max(most, int(out));
    }
    return most;
}

} // namespace

class TestSampleKeys : public QObject {
    Q_OBJECT

private slots:
    void noSetIssuesMoreThanItHolds_data() {
        QTest::addColumn<bool>("large");
        QTest::newRow("small parish") << false;
        QTest::newRow("large parish") << true;
    }

    // Over every tenant's sets and distributions, at every instant of
    // their history and today.
    void noSetIssuesMoreThanItHolds() {
        QFETCH(bool, large);
        QTemporaryDir dir;
        RecordStore store;
        FileTransfers files(store, dir.path());
        SampleOptions options;
        options.large = large;
        if (large)
            installKeyManagementSample(store, files, options);
        else
            installSamples(store, files, options);

        struct Set {
            QString name;
            int pieces = 0;
            std::vector<std::pair<qint64, qint64>> loans;
        };
        struct Sample {
            std::vector<Set> sets;
            int stillOut = 0;
            int withoutSet = 0;
        };
        const Sample sample = store.withRecords([](Records& records) {
            Sample read;
            for (const SampleTenant& tenant : SampleData::tenants()) {
                // One map per tenant, so the same set id in two tenants does not mix their loans.
                std::map<qint64, std::vector<std::pair<qint64, qint64>>> loans;
                for (const auto& [id, record] : records.all(tenant.id, "schluesselausgabe")) {
                    ProtoSchluesselausgabe d;
                    record.UnpackTo(&d);
                    loans[d.schluessel_id()].push_back(
                        {d.schluesselausgabe_ausgabe(), d.schluesselausgabe_zurueck()});
                    read.stillOut += d.schluesselausgabe_zurueck() == 0 ? 1 : 0;
                }
                for (const auto& [id, record] : records.all(tenant.id, "schluessel")) {
                    ProtoSchluessel key;
                    record.UnpackTo(&key);
                    const auto found = loans.find(key.schluessel_id());
                    Set& set = read.sets.emplace_back();
                    set.name =
                        QString::fromStdString(key.schluessel_nummer() + " " + key.schluessel_beschreibung());
                    set.pieces = key.schluessel_anzahl();
                    // Taking a group out of the map leaves only loans without a set for the count
                    // below. A set that was never lent keeps an empty list.
                    if (found != loans.end()) {
                        set.loans = std::move(found->second);
                        loans.erase(found);
                    }
                }
                for (const auto& [keyId, orphans] : loans)
                    read.withoutSet += int(orphans.size());
            }
            return read;
        });

        // An empty sample would pass this loop unchecked, hence the lower bounds on sets and open
        // loans after it.
        for (const Set& set : sample.sets) {
            const int most = mostOutAtOnce(set.loans);
            if (most > set.pieces)
                QFAIL(qPrintable(QStringLiteral("set %1 had %2 of %3 pieces out at once")
                                     .arg(set.name)
                                     .arg(most)
                                     .arg(set.pieces)));
        }
        QCOMPARE(sample.withoutSet, 0);
        // The sample still lends: sets with pieces out today.
        QVERIFY(sample.sets.size() >= 40);
        QVERIFY(sample.stillOut > 0);
    }
};

ORV_TEST_GUILESS_MAIN(TestSampleKeys)

} // namespace tst_sample_keys

#include "tst_sample_keys.moc"
