#include "core/utils/sha256.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QThread>

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace orv {

Sha256::Sha256() : m_context(EVP_MD_CTX_new()) {
    if (!m_context || EVP_DigestInit_ex(m_context, EVP_sha256(), nullptr) != 1)
        qFatal("SHA-256 is not available");
}

Sha256::~Sha256() {
    EVP_MD_CTX_free(m_context);
    // libcrypto keeps state for each thread that used it and frees it as
    // the thread ends, unless its own clean-up at exit came first; a worker
    // of the thread pool may end after that, and its state would be lost.
    // Workers give it back after each hash.
    const QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread())
        OPENSSL_thread_stop();
}

void Sha256::addData(QByteArrayView bytes) {
    EVP_DigestUpdate(m_context, bytes.data(), size_t(bytes.size()));
}

QString Sha256::hexResult() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_context, digest, &length);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex());
}

} // namespace orv
