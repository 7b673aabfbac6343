/*
 * Ties the client's error codes to the server's enum at compile time, and relies on that match to
 * print an error through a temporary protobuf message.
 */
#include "core/grpc/repo_error.h"

#include "communicator.pb.h"

namespace orv {

// The client's codes are the server's numbers: mapping is a cast.
static_assert(int(RepoErrorCode::none) == communicator::ERROR_NONE);
static_assert(int(RepoErrorCode::unauthenticated) == communicator::AUTH_UNAUTHENTICATED);
static_assert(int(RepoErrorCode::forbidden) == communicator::AUTH_FORBIDDEN);
static_assert(int(RepoErrorCode::validationFailed) == communicator::VALIDATION_FAILED);
static_assert(int(RepoErrorCode::notFound) == communicator::DATA_NOT_FOUND);
static_assert(int(RepoErrorCode::conflict) == communicator::DATA_CONFLICT);
static_assert(int(RepoErrorCode::rateLimited) == communicator::SYSTEM_RATE_LIMITED);
static_assert(int(RepoErrorCode::internal) == communicator::SYSTEM_INTERNAL_ERROR);
static_assert(int(RepoErrorCode::unavailable) == communicator::SYSTEM_UNAVAILABLE);
// MAX is the enum's highest number, so a server code added above it stops the build here.
static_assert(communicator::ProtoErrorCode_MAX == communicator::SYSTEM_UNAVAILABLE,
              "a new server error code needs its RepoErrorCode");

QString RepoError::debugText() const {
    communicator::ProtoError wire;
    wire.set_code(communicator::ProtoErrorCode(m_code));
    // An unset field is left out of the listing, so an empty message leaves no line.
    if (!m_message.isEmpty())
        wire.set_message(m_message.toStdString());
    // The cause has no field in this message and so does not show in the text.
    for (auto it = m_details.begin(); it != m_details.end(); ++it)
        (*wire.mutable_details())[it.key().toStdString()] = it.value().toStdString();
    return QString::fromStdString(wire.DebugString());
}

} // namespace orv
