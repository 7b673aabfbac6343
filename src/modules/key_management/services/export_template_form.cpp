/*
 * Converts between the stored receipt template, whose texts may be absent, and the editable form,
 * where a missing text is an empty string. from() fills the form and toTemplate() lays the edits
 * over the template in hand, with empty texts turned back into absent ones. The colour check
 * stands apart: the conversion does not call it.
 */
#include "modules/key_management/services/export_template_form.h"

#include "core/l10n/app_localizations.h"

namespace orv {

namespace {

std::optional<QString> trimmedOrNone(const QString& text) {
    const QString trimmed = text.trimmed();
    // White space alone counts as no text, so a field holding two blanks is stored as absent
    // rather than as an empty string.
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

} // namespace

KeyReceiptTemplateModel ExportTemplateForm::defaultTemplate(qint64 tenantId) {
    return KeyReceiptTemplateModel{.pfarreiId = tenantId,
                                   .showAddress = true,
                                   .showContact = true,
                                   .showDepot = true,
                                   .showBemerkung = true,
                                   .showInfo = false};
}

ExportTemplateForm ExportTemplateForm::from(const KeyReceiptTemplateModel& stored) {
    // The tenant id has no place in the form, which is why toTemplate() needs a template to start
    // from.
    return ExportTemplateForm{.header = stored.headerText.value_or(QString()),
                              .footer = stored.footerText.value_or(QString()),
                              .color = stored.primaryColor.value_or(QString()),
                              .nextcloudPath = stored.customTemplateNextcloudPath.value_or(QString()),
                              .showAddress = stored.showAddress,
                              .showContact = stored.showContact,
                              .showDepot = stored.showDepot,
                              .showRemark = stored.showBemerkung,
                              .showInfo = stored.showInfo,
                              .logo = stored.logoBytes};
}

KeyReceiptTemplateModel ExportTemplateForm::toTemplate(const KeyReceiptTemplateModel& inHand) const {
    // The colour keeps a typed "#": validateTemplateColor() works on its own copy and changes
    // nothing here.
    return inHand.copyWith({.logoBytes = logo,
                            .primaryColor = trimmedOrNone(color),
                            .headerText = trimmedOrNone(header),
                            .footerText = trimmedOrNone(footer),
                            .showAddress = showAddress,
                            .showContact = showContact,
                            .showDepot = showDepot,
                            .showBemerkung = showRemark,
                            .showInfo = showInfo,
                            .customTemplateNextcloudPath = trimmedOrNone(nextcloudPath)});
}

std::optional<QString> validateTemplateColor(const AppLocalizations& l10n, const QString& value) {
    QString hex = value.trimmed();
    if (hex.isEmpty())
        return std::nullopt;
    // One "#" is taken out wherever it stands: "#1A2B3C" leaves six characters and passes,
    // "#1A2B3" leaves five and gets the message.
    if (const qsizetype hash = hex.indexOf(u'#'); hash >= 0)
        hex.remove(hash, 1);
    if (hex.size() == 6)
        return std::nullopt;
    return l10n.pick(u"Ungültiger Hex-Farbcode (6 Zeichen ohne #)",
                     u"Invalid hex color code (6 characters, without #)",
                     u"Code couleur hexadécimal invalide (6 caractères, sans #)",
                     u"Codice colore esadecimale non valido (6 caratteri, senza #)");
}

} // namespace orv
