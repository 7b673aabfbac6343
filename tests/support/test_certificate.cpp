/*
 * Makes a self-signed P-256 certificate with OpenSSL, then hands it to Qt as TLS configurations.
 * The generator builds the certificate and key as OpenSSL objects, writes both as PEM into memory
 * and parses that text into Qt's types. The two configuration methods then use the result for the
 * server's identity and for the client's trust.
 */
#include "support/test_certificate.h"

#include <memory>
#include <stdexcept>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace orv::test {

namespace {

// The free function is part of the type, so the smart pointer holds no function pointer of its own
// and cannot be given the wrong one.
template <class T, void (*F)(T*)> struct Deleter {
    void operator()(T* p) const { F(p); }
};
using PKey = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using X509Ptr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using Bio = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

QByteArray bioBytes(BIO* bio) {
    char* data = nullptr;
    const long len = BIO_get_mem_data(bio, &data);
    // Copies the bytes, because data points into memory that the BIO still owns and frees.
    return QByteArray(data, int(len));
}

void addExtension(X509* cert, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext)
        throw std::runtime_error("certificate extension failed");
    // X509_add_ext stores a copy, so ext is still ours to free; -1 appends it at the end.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

} // namespace

TestCertificate TestCertificate::generate() {
    PKey key(EVP_EC_gen("P-256"));
    if (!key)
        throw std::runtime_error("key generation failed");

    X509Ptr cert(X509_new());
    // The version field counts from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()),
                     long(QDateTime::currentSecsSinceEpoch() & 0x7fffffff));
    // Starting an hour back tolerates a peer whose clock is slightly behind.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 60L * 60 * 24 * 30);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"),
                               -1, -1, 0);
    // Issuer equal to subject makes it self-signed. The name is copied, so its entries must be in
    // place by now.
    X509_set_issuer_name(cert.get(), name);
    addExtension(cert.get(), NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
    addExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE");
    if (!X509_sign(cert.get(), key.get(), EVP_sha256()))
        throw std::runtime_error("certificate signing failed");

    Bio certBio(BIO_new(BIO_s_mem()));
    PEM_write_bio_X509(certBio.get(), cert.get());
    Bio keyBio(BIO_new(BIO_s_mem()));
    PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);

    TestCertificate out;
    out.certificatePem = bioBytes(certBio.get());
    out.certificate = QSslCertificate(out.certificatePem, QSsl::Pem);
    out.privateKey = QSslKey(bioBytes(keyBio.get()), QSsl::Ec, QSsl::Pem);
    if (out.certificate.isNull() || out.privateKey.isNull())
        throw std::runtime_error("certificate conversion failed");
    return out;
}

QSslConfiguration TestCertificate::serverConfiguration() const {
    QSslConfiguration c = QSslConfiguration::defaultConfiguration();
    c.setLocalCertificate(certificate);
    c.setPrivateKey(privateKey);
    c.setPeerVerifyMode(QSslSocket::VerifyNone); // no client certificates
    return c;
}

QSslConfiguration TestCertificate::clientConfiguration() const {
    QSslConfiguration c = QSslConfiguration::defaultConfiguration();
    c.setCaCertificates({certificate});
    c.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return c;
}

} // namespace orv::test
