// A search line of ten keyed filters read into the persons' filters, each
// a selection-list field whose typed text is looked up in its list, then
// written back as the canonical line and the server's filters; with lists
// of 500 and of 5,000 entries. Only the look-ups grow with the lists, and
// no worse than linearly.

#include <cstdio>

#include <QCoreApplication>

#include "core/time/app_time.h"
#include "features/search/state/search_query_translation.h"
#include "support/bench_support.h"

using namespace orv;
using namespace orv::bench;

namespace {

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

double measure(int listSize, qsizetype& resolved) {
    SearchFilterEntries entries;
    QList<QList<TxtModel>> lists;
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
        tokens.append(QStringLiteral("k%1:\"EINTRAG %1-%2\"").arg(k).arg(listSize - 1 - k * listSize / 100));
    }
    const QString line = tokens.join(QLatin1Char(' ')) + QStringLiteral(" Anna -Meier");
    const SearchInputState state(SearchCategory::persons, {SearchCategory::persons},
                                 {{SearchCategory::persons, entries}}, {});

    std::vector<double> times;
    for (int round = 0; round < kRounds; ++round) {
        const Clock::time_point started = Clock::now();
        ParsedInputState parsed = SearchQueryTranslation::parseInputIntoState(true, state, line);
        SearchFilterEntries& typed = parsed.filterEntriesByCategory[SearchCategory::persons];
        for (int k = 0; k < typed.size(); ++k) {
            const QString text = typed[k]->value->text.value_or(QString());
            if (const auto id = SearchQueryTranslation::matchTypedText(lists[k], text)) {
                typed[k] =
                    typed[k]->copyWith(makeFilterValue({.text = text, .selectedId = QString::number(*id)}));
                ++resolved;
            }
        }
        const SearchInputState next =
            state.copyWith({.filterEntriesByCategory = parsed.filterEntriesByCategory,
                            .containsFilter = parsed.containsFilter,
                            .notContainsFilter = parsed.notContainsFilter});
        const QString canonical = SearchQueryTranslation::buildQueryFromState(next);
        resolved += SearchQueryTranslation::buildProtoFiltersFromState(next).size();
        resolved += buildProtoSearchText(canonical, next).raw_query().empty() ? 0 : 1;
        times.push_back(millisSince(started));
    }
    return median(times);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    AppTime::initialize();
    qsizetype resolved = 0;
    const double small = measure(500, resolved);
    const double large = measure(5000, resolved);
    if (resolved != qsizetype(kRounds) * 2 * (2 * kFilters + 1))
        qFatal("not every filter was resolved (%lld)", static_cast<long long>(resolved));
    std::printf("lists_500_ms: %.3f\n", small);
    std::printf("lists_5000_ms: %.3f\n", large);
    std::printf("target: <= 12\n");
    std::printf("ratio: %.2f\n", large / small);
    return 0;
}
