#pragma once

#include <stdexcept>
#include <string>

#include <QString>

namespace orv {

// A caller broke a precondition (an interval of zero, say). This is a
// programming error, not a failure of outside input, so it is thrown rather
// than returned; it never crosses a callback.
class ArgumentError : public std::invalid_argument {
public:
    ArgumentError(const QString& name, const QString& message, const QString& value)
        : std::invalid_argument(
              QStringLiteral("Invalid argument (%1): %2: %3").arg(name, message, value).toStdString()),
          m_name(name), m_message(message) {}

    // The name of the offending parameter.
    const QString& name() const { return m_name; }
    // The rule it broke, without the value.
    const QString& message() const { return m_message; }

private:
    QString m_name;
    QString m_message;
};

} // namespace orv
