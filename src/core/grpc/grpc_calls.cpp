#include "core/grpc/grpc_calls.h"

#include <mutex>
#include <vector>

namespace orv {

grpc::ByteBuffer toByteBuffer(const google::protobuf::Message& message) {
    std::string bytes;
    message.SerializeToString(&bytes);
    grpc::Slice slice(bytes);
    return grpc::ByteBuffer(&slice, 1);
}

bool fromByteBuffer(const grpc::ByteBuffer& buffer, google::protobuf::Message* message) {
    std::vector<grpc::Slice> slices;
    if (!buffer.Dump(&slices).ok())
        return false;
    std::string bytes;
    for (const grpc::Slice& s : slices)
        bytes.append(reinterpret_cast<const char*>(s.begin()), s.size());
    message->Clear();
    return message->ParseFromString(bytes);
}

namespace {
// Marks the status of an answer that arrived but did not decode, so that it
// is not taken for a failure of the connection (both are INTERNAL).
constexpr char kUndecodableDetails[] = "orv:undecodable-answer";
} // namespace

grpc::Status invalidAnswerStatus(const google::protobuf::Message& expected) {
    return grpc::Status(grpc::StatusCode::INTERNAL,
                        "Ungültige Antwort: keine gültige Nachricht vom Typ " + expected.GetTypeName(),
                        kUndecodableDetails);
}

FailureCause failureCauseOf(const grpc::Status& status) {
    if (status.error_code() == grpc::StatusCode::INTERNAL && status.error_details() == kUndecodableDetails)
        return FailureCause::undecodable;
    switch (status.error_code()) {
    case grpc::StatusCode::DEADLINE_EXCEEDED:
        return FailureCause::deadline;
    case grpc::StatusCode::UNAUTHENTICATED:
        return FailureCause::session;
    // Calls that died on the way: the connection, not the server's verdict.
    case grpc::StatusCode::UNAVAILABLE:
    case grpc::StatusCode::UNKNOWN:
    case grpc::StatusCode::INTERNAL:
    case grpc::StatusCode::ABORTED:
        return FailureCause::transport;
    default:
        return FailureCause::none;
    }
}

Failure statusFailure(const grpc::Status& status) {
    return Failure{QStringLiteral("gRPC %1: %2")
                       .arg(int(status.error_code()))
                       .arg(QString::fromStdString(status.error_message())),
                   int(status.error_code()), failureCauseOf(status)};
}

void releaseOnUiThread(std::shared_ptr<grpc::GenericStub> stub) {
    if (!stub)
        return;
    if (QCoreApplication* app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(
            app, [stub = std::move(stub)] {}, Qt::QueuedConnection);
        return;
    }
    // No UI thread any more: the process is ending. Letting go here could
    // destroy the channel on this very thread, so the stub is kept for the
    // rest of the process (reachable, so no leak report).
    static std::mutex mutex;
    static auto* kept = new std::vector<std::shared_ptr<grpc::GenericStub>>;
    std::lock_guard lock(mutex);
    kept->push_back(std::move(stub));
}

CallTracker::CallId CallTracker::add(grpc::ClientContext* context) {
    std::lock_guard lock(m_mutex);
    if (m_closed)
        return 0;
    const CallId id = ++m_lastId;
    m_active.emplace(id, context);
    ++m_calls;
    return id;
}

void CallTracker::detach(CallId id) {
    std::lock_guard lock(m_mutex);
    m_active.erase(id);
}

void CallTracker::finished() {
    std::lock_guard lock(m_mutex);
    --m_calls;
}

void CallTracker::cancel(CallId id) {
    std::lock_guard lock(m_mutex);
    if (const auto it = m_active.find(id); it != m_active.end())
        it->second->TryCancel();
}

void CallTracker::closeAndCancel() {
    std::lock_guard lock(m_mutex);
    m_closed = true;
    // Cancelled calls end on gRPC's threads, each holding what it needs.
    for (const auto& [id, context] : m_active)
        context->TryCancel();
}

void CallTracker::close() {
    std::lock_guard lock(m_mutex);
    m_closed = true;
}

int CallTracker::inFlight() const {
    std::lock_guard lock(m_mutex);
    return m_calls;
}

void StreamHandle::cancel() {
    if (!m_tracker)
        return;
    if (m_cancelled)
        *m_cancelled = true;
    m_tracker->cancel(m_id);
}

} // namespace orv
