#include "modules/document/services/working_copy/file_signature.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#if defined(Q_OS_LINUX)
#include <sys/stat.h>
#endif

namespace orv {

FileSignature FileSignature::of(const QString& path) {
    FileSignature s;
#if defined(Q_OS_LINUX)
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return s;
    s.exists = true;
    s.size = qint64(st.st_size);
    s.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    s.statusChangedNs = qint64(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
    s.fileId = quint64(st.st_ino);
#else
    const QFileInfo info(path);
    if (!info.exists())
        return s;
    s.exists = true;
    s.size = info.size();
    s.modifiedNs = info.lastModified().toMSecsSinceEpoch() * 1000000LL;
    s.statusChangedNs = info.metadataChangeTime().toMSecsSinceEpoch() * 1000000LL;
#endif
    return s;
}

} // namespace orv
