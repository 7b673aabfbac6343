/*
 * Turns what the system says of a path into a comparable value, and that value into one line of
 * text and back. On Linux a single stat call fills all the fields; elsewhere QFileInfo fills them
 * except fileId, which stays 0. A path that cannot be looked up gives the default value, with
 * exists false and size -1, and this too survives the way through text.
 */
#include "modules/document/services/working_copy/file_signature.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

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
    // Seconds and nanoseconds become one count: 5 s and 7 ns give 5000000007.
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

QString FileSignature::toText() const {
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(exists ? 1 : 0)
        .arg(size)
        .arg(modifiedNs)
        .arg(statusChangedNs)
        .arg(fileId);
}

std::optional<FileSignature> FileSignature::fromText(const QString& text) {
    const QStringList fields = text.split(u' ');
    if (fields.size() != 5 || (fields.at(0) != u"0" && fields.at(0) != u"1"))
        return std::nullopt;
    FileSignature s;
    bool ok[4] = {};
    s.exists = fields.at(0) == u"1";
    s.size = fields.at(1).toLongLong(&ok[0]);
    s.modifiedNs = fields.at(2).toLongLong(&ok[1]);
    s.statusChangedNs = fields.at(3).toLongLong(&ok[2]);
    s.fileId = fields.at(4).toULongLong(&ok[3]);
    // One field that is no number in range refuses the whole text, so no half-filled signature
    // comes back.
    if (!(ok[0] && ok[1] && ok[2] && ok[3]))
        return std::nullopt;
    return s;
}

} // namespace orv
