#pragma once

#include <QList>

#include "core/grpc/repo_result.h"
#include "core/scope/async_notifier.h"
#include "core/scope/provider.h"
#include "modules/key_management/models/key_option_models.h"
#include "modules/key_management/models/room_key_model.h"

namespace orv {

class KeyManagementRepository;

struct KeyRoomAssignmentsKey {
    qint64 schluesselId = 0;
    int tenantId = 0;
    friend bool operator<(const KeyRoomAssignmentsKey& a, const KeyRoomAssignmentsKey& b) {
        return a.tenantId != b.tenantId ? a.tenantId < b.tenantId : a.schluesselId < b.schluesselId;
    }
};

// The rooms one key set is assigned to. A set that was never stored (id
// below 1) has none, and the server is not asked.
class KeyRoomAssignmentsNotifier : public AsyncNotifier<QList<RoomKeyModel>> {
public:
    KeyRoomAssignmentsNotifier(KeyManagementRepository& repository, KeyRoomAssignmentsKey key);

    void addAssignment(const RoomKeyModel& assignment, QObject* context,
                       Callback<RepoResult<RoomKeyModel>> done);
    void removeAssignment(const RoomKeyModel& assignment, QObject* context, Callback<RepoResult<Unit>> done);

private:
    void apply(const std::function<void(QList<RoomKeyModel>&)>& change);

    KeyManagementRepository& m_repository;
    KeyRoomAssignmentsKey m_key;
};

extern const Family<KeyRoomAssignmentsNotifier, KeyRoomAssignmentsKey> keyRoomAssignmentsProvider;

// The rooms and buildings offered when a room is assigned, by tenant id;
// each keeps its first answer.
using KeyRoomOptions = AsyncNotifier<QList<KeyRoomOptionModel>>;
using KeyBuildingOptions = AsyncNotifier<QList<KeyBuildingOptionModel>>;
extern const Family<KeyRoomOptions, int> keyRoomOptionsProvider;
extern const Family<KeyBuildingOptions, int> keyBuildingOptionsProvider;

} // namespace orv
