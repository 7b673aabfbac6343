#pragma once

#include <QPointer>
#include <QWidget>

#include "core/scope/app_scope.h"

class QHBoxLayout;

namespace orv {

class ActiveTenantIdNotifier;
class DocumentMainCommandBarHolder;
class SuperCommandbar;

// The command bar above the documents result pane: the active tenant's main
// bar controller in the content bar frame, or nothing without a tenant.
// Takes the new controller after a change of language or tenant.
class DocumentsMainCommandBar : public QWidget {
    Q_OBJECT

public:
    explicit DocumentsMainCommandBar(AppScope& scope, QWidget* parent = nullptr);
    ~DocumentsMainCommandBar() override;

    // Null without a tenant.
    SuperCommandbar* bar() const { return m_bar; }

private:
    void bindTenant();
    void rebuild();

    AppScope& m_scope;
    ActiveTenantIdNotifier& m_tenant;
    Watch<DocumentMainCommandBarHolder> m_holder;
    QHBoxLayout* m_row;
    QPointer<QWidget> m_frame;
    SuperCommandbar* m_bar = nullptr;
};

} // namespace orv
