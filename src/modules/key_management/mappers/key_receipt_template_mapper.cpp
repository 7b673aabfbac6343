/*
 * Copies the receipt template between the protobuf message and the model. The logo and the texts
 * are optional in the model but plain fields on the wire, where empty stands for absent, so both
 * directions translate between the two. The show flags have no absent state and are copied as they
 * are.
 */
#include "modules/key_management/mappers/key_receipt_template_mapper.h"

#include "modules/key_management/mappers/key_management_key_mappers.h"

namespace orv {

namespace {
// Keeps "not set" apart from a real text, so callers can test the optional instead of comparing
// with an empty string.
std::optional<QString> textOrNone(const std::string& wire) {
    if (wire.empty())
        return std::nullopt;
    return QString::fromStdString(wire);
}
} // namespace

KeyReceiptTemplateModel
KeyReceiptTemplateMapper::fromProto(const key_management::ProtoKeyReceiptTemplate& p) {
    return KeyReceiptTemplateModel{.pfarreiId = p.pfarrei_id(),
                                   .logoBytes = keyManagementBytes(p.logo_bytes()),
                                   .primaryColor = textOrNone(p.primary_color()),
                                   .headerText = textOrNone(p.header_text()),
                                   .footerText = textOrNone(p.footer_text()),
                                   .showAddress = p.show_address(),
                                   .showContact = p.show_contact(),
                                   .showDepot = p.show_depot(),
                                   .showBemerkung = p.show_bemerkung(),
                                   .showInfo = p.show_info(),
                                   .customTemplateNextcloudPath =
                                       textOrNone(p.custom_template_nextcloud_path())};
}

// Starts from an empty message and fills in only what the model has. Unlike the other mappers it
// takes no tenant argument, so the model must hold the right pfarreiId before the call.
key_management::ProtoKeyReceiptTemplate KeyReceiptTemplateMapper::toProto(const KeyReceiptTemplateModel& m) {
    key_management::ProtoKeyReceiptTemplate p;
    p.set_pfarrei_id(qint32(m.pfarreiId));
    if (m.logoBytes)
        p.set_logo_bytes(m.logoBytes->toStdString());
    if (m.primaryColor)
        p.set_primary_color(m.primaryColor->toStdString());
    // A text that is present but empty is written as empty and read back as absent; the difference
    // does not survive a round trip.
    if (m.headerText)
        p.set_header_text(m.headerText->toStdString());
    if (m.footerText)
        p.set_footer_text(m.footerText->toStdString());
    // Written in every case, so a flag that was switched off goes out as false.
    p.set_show_address(m.showAddress);
    p.set_show_contact(m.showContact);
    p.set_show_depot(m.showDepot);
    p.set_show_bemerkung(m.showBemerkung);
    p.set_show_info(m.showInfo);
    if (m.customTemplateNextcloudPath)
        p.set_custom_template_nextcloud_path(m.customTemplateNextcloudPath->toStdString());
    return p;
}

} // namespace orv
