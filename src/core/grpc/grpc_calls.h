#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include <QObject>
#include <QPointer>

#include <grpcpp/client_context.h>
#include <grpcpp/generic/generic_stub.h>
#include <grpcpp/support/client_callback.h>
#include <grpcpp/support/status.h>

#include <google/protobuf/message.h>
#include <grpcpp/support/byte_buffer.h>

#include "core/grpc/call_options.h"
#include "core/grpc/service_stub.h"
#include "core/utils/callback.h"
#include "core/utils/result.h"

namespace orv {

// A gRPC status that ended a call.
struct StatusError {
    int code = 0;
    std::string message;

    static StatusError from(const grpc::Status& s) { return {int(s.error_code()), s.error_message()}; }
};

// Why a call that ended with this status brought no answer of the server
// (none: the status is the server's own verdict).
FailureCause failureCauseOf(const grpc::Status& status);

// A failed call as a failure value: "gRPC <code>: <message>", the code and
// its cause.
Failure statusFailure(const grpc::Status& status);

// Keeps track of the calls in flight of one owner, so the owner can cancel
// one of them, or all, when it goes. Nobody waits for gRPC here: a call
// holds what gRPC still uses of it (its stub and channel, this tracker)
// and ends on gRPC's threads whenever it ends.
// Thread-safe: gRPC threads end calls, the UI thread adds and cancels.
class CallTracker {
public:
    // Calls are known by an id that is never reused, so a cancel meant for
    // a call that has ended cannot reach a later one.
    using CallId = std::uint64_t;

    // The new call's id; 0 when the tracker is closed: the call must not
    // start.
    CallId add(grpc::ClientContext* context);
    // Ends a call in two steps: detach() before its context is destroyed (no
    // cancel may reach it then), finished() after everything of the call is
    // gone. A call that ends on its own terms may detach earlier.
    void detach(CallId id);
    void finished();
    // Cancels one call if it is still in flight.
    void cancel(CallId id);
    // Refuses new calls and cancels every call still tracked; returns at
    // once.
    void closeAndCancel();
    // Refuses new calls; the running ones go on.
    void close();
    int inFlight() const;

private:
    mutable std::mutex m_mutex;
    std::map<CallId, grpc::ClientContext*> m_active;
    CallId m_lastId = 0;
    int m_calls = 0; // added and not yet finished
    bool m_closed = false;
};

// Message bytes for the generic stub, and back. Decoding fails on bytes
// that are not a valid encoding of the expected message.
grpc::ByteBuffer toByteBuffer(const google::protobuf::Message& message);
bool fromByteBuffer(const grpc::ByteBuffer& buffer, google::protobuf::Message* message);
// The status of an answer that did not decode: INTERNAL, told apart from a
// connection's INTERNAL by failureCauseOf.
grpc::Status invalidAnswerStatus(const google::protobuf::Message& expected);

// Lets go of a finished call's stub, and so perhaps of the last hold on its
// channel, on the UI thread. A channel must not be destroyed on one of
// gRPC's threads, inside the callback machinery it owns itself. Call it
// after everything else of the call is gone.
void releaseOnUiThread(std::shared_ptr<grpc::GenericStub> stub);

// The last step of every call, on gRPC's thread once it is done with the
// call: no cancel may reach it any more, it goes, its stub is let go of on
// the UI thread, and only then is it counted as finished.
template <class Call>
void retireCall(Call* call, std::shared_ptr<CallTracker> tracker, CallTracker::CallId id,
                std::shared_ptr<grpc::GenericStub> stub) {
    tracker->detach(id);
    delete call;
    releaseOnUiThread(std::move(stub));
    tracker->finished();
}

// One unary attempt of method on the service: the context is set up from
// the options, the decoded answer comes back on the UI thread while owner
// lives.
template <class Req, class Resp>
void startUnaryCall(const std::shared_ptr<CallTracker>& tracker, QPointer<QObject> owner,
                    const CallOptions& options, const ServiceStub& service, const char* method,
                    const Req& request, std::function<void(grpc::Status, Resp)> done) {
    struct Call {
        std::shared_ptr<grpc::GenericStub> stub; // keeps the channel until the call ends
        grpc::ClientContext context;
        grpc::ByteBuffer request;
        grpc::ByteBuffer response;
        CallTracker::CallId id = 0;
    };
    auto* call = new Call;
    call->stub = service.stubForCall();
    call->request = toByteBuffer(request);
    options.applyTo(call->context);
    call->id = tracker->add(&call->context);
    if (call->id == 0) {
        delete call;
        postToUi(owner, [done = std::move(done)] {
            done(grpc::Status(grpc::StatusCode::CANCELLED, "closed"), Resp());
        });
        return;
    }
    call->stub->UnaryCall(&call->context, service.methodPath(method), grpc::StubOptions(), &call->request,
                          &call->response,
                          [tracker, owner, call, done = std::move(done)](grpc::Status status) mutable {
                              Resp response;
                              if (status.ok() && !fromByteBuffer(call->response, &response))
                                  status = invalidAnswerStatus(response);
                              postToUi(owner, [done = std::move(done), status = std::move(status),
                                               response = std::move(response)]() mutable {
                                  done(status, std::move(response));
                              });
                              retireCall(call, tracker, call->id, std::move(call->stub));
                          });
}

// Cancels a running streamed call; harmless after it ended.
class StreamHandle {
public:
    StreamHandle() = default;
    StreamHandle(std::shared_ptr<CallTracker> tracker, CallTracker::CallId id,
                 std::shared_ptr<bool> cancelled)
        : m_tracker(std::move(tracker)), m_id(id), m_cancelled(std::move(cancelled)) {}

    void cancel();
    bool isValid() const { return m_tracker != nullptr; }

private:
    std::shared_ptr<CallTracker> m_tracker;
    CallTracker::CallId m_id = 0;
    std::shared_ptr<bool> m_cancelled; // read and written on the UI thread only
};

// One server-streamed attempt: one request, then answers until the server
// ends the call. Items and the end arrive on the UI thread in order while
// owner lives; after cancel() nothing more is delivered. An answer that
// does not decode ends the call as failed. An item for which isLast holds
// is the last one read: the call is cancelled there, the server is told,
// and the attempt ends as if the server had ended it.
template <class Req, class Resp>
class StreamCall : public grpc::ClientBidiReactor<grpc::ByteBuffer, grpc::ByteBuffer> {
public:
    using ItemFn = std::function<void(Resp)>;
    using DoneFn = std::function<void(grpc::Status)>;
    using LastFn = std::function<bool(const Resp&)>;

    static StreamHandle start(const std::shared_ptr<CallTracker>& tracker, QPointer<QObject> owner,
                              const CallOptions& options, const ServiceStub& service, const char* method,
                              const Req& request, ItemFn onItem, DoneFn onDone, LastFn isLast = {}) {
        auto* call = new StreamCall(tracker, std::move(owner), std::move(onItem), std::move(onDone),
                                    std::move(isLast));
        call->m_stub = service.stubForCall();
        call->m_request = toByteBuffer(request);
        options.applyTo(call->m_context);
        call->m_id = tracker->add(&call->m_context);
        if (call->m_id == 0) {
            postToUi(call->m_owner, [onDone = call->m_onDone] {
                onDone(grpc::Status(grpc::StatusCode::CANCELLED, "closed"));
            });
            delete call;
            return {};
        }
        StreamHandle handle(tracker, call->m_id, call->m_cancelled);
        call->m_stub->PrepareBidiStreamingCall(&call->m_context, service.methodPath(method),
                                               grpc::StubOptions(), call);
        call->StartWriteLast(&call->m_request, grpc::WriteOptions());
        call->StartRead(&call->m_item);
        call->StartCall();
        return handle;
    }

    void OnReadDone(bool ok) override {
        if (!ok)
            return;
        Resp decoded;
        if (!fromByteBuffer(m_item, &decoded)) {
            m_failure = invalidAnswerStatus(decoded);
            m_context.TryCancel();
            return;
        }
        const bool last = m_isLast && m_isLast(decoded);
        bool post = false;
        {
            std::lock_guard lock(m_inbox->mutex);
            m_inbox->items.push_back(std::move(decoded));
            post = !std::exchange(m_inbox->posted, true);
        }
        // One turn of the UI thread takes every item read by then: a long
        // stream wakes it once per burst, not once per item.
        if (post) {
            postToUi(m_owner, [owner = m_owner, onItem = m_onItem, cancelled = m_cancelled, inbox = m_inbox] {
                std::deque<Resp> items;
                {
                    std::lock_guard lock(inbox->mutex);
                    items.swap(inbox->items);
                    inbox->posted = false;
                }
                // An item may cancel the call or end its owner.
                for (Resp& item : items) {
                    if (*cancelled || !owner)
                        return;
                    onItem(std::move(item));
                }
            });
        }
        if (last) {
            // Nothing after this item is read or decoded.
            m_stoppedAtLast = true;
            m_context.TryCancel();
            return;
        }
        m_item.Clear();
        StartRead(&m_item);
    }

    void OnDone(const grpc::Status& status) override {
        grpc::Status outcome = m_stoppedAtLast ? grpc::Status::OK : m_failure.ok() ? status : m_failure;
        postToUi(m_owner, [onDone = std::move(m_onDone), cancelled = m_cancelled, outcome] {
            if (!*cancelled)
                onDone(outcome);
        });
        retireCall(this, m_tracker, m_id, std::move(m_stub));
    }

private:
    StreamCall(std::shared_ptr<CallTracker> tracker, QPointer<QObject> owner, ItemFn onItem, DoneFn onDone,
               LastFn isLast)
        : m_tracker(std::move(tracker)), m_owner(std::move(owner)), m_onItem(std::move(onItem)),
          m_onDone(std::move(onDone)), m_isLast(std::move(isLast)),
          m_cancelled(std::make_shared<bool>(false)), m_inbox(std::make_shared<Inbox>()) {}

    // Items read on gRPC's thread and not yet taken by the UI thread.
    struct Inbox {
        std::mutex mutex;
        std::deque<Resp> items;
        bool posted = false; // a turn that takes them is on its way
    };

    std::shared_ptr<CallTracker> m_tracker;
    QPointer<QObject> m_owner;
    ItemFn m_onItem;
    DoneFn m_onDone;
    LastFn m_isLast;
    std::shared_ptr<bool> m_cancelled;
    std::shared_ptr<Inbox> m_inbox;
    std::shared_ptr<grpc::GenericStub> m_stub; // keeps the channel until the call ends
    grpc::ClientContext m_context;
    grpc::ByteBuffer m_request;
    grpc::ByteBuffer m_item;
    grpc::Status m_failure; // OK unless an answer did not decode
    CallTracker::CallId m_id = 0;
    bool m_stoppedAtLast = false;
};

} // namespace orv
