/*
 * Maps a field key, in whichever of its known spellings it arrives, to a label in the user's
 * language. The key is first reduced to a plain form of lower-case ASCII letters and digits, then
 * compared with a constant table whose rows pair the accepted spellings with four translations.
 * The first matching row supplies the label through the texts object's pick(), and a key that
 * matches nothing yields the caller's fallback. No state is kept between calls.
 */
#include "core/l10n/field_label_localizer.h"

#include <array>

namespace orv {

namespace {

// Keys must be written as normalize() would return them: a key with a capital, hyphen or umlaut
// would never match, hence "nationalitaet".
struct LabelRow {
    // Slots left out of an initializer become null; the postal code row fills all five, so a sixth
    // spelling needs a larger array.
    std::array<const char16_t*, 5> keys;   // unused slots are null
    // Read by position in resolve(), so a swapped pair compiles but shows the wrong language.
    std::array<const char16_t*, 4> labels; // de, en, fr, it
};

// Tested from the first row down; a row matches when the normalised key
// equals one of its keys.
const LabelRow kRows[] = {
    {{u"firstname", u"vorname"}, {u"Vorname", u"First name", u"Prénom", u"Nome"}},
    {{u"lastname", u"nachname", u"name"}, {u"Name", u"Last name", u"Nom", u"Cognome"}},
    {{u"birthdate", u"geburtsdatum"},
     {u"Geburtsdatum", u"Date of birth", u"Date de naissance", u"Data di nascita"}},
    {{u"birthdatetext", u"geburtsdatumtext"},
     {u"Geburtsdatum (Text)", u"Date of birth (text)", u"Date de naissance (texte)",
      u"Data di nascita (testo)"}},
    {{u"adrline1", u"addressline1", u"adresse", u"address"},
     {u"Adresszeile 1", u"Address line 1", u"Adresse ligne 1", u"Indirizzo riga 1"}},
    {{u"adrline2", u"addressline2", u"adresse2"},
     {u"Adresszeile 2", u"Address line 2", u"Adresse ligne 2", u"Indirizzo riga 2"}},
    {{u"street", u"strasse"}, {u"Strasse", u"Street", u"Rue", u"Via"}},
    {{u"housenumber", u"hausnummer", u"hausnr"},
     {u"Hausnummer", u"House number", u"Numéro", u"Numero civico"}},
    {{u"zip", u"plz", u"postcode", u"postalcode", u"postleitzahl"}, {u"PLZ", u"Postal code", u"NPA", u"CAP"}},
    {{u"place", u"ort", u"city"}, {u"Ort", u"City", u"Localité", u"Località"}},
    {{u"country", u"land"}, {u"Land", u"Country", u"Pays", u"Paese"}},
    {{u"gender", u"geschlecht"}, {u"Geschlecht", u"Gender", u"Sexe", u"Sesso"}},
    {{u"state", u"stateid", u"status"}, {u"Status", u"Status", u"Statut", u"Stato"}},
    {{u"salutation", u"anrede"}, {u"Anrede", u"Salutation", u"Formule d’appel", u"Appellativo"}},
    {{u"title", u"titel"}, {u"Titel", u"Title", u"Titre", u"Titolo"}},
    {{u"phone", u"telefon", u"tel"}, {u"Telefon", u"Phone", u"Téléphone", u"Telefono"}},
    {{u"mobile", u"handy", u"mobil"}, {u"Mobil", u"Mobile", u"Mobile", u"Cellulare"}},
    {{u"email", u"mail", u"epost"}, {u"E-Mail", u"Email", u"E-mail", u"E-mail"}},
    {{u"note", u"bemerkung", u"notiz"}, {u"Bemerkung", u"Note", u"Remarque", u"Osservazione"}},
    {{u"maritalstatus", u"zivilstand"}, {u"Zivilstand", u"Marital status", u"État civil", u"Stato civile"}},
    {{u"denomination", u"konfession"}, {u"Konfession", u"Denomination", u"Confession", u"Confessione"}},
    {{u"nationality", u"nationalitaet", u"staatsangehoerigkeit"},
     {u"Nationalität", u"Nationality", u"Nationalité", u"Nazionalità"}},
    {{u"profession", u"beruf"}, {u"Beruf", u"Profession", u"Profession", u"Professione"}},
    {{u"language", u"sprache"}, {u"Sprache", u"Language", u"Langue", u"Lingua"}},
    {{u"deathdate", u"todesdatum", u"sterbedatum"},
     {u"Todesdatum", u"Date of death", u"Date de décès", u"Data di morte"}},
    {{u"baptismdate", u"taufdatum"},
     {u"Taufdatum", u"Baptism date", u"Date de baptême", u"Data di battesimo"}},
    {{u"entrydate", u"eintrittsdatum"},
     {u"Eintrittsdatum", u"Entry date", u"Date d’entrée", u"Data di entrata"}},
    {{u"exitdate", u"austrittsdatum"},
     {u"Austrittsdatum", u"Exit date", u"Date de sortie", u"Data di uscita"}},
};

} // namespace

QString FieldLabelLocalizer::normalize(const QString& key) {
    // Lower-casing comes first so that "Ä" also meets the replacements below and capitals survive
    // the a-z filter.
    QString s = key.trimmed().toLower();
    // The umlauts must be spelled out before the filter, which would otherwise drop them:
    // "Nationalität" would become "nationalitt" and miss its row.
    s.replace(QStringLiteral("ä"), QStringLiteral("ae"));
    s.replace(QStringLiteral("ö"), QStringLiteral("oe"));
    s.replace(QStringLiteral("ü"), QStringLiteral("ue"));
    s.replace(QStringLiteral("ß"), QStringLiteral("ss"));
    QString out;
    out.reserve(s.size());
    // Other accented letters vanish rather than lose their accent: "Prénom" becomes "prnom".
    for (QChar ch : s) {
        if ((ch >= QLatin1Char('a') && ch <= QLatin1Char('z')) ||
            (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')))
            out.append(ch);
    }
    return out;
}

// "Haus-Nr." becomes "hausnr", matches the house number row and gives "House number" in English.
QString FieldLabelLocalizer::resolve(const AppLocalizations& l10n, const QString& key,
                                     const QString& fallback) {
    const QString normalized = normalize(key);
    if (normalized.isEmpty())
        return fallback;
    for (const LabelRow& row : kRows) {
        for (const char16_t* k : row.keys) {
            // The whole key must be equal, so "firstname" does not hit the row that holds "name".
            if (k && normalized == QStringView(k))
                return l10n.pick(row.labels[0], row.labels[1], row.labels[2], row.labels[3]);
        }
    }
    return fallback;
}

} // namespace orv
