#pragma once

#include <deque>
#include <functional>
#include <optional>

#include <QList>
#include <QPointer>
#include <QString>

#include "core/models/dashboard_card_config_model.h"
#include "core/scope/app_scope.h"
#include "core/scope/async_value.h"
#include "core/scope/provider.h"
#include "core/scope/state_holder.h"
#include "core/utils/callback.h"

namespace orv {

using DashboardCardConfigs = QList<DashboardCardConfigModel>;

// The stored layout of one tenant's board as the page works with it.
struct DashboardConfigState {
    bool isSaving = false;
    std::optional<QString> errorMessage;
    DashboardCardConfigs cards;

    // Keeps what is not given, except the error text: a copy that names
    // none has none.
    DashboardConfigState copyWith(std::optional<bool> saving = std::nullopt,
                                  std::optional<QString> error = std::nullopt,
                                  std::optional<DashboardCardConfigs> newCards = std::nullopt) const {
        return DashboardConfigState{saving.value_or(isSaving), std::move(error), newCards.value_or(cards)};
    }

    friend bool operator==(const DashboardConfigState&, const DashboardConfigState&) = default;
};

// One tenant's board layout: loaded from the server, changed in memory
// while the user edits, written back on save. Starts with data (the empty
// start state), never loading.
//
// Loads and saves run one after another, and only the newest request's
// answer is published: a load answer that arrives after a later save was
// asked for never replaces the save's result. A failed load does not stick:
// it runs again with the program's failed loads (RebuildsWhenFailed).
class DashboardConfigNotifier : public Notifier<AsyncValue<DashboardConfigState>>, public RebuildsWhenFailed {
public:
    DashboardConfigNotifier(AppScope& scope, int tenantId);

    int tenantId() const { return m_tenantId; }
    const DashboardCardConfigs& defaults() const { return m_defaults; }
    // A save was asked for and has not settled.
    bool isSaving() const { return m_savesPending > 0; }
    // The layout the holder carries, also in its error state.
    DashboardConfigState layout() const;

    // Loads the stored layout and merges it with the defaults.
    void load(const DashboardCardConfigs& defaults);
    // Replaces the layout in memory; sends nothing.
    void setCards(const DashboardCardConfigs& cards);
    // Sends the current layout; done runs once it settled (saved or failed).
    void save(QObject* context = nullptr, Callback<bool> done = {});

    void rebuildIfFailed() override;
    std::optional<FailureMark> lastFailure() const override { return m_loadFailure; }

    // The defaults, in their order, with place and visibility of the given
    // layout of the same key (the later of two wins); other keys dropped.
    static DashboardCardConfigs normalizeCards(const DashboardCardConfigs& defaults,
                                               const DashboardCardConfigs& cards);
    // Left cards, then right ones, each by row with dense rows from 0;
    // other columns dropped.
    static DashboardCardConfigs reindexRows(const DashboardCardConfigs& cards);

private:
    using Step = std::function<void()>;

    // Runs the step now when nothing runs, else after what is queued.
    void enqueue(Step step);
    void finishStep();
    // Calls done with an empty text once the gateway connection is
    // established, or with the connection's failure.
    void whenConnected(std::function<void(std::optional<QString> failure)> done);
    void runLoad(int generation);
    void runSave(int generation, DashboardConfigState sent, QPointer<QObject> context, Callback<bool> done);
    void publish(DashboardConfigState state);
    void publishError(const QString& message);

    AppScope& m_scope;
    int m_tenantId;
    DashboardCardConfigs m_defaults;
    // The last published layout; an error state keeps showing it.
    DashboardConfigState m_layout;
    int m_generation = 0;
    bool m_running = false;
    // The last load's failure, while it stands.
    std::optional<FailureMark> m_loadFailure;
    int m_savesPending = 0;
    std::deque<Step> m_queue;
};

// By tenant id, kept for the life of the scope.
extern const Family<DashboardConfigNotifier, int> dashboardConfigNotifierProvider;

} // namespace orv
