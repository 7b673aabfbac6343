// Typing "Anna Muste" character by character into the search state (no
// pause before the quick search) until its ten hits are published, against
// one direct quick search of the same text through the search repository.
// Both go over the same loopback gateway, which answers ten hits; the
// typed run may cost only a little more than the request itself. The two
// take turns, each figure the median of its side, on the wall clock: the
// user waits for the hits, and the gateway's threads carry them.

#include <functional>

#include <QCoreApplication>

#include "features/search/data/search_repository.h"
#include "features/search/state/search_input_notifier.h"
#include "modules/member/data/member_search_source.h"
#include "support/bench_support.h"
#include "support/interleaved.h"
#include "support/person_hits.h"
#include "support/session_fixture.h"

using namespace orv;
using namespace orv::bench;
using namespace orv::test;

namespace {

constexpr int kTenant = 1;
constexpr int kRounds = 31;
const QString kText = QStringLiteral("Anna Muste");

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The persons' search source, as the members module registers it.
    SessionLife life{[](AppScope& scope) { addMemberSearchSource(scope); }};
    life.auth.server.setActionPermissions(moduleCatalogue());
    life.addUser("dora", 21, maskClaims({{kTenant, moduleReadBits({ModuleKeys::members})}}));
    life.gateway.reply(communicator::PROF_QUERY_STREAM_FIELDS, Reply::stream({}));
    life.gateway.reply(communicator::PROF_QUERY_STREAM_FIELDCONFSEARCH, Reply::stream({}));
    life.gateway.reply(communicator::MEM_QUERY_STREAM_SEARCH_RESULTS, tenPersonHits());
    life.seedTokensFor("dora");
    if (!life.settled() || !life.session().state().hasValue())
        qFatal("no session");

    SearchInputNotifier& search = life.scope().read(
        inputSearchProvider, SearchInputKey{SearchFamilyKey{QStringLiteral("/members"), false}, kTenant});
    waitFor([&] { return !search.state().isLoading(); });
    if (!search.state().hasValue())
        qFatal("the search state did not build");
    search.setDebounceInterval(std::chrono::milliseconds(0));
    SearchRepository& repository = life.scope().read(searchRepositoryProvider);

    QObject context;
    const auto typed = [&]() -> Figure {
        const bench::Clock::time_point started = bench::Clock::now();
        for (qsizetype i = 1; i <= kText.size(); ++i)
            search.setQuery(kText.left(i));
        const bool found = waitFor([&] {
            const SearchInputState& s = search.state().value();
            return s.query() == kText && !s.isLoading() && s.quickResults().size() == 10;
        });
        const double ms = millisSince(started);
        search.setQuery(QString());
        waitFor([&] { return search.state().value().query().isEmpty(); });
        return found ? Figure(ms) : Figure();
    };
    const auto direct = [&]() -> Figure {
        core::ProtoSearchText text;
        text.set_raw_query(kText.toStdString());
        text.set_contains_text(kText.toStdString());
        bool answered = false;
        bool tenHits = false;
        const bench::Clock::time_point asked = bench::Clock::now();
        repository.fetchQuickSearch(kTenant, SearchInputNotifier::kQuickLimit, text, {},
                                    SearchCategory::persons, {SearchCategory::persons}, &context,
                                    [&](RepoResult<QList<ResultEntry>> hits) {
                                        tenHits = hits.data() && hits.data()->size() == 10;
                                        answered = true;
                                    });
        waitFor([&] { return answered; });
        const double ms = millisSince(asked);
        return tenHits ? Figure(ms) : Figure();
    };
    Interleaved sides;
    sides.side("typed_query_ms", typed).side("direct_search_ms", direct);
    sides.run(kRounds);
    return Report().ratioAtMost(1.5, sides, "typed_query_ms", "direct_search_ms");
}
