#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include "core/utils/result.h"

namespace orv {

// A non-negative integer of any size kept as its bytes, least significant
// first: byte i stands for its value times 256 to the power i, so bit n is
// bit n % 8 of byte n / 8. Permission masks grant by shared bits.
class PermissionMask {
public:
    // Longest mask accepted, in bytes, after decompression: far beyond any
    // real catalogue, small enough that a hostile token cannot make the
    // client inflate megabytes.
    static constexpr qsizetype maxBytes = 64 * 1024;

    PermissionMask() = default;
    // Trailing zero bytes are dropped: equal values compare equal.
    static PermissionMask fromBytes(QByteArray littleEndian);
    static PermissionMask fromBits(std::initializer_list<int> bits);

    // A catalogue mask: standard base64 of the bytes, not compressed.
    static Result<PermissionMask> fromBase64(const QString& text);
    // A token mask: standard base64 of a gzip stream of the bytes.
    static Result<PermissionMask> fromCompressedBase64(const QString& text);

    bool testBit(int bit) const;
    bool intersects(const PermissionMask& other) const;
    bool isZero() const { return m_bytes.isEmpty(); }
    const QByteArray& bytes() const { return m_bytes; }
    // The value when it fits into 64 bits.
    std::optional<quint64> toUInt64() const;

    friend bool operator==(const PermissionMask&, const PermissionMask&) = default;

private:
    QByteArray m_bytes;
};

// Inflates a gzip stream, refusing output beyond maxOutput bytes and
// anything after the end of the stream.
Result<QByteArray> gunzip(const QByteArray& compressed, qsizetype maxOutput);

} // namespace orv
