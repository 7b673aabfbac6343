#pragma once

#include <utility>

#include <QMap>
#include <QString>

#include "core/utils/result.h"

namespace orv {

// What kind of error a repository reports, numbered as the server numbers
// its error codes.
enum class RepoErrorCode : int {
    none = 0, // sent with an answer that counts as a success all the same
    unauthenticated = 10,
    forbidden = 11,
    validationFailed = 20,
    notFound = 30,
    conflict = 31,
    rateLimited = 40,
    internal = 41, // also every failure on the client's side
    unavailable = 42,
};

// The error of a repository operation as its caller sees it: the server's
// error, or a failure on the client's side (the call, the answer) as an
// internal error carrying the operation's sentence.
class RepoError {
public:
    RepoError(RepoErrorCode code, QString message, QMap<QString, QString> details = {},
              FailureCause cause = FailureCause::none)
        : m_code(code), m_message(std::move(message)), m_details(std::move(details)), m_cause(cause) {}

    RepoErrorCode code() const { return m_code; }
    const QString& message() const { return m_message; }
    // The server's extra fields, as it sent them.
    const QMap<QString, QString>& details() const { return m_details; }
    // Why the call brought no answer of the server; none for the server's
    // own error.
    FailureCause cause() const { return m_cause; }
    // The error as a failure value: its message and its cause.
    Failure toFailure() const { return Failure{m_message, 0, m_cause}; }

    // The error as the logs have always shown it: the field listing of the
    // server's error message.
    QString debugText() const;

    friend bool operator==(const RepoError&, const RepoError&) = default;

private:
    RepoErrorCode m_code;
    QString m_message;
    QMap<QString, QString> m_details;
    FailureCause m_cause = FailureCause::none;
};

} // namespace orv
