#include "core/grpc/grpc_calls.h"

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

grpc::Status invalidAnswerStatus(const google::protobuf::Message& expected) {
    return grpc::Status(grpc::StatusCode::INTERNAL,
                        "Ungültige Antwort: keine gültige Nachricht vom Typ " + expected.GetTypeName());
}

bool CallTracker::add(grpc::ClientContext* context) {
    std::lock_guard lock(m_mutex);
    if (m_closed)
        return false;
    m_active.insert(context);
    ++m_calls;
    return true;
}

void CallTracker::detach(grpc::ClientContext* context) {
    std::lock_guard lock(m_mutex);
    m_active.erase(context);
}

void CallTracker::finished() {
    std::lock_guard lock(m_mutex);
    if (--m_calls == 0)
        m_idle.notify_all();
}

void CallTracker::cancel(grpc::ClientContext* context) {
    std::lock_guard lock(m_mutex);
    if (m_active.count(context))
        context->TryCancel();
}

void CallTracker::closeAndWait(std::chrono::milliseconds limit) {
    std::unique_lock lock(m_mutex);
    m_closed = true;
    for (grpc::ClientContext* c : m_active)
        c->TryCancel();
    // Cancelled calls end within milliseconds; the bound only guards
    // against a stuck library at sign-out or exit.
    m_idle.wait_for(lock, limit, [this] { return m_calls == 0; });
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
    m_tracker->cancel(m_context);
}

} // namespace orv
