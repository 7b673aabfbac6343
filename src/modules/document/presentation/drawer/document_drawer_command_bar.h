#pragma once

#include "modules/document/services/drawer/document_drawer_commands.h"
#include "shared/controls/command_bar/widgets/tenant_command_bar.h"

namespace orv {

// The command bar above the documents drawer: the active tenant's drawer
// bar controller in the content bar frame, or nothing without a tenant.
class DocumentDrawerCommandBar : public TenantCommandBar<DocumentDrawerCommandBarHolder> {
    Q_OBJECT

public:
    explicit DocumentDrawerCommandBar(AppScope& scope, QWidget* parent = nullptr)
        : TenantCommandBar(scope, documentDrawerCommandBarControllerProvider, parent) {
        setObjectName(QStringLiteral("documentDrawerCommandBar"));
    }
};

} // namespace orv
