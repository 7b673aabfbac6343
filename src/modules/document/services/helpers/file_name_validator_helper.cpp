/*
 * Checks a typed file name and words the reason when it is refused.
 * FileNameValidatorHelper::validate trims the text and runs the checks in a fixed order, returning
 * either the trimmed name or one error kind. The two functions above it turn that kind into a
 * fixed identifier or into a sentence in the user's language. The patterns are compiled once, on
 * first use, and shared by later calls.
 */
#include "modules/document/services/helpers/file_name_validator_helper.h"

#include <QRegularExpression>

#include "core/l10n/app_localizations.h"

namespace orv {

namespace {

const QRegularExpression& controlChars() {
    // Covers U+0000 to U+001F; U+007F and above pass this test.
    static const QRegularExpression pattern(QStringLiteral("[\\x{0}-\\x{1f}]"));
    return pattern;
}

const QRegularExpression& invalidChars() {
    // The C++ literal and the pattern each need their own escape, so four backslashes stand for
    // the one that is forbidden.
    static const QRegularExpression pattern(QStringLiteral("[\\\\/:*?\"<>|]"));
    return pattern;
}

const QRegularExpression& invalidDotPattern() {
    // Either end is enough: ".profile" and "report." match, "a.b" does not.
    static const QRegularExpression pattern(QStringLiteral("^\\.+|\\.+$"));
    return pattern;
}

} // namespace

QString fileNameValidationErrorName(FileNameValidationError error) {
    switch (error) {
    case FileNameValidationError::empty:
        return QStringLiteral("FileNameValidationError.empty");
    case FileNameValidationError::controlCharacters:
        return QStringLiteral("FileNameValidationError.controlCharacters");
    case FileNameValidationError::forbiddenCharacters:
        return QStringLiteral("FileNameValidationError.forbiddenCharacters");
    case FileNameValidationError::invalidDots:
        return QStringLiteral("FileNameValidationError.invalidDots");
    case FileNameValidationError::tooLong:
        return QStringLiteral("FileNameValidationError.tooLong");
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new kind lacks its case.
    return {};
}

QString fileNameValidationErrorText(FileNameValidationError error, const AppLocalizations& l10n) {
    switch (error) {
    case FileNameValidationError::empty:
        return l10n.pick(u"Der Dateiname darf nicht leer sein.", u"The file name must not be empty.",
                         u"Le nom du fichier ne doit pas être vide.",
                         u"Il nome del file non può essere vuoto.");
    case FileNameValidationError::controlCharacters:
        return l10n.pick(u"Der Dateiname enthält ungültige Steuerzeichen.",
                         u"The file name contains invalid control characters.",
                         u"Le nom du fichier contient des caractères de contrôle non valides.",
                         u"Il nome del file contiene caratteri di controllo non validi.");
    case FileNameValidationError::forbiddenCharacters:
        // The character list is joined on after the translation, so it is the same in each
        // language. Keep it in step with invalidChars().
        return l10n.pick(u"Der Dateiname enthält verbotene Zeichen: ",
                         u"The file name contains forbidden characters: ",
                         u"Le nom du fichier contient des caractères interdits : ",
                         u"Il nome del file contiene caratteri vietati: ") +
               QStringLiteral("\\ / : * ? \" < > |");
    case FileNameValidationError::invalidDots:
        return l10n.pick(u"Dateinamen dürfen nicht mit einem Punkt beginnen oder enden.",
                         u"File names must not begin or end with a period.",
                         u"Le nom du fichier ne doit pas commencer ni se terminer par un point.",
                         u"Il nome del file non può iniziare o terminare con un punto.");
    case FileNameValidationError::tooLong:
        return l10n.pick(u"Der Dateiname ist zu lang (maximal 255 Zeichen).",
                         u"The file name is too long (maximum 255 characters).",
                         u"Le nom du fichier est trop long (255 caractères maximum).",
                         u"Il nome del file è troppo lungo (massimo 255 caratteri).");
    }
    return {};
}

FileNameValidationResult FileNameValidatorHelper::validate(const QString& text) {
    // Trimming comes first, so a tab or line break at either end is dropped, while one inside the
    // name is refused as a control character. Callers must use the name in the result, not the
    // text they passed in.
    const QString name = text.trimmed();
    if (name.isEmpty())
        return FileNameValidationResult::error(FileNameValidationError::empty);
    if (name.contains(controlChars()))
        return FileNameValidationResult::error(FileNameValidationError::controlCharacters);
    if (name.contains(invalidChars()))
        return FileNameValidationResult::error(FileNameValidationError::forbiddenCharacters);
    if (name.contains(invalidDotPattern()))
        return FileNameValidationResult::error(FileNameValidationError::invalidDots);
    // size() counts UTF-16 units, so an emoji outside the basic plane counts as two. Exactly 255
    // units still pass.
    if (name.size() > maxLength)
        return FileNameValidationResult::error(FileNameValidationError::tooLong);
    return FileNameValidationResult::success(name);
}

} // namespace orv
