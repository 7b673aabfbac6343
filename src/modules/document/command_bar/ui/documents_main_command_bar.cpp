/*
 * Hands the document controller provider to the TenantCommandBar base and sets the widget's object
 * name.
 */
#include "modules/document/command_bar/ui/documents_main_command_bar.h"

namespace orv {

DocumentsMainCommandBar::DocumentsMainCommandBar(AppScope& scope, QWidget* parent)
    : TenantCommandBar(scope, documentMainCommandBarControllerProvider, parent) {
    setObjectName(QStringLiteral("documentsMainCommandBar"));
}

} // namespace orv
