// A search line of ten keyed filters read into the persons' filters, each
// a selection-list field whose typed text is looked up in its list, then
// written back as the canonical line and the server's filters; with lists
// of 500 and of 5,000 entries. Only the look-ups grow with the lists, and
// no worse than linearly: the floor is a plain copy of the same ten lists.
// The sides (translation and copy at three sizes, and the translation
// over lists of a handful: its fixed cost, under a fifth of the smallest
// size's time) take turns over 31 rounds after one untimed round, each
// figure the median of its side, on the process's CPU clock: pure work on
// the one thread, nothing waits beside it. The exponent of time over size
// is fitted for both; the translation's may exceed the copy's by at most
// 0.15.

#include <cstdio>
#include <map>
#include <memory>

#include <QCoreApplication>

#include "core/time/app_time.h"
#include "features/search/state/search_query_translation.h"
#include "support/bench_support.h"
#include "support/interleaved.h"

using namespace orv;
using namespace orv::bench;

namespace {

using Clock = orv::bench::WorkClock;

constexpr int kFilters = 10;
constexpr int kRounds = 31;

QList<TxtModel> listOf(int size, int kind) {
    QList<TxtModel> list;
    list.reserve(size);
    for (int i = 0; i < size; ++i) {
        TxtModel t;
        t.id = kind * 100000 + i;
        t.txtName = QStringLiteral(" Eintrag %1-%2 ").arg(kind).arg(i);
        list.append(t);
    }
    return list;
}

// A search line over ten lists of one size, read in.
struct Case {
    explicit Case(int listSize) {
        QStringList tokens;
        for (int k = 0; k < kFilters; ++k) {
            FieldModel f;
            f.id = k + 1;
            f.fieldSys = QStringLiteral("liste%1").arg(k);
            f.fieldTypeName = QStringLiteral("combo");
            f.fieldSearchkeyLabel = QStringLiteral("k%1").arg(k);
            f.fieldModulSysname = QStringLiteral("personen");
            entries.append(makeFilterEntry(f));
            lists.append(listOf(listSize, k));
            // A name from the last tenth of the list, typed in other case.
            tokens.append(
                QStringLiteral("k%1:\"EINTRAG %1-%2\"").arg(k).arg(listSize - 1 - k * listSize / 100));
        }
        line = tokens.join(QLatin1Char(' ')) + QStringLiteral(" Anna -Meier");
    }
    SearchFilterEntries entries;
    QList<QList<TxtModel>> lists;
    QString line;
};

// The line read, every filter resolved and written back once, in
// milliseconds; empty when a filter was not resolved.
bench::Figure translate(const Case& c) {
    const SearchInputState state(SearchCategory::persons, {SearchCategory::persons},
                                 {{SearchCategory::persons, c.entries}}, {});
    qsizetype resolved = 0;
    const Clock::time_point started = Clock::now();
    ParsedInputState parsed = SearchQueryTranslation::parseInputIntoState(true, state, c.line);
    SearchFilterEntries& typed = parsed.filterEntriesByCategory[SearchCategory::persons];
    for (int k = 0; k < typed.size(); ++k) {
        const QString text = typed[k]->value->text.value_or(QString());
        if (const auto id = SearchQueryTranslation::matchTypedText(c.lists[k], text)) {
            typed[k] =
                typed[k]->copyWith(makeFilterValue({.text = text, .selectedId = QString::number(*id)}));
            ++resolved;
        }
    }
    const SearchInputState next = state.copyWith({.filterEntriesByCategory = parsed.filterEntriesByCategory,
                                                  .containsFilter = parsed.containsFilter,
                                                  .notContainsFilter = parsed.notContainsFilter});
    const QString canonical = SearchQueryTranslation::buildQueryFromState(next);
    resolved += SearchQueryTranslation::buildProtoFiltersFromState(next).size();
    resolved += buildProtoSearchText(canonical, next).raw_query().empty() ? 0 : 1;
    const double ms = millisSince(started);
    if (resolved != 2 * kFilters + 1) {
        std::fprintf(stderr, "not every filter was resolved (%lld)\n", static_cast<long long>(resolved));
        return {};
    }
    return ms;
}

// The floor: the ten lists copied.
double copyLists(const Case& c) {
    double ms = 0;
    for (const QList<TxtModel>& list : c.lists)
        ms += bench::plainCopyMs(list);
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    bench::keepHeapLikeARunningClient();
    QCoreApplication app(argc, argv);
    AppTime::initialize();
    const bench::Scale scale{.work = "lists", .floor = "copy", .sizes = {500, 1500, 5000}, .tiny = 5};
    std::map<long, std::unique_ptr<Case>> cases;
    for (long size : scale.sizes)
        cases[size] = std::make_unique<Case>(int(size));
    cases[scale.tiny] = std::make_unique<Case>(int(scale.tiny));
    bench::Interleaved sides;
    scale.addTo(
        sides, [&](long size) { return translate(*cases.at(size)); },
        [&](long size) { return copyLists(*cases.at(size)); });
    sides.run(kRounds);
    return bench::Report().exponentWithin(0.15, sides, scale);
}
