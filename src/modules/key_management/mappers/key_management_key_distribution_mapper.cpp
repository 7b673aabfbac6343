/*
 * Copies a distribution field by field between the protobuf message and the model. Reading widens
 * the integers into the model's 64-bit fields, decodes the texts and turns ticks into epoch
 * milliseconds; writing reverses each step. Three things do not simply mirror the model on the way
 * out: the id may be forced to 0, the tenant comes from the caller, and a row version is written
 * only if there is one.
 */
#include "modules/key_management/mappers/key_management_key_distribution_mapper.h"

#include "modules/key_management/mappers/key_management_key_mappers.h"
#include "wire/ticks.h"

namespace orv {

namespace {
// Decodes UTF-8, the encoding of protobuf string fields; toWire() encodes back to it, so umlauts
// survive the round trip.
QString text(const std::string& s) {
    return QString::fromStdString(s);
}
std::string toWire(const QString& s) {
    return s.toStdString();
}
} // namespace

KeyDistribution KeyManagementKeyDistributionMapper::fromProtoSchluesselausgabe(
    const key_management::ProtoSchluesselausgabe& p) {
    // The designators must follow the order in which KeyDistribution declares its members, or this
    // does not compile. A member left out would silently keep its default.
    return KeyDistribution{
        .schluesselausgabeId = p.schluesselausgabe_id(),
        .pfarreiId = p.pfarrei_id(),
        .keyId = p.key_id(),
        .schluesselId = p.schluessel_id(),
        .schluesselausgabeLaufnummer = p.schluesselausgabe_laufnummer(),
        .schluesselausgabeElolegic = text(p.schluesselausgabe_elolegic()),
        .schluesselausgabeElostar = text(p.schluesselausgabe_elostar()),
        .schluesselausgabeFunktion = text(p.schluesselausgabe_funktion()),
        .txtIdBenutzungsart = p.txt_id_benutzungsart(),
        .schluesselausgabeDepot = p.schluesselausgabe_depot(),
        .schluesselausgabeAusgabe = wire::ticksToEpochMillis(p.schluesselausgabe_ausgabe()),
        .schluesselausgabeZurueck = wire::ticksToEpochMillis(p.schluesselausgabe_zurueck()),
        .schluesselausgabeBemerkung = text(p.schluesselausgabe_bemerkung()),
        .schluesselausgabeAnrede = text(p.schluesselausgabe_anrede()),
        .schluesselausgabeVorname = text(p.schluesselausgabe_vorname()),
        .schluesselausgabeNachname = text(p.schluesselausgabe_nachname()),
        .schluesselausgabeStrasse = text(p.schluesselausgabe_strasse()),
        .schluesselausgabePlz = text(p.schluesselausgabe_plz()),
        .schluesselausgabeOrt = text(p.schluesselausgabe_ort()),
        .schluesselausgabeEmail = text(p.schluesselausgabe_email()),
        .schluesselausgabeMobile = text(p.schluesselausgabe_mobile()),
        .schluesselausgabeTel = text(p.schluesselausgabe_tel()),
        .ts = keyManagementBytes(p.ts()),
        .schluesselausgabeDelete = p.schluesselausgabe_delete(),
        .schluesselausgabeInfo = text(p.schluesselausgabe_info())};
}

// Builds the message to send. The tenantId argument replaces the model's pfarreiId, and the 64-bit
// integers are narrowed to the message's 32-bit fields, so they must fit by the time they get
// here.
key_management::ProtoSchluesselausgabe
KeyManagementKeyDistributionMapper::toProtoSchluesselausgabe(const KeyDistribution& m, int tenantId,
                                                             bool forceIdZero) {
    key_management::ProtoSchluesselausgabe p;
    // A draft's temporary id does not fit into 32 bits: 1700000000000 would be cut to -807049216.
    // Pass forceIdZero for such a record; a stored one keeps its own id.
    p.set_schluesselausgabe_id(forceIdZero ? 0 : qint32(m.schluesselausgabeId));
    p.set_pfarrei_id(tenantId);
    p.set_key_id(qint32(m.keyId));
    p.set_schluessel_id(qint32(m.schluesselId));
    p.set_schluesselausgabe_laufnummer(qint32(m.schluesselausgabeLaufnummer));
    p.set_schluesselausgabe_elolegic(toWire(m.schluesselausgabeElolegic));
    p.set_schluesselausgabe_elostar(toWire(m.schluesselausgabeElostar));
    p.set_schluesselausgabe_funktion(toWire(m.schluesselausgabeFunktion));
    p.set_txt_id_benutzungsart(qint32(m.txtIdBenutzungsart));
    p.set_schluesselausgabe_depot(m.schluesselausgabeDepot);
    p.set_schluesselausgabe_ausgabe(wire::epochMillisToTicks(m.schluesselausgabeAusgabe));
    // isOpen() compares the return instant with 0, so this conversion and its counterpart in the
    // reader must keep "not returned" recognisable, or open records would change state on a round
    // trip.
    p.set_schluesselausgabe_zurueck(wire::epochMillisToTicks(m.schluesselausgabeZurueck));
    p.set_schluesselausgabe_bemerkung(toWire(m.schluesselausgabeBemerkung));
    p.set_schluesselausgabe_anrede(toWire(m.schluesselausgabeAnrede));
    p.set_schluesselausgabe_vorname(toWire(m.schluesselausgabeVorname));
    p.set_schluesselausgabe_nachname(toWire(m.schluesselausgabeNachname));
    p.set_schluesselausgabe_strasse(toWire(m.schluesselausgabeStrasse));
    p.set_schluesselausgabe_plz(toWire(m.schluesselausgabePlz));
    p.set_schluesselausgabe_ort(toWire(m.schluesselausgabeOrt));
    p.set_schluesselausgabe_email(toWire(m.schluesselausgabeEmail));
    p.set_schluesselausgabe_mobile(toWire(m.schluesselausgabeMobile));
    p.set_schluesselausgabe_tel(toWire(m.schluesselausgabeTel));
    // Without a row version the field stays at its empty default, which the reader turns back into
    // an absent one.
    if (m.ts)
        p.set_ts(m.ts->toStdString());
    p.set_schluesselausgabe_delete(qint32(m.schluesselausgabeDelete));
    p.set_schluesselausgabe_info(toWire(m.schluesselausgabeInfo));
    return p;
}

} // namespace orv
