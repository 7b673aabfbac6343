/*
 * Keeps one workspace for the documents tab and moves it between the frames of the tab's routes.
 * Building a frame attaches it to the shared host, which makes the workspace on first use and puts
 * it into that frame; destroying the frame detaches it and passes the workspace to the last one
 * remaining. Inside it, the main area shows the routed page, a hint or a faint icon, depending on
 * the active tenant's results. Document pages are only borrowed, so the host returns a page before
 * the workspace moves on.
 */
#include "modules/document/presentation/shell/documents_shell.h"

#include <QVBoxLayout>

#include "core/l10n/app_localizations.h"
#include "core/session/session_manager.h"
#include "core/theme/ui/build_context.h"
#include "modules/document/presentation/result_list/document_result_commands.h"
#include "modules/document/state/result_list/document_result_list.h"
#include "modules/document/state/tree/document_tree_ui.h"
#include "shared/layout/widgets/base_feature_shell_layout.h"
#include "shared/layout/widgets/empty_selection_placeholder.h"

namespace orv {

namespace {

// An outlined sheet of paper (Material icon font).
constexpr char16_t kDocumentIcon = 0xe873;

QVBoxLayout* bareColumn(QWidget* widget) {
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

} // namespace

// m_pageBox is made before bindUi and followTenant because both lead to rebuild, which uses it.
DocumentsMainArea::DocumentsMainArea(AppScope& scope, QWidget* parent)
    : QWidget(parent), m_scope(scope), m_tenant(scope.read(activeTenantIdProvider)) {
    setObjectName(QStringLiteral("documentsMainArea"));
    QVBoxLayout* column = bareColumn(this);
    m_pageBox = new QWidget(this);
    bareColumn(m_pageBox);
    column->addWidget(m_pageBox);
    connect(&m_tenant, &StateHolder::changed, this, &DocumentsMainArea::followTenant);
    bindUi(this, [this] { rebuild(); });
    followTenant();
}

void DocumentsMainArea::setDocumentPage(QWidget* page) {
    if (page == m_page)
        return;
    // The previous page belongs to its route: it only leaves the box.
    if (m_page && m_pageBox->isAncestorOf(m_page))
        m_pageBox->layout()->removeWidget(m_page);
    m_page = page;
    if (m_page) {
        // setParent hides a widget, so show is needed afterwards. Whether the page can really be
        // seen is decided by m_pageBox in rebuild.
        m_page->setParent(m_pageBox);
        m_pageBox->layout()->addWidget(m_page);
        m_page->show();
    }
    rebuild();
}

void DocumentsMainArea::followTenant() {
    // The previous tenant's watch is dropped first. With no active tenant m_hasResults stays null,
    // which rebuild treats as having no results.
    m_hasResults.reset();
    if (const std::optional<int> tenantId = m_tenant.state()) {
        m_hasResults = m_scope.watch(documentResultListHasResultsProvider, *tenantId);
        connect(m_hasResults.get(), &StateHolder::changed, this, &DocumentsMainArea::rebuild);
    }
    rebuild();
}

void DocumentsMainArea::rebuild() {
    const bool hasResults = m_hasResults && m_hasResults->state();
    // Missing results win over a page: a page without results gives faintIcon, results without a
    // page give noDocument, and both together give document.
    const Showing next = !hasResults ? Showing::faintIcon : m_page ? Showing::document : Showing::noDocument;
    const AppLocalizations& l10n = BuildContextX::l10n(this);
    m_pageBox->setVisible(next == Showing::document);
    // The address of the localizations stands for the language of the built texts. m_texts starts
    // as null, so the first run gets past this check even though m_showing already says faintIcon.
    // The last test holds that a placeholder exists exactly when the document is not showing.
    if (next == m_showing && m_texts == &l10n && (m_placeholder != nullptr) == (next != Showing::document))
        return;
    m_showing = next;
    m_texts = &l10n;
    delete m_placeholder;
    m_placeholder = nullptr;
    if (next == Showing::document)
        return;
    EmptySelectionPlaceholder::Args args{.icon = kDocumentIcon, .dimmed = next == Showing::faintIcon};
    // Only this case has texts; the faint state shows the icon alone.
    if (next == Showing::noDocument) {
        args.title = DocumentResultCommands::noDocumentText(l10n);
        args.message =
            l10n.pick(u"Wählen Sie links ein Dokument aus.", u"Select a document on the left.",
                      u"Sélectionnez un document à gauche.", u"Seleziona un documento a sinistra.");
    }
    m_placeholder = new EmptySelectionPlaceholder(std::move(args), this);
    layout()->addWidget(m_placeholder);
    m_placeholder->show();
}

DocumentsWorkspaceHost::~DocumentsWorkspaceHost() {
    // A workspace between frames has no owner but this.
    if (m_workspace && !m_workspace->parentWidget())
        delete m_workspace;
}

// m_workspace is a QPointer, so a workspace destroyed along with a parent reads as null and is
// made anew here. The tab is used only at that moment. The new frame goes last in the list, which
// makes it the newest for detach.
void DocumentsWorkspaceHost::attach(DocumentsShellFrame* frame, const AppTabItem& tab) {
    if (!m_workspace) {
        m_mainArea = new DocumentsMainArea(m_scope);
        m_workspace = BaseFeatureShellLayout::forTab(m_scope, tab, m_mainArea);
    }
    m_frames.append(frame);
    moveTo(frame);
}

void DocumentsWorkspaceHost::detach(DocumentsShellFrame* frame) {
    m_frames.removeAll(frame);
    // Entries whose frames have already been destroyed read as null and are cleared out too, so
    // last() below finds a frame that is alive.
    m_frames.removeAll(nullptr);
    if (m_holder != frame || !m_workspace)
        return;
    m_holder = nullptr;
    QWidget* page = m_mainArea->documentPage();
    m_mainArea->setDocumentPage(nullptr);
    // A page its guard did not take back goes with its frame.
    if (page && page == frame->documentPage() && m_mainArea->isAncestorOf(page)) {
        page->hide();
        page->setParent(nullptr);
        page->deleteLater();
    }
    // The workspace has to leave the frame before Qt deletes the frame's children. If no frame is
    // left it waits hidden and without a parent for the next attach or the host's destructor.
    m_workspace->hide();
    m_workspace->setParent(nullptr);
    if (!m_frames.isEmpty())
        moveTo(m_frames.last());
}

void DocumentsWorkspaceHost::moveTo(DocumentsShellFrame* frame) {
    if (m_holder && m_holder != frame) {
        // The page of the frame left behind goes back to its guard.
        if (QWidget* old = m_holder->documentPage(); old && m_mainArea->isAncestorOf(old)) {
            m_mainArea->setDocumentPage(nullptr);
            old->hide();
            old->setParent(m_holder->parentWidget());
        }
    }
    // The workspace is placed in the frame's layout before it gets the frame's page. Changing the
    // parent has hidden it, hence the show at the end.
    m_holder = frame;
    m_workspace->setParent(frame);
    frame->layout()->addWidget(m_workspace);
    m_mainArea->setDocumentPage(frame->documentPage());
    m_workspace->show();
}

const Provider<DocumentsWorkspaceHost> documentsWorkspaceHostProvider{
    QStringLiteral("documentsWorkspaceHostProvider"),
    [](AppScope& scope) { return std::make_unique<DocumentsWorkspaceHost>(scope); }};

DocumentsShellFrame::DocumentsShellFrame(AppScope& scope, const AppTabItem& tab, QWidget* documentPage,
                                         QWidget* parent)
    : QWidget(parent), m_host(&scope.read(documentsWorkspaceHostProvider)), m_page(documentPage) {
    setObjectName(QStringLiteral("documentsShellFrame"));
    // The layout must exist before attach, because moveTo adds the workspace to it; m_page is
    // already set for the same reason.
    bareColumn(this);
    m_host->attach(this, tab);
}

DocumentsShellFrame::~DocumentsShellFrame() {
    // This runs while the frame is still a whole widget with its children, so detach can compare
    // it with the holder, read its page and take the workspace out.
    if (m_host)
        m_host->detach(this);
}

QWidget* buildDocumentsShellFrame(AppScope& scope, QWidget* parent, const AppTabItem& tab, QWidget* child) {
    // The folder list's route has no document page.
    QWidget* page = qobject_cast<DocumentsResultRoutePage*>(child) ? nullptr : child;
    return new DocumentsShellFrame(scope, tab, page, parent);
}

// The returned state is not needed; reading the provider for this tenant is the whole step.
void activateDocumentsTab(AppScope& scope, int tenantId) {
    scope.read(documentTreeUiProvider, tenantId);
}

} // namespace orv
