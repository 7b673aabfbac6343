/*
 * Shows and edits one tenant's export template. The watched template state reaches refresh(),
 * which fills the widgets once through populate(); from then on the widgets and m_logo hold the
 * user's edits. save() checks the colour, collects the edits with form() and hands them to the
 * template holder, reporting the outcome through m_notify. m_saving and the write permission
 * together decide through updateButtons() whether the buttons work.
 */
#include "modules/key_management/presentation/settings/export_template_screen.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/components/widgets/failed_load_view.h"
#include "core/permissions/action_permissions_manager.h"
#include "core/permissions/module_keys.h"
#include "core/services/system/ui/file_import_service.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "modules/key_management/presentation/common/export_logo.h"
#include "modules/key_management/presentation/form_kit/key_management_form_fields.h"
#include "modules/key_management/presentation/widgets/key_dialog_fields.h"
#include "modules/key_management/presentation/widgets/key_overview_style.h"
#include "modules/key_management/services/export/key_pdf_service.h"

namespace orv {

namespace {

constexpr int kPreviewHeight = 48;

// Up to two lines of text.
QPlainTextEdit* twoLineField(QWidget* parent, const QString& hint) {
    // The height is fixed from the font: a line spacing of 17 px gives 2 * 17 + 24 = 58. Longer
    // text is not cut but scrolls.
    auto* edit = new QPlainTextEdit(parent);
    edit->setPlaceholderText(hint);
    // Tab moves on to the next field instead of typing a tab character.
    edit->setTabChangesFocus(true);
    edit->setFixedHeight(2 * edit->fontMetrics().lineSpacing() + 24);
    KeyManagementFormFields::applyDecoration(edit, KeyManagementFormFields::decoration(parent, hint));
    return edit;
}

} // namespace

// An empty notify is allowed: the screen then works without messages. The widgets are all built
// before the first refresh(), because that may fill them at once.
ExportTemplateScreen::ExportTemplateScreen(AppScope& scope, int tenantId, Notify notify, QWidget* parent)
    : QWidget(parent), m_scope(scope), m_tenantId(tenantId), m_notify(std::move(notify)) {
    const AppLocalizations& l = BuildContextX::l10n(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_load = keyLoadStateView(m_scope, this);
    outer->addWidget(m_load);

    auto* scroll = new QScrollArea(m_load);
    m_formPage = scroll;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(6);
    // Appends the caption at the end of the column, so the order of these calls is the order on
    // screen.
    const auto label = [&](const QString& text) {
        auto* caption = new QLabel(text, content);
        applyTextStyle(caption, BuildContextX::textStyle(caption, UITextRole::label, UIRegion::content));
        column->addSpacing(6);
        column->addWidget(caption);
    };
    const KeyFieldDecoration decoration = KeyManagementFormFields::decoration(this);

    label(QStringLiteral("Logo"));
    m_preview = new QLabel(content);
    m_preview->setFixedHeight(kPreviewHeight);
    column->addWidget(m_preview);
    auto* logoRow = new QHBoxLayout;
    m_pick = new QPushButton(content);
    m_remove = new QPushButton(l.pick(u"Entfernen", u"Remove", u"Supprimer", u"Rimuovi"), content);
    applyButtonStyle(m_pick, BuildContextX::outlinedButtonStyle(m_pick, UIRegion::content));
    applyButtonStyle(m_remove, BuildContextX::textButtonStyle(m_remove, UIRegion::content));
    connect(m_pick, &QPushButton::clicked, this, &ExportTemplateScreen::pickLogo);
    connect(m_remove, &QPushButton::clicked, this, &ExportTemplateScreen::removeLogo);
    logoRow->addWidget(m_pick);
    logoRow->addWidget(m_remove);
    logoRow->addStretch(1);
    column->addLayout(logoRow);

    label(l.pick(u"Primärfarbe (Hex, z. B. #1A73E8)", u"Primary color (hex, e.g. #1A73E8)",
                 u"Couleur principale (hex, p. ex. #1A73E8)", u"Colore primario (esadecimale, es. #1A73E8)"));
    m_color = new QLineEdit(content);
    m_color->setPlaceholderText(QStringLiteral("#1A73E8"));
    KeyManagementFormFields::applyDecoration(m_color, decoration);
    // The box, not the bare line edit, goes into the column, because save() shows a colour error
    // in the label that comes with it.
    const KeyDialogField colorBox = KeyDialogField::around(content, m_color);
    m_colorError = colorBox.error;
    column->addWidget(colorBox.box);

    const QString example = l.pick(u"z. B. ", u"e.g. ", u"p. ex. ", u"ad es. ");
    label(l.pick(u"Kopfzeile", u"Header", u"En-tête", u"Intestazione"));
    m_header = twoLineField(content, example + QStringLiteral("Pfarrei Beispielort"));
    column->addWidget(m_header);
    label(l.pick(u"Fußzeile", u"Footer", u"Pied de page", u"Piè di pagina"));
    m_footer = twoLineField(content, example + QStringLiteral("www.pfarrei-beispielort.example"));
    column->addWidget(m_footer);

    label(l.pick(u"Angezeigte Felder", u"Displayed fields", u"Champs affichés", u"Campi visualizzati"));
    // The order is a contract: the defaults below, populate() and form() address these boxes by
    // position. Address is 0, contact 1, deposit 2, remark 3 and info 4, so a new or moved entry
    // needs the same change in all three places.
    for (const QString& text :
         {l.pick(u"Adresse", u"Address", u"Adresse", u"Indirizzo"),
          l.pick(u"Kontakt (E-Mail / Tel.)", u"Contact (email / phone)", u"Contact (e-mail / tél.)",
                 u"Contatto (e-mail / tel.)"),
          l.pick(u"Depot", u"Deposit", u"Dépôt", u"Deposito"),
          l.pick(u"Bemerkung", u"Remark", u"Remarque", u"Nota"),
          l.pick(u"Info-Feld", u"Info field", u"Champ d'info", u"Campo informazioni")}) {
        auto* check = new QCheckBox(text, content);
        column->addWidget(check);
        m_checks.append(check);
    }
    // These presets last until populate() overwrites them with the stored flags.
    const ExportTemplateForm defaults;
    for (int i = 0; i < m_checks.size(); ++i)
        m_checks[i]->setChecked(QList<bool>{defaults.showAddress, defaults.showContact, defaults.showDepot,
                                            defaults.showRemark, defaults.showInfo}[i]);

    label(l.pick(u"Nextcloud-Vorlagenpfad (optional)", u"Nextcloud template path (optional)",
                 u"Chemin du modèle Nextcloud (facultatif)", u"Percorso modello Nextcloud (opzionale)"));
    m_path = new QLineEdit(content);
    m_path->setPlaceholderText(QStringLiteral("/Vorlagen/quittung_vorlage.docx"));
    KeyManagementFormFields::applyDecoration(m_path, decoration);
    column->addWidget(m_path);
    column->addSpacing(12);
    m_save = new QPushButton(l.pick(u"Speichern", u"Save", u"Enregistrer", u"Salva"), content);
    applyButtonStyle(m_save, BuildContextX::filledButtonStyle(m_save, UIRegion::content));
    connect(m_save, &QPushButton::clicked, this, &ExportTemplateScreen::save);
    column->addWidget(m_save);
    column->addStretch(1);
    scroll->setWidget(content);
    m_load->addPage(scroll);

    m_template = scope.watch(keyReceiptTemplateProvider, tenantId);
    connect(m_template.get(), &StateHolder::changed, this, &ExportTemplateScreen::refresh);
    // A permission change touches the buttons alone; the edits stay as they are.
    connect(&scope.read(actionPermissionsManagerProvider), &StateHolder::changed, this,
            &ExportTemplateScreen::updateButtons);
    // The pick button was created without a text and gets its first one here, as refresh() reaches
    // showLogo() only when it has a template to fill in.
    showLogo();
    // The state may already hold a template, and then no change signal need follow to start the
    // filling.
    refresh();
}

// Level 2 and above may write; a lower level sees the form with its buttons disabled.
bool ExportTemplateScreen::mayWrite() const {
    return m_scope.read(actionPermissionsManagerProvider)
               .checkPermission(ModuleKeys::keyManagement, m_tenantId) >= 2;
}

void ExportTemplateScreen::refresh() {
    // Filled once: a stored value that comes later (a save's) must not
    // take the user's edits off the screen.
    const KeyReceiptTemplateModel* stored = settleKeyLoad(m_load, m_template->state());
    // Filling comes before showing the page, so the form does not appear with its presets first.
    if (stored && !m_populated)
        populate(*stored);
    if (stored)
        m_load->showPage(m_formPage);
    // Runs without a stored template too, so the buttons match the permission in each load state.
    updateButtons();
}

// Replaces what all the fields hold, so it must not run again once the user can type; m_populated
// is set here for that.
void ExportTemplateScreen::populate(const KeyReceiptTemplateModel& stored) {
    m_populated = true;
    const ExportTemplateForm f = ExportTemplateForm::from(stored);
    m_header->setPlainText(f.header);
    m_footer->setPlainText(f.footer);
    m_color->setText(f.color);
    m_path->setText(f.nextcloudPath);
    // Same order as the check boxes were created in.
    const QList<bool> flags{f.showAddress, f.showContact, f.showDepot, f.showRemark, f.showInfo};
    for (int i = 0; i < m_checks.size(); ++i)
        m_checks[i]->setChecked(flags[i]);
    m_logo = f.logo;
    showLogo();
}

// Derives the preview and both logo buttons from m_logo, so each change of m_logo must be followed
// by a call.
void ExportTemplateScreen::showLogo() {
    const AppLocalizations& l = BuildContextX::l10n(this);
    // A stored logo that is no picture within the limits shows no preview.
    const QImage image = m_logo ? decodeLogo(*m_logo) : QImage();
    // The width follows the height: a 200 x 100 picture becomes 96 x 48.
    m_preview->setPixmap(
        image.isNull() ? QPixmap()
                       : QPixmap::fromImage(image.scaledToHeight(kPreviewHeight, Qt::SmoothTransformation)));
    m_preview->setVisible(!image.isNull());
    // The buttons go by m_logo and not by the decoded image, so a logo that cannot be previewed
    // can still be changed or removed.
    m_pick->setText(m_logo ? l.pick(u"Ändern", u"Change", u"Modifier", u"Cambia")
                           : l.pick(u"Logo wählen", u"Choose logo", u"Choisir un logo", u"Scegli logo"));
    m_remove->setVisible(m_logo.has_value());
}

// Has to be called after each change of m_saving, since the buttons do not follow it by
// themselves.
void ExportTemplateScreen::updateButtons() {
    const bool write = mayWrite();
    m_pick->setEnabled(write && !m_saving);
    m_remove->setEnabled(write && !m_saving);
    m_save->setEnabled(write && !m_saving);
}

// Takes the texts as typed, without a check; save() validates the colour before it calls this.
ExportTemplateForm ExportTemplateScreen::form() const {
    return ExportTemplateForm{.header = m_header->toPlainText(),
                              .footer = m_footer->toPlainText(),
                              .color = m_color->text(),
                              .nextcloudPath = m_path->text(),
                              .showAddress = m_checks[0]->isChecked(),
                              .showContact = m_checks[1]->isChecked(),
                              .showDepot = m_checks[2]->isChecked(),
                              .showRemark = m_checks[3]->isChecked(),
                              .showInfo = m_checks[4]->isChecked(),
                              .logo = m_logo};
}

void ExportTemplateScreen::pickLogo() {
    // Repeats the condition of the buttons, so a call from elsewhere is held to it as well.
    if (m_saving || !mayWrite())
        return;
    const AppLocalizations& l = BuildContextX::l10n(this);
    FileImportService::pickSingleFile(
        this,
        {{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg")},
         l.pick(u"Logo auswählen", u"Choose logo", u"Choisir un logo", u"Scegli logo")},
        this, [this](std::optional<QString> path) {
            // No path means nothing was chosen, and the present logo stays.
            if (!path)
                return;
            // The language is looked up anew, as it may have changed while the file was being
            // picked.
            const Result<QByteArray> read = readLogoFile(BuildContextX::l10n(this), *path);
            if (!read) {
                // A file that fails to read leaves m_logo untouched; the reason goes to m_notify
                // if there is one.
                if (m_notify)
                    m_notify(read.errorMessage());
                return;
            }
            // Held in memory only: the stored template changes with the next save().
            m_logo = read.value();
            showLogo();
        });
}

// Clears the logo on screen; the stored one stays until save() runs.
void ExportTemplateScreen::removeLogo() {
    m_logo.reset();
    showLogo();
}

void ExportTemplateScreen::save() {
    if (m_saving || !mayWrite())
        return;
    const AppLocalizations& l = BuildContextX::l10n(this);
    // Leaves before m_saving is set, so after a rejected colour the buttons still work and the
    // user can correct it.
    if (!KeyDialogField::show(m_colorError, m_color, validateTemplateColor(l, m_color->text())))
        return;
    // The form is combined with the template held now, or with the tenant's default when the state
    // has no value. It is copied, so a state change during the save does not alter it.
    const auto& async = m_template->state();
    const KeyReceiptTemplateModel inHand =
        async.hasValue() ? async.value() : ExportTemplateForm::defaultTemplate(m_tenantId);
    // Set before upsert(): if the callback ran at once, setting it afterwards would leave the
    // buttons disabled for good.
    m_saving = true;
    updateButtons();
    m_template->upsert(form().toTemplate(inHand), this, [this](RepoResult<KeyReceiptTemplateModel> result) {
        // Reset on success and failure alike, and before the check of m_notify, so the buttons
        // come back even without a receiver for messages. A failed save leaves the edits in the
        // fields for another try.
        m_saving = false;
        updateButtons();
        const AppLocalizations& l10n = BuildContextX::l10n(this);
        if (!m_notify)
            return;
        if (result.isFailure())
            m_notify(keyManagementChangeFailedText(l10n, KeyChangeKind::save, *result.error()));
        else
            m_notify(l10n.pick(u"Exportvorlage gespeichert.", u"Export template saved.",
                               u"Modèle d'exportation enregistré.", u"Modello di esportazione salvato."));
    });
}

// This is the load view's failure label. Colour errors appear in m_colorError, and failed saves go
// to m_notify.
QLabel* ExportTemplateScreen::errorLabel() const {
    return m_load->failure()->label();
}

} // namespace orv
