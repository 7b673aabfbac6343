/*
 * Converts a KeyDistribution into the texts and choices of a form and back again. On the way out,
 * stored zeros that mean "not set" become empty fields; on the way back, empty or unreadable input
 * becomes zero again. The helpers come in matching pairs, such as instant and millisOf for dates,
 * or joinNonBlank and splitPlzOrt for the combined postal code and town.
 */
#include "modules/key_management/services/distribution_form.h"

#include <QStringList>

#include "core/time/app_time.h"
#include "modules/key_management/services/form_kit/grid_filter_options.h"
#include "modules/key_management/services/form_kit/key_form_validators.h"

namespace orv {

namespace {

// Skips blank parts, so a missing first or last name leaves no stray space at either end.
QString joinNonBlank(const QString& a, const QString& b) {
    QStringList parts;
    for (const QString& p : {a, b}) {
        if (!KeyFormValidators::isBlank(p))
            parts.append(p);
    }
    return parts.join(u' ');
}

// Zero and negative values count as no date, and so does a value that AppTime cannot convert.
std::optional<QDateTime> instant(qint64 millis) {
    if (millis <= 0)
        return std::nullopt;
    const Result<QDateTime> d = AppTime::fromMillisecondsSinceEpoch(millis);
    return d ? std::optional<QDateTime>(d.value()) : std::nullopt;
}

// Counterpart of instant: a missing or invalid date is stored as 0, which instant reads as no date
// again.
qint64 millisOf(const std::optional<QDateTime>& dateTime) {
    return dateTime && dateTime->isValid() ? dateTime->toMSecsSinceEpoch() : 0;
}

} // namespace

QString DistributionFormValues::personName() const {
    return joinNonBlank(firstName, lastName);
}

// The first word becomes plz and the rest ort, with each run of white space reduced to one space.
// "1700  Villars sur Glâne" gives "1700" and "Villars sur Glâne".
PlzOrt splitPlzOrt(const QString& text) {
    const QString trimmed = KeyFormValidators::trimmed(text);
    if (trimmed.isEmpty())
        return {};
    QStringList parts;
    QString current;
    for (const QChar c : trimmed) {
        if (KeyFormValidators::isWhiteSpace(c)) {
            if (!current.isEmpty())
                parts.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    if (!current.isEmpty())
        parts.append(current);
    // takeFirst needs a list that is not empty. The early return for blank text ensures this,
    // provided that trimmed strips the same characters that isWhiteSpace recognises.
    const QString plz = parts.takeFirst();
    return {plz, parts.join(u' ')};
}

QString formatDate(const std::optional<QDateTime>& dateTime) {
    if (!dateTime || !dateTime->isValid())
        return {};
    return formatGridDate(*dateTime);
}

// Writes the shortest digits that read back as the same number and marks whole numbers as
// decimals: 50 becomes "50.0", while 12.5 stays as it is. Exponent forms are left alone, as are
// "inf" and "nan", which the search for the letter n catches.
QString formatDepot(double depot) {
    QString text = QString::number(depot, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u"n", Qt::CaseInsensitive))
        text += QStringLiteral(".0");
    return text;
}

DistributionFormValues distributionFormValues(const KeyDistribution& d) {
    // Serial 0 names no piece (a new draft has it): the field starts empty
    // rather than with a number its own check refuses.
    const qint64 serial = d.schluesselausgabeLaufnummer;
    // The initialisers must keep the order of the struct's members. memberKey is not filled from
    // the record, so buildDistributionFromForm keeps the existing keyId unless the form sets
    // another.
    return {.serialNumber = serial == 0 ? QString() : QString::number(serial),
            .eloLogic = d.schluesselausgabeElolegic,
            .elostar = d.schluesselausgabeElostar,
            .salutation = d.schluesselausgabeAnrede,
            .firstName = d.schluesselausgabeVorname,
            .lastName = d.schluesselausgabeNachname,
            .street = d.schluesselausgabeStrasse,
            .postalCodeCity = joinNonBlank(d.schluesselausgabePlz, d.schluesselausgabeOrt),
            .phone = d.schluesselausgabeTel,
            .mobile = d.schluesselausgabeMobile,
            .email = d.schluesselausgabeEmail,
            .function = d.schluesselausgabeFunktion,
            .depot = formatDepot(d.schluesselausgabeDepot),
            .remark = d.schluesselausgabeBemerkung,
            .info = d.schluesselausgabeInfo,
            .typeOfUseId =
                d.txtIdBenutzungsart >= 1 ? std::optional<qint64>(d.txtIdBenutzungsart) : std::nullopt,
            .issued = instant(d.schluesselausgabeAusgabe),
            .returned = instant(d.schluesselausgabeZurueck)};
}

// Builds a fresh record instead of changing the existing one, which only supplies the ids. The
// current time comes in as an argument, so the result depends on nothing but the inputs. Nothing
// is rejected here: a number that cannot be read is stored as 0.
KeyDistribution buildDistributionFromForm(const DistributionFormValues& v,
                                          const std::optional<KeyDistribution>& existing, bool isDraft,
                                          const std::optional<KeyModel>& selectedKey,
                                          qint64 nowMilliseconds) {
    const auto t = [](const QString& text) { return KeyFormValidators::trimmed(text); };
    bool serialOk = false;
    const qint64 serial = t(v.serialNumber).toLongLong(&serialOk);
    bool depotOk = false;
    // A decimal comma is accepted by turning it into a point, so "12,50" gives 12.5. The
    // replacement works on a copy, because replace changes its string and v is const.
    const double depot = t(QString(v.depot).replace(u',', u'.')).toDouble(&depotOk);
    const PlzOrt plzOrt = splitPlzOrt(v.postalCodeCity);
    // The selected key decides pfarreiId and schluesselId only for a draft or a new record. A
    // stored distribution keeps its own two ids even if a key is passed in.
    const bool takesSelectedKey = (isDraft || !existing) && selectedKey;

    KeyDistribution d;
    // A new record takes the given time in milliseconds as its id; an existing one keeps its id.
    d.schluesselausgabeId = existing ? existing->schluesselausgabeId : nowMilliseconds;
    d.pfarreiId = takesSelectedKey ? selectedKey->pfarreiId : (existing ? existing->pfarreiId : 0);
    d.keyId = v.memberKey.value_or(existing ? existing->keyId : 0);
    d.schluesselId = takesSelectedKey ? selectedKey->schluesselId : (existing ? existing->schluesselId : 0);
    d.schluesselausgabeLaufnummer = serialOk ? serial : 0;
    d.schluesselausgabeElolegic = t(v.eloLogic);
    d.schluesselausgabeElostar = t(v.elostar);
    d.schluesselausgabeFunktion = t(v.function);
    d.txtIdBenutzungsart = v.typeOfUseId.value_or(0);
    d.schluesselausgabeDepot = depotOk ? depot : 0.0;
    d.schluesselausgabeAusgabe = millisOf(v.issued);
    d.schluesselausgabeZurueck = millisOf(v.returned);
    d.schluesselausgabeBemerkung = t(v.remark);
    d.schluesselausgabeAnrede = t(v.salutation);
    d.schluesselausgabeVorname = t(v.firstName);
    d.schluesselausgabeNachname = t(v.lastName);
    d.schluesselausgabeStrasse = t(v.street);
    d.schluesselausgabePlz = plzOrt.plz;
    d.schluesselausgabeOrt = plzOrt.ort;
    d.schluesselausgabeEmail = t(v.email);
    d.schluesselausgabeMobile = t(v.mobile);
    d.schluesselausgabeTel = t(v.phone);
    d.ts = std::nullopt;
    d.schluesselausgabeDelete = 0;
    d.schluesselausgabeInfo = t(v.info);
    return d;
}

} // namespace orv
