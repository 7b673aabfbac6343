/*
 * Makes a changed copy of a key set: each field takes the given value, even 0 or an empty text, or
 * else keeps its own.
 */
#include "modules/key_management/models/key_model.h"

namespace orv {

KeyModel KeyModel::copyWith(const Changes& c) const {
    KeyModel k = *this;
    k.schluesselId = c.schluesselId.value_or(k.schluesselId);
    k.schluesselHaken = c.schluesselHaken.value_or(k.schluesselHaken);
    k.schluesselNummer = c.schluesselNummer.value_or(k.schluesselNummer);
    k.schluesselBeschreibung = c.schluesselBeschreibung.value_or(k.schluesselBeschreibung);
    k.txtIdTyp = c.txtIdTyp.value_or(k.txtIdTyp);
    k.pfarreiId = c.pfarreiId.value_or(k.pfarreiId);
    k.schluesselActiv = c.schluesselActiv.value_or(k.schluesselActiv);
    k.schluesselAnzahl = c.schluesselAnzahl.value_or(k.schluesselAnzahl);
    k.schluesselBemerkung = c.schluesselBemerkung.value_or(k.schluesselBemerkung);
    // To clear the row version, pass an outer optional that holds an empty inner one; an absent
    // outer one keeps it.
    k.ts = c.ts.value_or(k.ts);
    k.schluesselDelete = c.schluesselDelete.value_or(k.schluesselDelete);
    return k;
}

} // namespace orv
