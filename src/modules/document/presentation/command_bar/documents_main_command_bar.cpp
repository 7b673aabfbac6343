/*
 * Hands the tenant command bar the provider of the documents' main bar controller and names the
 * widget.
 */
#include "modules/document/presentation/command_bar/documents_main_command_bar.h"

namespace orv {

DocumentsMainCommandBar::DocumentsMainCommandBar(AppScope& scope, QWidget* parent)
    : TenantCommandBar(scope, documentMainCommandBarControllerProvider, parent) {
    setObjectName(QStringLiteral("documentsMainCommandBar"));
}

} // namespace orv
