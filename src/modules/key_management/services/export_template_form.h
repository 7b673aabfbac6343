#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include "modules/key_management/models/key_receipt_template_model.h"

namespace orv {

class AppLocalizations;

// What the export-template screen edits, as the user typed it.
struct ExportTemplateForm {
    QString header;
    QString footer;
    QString color;
    QString nextcloudPath;
    bool showAddress = true;
    bool showContact = true;
    bool showDepot = true;
    bool showRemark = true;
    bool showInfo = false;
    std::optional<QByteArray> logo;

    // The template of a tenant that has stored none: the four usual fields
    // shown, no info field, no texts, no logo.
    static KeyReceiptTemplateModel defaultTemplate(qint64 tenantId);
    static ExportTemplateForm from(const KeyReceiptTemplateModel& stored);

    // The template to store: texts trimmed (empty ones absent), the logo as
    // held (absent after removal); the tenant stays that of inHand.
    KeyReceiptTemplateModel toTemplate(const KeyReceiptTemplateModel& inHand) const;
};

// The colour field's message, or none when the value is acceptable: blank
// (no colour), or six characters once trimmed and one "#" taken out.
std::optional<QString> validateTemplateColor(const AppLocalizations& l10n, const QString& value);

} // namespace orv
