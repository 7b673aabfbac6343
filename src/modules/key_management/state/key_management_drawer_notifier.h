#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QObject>
#include <QPointer>

#include "core/components/active_data_view_mode.h"
#include "core/grpc/repo_result.h"
#include "core/scope/async_notifier.h"
#include "core/scope/provider.h"
#include "core/scope/state_holder.h"
#include "modules/key_management/models/key_distribution.h"
#include "modules/key_management/models/key_model.h"

namespace orv {

class AppClock;
class KeyManagementRepository;

// Everything the key-management screens show at once for one tenant.
struct KeyManagementDrawerState {
    // A selection that copyWith may keep (not given), clear (given as
    // std::nullopt) or replace.
    template <class T> using Selection = std::optional<std::optional<T>>;

    struct Changes {
        std::optional<QList<KeyModel>> keys = {};
        std::optional<QList<KeyDistribution>> distributions = {};
        Selection<KeyModel> selectedKey = {};
        Selection<KeyDistribution> selectedDistribution = {};
        std::optional<ActiveDataViewMode> activeDataViewMode = {};
        std::optional<bool> isDraftNewDistribution = {};
    };

    QList<KeyModel> keys = {};                                // server order, additions appended
    QList<KeyDistribution> distributions = {};                // server order, additions appended
    std::optional<KeyModel> selectedKey = {};                 // as it was selected, not looked up again
    std::optional<KeyDistribution> selectedDistribution = {}; // or the draft of a new one
    ActiveDataViewMode activeDataViewMode = ActiveDataViewMode::activeOnly;
    bool isDraftNewDistribution = false; // selectedDistribution was never stored

    KeyManagementDrawerState copyWith(const Changes& changes) const;
};

// The key sets and distributions of one tenant with the screens' selection.
// Server data changes only with the server's answer, and the answer is
// applied to the state current when it arrives; while the holder loads or
// holds an error, answers change the server but not the state.
//
// Every operation that calls the server hands the repository's outcome to
// done (when context still lives); a failure leaves the state as it was.
class KeyManagementDrawerNotifier : public AsyncNotifier<KeyManagementDrawerState> {
public:
    template <class T> using Done = Callback<RepoResult<T>>;

    // clock: the source of return instants (null: the process-wide clock).
    KeyManagementDrawerNotifier(KeyManagementRepository& repository, int tenantId,
                                const AppClock* clock = nullptr);

    int tenantId() const { return m_tenantId; }

    void selectKey(const std::optional<KeyModel>& key);
    void selectDistribution(const std::optional<KeyDistribution>& distribution);
    void startNewDistributionDraft(const KeyDistribution& draft);
    // "Neue Ausgabe" for a key set: selects it and opens an empty draft once
    // the guard let the draft on show go. Each draft gets an id of its own,
    // so a form tells the new draft from the one it shows.
    void startNewDistribution(const KeyModel& key);
    // Asked before a new draft replaces what the form shows; it runs proceed
    // when that may go (at once, or after the user agreed). Holds while
    // owner lives; the form that shows the drafts sets it.
    using DraftReplaceGuard = std::function<void(std::function<void()> proceed)>;
    void setDraftReplaceGuard(QObject* owner, DraftReplaceGuard guard);
    void setActiveDataViewMode(ActiveDataViewMode mode);

    void addKey(const KeyModel& key, QObject* context, Done<KeyModel> done);
    void updateKey(const KeyModel& key, QObject* context, Done<KeyModel> done);
    // Switches the set between active and inactive. A set with open
    // distributions is never deactivated: then, and while there is no
    // state, nothing is sent, done is not called and the answer is false.
    bool toggleKeyActive(const KeyModel& key, QObject* context, Done<KeyModel> done);
    void removeKey(const KeyModel& key, QObject* context, Done<Unit> done);

    void addDistribution(const KeyDistribution& distribution, QObject* context, Done<KeyDistribution> done);
    void updateDistribution(const KeyDistribution& distribution, QObject* context,
                            Done<KeyDistribution> done);
    // Stamps the return with the current instant and shows all records, so
    // the returned one stays in view. A distribution that is already
    // returned is left alone (its return instant would be overwritten):
    // nothing is sent, done is not called and the answer is false.
    bool returnDistribution(const KeyDistribution& distribution, QObject* context,
                            Done<KeyDistribution> done);

private:
    // Applies change to the current value and publishes it; dropped while
    // loading or failed.
    void updateData(const std::function<void(KeyManagementDrawerState&)>& change);
    // The repository's answer: on success change applies to the stored
    // record, then the caller hears the outcome.
    template <class T>
    Done<T> applyingAnswer(QObject* context, Done<T> done,
                           std::function<void(KeyManagementDrawerState&, const T&)> change);
    void storeDistribution(KeyManagementDrawerState& state, const KeyDistribution& stored);

    KeyManagementRepository& m_repository;
    int m_tenantId;
    const AppClock* m_clock;
    QPointer<QObject> m_draftGuardOwner;
    DraftReplaceGuard m_draftGuard;
};

// By tenant id, for the scope's life.
extern const Family<KeyManagementDrawerNotifier, int> keyManagementDrawerProvider;

// Whether a new distribution can be started: the tenant's state has a value
// with a selected key set. Follows every change of that state.
class CanCreateDistributionNotifier : public Notifier<bool> {
public:
    explicit CanCreateDistributionNotifier(KeyManagementDrawerNotifier& drawer);

private:
    void follow();
    KeyManagementDrawerNotifier& m_drawer;
};

extern const Family<CanCreateDistributionNotifier, int> canCreateDistributionProvider;

} // namespace orv
