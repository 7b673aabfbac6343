/*
 * Builds full pages for the narrow layouts by placing rights content into a framed page with a
 * title and a back action. The folder rights page sends back through a navigation guard, which may
 * ask first or refuse, while the shares page hands back straight to its caller. Both set their
 * titles through one shared helper.
 */
#include "modules/document/presentation/rights_dialogs/folder_pages_mobile.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/theme/ui/build_context.h"
#include "modules/document/presentation/rights_dialogs/tenant_shared_dialog.h"
#include "modules/document/services/rights/folder_rights_rules.h"

namespace orv {

namespace {

// The page's title follows the language.
void bindTitle(NarrowFallbackPage* page, std::function<QString(const AppLocalizations&)> text) {
    QLabel* title = page->titleLabel();
    // The text function moves into the closure, so each run computes the title afresh from the
    // label's own localizations.
    bindUi(title, [title, text = std::move(text)] { title->setText(text(BuildContextX::l10n(title))); });
}

} // namespace

DocumentFolderRightsPageMobile::DocumentFolderRightsPageMobile(AppScope& scope, int folderId,
                                                               FolderRightsIdentity identity,
                                                               std::function<void()> close, QWidget* parent)
    : QWidget(parent), m_content(new FolderRightsContent(scope, folderId, identity)) {
    setObjectName(QStringLiteral("folderRightsPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The back action looks up m_guard when it is pressed, not here: the guard is created last,
    // and until then the null QPointer makes back do nothing.
    m_frame = new NarrowFallbackPage({.body = m_content,
                                      .back =
                                          [this] {
                                              if (m_guard)
                                                  m_guard->requestLeave();
                                          }},
                                     this);
    bindTitle(m_frame, &FolderRightsTexts::pageTitle);
    column->addWidget(m_frame);
    // Takes the same folder and tenant as the content, so the guard judges the very state the user
    // is editing.
    m_guard = new FolderRightsNavigationGuard(scope, folderId, identity.tenantId, this, std::move(close));
}

NarrowFallbackPage* createTenantSharedPageMobile(AppScope& scope, int tenantId, int rootFolderId,
                                                 const QString& rootFolderName, std::function<void()> back,
                                                 QWidget* parent) {
    auto* page = new NarrowFallbackPage(
        {.body = new TenantSharedContent(scope, tenantId, rootFolderId), .back = std::move(back)}, parent);
    page->setObjectName(QStringLiteral("tenantSharedPage"));
    // The folder name is captured by value because the closure outlives this call.
    bindTitle(page, [rootFolderName](const AppLocalizations& l) {
        return TenantSharedTexts::title(l) + rootFolderName;
    });
    return page;
}

} // namespace orv
