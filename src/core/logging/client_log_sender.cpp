/*
 * Queues log entries in memory and uploads them in batches, one upload at a time. enqueue() stamps
 * and redacts an entry; a full batch or the timer leads to flush(), which sends copies from the
 * front of the queue. finishUpload() removes them only on success, so the count in m_inFlight must
 * keep matching the front of the queue. Entries can be queued before init(), but nothing is sent
 * until it supplies an uploader.
 */
#include "core/logging/client_log_sender.h"

#include <QCoreApplication>
#include <QTimer>

#include "core/logging/client_log_uploader.h"
#include "core/logging/log_redaction.h"
#include "core/time/app_clock.h"
#include "core/time/app_time.h"

namespace orv {

namespace {

clientlog::ClientLogLevel wireLevel(LogLevel level) {
    switch (level) {
    case LogLevel::debug:
        return clientlog::DEBUG;
    case LogLevel::info:
        return clientlog::INFO;
    case LogLevel::warning:
        return clientlog::WARN;
    case LogLevel::error:
        break;
    }
    // error leaves the switch to land here, so a value outside the enum is also sent as ERROR.
    return clientlog::ERROR;
}

// 2026-03-01T10:15:02.417+0100 (microseconds only when not zero), or with
// "Z" for UTC.
std::string isoText(const QDateTime& dt, int microsecond, bool utc) {
    QString text = dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (microsecond != 0)
        text += QStringLiteral("%1").arg(microsecond, 3, 10, QLatin1Char('0'));
    if (utc) {
        text += QLatin1Char('Z');
    } else {
        // The sign is split off first so that hours and minutes are both positive: an offset of
        // -12600 s gives -210 minutes, a is 210, and the text ends in "-0330".
        const int offset = dt.offsetFromUtc() / 60;
        const int a = qAbs(offset);
        text += QStringLiteral("%1%2%3")
                    .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                    .arg(a / 60, 2, 10, QLatin1Char('0'))
                    .arg(a % 60, 2, 10, QLatin1Char('0'));
    }
    return text.toStdString();
}

void setTagIfAbsent(clientlog::ClientLogEntry& entry, const char* key, const std::string& value) {
    // try_emplace leaves an existing key alone, so a tag from the caller's data wins over the
    // automatic one.
    entry.mutable_tags()->try_emplace(key, value);
}

} // namespace

ClientLogSender::ClientLogSender(const AppClock* clock, QObject* parent) : QObject(parent), m_clock(clock) {}

ClientLogSender::~ClientLogSender() = default;

ClientLogSender* ClientLogSender::instance() {
    static QPointer<ClientLogSender> sender;
    // The application owns the sender and deletes it; the QPointer then turns null instead of
    // dangling. Without an application there is no sender, and callers must check for null.
    if (!sender) {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return nullptr;
        sender = new ClientLogSender(nullptr, app);
    }
    return sender.data();
}

void ClientLogSender::init(ClientLogUploader* uploader, const QString& appVersion) {
    if (uploader && uploader != m_uploader) {
        // The uploader lives in the dependency scope: when a sign-out takes
        // it away mid-upload, its answer never comes, so let go of the upload.
        const QObject* gone = uploader;
        connect(uploader, &QObject::destroyed, this, [this, gone] { abandonUpload(gone); });
    }
    m_uploader = uploader;
    m_platform = QStringLiteral("windows");
    m_appVersion = appVersion;
    // A later init() swaps the uploader and the app version but keeps the running timer.
    if (m_started)
        return;
    m_started = true;
    if (!m_timer) {
        m_timer = new QTimer(this);
        m_timer->setInterval(m_interval);
        connect(m_timer, &QTimer::timeout, this, &ClientLogSender::flush);
        m_timer->start();
    }
}

void ClientLogSender::setFlushInterval(std::chrono::milliseconds interval) {
    m_interval = interval;
    if (m_timer)
        m_timer->setInterval(interval);
}

void ClientLogSender::enqueue(const LogData& rawData, LogLevel level, const QString& message) {
    // Makes room by dropping from the front. If 50 entries are in flight and one is dropped,
    // m_inFlight becomes 49, so a successful answer erases the 49 that remain and not an entry
    // that was never sent.
    while (qsizetype(m_queue.size()) >= maxQueue) {
        m_queue.pop_front();
        // The oldest entries may be the ones on their way; they are gone now.
        if (m_sending && m_inFlight > 0)
            --m_inFlight;
    }

    // One reading of the clock serves the timestamp and the time tags, so they agree with each
    // other.
    const AppInstant now = AppClock::orCurrent(m_clock).now();
    const QDateTime local = now.toDateTime();

    clientlog::ClientLogEntry entry;
    entry.set_timestamp_unix_ms(now.toMSecsSinceEpoch());
    entry.set_level(wireLevel(level));
    entry.set_message(LogRedaction::bounded(message).toStdString());
    entry.set_category("App");
    entry.set_tenant_id(0);
    for (std::string* field : {entry.mutable_event_id(), entry.mutable_trace_id(), entry.mutable_span_id(),
                               entry.mutable_screen(), entry.mutable_route(), entry.mutable_exception_type(),
                               entry.mutable_exception_message(), entry.mutable_stacktrace()})
        field->clear(); // present and empty

    auto& tags = *entry.mutable_tags();
    for (const auto& [key, value] : LogRedaction::data(rawData)) {
        if (!isAbsentLogValue(value))
            tags[key.toStdString()] = logValueText(value).toStdString();
    }
    setTagIfAbsent(entry, "clientTimezone", AppTime::zoneId);
    setTagIfAbsent(entry, "clientTimezoneName", local.timeZoneAbbreviation().toStdString());
    setTagIfAbsent(entry, "clientUtcOffsetMinutes", std::to_string(local.offsetFromUtc() / 60));
    setTagIfAbsent(entry, "clientLocalIso", isoText(local, now.microsecondOfMillisecond(), false));
    setTagIfAbsent(entry, "clientUtcIso", isoText(now.toUtc(), now.microsecondOfMillisecond(), true));

    m_queue.push_back(std::move(entry));
    if (qsizetype(m_queue.size()) >= batchSize)
        requestFlush();
}

// Several entries may pass the batch size before the event loop runs; the flag keeps them to one
// queued flush.
void ClientLogSender::requestFlush() {
    // Not on the logging caller's stack: the upload starts from the event loop.
    if (m_flushRequested)
        return;
    m_flushRequested = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_flushRequested = false;
            flush();
        },
        Qt::QueuedConnection);
}

void ClientLogSender::flush() {
    if (m_sending || m_queue.empty() || !m_uploader)
        return;

    const qsizetype n = qMin(qsizetype(m_queue.size()), batchSize);
    clientlog::ClientLogBatch batch;
    batch.mutable_entries()->Reserve(int(n));
    // Copied, not moved: the entries stay in the queue until the upload succeeds.
    for (qsizetype i = 0; i < n; ++i)
        *batch.add_entries() = m_queue[size_t(i)];
    batch.set_app_version(m_appVersion.toStdString());
    batch.set_platform(m_platform.toStdString());

    // The upload's state is complete before submitLogs() runs, so even an answer given during that
    // call finds the matching serial.
    m_sending = true;
    m_sendingVia = m_uploader.data();
    m_inFlight = n;
    const quint64 serial = ++m_uploadSerial;
    m_uploader->submitLogs(std::move(batch), this,
                           [this, serial](Status status) { finishUpload(serial, status); });
}

void ClientLogSender::finishUpload(quint64 serial, const Status& status) {
    // Ignores the answer to an upload that was abandoned; otherwise it could end a newer upload
    // and erase entries that one is still sending.
    if (!m_sending || serial != m_uploadSerial)
        return;
    m_sending = false;
    m_sendingVia = nullptr;
    // A failure is swallowed: the entries stay and go with a later upload.
    if (status.isOk()) {
        const qsizetype done = qMin(m_inFlight, qsizetype(m_queue.size()));
        m_queue.erase(m_queue.begin(), m_queue.begin() + done);
    }
    m_inFlight = 0;
}

// Frees the sender for the next uploader. The entries stay queued and are sent again, even if the
// lost upload had reached the server. An uploader that is not carrying the current upload changes
// nothing here.
void ClientLogSender::abandonUpload(const QObject* uploader) {
    if (!m_sending || m_sendingVia != uploader)
        return;
    ++m_uploadSerial; // an answer still on its way is ignored
    m_sending = false;
    m_sendingVia = nullptr;
    m_inFlight = 0;
}

} // namespace orv
