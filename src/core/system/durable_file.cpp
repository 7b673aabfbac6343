/*
 * Flushes a file or a folder to disk through the platform's descriptor calls and reports failure
 * as a Status with a German message. After writing a file and renaming it, a caller needs both:
 * flush for the content, flushFolder for the new name.
 */
#include "core/system/durable_file.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace orv {

namespace {

#ifndef Q_OS_WIN
// Must run before any other call that could change errno.
QString errnoText() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// fsync retried while a signal interrupts it.
bool syncDescriptor(int fd) {
    int result = 0;
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}
#endif

} // namespace

Status DurableFile::flush(const QString& path) {
    // Read-only opening neither creates nor truncates the file; a missing one ends in the failure
    // below.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Status::fail(QStringLiteral("%1: %2").arg(path, file.errorString()));
#ifdef Q_OS_WIN
    if (::_commit(file.handle()) != 0)
        return Status::fail(QStringLiteral("%1 konnte nicht auf die Platte geschrieben werden.").arg(path));
#else
    if (!syncDescriptor(file.handle()))
        return Status::fail(
            QStringLiteral("%1 konnte nicht auf die Platte geschrieben werden: %2").arg(path, errnoText()));
#endif
    return Status::ok({});
}

Status DurableFile::flushFolder(const QString& folder) {
#ifdef Q_OS_WIN
    Q_UNUSED(folder);
    return Status::ok({});
#else
    const QByteArray native = QFile::encodeName(folder);
    // O_DIRECTORY makes the open fail when the path is not a folder.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return Status::fail(QStringLiteral("%1: %2").arg(folder, errnoText()));
    const bool synced = syncDescriptor(fd);
    // The text is taken before close, which may overwrite errno.
    const QString failure = synced ? QString() : errnoText();
    ::close(fd);
    if (!synced)
        return Status::fail(QStringLiteral("Ordner %1 konnte nicht auf die Platte geschrieben werden: %2")
                                .arg(folder, failure));
    return Status::ok({});
#endif
}

} // namespace orv
