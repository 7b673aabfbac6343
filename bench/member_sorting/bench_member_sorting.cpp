// Sorting 40,000 persons by folded names, and building the node list of
// 2,000 groups in 300 folders. The folded sort, a plain QString::compare
// sort of the same last names and the node list take turns over seven
// rounds after one untimed round. Prints the median of each as "name:
// value" and, last, the ratio of the folded person sort to the plain sort
// (target: at most 4).
// Timed on the process's CPU clock: pure work on the one thread from start to
// end, nothing waits beside it.

#include <algorithm>
#include <cstdio>
#include <random>

#include <QCoreApplication>

#include "core/l10n/app_localizations.h"
#include "modules/member/mappers/members_treeview_mapper.h"
#include "modules/member/models/member_sorting.h"
#include "support/bench_support.h"
#include "support/interleaved.h"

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

constexpr int kRounds = 7;

double foldedPersonSort() {
    const auto start = bench::WorkClock::now();
    QList<PersonSummaryModel> copy = persons();
    MemberSorting::sortPersons(copy);
    const double ms = bench::millisSince(start);
    bench::keep(copy.constData());
    return ms;
}

double plainLastNameSort() {
    const auto start = bench::WorkClock::now();
    QList<PersonSummaryModel> copy = persons();
    std::stable_sort(copy.begin(), copy.end(), [](const auto& a, const auto& b) {
        return QString::compare(a.lastName, b.lastName) < 0;
    });
    const double ms = bench::millisSince(start);
    bench::keep(copy.constData());
    return ms;
}

struct Groups {
    QList<GroupFolderModel> folders;
    QList<GroupHeaderModel> headers;
};

Groups makeGroups() {
    std::mt19937 random(11);
    Groups g;
    for (int i = 1; i <= 300; ++i) {
        const bool nested = i > 30;
        g.folders.append({.id = i,
                          .name = "Ordner " + kLast[int(random() % kLast.size())] + QString::number(i),
                          .isHh = i % 5 == 0,
                          .parentId = nested ? std::optional<int>(1 + int(random() % 30)) : std::nullopt});
    }
    for (int i = 1; i <= 2'000; ++i) {
        g.headers.append({.id = i,
                          .name = "Gruppe " + kFirst[int(random() % kFirst.size())] + QString::number(i),
                          .nameFr = "Groupe " + QString::number(i),
                          .groupFolderId = 1 + int(random() % 300)});
    }
    return g;
}

double nodeList(const Groups& g) {
    const auto start = bench::WorkClock::now();
    QList<SuperTreeNode<MembersTreeNodeTypes>> nodes =
        MembersTreeviewMapper::buildNodeList(g.headers, g.folders, AppLocalizations::german());
    const double ms = bench::millisSince(start);
    bench::keep(nodes.constData());
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const Groups groups = makeGroups();
    bench::Interleaved sides;
    sides.side("person_sort_40000_ms", foldedPersonSort)
        .side("plain_last_name_sort_40000_ms", plainLastNameSort)
        .side("node_list_2000_groups_300_folders_ms", [&] { return nodeList(groups); });
    sides.run(kRounds);
    bench::Report report;
    for (const char* name :
         {"person_sort_40000_ms", "plain_last_name_sort_40000_ms", "node_list_2000_groups_300_folders_ms"})
        report.figure(name, sides.median(name));
    return report.atMost(4, bench::ratioOf(sides.median("person_sort_40000_ms"),
                                           sides.median("plain_last_name_sort_40000_ms")));
}
