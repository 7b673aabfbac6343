// A folder's rights with 200 and with 2,000 user rows: mapped from the
// wire and loaded, every tenth row edited, then the dirty rows and the
// admin count computed. Prints the time per round for each size and last
// "ratio:" of 2,000 to 200 rows (target: at most 12, linear).

#include <cstdio>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "modules/document/mappers/document_mapper.h"
#include "modules/document/state/rights/folder_rights_state.h"

using namespace orv;

namespace {

std::vector<document::ProtoFolderUserRight> wireRows(int count) {
    std::vector<document::ProtoFolderUserRight> rows;
    for (int i = 0; i < count; ++i) {
        document::ProtoFolderUserRight row;
        row.set_ordner_right_id(i % 3 == 0 ? 0 : 1000 + i);
        row.set_user_id(i + 1);
        row.set_folder_id(30);
        row.set_user_name("User " + std::to_string(i));
        row.set_right(i % 3);
        rows.push_back(row);
    }
    return rows;
}

// One round; returns what it found, so nothing is optimised away.
qint64 round(const std::vector<document::ProtoFolderUserRight>& wire) {
    QList<DocumentFolderUserRights> users;
    users.reserve(qsizetype(wire.size()));
    for (const auto& row : wire)
        users.append(DocumentMapper::mapDocumentFolderUserRights(row));
    FolderRightsState state = FolderRightsState::fromCurrent({}, users);
    for (qsizetype i = 0; i < users.size(); i += 10)
        users[i] = users[i].copyWith(!users[i].folderRightsRead);
    state = state.copyWith(users);
    return state.dirtyUsers().size() + state.dirtyCount() + state.adminCount();
}

double microsPerRound(int rows) {
    const auto wire = wireRows(rows);
    const int rounds = 200000 / rows;
    qint64 sink = 0;
    QElapsedTimer clock;
    clock.start();
    for (int r = 0; r < rounds; ++r)
        sink += round(wire);
    const double micros = double(clock.nsecsElapsed()) / 1000.0 / rounds;
    if (sink == 0)
        std::printf("nothing found\n");
    return micros;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    microsPerRound(200); // warm-up
    const double small = microsPerRound(200);
    const double large = microsPerRound(2000);
    std::printf("rows_200_us: %.1f\n", small);
    std::printf("rows_2000_us: %.1f\n", large);
    std::printf("target: <= 12\n");
    std::printf("ratio: %.2f\n", large / small);
    return 0;
}
