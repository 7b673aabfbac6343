#include <cstdio>

#include <QApplication>

#include "core/time/app_time.h"
#include "features/search/presentation/search_result/inside_result_view.h"
#include "features/search/presentation/search_result/result_list_model.h"
#include "modules/member/state/members_result_list.h"
#include "support/bench_support.h"
#include "support/ui_test_context.h"

using namespace orv;

namespace {

constexpr int kRounds = 5;
constexpr int kGroupSize = 200;

// Group g holds persons g*150 .. g*150+199: each group shares 50 persons
// with the next, as members of several groups of a folder do.
QList<QList<PersonSummaryModel>> groupsOf(int count) {
    static const char16_t* const kLast[] = {u"Müller", u"Meier",     u"Schmid",  u"Keller", u"Weber",
                                            u"Huber",  u"Schneider", u"Zürcher", u"Ärni",   u"Brunner"};
    QList<QList<PersonSummaryModel>> groups;
    groups.reserve(count);
    for (int g = 0; g < count; ++g) {
        QList<PersonSummaryModel> group;
        group.reserve(kGroupSize);
        for (int i = 0; i < kGroupSize; ++i) {
            const int id = g * 150 + i;
            group.append({.id = id,
                          .firstName = QStringLiteral("Vorname %1").arg(id % 97),
                          .lastName = QString::fromUtf16(kLast[id % 10]) + QString::number(id % 31)});
        }
        groups.append(std::move(group));
    }
    return groups;
}

struct Steps {
    double merge = 0;
    double publish = 0;
    double paint = 0;
    double total() const { return merge + publish + paint; }
};

Steps measure(int groupCount) {
    const QList<QList<PersonSummaryModel>> groups = groupsOf(groupCount);
    ResultViewKey key;
    key.tenantId = 7;
    key.nodeId = 1;
    key.nodeType = ResultNodeType::groupFolder;
    key.title = QStringLiteral("Alle Gruppen");
    std::vector<double> merge, publish, paint;
    for (int round = 0; round < kRounds; ++round) {
        InsideResultView view({});
        view.resize(420, 800);
        view.show();
        QCoreApplication::processEvents();

        auto start = bench::Clock::now();
        const QList<PersonSummaryModel> persons = MembersResultViewNotifier::mergePersons(groups);
        merge.push_back(bench::millisSince(start));

        start = bench::Clock::now();
        GenericResultViewState state = MembersResultViewNotifier::stateOf(key, persons);
        publish.push_back(bench::millisSince(start));

        start = bench::Clock::now();
        view.setParams({.state = std::move(state), .draggable = true});
        view.list()->viewport()->repaint();
        QCoreApplication::processEvents();
        paint.push_back(bench::millisSince(start));
        if (view.model()->rowCount() != persons.size() || persons.size() != groupCount * 150 + 50)
            std::fprintf(stderr, "unexpected rows: %lld\n", static_cast<long long>(view.model()->rowCount()));
    }
    return {bench::median(merge), bench::median(publish), bench::median(paint)};
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (!AppTime::initialize())
        return 1;
    UiTestContext ui;

    // One untimed pass: fonts, icons and style caches.
    measure(2);
    const Steps small = measure(20);
    const Steps large = measure(200);
    for (const auto& [name, steps] : {std::pair{"groups_20", small}, std::pair{"groups_200", large}}) {
        std::printf("%s_merge_sort_ms: %.2f\n", name, steps.merge);
        std::printf("%s_publish_ms: %.2f\n", name, steps.publish);
        std::printf("%s_first_screen_ms: %.2f\n", name, steps.paint);
        std::printf("%s_total_ms: %.2f\n", name, steps.total());
    }
    std::printf("target: <= 12\n");
    std::printf("ratio: %.2f\n", small.total() > 0 ? large.total() / small.total() : 0.0);
    return 0;
}
