// The person search dialog opened with a query that finds 50 persons, from
// its opening until the last hit's address preview shows, against the same
// work without the dialog: the search through the search repository, then
// the 50 previews through the details loader, whose household queries go
// one after the other as the dialog's must. All go over the same loopback
// gateway, so the figure is what the dialog's widgets add to its queries.
// The 50 household queries alone through the members repository are shown
// beside it: the search's round trip comes on top of them whatever the
// dialog does. The three take turns, each figure the median of its side,
// on the wall clock: the user waits for the dialog and its previews, and
// the gateway's threads carry the answers.

#include <functional>

#include <QApplication>

#include "core.pb.h"
#include "features/person_search/presentation/person_search_dialog.h"
#include "features/person_search/services/person_search_details_loader.h"
#include "features/search/data/search_repository.h"
#include "member.pb.h"
#include "modules/member/data/members_repository.h"
#include "modules/member/member_registration.h"
#include "support/bench_support.h"
#include "support/interleaved.h"
#include "support/session_fixture.h"
#include "wire/any_codec.h"

using namespace orv;
using namespace orv::bench;
using namespace orv::test;

namespace {

constexpr int kTenant = 1;
constexpr int kHits = 50;
constexpr int kRounds = 11;

void waitUntil(const std::function<bool()>& done) {
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

communicator::ProtoQuery envelope(const google::protobuf::Message& m) {
    communicator::ProtoQuery q;
    *q.mutable_data() = wire::pack(m);
    return q;
}

Reply fiftyHits() {
    std::vector<communicator::ProtoQuery> items;
    for (int id = 1; id <= kHits; ++id) {
        member::ProtoMemberSummary person;
        person.set_bw_id(id);
        person.set_first_name("Anna");
        person.set_last_name("Muster " + std::to_string(id));
        items.push_back(envelope(person));
    }
    return Reply::stream(std::move(items));
}

Reply fields() {
    std::vector<communicator::ProtoQuery> items;
    for (auto [id, sys, label] : {std::tuple{1, "adrline1", "Strasse"}, std::tuple{2, "place", "Ort"}}) {
        core::ProtoField f;
        f.set_id(id);
        f.set_field_sys(sys);
        f.set_field_label(label);
        items.push_back(envelope(f));
    }
    return Reply::stream(std::move(items));
}

Reply places() {
    core::ProtoTxt t;
    t.set_id(17);
    t.set_txt_art("place");
    t.set_txt_name("3000 Bern");
    return Reply::stream({envelope(t)});
}

// Person n lives alone in household 1000 + n, at "Weg n" in place 17.
Reply familyOf(int person) {
    member::ProtoHhBwFamily family;
    member::ProtoHhBw* m = family.add_entries();
    m->set_key_id_hh(1000 + person);
    m->set_key_id_bw(person);
    for (auto [field, value] :
         {std::pair{1, "Weg " + std::to_string(person)}, std::pair{2, std::string("17")}}) {
        member::ProtoData* d = family.add_datas();
        d->set_key_id(1000 + person);
        d->set_is_hh(true);
        d->set_field_id(field);
        d->set_value(value);
    }
    communicator::ProtoQuery answer = envelope(family);
    answer.set_action(communicator::MEM_QUERY_FAMILY_BY_KEY);
    return Reply::answer(std::move(answer));
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The person search reads the households of the members module.
    SessionLife life{registerMembersModule};
    life.auth.server.setActionPermissions(moduleCatalogue());
    life.addUser("dora", 21, maskClaims({{kTenant, moduleReadBits({ModuleKeys::members})}}));
    life.gateway.reply(communicator::PROF_QUERY_STREAM_FIELDS, fields());
    life.gateway.reply(communicator::PROF_QUERY_STREAM_TXTS_BY_ART, places());
    life.gateway.reply(communicator::MEM_QUERY_STREAM_SEARCH_RESULTS, fiftyHits());
    life.gateway.setResponder([](const RecordedRequest& request) -> std::optional<Reply> {
        if (request.action() != communicator::MEM_QUERY_FAMILY_BY_KEY)
            return std::nullopt;
        return familyOf(request.query->get_id());
    });
    life.seedTokensFor("dora");
    if (!life.settled() || !life.session().state().hasValue())
        qFatal("no session");
    MembersRepository& members = life.scope().read(membersRepositoryProvider);

    SearchRepository& search = life.scope().read(searchRepositoryProvider);
    core::ProtoSearchText muster;
    muster.set_raw_query("Muster");
    muster.set_contains_text("Muster");

    Interleaved sides;
    // Every sample a new dialog, as every opening loads its lists anew; the
    // scope keeps the lists it read, as in the program.
    const auto withDialog = [&]() -> Figure {
        const bench::Clock::time_point opened = bench::Clock::now();
        PersonSearchDialog dialog(life.scope(),
                                  {.tenantId = kTenant, .initialQuery = "Muster", .limit = kHits}, {});
        dialog.resize(600, 500);
        dialog.show();
        waitUntil([&] { return !dialog.addressPreview(kHits).isEmpty(); });
        return millisSince(opened);
    };

    // The dialog's search and previews without the dialog.
    const auto withoutDialog = [&]() -> Figure {
        QObject context;
        PersonSearchDetailsLoader loader(life.scope(), kTenant);
        QList<std::shared_ptr<const ResultPersonModel>> found;
        int previews = 0;
        bool failed = false;
        bool searchDone = false;
        const bench::Clock::time_point searched = bench::Clock::now();
        search.fetchQuickSearch(
            kTenant, kHits, muster, {}, SearchCategory::persons, {SearchCategory::persons}, &context,
            [&](RepoResult<QList<ResultEntry>> answer) {
                searchDone = true;
                if (!answer.data()) {
                    failed = true;
                    return;
                }
                for (const ResultEntry& entry : *answer.data())
                    if (auto person = std::dynamic_pointer_cast<const ResultPersonModel>(entry))
                        found.append(std::move(person));
                sides.note("search_query_ms", millisSince(searched));
                loader.loadAddressPreviews(found, &context, [&](int, Result<QString> preview) {
                    failed = failed || !preview || preview.value().isEmpty();
                    ++previews;
                });
            });
        loader.prepareLists();
        waitUntil([&] { return failed || (searchDone && previews == kHits); });
        const double ms = millisSince(searched);
        return failed ? Figure() : Figure(ms);
    };

    const auto householdQueries = [&]() -> Figure {
        QObject context;
        int answered = 0;
        bool failed = false;
        const bench::Clock::time_point asked = bench::Clock::now();
        std::function<void(int)> next = [&](int person) {
            members.queryFamily(kTenant, person, &context, [&, person](RepoResult<FamilyModel> family) {
                failed = failed || !family.data();
                ++answered;
                if (person < kHits)
                    next(person + 1);
            });
        };
        next(1);
        waitUntil([&] { return answered == kHits; });
        const double ms = millisSince(asked);
        return failed ? Figure() : Figure(ms);
    };

    sides.side("dialog_until_last_preview_ms", withDialog)
        .side("search_and_previews_without_dialog_ms", withoutDialog)
        .side("bare_household_queries_ms", householdQueries);
    sides.run(kRounds);
    Report report;
    report.count("hits", kHits);
    report.figure("search_query_ms", sides.median("search_query_ms"));
    report.figure("bare_household_queries_ms", sides.median("bare_household_queries_ms"));
    report.figure(
        "dialog_over_household_queries",
        ratioOf(sides.median("dialog_until_last_preview_ms"), sides.median("bare_household_queries_ms")), 2);
    return report.ratioAtMost(1.5, sides, "dialog_until_last_preview_ms",
                              "search_and_previews_without_dialog_ms");
}
