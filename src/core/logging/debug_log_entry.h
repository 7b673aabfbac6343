#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

#include "core/logging/log_types.h"

namespace communicator {
enum ProtoErrorCode : int;
} // namespace communicator

namespace orv {

// One logged message as the in-memory debug log keeps it. Texts are
// already redacted and bounded.
struct DebugLogEntry {
    QDateTime time; // AppTime::now() when logged
    LogLevel level = LogLevel::info;
    LogSourceType sourceType = LogSourceType::client;
    QString source; // class/operation, "App" by default
    QString message;
    std::optional<QString> error;
    std::optional<QString> stackTrace;
    // The gateway's code when the entry reports a failed envelope.
    std::optional<communicator::ProtoErrorCode> protoCode;
    // Context values in the caller's order; empty when none were given.
    LogData data;
};

} // namespace orv
