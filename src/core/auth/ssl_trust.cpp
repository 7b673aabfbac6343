/*
 * Prepares the TLS settings for client connections and checks certificate chains against a given
 * set of anchors. clientConfiguration extends Qt's default configuration with what
 * extraCaCertificates reads from the configured file. anchoredIn stands apart: it has OpenSSL
 * verify the chain against a store filled from the anchors alone, so the system's roots play no
 * part.
 */
#include "core/auth/ssl_trust.h"

#include <memory>

#include <QHostAddress>

#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include "core/logging/app_logger.h"

namespace orv {

namespace {

struct X509Free {
    void operator()(X509* x) const { X509_free(x); }
};
struct StoreFree {
    void operator()(X509_STORE* s) const { X509_STORE_free(s); }
};
struct ContextFree {
    void operator()(X509_STORE_CTX* c) const { X509_STORE_CTX_free(c); }
};
// Frees the certificates in the stack as well as the stack itself.
struct StackFree {
    void operator()(STACK_OF(X509) * s) const { sk_X509_pop_free(s, X509_free); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;

// Passes the certificate from Qt to OpenSSL as DER; null when OpenSSL cannot parse the bytes.
X509Ptr toX509(const QSslCertificate& certificate) {
    const QByteArray der = certificate.toDer();
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.constData());
    return X509Ptr(d2i_X509(nullptr, &bytes, der.size()));
}

} // namespace

QList<QSslCertificate> SslTrust::extraCaCertificates(const AppConfig& config, AppEnvironment track) {
    if (track != AppEnvironment::dev || config.extraCaFile.isEmpty())
        return {};
    // FixedString takes the path literally, so a * or ? in it is not a wildcard.
    const QList<QSslCertificate> extra =
        QSslCertificate::fromPath(config.extraCaFile, QSsl::Pem, QSslCertificate::PatternSyntax::FixedString);
    // An unreadable file is only logged: the empty list leaves the default CAs in force.
    if (extra.isEmpty())
        AppLogger::warning(QStringLiteral("Zusätzliches CA-Zertifikat nicht lesbar"),
                           {.source = QStringLiteral("SslTrust"), .data = {{"file", config.extraCaFile}}});
    return extra;
}

QSslConfiguration SslTrust::clientConfiguration(const AppConfig& config, AppEnvironment track) {
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (const QList<QSslCertificate> extra = extraCaCertificates(config, track); !extra.isEmpty())
        ssl.addCaCertificates(extra);
    return ssl;
}

bool SslTrust::anchoredIn(const QList<QSslCertificate>& chain, const QString& host,
                          const QList<QSslCertificate>& anchors) {
    if (chain.isEmpty() || anchors.isEmpty() || host.isEmpty())
        return false;
    const std::unique_ptr<X509_STORE, StoreFree> store(X509_STORE_new());
    for (const QSslCertificate& anchor : anchors) {
        // The store takes its own reference, so x may free its one at the end of each round.
        const X509Ptr x = toX509(anchor);
        if (!x || X509_STORE_add_cert(store.get(), x.get()) != 1)
            return false;
    }
    const X509Ptr leaf = toX509(chain.first());
    const std::unique_ptr<STACK_OF(X509), StackFree> intermediates(sk_X509_new_null());
    if (!leaf || !intermediates)
        return false;
    // Starts at 1 because the first certificate is the leaf; the others only help to build the
    // path to an anchor.
    for (qsizetype i = 1; i < chain.size(); ++i) {
        X509Ptr x = toX509(chain.at(i));
        if (!x || sk_X509_push(intermediates.get(), x.get()) == 0)
            return false;
        // The stack owns the certificate only after a successful push. Releasing earlier would
        // leak it when the push fails; not releasing would free it twice.
        x.release();
    }
    const std::unique_ptr<X509_STORE_CTX, ContextFree> context(X509_STORE_CTX_new());
    if (!context || X509_STORE_CTX_init(context.get(), store.get(), leaf.get(), intermediates.get()) != 1)
        return false;
    X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(context.get());
    // The leaf must be usable for a TLS server; a certificate limited to other uses fails.
    X509_VERIFY_PARAM_set_purpose(param, X509_PURPOSE_SSL_SERVER);
    const QByteArray name = host.toUtf8();
    // Host names and IP addresses are matched against different certificate entries, so an address
    // needs its own call. The length 0 lets OpenSSL measure the terminated string.
    const bool named = QHostAddress(host).isNull()
                           ? X509_VERIFY_PARAM_set1_host(param, name.constData(), 0) == 1
                           : X509_VERIFY_PARAM_set1_ip_asc(param, name.constData()) == 1;
    return named && X509_verify_cert(context.get()) == 1;
}

} // namespace orv
