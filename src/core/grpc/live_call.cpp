/*
 * Runs one bidirectional gRPC stream of raw bytes and carries its messages between the UI thread
 * and gRPC's threads. A handle queues commands under the shared mutex, one write is in flight at a
 * time, and each finished write starts the next; incoming buffers are decoded in the read callback
 * and posted to the UI. The reactor deletes itself in OnDone, so a handle reaches it only through
 * the shared state, whose call pointer is cleared before that.
 */
#include "core/grpc/live_call.h"

#include <condition_variable>

namespace orv {

// State shared between the UI thread and gRPC's threads.
struct LiveCall::Shared {
    std::mutex mutex;
    std::condition_variable written;
    LiveCall* call = nullptr; // null once gRPC is done with the reactor
    std::deque<grpc::ByteBuffer> queue;
    bool writing = false;
    bool lastQueued = false;
    bool halfClosed = false;
    bool ended = false;
    // Keeps gRPC from finishing the reactor while the UI side may still
    // start writes; released once, when no write can follow.
    bool holdReleased = false;
};

std::shared_ptr<LiveCall::Handle> LiveCall::open(const std::shared_ptr<CallTracker>& tracker,
                                                 QPointer<QObject> owner, const CallOptions& options,
                                                 const ServiceStub& service, Handlers handlers) {
    auto handle = std::make_shared<Handle>();
    auto shared = std::make_shared<Shared>();
    handle->m_shared = shared;
    handle->m_tracker = tracker;
    // Handlers check the handle's silence flag on the UI thread.
    auto silenced = handle->m_silenced;
    // The flag is read when a posted handler runs, not when it is posted, so results still waiting
    // in the event queue at cancel() are dropped too.
    Handlers guarded{[silenced, f = std::move(handlers.onEnvelope)](communicator::ProtoCommand c) {
                         if (!*silenced)
                             f(std::move(c));
                     },
                     [silenced, f = std::move(handlers.onUndecodable)] {
                         if (!*silenced)
                             f();
                     },
                     [silenced, f = std::move(handlers.onDone)](grpc::Status s) {
                         if (!*silenced)
                             f(std::move(s));
                     }};

    auto* call = new LiveCall(tracker, std::move(owner), std::move(guarded), shared);
    options.applyTo(call->m_context);
    // A refused context never reaches gRPC, so OnDone will not come: the end is posted and the
    // call deleted here. The returned handle has a null call, and its sends return false.
    if (!tracker->add(&call->m_context)) {
        shared->ended = true;
        postToUi(call->m_owner, [done = call->m_handlers.onDone] {
            done(grpc::Status(grpc::StatusCode::CANCELLED, "closed"));
        });
        delete call;
        return handle;
    }
    shared->call = call;
    service.generic().PrepareBidiStreamingCall(&call->m_context, service.methodPath("LiveData"),
                                               grpc::StubOptions(), call);
    // The hold has to be in place before StartCall; afterwards the reactor could already be
    // finishing.
    call->AddHold();
    call->StartRead(&call->m_read);
    call->StartCall();
    return handle;
}

LiveCall::LiveCall(std::shared_ptr<CallTracker> tracker, QPointer<QObject> owner, Handlers handlers,
                   std::shared_ptr<Shared> shared)
    : m_tracker(std::move(tracker)), m_owner(std::move(owner)), m_handlers(std::move(handlers)),
      m_shared(std::move(shared)) {}

void LiveCall::releaseHoldLocked() {
    if (m_shared->holdReleased)
        return;
    m_shared->holdReleased = true;
    m_shared->queue.clear();
    RemoveHold();
}

void LiveCall::writeNextLocked() {
    if (m_shared->holdReleased || m_shared->writing || m_shared->halfClosed || m_shared->queue.empty())
        return;
    // gRPC uses the buffer until OnWriteDone, so the message moves to a member that outlives this
    // function.
    m_writing = std::move(m_shared->queue.front());
    m_shared->queue.pop_front();
    m_shared->writing = true;
    // With A and then the last message B queued, A goes out by a plain write because B still
    // waits; B then leaves the queue empty and closes the sending side.
    if (m_shared->lastQueued && m_shared->queue.empty()) {
        m_shared->halfClosed = true;
        StartWriteLast(&m_writing, grpc::WriteOptions());
    } else {
        StartWrite(&m_writing);
    }
}

void LiveCall::OnWriteDone(bool ok) {
    std::lock_guard lock(m_shared->mutex);
    m_shared->writing = false;
    if (!ok || m_shared->halfClosed)
        releaseHoldLocked(); // the call is broken, or the last write is out
    else
        writeNextLocked();
    m_shared->written.notify_all();
}

void LiveCall::OnReadDone(bool ok) {
    if (!ok) {
        // The server ended the call or it broke: nothing more will be written.
        std::lock_guard lock(m_shared->mutex);
        // A write in flight still reports to OnWriteDone, even on a broken call, so the hold must
        // last until then.
        if (!m_shared->writing)
            releaseHoldLocked();
        else
            m_shared->halfClosed = true; // released when that write completes
        return;
    }
    communicator::ProtoCommand envelope;
    if (fromByteBuffer(m_read, &envelope)) {
        postToUi(m_owner, [f = m_handlers.onEnvelope, envelope = std::move(envelope)]() mutable {
            f(std::move(envelope));
        });
    } else {
        postToUi(m_owner, m_handlers.onUndecodable);
    }
    // The single read buffer is reused, so the next read may start only after decoding.
    m_read.Clear();
    StartRead(&m_read);
}

void LiveCall::OnDone(const grpc::Status& status) {
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->call = nullptr;
        m_shared->ended = true;
        m_shared->queue.clear();
        m_shared->written.notify_all();
    }
    postToUi(m_owner, [f = m_handlers.onDone, status] { f(status); });
    // Released last: whoever waits for the tracker may then tear down the
    // channel, so nothing of the call may be left.
    auto tracker = m_tracker;
    // The context is a member and dies with the call, so it is detached first; the local tracker
    // copy survives the delete for finished().
    tracker->detach(&m_context);
    delete this;
    tracker->finished();
}

bool LiveCall::Handle::send(const communicator::ProtoCommand& command) {
    std::lock_guard lock(m_shared->mutex);
    // Checked under the lock, since OnDone may clear the pointer from another thread. A true
    // result means queued, not sent.
    if (!m_shared->call || m_shared->ended || m_shared->lastQueued || m_shared->holdReleased)
        return false;
    m_shared->queue.push_back(toByteBuffer(command));
    m_shared->call->writeNextLocked();
    return true;
}

bool LiveCall::Handle::sendLastAndWait(const communicator::ProtoCommand& command,
                                       std::chrono::milliseconds limit) {
    std::unique_lock lock(m_shared->mutex);
    if (!m_shared->call || m_shared->ended || m_shared->lastQueued || m_shared->holdReleased)
        return false;
    m_shared->queue.push_back(toByteBuffer(command));
    m_shared->lastQueued = true;
    m_shared->call->writeNextLocked();
    // Waiting gives up the mutex, which the callbacks need to make progress. True also follows a
    // failed write or an ended call; false here means the limit passed.
    return m_shared->written.wait_for(lock, limit,
                                      [this] { return m_shared->ended || m_shared->holdReleased; });
}

void LiveCall::Handle::cancel() {
    *m_silenced = true;
    std::lock_guard lock(m_shared->mutex);
    if (!m_shared->call)
        return;
    // The held mutex keeps OnDone from clearing the pointer and deleting the call while its
    // context is in use.
    m_tracker->cancel(&m_shared->call->m_context);
    if (!m_shared->writing)
        m_shared->call->releaseHoldLocked();
    else
        m_shared->halfClosed = true;
}

bool LiveCall::Handle::isOpen() const {
    std::lock_guard lock(m_shared->mutex);
    return m_shared->call && !m_shared->ended && !m_shared->holdReleased;
}

} // namespace orv
