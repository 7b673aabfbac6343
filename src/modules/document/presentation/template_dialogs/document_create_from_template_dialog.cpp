/*
 * Runs a two-step form inside a bare AppDialog: pick a template, then name the document to be made
 * from it. The watched template list fills the rows through showTemplates(), clicks on a row or
 * its radio button end in selectTemplate(), and create() sends the trimmed name with the chosen
 * template's id. These paths meet in refresh(), which derives texts, enabled states and
 * highlighting from m_selected, m_creating and the name field, so a change to that state has to be
 * followed by a call to it. While m_creating is set, selecting, cancelling and a second create()
 * are refused.
 */
#include "modules/document/presentation/template_dialogs/document_create_from_template_dialog.h"

#include <algorithm>
#include <memory>

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/components/widgets/app_text_field.h"
#include "core/components/widgets/list_tile_row.h"
#include "core/components/widgets/load_state_view.h"
#include "core/messages/app_message_bus.h"
#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/widgets/elided_label.h"
#include "modules/document/presentation/template_dialogs/template_dialog_parts.h"
#include "modules/document/services/actions/document_template_actions.h"
#include "modules/document/services/helpers/file_name_validator_helper.h"
#include "modules/document/services/templates/template_dialog_rules.h"
#include "shared/dialogs/widgets/app_dialog.h"
#include "shared/dialogs/widgets/question_dialogs.h"

namespace orv {

namespace {

constexpr int kCreateMaxWidth = 580;
// Fixed height of step 0, so the dialog keeps its size however many templates load; a longer list
// scrolls.
constexpr int kCreateListHeight = 480;
constexpr int kCreateHeaderIconBox = 38;

QString untitled(const AppLocalizations& l10n) {
    return l10n.pick(u"Unbenannte Vorlage", u"Untitled template", u"Modèle sans titre",
                     u"Modello senza titolo");
}

// A missing name and an empty one both give the placeholder. A name of blanks alone counts as a
// name and is returned as it is.
QString templateName(const DocumentModel& document, const AppLocalizations& l10n) {
    return document.name && !document.name->isEmpty() ? *document.name : untitled(l10n);
}

QColor iconColor(const QWidget* widget) {
    return toQColor(BuildContextX::colors(widget).onSurfaceVariant);
}

} // namespace

void DocumentCreateFromTemplateDialog::show(QWidget* screen, AppScope& scope,
                                            const TemplateDocumentTarget& target, Callback<Unit> closed) {
    // Without a screen nothing is built, and closed is not called either.
    if (!screen)
        return;
    // At most 580 wide, as high as the step needs.
    auto shown = std::make_shared<QPointer<QWidget>>();
    AppDialog::Params params{AppDialog::Look::bare, std::nullopt, true, false};
    // The placement is handed over before the content exists, so it shares a pointer that is
    // filled further down. While that pointer is empty, the wanted height counts as 0. The size
    // hint is read at each call, which lets the height follow the step.
    params.placement = [shown](QSize host) {
        // Leaves at least 16 free on both sides. A host 1000 wide gives 580 at x = 210; a host 500
        // wide gives 468 at x = 16.
        const int width = std::min(kCreateMaxWidth, host.width() - 32);
        const int wanted = *shown ? (*shown)->sizeHint().height() : 0;
        const int height = std::min(wanted, host.height() - 32);
        return QRect((host.width() - width) / 2, (host.height() - height) / 2, width, height);
    };
    auto* dialog = new AppDialog(screen, std::move(params));
    // The content keeps the close callback as a member, so the callback holds the dialog weakly
    // and does nothing once the dialog is deleted.
    QPointer<AppDialog> guard(dialog);
    auto* content = new DocumentCreateFromTemplateContent(scope, target, [guard] {
        if (guard)
            guard->accept();
    });
    *shown = content;
    dialog->setBody(content);
    // With screen as the context object, Qt drops the connection when the screen is destroyed, so
    // closed can't run into a dead screen.
    if (closed)
        QObject::connect(dialog, &AppDialog::finished, screen, [closed](int) { closed(Unit{}); });
    dialog->open();
}

DocumentCreateFromTemplateContent::DocumentCreateFromTemplateContent(AppScope& scope,
                                                                     TemplateDocumentTarget target,
                                                                     std::function<void()> close,
                                                                     QWidget* parent)
    : QWidget(parent), m_scope(scope), m_target(target), m_closeDialog(std::move(close)) {
    // Same limit as in the placement, so the content doesn't ask for more width than the dialog
    // gives it.
    setMaximumWidth(kCreateMaxWidth);
    const AppLocalizations& l10n = BuildContextX::l10n(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addWidget(TemplateDialogParts::divider(this));

    // Step 0: the templates.
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* rows = new QWidget(scroll);
    m_rowsColumn = new QVBoxLayout(rows);
    m_rowsColumn->setContentsMargins(16, 12, 16, 12);
    m_rowsColumn->setSpacing(4);
    m_listMessage = new QLabel(rows);
    m_listMessage->setAlignment(Qt::AlignCenter);
    m_listMessage->setWordWrap(true);
    // The message and the stretch stay at the end of the column. showTemplates() inserts its rows
    // from index 0 on, which pushes both of them down.
    m_rowsColumn->addWidget(m_listMessage, 1);
    m_rowsColumn->addStretch(1);
    scroll->setWidget(rows);
    m_templateList = scroll;
    m_templateStep = new LoadStateView(m_scope, &DocumentTemplateTexts::loadFailed, this);
    m_templateStep->setFixedHeight(kCreateListHeight);
    m_templateStep->addPage(scroll);
    // The group keeps the radio buttons exclusive although they sit in different rows. Its button
    // ids are the document ids, set in showTemplates().
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    // idClicked comes from a user's click and not from setChecked(), so the check mark set in
    // refresh() doesn't lead back here. The id is looked up in m_shown, the list the present rows
    // were built from.
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) {
        if (m_creating)
            return;
        for (const DocumentModel& d : std::as_const(m_shown)) {
            if (d.id == id) {
                selectTemplate(d);
                return;
            }
        }
    });
    column->addWidget(m_templateStep);

    // Step 1: the name.
    m_nameStep = new QWidget(this);
    auto* nameColumn = new QVBoxLayout(m_nameStep);
    nameColumn->setContentsMargins(16, 16, 16, 16);
    nameColumn->setSpacing(0);
    auto* chosen = new ListTileRow(ListTileRow::Params{
        .region = UIRegion::dialog,
        .leadingKind = AppLeadingKind::icon,
        .icon = materialIcon(QStringLiteral("description"), ListTileRow::kIconSize, iconColor(this)),
        .title = QString(),
        .subtitle = l10n.pick(u"Ausgewählte Vorlage", u"Selected template", u"Modèle sélectionné",
                              u"Modello selezionato"),
    });
    // The tile starts with an empty title; refresh() writes the chosen template's name into this
    // label.
    m_chosenTitle = chosen->titleLabel();
    nameColumn->addWidget(chosen);
    nameColumn->addSpacing(18);
    auto* fieldRow = new QHBoxLayout;
    fieldRow->setSpacing(8);
    m_nameField = new AppTextField(
        l10n.pick(u"Dokumentname", u"Document name", u"Nom du document", u"Nome documento"), m_nameStep);
    m_nameField->lineEdit()->setPlaceholderText(
        l10n.pick(u"z. B. Bewerbung Brändli", u"e.g. Application Brändli", u"p. ex. Candidature Brändli",
                  u"ad es. Candidatura Brändli"));
    m_suffix = new QLabel(m_nameStep);
    m_suffix->setContentsMargins(0, 14, 0, 0);
    fieldRow->addWidget(m_nameField, 1);
    fieldRow->addWidget(m_suffix, 0, Qt::AlignTop);
    nameColumn->addLayout(fieldRow);
    nameColumn->addStretch(1);
    // Typing has to reach refresh(), as the Create button is enabled by the text in the field.
    connect(m_nameField, &AppTextField::textChanged, this, [this] { refresh(); });
    // The keyboard's done action tries even a blank name, which then asks
    // for one.
    connect(m_nameField, &AppTextField::submitted, this, [this] { create(); });
    column->addWidget(m_nameStep);

    column->addWidget(TemplateDialogParts::divider(this));
    column->addWidget(buildFooter());

    // The watch starts after header, both steps and footer are built: showTemplates() ends in
    // refresh(), which touches widgets from all of them and would meet null pointers if it ran
    // earlier.
    m_templates =
        m_scope.watch(templatesByRootFolderProvider, RootFolderKey{m_target.rootFolderId, m_target.tenantId});
    if (m_templates)
        connect(m_templates.get(), &StateHolder::changed, this, [this] { showTemplates(); });
    // The changed signal reports later changes, so the state the list has right now is shown by
    // hand once.
    showTemplates();
    bindUi(this, [this] {
        applyTextStyle(m_listMessage, BuildContextX::textStyle(this, UITextRole::body, UIRegion::dialog));
        applyTextStyle(m_suffix, BuildContextX::textStyle(this, UITextRole::body, UIRegion::dialog));
        restyleRows();
    });
    // Comes last and brings the parts into their first state: the name step, Back and Create are
    // hidden and the step label gets its text.
    setStep(0);
}

// Builds the title row and sets m_stepLabel and m_close on the way. The step label stays without
// text until setStep() runs.
QWidget* DocumentCreateFromTemplateContent::buildHeader() {
    const AppLocalizations& l10n = BuildContextX::l10n(this);
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 14, 10, 14);
    row->setSpacing(12);
    auto* iconBox = new QLabel(header);
    iconBox->setFixedSize(kCreateHeaderIconBox, kCreateHeaderIconBox);
    iconBox->setAlignment(Qt::AlignCenter);
    row->addWidget(iconBox);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title =
        new QLabel(l10n.pick(u"Dokument aus Vorlage erstellen", u"Create document from template",
                             u"Créer un document à partir d’un modèle", u"Crea documento da modello"),
                   header);
    m_stepLabel = new QLabel(header);
    texts->addWidget(title);
    texts->addWidget(m_stepLabel);
    row->addLayout(texts, 1);
    m_close = new QToolButton(header);
    m_close->setAutoRaise(true);
    m_close->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_close, 0, Qt::AlignTop);
    // The same condition guards Cancel. It repeats what refresh() does by disabling the button,
    // and it also covers content built with an empty close callback.
    connect(m_close, &QToolButton::clicked, this, [this] {
        if (!m_creating && m_closeDialog)
            m_closeDialog();
    });
    bindUi(header, [header, iconBox, title, this] {
        const ColorScheme& colors = BuildContextX::colors(header);
        iconBox->setStyleSheet(
            QStringLiteral("background: %1; border-radius: 10px;").arg(cssColor(colors.primaryContainer)));
        iconBox->setPixmap(materialIconPixmap(QStringLiteral("note_add"), 22,
                                              toQColor(colors.onPrimaryContainer),
                                              header->devicePixelRatioF()));
        applyTextStyle(title, BuildContextX::textStyle(header, UITextRole::title, UIRegion::dialog));
        TextStyle small = BuildContextX::textStyle(header, UITextRole::label, UIRegion::dialog);
        applyTextStyle(m_stepLabel, small);
        m_stepLabel->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(colors.onSurfaceVariant)));
        const int size = BuildContextX::iconButtonSize(header);
        m_close->setIcon(materialIcon(QStringLiteral("close"), size, iconColor(header)));
    });
    return header;
}

// Creates the buttons of both steps side by side in one row; setStep() then shows Cancel with
// either Next, or Back and Create.
QWidget* DocumentCreateFromTemplateContent::buildFooter() {
    const AppLocalizations& l10n = BuildContextX::l10n(this);
    auto* footer = new QWidget(this);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(0);
    m_back = makeDialogButton(l10n.pick(u"Zurück", u"Back", u"Retour", u"Indietro"), ButtonKind::text);
    m_cancel = makeDialogButton(l10n.pick(u"Abbrechen", u"Cancel", u"Annuler", u"Annulla"), ButtonKind::text);
    m_next = makeDialogButton(l10n.pick(u"Weiter", u"Next", u"Suivant", u"Avanti"), ButtonKind::filled);
    m_create = makeDialogButton(l10n.pick(u"Erstellen", u"Create", u"Créer", u"Crea"), ButtonKind::filled);
    // makeDialogButton() gets no parent, so the footer takes the buttons over here and deletes
    // them with itself.
    for (QPushButton* b : {m_back, m_cancel, m_next, m_create})
        b->setParent(footer);
    row->addWidget(m_back);
    row->addStretch(1);
    row->addWidget(m_cancel);
    row->addSpacing(8);
    row->addWidget(m_next);
    row->addWidget(m_create);
    // Going back changes the visible step and nothing else: the chosen template and a name already
    // typed are still there after Next.
    connect(m_back, &QPushButton::clicked, this, [this] { setStep(0); });
    // refresh() enables Next once a template is chosen, so the name step reached this way has one.
    connect(m_next, &QPushButton::clicked, this, [this] { setStep(1); });
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (!m_creating && m_closeDialog)
            m_closeDialog();
    });
    connect(m_create, &QPushButton::clicked, this, [this] { create(); });
    return footer;
}

// Both "docx" and ".docx" give ".docx". The result is for display beside the name field; create()
// sends the name without it.
QString DocumentCreateFromTemplateContent::extensionSuffix(const std::optional<QString>& extension) {
    if (!extension || extension->isEmpty())
        return {};
    return extension->startsWith(u'.') ? *extension : u'.' + *extension;
}

FailedLoadView* DocumentCreateFromTemplateContent::listFailure() const {
    return m_templateStep->failure();
}

// Replaces the rows when the list has a value to show. Otherwise the rows stay untouched and
// refresh() alone runs.
void DocumentCreateFromTemplateContent::showTemplates() {
    const AppLocalizations& l10n = BuildContextX::l10n(this);
    // Without a watch the state is built as an error, so the step takes the same path as a failed
    // load.
    const AsyncValue<QList<DocumentModel>> state =
        m_templates ? m_templates->state() : AsyncValue<QList<DocumentModel>>::error(QString());
    // The templates shown stay through a reload and above a failed one.
    const QList<DocumentModel>* loaded = m_templateStep->settle(state);
    if (!loaded)
        return refresh();
    // m_rows, m_radios and m_shown are replaced in one go. restyleRows() pairs m_rows[i] with
    // m_shown[i], and refresh() walks the radio pointers, so none of the three may keep old
    // entries when refresh() runs below.
    for (QWidget* row : std::as_const(m_rows))
        delete row;
    m_rows.clear();
    m_radios.clear();
    m_shown = *loaded;
    m_listMessage->setVisible(m_shown.isEmpty());
    m_listMessage->setText(l10n.pick(u"Keine Vorlagen vorhanden", u"No templates available",
                                     u"Aucun modèle disponible", u"Nessun modello disponibile"));
    m_templateStep->showPage(m_templateList);
    int position = 0;
    for (const DocumentModel& document : std::as_const(m_shown)) {
        auto* radio = new QRadioButton;
        m_group->addButton(radio, document.id);
        m_radios.append(radio);
        // The row starts with an empty icon, since restyleRows() picks the picture by selection.
        // The tap handler keeps its own copy of the document and so doesn't depend on m_shown.
        auto* row = new ListTileRow(ListTileRow::Params{
            .region = UIRegion::dialog,
            .leadingKind = AppLeadingKind::icon,
            .icon = QIcon(),
            .title = templateName(document, l10n),
            .subtitle = document.ext.value_or(QString()),
            .trailing = radio,
            .onTap =
                [this, document] {
                    if (!m_creating)
                        selectTemplate(document);
                },
        });
        // Counting up from 0 keeps the list's order and places the rows above the message and the
        // stretch.
        m_rowsColumn->insertWidget(position++, row);
        m_rows.append(row);
    }
    // The new radio buttons start unchecked; refresh() checks the one whose id matches m_selected,
    // so a selection survives a reload.
    refresh();
}

// Marks the selected row by a tinted background and a check icon, and resets the others. Needs
// m_rows and m_shown to have the same order and length.
void DocumentCreateFromTemplateContent::restyleRows() {
    const ColorScheme& colors = BuildContextX::colors(this);
    QColor selectedBackground = toQColor(colors.primaryContainer);
    selectedBackground.setAlphaF(0.35f);
    for (int i = 0; i < m_rows.size(); ++i) {
        // The cast holds because showTemplates() puts nothing but ListTileRow objects into m_rows.
        auto* row = static_cast<ListTileRow*>(m_rows[i]);
        const bool selected = m_selected && m_shown[i].id == m_selected->id;
        row->setAutoFillBackground(false);
        // Qt style sheets write the namespace separator as two dashes, so this selector means
        // orv::ListTileRow. Naming the class keeps the background off the row's child widgets. An
        // empty sheet takes the mark away again.
        row->setStyleSheet(selected ? QStringLiteral("orv--ListTileRow { background: rgba(%1,%2,%3,%4); "
                                                     "border-radius: 10px; }")
                                          .arg(selectedBackground.red())
                                          .arg(selectedBackground.green())
                                          .arg(selectedBackground.blue())
                                          .arg(selectedBackground.alphaF())
                                    : QString());
        if (auto* icon = qobject_cast<QLabel*>(row->leadingWidget()))
            icon->setPixmap(materialIconPixmap(
                selected ? QStringLiteral("check_circle") : QStringLiteral("description"),
                ListTileRow::kIconSize, selected ? toQColor(colors.primary) : iconColor(this),
                devicePixelRatioF()));
    }
}

// Rows and radio buttons both end here. The template's name becomes the proposed document name and
// replaces what was typed before, even when the same template is chosen again.
void DocumentCreateFromTemplateContent::selectTemplate(const DocumentModel& document) {
    if (m_creating)
        return;
    m_selected = document;
    const QString name = document.name.value_or(QString());
    {
        // Holds back the field's textChanged, so refresh() runs once at the end and not an extra
        // time in between.
        const QSignalBlocker quiet(m_nameField);
        m_nameField->setText(name);
    }
    // Puts the cursor behind the name, ready for adding to it: for "Offer" that is position 5.
    m_nameField->lineEdit()->setCursorPosition(int(name.size()));
    refresh();
}

// Switches between step 0 and step 1 by visibility alone; the widgets of both steps exist all the
// time and keep their contents.
void DocumentCreateFromTemplateContent::setStep(int step) {
    m_step = step;
    const AppLocalizations& l10n = BuildContextX::l10n(this);
    m_stepLabel->setText(
        step == 0 ? l10n.pick(u"Schritt 1: Vorlage auswählen", u"Step 1: Select a template",
                              u"Étape 1 : sélectionner un modèle", u"Passaggio 1: seleziona un modello")
                  : l10n.pick(u"Schritt 2: Dokumentname eingeben", u"Step 2: Enter a document name",
                              u"Étape 2 : saisir le nom du document",
                              u"Passaggio 2: inserisci il nome del documento"));
    m_templateStep->setVisible(step == 0);
    m_nameStep->setVisible(step == 1);
    m_back->setVisible(step == 1);
    m_next->setVisible(step == 0);
    m_create->setVisible(step == 1);
    refresh();
    // The dialog's height follows the step.
    updateGeometry();
    // Comes after the name step was made visible, so the user can type without clicking into the
    // field first.
    if (step == 1)
        m_nameField->lineEdit()->setFocus();
}

// Can be called at any time and as often as needed: it reads the state and writes it to the
// widgets without changing the state itself.
void DocumentCreateFromTemplateContent::refresh() {
    const AppLocalizations& l10n = BuildContextX::l10n(this);
    const bool idle = !m_creating;
    if (m_selected) {
        m_chosenTitle->setText(templateName(*m_selected, l10n));
        // Keeps the group silent while the check mark is set by code and not by the user.
        const QSignalBlocker quiet(m_group);
        // The lookup gives null when the present list holds no template with the selected id.
        if (QAbstractButton* radio = m_group->button(m_selected->id))
            radio->setChecked(true);
    }
    const QString suffix = m_selected ? extensionSuffix(m_selected->ext) : QString();
    m_suffix->setText(suffix);
    m_suffix->setVisible(!suffix.isEmpty());
    for (QWidget* row : std::as_const(m_rows))
        row->setEnabled(idle);
    for (QRadioButton* radio : std::as_const(m_radios))
        radio->setEnabled(idle);
    m_nameField->setEnabled(idle);
    m_close->setEnabled(idle);
    m_back->setEnabled(idle);
    m_cancel->setEnabled(idle);
    m_next->setEnabled(idle && m_selected.has_value());
    // A name of blanks counts as empty, as it does in create(), which trims before it checks.
    m_create->setEnabled(idle && m_selected && !m_nameField->text().trimmed().isEmpty());
    m_create->setIcon(materialIcon(m_creating ? QStringLiteral("hourglass_top") : QStringLiteral("add"), 16,
                                   toQColor(BuildContextX::colors(this).onPrimary)));
    restyleRows();
}

// Checks the name, locks the form and sends the request. An early return leaves the form as it
// was, so the user can try again at once.
void DocumentCreateFromTemplateContent::create() {
    if (!m_selected || m_creating)
        return;
    const AppLocalizations& l10n = BuildContextX::l10n(this);
    const QString name = m_nameField->text().trimmed();
    AppMessageBus& bus = m_scope.read(appMessageBusProvider);
    if (name.isEmpty()) {
        bus.warning(l10n.pick(u"Bitte einen Dokumentnamen eingeben.", u"Enter a document name.",
                              u"Saisissez un nom de document.", u"Inserisci un nome per il documento."),
                    {.persistent = false});
        return;
    }
    // Checked here already, so the user can mend the name in place.
    const FileNameValidationResult check = FileNameValidatorHelper::validate(name);
    if (!check.isValid()) {
        bus.warning(fileNameValidationErrorText(*check.error(), l10n), {.persistent = false});
        return;
    }
    // The lock is set before the request goes out. Set afterwards, it would overwrite the reset of
    // an answer that arrives within the call and leave the form disabled.
    m_creating = true;
    refresh();
    // The callback holds a bare this, so it must not run after the content is gone; this is also
    // passed as an argument for that call.
    m_scope.read(documentTemplateActionsProvider)
        .createDocumentFromTemplate(name, m_target.targetFolderId, m_selected->id, m_target.tenantId, this,
                                    [this](bool created) {
                                        // The lock is lifted whatever the answer is. After success
                                        // nothing here touches the widgets once the dialog was
                                        // told to close; after a failure refresh() enables the
                                        // form again with the typed name still in it.
                                        m_creating = false;
                                        if (created && m_closeDialog) {
                                            m_closeDialog();
                                            return;
                                        }
                                        refresh();
                                    });
}

} // namespace orv
