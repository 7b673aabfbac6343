#pragma once

#include <optional>

#include <QList>
#include <QString>

#include "core/logging/debug_log_entry.h"

namespace orv {

// The texts one console entry is made of, in the order they are shown.
struct DebugLogLine {
    QString time;       // "[09:15:02] " (wall clock in the application zone)
    QString level;      // "[ERROR] "
    QString sourceType; // "[client] "
    QString head;       // "[Source/op] - message"
    QStringList data;   // "\n    key: value", in the entry's order
    QString details;    // "\n  ProtoCode: …", "\n  Error: …", "\n  Stack: …" as present

    QString plainText() const;
};

DebugLogLine debugLogLine(const DebugLogEntry& entry);

// What "Copy" puts on the clipboard: the entries in the order given
// (newest first), each as plain text, separated by an empty line.
QString debugLogCopyText(const QList<DebugLogEntry>& newestFirst);

} // namespace orv
