/*
 * Turns a search or history request into calls on the category sources and merges their answers
 * into one. Each fetch first narrows the request with sourcedCategories, answers with an empty
 * result when nothing is left, and otherwise goes through searchOne or historyOne. Quick search
 * and history over all categories start their sources together and gather the answers in a Join,
 * while complete search walks them one at a time with a Chain. A failed search fails the whole
 * fetch; a failed history only counts as empty.
 */
#include "features/search/data/search_repository.h"

#include <memory>

#include "core/l10n/app_locale.h"
#include "core/scope/app_scope.h"
#include "features/search/data/search_source_registry.h"

namespace orv {

namespace {

// Counts per category, not for the whole search: with two categories, up to 100 hits are asked
// for.
constexpr int kCompleteLimit = 50;

// No category and "all" mean the same to every fetch. The missing value is tested first, so the
// optional is never read while empty.
bool isAll(std::optional<SearchCategory> category) {
    return !category || *category == SearchCategory::all;
}

// Waits for several calls started at once and hands on their outcomes in
// the order the calls were made.
template <class T> struct Join {
    // One place per call, empty until its answer comes. The optional lets the list be sized up
    // front even when T has no default value.
    QList<std::optional<T>> outcomes;
    int pending = 0;
    std::function<void(QList<T>)> done;

    static std::shared_ptr<Join> of(int count, std::function<void(QList<T>)> done) {
        auto join = std::make_shared<Join>();
        join->outcomes.resize(count);
        // Set to the full count before any call starts, so an early answer cannot end the wait. A
        // count of 0 would never call done, which is why the fetches return early on an empty
        // list.
        join->pending = count;
        join->done = std::move(done);
        return join;
    }
    // The callback for call number index. It holds the Join alive, so the caller may drop its own
    // pointer, and it must run only once, since each run lowers pending. With three calls
    // answering in the order 2, 0, 1, pending goes 2, 1, 0 and the last answer hands on the
    // outcomes as 0, 1, 2.
    Callback<T> slot(int index, const std::shared_ptr<Join>& self) {
        return [self, index](T outcome) {
            self->outcomes[index] = std::move(outcome);
            if (--self->pending > 0)
                return;
            QList<T> all;
            for (std::optional<T>& o : self->outcomes)
                all.append(std::move(*o));
            self->done(std::move(all));
        };
    }
};

} // namespace

SearchRepository::SearchRepository(SearchSources sources, HintText failureHint)
    : m_sources(std::move(sources)), m_failureHint(std::move(failureHint)) {}

QList<SearchCategory>
SearchRepository::sourcedCategories(std::optional<SearchCategory> category,
                                    const QList<SearchCategory>& tenantCategories) const {
    QList<SearchCategory> categories;
    // Walks the map and not tenantCategories, so results follow the category order and a category
    // the tenant list names twice is still asked once.
    for (const auto& [sourced, source] : m_sources) {
        if ((isAll(category) || sourced == *category) && tenantCategories.contains(sourced))
            categories.append(sourced);
    }
    return categories;
}

void SearchRepository::searchOne(SearchCategory category, int tenantId, int limit,
                                 const core::ProtoSearchText& text,
                                 const QList<communicator::ProtoFilter>& filters, QObject* context,
                                 Callback<Hits> done) {
    // The lookup throws for a category without a source, so callers pass only what
    // sourcedCategories returned. The hint is fetched anew for each search and so matches the
    // language at that moment.
    m_sources.at(category)->search(SearchSourceRequest{.tenantId = tenantId,
                                                       .limit = limit,
                                                       .text = text,
                                                       .filters = filters,
                                                       .failureHint = m_failureHint()},
                                   context, std::move(done));
}

void SearchRepository::fetchQuickSearch(int tenantId, int limit, const core::ProtoSearchText& text,
                                        const QList<communicator::ProtoFilter>& filters,
                                        std::optional<SearchCategory> category,
                                        const QList<SearchCategory>& tenantCategories, QObject* context,
                                        Callback<Hits> done) {
    const QList<SearchCategory> categories = sourcedCategories(category, tenantCategories);
    // Having nothing to ask is a success with no hits. It must be settled here, because first()
    // below needs at least one element.
    if (categories.isEmpty()) {
        deliver<Hits>(context, std::move(done), Hits::success({}));
        return;
    }
    if (!isAll(category)) {
        searchOne(categories.first(), tenantId, limit, text, filters, context, std::move(done));
        return;
    }
    // Runs once all sources have answered. If several failed, the first in category order is
    // reported, not the first to arrive, and the hits of the others are dropped.
    auto join = Join<Hits>::of(int(categories.size()), [done = std::move(done)](QList<Hits> parts) {
        QList<ResultEntry> all;
        for (const Hits& part : parts) {
            if (!part.isSuccess()) {
                done(part);
                return;
            }
            all.append(part.data().value_or(QList<ResultEntry>()));
        }
        done(Hits::success(std::move(all)));
    });
    for (int i = 0; i < categories.size(); ++i)
        searchOne(categories[i], tenantId, limit, text, filters, context, join->slot(i, join));
}

void SearchRepository::fetchCompleteSearch(int tenantId, const core::ProtoSearchText& text,
                                           const QList<communicator::ProtoFilter>& filters,
                                           std::optional<SearchCategory> category,
                                           const QList<SearchCategory>& tenantCategories, QObject* context,
                                           Callback<RepoResult<SearchResultsByCategory>> done) {
    using Complete = RepoResult<SearchResultsByCategory>;
    const QList<SearchCategory> order = sourcedCategories(category, tenantCategories);
    if (order.isEmpty()) {
        deliver<Complete>(context, std::move(done), Complete::success({}));
        return;
    }
    // Each search starts when the one before it has ended.
    struct Chain {
        // A plain pointer: the repository must outlive the running chain, since each later step
        // calls searchOne through it.
        SearchRepository* repository;
        int tenantId;
        core::ProtoSearchText text;
        QList<communicator::ProtoFilter> filters;
        QList<SearchCategory> order;
        QObject* context;
        Callback<Complete> done;
        SearchResultsByCategory results;
        std::function<void(int)> next;
    };
    auto chain = std::make_shared<Chain>(
        Chain{this, tenantId, text, filters, order, context, std::move(done), {}, nullptr});
    // Holds the chain weakly because the chain owns this function; a shared pointer would form a
    // cycle and never be freed. Between steps the callback of the running search keeps the chain
    // alive.
    chain->next = [weak = std::weak_ptr<Chain>(chain)](int index) {
        const std::shared_ptr<Chain> c = weak.lock();
        if (!c)
            return;
        // Past the last category the collected results go out. With two categories the steps are
        // next(0), next(1) and next(2), and the third ends the chain.
        if (index >= c->order.size()) {
            c->done(Complete::success(std::move(c->results)));
            return;
        }
        const SearchCategory current = c->order[index];
        c->repository->searchOne(current, c->tenantId, kCompleteLimit, c->text, c->filters, c->context,
                                 [c, current, index](Hits hits) {
                                     // Ends the chain by not calling next: later categories are
                                     // not asked and the hits collected so far are not handed on.
                                     if (!hits.isSuccess()) {
                                         c->done(Complete::failure(*hits.error()));
                                         return;
                                     }
                                     c->results[current] = hits.data().value_or(QList<ResultEntry>());
                                     c->next(index + 1);
                                 });
    };
    chain->next(0);
}

void SearchRepository::historyOne(SearchCategory category, int tenantId, int userId, QObject* context,
                                  Callback<QList<ResultEntry>> done) {
    // A failure is logged (server errors by the gateway) and lists nothing.
    m_sources.at(category)->history(
        tenantId, userId, m_failureHint(), context, [done = std::move(done)](Hits hits) {
            done(hits.isSuccess() ? hits.data().value_or(QList<ResultEntry>()) : QList<ResultEntry>());
        });
}

void SearchRepository::fetchHistory(int tenantId, int userId, std::optional<SearchCategory> category,
                                    const QList<SearchCategory>& tenantCategories, QObject* context,
                                    Callback<QList<ResultEntry>> done) {
    using Entries = QList<ResultEntry>;
    const QList<SearchCategory> categories = sourcedCategories(category, tenantCategories);
    if (categories.isEmpty()) {
        deliver<Entries>(context, std::move(done), Entries());
        return;
    }
    if (!isAll(category)) {
        historyOne(categories.first(), tenantId, userId, context, std::move(done));
        return;
    }
    // Needs no failure branch, since historyOne has already turned a failed source into an empty
    // list; the other sources' entries still show.
    auto join = Join<Entries>::of(int(categories.size()), [done = std::move(done)](QList<Entries> parts) {
        Entries all;
        for (const Entries& part : parts)
            all.append(part);
        done(std::move(all));
    });
    for (int i = 0; i < categories.size(); ++i)
        historyOne(categories[i], tenantId, userId, context, join->slot(i, join));
}

const Provider<SearchRepository> searchRepositoryProvider{
    QStringLiteral("searchRepositoryProvider"), [](AppScope& scope) {
        // The hint function keeps a reference to this holder, which must therefore outlive the
        // repository. The sources are made here once, so a source registered later does not reach
        // a repository that already exists.
        AppLocalizationsHolder& l10n = scope.read(appLocalizationsProvider);
        return std::make_unique<SearchRepository>(scope.read(searchSourceRegistryProvider).make(scope),
                                                  [&l10n] { return l10n.l10n().searchLoadFailedHint(); });
    }};

} // namespace orv
