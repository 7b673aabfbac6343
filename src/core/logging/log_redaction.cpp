/*
 * Turns raw log texts, response bodies and context values into masked text of limited length.
 * Bodies, and context values whose key is not secret, go through bounded(), which runs redact()
 * before it cuts. The patterns are built once, on first use, and shared by later calls.
 */
#include "core/logging/log_redaction.h"

#include <QRegularExpression>

namespace orv {

namespace {

// Key words whose values are secrets, matched case-insensitively inside a
// key ("accessToken", "newPassword", "Authorization").
const char* const kSecretWords[] = {"password",   "passwort",      "passwd",     "pwd",        "token",
                                    "secret",     "authorization", "cookie",     "apikey",     "api_key",
                                    "privatekey", "private_key",   "sessionkey", "session_key"};

const QRegularExpression& bearerPattern() {
    static const QRegularExpression re(QStringLiteral("\\b(Bearer|Basic)\\s+[A-Za-z0-9._~+/=-]+"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression& jwtPattern() {
    // header.payload[.signature], each base64url; the header always starts with {" encoded.
    static const QRegularExpression re(
        QStringLiteral("eyJ[A-Za-z0-9_-]+\\.[A-Za-z0-9_-]+(?:\\.[A-Za-z0-9_-]*)?"));
    return re;
}

// Group 1, the key with its separator, is kept and the value after it replaced. The Bearer/Basic
// alternative must come first: otherwise "Authorization: Bearer abc" would lose only the word
// Bearer and keep abc.
const QRegularExpression& fieldPattern() {
    // "password": "x", password=x, 'token': 'x', refresh_token : x
    static const QRegularExpression re(
        QStringLiteral("([\"']?[A-Za-z0-9_.-]*(?:password|passwort|passwd|pwd|token|secret|authorization|"
                       "apikey|api_key|privatekey|private_key|sessionkey|session_key)[A-Za-z0-9_.-]*[\"']?"
                       "\\s*[:=]\\s*)((?:Bearer|Basic)\\s+[^\\s,;&}\"']+|\"[^\"]*\"|'[^']*'|[^\\s,;&}\"']+)"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

} // namespace

QString LogRedaction::redact(const QString& text) {
    if (text.isEmpty())
        return text;
    QString out = text;
    out.replace(fieldPattern(), QStringLiteral("\\1") + QLatin1String(mask));
    // For credentials without a field name: "sent Bearer abc" becomes "sent Bearer ***".
    out.replace(bearerPattern(), QStringLiteral("\\1 ") + QLatin1String(mask));
    out.replace(jwtPattern(), QLatin1String(mask));
    return out;
}

bool LogRedaction::isSecretKey(const QString& key) {
    const QString k = key.toLower();
    for (const char* word : kSecretWords) {
        if (k.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

QString LogRedaction::bounded(const QString& text, int maxLength) {
    // Redact before cutting: a web token cut before its first dot would no longer match the
    // pattern.
    QString out = redact(text);
    if (out.size() <= maxLength)
        return out;
    const qsizetype cut = out.size() - maxLength;
    out.truncate(maxLength);
    // The note comes on top of maxLength: 8005 characters with a limit of 8000 give 8000 and a
    // note of 5.
    return out + QStringLiteral(" \u2026 [%1 Zeichen gek\u00fcrzt]").arg(cut);
}

QString LogRedaction::responseBody(const QByteArray& body) {
    // Cut before decoding as well: a huge body is never copied whole.
    const QByteArray head = body.left(maxBodyLength * 4);
    QString text = QString::fromUtf8(head);
    const qsizetype cutBytes = body.size() - head.size();
    text = bounded(text, maxBodyLength);
    // Only one note is added. 5000 ASCII bytes without secrets leave a head of 4000, which
    // bounded() cuts to 1000 plus its own note, so this is skipped; if masking shrinks the head to
    // 900 characters, the note here reports 1000 bytes.
    if (cutBytes > 0 && text.size() <= maxBodyLength)
        text += QStringLiteral(" \u2026 [%1 Bytes gek\u00fcrzt]").arg(cutBytes);
    return text;
}

LogData LogRedaction::data(const LogData& data) {
    LogData out;
    out.reserve(data.size());
    for (const auto& [key, value] : data) {
        // Tested before the key, so an absent password stays absent instead of showing a mask.
        if (isAbsentLogValue(value))
            out.append({key, value});
        else if (isSecretKey(key))
            out.append({key, QString::fromLatin1(mask)});
        else
            out.append({key, bounded(logValueText(value), maxValueLength)});
    }
    return out;
}

} // namespace orv
