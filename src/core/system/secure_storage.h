#pragma once

#include <memory>
#include <optional>

#include <QString>

namespace orv {

// A small key-value store of texts that survives a restart. Operations never
// fail towards the caller: problems are reported on the console only.
class SecureStorage {
public:
    virtual ~SecureStorage() = default;

    virtual std::optional<QString> read(const QString& key) = 0;
    virtual void write(const QString& key, const QString& value) = 0;
    virtual void remove(const QString& key) = 0;
};

struct SecureStorageFactory {
    // A new, not yet loaded store on the per-user file under the build's key.
    static std::unique_ptr<SecureStorage> create();
};

} // namespace orv
