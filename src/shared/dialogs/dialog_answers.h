#pragma once

#include <optional>

#include <QString>

namespace orv {

// Fixed texts the shared dialogs bring themselves; the same in every language.
struct DialogTexts {
    static QString close() { return QStringLiteral("Schliessen"); }
    static QString cancel() { return QStringLiteral("Abbrechen"); }
    static QString ok() { return QStringLiteral("OK"); }
};

// The answer of the text prompt: the text trimmed of surrounding blanks, or
// none when nothing but blanks is left.
inline std::optional<QString> customInputAnswer(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace orv
