#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <QString>

#include "core/logging/debug_log_entry.h"
#include "core/logging/log_types.h"

namespace orv {

// Where an info or warning entry comes from, with its context.
//   AppLogger::info(u"Starte fetchTenants"_s,
//                   {.source = u"AccountRepository/fetchTenants"_s, .data = {{"tenantId", tenantId}}});
struct LogOptions {
    QString source = QStringLiteral("App");
    LogData data = {};
    LogSourceType sourceType = LogSourceType::client;
};

// The same for an error, with what went wrong.
//   AppLogger::error(u"queryFamily failed"_s, {.source = ..., .error = failure.message, .data = ...});
struct ErrorLogOptions {
    QString source = QStringLiteral("App");
    std::optional<QString> error = {};
    std::optional<QString> stackTrace = {};
    std::optional<communicator::ProtoErrorCode> protoCode = {};
    LogData data = {};
    LogSourceType sourceType = LogSourceType::client;
};

// The one logging facade. Every entry goes to the debug sink (the debug
// console's log) and, for source type client, to the process-wide
// ClientLogSender for upload; service and system entries stay on the
// machine. On the dev track in a debug build each entry is also echoed to
// the console as "[source] message".
//
// Messages are German. Never pass token material or passwords; as a second
// line of defence every text is redacted and bounded (LogRedaction), and a
// server response body goes in only through LogRedaction::responseBody().
//
// Safe to call from any thread: off the UI thread the entry is handed to
// the UI thread first. Never throws.
class AppLogger {
public:
    using DebugSink = std::function<void(const DebugLogEntry&)>;

    // Errors: the data gains "exception", "stackTrace" and "protoCode" (the
    // code's name) for what is given.
    static void error(const QString& message, const ErrorLogOptions& options = {});
    static void warning(const QString& message, const LogOptions& options = {});
    static void info(const QString& message, const LogOptions& options = {});
    // An entry at a level chosen at run time (the gateway logs error
    // envelopes at a level that depends on their code).
    static void log(LogLevel level, const QString& message, const ErrorLogOptions& options = {});

    // Installs the sink that receives every entry, replacing any other. It is
    // called only while owner lives.
    static void setDebugSink(QObject* owner, DebugSink sink);
    // Removes the sink when it is still owner's.
    static void detachDebugSink(QObject* owner);

    // Whether entries are echoed to the console (dev track, debug build).
    static bool consoleEchoEnabled();
};

} // namespace orv
