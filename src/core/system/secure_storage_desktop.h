#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

#include "core/system/secure_storage.h"

namespace orv {

// The encrypted session store: one file holding 16 random bytes of IV and
// then AES-256-CBC (PKCS7) of the JSON object of all entries. The file is
// rewritten whole, atomically, on every change and only its owner may read it.
class SecureStorageDesktop : public SecureStorage {
public:
    static constexpr const char* fileName = "session.secure.json.aes";

    // keyBase64: 44 characters of base64 for the 32-byte key.
    SecureStorageDesktop(QString filePath, const QByteArray& keyBase64);

    // The file in the per-user application-support folder.
    static QString defaultFilePath();

    std::optional<QString> read(const QString& key) override;
    void write(const QString& key, const QString& value) override;
    using SecureStorage::remove;
    Status remove(const QStringList& keys) override;

    bool isLoaded() const { return m_loaded; }

private:
    void ensureLoaded();
    void flush();
    bool writeFile(QString* error);
    bool locateFile(QString* error);

    QString m_filePath;
    QByteArray m_key;
    QList<QPair<QString, QString>> m_entries; // insertion order
    bool m_loaded = false;
};

} // namespace orv
