#pragma once

#include <QList>
#include <QObject>

#include "core/live/global_event_dispatcher.h"
#include "core/scope/provider.h"

namespace orv {

class AppScope;

// Brings a tenant's folder list and drawer tree up to date with the folder
// and rights changes the server pushes (151 to 154). A deleted folder
// leaves list and tree at once, with its sub-folders, without a request;
// every other change loads the tenant's folder list again. Only what
// exists is touched: a tenant whose documents were never opened loads
// nothing. The reloads of one event-loop turn are made once, after the
// turn, so a burst of pushes costs one load per tenant.
class DocumentEventDispatcher : public QObject, public ModuleEventDispatcher {
    Q_OBJECT

public:
    // The pushed actions it handles: folders and their rights.
    static constexpr ActionRange kActions{communicator::DOC_COMMAND_DOCUMENT_FOLDER,
                                          communicator::DOC_COMMAND_PROPAGATE_FOLDER_RIGHT};

    explicit DocumentEventDispatcher(AppScope& scope) : m_scope(scope) {}

    // A deleted folder whose payload does not decode is the failure; its
    // tenant's list is loaded again instead, so the deletion is not lost.
    Status handle(communicator::ProtoAction action, const communicator::ProtoCommand& command) override;

private:
    void reloadLater(int tenantId);
    void reloadPending();

    AppScope& m_scope;
    // Tenants whose reload waits for the end of the turn.
    QList<int> m_pendingReloads;
};

extern const Provider<DocumentEventDispatcher> documentEventDispatcherProvider;

} // namespace orv
