#pragma once

#include <QString>

#include "core/logging/app_logger.h"

// Shared by the source files of the document actions; their log entries
// keep one source prefix whichever class writes them.
namespace orv::document_actions {

inline QString sourceOf(const char* operation) {
    return QStringLiteral("DocumentActions/") + QLatin1String(operation);
}

inline void logFailure(const char* operation, const QString& error, LogData data) {
    AppLogger::error(QLatin1String(operation) + QStringLiteral(" failed"),
                     {.source = sourceOf(operation), .error = error, .data = std::move(data)});
}

} // namespace orv::document_actions
