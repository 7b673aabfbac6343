/*
 * Ties one MyApp to the current scope: build() runs at construction and on each replaced scope,
 * and tearDown() runs before the old scope goes.
 */
#include "app/frame/widgets/app_frame_host.h"

#include <QVBoxLayout>

#include "core/scope/resettable_provider_scope.h"

namespace orv {

AppFrameHost::AppFrameHost(QWidget& window, ResettableProviderScope& scopes, MyApp::PageRegistry pages,
                           QObject* parent)
    : QObject(parent), m_window(window), m_pages(std::move(pages)) {
    auto* layout = new QVBoxLayout(&m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&scopes, &ResettableProviderScope::aboutToReplace, this, &AppFrameHost::tearDown);
    connect(&scopes, &ResettableProviderScope::scopeReplaced, this,
            [this](AppScope* scope) { build(*scope); });
    build(scopes.scope());
}

AppFrameHost::~AppFrameHost() {
    // The frame is a child of the window, not of this host, so it would stay behind without this.
    tearDown();
}

void AppFrameHost::tearDown() {
    // At once, not later: the scope is destroyed right after this.
    delete m_app;
}

void AppFrameHost::build(AppScope& scope) {
    // tearDown() deletes through a QPointer, so with no frame left this does nothing.
    tearDown();
    m_app = new MyApp(scope, m_pages, &m_window);
    m_window.layout()->addWidget(m_app);
    emit frameBuilt(m_app);
}

} // namespace orv
