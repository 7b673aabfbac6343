#pragma once

#include <QByteArray>
#include <QString>

#include "core/logging/log_types.h"

namespace orv {

// Log texts never carry token material or passwords, and never grow
// without bound: every entry passes through here before it is shown, kept
// or uploaded.
class LogRedaction {
public:
    // Longest message, error or stack trace kept; longest context value.
    static constexpr int maxTextLength = 8000;
    static constexpr int maxValueLength = 2000;
    // Longest part of a server response body that goes into a log.
    static constexpr int maxBodyLength = 1000;

    static constexpr const char* mask = "***";

    // Masks bearer tokens, JSON web tokens and the values of secret-named
    // fields ("password": "...", token=...) in a free text.
    static QString redact(const QString& text);

    // Whether a context key names a secret (password, token, secret,
    // authorization, ...): its value is replaced by the mask.
    static bool isSecretKey(const QString& key);

    // The text redacted and cut to at most maxLength characters, noting how
    // much was cut.
    static QString bounded(const QString& text, int maxLength = maxTextLength);

    // A response body for a log entry: decoded as UTF-8, redacted, and cut
    // to maxBodyLength characters. Repositories log bodies only this way.
    static QString responseBody(const QByteArray& body);

    // The data with secret values masked and every value redacted and cut;
    // absent values stay absent.
    static LogData data(const LogData& data);
};

} // namespace orv
