#pragma once

#include <optional>

#include <QString>

namespace orv {

class AppLocalizations;

// Why a name cannot serve as a document's file name, in the order checked.
enum class FileNameValidationError {
    empty,
    controlCharacters,
    forbiddenCharacters,
    invalidDots,
    tooLong,
};

// "FileNameValidationError.empty" ...
QString fileNameValidationErrorName(FileNameValidationError error);
// What the screens tell the user about the kind.
QString fileNameValidationErrorText(FileNameValidationError error, const AppLocalizations& l10n);

// Either the cleaned name or the reason it is unusable.
class FileNameValidationResult {
public:
    static FileNameValidationResult success(QString name) { return {std::move(name), std::nullopt}; }
    static FileNameValidationResult error(FileNameValidationError kind) { return {std::nullopt, kind}; }

    bool isValid() const { return m_name.has_value(); }
    const std::optional<QString>& name() const { return m_name; }
    const std::optional<FileNameValidationError>& error() const { return m_error; }

private:
    FileNameValidationResult(std::optional<QString> name, std::optional<FileNameValidationError> error)
        : m_name(std::move(name)), m_error(error) {}

    std::optional<QString> m_name;
    std::optional<FileNameValidationError> m_error;
};

// Whether a text can be a file name on the server and on Windows: trimmed,
// then checked for emptiness, control characters, the nine characters
// Windows forbids, a leading or trailing point and more than 255 UTF-16
// units; the first fault found decides.
class FileNameValidatorHelper {
public:
    static constexpr int maxLength = 255;

    static FileNameValidationResult validate(const QString& text);
};

} // namespace orv
