#pragma once

#include <QPointer>
#include <QString>

#include "core/logging/app_logger.h"
#include "core/utils/callback.h"

// Shared by the source files of DocumentActions.
namespace orv::document_actions {

inline QString sourceOf(const char* operation) {
    return QStringLiteral("DocumentActions/") + QLatin1String(operation);
}

inline void logFailure(const char* operation, const QString& error, LogData data) {
    AppLogger::error(QLatin1String(operation) + QStringLiteral(" failed"),
                     {.source = sourceOf(operation), .error = error, .data = std::move(data)});
}

// Answers the caller only while its context lives.
template <class T> Callback<T> toCaller(QObject* context, Callback<T> done) {
    return [guard = QPointer<QObject>(context), done = std::move(done)](T value) {
        if (guard)
            done(std::move(value));
    };
}

} // namespace orv::document_actions
