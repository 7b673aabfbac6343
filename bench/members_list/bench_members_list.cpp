// The members' result list of a group folder: the persons of 20 and of
// 200 groups (200 each, sharing 50 with the next) merged and sorted, the
// state published and the first screen painted in a shown pane; the floor
// is a plain copy of the same groups' persons into one list. The sides
// (list and copy at three sizes from 150 to 1,500 groups, and the list of one
// group: its fixed cost, under a fifth of the smallest size's time) take
// turns over five rounds after one untimed round, each figure the median
// of its side. The user waits for the first screen, so the list is timed
// on the wall clock; the copy, pure work on the one thread, on the
// process's CPU clock. The exponent of time over the groups is fitted for
// both; the list's may exceed the copy's by at most 0.15.

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>

#include "core/time/app_time.h"
#include "features/search/presentation/search_result/inside_result_view.h"
#include "features/search/presentation/search_result/result_list_model.h"
#include "modules/member/state/members_result_list.h"
#include "support/bench_support.h"
#include "support/interleaved.h"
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

// The steps of one list, in milliseconds; empty when the pane shows other
// rows than expected.
std::optional<Steps> show(const QList<QList<PersonSummaryModel>>& groups) {
    ResultViewKey key;
    key.tenantId = 7;
    key.nodeId = 1;
    key.nodeType = ResultNodeType::groupFolder;
    key.title = QStringLiteral("Alle Gruppen");
    InsideResultView view({});
    view.resize(420, 800);
    view.show();
    QCoreApplication::processEvents();

    Steps steps;
    auto start = bench::Clock::now();
    const QList<PersonSummaryModel> persons = MembersResultViewNotifier::mergePersons(groups);
    steps.merge = bench::millisSince(start);

    start = bench::Clock::now();
    GenericResultViewState state = MembersResultViewNotifier::stateOf(key, persons);
    steps.publish = bench::millisSince(start);

    start = bench::Clock::now();
    view.setParams({.state = std::move(state), .draggable = true});
    view.list()->viewport()->repaint();
    QCoreApplication::processEvents();
    steps.paint = bench::millisSince(start);
    if (view.model()->rowCount() != persons.size() || persons.size() != groups.size() * 150 + 50) {
        std::fprintf(stderr, "unexpected rows: %lld\n", static_cast<long long>(view.model()->rowCount()));
        return std::nullopt;
    }
    return steps;
}

// The floor: every group's persons copied into one list.
double copyPersons(const QList<QList<PersonSummaryModel>>& groups) {
    const auto start = bench::WorkClock::now();
    QList<PersonSummaryModel> all;
    for (const QList<PersonSummaryModel>& group : groups) {
        for (const PersonSummaryModel& person : group)
            all.append(person);
    }
    const double ms = bench::millisSince(start);
    bench::keep(all.constData());
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    bench::keepHeapLikeARunningClient();
    QApplication app(argc, argv);
    if (!AppTime::initialize())
        return 1;
    UiTestContext ui;

    const bench::Scale scale{
        .work = "groups", .floor = "copy", .sizes = {150, 500, 1500}, .tiny = 1, .unit = "total_ms"};
    std::map<long, QList<QList<PersonSummaryModel>>> groups;
    for (long size : scale.sizes)
        groups[size] = groupsOf(int(size));
    groups[scale.tiny] = groupsOf(int(scale.tiny));
    bench::Interleaved sides;
    // Each step's median beside the total's.
    scale.addTo(
        sides,
        [&](long size) -> bench::Figure {
            const std::optional<Steps> s = show(groups.at(size));
            if (!s)
                return {};
            const std::string name = "groups_" + std::to_string(size);
            sides.note(name + "_merge_sort_ms", s->merge);
            sides.note(name + "_publish_ms", s->publish);
            sides.note(name + "_first_screen_ms", s->paint);
            return s->total();
        },
        [&](long size) { return copyPersons(groups.at(size)); });
    sides.run(kRounds); // the untimed round loads fonts, icons and style caches
    bench::Report report;
    for (const char* size : {"groups_150", "groups_1500"}) {
        for (const char* step : {"_merge_sort_ms", "_publish_ms", "_first_screen_ms"})
            report.figure(std::string(size) + step, sides.median(std::string(size) + step), 2);
    }
    return report.exponentWithin(0.15, sides, scale, 2);
}
