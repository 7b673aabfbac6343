#pragma once

#include <optional>

#include <QString>

#include "core/utils/callback.h"
#include "modules/document/services/actions/empty_office_document_helper.h"

class QWidget;

namespace orv {

struct EmptyOfficeDocumentDialogResult {
    OfficeDocumentType type = OfficeDocumentType::word;
    QString name; // trimmed, never empty, without the extension
};

// Texts a caller may give instead of the defaults (a blank template).
struct EmptyOfficeDocumentDialogTexts {
    std::optional<QString> typeTitle{};
    std::optional<QString> nameTitle{};
    std::optional<QString> nameLabel{};
};

// Which kind of blank office document, then under which name. done gets
// none when the user stops at either step; it runs while screen lives.
class EmptyOfficeDocumentDialog {
public:
    static void show(QWidget* screen, Callback<std::optional<EmptyOfficeDocumentDialogResult>> done,
                     const EmptyOfficeDocumentDialogTexts& texts = {});
};

// Word, Excel or PowerPoint; none when dismissed or cancelled ("Abbrechen").
class EmptyOfficeDocumentTypeDialog {
public:
    static void show(QWidget* screen, const QString& title, Callback<std::optional<OfficeDocumentType>> done);
};

// The name, with the kind's extension shown beside the field. The trimmed
// name must be usable as a file name: otherwise the dialog stays open and
// says why. Blanks only answer none, as does "Abbrechen".
class EmptyOfficeDocumentNameDialog {
public:
    static void show(QWidget* screen, const QString& label, const QString& title, OfficeDocumentType type,
                     Callback<std::optional<QString>> done);
};

} // namespace orv
