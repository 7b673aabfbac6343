#pragma once

#include <memory>
#include <optional>

#include <QString>
#include <QStringList>

#include "core/utils/result.h"

namespace orv {

// A small key-value store of texts that survives a restart. Reads and
// writes never fail towards the caller (problems are reported on the
// console only); a removal says whether the keys are gone.
class SecureStorage {
public:
    virtual ~SecureStorage() = default;

    virtual std::optional<QString> read(const QString& key) = 0;
    virtual void write(const QString& key, const QString& value) = 0;
    // Removes the keys together: a failure to write the store leaves every
    // one of them in place, in the file and in memory.
    virtual Status remove(const QStringList& keys) = 0;
    Status remove(const QString& key) { return remove(QStringList{key}); }
};

struct SecureStorageFactory {
    // A new, not yet loaded store on the per-user file under the build's key.
    static std::unique_ptr<SecureStorage> create();
};

} // namespace orv
