/*
 * Keeps a list of key and value texts in memory and mirrors it to one encrypted file. The first
 * read, write or removal loads the file through ensureLoaded(); after that the list answers, and
 * the file is not read again. Each write() and remove() turns the whole list into JSON, encrypts
 * it under a new IV and replaces the file. A failed load or write is only logged, whereas a failed
 * removal also restores the list and returns the error.
 */
#include "core/system/secure_storage_desktop.h"

#include <cmath>
#include <memory>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStandardPaths>

#include <openssl/evp.h>

#include "core/config/build_settings.h"

namespace orv {

namespace {

// Also the AES block size, so it serves as the padding headroom of the output buffer as well as
// the size of the file's header.
constexpr int ivLength = 16;
constexpr int keyLength = 32;

// Frees the OpenSSL context on each return path of aes256Cbc(), the failing ones included.
struct CipherCtxDeleter {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter>;

// AES-256-CBC with PKCS7 padding; false when the key is not 32 bytes or
// the data does not decrypt (wrong key, damaged bytes, bad padding).
bool aes256Cbc(bool encrypt, const QByteArray& key, const QByteArray& iv, const QByteArray& in,
               QByteArray* out, QString* error) {
    if (key.size() != keyLength || iv.size() != ivLength) {
        *error = QStringLiteral("invalid key or IV length");
        return false;
    }
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    const auto* k = reinterpret_cast<const unsigned char*>(key.constData());
    const auto* v = reinterpret_cast<const unsigned char*>(iv.constData());
    // One call serves both directions: the last argument is 1 to encrypt and 0 to decrypt. OpenSSL
    // pads with PKCS7 unless told otherwise.
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, k, v, encrypt ? 1 : 0) != 1) {
        *error = QStringLiteral("cipher initialisation failed");
        return false;
    }
    // Padding adds 1 to 16 bytes, so one extra block is enough: 20 bytes of JSON become 32 of
    // cipher text in a buffer of 36.
    QByteArray buffer(in.size() + ivLength, Qt::Uninitialized);
    int written = 0;
    int final = 0;
    auto* o = reinterpret_cast<unsigned char*>(buffer.data());
    // Update emits the complete blocks, Final the last one right behind them, hence the offset.
    // When decrypting, Final is also where wrong padding shows up.
    if (EVP_CipherUpdate(ctx.get(), o, &written, reinterpret_cast<const unsigned char*>(in.constData()),
                         int(in.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), o + written, &final) != 1) {
        *error = encrypt ? QStringLiteral("encryption failed")
                         : QStringLiteral("decryption failed (bad key or padding)");
        return false;
    }
    // Cuts the unused headroom; *out is assigned only on success.
    buffer.truncate(written + final);
    *out = buffer;
    return true;
}

// Entries are texts, so other JSON values are converted: true becomes "true", 5.0 becomes "5",
// null an empty text, and arrays or objects their compact JSON.
QString jsonValueText(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Null:
        return QString();
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // Whole numbers as integers; the cast is defined only within qint64's range.
        if (d >= -9223372036854775808.0 && d < 9223372036854775808.0 && d == std::trunc(d))
            return QString::number(qint64(d));
        // 17 significant digits let a double be read back unchanged.
        return QString::number(d, 'g', 17);
    }
    default:
        return QString::fromUtf8(
            QJsonDocument(v.isArray() ? QJsonDocument(v.toArray()) : QJsonDocument(v.toObject()))
                .toJson(QJsonDocument::Compact));
    }
}

} // namespace

std::unique_ptr<SecureStorage> SecureStorageFactory::create() {
    return std::make_unique<SecureStorageDesktop>(SecureStorageDesktop::defaultFilePath(),
                                                  QByteArray(build::sessionStoreKey));
}

// The key's length is not checked here: one that does not decode to 32 bytes is refused by
// aes256Cbc() at the first load or write.
SecureStorageDesktop::SecureStorageDesktop(QString filePath, const QByteArray& keyBase64)
    : m_filePath(std::move(filePath)), m_key(QByteArray::fromBase64(keyBase64)) {}

QString SecureStorageDesktop::defaultFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QLatin1Char('/') +
           QLatin1String(fileName);
}

// Creates the parent folder, which opening the file for writing needs; an existing folder counts
// as success.
bool SecureStorageDesktop::locateFile(QString* error) {
    const QString dir = QFileInfo(m_filePath).absolutePath();
    if (!QDir().mkpath(dir)) {
        *error = QStringLiteral("cannot create folder ") + dir;
        qWarning().noquote() << "[SecureStorageDesktop][ERROR] getFile() failed: " + *error;
        return false;
    }
    return true;
}

void SecureStorageDesktop::ensureLoaded() {
    if (m_loaded)
        return;
    // Set before any file access, so a missing or unreadable file is not tried again on every
    // call; the list then starts empty.
    m_loaded = true;
    m_entries.clear();

    QString error;
    if (!locateFile(&error)) {
        qWarning().noquote() << "[SecureStorageDesktop][WARN] _ensureLoaded() failed: " + error;
        return;
    }
    QFile file(m_filePath);
    // No file yet is an ordinary start, so nothing is logged.
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "[SecureStorageDesktop][WARN] _ensureLoaded() failed: " + file.errorString();
        return;
    }
    const QByteArray bytes = file.readAll();
    // A shorter file cannot even hold the IV. One of exactly 16 bytes passes, but then fails in
    // decryption for want of a padded block.
    if (bytes.size() < ivLength) {
        qWarning().noquote() << "[SecureStorageDesktop] File too small, ignoring";
        return;
    }
    QByteArray plain;
    if (!aes256Cbc(false, m_key, bytes.left(ivLength), bytes.mid(ivLength), &plain, &error)) {
        qWarning().noquote() << "[SecureStorageDesktop][WARN] _ensureLoaded() failed: " + error;
        return;
    }
    QJsonParseError parseError;
    // The trip through QString replaces invalid UTF-8 with the replacement character, so the
    // parser does not reject the document because of it.
    const QJsonDocument doc = QJsonDocument::fromJson(QString::fromUtf8(plain).toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        qWarning().noquote() << "[SecureStorageDesktop][WARN] _ensureLoaded() failed: " +
                                    parseError.errorString();
        return;
    }
    if (!doc.isObject())
        return;
    const QJsonObject object = doc.object();
    // QJsonObject orders members by key; nothing depends on the file's order.
    for (auto it = object.begin(); it != object.end(); ++it)
        m_entries.append({it.key(), jsonValueText(it.value())});
}

// Leaves m_entries as it is, whatever the outcome, and fills *error on failure; remove() relies on
// both.
bool SecureStorageDesktop::writeFile(QString* error) {
    if (!locateFile(error))
        return false;
    QJsonObject object;
    for (const auto& [k, v] : m_entries)
        object.insert(k, v);
    const QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Compact);

    // Four 32-bit numbers from the system's generator make the 16 bytes. CBC needs an
    // unpredictable IV for each encryption, or equal beginnings would give equal cipher text.
    quint32 random[ivLength / 4];
    QRandomGenerator::system()->fillRange(random);
    const QByteArray iv(reinterpret_cast<const char*>(random), ivLength);
    QByteArray cipher;
    if (!aes256Cbc(true, m_key, iv, json, &cipher, error))
        return false;

    // Written beside the target and renamed over it: an interrupted write
    // leaves the previous file whole.
    // Unbuffered, so a failing write is seen here and not lost in a later
    // flush that commit() would not check.
    QSaveFile out(m_filePath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *error = out.errorString();
        return false;
    }
    // Set before the first byte goes out, so the content is not written under wider permissions.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A short write counts as a failure too; cancelling keeps the incomplete file from replacing
    // the target.
    if (out.write(iv) != iv.size() || out.write(cipher) != cipher.size()) {
        *error = out.errorString();
        out.cancelWriting();
        return false;
    }
    if (!out.commit()) {
        *error = out.errorString();
        return false;
    }
    return true;
}

// Serves write(), which has no result to return. After a failure the new value stays in memory and
// reaches the file with the next successful rewrite.
void SecureStorageDesktop::flush() {
    QString error;
    if (!writeFile(&error))
        qWarning().noquote() << "[SecureStorageDesktop][ERROR] _flush() failed: " + error;
}

// An empty optional means the key is absent; a stored empty text is still returned as a value.
std::optional<QString> SecureStorageDesktop::read(const QString& key) {
    ensureLoaded();
    for (const auto& [k, v] : m_entries) {
        if (k == key)
            return v;
    }
    return std::nullopt;
}

void SecureStorageDesktop::write(const QString& key, const QString& value) {
    // Loading must come first: the file is rewritten from the list alone, so entries not yet
    // loaded would be lost.
    ensureLoaded();
    bool found = false;
    for (auto& entry : m_entries) {
        if (entry.first == key) {
            entry.second = value;
            found = true;
        }
    }
    if (!found)
        m_entries.append({key, value});
    flush();
}

// Writes the file even when no key matched, so an ok status also means that the current list has
// reached the file.
Status SecureStorageDesktop::remove(const QStringList& keys) {
    ensureLoaded();
    // The copy shares its data with the list until removeIf() changes the latter, so it costs
    // little.
    const QList<QPair<QString, QString>> before = m_entries;
    m_entries.removeIf([&](const QPair<QString, QString>& e) { return keys.contains(e.first); });
    QString error;
    if (!writeFile(&error)) {
        // The file still holds them: so does the store, or a later write
        // would drop them after the caller was told they stayed.
        m_entries = before;
        qWarning().noquote() << "[SecureStorageDesktop][ERROR] remove() failed: " + error;
        return Status::fail(error);
    }
    return Status::ok({});
}

} // namespace orv
