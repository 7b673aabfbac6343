#pragma once

#include "core/utils/result.h"

#include <QString>

namespace orv {

// Forcing what was written to the disk, so that after a power cut a file
// that a record vouches for is whole. A rename is durable only once its
// folder is flushed as well.
class DurableFile {
public:
    // The file's bytes (and its size) reach the disk.
    static Status flush(const QString& path);
    // The folder's entries (names created, renamed or removed in it) reach
    // the disk. Where the platform offers no such call (its file system
    // journals its entries) this does nothing.
    static Status flushFolder(const QString& folder);
};

} // namespace orv
