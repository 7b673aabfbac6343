#pragma once

// What the benchmarks share: medians, elapsed times, the process's memory
// figures and large test files.

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QTimer>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace orv::bench {

using Clock = std::chrono::steady_clock;

// The CPU time of this process, its threads together: what a piece of
// work cost, without the time the machine gave to other programs meanwhile
// (on a busy machine that time comes and goes by the millisecond and would
// weigh on one side of a comparison more than on the other). For work that
// runs on the CPU from start to end; where it waits (for a disk, a timer,
// another process) the wall clock above tells its time.
struct WorkClock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<WorkClock>;
    static constexpr bool is_steady = true;
    static time_point now() noexcept {
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return time_point(duration(qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec));
    }
};

// The middle value (the upper one of an even count).
// Ends the benchmark with a failure that names what went wrong.
[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::fflush(stderr);
    std::exit(1);
}

inline void need(bool ok, const char* what) {
    if (!ok)
        fail(what);
}

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

inline double millisSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

inline double millisSince(WorkClock::time_point start) {
    return std::chrono::duration<double, std::milli>(WorkClock::now() - start).count();
}

// QElapsedTimer's calls on the work clock.
class WorkTimer {
public:
    void start() { m_start = WorkClock::now(); }
    void restart() { start(); }
    qint64 nsecsElapsed() const { return (WorkClock::now() - m_start).count(); }
    qint64 elapsed() const { return nsecsElapsed() / 1'000'000; }

private:
    WorkClock::time_point m_start = WorkClock::now();
};

// A client that has run a while keeps the heap it grew. In a fresh process
// glibc hands a freed large list back to the kernel (or maps each one
// apart) and faults it in again for the next round, so a benchmark that
// compares a small with a large size would time page zeroing, differently
// from run to run. Call first in main().
inline void keepHeapLikeARunningClient() {
#ifdef __GLIBC__
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    // glibc's highest mmap threshold on 64 bits; a larger value is refused.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    // Larger lists still would be mapped apart and faulted in page by page
    // on every copy: they come from the heap too.
    mallopt(M_MMAP_MAX, 0);
#endif
}

// Runs the event loop until done holds; false after ten minutes without.
inline bool waitFor(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 10 * 60 * 1000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Runs the loop until done holds, then once more so that what it brought
// is laid out and painted; false after a minute. The loop waits for events
// as a program's does and looks at done after each round of them: for
// benchmarks that time what a user waits for on screen.
inline bool settle(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    QTimer wake; // lets the loop see the minute pass
    wake.start(50);
    while (!done()) {
        if (clock.elapsed() > 60000)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return true;
}

// Resident memory ("VmRSS:") or its peak since the last resetPeak()
// ("VmHWM:") in bytes; -1 where /proc is not there (the benchmarks run on
// Linux).
inline qint64 memoryLine(const char* name) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(name))
            return line.mid(qstrlen(name)).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

inline void resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// A file of size bytes (whole MiB) of the same pseudo-random content on
// every run.
inline bool writeRandomFile(const QString& path, qint64 size) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk(1024 * 1024, Qt::Uninitialized);
    QRandomGenerator random(42);
    for (qint64 written = 0; written < size; written += chunk.size()) {
        random.fillRange(reinterpret_cast<quint32*>(chunk.data()), chunk.size() / 4);
        if (file.write(chunk) != chunk.size())
            return false;
    }
    return true;
}

// Empty when the file cannot be read.
inline QByteArray sha256OfFile(const QString& path) {
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return {};
    return hash.result();
}

// Runs curl against the devserver's REST server while the event loop keeps
// serving (the server may live on this thread); true when it succeeded
// within the time given.
inline bool curl(const QStringList& arguments, int timeoutMs) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    process.start(QStringLiteral("curl"),
                  QStringList{"-sS", "-f", "-H", "X-Track: dev", "-H", "X-Release-Id: 102"} + arguments);
    loop.exec();
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace orv::bench
