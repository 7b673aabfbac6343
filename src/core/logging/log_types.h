#pragma once

#include <utility>

#include <QList>
#include <QString>
#include <QVariant>

namespace orv {

// Severity of a log entry, lowest first.
enum class LogLevel { debug, info, warning, error };

// Who an entry is about: the client's own work (uploaded), the server's
// error envelopes (service) and the gateway's bookkeeping (system); only
// client entries leave the machine.
enum class LogSourceType { client, service, system };

// "debug", "info", "warning", "error".
QString logLevelName(LogLevel level);
// "client", "service", "system".
QString logSourceTypeName(LogSourceType type);

// The context values of an entry, in the caller's order. An invalid
// QVariant stands for an absent value: it is shown but never uploaded.
//   LogData{{"tenantId", tenantId}, {"documentIds", ids}}
using LogData = QList<std::pair<QString, QVariant>>;

bool isAbsentLogValue(const QVariant& value);
// The text of a context value: lists as "[a, b]", maps as "{k: v}",
// date-times as ISO 8601, absent as "null".
QString logValueText(const QVariant& value);

} // namespace orv
