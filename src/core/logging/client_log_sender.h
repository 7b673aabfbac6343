#pragma once

#include <chrono>
#include <deque>

#include <QObject>
#include <QPointer>
#include <QString>

#include "clientlog.pb.h"
#include "core/logging/log_types.h"
#include "core/utils/result.h"

class QTimer;

namespace orv {

class AppClock;
class ClientLogUploader;

// Queues client log entries and uploads them in batches. One instance for
// the whole process (instance()), outside the dependency scope, so the
// queue survives sign-out; entries logged before the first init() wait in
// the queue.
//
// The queue holds at most 2000 entries (the oldest go first); a batch
// carries at most 100. Uploads run one at a time, every 2 seconds once
// init() has run, and as soon as 100 entries wait. A failed upload keeps
// its entries for a later one.
class ClientLogSender : public QObject {
    Q_OBJECT

public:
    static constexpr qsizetype maxQueue = 2000;
    static constexpr qsizetype batchSize = 100;
    static constexpr std::chrono::milliseconds flushInterval{2000};

    // A sender of its own (tests); clock null: the process-wide clock.
    explicit ClientLogSender(const AppClock* clock = nullptr, QObject* parent = nullptr);
    ~ClientLogSender() override;

    // The process-wide sender, made on first use as a child of the
    // application object; null while there is none.
    static ClientLogSender* instance();

    // Sets the uploader, the platform and the app version (at every
    // sign-in). The first call starts the periodic flush; later calls only
    // replace uploader and version.
    void init(ClientLogUploader* uploader, const QString& appVersion);

    // Appends an entry for the level and message, with the data as tags and
    // the time-zone tags.
    void enqueue(const LogData& data, LogLevel level, const QString& message);

    // One upload attempt of up to 100 entries; does nothing while one runs,
    // with an empty queue or without an uploader.
    void flush();

    const std::deque<clientlog::ClientLogEntry>& queue() const { return m_queue; }
    qsizetype queueSize() const { return qsizetype(m_queue.size()); }
    bool isSending() const { return m_sending; }
    bool isStarted() const { return m_started; }
    const QString& platform() const { return m_platform; }
    const QString& appVersion() const { return m_appVersion; }
    // The periodic flush; null before the first init().
    const QTimer* flushTimer() const { return m_timer; }
    // Tests shorten the period instead of waiting.
    void setFlushInterval(std::chrono::milliseconds interval);

private:
    void requestFlush();
    void finishUpload(quint64 serial, const Status& status);
    void abandonUpload(const QObject* uploader);

    const AppClock* m_clock;
    QPointer<ClientLogUploader> m_uploader;
    std::deque<clientlog::ClientLogEntry> m_queue;
    QTimer* m_timer = nullptr;
    std::chrono::milliseconds m_interval = flushInterval;
    QString m_platform;
    QString m_appVersion;
    bool m_started = false;
    bool m_flushRequested = false;

    // The running upload: through which uploader, how many of the queue's
    // first entries it carries (fewer when the full queue dropped some
    // meanwhile), and its number, so a late or repeated answer is ignored.
    bool m_sending = false;
    const QObject* m_sendingVia = nullptr;
    qsizetype m_inFlight = 0;
    quint64 m_uploadSerial = 0;
};

} // namespace orv
