/*
 * Runs the page of one document: it follows the active tenant, watches the preview address and the
 * current record, and turns their states into progress, failure or a preview pane. followTenant()
 * sets up or drops the two watches, and their changes lead to render(), which keeps the pane if
 * address and record are the same and otherwise builds a new one. The page owns the mode, so it
 * outlasts each pane and is shared by the app bar and the pane's buttons.
 */
#include "modules/document/presentation/preview/documents_main.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/components/widgets/load_state_view.h"
#include "core/session/session_manager.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "modules/document/presentation/preview/document_preview_content.h"
#include "modules/document/presentation/preview/preview_parts.h"
#include "modules/document/state/document_preview_url.h"
#include "modules/document/state/result_list/document_tree_selection.h"

namespace orv {

DocumentsMain::DocumentsMain(AppScope& scope, Params params, QWidget* parent)
    : DocumentsMain(scope, scope.read(activeTenantIdProvider), std::move(params), parent) {}

DocumentsMain::DocumentsMain(AppScope& scope, TenantState& tenant, Params params, QWidget* parent)
    : QWidget(parent), m_scope(scope), m_tenant(tenant), m_params(std::move(params)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_appBar = new QWidget(this);
    m_appBar->setObjectName(QStringLiteral("documentPreviewAppBar"));
    auto* bar = new QHBoxLayout(m_appBar);
    bar->setContentsMargins(16, 6, 8, 6);
    m_title = new QLabel(m_appBar);
    bar->addWidget(m_title, 1);
    m_buttons =
        PreviewModeButtons::add(bar, m_mode, [this](DocumentPreviewMode mode) { setPreviewMode(mode); });
    column->addWidget(m_appBar);
    bindUi(this, [this] {
        m_title->setText(BuildContextX::l10n(this).pick(u"Dokumentvorschau", u"Document preview",
                                                        u"Aperçu du document", u"Anteprima documento"));
        applyTextStyle(m_title, BuildContextX::textStyle(this, UITextRole::title, UIRegion::content));
    });

    m_view = new LoadStateView(
        scope,
        [](const AppLocalizations& l10n) {
            return l10n.pick(u"Das Dokument konnte nicht geladen werden.",
                             u"The document could not be loaded.", u"Le document n’a pas pu être chargé.",
                             u"Non è stato possibile caricare il documento.");
        },
        this);
    m_view->setProgressPage(makePreviewProgressPage(m_view));
    m_error = new PreviewErrorView(scope, m_view);
    m_view->setFailurePage(m_error, m_error->failure());
    column->addWidget(m_view, 1);

    // The signal reports later changes only, so the direct call below takes in the tenant already
    // active. Both come after m_view is set up, since render() uses it.
    connect(&m_tenant, &StateHolder::changed, this, &DocumentsMain::followTenant);
    followTenant();
    updateAppBar();
}

// Members such as m_url are destroyed before the QWidget base deletes its children, so a pane left
// to the base would outlive the watches.
DocumentsMain::~DocumentsMain() {
    // The pane goes first, while the holders it was built from still live.
    delete m_content;
}

bool DocumentsMain::isLoading() const {
    return m_view->showing() == LoadStateView::Showing::progress;
}

bool DocumentsMain::showsAppBar() const {
    return !m_appBar->isHidden();
}

QString DocumentsMain::appBarTitle() const {
    return m_title->text();
}

void DocumentsMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateAppBar();
}

// Opened in tenant 7, the page takes 7 as its own. A switch to 9 makes showing false, so the
// watches and the pane go and progress appears; back in 7 both are watched anew and the pane is
// rebuilt.
void DocumentsMain::followTenant() {
    const std::optional<int> active = m_tenant.state();
    // The page shows a document of the tenant it was opened in (the first
    // one it sees): the same id in another tenant is another document, so
    // after a switch nothing is asked for until that tenant is back.
    if (!m_ownTenant && active)
        m_ownTenant = active;
    const bool showing = active && active == m_ownTenant;
    // The key would be the same as before, so the running watches and the pane are kept.
    if (showing && m_url.get())
        return;
    // Cut before the watches are released, so that no holder of the old key can still call
    // render().
    for (const QMetaObject::Connection& c : std::as_const(m_watching))
        disconnect(c);
    m_watching.clear();
    delete m_content;
    m_url = {};
    m_current = {};
    if (showing) {
        const DocumentKey key{m_params.documentId, *m_ownTenant};
        m_url = m_scope.watch(documentPreviewUrlProvider, key);
        m_current = m_scope.watch(currentDocumentProvider, key);
        m_watching << connect(m_url.get(), &StateHolder::changed, this, &DocumentsMain::render)
                   << connect(m_current.get(), &StateHolder::changed, this, &DocumentsMain::render);
    }
    // Needed in both cases: to show what the new holders already know, or progress when nothing is
    // watched.
    render();
}

// Checks in a fixed order: no watch, then a pane whose address is being renewed, then the settled
// address. The later steps read m_url and m_current, which are set only when something is watched.
void DocumentsMain::render() {
    if (!m_url.get()) {
        delete m_content;
        m_view->showProgress();
        return;
    }
    // A preview shown stays while its address is asked again, also after a
    // failed renewal (which is said above it).
    if (m_content && m_url->state().isLoading()) {
        m_view->showPage(m_content);
        return;
    }
    const QString* address = m_view->settle(m_url->state());
    // m_content is left alone here, so an earlier pane is still there for the next address to be
    // compared with.
    if (!address)
        return;
    // Starts from a copy of m_params, so if the record later disappears from the holder, the one
    // the page was opened with is used again.
    DocumentPreviewSubject subject = m_params;
    if (m_current->state())
        subject.document = m_current->state();
    DocumentPreviewSource source{
        .address = *address, .subject = std::move(subject), .tenantId = m_ownTenant.value_or(0)};
    // The same address and record keep the pane (and its download).
    const auto recordText = [](const DocumentPreviewSource& s) {
        return s.subject.document ? s.subject.document->toString() : QString();
    };
    if (m_content && m_content->source().address == source.address &&
        recordText(m_content->source()) == recordText(source)) {
        m_view->showPage(m_content);
        return;
    }
    // A pane cannot be given another source, so a changed address or record means a new one. It
    // starts in m_mode, which keeps the user's choice.
    delete m_content;
    m_content = new DocumentPreviewContent(m_scope, std::move(source), m_mode,
                                           [this](DocumentPreviewMode mode) { setPreviewMode(mode); });
    m_view->showPage(m_content);
}

// Both sets of buttons lead here and both are updated from here, so they still agree when a resize
// moves the buttons from one place to the other. Without a pane the mode is only stored, and
// render() passes it to the next one.
void DocumentsMain::setPreviewMode(DocumentPreviewMode mode) {
    if (mode == m_mode)
        return;
    m_mode = mode;
    m_buttons.select(mode);
    if (m_content)
        m_content->setMode(mode);
}

void DocumentsMain::updateAppBar() {
    m_appBar->setHidden(DocumentPreviewRules::showsModeButtonsInPane(window()->width()));
}

} // namespace orv
