/*
 * Turns the loose field values of a person and its household into readable details such as name,
 * address and salutation. fromSummary files the values under normalized field names, one ordered
 * table for the person and one for the household, and keeps the gender and location texts by id.
 * The getters then ask valueAny with a list of alias words, which searches both tables through
 * _lookupValue. Values that may be stored as a text id, namely gender and location, are resolved
 * through the id tables afterwards. Nothing changes after fromSummary, so the getters can be
 * called in any order.
 */
#include "features/person_search/models/person_search_selection.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace orv {

namespace {

// Four or five digits standing as a word of their own.
const QRegularExpression& postalCodePattern() {
    // The guards on both sides refuse parts of longer runs: "CH-8000" yields 8000, while "123456"
    // and "D12345" yield nothing.
    static const QRegularExpression re(QStringLiteral("(?<![A-Za-z0-9_])[0-9]{4,5}(?![A-Za-z0-9_])"));
    return re;
}

const QRegularExpression& letterPattern() {
    static const QRegularExpression re(QStringLiteral("[A-Za-zÄÖÜäöüÉÈÀéèàß]"));
    return re;
}

const QRegularExpression& leadingPostalCode() {
    static const QRegularExpression re(QStringLiteral("^[0-9]{4,5}\\s*"));
    return re;
}

const QRegularExpression& wholeNumberPattern() {
    static const QRegularExpression re(QStringLiteral("^\\s*[+-]?[0-9]+\\s*$"));
    return re;
}

const QRegularExpression& digitsOnly() {
    static const QRegularExpression re(QStringLiteral("^[0-9]+$"));
    return re;
}

// The id a whole number names; none for any other text (or one too big to
// be an id).
std::optional<int> wholeNumber(const QString& text) {
    if (!wholeNumberPattern().match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int id = text.trimmed().toInt(&ok);
    return ok ? std::optional(id) : std::nullopt;
}

QString orEmpty(const std::optional<QString>& text) {
    return text.value_or(QString());
}

QHash<int, TxtModel> textsById(const QList<TxtModel>& texts) {
    QHash<int, TxtModel> byId;
    // With a repeated id the later text replaces the earlier one.
    for (const TxtModel& t : texts)
        byId.insert(t.id, t);
    return byId;
}

// The order within these lists is a ranking, since valueAny stops at the first alias that finds a
// value. The words are written in the form _normalizeFieldKey produces.
const QStringList kFirstName{u"firstname"_s, u"vorname"_s};
const QStringList kLastName{u"lastname"_s, u"nachname"_s, u"name"_s};
const QStringList kGender{u"gender"_s, u"geschlecht"_s, u"sex"_s, u"genderid"_s, u"geschlechtid"_s};
const QStringList kSalutation{u"anrede"_s, u"salutation"_s, u"title"_s, u"titel"_s};
const QStringList kStreet{u"street"_s,  u"adrline1"_s,      u"strasse"_s,
                          u"adresse"_s, u"address"_s,       u"addressline1"_s,
                          u"street1"_s, u"strassenummer"_s, u"strassehausnummer"_s};
const QStringList kPhone{u"telefon"_s,  u"tel"_s,       u"phone"_s,         u"telephone"_s,
                         u"festnetz"_s, u"phonehome"_s, u"privattelefon"_s, u"telefonprivat"_s};
const QStringList kMobile{u"mobil"_s,       u"mobile"_s,       u"handy"_s,       u"cellphone"_s,
                          u"mobilephone"_s, u"mobiltelefon"_s, u"telefonmobil"_s};
const QStringList kEmail{u"email"_s,       u"mail"_s,        u"emailadresse"_s,
                         u"mailadresse"_s, u"emailprivat"_s, u"privatemail"_s};
const QStringList kPostalCode{u"plz"_s, u"zip"_s, u"zipcode"_s, u"postalcode"_s, u"postleitzahl"_s};
// Keeps combined fields away from the search for a bare postal code: "plzort" starts with "plz"
// and would match, but it contains "ort" and is barred.
const QStringList kNotPostalCode{u"ort"_s, u"city"_s, u"place"_s, u"plzort"_s};
const QStringList kCity{u"place"_s,   u"adrline2"_s,     u"ort"_s,     u"city"_s,
                        u"wohnort"_s, u"addressline2"_s, u"gemeinde"_s};
const QStringList kLocationLine{u"adrline2"_s, u"place"_s, u"plzort"_s, u"ort"_s, u"city"_s, u"wohnort"_s};
const QStringList kCombined{u"plzort"_s, u"zipplace"_s, u"postalcodecity"_s, u"zipcity"_s,
                            u"postleitzahlort"_s};

} // namespace

QString OrderedValues::value(const QString& key) const {
    const auto it = m_index.constFind(key);
    return it == m_index.cend() ? QString() : m_entries.at(static_cast<std::size_t>(*it)).second;
}

void OrderedValues::insert(const QString& key, const QString& value) {
    // Position and entry are added together and never removed, so the number in m_index stays a
    // valid place in m_entries.
    if (m_index.contains(key))
        return;
    m_index.insert(key, static_cast<int>(m_entries.size()));
    m_entries.emplace_back(key, value);
}

PersonSearchSelection PersonSearchSelection::fromSummary(const std::optional<FamilyModel>& family,
                                                         const QList<FieldModel>& fields,
                                                         const QList<TxtModel>& locations,
                                                         const PersonSummaryModel& summary,
                                                         const QList<TxtModel>& genders) {
    PersonSearchSelection s;
    s.m_summary = summary;
    // Without a household record or field definitions the selection carries the summary alone;
    // first and last name still work, as they ask the summary first.
    if (!family || fields.isEmpty())
        return s;
    QHash<int, FieldModel> byId;
    for (const FieldModel& f : fields)
        byId.insert(f.id, f);
    s.m_personValues = _mapValuesByFieldSys(family->datas, false, summary.id, byId);
    // The household's key is known only through the person's membership row. Without that row the
    // household table stays empty.
    if (const auto member = _findHouseholdMember(*family, summary.id))
        s.m_householdValues = _mapValuesByFieldSys(family->datas, true, member->keyIdHh, byId);
    s.m_genders = textsById(genders);
    s.m_locations = textsById(locations);
    return s;
}

QString PersonSearchSelection::_normalizeFieldKey(const QString& text) {
    QString folded = text.trimmed().toLower();
    // Umlauts are spelled out before the filter below, which would drop them: "Straße" becomes
    // "strasse", "E-Mail" becomes "email".
    folded.replace(u'ä', u"ae"_s)
        .replace(u'ö', u"oe"_s)
        .replace(u'ü', u"ue"_s)
        .replace(u'é', u'e')
        .replace(u'è', u'e')
        .replace(u'à', u'a')
        .replace(u'ß', u"ss"_s);
    return _keepKeyCharacters(folded);
}

QString PersonSearchSelection::_keepKeyCharacters(const QString& folded) {
    QString key;
    key.reserve(folded.size());
    for (const QChar c : folded) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            key.append(c);
    }
    return key;
}

OrderedValues PersonSearchSelection::_mapValuesByFieldSys(const QList<DataModel>& datas, bool isHh, int keyId,
                                                          const QHash<int, FieldModel>& fields) {
    OrderedValues values;
    for (const DataModel& d : datas) {
        // Both tests are needed, because a person and a household may carry the same key number.
        if (d.isHh != isHh || d.keyId != keyId)
            continue;
        const auto field = fields.constFind(d.fieldId);
        if (field == fields.cend())
            continue;
        const QString value = d.value.trimmed();
        // An empty value must not take up a key: insert keeps the first value, so a later filled
        // one would be lost.
        if (value.isEmpty())
            continue;
        // One value is filed under up to three keys, so an alias can hit the system name as well
        // as either label. Where two fields share a key, the one earlier in datas wins.
        for (const QString& word : {field->fieldSys, field->fieldLabel, field->fieldSearchkeyLabel}) {
            const QString key = _normalizeFieldKey(word);
            if (!key.isEmpty())
                values.insert(key, value);
        }
    }
    return values;
}

std::optional<HouseholdMemberModel> PersonSearchSelection::_findHouseholdMember(const FamilyModel& family,
                                                                                int personId) {
    for (const HouseholdMemberModel& m : family.members) {
        if (m.keyIdBw == personId)
            return m;
    }
    return std::nullopt;
}

QString PersonSearchSelection::_lookupValue(const OrderedValues& values, const QString& alias,
                                            const QStringList& excludedKeys) {
    // Searches in three steps of falling precision: the exact key, then keys that start with it,
    // then keys that contain it. For "tel" these are "tel", then "telefonprivat", then
    // "privattelefon". Within the last two steps the entry filed first wins.
    const QString key = _normalizeFieldKey(alias);
    if (key.isEmpty())
        return {};
    // An exact hit is taken without a look at the excluded words; they narrow just the two looser
    // steps.
    const QString exact = values.value(key).trimmed();
    if (!exact.isEmpty())
        return exact;
    QStringList excluded;
    for (const QString& e : excludedKeys) {
        const QString normalized = _normalizeFieldKey(e);
        if (!normalized.isEmpty())
            excluded.append(normalized);
    }
    const auto allowed = [&](const QString& candidate) {
        for (const QString& e : excluded) {
            // Containment is enough to bar a key: "mobil" shuts out "telefonmobil" and
            // "mobiltelefon" alike.
            if (candidate.contains(e))
                return false;
        }
        return true;
    };
    const auto firstWhere = [&](auto matches) -> QString {
        for (const auto& [candidate, value] : values.entries()) {
            if (allowed(candidate) && matches(candidate) && !value.trimmed().isEmpty())
                return value.trimmed();
        }
        return {};
    };
    const QString prefixed = firstWhere([&](const QString& c) { return c.startsWith(key); });
    if (!prefixed.isEmpty())
        return prefixed;
    return firstWhere([&](const QString& c) { return c.contains(key); });
}

QString PersonSearchSelection::_firstNotEmpty(const QStringList& texts) {
    for (const QString& t : texts) {
        if (!t.trimmed().isEmpty())
            return t.trimmed();
    }
    return {};
}

QString PersonSearchSelection::personValue(const QString& alias) const {
    return _lookupValue(m_personValues, alias);
}

QString PersonSearchSelection::householdValue(const QString& alias) const {
    return _lookupValue(m_householdValues, alias);
}

QString PersonSearchSelection::value(const QString& alias) const {
    return _firstNotEmpty({personValue(alias), householdValue(alias)});
}

QString PersonSearchSelection::valueAny(const QStringList& aliases, const QStringList& excludedKeys) const {
    // All three lookup steps run for one alias before the next is tried, so with "plz" before
    // "zip" a key "plzprivat" beats an exact "zip".
    for (const QString& alias : aliases) {
        const QString found = _firstNotEmpty({_lookupValue(m_personValues, alias, excludedKeys),
                                              _lookupValue(m_householdValues, alias, excludedKeys)});
        if (!found.isEmpty())
            return found;
    }
    return {};
}

QString PersonSearchSelection::firstName() const {
    return _firstNotEmpty({m_summary.firstName, valueAny(kFirstName)});
}

QString PersonSearchSelection::lastName() const {
    return _firstNotEmpty({m_summary.lastName, valueAny(kLastName)});
}

QString PersonSearchSelection::displayName() const {
    QStringList parts;
    for (const QString& part : {firstName(), lastName()}) {
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(u' ').trimmed();
}

QString PersonSearchSelection::gender() const {
    const QString v = valueAny(kGender);
    // The field holds either a word, returned as it stands, or the id of a gender text. An id that
    // is not in the table comes back as the bare number.
    const std::optional<int> id = wholeNumber(v);
    if (!id)
        return v;
    const auto text = m_genders.constFind(*id);
    if (text == m_genders.cend())
        return v;
    return _firstNotEmpty({orEmpty(text->txtSys), orEmpty(text->txtName), orEmpty(text->txtShortTerm), v});
}

QString PersonSearchSelection::salutation() const {
    const QString v = valueAny(kSalutation);
    // A stored text id says nothing readable: the gender decides then.
    if (!v.isEmpty() && !wholeNumber(v))
        return v;
    // A gender that stayed a bare number matches no word there and gives an empty salutation.
    return _salutationFromGender(gender());
}

QString PersonSearchSelection::_salutationFromGender(const QString& gender) {
    const QString g = _normalizeFieldKey(gender);
    // "female" holds "male": the female words are tried first.
    if (g == u"w" || g == u"f" || g.contains(u"weib") || g.contains(u"frau") || g.contains(u"female"))
        return QStringLiteral("Frau");
    // Words are compared in normalized form, so "männlich" arrives as "maennlich" and meets
    // "maenn". The single letters must be the whole text, since they occur inside many other
    // words.
    if (g == u"m" || g.contains(u"maenn") || g.contains(u"mann") || g.contains(u"herr") ||
        g.contains(u"male"))
        return QStringLiteral("Herr");
    return {};
}

QString PersonSearchSelection::street() const {
    return valueAny(kStreet);
}

QString PersonSearchSelection::phone() const {
    return valueAny(kPhone, {u"mobil"_s, u"mobile"_s, u"handy"_s, u"cellphone"_s});
}

QString PersonSearchSelection::mobile() const {
    return valueAny(kMobile);
}

QString PersonSearchSelection::email() const {
    return valueAny(kEmail);
}

QString PersonSearchSelection::postalCode() const {
    // Lines that may hold code and city together come first. They are read without the fallback,
    // so a line with just a city is passed over instead of being taken for a code.
    for (const QString& line : {_locationLine(), _combinedPostalCodeAndCity()}) {
        const QString code = _extractPostalCode(line, false);
        if (!code.isEmpty())
            return code;
    }
    const QString v = valueAny(kPostalCode, kNotPostalCode);
    // In a field of its own the value counts even when it has no run of four or five digits: "SW1A
    // 1AA" is returned whole.
    return v.isEmpty() ? QString() : _extractPostalCode(v, true);
}

QString PersonSearchSelection::city() const {
    for (const QString& line : {_locationLine(), _combinedPostalCodeAndCity()}) {
        // A line that holds nothing but a code gives an empty city, and the search moves on to the
        // next source.
        const QString c = _extractCity(line);
        if (!c.isEmpty())
            return c;
    }
    const QString v = valueAny(kCity, {u"plz"_s});
    return v.isEmpty() ? QString() : _extractCity(v);
}

QString PersonSearchSelection::postalCodeAndCity() const {
    for (const QString& line : {_locationLine(), _combinedPostalCodeAndCity()}) {
        // A line that already has both parts is kept as written, so a prefix as in "CH-8000
        // Zürich" survives.
        if (_looksLikePostalCodeAndCity(line))
            return line.trimmed();
    }
    const QString code = postalCode();
    const QString place = city();
    if (!code.isEmpty() && !place.isEmpty())
        return (code + u' ' + place).trimmed();
    // A code without a city is not shown by itself: the result is then empty.
    return place;
}

QString PersonSearchSelection::_locationLine() const {
    return _resolveLocationText(valueAny(kLocationLine));
}

QString PersonSearchSelection::_combinedPostalCodeAndCity() const {
    return _resolveLocationText(valueAny(kCombined));
}

bool PersonSearchSelection::_looksLikePostalCodeAndCity(const QString& text) {
    const QString t = text.trimmed();
    return !t.isEmpty() && postalCodePattern().match(t).hasMatch() && letterPattern().match(t).hasMatch();
}

QString PersonSearchSelection::_extractPostalCode(const QString& text, bool fallbackToValue) {
    const QString t = text.trimmed();
    const QRegularExpressionMatch m = postalCodePattern().match(t);
    if (m.hasMatch())
        return m.captured(0);
    return fallbackToValue ? t : QString();
}

QString PersonSearchSelection::_extractCity(const QString& text) {
    QString rest = text.trimmed();
    // Only a code at the start is cut off: "8000 Zürich" becomes "Zürich". A remainder of digits
    // alone, such as an unresolved id "123", is no city.
    rest.remove(leadingPostalCode());
    rest = rest.trimmed();
    if (rest.isEmpty() || digitsOnly().match(rest).hasMatch())
        return {};
    return rest;
}

QString PersonSearchSelection::_resolveLocationText(const QString& text) const {
    const QString t = text.trimmed();
    if (t.isEmpty() || _looksLikePostalCodeAndCity(t))
        return t;
    // A bare number is tried as a location id, even one like "8000". If the table has no such id
    // it is returned unchanged, and postalCode can still read 8000 from it.
    const std::optional<int> id = wholeNumber(t);
    if (!id)
        return t;
    const auto found = m_locations.constFind(*id);
    if (found == m_locations.cend())
        return t;
    const QStringList candidates{orEmpty(found->txtName), orEmpty(found->txtShortTerm),
                                 orEmpty(found->txtSys)};
    for (const QString& c : candidates) {
        if (_looksLikePostalCodeAndCity(c))
            return c.trimmed();
    }
    // No single text holds both parts, so they are gathered separately: txtPlz2 "8000" and the
    // name "Zürich" make "8000 Zürich". The location's own code field ranks before codes found in
    // its texts.
    QStringList codes{orEmpty(found->txtPlz2)};
    QStringList cities;
    for (const QString& c : candidates) {
        codes.append(_extractPostalCode(c, false));
        cities.append(_extractCity(c));
    }
    const QString code = _firstNotEmpty(codes);
    const QString place = _firstNotEmpty(cities);
    if (!code.isEmpty() && !place.isEmpty())
        return (code + u' ' + place).trimmed();
    // With a code but no place this is empty, and the callers go on to their next source.
    return place;
}

} // namespace orv
