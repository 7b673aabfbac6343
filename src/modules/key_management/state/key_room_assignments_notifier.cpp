/*
 * Holds the rooms assigned to one key set and loads the rooms and buildings that can be chosen.
 * Loads pass through repoWork into the holders. addAssignment and removeAssignment call the server
 * first; only a successful answer with data reaches apply, which edits the list held at that
 * moment and publishes it, and done is called after that.
 */
#include "modules/key_management/state/key_room_assignments_notifier.h"

#include <memory>

#include "core/scope/app_scope.h"
#include "modules/key_management/data/key_management_repository.h"
#include "modules/key_management/state/key_repo_work.h"
#include "modules/key_management/state/key_server_answer.h"

namespace orv {

KeyRoomAssignmentsNotifier::KeyRoomAssignmentsNotifier(KeyManagementRepository& repository,
                                                       KeyRoomAssignmentsKey key)
    : AsyncNotifier<QList<RoomKeyModel>>(
          repoWork<QList<RoomKeyModel>>([&repository, key](QObject* context, auto done) {
              // Ids below 1 are answered here and the repository is not asked: 0 ends here, 1 goes
              // to the server. The return is needed because done has been moved away by then.
              if (key.schluesselId < 1) {
                  deliver(context, std::move(done), RepoResult<QList<RoomKeyModel>>::success({}));
                  return;
              }
              repository.fetchRoomAssignments(key.schluesselId, key.tenantId, context, std::move(done));
          })),
      m_repository(repository), m_key(key) {}

// Without a value, change starts from an empty list; the result is published as data either way.
void KeyRoomAssignmentsNotifier::apply(const std::function<void(QList<RoomKeyModel>&)>& change) {
    QList<RoomKeyModel> next = state().hasValue() ? takeState().takeValue() : QList<RoomKeyModel>{};
    change(next);
    setState(AsyncValue<QList<RoomKeyModel>>::data(std::move(next)));
}

void KeyRoomAssignmentsNotifier::addAssignment(const RoomKeyModel& assignment, QObject* context,
                                               Callback<RepoResult<RoomKeyModel>> done) {
    m_repository.addRoomAssignment(
        assignment, m_key.tenantId, this,
        applyStoredThenAnswer<RoomKeyModel>(context, std::move(done), [this](const RoomKeyModel& stored) {
            apply([&](QList<RoomKeyModel>& list) { list.append(stored); });
        }));
}

void KeyRoomAssignmentsNotifier::removeAssignment(const RoomKeyModel& assignment, QObject* context,
                                                  Callback<RepoResult<Unit>> done) {
    // Copied because assignment is a reference that may be gone when the answer arrives.
    const qint64 id = assignment.raumschluesselId;
    m_repository.removeRoomAssignment(
        assignment, m_key.tenantId, this,
        applyStoredThenAnswer<Unit>(context, std::move(done), [this, id](const Unit&) {
            apply([id](QList<RoomKeyModel>& list) {
                // Matches by id, not by position, so it still finds the right entry if the list
                // changed while the call ran; an id that is not in the list removes nothing.
                list.removeIf([id](const RoomKeyModel& r) { return r.raumschluesselId == id; });
            });
        }));
}

const Family<KeyRoomAssignmentsNotifier, KeyRoomAssignmentsKey> keyRoomAssignmentsProvider{
    QStringLiteral("keyRoomAssignmentsProvider"), [](AppScope& scope, const KeyRoomAssignmentsKey& key) {
        return std::make_unique<KeyRoomAssignmentsNotifier>(scope.read(keyManagementRepositoryProvider), key);
    }};

const Family<KeyRoomOptions, int> keyRoomOptionsProvider{
    QStringLiteral("keyRoomOptionsProvider"), [](AppScope& scope, const int& tenantId) {
        // The load captures the repository by reference, so the repository must outlive the
        // holder.
        KeyManagementRepository& repository = scope.read(keyManagementRepositoryProvider);
        return std::make_unique<KeyRoomOptions>(
            repoWork<QList<KeyRoomOptionModel>>([&repository, tenantId](QObject* context, auto done) {
                repository.fetchRooms(tenantId, context, std::move(done));
            }));
    }};

const Family<KeyBuildingOptions, int> keyBuildingOptionsProvider{
    QStringLiteral("keyBuildingOptionsProvider"), [](AppScope& scope, const int& tenantId) {
        KeyManagementRepository& repository = scope.read(keyManagementRepositoryProvider);
        return std::make_unique<KeyBuildingOptions>(
            repoWork<QList<KeyBuildingOptionModel>>([&repository, tenantId](QObject* context, auto done) {
                repository.fetchBuildings(tenantId, context, std::move(done));
            }));
    }};

} // namespace orv
