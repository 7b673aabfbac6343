/*
 * Builds the checks behind form fields: each factory returns a function that takes the typed text
 * and gives back a message, or none when the text is acceptable. The factories combine a few
 * private checks as the field needs them: blank handling, a search for suspicious input, and an
 * anchored pattern on the trimmed text. Messages are worded at check time, through a language
 * callback the returned function keeps. White space is defined once for the patterns and once in
 * isWhiteSpace(), and the two sets have to stay alike.
 */
#include "modules/key_management/services/form_kit/key_form_validators.h"

#include <algorithm>

#include <QRegularExpression>

#include "core/l10n/app_localizations.h"

namespace orv {

namespace {

// ECMAScript's white space and line terminators, for use inside a class.
#define ORV_JS_SPACE                                                                                         \
    "\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}"   \
    "\\x{FEFF}"

// Searched for anywhere in the text, in any letter case. The keywords count as whole words:
// "update" matches, "updated" does not. Two hyphens match when white space follows, so "A--B"
// passes this pattern.
const QRegularExpression& injectionPattern() {
    static const QRegularExpression re(
        QStringLiteral("[<>;'\"\\\\]"
                       "|(\\b(SELECT|INSERT|UPDATE|DELETE|DROP|ALTER|EXEC|UNION|CREATE|TRUNCATE)\\b)"
                       "|(<[" ORV_JS_SPACE "]*script)"
                       "|(javascript[" ORV_JS_SPACE "]*:)"
                       "|(\\$\\{)"
                       "|(--[" ORV_JS_SPACE "])"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// Letters from U+00C0 to U+00FF hold the German umlauts and sharp s.
const QRegularExpression& safeTextPattern() {
    static const QRegularExpression re(
        QStringLiteral("\\A[a-zA-Z\\x{C0}-\\x{FF}\\d" ORV_JS_SPACE ".,\\-/()+@#&]+\\z"));
    return re;
}

const QRegularExpression& intPattern() {
    // \A and \z tie the pattern to the whole text, where $ would also match before a final line
    // break. \d means ASCII digits here, since Unicode properties are not switched on.
    static const QRegularExpression re(QStringLiteral("\\A\\d+\\z"));
    return re;
}

const QRegularExpression& decimalPattern() {
    // Either separator, with digits on both sides: "12", "12.50" and "12,50" match, "12." and ",5"
    // do not.
    static const QRegularExpression re(QStringLiteral("\\A\\d+([.,]\\d+)?\\z"));
    return re;
}

const QRegularExpression& emailPattern() {
    static const QRegularExpression re(QStringLiteral("\\A[\\w.\\-+]+@[\\w.\\-]+\\.\\w{2,}\\z"));
    return re;
}

const QRegularExpression& phonePattern() {
    static const QRegularExpression re(QStringLiteral("\\A\\+?[\\d" ORV_JS_SPACE "\\-/().]+\\z"));
    return re;
}

#undef ORV_JS_SPACE

QString injectionMessage(const AppLocalizations& l) {
    return l.pick(u"Ungültige Sonderzeichen erkannt", u"Invalid special characters detected",
                  u"Caractères spéciaux non valides détectés", u"Rilevati caratteri speciali non validi");
}

QString safeTextMessage(const AppLocalizations& l) {
    return l.pick(u"Ungültige Zeichen im Text", u"Invalid characters in text",
                  u"Caractères non valides dans le texte", u"Caratteri non validi nel testo");
}

QString requiredMessage(const AppLocalizations& l, const QString& label) {
    return label + l.pick(u" ist erforderlich", u" is required", u" est requis", u" è obbligatorio");
}

QString integerMessage(const AppLocalizations& l) {
    return l.pick(u"Bitte nur Zahlen eingeben", u"Please enter numbers only",
                  u"Veuillez saisir uniquement des chiffres", u"Inserisci solo numeri");
}

QString tooLargeMessage(const AppLocalizations& l) {
    return l
        .pick(u"Die Zahl ist zu gross (höchstens %1)", u"The number is too large (at most %1)",
              u"Le nombre est trop grand (au maximum %1)", u"Il numero è troppo grande (al massimo %1)")
        .arg(KeyFormValidators::kIntegerMaximum);
}

QString decimalMessage(const AppLocalizations& l) {
    return l.pick(u"Bitte einen gültigen Betrag eingeben", u"Please enter a valid amount",
                  u"Veuillez saisir un montant valide", u"Inserisci un importo valido");
}

QString emailMessage(const AppLocalizations& l) {
    return l.pick(u"Bitte eine gültige E-Mail eingeben", u"Please enter a valid email address",
                  u"Veuillez saisir une adresse e-mail valide", u"Inserisci un indirizzo e-mail valido");
}

QString phoneMessage(const AppLocalizations& l) {
    return l.pick(u"Nur Ziffern, +, -, / und Leerzeichen erlaubt",
                  u"Only digits, +, -, / and spaces are allowed",
                  u"Seuls les chiffres, +, -, / et espaces sont autorisés",
                  u"Sono ammessi solo cifre, +, -, / e spazi");
}

bool matchesWhole(const QRegularExpression& re, const QString& text) {
    // hasMatch() is true for a match anywhere, so the whole-text promise rests on the \A and \z of
    // the pattern passed in.
    return re.match(text).hasMatch();
}

std::optional<QString> validateSafeText(const AppLocalizations& l, const QString& text) {
    // Sees the untrimmed text, so two hyphens followed by a blank at the very end are still found;
    // after trimming they would pass. Running first, it also decides the message for input that
    // breaks both rules, such as "<b>".
    if (auto injection = KeyFormValidators::noInjection(l, text))
        return injection;
    if (!matchesWhole(safeTextPattern(), KeyFormValidators::trimmed(text)))
        return safeTextMessage(l);
    return std::nullopt;
}

using Check = std::optional<QString> (*)(const AppLocalizations&, const QString&);

// A validator that accepts blank text and otherwise runs check.
KeyFieldValidator optional(KeyMessageLanguage language, Check check) {
    // language is called when a text is checked, not when the validator is built, so a message can
    // follow a later change of language.
    return [language = std::move(language), check](const QString& text) -> std::optional<QString> {
        if (KeyFormValidators::isBlank(text))
            return std::nullopt;
        return check(language(), text);
    };
}

// The trimmed text must match re, else message.
template <const QRegularExpression& (*Pattern)(), QString (*Message)(const AppLocalizations&)>
std::optional<QString> trimmedMatch(const AppLocalizations& l, const QString& text) {
    // Pattern and Message are template arguments so that an instance is a plain function that fits
    // Check. Blank text fails here, as the patterns need at least one character; the optional
    // validators let it through before they get this far.
    if (matchesWhole(Pattern(), KeyFormValidators::trimmed(text)))
        return std::nullopt;
    return Message(l);
}

// noInjection first, then the trimmed text must match.
template <const QRegularExpression& (*Pattern)(), QString (*Message)(const AppLocalizations&)>
std::optional<QString> cleanTrimmedMatch(const AppLocalizations& l, const QString& text) {
    if (auto injection = KeyFormValidators::noInjection(l, text))
        return injection;
    return trimmedMatch<Pattern, Message>(l, text);
}

// Digits only, and no more than the wire's 32-bit field holds: a larger
// value would be cut to another number (4294967295 to -1) on the way.
std::optional<QString> integerInRange(const AppLocalizations& l, const QString& text) {
    if (std::optional<QString> message = trimmedMatch<intPattern, integerMessage>(l, text))
        return message;
    bool ok = false;
    // After the digit check the conversion can fail through overflow alone, as with 30 nines, and
    // such a number counts as too large.
    const qulonglong value = KeyFormValidators::trimmed(text).toULongLong(&ok);
    if (!ok || value > qulonglong(KeyFormValidators::kIntegerMaximum))
        return tooLargeMessage(l);
    return std::nullopt;
}

QString serialNumberMessage(const AppLocalizations& l) {
    return l.pick(u"Bitte eine Laufnummer ab 1 eingeben", u"Please enter a serial number of 1 or more",
                  u"Veuillez saisir un numéro de série à partir de 1",
                  u"Inserisci un numero progressivo a partire da 1");
}

} // namespace

bool KeyFormValidators::isWhiteSpace(QChar c) {
    // QChar::isSpace() would differ for U+0085 and U+FEFF. A character that ORV_JS_SPACE has and
    // this list lacks would be accepted inside a text and yet not be trimmed.
    const char16_t u = c.unicode();
    return (u >= 0x09 && u <= 0x0D) || u == 0x20 || u == 0xA0 || u == 0x1680 ||
           (u >= 0x2000 && u <= 0x200A) || u == 0x2028 || u == 0x2029 || u == 0x202F || u == 0x205F ||
           u == 0x3000 || u == 0xFEFF;
}

bool KeyFormValidators::isBlank(const QString& text) {
    return std::all_of(text.cbegin(), text.cend(), isWhiteSpace);
}

QString KeyFormValidators::trimmed(const QString& text) {
    // end is exclusive: two blanks, "12" and one blank finish with begin 2 and end 4. In blank
    // text begin reaches the end, and the result is empty.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isWhiteSpace(text[begin]))
        ++begin;
    while (end > begin && isWhiteSpace(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

std::optional<QString> KeyFormValidators::noInjection(const AppLocalizations& l10n, const QString& text) {
    if (isBlank(text) || !injectionPattern().match(text).hasMatch())
        return std::nullopt;
    return injectionMessage(l10n);
}

KeyFieldValidator KeyFormValidators::optionalSafeText(KeyMessageLanguage language) {
    return optional(std::move(language), validateSafeText);
}

KeyFieldValidator KeyFormValidators::requiredSafeText(KeyMessageLanguage language, QString label) {
    return [language = std::move(language), label = std::move(label)](const QString& text) {
        const AppLocalizations& l = language();
        // White space alone counts as missing. The type is spelled out because both returns of the
        // lambda must have the same one.
        if (isBlank(text))
            return std::optional<QString>(requiredMessage(l, label));
        return validateSafeText(l, text);
    };
}

KeyFieldValidator KeyFormValidators::optionalInteger(KeyMessageLanguage language) {
    return optional(std::move(language), integerInRange);
}

KeyFieldValidator KeyFormValidators::serialNumber(KeyMessageLanguage language) {
    return [language = std::move(language)](const QString& text) -> std::optional<QString> {
        const AppLocalizations& l = language();
        // Blank text fails integerInRange() with the digits message, which is swapped for the one
        // that asks for a number from 1; "12a" keeps the digits message.
        if (std::optional<QString> message = integerInRange(l, text))
            return isBlank(text) ? serialNumberMessage(l) : message;
        // The range check has passed, so 0 here is a real zero, "000" included, and not a failed
        // conversion.
        if (trimmed(text).toULongLong() == 0)
            return serialNumberMessage(l);
        return std::nullopt;
    };
}

KeyFieldValidator KeyFormValidators::optionalDecimal(KeyMessageLanguage language) {
    return optional(std::move(language), trimmedMatch<decimalPattern, decimalMessage>);
}

KeyFieldValidator KeyFormValidators::optionalEmail(KeyMessageLanguage language) {
    return optional(std::move(language), cleanTrimmedMatch<emailPattern, emailMessage>);
}

KeyFieldValidator KeyFormValidators::optionalPhone(KeyMessageLanguage language) {
    return optional(std::move(language), cleanTrimmedMatch<phonePattern, phoneMessage>);
}

KeyFieldValidator KeyFormValidators::optionalMultiline(KeyMessageLanguage language) {
    // Leaves out the safe-text pattern, so "Come at 10:30!" passes here but not in
    // optionalSafeText().
    return optional(std::move(language), noInjection);
}

} // namespace orv
