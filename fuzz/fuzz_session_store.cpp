// The encrypted session store opened from a file of any content. The first
// byte chooses between the file's bytes as they are (to reach the
// decryption's checks) and a JSON text this target encrypts with the test
// key (to reach the reader behind the decryption).

#include <memory>

#include <QFile>
#include <QTemporaryDir>

#include <openssl/evp.h>

#include "core/system/secure_storage_desktop.h"
#include "fuzz_support.h"

using namespace orv;

namespace {

const QByteArray kKey =
    QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
const QByteArray kIv = QByteArray::fromHex("0f0e0d0c0b0a09080706050403020100");

QByteArray encrypted(const QByteArray& plain) {
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        &EVP_CIPHER_CTX_free);
    QByteArray out(plain.size() + 16, Qt::Uninitialized);
    int written = 0;
    int final = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr,
                       reinterpret_cast<const unsigned char*>(kKey.constData()),
                       reinterpret_cast<const unsigned char*>(kIv.constData()));
    EVP_EncryptUpdate(ctx.get(), o, &written, reinterpret_cast<const unsigned char*>(plain.constData()),
                      int(plain.size()));
    EVP_EncryptFinal_ex(ctx.get(), o + written, &final);
    out.truncate(written + final);
    return kIv + out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    if (size == 0)
        return 0;
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("session.secure.json.aes"));
    const QByteArray rest = fuzz::bytes(data + 1, size - 1);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            fuzz::violated("the temporary store cannot be written");
        file.write(data[0] % 2 ? encrypted(rest) : rest);
    }

    SecureStorageDesktop store(path, kKey.toBase64());
    store.read(QStringLiteral("accessToken"));
    // Whatever the file held, the store stays usable: a value written is
    // read back, also by the next opening.
    store.write(QStringLiteral("fuzz"), QStringLiteral("wert"));
    if (store.read(QStringLiteral("fuzz")) != QStringLiteral("wert"))
        fuzz::violated("a written value was not read back");
    SecureStorageDesktop reopened(path, kKey.toBase64());
    if (reopened.read(QStringLiteral("fuzz")) != QStringLiteral("wert"))
        fuzz::violated("a written value did not survive reopening");
    return 0;
}
