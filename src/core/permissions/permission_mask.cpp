/*
 * Turns base64 text, plain or gzipped, into little-endian mask bytes and tests them bit by bit.
 * The factories all finish in fromBytes, which removes trailing zero bytes; equality, isZero and
 * toUInt64 rely on that form. Both text factories refuse more than maxBytes, and gunzip applies
 * the limit while it inflates.
 */
#include "core/permissions/permission_mask.h"

#include <zlib.h>

namespace orv {

namespace {

// Strict decoding: a character outside the standard alphabet is an error instead of being skipped,
// which would shift the bits after it.
Result<QByteArray> decodeBase64(const QString& text) {
    QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return Result<QByteArray>::fail(QStringLiteral("Ungültiges Base64"));
    return Result<QByteArray>::ok(std::move(decoded.decoded));
}

} // namespace

PermissionMask PermissionMask::fromBytes(QByteArray littleEndian) {
    qsizetype length = littleEndian.size();
    // The bytes 05 00 00 shrink to 05, and a mask of zeros only becomes empty.
    while (length > 0 && littleEndian.at(length - 1) == '\0')
        --length;
    littleEndian.truncate(length);
    PermissionMask mask;
    mask.m_bytes = std::move(littleEndian);
    return mask;
}

PermissionMask PermissionMask::fromBits(std::initializer_list<int> bits) {
    QByteArray bytes;
    for (int bit : bits) {
        // Negative bits are skipped and repeated ones change nothing. Bit 10 goes to byte 1 as 1
        // << 2, giving the bytes 00 04.
        if (bit < 0)
            continue;
        const int index = bit / 8;
        if (bytes.size() <= index)
            bytes.resize(index + 1, '\0');
        bytes[index] = char(quint8(bytes[index]) | (1u << (bit % 8)));
    }
    return fromBytes(std::move(bytes));
}

Result<PermissionMask> PermissionMask::fromBase64(const QString& text) {
    Result<QByteArray> bytes = decodeBase64(text);
    if (!bytes)
        return Result<PermissionMask>::fail(bytes.failure());
    if (bytes.value().size() > maxBytes)
        return Result<PermissionMask>::fail(QStringLiteral("Maske zu lang"));
    return Result<PermissionMask>::ok(fromBytes(std::move(bytes).value()));
}

// An empty text is a failure here, because no bytes are not a gzip stream; fromBase64 turns the
// same text into the zero mask.
Result<PermissionMask> PermissionMask::fromCompressedBase64(const QString& text) {
    Result<QByteArray> compressed = decodeBase64(text);
    if (!compressed)
        return Result<PermissionMask>::fail(compressed.failure());
    Result<QByteArray> bytes = gunzip(compressed.value(), maxBytes);
    if (!bytes)
        return Result<PermissionMask>::fail(bytes.failure());
    return Result<PermissionMask>::ok(fromBytes(std::move(bytes).value()));
}

bool PermissionMask::testBit(int bit) const {
    // Bits past the stored bytes read as 0, in line with the dropped zeros.
    if (bit < 0 || bit / 8 >= m_bytes.size())
        return false;
    return (quint8(m_bytes[bit / 8]) >> (bit % 8)) & 1u;
}

bool PermissionMask::intersects(const PermissionMask& other) const {
    // Only the common length can share a bit; the longer mask's remaining bytes face implied
    // zeros.
    const qsizetype n = std::min(m_bytes.size(), other.m_bytes.size());
    const char* a = m_bytes.constData();
    const char* b = other.m_bytes.constData();
    for (qsizetype i = 0; i < n; ++i) {
        if (a[i] & b[i])
            return true;
    }
    return false;
}

std::optional<quint64> PermissionMask::toUInt64() const {
    // The last byte is never zero, so more than 8 bytes really means a value beyond 64 bits.
    if (m_bytes.size() > 8)
        return std::nullopt;
    quint64 value = 0;
    // The cast to quint8 keeps a byte of 0x80 or more from extending its sign into the higher
    // bytes. The bytes 01 02 give 1 + 2 * 256 = 513.
    for (qsizetype i = 0; i < m_bytes.size(); ++i)
        value |= quint64(quint8(m_bytes[i])) << (8 * i);
    return value;
}

Result<QByteArray> gunzip(const QByteArray& compressed, qsizetype maxOutput) {
    using R = Result<QByteArray>;
    z_stream stream{};
    // 16 + window bits: a gzip stream with its header and checksum, nothing else.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return R::fail(QStringLiteral("gzip: Initialisierung fehlgeschlagen"));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
    stream.avail_in = uInt(compressed.size());

    QByteArray out;
    char chunk[4096];
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) {
            inflateEnd(&stream);
            return R::fail(QStringLiteral("gzip: ungültige Daten (%1)").arg(status));
        }
        const qsizetype produced = qsizetype(sizeof chunk - stream.avail_out);
        // Tested before appending, so out never grows past maxOutput, and at most one chunk is
        // inflated in excess. Each way out of the loop must call inflateEnd, or zlib's state
        // leaks.
        if (out.size() + produced > maxOutput) {
            inflateEnd(&stream);
            return R::fail(QStringLiteral("gzip: Inhalt zu groß"));
        }
        out.append(chunk, produced);
        // Input used up, nothing produced and no end reached: the stream was cut off.
        if (status == Z_OK && produced == 0 && stream.avail_in == 0) {
            inflateEnd(&stream);
            return R::fail(QStringLiteral("gzip: unvollständige Daten"));
        }
    }
    // Input left after the end marker, even a second gzip member, makes the whole text invalid.
    const bool trailing = stream.avail_in != 0;
    inflateEnd(&stream);
    if (trailing)
        return R::fail(QStringLiteral("gzip: Daten nach dem Ende"));
    return R::ok(std::move(out));
}

} // namespace orv
