/*
 * Shows the templates of one root folder in a dialog and offers the actions on them.
 * DocumentTemplateContent watches the list and rebuilds its tiles from it; a tap opens a template,
 * and the menu button leads through openMenu() to rename, download, duplicate, link and delete.
 * The header's buttons import a file or create a blank document in the same root folder. No action
 * edits the tiles itself: they pass the work to the document services, and the tiles follow when
 * the watched list changes. Questions and pickers answer later through callbacks, several of which
 * hold their screen by QPointer.
 */
#include "modules/document/presentation/template_dialogs/document_template_dialog.h"

#include <algorithm>
#include <memory>

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>

#include "core/components/widgets/failed_load_view.h"
#include "core/components/widgets/load_state_view.h"
#include "core/logging/app_logger.h"
#include "core/messages/app_message_bus.h"
#include "core/services/system/ui/file_import_service.h"
#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/widgets/elided_label.h"
#include "modules/document/presentation/dialogs/document_conflict_dialogs.h"
#include "modules/document/presentation/dialogs/empty_office_document_dialogs.h"
#include "modules/document/presentation/template_dialogs/template_dialog_parts.h"
#include "modules/document/presentation/template_dialogs/template_share_dialog.h"
#include "modules/document/services/actions/document_commands.h"
#include "modules/document/services/actions/document_working_copies.h"
#include "modules/document/services/helpers/file_name_validator_helper.h"
#include "modules/document/services/templates/template_dialog_rules.h"
#include "shared/controls/context_menu/widgets/super_context_menu_controller.h"
#include "shared/controls/document_tile/widgets/document_tile.h"
#include "shared/dialogs/widgets/app_dialog.h"
#include "shared/dialogs/widgets/question_dialogs.h"

namespace orv {

namespace {

// The largest size of the dialog; a smaller host window shrinks it.
constexpr QSize kDialogSize(900, 450);

using TemplateDialogParts::divider;
using TemplateDialogParts::iconButton;

const AppLocalizations& l10nOf(const QWidget* widget) {
    return BuildContextX::l10n(widget);
}

// Passed as the callback where nothing is left to do here after a command.
void ignore(Unit) {}

} // namespace

// A link icon whose tooltip can name the root folder the template comes from. It keeps its own
// watch on that folder, so the tooltip is filled in when the folder arrives after the icon is
// shown.
LinkedTemplateIcon::LinkedTemplateIcon(AppScope& scope, int tenantId, const DocumentModel& document,
                                       QWidget* parent)
    : QLabel(parent) {
    setFixedSize(kSize, kSize);
    // The source's root folder: the link points at the source template.
    const int sourceId = isLinkedTemplate(document) ? *document.origId : document.id;
    // For a linked template the folder is looked up by origId: a link with id 12 and origId 7
    // watches the folder of document 7. isLinkedTemplate() therefore has to be false when origId
    // is unset, as the value is read without a further check.
    m_rootFolder = scope.watch(rootFoldersByDocumentProvider, DocumentKey{sourceId, tenantId});
    if (m_rootFolder)
        connect(m_rootFolder.get(), &StateHolder::changed, this, &LinkedTemplateIcon::refresh);
    // The picture depends on theme colour and pixel ratio and the tooltip on the language, so both
    // are set in the binding.
    bindUi(this, [this] {
        setPixmap(materialIconPixmap(QStringLiteral("link"), kSize,
                                     toQColor(BuildContextX::colors(this).onSurfaceVariant),
                                     devicePixelRatioF()));
        refresh();
    });
}

void LinkedTemplateIcon::refresh() {
    std::optional<QString> source;
    // While the folder is loading or could not be loaded, source stays unset and the tooltip text
    // is made without a folder name.
    if (m_rootFolder && m_rootFolder->state().hasValue())
        source = m_rootFolder->state().value().name;
    setToolTip(DocumentTemplateTexts::linkedTooltip(source, l10nOf(this)));
}

// The message and the list are created with m_state as parent in the initializer list, so m_state
// has to be declared before them in the class. m_rows starts as null because its layout needs the
// inner widget, which is made in the body.
DocumentTemplateContent::DocumentTemplateContent(AppScope& scope, int tenantId, int rootFolderId,
                                                 QWidget* parent)
    : QWidget(parent), m_scope(scope), m_tenantId(tenantId), m_rootFolderId(rootFolderId),
      m_state(new LoadStateView(scope, &DocumentTemplateTexts::loadFailed, this)),
      m_message(new QLabel(m_state)), m_list(new QScrollArea(m_state)), m_rows(nullptr) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_state);
    // Message and list are two pages of the same view; refresh() decides which one is shown.
    m_state->addPage(m_message);
    m_state->addPage(m_list);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    // The list was created as a QScrollArea in the initializer list, so the cast holds.
    auto* scroll = static_cast<QScrollArea*>(m_list);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* rows = new QWidget(scroll);
    m_rows = new QVBoxLayout(rows);
    m_rows->setContentsMargins(12, 8, 12, 8);
    m_rows->setSpacing(2);
    // The stretch stays the last item and keeps a short list at the top; refresh() inserts its
    // tiles before it.
    m_rows->addStretch(1);
    scroll->setWidget(rows);

    m_templates = m_scope.watch(templatesByRootFolderProvider, RootFolderKey{rootFolderId, tenantId});
    if (m_templates)
        connect(m_templates.get(), &StateHolder::changed, this, &DocumentTemplateContent::refresh);
    // The tiles hold finished, localized texts, so the binding rebuilds them through refresh() and
    // doesn't stop at restyling the message.
    bindUi(this, [this] {
        applyTextStyle(m_message, BuildContextX::textStyle(m_message, UITextRole::body, UIRegion::content));
        refresh();
    });
}

FailedLoadView* DocumentTemplateContent::loadFailed() const {
    return m_state->failure();
}

// Ends in one of three ways: no list to show leaves the old tiles in place, an empty list shows
// the message, and a filled one shows new tiles.
void DocumentTemplateContent::refresh() {
    const AppLocalizations& l10n = l10nOf(this);
    const AsyncValue<QList<DocumentModel>> state =
        m_templates ? m_templates->state() : AsyncValue<QList<DocumentModel>>::error(QString());
    // The templates shown stay through a reload and above a failed one:
    // their menus still act on them.
    const QList<DocumentModel>* loaded = m_state->settle(state);
    if (!loaded)
        return;
    // The tiles go together with the lists that belong to them. openMenu() reads m_moreButtons and
    // m_shown with one index, so neither may keep entries of an older list.
    for (DocumentTile* tile : std::as_const(m_tiles))
        delete tile;
    m_tiles.clear();
    m_moreButtons.clear();
    m_shown.clear();
    if (loaded->isEmpty()) {
        m_message->setText(DocumentTemplateTexts::empty(l10n));
        m_state->showPage(m_message);
        return;
    }
    m_shown = *loaded;
    // The layout's parent is the widget inside the scroll area, which becomes the parent of the
    // new tiles.
    QWidget* rows = m_rows->parentWidget();
    for (int i = 0; i < m_shown.size(); ++i) {
        // A copy, because the tap handler below keeps the document for as long as the tile lives.
        const DocumentModel document = m_shown[i];
        auto* trailing = new QWidget;
        auto* line = new QHBoxLayout(trailing);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(4);
        if (isLinkedTemplate(document))
            line->addWidget(new LinkedTemplateIcon(m_scope, m_tenantId, document, trailing), 0,
                            Qt::AlignVCenter);
        // The null pointer stands where the header's buttons pass their tooltip text, so this
        // button gets none.
        QToolButton* more = iconButton(trailing, QStringLiteral("more_vert"), nullptr);
        line->addWidget(more);
        // The position is enough here: a reload makes new buttons with new positions, in step with
        // m_shown.
        connect(more, &QToolButton::clicked, this, [this, i] { openMenu(i); });
        auto* tile = new DocumentTile({.title = DocumentTemplateTexts::name(document, l10n),
                                       .subtitle = DocumentTemplateTexts::subtitle(document, l10n),
                                       .fileType = document.ext.value_or(QString()),
                                       .onTap = [this, document] { _openAndEditTemplate(document); },
                                       .trailing = trailing},
                                      rows);
        // Position i keeps the order of the list and leaves the stretch at the end.
        m_rows->insertWidget(i, tile);
        m_tiles.append(tile);
        m_moreButtons.append(more);
    }
    m_state->showPage(m_list);
}

// Opens the menu for the template at position i and returns its popup, or null when there is no
// such row.
SuperContextMenuPopup* DocumentTemplateContent::openMenu(int i) {
    // value() gives a null pointer for a position outside the list, negative ones included, so
    // m_shown[i] below is read with a valid index.
    QToolButton* more = m_moreButtons.value(i);
    if (!more)
        return nullptr;
    // The menu works on its own copy, so a reload that replaces m_shown while the menu is open
    // doesn't change what it acts on.
    const DocumentModel document = m_shown[i];
    QPointer<DocumentTemplateContent> self(this);
    // Each handler reaches the screen only while it is still shown.
    const auto bound = [self](void (DocumentTemplateContent::*step)(const DocumentModel&)) {
        // Turns a member function into a handler that checks the pointer at the time of the click
        // and not when the menu opens.
        return [self, step](const DocumentModel& d) {
            if (self)
                (self.data()->*step)(d);
        };
    };
    DocumentTemplateContextMenuDataSource::Handlers handlers{
        .open = bound(&DocumentTemplateContent::_openAndEditTemplate),
        .rename = bound(&DocumentTemplateContent::rename),
        .download =
            [self](const DocumentModel& d) {
                if (self)
                    self->m_scope.read(documentCommandsProvider)
                        .downloadDocument(d, self->m_tenantId, self, &ignore, true);
            },
        .duplicate =
            [self](const DocumentModel& d) {
                // The copy goes into the same root folder this list is made from.
                if (self)
                    self->m_scope.read(documentCommandsProvider)
                        .copyDocument(d, self->m_rootFolderId, self->m_tenantId, self, &ignore, true);
            },
        .link = {},
        .remove = bound(&DocumentTemplateContent::remove),
    };
    // The link handler is set for a folder's own templates; for one that is itself a link it stays
    // empty.
    if (!isLinkedTemplate(document))
        handlers.link = [self](const DocumentModel& d) {
            if (self)
                TemplateShareDialog::show(self, self->m_scope, {self->m_rootFolderId, self->m_tenantId}, d);
        };
    SuperContextMenuController<DocumentTemplateAction, DocumentModel> controller{
        .dataSource =
            std::make_shared<DocumentTemplateContextMenuDataSource>(l10nOf(this), std::move(handlers)),
        .menuWidth = DocumentTemplateContextMenuDataSource::kMenuWidth,
        .anchorLeft = true,
    };
    // At the button's right edge, halfway down.
    const QPointF at = more->mapToGlobal(QPointF(more->width(), more->height() / 2.0));
    return controller.open(this, document, at);
}

// Shared by the tap on a tile and the menu's open entry. The empty callback means that nothing
// here reacts to the outcome.
void DocumentTemplateContent::_openAndEditTemplate(const DocumentModel& document) {
    m_scope.read(documentWorkingCopiesProvider)
        .openDocument(
            document, documentOpenPrompts(this), documentSavePrompt(this), m_tenantId, this,
            [](std::optional<QString>) {}, true);
}

void DocumentTemplateContent::rename(const DocumentModel& document) {
    const AppLocalizations& l10n = l10nOf(this);
    // The input starts with the present name, or empty when the template has none.
    showCustomInputDialog(this, DocumentTemplateTexts::renameTitle(l10n),
                          DocumentTemplateTexts::renameLabel(l10n), document.name.value_or(QString()),
                          [this, document](std::optional<QString> text) {
                              // No answer and a blank one both end here without a message, and the
                              // old name stays. Otherwise the trimmed text is sent: " Offer "
                              // becomes "Offer".
                              if (!text || text->trimmed().isEmpty())
                                  return;
                              // The name is checked before anything is sent.
                              m_scope.read(documentCommandsProvider)
                                  .renameDocument(document.id, m_rootFolderId, text->trimmed(), m_tenantId,
                                                  this, &ignore, true);
                          });
}

// Asks first and deletes after a yes. The handler copies the document, since the reference passed
// in need not live until the answer comes.
void DocumentTemplateContent::remove(const DocumentModel& document) {
    const AppLocalizations& l10n = l10nOf(this);
    ConfirmationDialogLabels labels;
    labels.confirmLabel = DocumentTemplateTexts::deleteConfirm(l10n);
    showConfirmationDialog(
        this, DocumentTemplateTexts::deleteMessage(document, l10n), DocumentTemplateTexts::deleteTitle(l10n),
        labels, [this, document](bool confirmed) {
            if (confirmed)
                m_scope.read(documentCommandsProvider)
                    .deleteDocument(document, m_rootFolderId, m_tenantId, this, &ignore, true);
        });
}

// Builds header, divider and content in one frame, opens the dialog and returns it. closed is
// connected when both a callback and a context were given; the connection ends with the context.
AppDialog* DocumentTemplateDialog::show(QWidget* context, AppScope& scope, int rootFolderId, int tenantId,
                                        const QString& title, std::function<void()> closed) {
    AppDialog::Params params{AppDialog::Look::bare, std::nullopt, true, false};
    params.placement = [](QSize host) {
        // Keeps 16 free on each side. A host of 800 by 600 gives 768 by 450, placed at (16, 75).
        const int width = std::min(kDialogSize.width(), host.width() - 32);
        const int height = std::min(kDialogSize.height(), host.height() - 32);
        return QRect((host.width() - width) / 2, (host.height() - height) / 2, width, height);
    };
    auto* dialog = new AppDialog(context, std::move(params));
    auto* frame = new QWidget;
    frame->setObjectName(QStringLiteral("document-template-dialog"));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QWidget(frame);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(20, 8, 8, 8);
    row->setSpacing(4);
    auto* titleLabel = new ElidedLabel(header);
    titleLabel->setObjectName(QStringLiteral("document-template-title"));
    // The title is composed inside the binding from a kept copy, because its text depends on the
    // language as well as on the folder's title.
    bindUi(titleLabel, [titleLabel, title] {
        titleLabel->setText(DocumentTemplateTexts::dialogTitle(title, l10nOf(titleLabel)));
        applyTextStyle(titleLabel, BuildContextX::textStyle(titleLabel, UITextRole::title, UIRegion::dialog));
    });
    row->addWidget(titleLabel, 1);
    // Created before the header's buttons because their handlers need it as receiver and as
    // screen. It is added to the column further down, so it still appears below the header.
    auto* content = new DocumentTemplateContent(scope, tenantId, rootFolderId, frame);
    QToolButton* import =
        iconButton(header, QStringLiteral("file_upload"), &DocumentTemplateTexts::importTooltip);
    import->setObjectName(QStringLiteral("document-template-import"));
    QToolButton* blank = iconButton(header, QStringLiteral("note_add"), &DocumentTemplateTexts::blankTooltip);
    blank->setObjectName(QStringLiteral("document-template-blank"));
    QToolButton* close = iconButton(header, QStringLiteral("close"), &DocumentTemplateTexts::closeTooltip);
    close->setObjectName(QStringLiteral("document-template-close"));
    for (QToolButton* b : {import, blank, close})
        row->addWidget(b);
    // With content as the receiver, the click handler is disconnected when the content is
    // destroyed. scope is captured by reference and so has to outlive the dialog; the same goes
    // for the handler of the blank button.
    QObject::connect(import, &QToolButton::clicked, content, [content, &scope, rootFolderId, tenantId] {
        _importTemplate(content, scope, rootFolderId, tenantId);
    });
    QObject::connect(blank, &QToolButton::clicked, content, [content, &scope, rootFolderId, tenantId] {
        _createEmptyDocumentTemplate(content, scope, rootFolderId, tenantId);
    });
    QPointer<AppDialog> self(dialog);
    QObject::connect(close, &QToolButton::clicked, dialog, [self] {
        if (self)
            self->reject();
    });
    column->addWidget(header);
    column->addWidget(divider(frame));
    column->addWidget(content, 1);
    dialog->setBody(frame);
    if (closed && context)
        QObject::connect(dialog, &AppDialog::finished, context, [closed](int) { closed(); });
    dialog->open();
    return dialog;
}

// Asks for type and name in a dialog of its own, then has the document created in the root folder.
void DocumentTemplateDialog::_createEmptyDocumentTemplate(QWidget* context, AppScope& scope, int rootFolderId,
                                                          int tenantId) {
    if (!context)
        return;
    const AppLocalizations& l10n = l10nOf(context);
    const EmptyOfficeDocumentDialogTexts texts{.typeTitle = DocumentTemplateTexts::blankTypeTitle(l10n),
                                               .nameTitle = DocumentTemplateTexts::blankNameTitle(l10n),
                                               .nameLabel = DocumentTemplateTexts::blankNameTitle(l10n)};
    // The answer comes after this method has returned, so the screen is held weakly and checked
    // again before it is used.
    QPointer<QWidget> screen(context);
    // Answers only while the screen lives.
    EmptyOfficeDocumentDialog::show(
        context,
        [screen, &scope, rootFolderId, tenantId](std::optional<EmptyOfficeDocumentDialogResult> answer) {
            // An empty answer means there is nothing to create.
            if (!answer || !screen)
                return;
            scope.read(documentCommandsProvider)
                .createEmptyDocument(
                    answer->name, documentSavePrompt(screen), rootFolderId, tenantId, answer->type, screen,
                    [](bool) {}, true);
        },
        texts);
}

void DocumentTemplateDialog::_importTemplate(QWidget* context, AppScope& scope, int rootFolderId,
                                             int tenantId) {
    if (!context)
        return;
    // Hands the picker the extensions allowed for templates and a localized label for them.
    FileImportService::PickOptions options{templateImportExtensions(),
                                           DocumentTemplateTexts::pickerLabel(l10nOf(context))};
    QPointer<QWidget> screen(context);
    FileImportService::pickSingleFile(
        context, std::move(options), context,
        [screen, &scope, rootFolderId, tenantId](std::optional<QString> path) {
            // Ends quietly when no file was picked or the screen has gone in the meantime.
            if (!path || !screen)
                return;
            AppMessageBus& bus = scope.read(appMessageBusProvider);
            const AppLocalizations& l10n = l10nOf(screen);
            QFile file(*path);
            // A file that can't be opened is logged with its error text and the ids, while the
            // user gets a general message. Nothing is uploaded.
            if (!file.open(QIODevice::ReadOnly)) {
                AppLogger::error(QStringLiteral("importTemplate failed"),
                                 {.source = QStringLiteral("DocumentTemplateDialog/importTemplate"),
                                  .error = file.errorString(),
                                  .data = {{QStringLiteral("tenantId"), tenantId},
                                           {QStringLiteral("rootFolderId"), rootFolderId}}});
                bus.error(DocumentTemplateTexts::importFailed(l10n), {.persistent = false});
                return;
            }
            // The whole content is held in memory from here on, as the upload takes it as one byte
            // array.
            const QByteArray bytes = file.readAll();
            // The platform's own name of the file: never the folders above it.
            const FileNameValidationResult name =
                FileNameValidatorHelper::validate(QFileInfo(*path).fileName());
            // For "/templates/Offer.dotx" the name checked is "Offer.dotx". A refused name ends
            // the import with its reason, so name.name() is read below for a valid result alone.
            if (!name.isValid()) {
                bus.error(fileNameValidationErrorText(*name.error(), l10n), {.persistent = false});
                return;
            }
            // The name comes from the check's result and not from the path, so what is sent is
            // what was validated.
            scope.read(documentCommandsProvider)
                .uploadFile(bytes, *name.name(), rootFolderId, tenantId, screen, &ignore, true);
        });
}

} // namespace orv
