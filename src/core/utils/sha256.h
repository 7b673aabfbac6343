#pragma once

#include <QByteArrayView>
#include <QString>

struct evp_md_ctx_st;

namespace orv {

// SHA-256 of bytes handed over piece by piece. Through libcrypto, which
// uses the processor's SHA instructions: several times as fast as
// QCryptographicHash in Qt 6.4, which is what whole documents need to be
// hashed at the speed they are downloaded.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void addData(QByteArrayView bytes);
    // 64 lower-case hexadecimal characters; the hash takes no more data.
    QString hexResult();

private:
    evp_md_ctx_st* m_context;
};

} // namespace orv
