// One character typed into the first name of the distribution form while
// the tenant's state holds 5,000 or 50,000 distributions: the person's
// key overview is chosen again from all of them and its grid model is
// updated. The form's distribution names a member, who holds the same
// twenty keys at both sizes, so only the size of the state differs. The
// cost must grow no worse than linearly with the distributions. A sample
// is the median of 41 characters in a program signed in for it (two
// signed-in programs cannot live in one process at once); the sizes take
// turns over five rounds after one untimed round, each figure the median
// of its side (target: at most 12).
// Timed on the wall clock: the user waits for each character to show, the
// event loop's turns and any other thread's work included.

#include <cstdio>
#include <vector>

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/theme/ui/ui_context.h"
#include "core/time/app_time.h"
#include "devserver/file_transfers.h"
#include "devserver/record_store.h"
#include "devserver/sample/sample.h"
#include "key_management.pb.h"
#include "modules/key_management/presentation/form/distribution_keys_overview_section.h"
#include "modules/key_management/presentation/form/key_form_sections.h"
#include "modules/key_management/presentation/form/key_management_page.h"
#include "support/bench_support.h"
#include "support/interleaved.h"
#include "support/session_fixture.h"
#include "wire/ticks.h"

using namespace orv;
using namespace orv::devserver;
using namespace orv::test;

namespace {

using Clock = orv::bench::Clock;
using orv::bench::median;
using orv::bench::millisSince;

constexpr int kTenant = 3;
constexpr int kKeySets = 200;
constexpr int kMember = 777;
constexpr int kMemberKeys = 20;
constexpr int kRuns = 41;

double measure(int count) {
    SessionLife life;
    UiContext ui{life.root, UiContext::Options{true, Brightness::light}};
    RecordStore store;
    QTemporaryDir dir;
    FileTransfers files{store, dir.path()};
    installCoreSample(store, files, {});
    installKeyManagementSample(store, files, {});
    store.withRecords([&](Records& r) {
        for (int k = 1; k <= kKeySets; ++k) {
            key_management::ProtoSchluessel key;
            key.set_pfarrei_id(kTenant);
            key.set_schluessel_nummer("S-" + std::to_string(k));
            key.set_schluessel_activ(1);
            r.insert(kTenant, "schluessel", key, "schluessel_id");
        }
        for (int i = 0; i < count; ++i) {
            key_management::ProtoSchluesselausgabe d;
            d.set_pfarrei_id(kTenant);
            d.set_schluessel_id(1 + i % kKeySets);
            d.set_key_id(i < kMemberKeys ? kMember : (i % 3 == 0 ? 5000 + i % 400 : 0));
            d.set_schluesselausgabe_laufnummer(i);
            d.set_schluesselausgabe_vorname("Vorname " + std::to_string(i % 50));
            d.set_schluesselausgabe_nachname("Nachname " + std::to_string(i % 70));
            d.set_schluesselausgabe_funktion(i % 2 ? "Sigrist" : "Lektorin");
            d.set_schluesselausgabe_ausgabe(wire::epochMillisToTicks(1577836800000LL + qint64(i) * 3600000));
            if (i % 4 != 0)
                d.set_schluesselausgabe_zurueck(
                    wire::epochMillisToTicks(1577836800000LL + qint64(i) * 7200000));
            r.insert(kTenant, "schluesselausgabe", d, "schluesselausgabe_id");
        }
    });
    store.serve(life.gateway);
    life.auth.server.setActionPermissions(moduleCatalogue());
    life.addUser("carol", 11, maskClaims({{kTenant, {10, 11}}}));
    life.seedTokensFor("carol");
    if (!life.settled() || !life.session().state().hasValue())
        qFatal("no session");

    QWidget window;
    auto* page = new KeyManagementPage(life.scope(), nullptr, &window);
    (new QVBoxLayout(&window))->addWidget(page);
    window.resize(1400, 1000);
    window.show();
    KeyManagementDrawerNotifier& notifier = life.scope().read(keyManagementDrawerProvider, kTenant);
    if (!TestGateway::waitFor([&] { return notifier.state().hasValue(); }, 120000))
        qFatal("state did not load");
    std::optional<KeyDistribution> members;
    for (const KeyDistribution& d : notifier.state().value().distributions) {
        if (d.keyId == kMember)
            members = d;
    }
    notifier.selectDistribution(members);
    QApplication::processEvents();
    DistributionTable* table = page->overview()->table();
    if (!table || table->rows().size() != kMemberKeys)
        qFatal("the member's keys are not listed");

    QLineEdit* first = page->personSection()->firstName();
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = Clock::now();
        first->insert(QStringLiteral("a"));
        times.push_back(millisSince(start));
        first->backspace();
    }
    if (page->overview()->table() != table)
        qFatal("the table was rebuilt");
    return median(times);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!AppTime::initialize())
        return 1;
    bench::Interleaved sides;
    sides.side("typed_character_5000_ms", [] { return measure(5000); }).side("typed_character_50000_ms", [] {
        return measure(50000);
    });
    sides.run(5);
    return bench::Report().ratioAtMost(12, sides, "typed_character_50000_ms", "typed_character_5000_ms");
}
