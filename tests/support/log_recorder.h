/*
 * Collects debug log entries in memory through the logger's sink, so that a test can filter them
 * by level, count exact messages or search their whole text.
 */
#pragma once

#include <algorithm>

#include <QList>
#include <QObject>
#include <QString>

#include "core/logging/app_logger.h"

namespace orv::test {

// Every entry of the debug log while it lives.
struct LogRecorder : QObject {
    LogRecorder() {
        AppLogger::setDebugSink(this, [this](const DebugLogEntry& e) { entries.append(e); });
    }
    // The sink's lambda captures this, so it must be detached before the entries go.
    ~LogRecorder() override { AppLogger::detachDebugSink(this); }

    QList<DebugLogEntry> at(LogLevel level) const {
        QList<DebugLogEntry> out;
        std::copy_if(entries.begin(), entries.end(), std::back_inserter(out),
                     [level](const DebugLogEntry& e) { return e.level == level; });
        return out;
    }
    // Counts only whole-message matches; a message that merely contains the text does not count.
    int count(LogLevel level, const QString& message) const {
        return int(std::count_if(entries.begin(), entries.end(), [&](const DebugLogEntry& e) {
            return e.level == level && e.message == message;
        }));
    }
    // Every text of every entry, for looking for what must never be logged.
    QString everything() const {
        QString all;
        for (const DebugLogEntry& e : entries) {
            // Parts are joined without separators, so a search may also match across two
            // neighbouring ones.
            all += e.message + e.source + e.error.value_or(QString());
            for (const auto& [k, v] : e.data)
                all += k + logValueText(v);
        }
        return all;
    }

    QList<DebugLogEntry> entries;
};

} // namespace orv::test
