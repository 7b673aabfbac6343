/*
 * Turns each log call into one redacted, bounded entry and hands it to the console echo, the debug
 * sink and the upload queue, in that order. The public methods meet in dispatch(), which moves the
 * work to the application's thread when needed; write() then builds the entry and delivers it. The
 * single sink slot has no lock and relies on that move, so the sink must be set and detached on
 * the UI thread as well.
 */
#include "core/logging/app_logger.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QThread>

#include "communicator.pb.h"
#include "core/config/app_environment.h"
#include "core/logging/client_log_sender.h"
#include "core/logging/log_redaction.h"
#include "core/time/app_time.h"

Q_LOGGING_CATEGORY(lcOrvApp, "orv.app")

namespace orv {

namespace {

// Touched on the UI thread only.
struct SinkSlot {
    // Turns null when the owner is destroyed, which stops write() from calling a sink whose
    // captures may be gone.
    QPointer<QObject> owner;
    AppLogger::DebugSink sink;
    bool delivering = false;
};

SinkSlot& sinkSlot() {
    static SinkSlot slot;
    return slot;
}

void echoToConsole(LogLevel level, const QString& source, const QString& message,
                   const DebugLogEntry& entry) {
    const QString line = QLatin1Char('[') + source + QStringLiteral("] ") + message;
    switch (level) {
    case LogLevel::debug:
        qCDebug(lcOrvApp).noquote() << line;
        break;
    case LogLevel::info:
        qCInfo(lcOrvApp).noquote() << line;
        break;
    case LogLevel::warning:
        qCWarning(lcOrvApp).noquote() << line;
        break;
    case LogLevel::error:
        qCCritical(lcOrvApp).noquote() << line << entry.error.value_or(QString());
        break;
    }
}

void write(LogLevel level, const QString& rawMessage, const ErrorLogOptions& options) {
    DebugLogEntry entry;
    entry.time = AppTime::now();
    entry.level = level;
    entry.sourceType = options.sourceType;
    entry.source = LogRedaction::bounded(options.source, LogRedaction::maxValueLength);
    entry.message = LogRedaction::bounded(rawMessage);
    if (options.error)
        entry.error = LogRedaction::bounded(*options.error);
    if (options.stackTrace)
        entry.stackTrace = LogRedaction::bounded(*options.stackTrace);
    entry.protoCode = options.protoCode;
    entry.data = LogRedaction::data(options.data);
    // Only errors copy these details into the data, which is what the upload receives. An error
    // text passed through log() at a lower level stays in entry.error, so the sink sees it but the
    // upload does not. The values appended here are already bounded.
    if (level == LogLevel::error) {
        if (entry.error)
            entry.data.append({QStringLiteral("exception"), *entry.error});
        if (entry.stackTrace)
            entry.data.append({QStringLiteral("stackTrace"), *entry.stackTrace});
        if (entry.protoCode)
            entry.data.append({QStringLiteral("protoCode"),
                               QString::fromStdString(communicator::ProtoErrorCode_Name(*entry.protoCode))});
    }

    if (AppLogger::consoleEchoEnabled())
        echoToConsole(level, entry.source, entry.message, entry);

    SinkSlot& slot = sinkSlot();
    // A sink that logs itself would recurse; its own entries go no further.
    if (slot.sink && slot.owner && !slot.delivering) {
        slot.delivering = true;
        const AppLogger::DebugSink sink = slot.sink; // the sink may replace itself
        sink(entry);
        slot.delivering = false;
    }

    // Runs even when the sink was skipped, so an entry logged from inside the sink is still queued
    // for upload.
    if (entry.sourceType == LogSourceType::client) {
        if (ClientLogSender* sender = ClientLogSender::instance())
            sender->enqueue(entry.data, level, entry.message);
    }
}

void dispatch(LogLevel level, const QString& message, const ErrorLogOptions& options) {
    QCoreApplication* app = QCoreApplication::instance();
    // The queued lambda holds its own copies, since the caller's references may be gone when it
    // runs. The entry gets its time in write(), so it shows when the UI thread reached it. Without
    // an application object the entry is written on the calling thread.
    if (app && QThread::currentThread() != app->thread()) {
        QMetaObject::invokeMethod(
            app, [level, message, options] { write(level, message, options); }, Qt::QueuedConnection);
        return;
    }
    write(level, message, options);
}

// error, stackTrace and protoCode keep their empty defaults, so info and warning share write()
// with errors.
ErrorLogOptions withoutError(const LogOptions& o) {
    return ErrorLogOptions{.source = o.source, .data = o.data, .sourceType = o.sourceType};
}

} // namespace

void AppLogger::error(const QString& message, const ErrorLogOptions& options) {
    dispatch(LogLevel::error, message, options);
}

void AppLogger::warning(const QString& message, const LogOptions& options) {
    dispatch(LogLevel::warning, message, withoutError(options));
}

void AppLogger::info(const QString& message, const LogOptions& options) {
    dispatch(LogLevel::info, message, withoutError(options));
}

void AppLogger::log(LogLevel level, const QString& message, const ErrorLogOptions& options) {
    dispatch(level, message, options);
}

void AppLogger::setDebugSink(QObject* owner, DebugSink sink) {
    SinkSlot& slot = sinkSlot();
    slot.owner = owner;
    // A null owner clears the sink, since write() would never call a sink without an owner.
    slot.sink = owner ? std::move(sink) : DebugSink();
}

void AppLogger::detachDebugSink(QObject* owner) {
    SinkSlot& slot = sinkSlot();
    // An owner already gone counts as detached too.
    if (!slot.owner || slot.owner == owner) {
        slot.owner = nullptr;
        slot.sink = {};
    }
}

bool AppLogger::consoleEchoEnabled() {
#ifdef QT_NO_DEBUG
    return false;
#else
    return AppEnv::track() == AppEnvironment::dev;
#endif
}

} // namespace orv
