// Sorting 40,000 persons by folded names, and building the node list of
// 2,000 groups in 300 folders. Prints the median of each as "name: value"
// and, last, the ratio of the folded person sort to a plain
// QString::compare sort of the same last names (target: at most 4).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <random>

#include <QCoreApplication>

#include "core/l10n/app_localizations.h"
#include "modules/member/mappers/members_treeview_mapper.h"
#include "modules/member/models/member_sorting.h"

using namespace orv;

namespace {

const QStringList kLast{"Müller", "Meier",   "Schmid", "Keller", "Weber", "Huber",    "Schneider", "Zürcher",
                        "Bühler", "Straßer", "Œhler",  "Dubois", "Rossi", "Ångström", "Łukasik",   "Frei"};
const QStringList kFirst{"Anna", "Beat", "Chiara", "Élodie", "Hans", "Irène", "Zoé", "Noël", "Jonas", "Lea"};

QList<PersonSummaryModel> makePersons(int count) {
    std::mt19937 random(7);
    QList<PersonSummaryModel> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        out.append({.id = i,
                    .firstName = kFirst[int(random() % kFirst.size())],
                    .lastName = kLast[int(random() % kLast.size())] + QString::number(random() % 500)});
    }
    return out;
}

const QList<PersonSummaryModel>& persons() {
    static const QList<PersonSummaryModel> list = makePersons(40'000);
    return list;
}

void BM_FoldedPersonSort(benchmark::State& state) {
    for (auto _ : state) {
        QList<PersonSummaryModel> copy = persons();
        MemberSorting::sortPersons(copy);
        benchmark::DoNotOptimize(copy.constData());
    }
}

void BM_PlainLastNameSort(benchmark::State& state) {
    for (auto _ : state) {
        QList<PersonSummaryModel> copy = persons();
        std::stable_sort(copy.begin(), copy.end(), [](const auto& a, const auto& b) {
            return QString::compare(a.lastName, b.lastName) < 0;
        });
        benchmark::DoNotOptimize(copy.constData());
    }
}

void BM_NodeList(benchmark::State& state) {
    std::mt19937 random(11);
    QList<GroupFolderModel> folders;
    for (int i = 1; i <= 300; ++i) {
        const bool nested = i > 30;
        folders.append({.id = i,
                        .name = "Ordner " + kLast[int(random() % kLast.size())] + QString::number(i),
                        .isHh = i % 5 == 0,
                        .parentId = nested ? std::optional<int>(1 + int(random() % 30)) : std::nullopt});
    }
    QList<GroupHeaderModel> headers;
    for (int i = 1; i <= 2'000; ++i) {
        headers.append({.id = i,
                        .name = "Gruppe " + kFirst[int(random() % kFirst.size())] + QString::number(i),
                        .nameFr = "Groupe " + QString::number(i),
                        .groupFolderId = 1 + int(random() % 300)});
    }
    for (auto _ : state) {
        QList<SuperTreeNode<MembersTreeNodeTypes>> nodes =
            MembersTreeviewMapper::buildNodeList(headers, folders, AppLocalizations::german());
        benchmark::DoNotOptimize(nodes.constData());
    }
}

BENCHMARK(BM_FoldedPersonSort)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_PlainLastNameSort)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_NodeList)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

// Keeps the medians by benchmark name.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.aggregate_name == "median")
                medians[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
    }
    std::map<std::string, double> medians;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double folded = reporter.medians["BM_FoldedPersonSort"];
    const double plain = reporter.medians["BM_PlainLastNameSort"];
    std::cout << "person_sort_40000_ms: " << folded << "\n";
    std::cout << "plain_last_name_sort_40000_ms: " << plain << "\n";
    std::cout << "node_list_2000_groups_300_folders_ms: " << reporter.medians["BM_NodeList"] << "\n";
    std::cout << "target: <= 4\n";
    std::cout << "ratio: " << (plain > 0 ? folded / plain : 0) << "\n";
    return 0;
}
