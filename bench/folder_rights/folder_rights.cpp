// A folder's rights with 200 and with 2,000 user rows: mapped from the
// wire and loaded, every tenth row edited, then the dirty rows and the
// admin count computed. Prints the time per round for each size, the same
// for the round's work done plainly (the floor: the rows mapped, their
// rights put in a hash by user and each row looked up there again; what
// more data costs on this machine's caches). The sides (round and floor
// at three sizes from 200 to 2,000 rows, and the round over two rows: its
// fixed cost, under a fifth of the smallest size's time) take turns over
// fifteen rounds after one untimed round, each figure the median of its
// side, on the process's CPU clock: pure work on the one thread, nothing
// waits beside it. The exponent of time over the rows is fitted for both;
// the round's may exceed the floor's by at most 0.15.

#include <cstdio>
#include <map>

#include <QCoreApplication>
#include <QHash>

#include "modules/document/mappers/document_mapper.h"
#include "modules/document/state/rights/folder_rights_state.h"
#include "support/bench_support.h"
#include "support/interleaved.h"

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
qint64 rightsRound(const std::vector<document::ProtoFolderUserRight>& wire) {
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

// The floor: the rows mapped from the wire into a list, their rights kept
// by user in a hash and every row compared with them again.
qint64 plainRound(const std::vector<document::ProtoFolderUserRight>& wire) {
    QList<DocumentFolderUserRights> users;
    users.reserve(qsizetype(wire.size()));
    for (const auto& row : wire)
        users.append(DocumentMapper::mapDocumentFolderUserRights(row));
    const auto rights = [](const DocumentFolderUserRights& u) {
        return int(u.folderRightsRead) | int(u.folderRightsWrite) << 1 | int(u.folderRightsAdmin) << 2;
    };
    QHash<int, int> loaded;
    loaded.reserve(users.size());
    for (const DocumentFolderUserRights& u : users)
        loaded.insert(u.userId, rights(u));
    qint64 differing = 0;
    for (const DocumentFolderUserRights& u : users)
        differing += loaded.value(u.userId) != rights(u);
    return users.size() + loaded.size() + differing;
}

template <class Round>
double microsPerRound(const std::vector<document::ProtoFolderUserRight>& wire, Round round) {
    const int rounds = 200000 / int(wire.size());
    qint64 sink = 0;
    bench::WorkTimer clock;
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
    bench::keepHeapLikeARunningClient();
    QCoreApplication app(argc, argv);
    const bench::Scale scale{
        .work = "rows", .floor = "plain", .sizes = {200, 600, 2000}, .tiny = 2, .unit = "us"};
    std::map<long, std::vector<document::ProtoFolderUserRight>> rows;
    for (long size : scale.sizes)
        rows[size] = wireRows(int(size));
    rows[scale.tiny] = wireRows(int(scale.tiny));
    bench::Interleaved sides;
    scale.addTo(
        sides, [&](long size) { return microsPerRound(rows.at(size), rightsRound); },
        [&](long size) { return microsPerRound(rows.at(size), plainRound); });
    sides.run(15);
    return bench::Report().exponentWithin(0.15, sides, scale, 1);
}
