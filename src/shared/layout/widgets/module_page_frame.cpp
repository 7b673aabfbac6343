/*
 * Keeps one page widget on show and moves it into or out of a FeatureShellGuard as the window's
 * width changes. The constructor and each resize end in arrange(), which asks showsModuleShell for
 * the wanted state and rebuilds only when that differs from the present one. The page survives
 * every crossing, while the guard is built anew each time the shell comes back.
 */
#include "shared/layout/widgets/module_page_frame.h"

#include <QVBoxLayout>

#include "core/scope/app_scope.h"
#include "core/theme/ui/build_context.h"
#include "shared/layout/widgets/base_feature_shell_layout.h"
#include "shared/layout/widgets/feature_shell_guard.h"

namespace orv {

ModulePageFrame::ModulePageFrame(AppScope& scope, Args args, QWidget* parent)
    : QWidget(parent), m_scope(&scope), m_args(std::move(args)), m_page(m_args.page) {
    // From here on only the QPointer m_page names the page, so no raw copy is left to dangle if
    // the page is destroyed.
    m_args.page = nullptr;
    setObjectName(QStringLiteral("modulePageFrame"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // Bare first; the shell takes the page over when the rule wants it.
    if (m_page)
        m_column->addWidget(m_page);
    arrange();
}

void ModulePageFrame::resizeEvent(QResizeEvent*) {
    arrange();
}

void ModulePageFrame::arrange() {
    if (!m_page || !m_scope)
        return;
    const bool shell = showsModuleShell(m_args.rule, window()->width(), m_args.path, m_args.tab.path);
    // m_guard doubles as the current state: resizes that stay on one side of the threshold stop
    // here.
    if (shell == (m_guard != nullptr))
        return;
    if (!shell) {
        // The page has to leave before the guard is deleted, since a Qt parent destroys its
        // children.
        m_page = m_guard->takeChild();
        m_column->removeWidget(m_guard);
        m_guard->deleteLater();
        m_guard = nullptr;
        if (m_page) {
            m_page->setParent(this);
            m_column->addWidget(m_page);
            // setParent() hides a widget, so it must be shown again.
            m_page->show();
        }
        return;
    }
    m_column->removeWidget(m_page);
    AppScope& scope = *m_scope;
    const AppTabItem tab = m_args.tab;
    m_guard = new FeatureShellGuard(
        scope,
        {.permissionKey = tab.permissionKey,
         .child = m_page,
         .desktopBuilder = [&scope, frame = m_args.desktopFrame](QWidget* parent, const AppTabItem& item,
                                                                 QWidget* child) -> QWidget* {
             if (frame)
                 return frame(parent, item, child);
             return BaseFeatureShellLayout::forTab(scope, item, child, parent);
         },
         .mobileBuilder = m_args.mobileFrame,
         .onActivated = m_args.onActivated,
         .checksAccess = m_args.shellChecksAccess},
        this);
    // The narrow fallback page's title speaks the current language.
    bindUi(m_guard, [guard = m_guard, id = tab.id] {
        guard->setTitle(localizedTabLabel(BuildContextX::l10n(guard), id));
    });
    m_column->addWidget(m_guard);
    m_guard->show();
}

} // namespace orv
