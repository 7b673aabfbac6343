#pragma once

#include <optional>

#include <QString>
#include <QtGlobal>

namespace orv {

// What stat says of a file: existence, size, modification and status-change
// time, file id. Equal signatures mean nobody wrote, replaced or recreated
// the file in between; reading it costs no more than a stat.
struct FileSignature {
    bool exists = false;
    qint64 size = -1;
    qint64 modifiedNs = 0;
    qint64 statusChangedNs = 0;
    quint64 fileId = 0;
    friend bool operator==(const FileSignature&, const FileSignature&) = default;

    static FileSignature of(const QString& path);

    // The same file with the same content as far as stat tells, wherever
    // it is now: a rename changes only its status-change time.
    bool sameFileAs(const FileSignature& other) const {
        return exists && other.exists && fileId == other.fileId && size == other.size &&
               modifiedNs == other.modifiedNs;
    }

    // Decimal fields separated by spaces, for a record kept as JSON (whose
    // numbers would lose the nanoseconds); none for text of another form.
    QString toText() const;
    static std::optional<FileSignature> fromText(const QString& text);
};

} // namespace orv
