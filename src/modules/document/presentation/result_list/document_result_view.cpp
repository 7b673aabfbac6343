/*
 * Shows one tenant's documents as a single visible page and turns taps, menu choices and file
 * drops into document commands. followTenant rebuilds the tenant's subscriptions, and showState
 * works out the page anew from the folder list, the search and the selection, so it can run at any
 * time and as often as needed. A tap only changes the shared selection; on the desktop the
 * listener on that selection then moves the location, while narrow layouts push the document's
 * page themselves. The command bar is wired separately, one event loop turn after a new controller
 * is seen.
 */
#include "modules/document/presentation/result_list/document_result_view.h"

#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/components/widgets/failed_load_view.h"
#include "core/components/widgets/load_state_view.h"
#include "core/l10n/app_localizations.h"
#include "core/messages/app_message_bus.h"
#include "core/navigation/route_links.h"
#include "core/session/session_manager.h"
#include "core/theme/device_type.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "features/search/presentation/search_result/inside_result_view.h"
#include "features/search/presentation/search_result/result_context_menu.h"
#include "features/search/services/search_family_key.h"
#include "features/search/state/search_input_notifier.h"
#include "modules/document/document_routes.h"
#include "modules/document/models/result_document_model.h"
#include "modules/document/presentation/result_list/document_result_commands.h"
#include "modules/document/services/command_bar/document_main_command_bar.h"
#include "modules/document/state/action_availability/document_action_availability.h"
#include "modules/document/state/result_list/document_result_list.h"
#include "modules/document/state/result_list/document_tree_selection.h"
#include "modules/document/state/tree/document_tree_ui.h"

namespace orv {

namespace {

const QString kResultRoute = QString::fromLatin1(kDocumentsResultRoute);
const QString kDetailRoute = QString::fromLatin1(kDocumentsDetailRoute);

QString loadFailedText(const AppLocalizations& l) {
    return l.pick(u"Die Dokumente konnten nicht geladen werden.", u"The documents could not be loaded.",
                  u"Les documents n’ont pas pu être chargés.",
                  u"Non è stato possibile caricare i documenti.");
}

QString searchFailedText(const AppLocalizations& l) {
    return l.pick(u"Die Dokumentsuche ist fehlgeschlagen.", u"The document search failed.",
                  u"La recherche de documents a échoué.", u"La ricerca di documenti non è riuscita.");
}

QString noContentHitText(const AppLocalizations& l) {
    return l.pick(u"Kein passender Dokumentinhalt gefunden.", u"No matching document content found.",
                  u"Aucun contenu de document correspondant trouvé.",
                  u"Nessun contenuto corrispondente trovato nei documenti.");
}

QString unknownTypeText(const AppLocalizations& l) {
    return l.pick(u"Dateityp unbekannt, kann nicht geöffnet werden.",
                  u"The file type is unknown and cannot be opened.",
                  u"Le type de fichier est inconnu et ne peut pas être ouvert.",
                  u"Il tipo di file è sconosciuto e non può essere aperto.");
}

// The pointer borrows from the entry's object and must not be kept beyond it. An empty entry or
// one that is not a document gives null, which callers have to test.
const DocumentModel* documentOf(const ResultEntry& entry) {
    const auto* document = dynamic_cast<const ResultDocumentModel*>(entry.get());
    return document ? &document->model() : nullptr;
}

// A missing extension and one of blanks only both come back empty, so callers need a single test;
// " pdf " becomes "pdf".
QString extensionOf(const DocumentModel& document) {
    return document.ext.value_or(QString()).trimmed();
}

// What the pane reads of the search state.
struct SearchValues {
    QList<ResultEntry> hits;
    std::optional<Failure> failure;
    bool hasCommittedSearch = false;
    bool hasContentFilter = false;
    SearchHitsPhase hitsPhase = SearchHitsPhase::answered;
    std::optional<SearchCategory> selectedCategory;
};

// Without a search, or before it has a value, the defaults come back: no hits, no failure, nothing
// committed. showState then treats the pane as a plain folder list.
SearchValues searchValuesOf(const SearchInputNotifier* search) {
    if (!search || !search->state().hasValue())
        return {};
    const SearchInputState& state = search->state().value();
    const SearchFilterValueRef& contents = state.fileContentsFilter();
    // The filter counts only with text in it: a contents filter holding "  " is trimmed to nothing
    // and keeps the ordinary empty title.
    const bool filterText = contents && contents->text && !contents->text->trimmed().isEmpty();
    return {.hits = state.inlineResults().value_or(QList<ResultEntry>()),
            .failure = state.searchFailure(),
            .hasCommittedSearch = state.hasCommittedSearch(),
            .hasContentFilter = state.isFileContentsFilterAdded() && filterText,
            .hitsPhase = state.inlineHitsPhase(),
            .selectedCategory = state.selectedCategory()};
}

// Looks only at the kind of URL, not at whether the file exists. A drag holding one local file and
// one web link yields one path; dragged text yields none, which the drag handlers take as a reason
// to ignore the event.
QStringList localFiles(const QMimeData* mime) {
    QStringList paths;
    if (!mime || !mime->hasUrls())
        return paths;
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    return paths;
}

} // namespace

// Members are initialised in the order the header declares them, so m_state has to stay declared
// before m_message, which takes it as parent. The device type is read once: the layout choice
// holds for the life of the view.
DocumentResultView::DocumentResultView(AppScope& scope, QWidget* parent)
    : QWidget(parent), m_scope(scope), m_tenant(scope.read(activeTenantIdProvider)),
      m_desktop(isDesktopLayout(scope.read(deviceTypeProvider))),
      m_commands(new DocumentResultCommands(scope, this)),
      m_state(new LoadStateView(
          scope,
          [this](const AppLocalizations& l) {
              // Chosen when the text is asked for, not when the view is built, so m_searchFailed
              // must be right before a failure is shown.
              return m_searchFailed ? searchFailedText(l) : loadFailedText(l);
          },
          this)),
      m_message(new QLabel(m_state)), m_borderFade(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("documentResultView"));
    setAcceptDrops(m_desktop);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_state);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_state->addPage(m_message);

    m_borderFade->setDuration(kBorderAnimationMs);
    // The animation only moves m_border; update() asks for the repaint in which paintEvent turns
    // that value into the border's opacity.
    connect(m_borderFade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_border = value.toDouble();
        update();
    });

    // The tenant holder lives in the scope, which outlives the view.
    connect(&m_tenant, &StateHolder::changed, this, &DocumentResultView::followTenant);
    // Should this run before followTenant below, m_selected is still null and showState merely
    // shows the waiting page.
    bindUi(this, [this] {
        applyTextStyle(m_message, BuildContextX::textStyle(m_message, UITextRole::body, UIRegion::content));
        showState();
    });
    // The connection above reports later changes only; the tenant that is already active has to be
    // taken up by hand.
    followTenant();
}

// Defined here because the header only forward-declares SelectedFolderResultList, and destroying a
// unique_ptr needs the complete type.
DocumentResultView::~DocumentResultView() = default;

QString DocumentResultView::messageText() const {
    return m_message->text();
}

// Drops everything tied to the former tenant before subscribing for the new one. With no active
// tenant all of it stays empty and showState, reached through followSearch, shows the waiting
// page.
void DocumentResultView::followTenant() {
    m_selected.reset();
    m_folderKey.reset();
    m_holder.reset();
    // The selection is borrowed from the scope and lives on, so forgetting the pointer is not
    // enough: still connected, the former tenant's selection would go on driving this view.
    if (m_selection)
        m_selection->disconnect(this);
    m_selection = nullptr;
    if (const std::optional<int> tenantId = m_tenant.state()) {
        m_selected =
            std::make_unique<SelectedFolderResultList>(m_scope, *tenantId, this, [this] { showState(); });
        m_folderKey = m_scope.watch(documentSelectedGroupKeyProvider, *tenantId);
        connect(m_folderKey.get(), &StateHolder::changed, this, &DocumentResultView::folderChanged);
        // The selection lives for the scope's life.
        m_selection = &m_scope.read(documentResultListSelectionProvider, *tenantId);
        connect(m_selection, &StateHolder::changed, this, &DocumentResultView::selectionChanged);
        m_holder = m_scope.watch(documentMainCommandBarControllerProvider, *tenantId);
        connect(m_holder.get(), &StateHolder::changed, this, &DocumentResultView::wireCommandBar);
    }
    // Comes last because it ends in showState, which reads the folder list, selection and command
    // bar holder set up above.
    followSearch();
}

// The key includes the tenant, so a change of tenant leads to another search state. The old one is
// disconnected first, or its changes would still redraw the pane.
void DocumentResultView::followSearch() {
    if (m_search)
        m_search->disconnect(this);
    m_search = nullptr;
    if (const std::optional<int> tenantId = m_tenant.state()) {
        const SearchInputKey key{
            SearchFamilyKey::fromContext(documentsResultPath(), m_scope.read(deviceTypeProvider)), *tenantId};
        // The search state is kept for the scope's life once read.
        m_search = &m_scope.read(inputSearchProvider, key);
        connect(m_search, &StateHolder::changed, this, &DocumentResultView::showState);
    }
    showState();
}

// Waiting and failure are known to m_state alone; m_showing holds the last page put up by show(),
// and counts when neither of the two applies.
DocumentResultView::Showing DocumentResultView::showing() const {
    return m_state->showingAs(Showing::waiting, Showing::failure, m_showing);
}

FailedLoadView* DocumentResultView::failure() const {
    return m_state->failure();
}

QString DocumentResultView::failureText() const {
    return m_state->failureText();
}

// Waiting returns before m_showing is set, so the field keeps naming the last real page. After
// list, then waiting, it still says list, and showFailure relies on that.
void DocumentResultView::show(Showing showing, const QString& text) {
    switch (showing) {
    case Showing::waiting:
    case Showing::failure:
        m_state->showProgress();
        return;
    case Showing::selectFolder:
    case Showing::message:
        m_message->setText(text);
        m_state->showPage(m_message);
        break;
    case Showing::list:
        // m_view is null until showState has built it, so this case may only be asked for after
        // that.
        m_state->showPage(m_view);
        break;
    }
    m_showing = showing;
}

void DocumentResultView::showFailure(bool search, const Failure& failure) {
    // A list shown stays under the failure; the folder's message is no
    // list of it.
    if (m_showing != Showing::list)
        m_state->showProgress();
    // Set before the failure is handed over, since the text callback given to m_state reads it to
    // pick between the folder's and the search's wording.
    m_searchFailed = search;
    m_state->showFailure(failure);
}

// Keeps the location still while the folder's documents are loading or have failed; both change
// handlers ask it before navigating.
bool DocumentResultView::showsFolderData() const {
    DocumentResultList* list = m_selected ? m_selected->list() : nullptr;
    return list && list->state().hasValue();
}

// The first case that applies wins: no tenant, no folder, folder failed, folder loading, search
// failed, search busy, then the list. The folder comes before the search, so even a committed
// search shows the select-folder text while no folder is selected.
void DocumentResultView::showState() {
    if (!m_selected)
        return show(Showing::waiting);
    // The holder's signal tells only of later changes, so the controller present from the start is
    // picked up here. Repeated calls return early once it is wired.
    wireCommandBar();
    const AppLocalizations& l = BuildContextX::l10n(this);
    DocumentResultList* list = m_selected->list();
    if (!list)
        return show(Showing::selectFolder, DocumentResultCommands::selectFolderText(l));
    const AsyncValue<GenericResultViewState>& state = list->state();
    if (state.hasError())
        return showFailure(false, state.failure());
    if (!state.hasValue()) {
        // A reload keeps the list it reloads.
        if (!(state.previousValue() && showing() == Showing::list))
            show(Showing::waiting);
        return;
    }

    const SearchValues search = searchValuesOf(m_search);
    // No category chosen compares unequal, so it counts as not documents. A search in another
    // category leaves the folder's list in place, and its failure is not shown here.
    const bool documentsCategory = search.selectedCategory == SearchCategory::documents;
    if (documentsCategory && search.failure)
        return showFailure(true, *search.failure);
    const bool searchMode = search.hasCommittedSearch && documentsCategory;
    if (searchMode && search.hitsPhase == SearchHitsPhase::busy)
        return show(Showing::waiting);

    std::optional<DocumentModel> selected = m_selection ? m_selection->state() : std::nullopt;
    // The menu source is shared and could be held longer than this view, hence the guarded
    // pointer. The tap callbacks below can capture this directly, as they belong to a widget
    // inside the view.
    QPointer<DocumentResultView> self(this);
    // Changing entries are greyed in a folder the user may only read.
    auto writable = [&scope = m_scope, tenantId = list->key().tenantId] {
        // Looked up when the menu asks, so the answer follows the folder selected at that moment.
        // Without tree state the folder counts as read-only.
        const DocumentTreeUi* tree = scope.existing(documentTreeUiProvider, tenantId);
        return tree && writableFolderSelected(*tree);
    };
    auto menu = std::make_shared<DocumentContextMenuDataSource>(
        l,
        [self](const std::optional<ResultEntry>& item, DocumentListContextAction action) {
            if (self)
                self->onContextAction(item, action);
        },
        std::move(writable));
    // Outside search mode an empty list is passed, so hits left from another search do not reach
    // the pane. Rows can be dragged only on the desktop and only from the folder's list, and
    // narrow layouts get no double tap handler.
    InsideResultView::Params params{
        .state = state.value(),
        .isSearchMode = searchMode,
        .searchResults = searchMode ? search.hits : QList<ResultEntry>(),
        .searchEmptyTitle =
            search.hasContentFilter ? std::optional<QString>(noContentHitText(l)) : std::nullopt,
        .draggable = m_desktop && !searchMode,
        .onTap = [this](const ResultEntry& entry) { onTap(entry); },
        .onDoubleTap = m_desktop ? std::function<void(const ResultEntry&)>(
                                       [this](const ResultEntry& entry) { onDoubleTap(entry); })
                                 : nullptr,
        .selectedItem = selected ? ResultEntry(ResultDocumentModel::fromModel(*selected)) : ResultEntry(),
        .contextMenu = ResultContextMenu::over<DocumentListContextAction>(std::move(menu))};
    // Built when there is first a list to show; later calls hand new parameters to the same
    // widget, which keeps pointers from resultView() valid.
    if (!m_view) {
        m_view = new InsideResultView(std::move(params), m_state);
        m_state->addPage(m_view);
    } else {
        m_view->setParams(std::move(params));
    }
    show(Showing::list);
}

// Compares controllers rather than holders, because a holder can come to offer another controller.
// m_wired is a guarded pointer: it clears when the controller is destroyed, so a new one at the
// same address is still wired.
void DocumentResultView::wireCommandBar() {
    if (!m_holder)
        return;
    DocumentMainCommandBarController* controller = &m_holder->controller();
    if (m_wired == controller)
        return;
    // Noted before the timer fires; otherwise a second showState in the same turn would queue the
    // wiring twice.
    m_wired = controller;
    QPointer<DocumentMainCommandBarController> target(controller);
    // After the frame: the bar shows before its commands are set.
    QTimer::singleShot(0, this, [target, commands = QPointer<DocumentResultCommands>(m_commands)] {
        // By the time the timer fires the controller may have been destroyed or disposed. The view
        // going away cancels the timer, as it is the context object.
        if (!target || target->isDisposed() || !commands)
            return;
        using K = DocumentMainCommandKey;
        // Turns a command into a callback that tests the commands object on each call. Should the
        // controller outlive the view, pressing a button does nothing.
        const auto run = [commands](void (DocumentResultCommands::*command)()) {
            return [commands, command] {
                if (commands)
                    (commands.data()->*command)();
            };
        };
        target->setCallbackOnAction(K::addFile, run(&DocumentResultCommands::_cmdCreateEmptyDocument));
        // The plain button creates an empty document, while the split menu sends an id that picks
        // one of three ways to add. An id matching none of them falls through the switch without
        // effect.
        target->setCallbackOnSplitAction(K::addFile, [commands](int id) {
            if (!commands)
                return;
            switch (DocumentAddFileItem(id)) {
            case DocumentAddFileItem::importFiles:
                return commands->_cmdAddSelected();
            case DocumentAddFileItem::blankDocument:
                return commands->_cmdCreateEmptyDocument();
            case DocumentAddFileItem::fromTemplate:
                return commands->_cmdCreateDocumentFromTemplate();
            }
        });
        target->setCallbackOnAction(K::inProgress, run(&DocumentResultCommands::_cmdInProgress));
        target->setCallbackOnAction(K::openFile, run(&DocumentResultCommands::_cmdOpenSelected));
        target->setCallbackOnAction(K::copyFile, run(&DocumentResultCommands::_cmdCopySelected));
        target->setCallbackOnAction(K::renameFile, run(&DocumentResultCommands::_cmdRenameSelected));
        target->setCallbackOnAction(K::removeFile, run(&DocumentResultCommands::_cmdDeleteSelected));
    });
}

void DocumentResultView::onTap(const ResultEntry& entry) {
    const DocumentModel* document = documentOf(entry);
    if (!document || !m_selection)
        return;
    // On the desktop this already leads to navigation through selectionChanged and
    // followSelection, so pushing the page below as well would navigate twice.
    m_selection->select(*document);
    if (m_desktop)
        return; // the selection listener navigates
    Navigator* navigator = navigatorOf(m_scope);
    if (!navigator)
        return;
    // Narrow layouts fall back to the document's type: with no extension and type "pdf" the page
    // opens with ext "pdf". followSelection has no such fallback and stays where it is.
    QString ext = extensionOf(*document);
    if (ext.isEmpty())
        ext = document->type.value_or(QString());
    navigator->pushNamed(
        kDetailRoute, {{QStringLiteral("id"), QString::number(document->id)}, {QStringLiteral("ext"), ext}},
        {}, this, [](QVariant) {}, QVariant::fromValue(*document));
}

void DocumentResultView::onDoubleTap(const ResultEntry& entry) {
    const DocumentModel* document = documentOf(entry);
    if (!document || !m_selection)
        return;
    // Must come before the command, which takes no document but reads the selection when it runs.
    m_selection->select(*document);
    m_commands->_cmdOpenSelected();
}

// The clicked row is selected first, so the command acts on it and not on the row highlighted
// before. A click on empty space or on an entry that is no document leaves the selection as it
// was.
void DocumentResultView::onContextAction(const std::optional<ResultEntry>& item,
                                         DocumentListContextAction action) {
    if (item && m_selection) {
        if (const DocumentModel* document = documentOf(*item))
            m_selection->select(*document);
    }
    using A = DocumentListContextAction;
    using C = DocumentResultCommands;
    // The switch has no default and the call below uses whatever was set, so a new menu action
    // needs its own case here.
    void (C::*command)() = nullptr;
    switch (action) {
    case A::import:
        command = &C::_cmdAddSelected;
        break;
    case A::createEmptyDocument:
        command = &C::_cmdCreateEmptyDocument;
        break;
    case A::createFromTemplate:
        command = &C::_cmdCreateDocumentFromTemplate;
        break;
    case A::open:
        command = &C::_cmdOpenSelected;
        break;
    case A::openLocalDocumentLocation:
        command = &C::_cmdOpenLocalDocumentLocation;
        break;
    case A::copy:
        command = &C::_cmdCopySelected;
        break;
    case A::rename:
        command = &C::_cmdRenameSelected;
        break;
    case A::download:
        command = &C::_cmdDownloadSelected;
        break;
    case A::viewOnline:
        command = &C::_cmdToggleWebVisibilitySelected;
        break;
    case A::copyDownloadLink:
        command = &C::_cmdCopySelectedDocumentDownloadLink;
        break;
    case A::delete_:
        command = &C::_cmdDeleteSelected;
        break;
    }
    (m_commands->*command)();
}

void DocumentResultView::selectionChanged() {
    showState(); // the highlighted row
    // The row is redrawn on every layout, but only the desktop ties the location to the selection,
    // and only once the folder's documents are there.
    if (m_desktop && showsFolderData())
        followSelection(true);
}

// Passes false because the user changed the folder, not the document: a selected document without
// extension should not bring up the unknown type notice again.
void DocumentResultView::folderChanged() {
    if (m_desktop && m_folderKey && m_folderKey->state() && showsFolderData())
        followSelection(false);
}

// Goes to the folder list when nothing is selected and to the document's page otherwise. The
// target is compared with the current location first, so repeated signals do not navigate again; a
// route that yields no location leaves everything as it is.
void DocumentResultView::followSelection(bool tellUnknown) {
    Navigator* navigator = navigatorOf(m_scope);
    if (!navigator || !m_selection)
        return;
    const std::optional<RouteMatch>& current = navigator->current();
    const QString here = current ? current->location : QString();
    const std::optional<DocumentModel>& selected = m_selection->state();
    if (!selected) {
        const std::optional<QString> target = navigator->locationFor(kResultRoute);
        if (target && *target != here)
            navigator->goNamed(kResultRoute);
        return;
    }
    const QString ext = extensionOf(*selected);
    if (ext.isEmpty()) {
        if (tellUnknown)
            m_scope.read(appMessageBusProvider).info(unknownTypeText(BuildContextX::l10n(this)));
        return;
    }
    // The extension comes from the server: it travels as a parameter, which
    // the route table encodes, never as text put into a location.
    const QMap<QString, QString> params{{QStringLiteral("id"), QString::number(selected->id)},
                                        {QStringLiteral("ext"), ext}};
    // With document 7 and "pdf" already open both locations are equal and nothing happens;
    // selecting document 8 gives another location and moves there.
    const std::optional<QString> target = navigator->locationFor(kDetailRoute, params);
    if (target && *target != here)
        navigator->goNamed(kDetailRoute, params, {}, QVariant::fromValue(*selected));
}

void DocumentResultView::setDragging(bool dragging) {
    // Without this, a repeated call with the same value would restart the fade.
    if (m_dragging == dragging)
        return;
    m_dragging = dragging;
    m_borderFade->stop();
    // Starts from the opacity reached so far: files leaving when the border stands at 0.4 fade it
    // from 0.4 to 0, without a jump to full.
    m_borderFade->setStartValue(m_border);
    m_borderFade->setEndValue(dragging ? 1.0 : 0.0);
    m_borderFade->start();
}

void DocumentResultView::dragEnterEvent(QDragEnterEvent* event) {
    // The narrow layouts have no drop zone.
    if (!m_desktop || localFiles(event->mimeData()).isEmpty())
        return event->ignore();
    event->acceptProposedAction();
    setDragging(true);
}

// Applies the same test as the enter event, so a drag accepted there is not refused while it moves
// across the pane.
void DocumentResultView::dragMoveEvent(QDragMoveEvent* event) {
    if (!m_desktop || localFiles(event->mimeData()).isEmpty())
        return event->ignore();
    event->acceptProposedAction();
}

void DocumentResultView::dragLeaveEvent(QDragLeaveEvent* event) {
    event->accept();
    setDragging(false);
}

void DocumentResultView::dropEvent(QDropEvent* event) {
    // Narrow layouts get an empty list here and so share the exit for drops without local files.
    const QStringList paths = m_desktop ? localFiles(event->mimeData()) : QStringList();
    if (paths.isEmpty())
        return event->ignore();
    event->acceptProposedAction();
    // Tells the user when no folder is selected; otherwise uploads.
    m_commands->dropFiles(paths);
    // Qt sends no leave event after a drop, so the border has to be faded out here.
    setDragging(false);
}

void DocumentResultView::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (m_border <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor color = toQColor(BuildContextX::colors(this).primary);
    // Fading scales the full opacity: halfway in, 0.7 * 0.5 gives an alpha of 0.35.
    color.setAlphaF(kBorderOpacity * m_border);
    painter.setPen(QPen(color, kBorderWidth));
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so a 1.5 wide line needs an inset of 0.75 on each side;
    // without it the outer half would fall outside the widget and be clipped.
    const double inset = kBorderWidth / 2;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), kBorderRadius,
                            kBorderRadius);
}

} // namespace orv
