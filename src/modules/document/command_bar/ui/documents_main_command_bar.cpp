#include "modules/document/command_bar/ui/documents_main_command_bar.h"

#include <QHBoxLayout>

#include "core/session/session_manager.h"
#include "modules/document/command_bar/document_main_command_bar.h"
#include "shared/controls/command_bar/widgets/super_commandbar.h"

namespace orv {

DocumentsMainCommandBar::DocumentsMainCommandBar(AppScope& scope, QWidget* parent)
    : QWidget(parent), m_scope(scope), m_tenant(scope.read(activeTenantIdProvider)),
      m_row(new QHBoxLayout(this)) {
    setObjectName(QStringLiteral("documentsMainCommandBar"));
    m_row->setContentsMargins(0, 0, 0, 0);
    // The tenant holder lives in the scope, which outlives the bar.
    connect(&m_tenant, &StateHolder::changed, this, &DocumentsMainCommandBar::bindTenant);
    bindTenant();
}

DocumentsMainCommandBar::~DocumentsMainCommandBar() {
    // The bar draws the holder's controller: it goes first.
    delete m_frame;
}

void DocumentsMainCommandBar::bindTenant() {
    if (m_holder)
        m_holder->disconnect(this);
    Watch<DocumentMainCommandBarHolder> previous = std::move(m_holder);
    if (const std::optional<int> tenant = m_tenant.state()) {
        m_holder = m_scope.watch(documentMainCommandBarControllerProvider, *tenant);
        connect(m_holder.get(), &StateHolder::changed, this, &DocumentsMainCommandBar::rebuild);
    }
    rebuild();
}

void DocumentsMainCommandBar::rebuild() {
    delete m_frame;
    m_bar = nullptr;
    if (!m_holder) {
        // Without a tenant: an empty box of size zero.
        setFixedHeight(0);
        return;
    }
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    m_bar = new SuperCommandbar(&m_holder->controller());
    m_frame = new ContentCommandBarTemplate(m_bar, this);
    m_row->addWidget(m_frame);
}

} // namespace orv
