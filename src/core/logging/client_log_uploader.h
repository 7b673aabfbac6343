#pragma once

#include <QObject>

#include "clientlog.pb.h"
#include "core/utils/callback.h"
#include "core/utils/result.h"

namespace orv {

// Sends batches of client log entries to the log service. The gateway's
// client-log client implements it; it lives in the dependency scope and so
// may go away (sign-out) while the sender, which lives outside, keeps its
// queue.
class ClientLogUploader : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // One upload attempt: waits for the client's own initialisation, then
    // submits the batch with the log call options. done runs later on the UI
    // thread, exactly once while context lives: ok when the service took the
    // batch (its acknowledgement is not read), a failure otherwise (no token,
    // no connection, deadline, server error).
    virtual void submitLogs(clientlog::ClientLogBatch batch, QObject* context, Callback<Status> done) = 0;
};

} // namespace orv
