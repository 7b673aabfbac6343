// Shows the desktop person page of a household of 12 members whose form
// has 200 cells (50 household, 150 person), then selects another member.
// The state is loaded once over a loopback gateway beforehand, so both
// figures are the page's own work. Prints medians in milliseconds as
// "name: value" and, last, the member switch's share of the first show.
// Timed on the wall clock: the user waits for the shown page, the event
// loop's turns and any other thread's work included.

#include <algorithm>
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>

#include "core.pb.h"
#include "core/auth/token_source_provider.h"
#include "core/theme/ui/ui_context.h"
#include "devserver/file_transfers.h"
#include "devserver/record_store.h"
#include "devserver/sample/sample.h"
#include "member.pb.h"
#include "modules/member/presentation/main/members_main.h"
#include "modules/member/state/members_main_notifier.h"
#include "support/bench_support.h"
#include "support/fixed_token_source.h"
#include "support/interleaved.h"
#include "support/session_fixture.h"
#include "wire/any_codec.h"

using namespace orv;
using namespace orv::devserver;

namespace {

// Odd, so the median is the time of an actual run, the fourth of the seven in order.
constexpr int kRuns = 7;
constexpr int kTenant = 3;
// Must be at least 2: the switch below takes a remainder by kMembers - 1.
constexpr int kMembers = 12;
constexpr int kHouseholdCells = 50;
constexpr int kCells = 200;
constexpr int kColumns = 4;

// Puts the form's fields and their places into the store's records, but the values only into
// family, which the query handler in main sends out. With 12 members that makes 50 household
// values and 153 for each member, 1886 in all.
void seed(Records& r, member::ProtoHhBwFamily& family) {
    for (int i = 0; i < kCells; ++i) {
        const bool household = i < kHouseholdCells;
        // Household and person cells each count their rows from 0. Cell 49 lands in row 12, column
        // 1, and cell 50, the first person cell, in row 0, column 0 again.
        const int at = household ? i : i - kHouseholdCells;
        core::ProtoField f;
        // Ids run from 100 to 299 and so stay apart from fields 1 to 3, which each member fills
        // below.
        f.set_id(100 + i);
        f.set_field_sys("feld" + std::to_string(i));
        f.set_field_label("Feld " + std::to_string(i));
        f.set_field_type_name(i % 9 == 0 ? "date" : "text");
        r.insert(kTenant, "field", f);
        core::ProtoViewField v;
        v.set_id(i + 1);
        v.set_field_id(100 + i);
        v.set_row(at / kColumns);
        v.set_column(at % kColumns);
        v.set_row_span(1);
        v.set_column_span(1);
        v.set_is_hh(household);
        r.insert(kTenant, "view_field", v);
    }
    // The household and the first member both have key 1, so only the household flag tells their
    // values apart.
    auto data = [&](int key, bool hh, int field, std::string value) {
        member::ProtoData* d = family.add_datas();
        d->set_key_id(key);
        d->set_is_hh(hh);
        d->set_field_id(field);
        d->set_value(std::move(value));
    };
    for (int i = 0; i < kHouseholdCells; ++i)
        data(1, true, 100 + i, "Haushalt " + std::to_string(i));
    for (int m = 1; m <= kMembers; ++m) {
        member::ProtoHhBw* e = family.add_entries();
        e->set_id(m);
        e->set_key_id_hh(1);
        e->set_key_id_bw(m);
        data(m, false, 1, "Vorname" + std::to_string(m));
        data(m, false, 2, "Name");
        data(m, false, 3, "01.01." + std::to_string(1950 + 5 * m));
        // The text holds the member and the cell, such as "Wert 2/50", so a switch changes the
        // value of every person cell.
        for (int i = kHouseholdCells; i < kCells; ++i)
            data(m, false, 100 + i, "Wert " + std::to_string(m) + "/" + std::to_string(i));
    }
}

} // namespace

int main(int argc, char** argv) {
    bench::keepHeapLikeARunningClient();
    QApplication app(argc, argv);
    // Not signed in: no active tenant, the page loads at once; the gateway
    // calls carry a fixed token.
    test::SessionLife life([](AppScope& scope) {
        scope.overrideWith(tokenSourceProvider, [](AppScope&) -> std::unique_ptr<TokenSource> {
            return std::make_unique<test::FixedTokenSource>();
        });
    });
    QTemporaryDir dir;
    RecordStore store;
    FileTransfers files{store, dir.path()};
    UiContext ui{life.root, UiContext::Options{true, Brightness::light}};
    installCoreSample(store, files, {});
    member::ProtoHhBwFamily family;
    store.withRecords([&](Records& r) { seed(r, family); });
    // The handler holds the family by reference and packs it anew for each query. It must
    // therefore be filled before the store is served and outlive the last query.
    store.onQuery(communicator::MEM_QUERY_FAMILY_BY_KEY, [&family](Records&, const StoreCall& call) {
        communicator::ProtoQuery answer;
        answer.set_action(call.query->action());
        *answer.mutable_data() = wire::pack(family);
        return StoreAnswer{test::Reply::answer(std::move(answer)), {}};
    });
    store.serve(life.gateway);
    if (!life.settled())
        return 1;

    MembersMainNotifier& state = life.scope().read(membersMainProvider, MembersMainKey{1, kTenant});
    if (!test::TestGateway::waitFor([&] { return state.state().hasValue(); })) {
        std::fprintf(stderr, "the state did not load\n");
        return 1;
    }
    // A copy of the list, so the selections below can change the state without touching it.
    const QList<HouseholdMemberModel> members = state.state().value().family.members;

    std::vector<double> shows;
    std::vector<double> switches;
    for (int run = 0; run < kRuns; ++run) {
        // The run before left another member selected. Going back to the first one ahead of the
        // timer gives every show the same start.
        state.selectPersonInFamily(members.first());
        QElapsedTimer t;
        t.start();
        {
            MembersMain page(life.scope(), 1, kTenant);
            page.resize(1280, 820);
            page.show();
            QCoreApplication::processEvents();
            // Grabbing renders the page into a pixmap at once, so painting counts in the figure.
            page.grab();
            shows.push_back(t.nsecsElapsed() / 1e6);

            t.restart();
            // Runs 0 to 6 pick indexes 1 to 6. The remainder keeps the index between 1 and 11 for
            // more runs too, so it never picks the first member, who is already selected.
            state.selectPersonInFamily(members.at(1 + run % (kMembers - 1)));
            QCoreApplication::processEvents();
            page.grab();
            switches.push_back(t.nsecsElapsed() / 1e6);
        }
        // Handles what is still queued once the page is gone, outside both timers, so it does not
        // count in the next show.
        QCoreApplication::processEvents();
    }
    bench::Report report;
    report.figure("first page show ms", bench::median(shows), 2);
    report.figure("member switch ms", bench::median(switches), 2);
    // The exit code comes from this check: a switch of 30 ms against a show of 80 ms gives 0.375,
    // within the limit of 0.5.
    return report.atMost(0.5, bench::ratioOf(bench::median(switches), bench::median(shows)));
}
