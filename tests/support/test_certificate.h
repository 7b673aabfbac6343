#pragma once

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>

namespace orv::test {

// A self-signed certificate for "localhost" and 127.0.0.1, made fresh when a
// test (or the devserver) starts, so no key is ever committed.
struct TestCertificate {
    QSslCertificate certificate;
    QSslKey privateKey;
    QByteArray certificatePem;

    static TestCertificate generate();

    // Server side: present this certificate.
    QSslConfiguration serverConfiguration() const;
    // Client side: trust exactly this certificate as a CA, with full
    // verification left on.
    QSslConfiguration clientConfiguration() const;
};

} // namespace orv::test
