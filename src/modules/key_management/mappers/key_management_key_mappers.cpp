/*
 * Copies key sets field by field between the protobuf message and the model, and holds the byte
 * helper that the other mappers use as well. Reading turns an empty row version into an absent
 * one, and writing leaves the field unset in that case.
 */
#include "modules/key_management/mappers/key_management_key_mappers.h"

namespace orv {

std::optional<QByteArray> keyManagementBytes(const std::string& wire) {
    if (wire.empty())
        return std::nullopt;
    // The length is passed explicitly because the bytes are binary: without it the copy would end
    // at the first zero byte, so 07 00 05 would shrink to one byte instead of three.
    return QByteArray(wire.data(), qsizetype(wire.size()));
}

KeyModel KeyManagementKeyMappers::fromProtoSchluessel(const key_management::ProtoSchluessel& p) {
    return KeyModel{.schluesselId = p.schluessel_id(),
                    .schluesselHaken = p.schluessel_haken(),
                    .schluesselNummer = QString::fromStdString(p.schluessel_nummer()),
                    .schluesselBeschreibung = QString::fromStdString(p.schluessel_beschreibung()),
                    .txtIdTyp = p.txt_id_typ(),
                    .pfarreiId = p.pfarrei_id(),
                    .schluesselActiv = p.schluessel_activ(),
                    .schluesselAnzahl = p.schluessel_anzahl(),
                    .schluesselBemerkung = QString::fromStdString(p.schluessel_bemerkung()),
                    .ts = keyManagementBytes(p.ts()),
                    .schluesselDelete = p.schluessel_delete()};
}

// The casts cut the model's 64-bit integers to 32 bits. That suits stored ids, but a temporary id
// in epoch milliseconds would come out as an unrelated number, so a draft needs forceIdZero.
key_management::ProtoSchluessel KeyManagementKeyMappers::toProtoSchluessel(const KeyModel& m, int tenantId,
                                                                           bool forceIdZero) {
    key_management::ProtoSchluessel p;
    p.set_schluessel_id(forceIdZero ? 0 : qint32(m.schluesselId));
    p.set_schluessel_haken(qint32(m.schluesselHaken));
    p.set_schluessel_nummer(m.schluesselNummer.toStdString());
    p.set_schluessel_beschreibung(m.schluesselBeschreibung.toStdString());
    p.set_txt_id_typ(qint32(m.txtIdTyp));
    p.set_pfarrei_id(tenantId);
    p.set_schluessel_activ(qint32(m.schluesselActiv));
    p.set_schluessel_anzahl(qint32(m.schluesselAnzahl));
    p.set_schluessel_bemerkung(m.schluesselBemerkung.toStdString());
    // Sends the row version back exactly as it was read.
    if (m.ts)
        p.set_ts(m.ts->toStdString());
    p.set_schluessel_delete(qint32(m.schluesselDelete));
    return p;
}

} // namespace orv
