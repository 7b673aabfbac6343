#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QtGlobal>

namespace orv {

class AppLocalizations;

// A field check: nothing when the text is acceptable, otherwise the message
// shown under the field. A null QString is a field without a value.
using KeyFieldValidator = std::function<std::optional<QString>(const QString& text)>;

// The language of the messages, asked each time a check runs, so that a
// field checked after a language change answers in the new one.
using KeyMessageLanguage = std::function<const AppLocalizations&()>;

// The checks of the key-management forms. Blank means null, empty or white
// space only; the optional checks accept blank text.
//
// The patterns follow ECMAScript rules although the engine is PCRE2: whole
// texts are anchored with \A and \z ($ would also match before a final
// newline), white space is the explicit ECMAScript set (PCRE2's \s misses
// the no-break space, the other space separators, the line and paragraph
// separators and U+FEFF), and \d, \w and \b stay ASCII.
//
// The injection check is input hygiene only: the server binds its query
// parameters and encodes what it renders, and nothing relies on this check
// for security.
class KeyFormValidators {
public:
    static KeyFieldValidator optionalSafeText(KeyMessageLanguage language);
    // label: already in the user's language.
    static KeyFieldValidator requiredSafeText(KeyMessageLanguage language, QString label);
    // Digits, up to kIntegerMaximum: every integer field goes to a signed
    // 32-bit wire field.
    static KeyFieldValidator optionalInteger(KeyMessageLanguage language);
    static constexpr qint32 kIntegerMaximum = 2147483647;
    // The serial number of a handed-out piece: counted from 1, so blank and
    // 0 are refused.
    static KeyFieldValidator serialNumber(KeyMessageLanguage language);
    static KeyFieldValidator optionalDecimal(KeyMessageLanguage language);
    static KeyFieldValidator optionalEmail(KeyMessageLanguage language);
    static KeyFieldValidator optionalPhone(KeyMessageLanguage language);
    static KeyFieldValidator optionalMultiline(KeyMessageLanguage language);

    // Markup, script, statement words and comment marks anywhere in the text
    // as entered (not trimmed); nothing for blank text.
    static std::optional<QString> noInjection(const AppLocalizations& l10n, const QString& text);

    // White space as ECMAScript counts it (also what trimming removes).
    static bool isWhiteSpace(QChar c);
    static bool isBlank(const QString& text);
    static QString trimmed(const QString& text);
};

} // namespace orv
