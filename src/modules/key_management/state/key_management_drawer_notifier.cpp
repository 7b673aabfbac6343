/*
 * Holds one tenant's key sets and distributions together with the selection, the view mode and the
 * draft flag, and sends changes to the repository. Both lists are loaded at the start; after that
 * the state changes through updateData alone. A write first goes to the server, and applyingAnswer
 * then puts the stored record from the answer into the state, so nothing is shown as saved before
 * the server has confirmed it. CanCreateDistributionNotifier reduces this state to one flag:
 * whether a key set is selected.
 */
#include "modules/key_management/state/key_management_drawer_notifier.h"

#include <memory>

#include <QPointer>

#include "core/scope/app_scope.h"
#include "core/time/app_clock.h"
#include "modules/key_management/data/key_management_repository.h"
#include "modules/key_management/models/key_distribution_counts.h"
#include "modules/key_management/state/key_server_answer.h"

namespace orv {

KeyManagementDrawerState KeyManagementDrawerState::copyWith(const Changes& c) const {
    KeyManagementDrawerState next = *this;
    if (c.keys)
        next.keys = *c.keys;
    if (c.distributions)
        next.distributions = *c.distributions;
    // The selections are optional twice over: an empty outer value keeps the present selection,
    // while a set outer value with an empty inner one clears it.
    if (c.selectedKey)
        next.selectedKey = *c.selectedKey;
    if (c.selectedDistribution)
        next.selectedDistribution = *c.selectedDistribution;
    if (c.activeDataViewMode)
        next.activeDataViewMode = *c.activeDataViewMode;
    if (c.isDraftNewDistribution)
        next.isDraftNewDistribution = *c.isDraftNewDistribution;
    return next;
}

namespace {

using State = KeyManagementDrawerState;

// Both lists load together; the build waits for both and, when either
// fails, fails with the error of the failed one (the keys' first), which
// the screens put in the user's words.
void loadBoth(KeyManagementRepository& repository, int tenantId, QObject* context,
              Callback<Result<State>> done) {
    // Shared by the two callbacks, as either request may answer first; it lives until the last of
    // them is gone.
    struct Pending {
        std::optional<RepoResult<QList<KeyModel>>> keys;
        std::optional<RepoResult<QList<KeyDistribution>>> distributions;
        Callback<Result<State>> done;

        void finishWhenBoth() {
            if (!keys || !distributions)
                return;
            if (keys->isSuccess() && distributions->isSuccess()) {
                State state;
                // A successful answer without data counts as an empty list, not as a failure.
                state.keys = keys->data().value_or(QList<KeyModel>{});
                state.distributions = distributions->data().value_or(QList<KeyDistribution>{});
                done(Result<State>::ok(std::move(state)));
                return;
            }
            done(Result<State>::fail(keys->isFailure() ? keys->failureOr(QString())
                                                       : distributions->failureOr(QString())));
        }
    };
    auto pending = std::make_shared<Pending>();
    // Set before the requests start, so that it is in place however soon they answer.
    pending->done = std::move(done);
    repository.fetchKeys(tenantId, context, [pending](RepoResult<QList<KeyModel>> r) {
        pending->keys = std::move(r);
        pending->finishWhenBoth();
    });
    repository.fetchDistributionsByTenant(tenantId, context, [pending](RepoResult<QList<KeyDistribution>> r) {
        pending->distributions = std::move(r);
        pending->finishWhenBoth();
    });
}

// Every entry with the stored record's id replaced by it, positions kept;
// a record that is not in the list is not added.
template <class T, class Id> void replaceById(QList<T>& list, const T& stored, Id idOf) {
    for (T& entry : list) {
        if (idOf(entry) == idOf(stored))
            entry = stored;
    }
}

qint64 keyIdOf(const KeyModel& k) {
    return k.schluesselId;
}
qint64 distributionIdOf(const KeyDistribution& d) {
    return d.schluesselausgabeId;
}

} // namespace

// The loader captures the arguments and not the members, because the base class is constructed
// before m_repository and m_tenantId. The repository is held by reference and must outlive the
// notifier.
KeyManagementDrawerNotifier::KeyManagementDrawerNotifier(KeyManagementRepository& repository, int tenantId,
                                                         const AppClock* clock)
    : AsyncNotifier<State>([&repository, tenantId](QObject* context, Callback<Result<State>> done) {
          loadBoth(repository, tenantId, context, std::move(done));
      }),
      m_repository(repository), m_tenantId(tenantId), m_clock(clock) {}

void KeyManagementDrawerNotifier::updateData(const std::function<void(State&)>& change) {
    // A change that comes while no data is loaded is dropped.
    if (!state().hasValue())
        return;
    // The value is moved out, changed and put back, which avoids copying the whole state first. In
    // between it belongs to next, so change must work on its argument and not read state().
    State next = takeState().takeValue();
    change(next);
    setState(AsyncValue<State>::data(std::move(next)));
}

template <class T>
KeyManagementDrawerNotifier::Done<T>
KeyManagementDrawerNotifier::applyingAnswer(QObject* context, Done<T> done,
                                            std::function<void(State&, const T&)> change) {
    return applyStoredThenAnswer<T>(context, std::move(done),
                                    [this, change = std::move(change)](const T& stored) {
                                        // Capturing by reference is fine here, since updateData
                                        // runs the function before it returns.
                                        updateData([&](State& s) { change(s, stored); });
                                    });
}

// Also drops the selected distribution and any draft, which belong to the set selected before.
// This happens even when the same key is selected again; an empty key clears the whole selection.
void KeyManagementDrawerNotifier::selectKey(const std::optional<KeyModel>& key) {
    updateData([&](State& s) {
        s = s.copyWith({.selectedKey = key,
                        .selectedDistribution = std::optional<KeyDistribution>(),
                        .isDraftNewDistribution = false});
    });
}

void KeyManagementDrawerNotifier::selectDistribution(const std::optional<KeyDistribution>& distribution) {
    updateData([&](State& s) {
        s = s.copyWith({.selectedDistribution = distribution, .isDraftNewDistribution = false});
    });
}

// The draft lives in selectedDistribution alone. It enters the distributions list only when
// addDistribution gets its stored record, so until then the open counts do not include it.
void KeyManagementDrawerNotifier::startNewDistributionDraft(const KeyDistribution& draft) {
    updateData([&](State& s) {
        s = s.copyWith(
            {.selectedDistribution = std::optional<KeyDistribution>(draft), .isDraftNewDistribution = true});
    });
}

void KeyManagementDrawerNotifier::startNewDistribution(const KeyModel& key) {
    // The key is captured by value, because a guard may run this long after the caller's reference
    // has ended. For the same reason the loaded state is tested when it runs and not when it is
    // created.
    const auto open = [this, key] {
        if (!state().hasValue())
            return;
        KeyDistribution draft = KeyDistribution::newDraft(key, m_clock);
        const State& now = state().value();
        // Makes the new draft's id higher than that of the draft on screen, so that the two can be
        // told apart. With 500 on screen, a new id of 500 or 498 becomes 501, while 620 stays.
        if (now.isDraftNewDistribution && now.selectedDistribution &&
            now.selectedDistribution->schluesselausgabeId >= draft.schluesselausgabeId)
            draft.schluesselausgabeId = now.selectedDistribution->schluesselausgabeId + 1;
        updateData([&](State& s) {
            s = s.copyWith({.selectedKey = std::optional<KeyModel>(key),
                            .selectedDistribution = std::optional<KeyDistribution>(draft),
                            .isDraftNewDistribution = true});
        });
    };
    // With no guard registered there is nobody to ask, and the draft opens at once.
    if (!m_draftGuardOwner || !m_draftGuard) {
        open();
        return;
    }
    // Copied: the guard may be replaced while it runs.
    const DraftReplaceGuard guard = m_draftGuard;
    // The guard decides whether and when to go on; if it never calls back, the present draft
    // stays. The notifier may be gone by then, and open uses it through a plain this, so the
    // QPointer is tested first.
    guard([self = QPointer<KeyManagementDrawerNotifier>(this), open] {
        if (self)
            open();
    });
}

// There is one guard at a time: a new one replaces the last, and a null owner removes it.
void KeyManagementDrawerNotifier::setDraftReplaceGuard(QObject* owner, DraftReplaceGuard guard) {
    m_draftGuardOwner = owner;
    m_draftGuard = owner ? std::move(guard) : DraftReplaceGuard();
}

// The key set stays selected, but the distribution is deselected, since the list of the new mode
// may not contain it.
void KeyManagementDrawerNotifier::setActiveDataViewMode(ActiveDataViewMode mode) {
    updateData([&](State& s) {
        s = s.copyWith(
            {.selectedDistribution = std::optional<KeyDistribution>(), .activeDataViewMode = mode});
    });
}

void KeyManagementDrawerNotifier::addKey(const KeyModel& key, QObject* context, Done<KeyModel> done) {
    // The request is tied to this notifier and only the answer to the caller's context, so the
    // update of the list does not depend on the form that asked for it. The other writes work the
    // same way.
    m_repository.addKey(
        key, m_tenantId, this,
        applyingAnswer<KeyModel>(context, std::move(done),
                                 [](State& s, const KeyModel& stored) { s.keys.append(stored); }));
}

void KeyManagementDrawerNotifier::updateKey(const KeyModel& key, QObject* context, Done<KeyModel> done) {
    m_repository.updateKey(
        key, m_tenantId, this,
        applyingAnswer<KeyModel>(context, std::move(done), [](State& s, const KeyModel& stored) {
            replaceById(s.keys, stored, keyIdOf);
        }));
}

// False means that no request was sent and that done will not be called.
bool KeyManagementDrawerNotifier::toggleKeyActive(const KeyModel& key, QObject* context,
                                                  Done<KeyModel> done) {
    if (!state().hasValue())
        return false;
    // Only switching off is refused: an active set with two open distributions stays active,
    // whereas an inactive one may be switched on regardless of its distributions.
    if (key.schluesselActiv == 1 && openDistributionCountForKey(state().value().distributions, key) > 0)
        return false;
    updateKey(key.copyWith({.schluesselActiv = key.schluesselActiv == 1 ? 0 : 1}), context, std::move(done));
    return true;
}

void KeyManagementDrawerNotifier::removeKey(const KeyModel& key, QObject* context, Done<Unit> done) {
    // Copied, because the answer comes later and key is only a reference.
    const qint64 id = key.schluesselId;
    m_repository.removeKey(key, m_tenantId, this,
                           applyingAnswer<Unit>(context, std::move(done), [id](State& s, const Unit&) {
                               s.keys.removeIf([id](const KeyModel& k) { return k.schluesselId == id; });
                               // Another set's selection survives the removal. For the removed set
                               // the distribution goes too, so that none stays selected without
                               // its set.
                               if (s.selectedKey && s.selectedKey->schluesselId == id) {
                                   s.selectedKey.reset();
                                   s.selectedDistribution.reset();
                               }
                           }));
}

// Shared by updating and returning: the stored record takes its place in the list and becomes the
// selection, so the form shows the server's version.
void KeyManagementDrawerNotifier::storeDistribution(State& s, const KeyDistribution& stored) {
    replaceById(s.distributions, stored, distributionIdOf);
    s.selectedDistribution = stored;
    s.isDraftNewDistribution = false;
}

void KeyManagementDrawerNotifier::addDistribution(const KeyDistribution& distribution, QObject* context,
                                                  Done<KeyDistribution> done) {
    m_repository.addDistribution(distribution, m_tenantId, this,
                                 applyingAnswer<KeyDistribution>(context, std::move(done),
                                                                 [](State& s, const KeyDistribution& stored) {
                                                                     // Appended and not replaced by id, since the draft
                                                                     // was never in the list and replaceById would find
                                                                     // nothing.
                                                                     s.distributions.append(stored);
                                                                     s.selectedDistribution = stored;
                                                                     s.isDraftNewDistribution = false;
                                                                 }));
}

void KeyManagementDrawerNotifier::updateDistribution(const KeyDistribution& distribution, QObject* context,
                                                     Done<KeyDistribution> done) {
    m_repository.updateDistribution(
        distribution, m_tenantId, this,
        applyingAnswer<KeyDistribution>(
            context, std::move(done),
            [this](State& s, const KeyDistribution& stored) { storeDistribution(s, stored); }));
}

// As with toggleKeyActive, false means that nothing was sent and done is not called; here the
// distribution was already returned.
bool KeyManagementDrawerNotifier::returnDistribution(const KeyDistribution& distribution, QObject* context,
                                                     Done<KeyDistribution> done) {
    if (!distribution.isOpen())
        return false;
    // The return instant is taken from the clock on this side at the time of the call, in
    // milliseconds since the epoch.
    const qint64 now = AppClock::orCurrent(m_clock).now().toMSecsSinceEpoch();
    m_repository.returnDistribution(
        distribution.copyWith({.schluesselausgabeZurueck = now}), m_tenantId, this,
        applyingAnswer<KeyDistribution>(context, std::move(done),
                                        [this](State& s, const KeyDistribution& stored) {
                                            storeDistribution(s, stored);
                                            // The record is no longer open, so a list of open
                                            // distributions would hide the very one that is now
                                            // selected.
                                            s.activeDataViewMode = ActiveDataViewMode::allData;
                                        }));
    return true;
}

const Family<KeyManagementDrawerNotifier, int> keyManagementDrawerProvider{
    QStringLiteral("keyManagementDrawerProvider"), [](AppScope& scope, const int& tenantId) {
        return std::make_unique<KeyManagementDrawerNotifier>(scope.read(keyManagementRepositoryProvider),
                                                             tenantId);
    }};

CanCreateDistributionNotifier::CanCreateDistributionNotifier(KeyManagementDrawerNotifier& drawer)
    : m_drawer(drawer) {
    QObject::connect(&m_drawer, &StateHolder::changed, this, &CanCreateDistributionNotifier::follow);
    // The signal reports later changes only, so the starting value is read here.
    follow();
}

void CanCreateDistributionNotifier::follow() {
    // While the drawer is loading or has failed there is no value to read, and the answer is
    // false.
    const bool can = m_drawer.state().hasValue() && m_drawer.state().value().selectedKey.has_value();
    // Set only when the flag flips, so listeners are not woken by other drawer changes, such as
    // selecting a distribution.
    if (can != state())
        setState(can);
}

const Family<CanCreateDistributionNotifier, int> canCreateDistributionProvider{
    QStringLiteral("canCreateDistributionProvider"), [](AppScope& scope, const int& tenantId) {
        return std::make_unique<CanCreateDistributionNotifier>(
            scope.read(keyManagementDrawerProvider, tenantId));
    }};

} // namespace orv
