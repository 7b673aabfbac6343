#pragma once

#include "modules/document/services/command_bar/document_main_command_bar.h"
#include "shared/controls/command_bar/widgets/tenant_command_bar.h"

namespace orv {

// The command bar above the documents result pane: the active tenant's main
// bar controller in the content bar frame, or nothing without a tenant.
// Takes the new controller after a change of language or tenant.
class DocumentsMainCommandBar : public TenantCommandBar<DocumentMainCommandBarHolder> {
    Q_OBJECT

public:
    explicit DocumentsMainCommandBar(AppScope& scope, QWidget* parent = nullptr);
};

} // namespace orv
