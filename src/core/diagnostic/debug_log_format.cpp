/*
 * Turns log entries into the text the console shows and copies. debugLogLine() fills the parts,
 * plainText() joins them, and debugLogCopyText() does both for a list. Each part carries its own
 * spacing, a trailing space after a bracket or a leading line break in data and details, so
 * plainText() can join them without separators and absent parts leave no gap.
 */
#include "core/diagnostic/debug_log_format.h"

#include "communicator.pb.h"
#include "core/time/app_time.h"

namespace orv {

QString DebugLogLine::plainText() const {
    return time + level + sourceType + head + data.join(QString()) + details;
}

DebugLogLine debugLogLine(const DebugLogEntry& entry) {
    DebugLogLine line;
    line.time = QLatin1Char('[') + AppTime::inAppZone(entry.time).toString(QStringLiteral("HH:mm:ss")) +
                QStringLiteral("] ");
    line.level = QLatin1Char('[') + logLevelName(entry.level).toUpper() + QStringLiteral("] ");
    line.sourceType = QLatin1Char('[') + logSourceTypeName(entry.sourceType) + QStringLiteral("] ");
    line.head = QLatin1Char('[') + entry.source + QStringLiteral("] - ") + entry.message;
    for (const auto& [key, value] : entry.data)
        line.data.append(QStringLiteral("\n    ") + key + QStringLiteral(": ") + logValueText(value));
    // The three optional parts are independent of each other, but their order is fixed.
    if (entry.protoCode)
        line.details += QStringLiteral("\n  ProtoCode: ") +
                        QString::fromStdString(communicator::ProtoErrorCode_Name(*entry.protoCode));
    if (entry.error)
        line.details += QStringLiteral("\n  Error: ") + *entry.error;
    if (entry.stackTrace)
        line.details += QStringLiteral("\n  Stack: ") + *entry.stackTrace;
    return line;
}

QString debugLogCopyText(const QList<DebugLogEntry>& newestFirst) {
    QStringList parts;
    parts.reserve(newestFirst.size());
    for (const DebugLogEntry& e : newestFirst)
        parts.append(debugLogLine(e).plainText());
    // The separator stands only between entries: three entries get two, and an empty list gives an
    // empty string.
    return parts.join(QStringLiteral("\n\n"));
}

} // namespace orv
