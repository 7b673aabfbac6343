/*
 * Makes a changed copy of a receipt template and leaves the original as it was.
 */
#include "modules/key_management/models/key_receipt_template_model.h"

namespace orv {

KeyReceiptTemplateModel KeyReceiptTemplateModel::copyWith(const Changes& c) const {
    KeyReceiptTemplateModel t = *this;
    // value_or unwraps just the outer optional of a clearable field: an absent change keeps the
    // old logo, a change holding an empty optional clears it.
    t.logoBytes = c.logoBytes.value_or(t.logoBytes);
    t.primaryColor = c.primaryColor.value_or(t.primaryColor);
    t.headerText = c.headerText.value_or(t.headerText);
    t.footerText = c.footerText.value_or(t.footerText);
    t.showAddress = c.showAddress.value_or(t.showAddress);
    t.showContact = c.showContact.value_or(t.showContact);
    t.showDepot = c.showDepot.value_or(t.showDepot);
    t.showBemerkung = c.showBemerkung.value_or(t.showBemerkung);
    t.showInfo = c.showInfo.value_or(t.showInfo);
    t.customTemplateNextcloudPath = c.customTemplateNextcloudPath.value_or(t.customTemplateNextcloudPath);
    return t;
}

} // namespace orv
