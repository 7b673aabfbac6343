#pragma once

#include <optional>
#include <utility>

#include <QObject>
#include <QPointer>
#include <QString>

#include "core/errors/error_bus.h"
#include "core/grpc/repo_error.h"
#include "core/utils/callback.h"

// What the working-time actions share in answering their callers.
namespace orv::worktime {

// Hands value to done later, while context lives.
template <class T> void answerLater(QObject* context, Callback<T> done, T value) {
    deliver(QPointer<QObject>(context), std::move(done), std::move(value));
}

// A failure made on our side (the answer was lost, or could not be read):
// the server may have carried the command out all the same.
inline bool outcomeUnknown(const std::optional<RepoError>& error) {
    return error && error->code() == RepoErrorCode::internal;
}

// The server's message when it sent one, else the fallback, on the bus.
inline void showFailure(ErrorBus& bus, const std::optional<RepoError>& error, const QString& fallback) {
    bus.show(error ? error->message() : fallback);
}

} // namespace orv::worktime
