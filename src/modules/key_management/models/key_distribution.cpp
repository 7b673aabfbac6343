/*
 * Implements the distribution record's derived name, its copy with changes and the making of a new
 * draft. Records are changed by copying: copyWith() starts from the current values and overlays
 * those that are given, leaving the original untouched. A draft starts from a key set and the
 * clock, with the recipient still empty.
 */
#include "modules/key_management/models/key_distribution.h"

#include "core/time/app_clock.h"
#include "modules/key_management/models/key_model.h"

namespace orv {

// The blank test looks at a trimmed copy, but the part is joined as it stands, and only the outer
// blanks of the result are cut. " Anna" and "Berg " give "Anna Berg"; two blank names give an
// empty string.
QString KeyDistribution::empfaengerName() const {
    QStringList parts;
    for (const QString& part : {schluesselausgabeVorname, schluesselausgabeNachname}) {
        if (!part.trimmed().isEmpty())
            parts.append(part);
    }
    return parts.join(QLatin1Char(' ')).trimmed();
}

// A given value wins even if it is 0 or an empty text. Setting schluesselausgabeZurueck to 0
// therefore opens a returned record again, while leaving it out keeps the return instant. A new
// field needs a line here and a member in Changes, or it cannot be replaced.
KeyDistribution KeyDistribution::copyWith(const Changes& c) const {
    KeyDistribution d = *this;
    d.schluesselausgabeId = c.schluesselausgabeId.value_or(d.schluesselausgabeId);
    d.pfarreiId = c.pfarreiId.value_or(d.pfarreiId);
    d.keyId = c.keyId.value_or(d.keyId);
    d.schluesselId = c.schluesselId.value_or(d.schluesselId);
    d.schluesselausgabeLaufnummer = c.schluesselausgabeLaufnummer.value_or(d.schluesselausgabeLaufnummer);
    d.schluesselausgabeElolegic = c.schluesselausgabeElolegic.value_or(d.schluesselausgabeElolegic);
    d.schluesselausgabeElostar = c.schluesselausgabeElostar.value_or(d.schluesselausgabeElostar);
    d.schluesselausgabeFunktion = c.schluesselausgabeFunktion.value_or(d.schluesselausgabeFunktion);
    d.txtIdBenutzungsart = c.txtIdBenutzungsart.value_or(d.txtIdBenutzungsart);
    d.schluesselausgabeDepot = c.schluesselausgabeDepot.value_or(d.schluesselausgabeDepot);
    d.schluesselausgabeAusgabe = c.schluesselausgabeAusgabe.value_or(d.schluesselausgabeAusgabe);
    d.schluesselausgabeZurueck = c.schluesselausgabeZurueck.value_or(d.schluesselausgabeZurueck);
    d.schluesselausgabeBemerkung = c.schluesselausgabeBemerkung.value_or(d.schluesselausgabeBemerkung);
    d.schluesselausgabeAnrede = c.schluesselausgabeAnrede.value_or(d.schluesselausgabeAnrede);
    d.schluesselausgabeVorname = c.schluesselausgabeVorname.value_or(d.schluesselausgabeVorname);
    d.schluesselausgabeNachname = c.schluesselausgabeNachname.value_or(d.schluesselausgabeNachname);
    d.schluesselausgabeStrasse = c.schluesselausgabeStrasse.value_or(d.schluesselausgabeStrasse);
    d.schluesselausgabePlz = c.schluesselausgabePlz.value_or(d.schluesselausgabePlz);
    d.schluesselausgabeOrt = c.schluesselausgabeOrt.value_or(d.schluesselausgabeOrt);
    d.schluesselausgabeEmail = c.schluesselausgabeEmail.value_or(d.schluesselausgabeEmail);
    d.schluesselausgabeMobile = c.schluesselausgabeMobile.value_or(d.schluesselausgabeMobile);
    d.schluesselausgabeTel = c.schluesselausgabeTel.value_or(d.schluesselausgabeTel);
    // Two optionals are nested here: an absent outer one keeps the row version, and an outer one
    // holding an empty inner one clears it. A plain std::nullopt makes the outer one absent and so
    // keeps the version.
    d.ts = c.ts.value_or(d.ts);
    d.schluesselausgabeDelete = c.schluesselausgabeDelete.value_or(d.schluesselausgabeDelete);
    d.schluesselausgabeInfo = c.schluesselausgabeInfo.value_or(d.schluesselausgabeInfo);
    return d;
}

// What is not set below keeps its default: keyId 0 means no linked member, a return instant of 0
// makes the draft open, and there is no row version yet.
KeyDistribution KeyDistribution::newDraft(const KeyModel& key, const AppClock* clock) {
    const AppClock& now = AppClock::orCurrent(clock);
    KeyDistribution d;
    // The temporary id lies far above the server's int32 ids, so it never
    // matches a stored record; an add sends 0 in its place.
    d.schluesselausgabeId = now.now().toMSecsSinceEpoch();
    d.pfarreiId = key.pfarreiId;
    d.schluesselId = key.schluesselId;
    // This is a second reading of the clock, so the instant can differ slightly from the temporary
    // id; do not rely on the two being equal.
    d.schluesselausgabeAusgabe = now.now().toMSecsSinceEpoch();
    return d;
}

} // namespace orv
