/*
 * Switches one tab between a summary of the tenant's keys, the detail of a selected key set and an
 * editable distribution form, following the drawer state of the current tenant. State changes
 * arrive in refresh(), which picks the view; showForm() copies a record into the fields only when
 * m_filledId names another one, so typed text outlives later updates. The type of use, the dates
 * and a picked member live in page members, and formValues() joins them with the field texts. The
 * form's widgets are null until ensureForm() has run, so methods reachable earlier check for that.
 */
#include "modules/key_management/presentation/form/key_management_page.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/components/widgets/failed_load_view.h"
#include "core/messages/app_message_bus.h"
#include "core/permissions/action_permissions_manager.h"
#include "core/permissions/module_keys.h"
#include "core/session/module_tenant.h"
#include "core/session/session_manager.h"
#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/time/app_time.h"
#include "features/person_search/presentation/person_search_dialog.h"
#include "modules/key_management/data/key_management_repository.h"
#include "modules/key_management/presentation/form/distribution_keys_overview_section.h"
#include "modules/key_management/presentation/form/key_form_sections.h"
#include "modules/key_management/presentation/widgets/key_detail_summary.h"
#include "modules/key_management/presentation/widgets/key_overview_style.h"
#include "modules/key_management/presentation/widgets/key_summary_overview.h"
#include "modules/key_management/services/export/download_key_pdf.h"
#include "modules/key_management/services/export/key_pdf_service.h"
#include "modules/key_management/state/key_management_command_bars.h"
#include "shared/controls/calendar/widgets/date_picker_dialogs.h"
#include "shared/dialogs/widgets/question_dialogs.h"

namespace orv {

namespace {

// The calendar day depends on the zone: if the application zone is one hour ahead of UTC, 23:30
// UTC on 5 March counts as 6 March here.
QDate pickerDay(const QDateTime& dateTime) {
    return AppTime::inAppZone(dateTime).date();
}

} // namespace

// Only the containers are made here. bindTenant() comes last because it adds the detail to
// m_detailSlot and drives m_load, which must both exist by then.
KeyManagementPage::KeyManagementPage(AppScope& scope, const AppClock* clock, QWidget* parent)
    : QWidget(parent), m_scope(scope), m_clock(clock),
      m_tenant(scope.read(moduleTenantProvider, ModuleKeys::keyManagement)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_load = keyLoadStateView(m_scope, this);
    outer->addWidget(m_load);

    m_summary = new KeySummaryOverview(m_load);
    m_load->addPage(m_summary);
    // The detail belongs to a tenant and is made once one is known.
    m_detailSlot = new QWidget(m_load);
    m_detailSlot->setLayout(new QVBoxLayout);
    m_detailSlot->layout()->setContentsMargins(0, 0, 0, 0);
    m_load->addPage(m_detailSlot);

    // The distribution form is built when a distribution is first shown:
    // most visits of the tab never open one, and its many fields would hold
    // up the tab's first showing.
    m_form = new QScrollArea(m_load);
    // The content follows the width of the viewport, so the form reflows instead of keeping its
    // own size.
    m_form->setWidgetResizable(true);
    m_form->setFrameShape(QFrame::NoFrame);
    m_load->addPage(m_form);

    // A notification that leaves the tenant unchanged must not rebind: bindTenant() forgets
    // m_filledId, and the next refresh would overwrite what was typed.
    connect(&m_tenant, &StateHolder::changed, this, [this] {
        if (m_tenant.state() != m_tenantId)
            bindTenant();
    });
    connect(&m_scope.read(actionPermissionsManagerProvider), &StateHolder::changed, this,
            &KeyManagementPage::updateWriteAccess);
    // Calling refresh() here is harmless to an open form: m_filledId still matches, so the fields
    // are not filled again.
    bindUi(this, [this] {
        applyFormTexts();
        refresh();
    });
    bindTenant();
}

// Builds the form once; m_keySection doubles as the mark that it exists. Both showForm() and the
// call queued by refresh() may come first, and the later one returns at once.
void KeyManagementPage::ensureForm() {
    if (m_keySection)
        return;
    // Has no parent until setWidget() below hands it to the scroll area, which then owns it and
    // the sections inside. Its layout is set before that call, as QScrollArea needs it to show the
    // content.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    m_formTitle = new QLabel(content);
    column->addWidget(m_formTitle);
    column->addSpacing(20);
    m_keySection = new KeySection(content);
    column->addWidget(m_keySection);
    column->addSpacing(20);
    m_personSection = new PersonSection(content);
    column->addWidget(m_personSection);
    column->addSpacing(20);
    m_distributionSection = new DistributionSection(content);
    column->addWidget(m_distributionSection);
    // Under the section whose drop-down lacks the types of use.
    m_typeOfUseFailure = new FailedLoadView(m_scope, content, FailedLoadView::Shape::row);
    m_typeOfUseFailure->hide();
    column->addWidget(m_typeOfUseFailure);
    column->addSpacing(24);
    auto* saveRow = new QHBoxLayout;
    saveRow->addStretch(1);
    m_save = new QPushButton(content);
    saveRow->addWidget(m_save);
    column->addLayout(saveRow);
    column->addSpacing(24);
    m_overview = new DistributionKeysOverviewSection(content);
    column->addWidget(m_overview);
    column->addStretch(1);
    m_form->setWidget(content);

    connect(m_save, &QPushButton::clicked, this, &KeyManagementPage::save);
    connect(m_keySection, &KeySection::receiptRequested, this, &KeyManagementPage::downloadReceipt);
    connect(m_personSection, &PersonSection::searchRequested, this, &KeyManagementPage::searchAndApplyPerson);
    connect(m_distributionSection, &DistributionSection::issueDateRequested, this,
            &KeyManagementPage::pickIssuedDate);
    connect(m_distributionSection, &DistributionSection::returnDateRequested, this,
            &KeyManagementPage::pickReturnDate);
    connect(m_distributionSection, &DistributionSection::returnKeyRequested, this,
            &KeyManagementPage::returnKey);
    // The page holds the choice and the section only displays it, so the id is stored first and
    // then passed back through updateTypeOfUse().
    connect(m_distributionSection, &DistributionSection::typeOfUseChanged, this,
            [this](std::optional<qint64> id) {
                m_typeOfUseId = id;
                updateTypeOfUse();
            });
    // The overview follows the name as it is typed.
    for (QLineEdit* name : {m_personSection->firstName(), m_personSection->lastName()})
        connect(name, &QLineEdit::textChanged, this, &KeyManagementPage::updateOverview);
    // Earlier calls of these two returned early because the widgets did not exist, so the title,
    // the button text and the write access have to be caught up here.
    applyFormTexts();
    updateWriteAccess();
}

// Covers only the title and the save button, as the sections translate themselves. The icon is
// painted in a theme colour and is therefore made anew on each call.
void KeyManagementPage::applyFormTexts() {
    if (!m_keySection)
        return;
    const AppLocalizations& l = BuildContextX::l10n(this);
    m_formTitle->setText(
        l.pick(u"Schlüsselverwaltung", u"Key management", u"Gestion des clés", u"Gestione chiavi"));
    applyTextStyle(m_formTitle, BuildContextX::textStyle(m_formTitle, UITextRole::title, UIRegion::content));
    m_save->setText(l.pick(u"Speichern", u"Save", u"Enregistrer", u"Salva"));
    applyButtonStyle(m_save, BuildContextX::filledButtonStyle(m_save, UIRegion::content));
    m_save->setIcon(
        materialIcon(QStringLiteral("save"), 18, toQColor(BuildContextX::colors(this).onPrimary)));
}

// Null while progress or a failure is on show, so showsForm() is false then even if the form was
// the last page. The slot is only a container, so the detail inside it is returned in its place.
QWidget* KeyManagementPage::currentView() const {
    if (m_load->showing() != LoadStateView::Showing::page)
        return nullptr;
    QWidget* page = m_load->currentPage();
    return page == m_detailSlot ? m_detail : page;
}

bool KeyManagementPage::showsForm() const {
    return currentView() == m_form;
}

// Looks the notifier up through m_tenantId on each call, so the result changes as soon as that
// member does.
KeyManagementDrawerNotifier* KeyManagementPage::notifier() const {
    return m_tenantId ? &m_scope.read(keyManagementDrawerProvider, *m_tenantId) : nullptr;
}

// Null until the watched state has a value. The pointer leads into that state, so use it at once
// and do not keep it across a call that may change the state.
const KeyManagementDrawerState* KeyManagementPage::drawerState() const {
    if (!m_state || !m_state->state().hasValue())
        return nullptr;
    return &m_state->state().value();
}

// Needs a tenant and a permission level of at least 2 for it: 2 passes, 1 does not. Without a
// tenant the permission is not even looked up.
bool KeyManagementPage::mayWrite() const {
    return m_tenantId && m_scope.read(actionPermissionsManagerProvider)
                                 .checkPermission(ModuleKeys::keyManagement, *m_tenantId) >= 2;
}

// Moves the page to another tenant: releases what hangs on the old one, sets m_tenantId, then
// builds the watches, the detail and the draft guard for the new one. With no tenant it stops
// after the release, and refresh() shows progress.
void KeyManagementPage::bindTenant() {
    // Must come before m_tenantId changes, since notifier() would otherwise return the new
    // tenant's notifier and the old one would keep calling this page's guard.
    if (KeyManagementDrawerNotifier* previous = notifier())
        previous->setDraftReplaceGuard(nullptr, {});
    m_tenantId = m_tenant.state();
    // A record of the new tenant could carry the same id as the one last filled, and showForm()
    // would then keep the old tenant's text in the fields.
    m_filledId.reset();
    delete m_detail;
    m_detail = nullptr;
    // The view before was the other tenant's.
    m_load->showProgress();
    rebindTenantWatch(m_state, m_scope, keyManagementDrawerProvider, m_tenantId, this, [this] { refresh(); });
    // Dropping the pointer alone would not end the connection if the holder lives on elsewhere,
    // and the old tenant's options would go on updating this form.
    if (m_typeOfUseOptions)
        disconnect(m_typeOfUseOptions.get(), nullptr, this, nullptr);
    m_typeOfUseOptions.reset();
    if (m_tenantId) {
        m_typeOfUseOptions =
            m_scope.watch(keyTxtOptionsProvider, KeyTxtOptionsKey{*m_tenantId, KeyTxtKind::typeOfUse});
        // Reports only later changes; options that are there already are read when showForm()
        // calls updateTypeOfUse(). The labels are renewed before the overview, which shows them.
        connect(m_typeOfUseOptions.get(), &StateHolder::changed, this, [this] {
            updateTypeOfUse();
            updateOverview();
        });
        QPointer<KeyManagementPage> self(this);
        // The notifier is looked up when a record is chosen, not captured now, so the selection
        // goes to the tenant bound at that moment.
        m_detail = new KeyDetailSummary(m_scope, *m_tenantId, [self](const KeyDistribution& d) {
            if (self && self->notifier())
                self->notifier()->selectDistribution(d);
        });
        m_detailSlot->layout()->addWidget(m_detail);
        // The notifier asks this guard before it replaces a draft. If the page is gone the
        // replacement goes ahead, because there is no typed text left to protect.
        notifier()->setDraftReplaceGuard(
            this, [self = QPointer<KeyManagementPage>(this)](std::function<void()> proceed) {
                if (self)
                    self->askBeforeReplacingDraft(std::move(proceed));
                else
                    proceed();
            });
    }
    // The permission is per tenant, so a form that already exists may have to show or hide its
    // save and return buttons now.
    updateWriteAccess();
    refresh();
}

// Chooses the view from the state: a selected distribution wins over a selected key set, and with
// neither the summary shows. It runs on each state change, so it must not touch fields that are
// already filled.
void KeyManagementPage::refresh() {
    if (!m_tenantId || !m_state) {
        m_load->showProgress();
        return;
    }
    // A failed reload leaves the form as it is, edits and all.
    const KeyManagementDrawerState* shown = settleKeyLoad(m_load, m_state->state());
    // Nothing to show yet. While the form is on view m_filledId stays, so the edits survive; once
    // another view has taken its place the id is forgotten and the next showForm() fills afresh.
    if (!shown) {
        if (!showsForm())
            m_filledId.reset();
        return;
    }
    const KeyManagementDrawerState& state = *shown;
    if (state.selectedDistribution) {
        showForm(state);
        return;
    }
    // Leaving the form drops its edits: coming back refills it.
    m_filledId.reset();
    if (state.selectedKey) {
        m_detail->setData(*state.selectedKey, state.distributions, state.activeDataViewMode);
        m_load->showPage(m_detailSlot);
        // A selected set is where a distribution is most often opened (its
        // "Neue Ausgabe", one of its records): the form is built right after
        // the set shows, so that it opens as fast the first time as later.
        if (!m_keySection && !m_formPosted) {
            // Several refreshes can happen before the queued call runs; the flag queues it only
            // once. It is never reset because the form, once built, stays for the life of the
            // page.
            m_formPosted = true;
            // Queued, so the build waits until control is back in the event loop. With the page as
            // context, the call is dropped if the page is destroyed first.
            QMetaObject::invokeMethod(
                this, [this] { ensureForm(); }, Qt::QueuedConnection);
        }
    } else {
        m_summary->setData(state.keys, state.distributions, state.activeDataViewMode);
        m_load->showPage(m_summary);
    }
}

// Expects state.selectedDistribution to be set, as refresh() has checked. The order matters:
// fill() sets the chosen type of use, updateTypeOfUse() shows it and renews the labels, and
// updateOverview() reads both.
void KeyManagementPage::showForm(const KeyManagementDrawerState& state) {
    ensureForm();
    const KeyDistribution& selected = *state.selectedDistribution;
    // An empty m_filledId differs from every id. With 7 filled and 7 selected the fields stay as
    // typed; with 7 filled and 8 selected, or after a reset, they are filled from the record.
    if (m_filledId != selected.schluesselausgabeId) {
        // Another distribution's form opens at its top; the stored record a
        // saved draft turns into stays where "Speichern" was pressed.
        if (!m_saving)
            m_form->verticalScrollBar()->setValue(0);
        fill(selected);
    }
    // A draft has no stored record a receipt could be made for; downloadReceipt() refuses one as
    // well.
    m_keySection->setReceiptOffered(!state.isDraftNewDistribution);
    updateTypeOfUse();
    updateOverview();
    m_load->showPage(m_form);
}

// Runs proceed at once unless typed text would be lost, and otherwise only after the user agrees
// to discard it. On refusal proceed is dropped and the draft stays.
void KeyManagementPage::askBeforeReplacingDraft(std::function<void()> proceed) {
    const KeyManagementDrawerState* state = drawerState();
    // Text counts as unsaved only if the form is visible, holds this very draft and differs from
    // the draft's own values. The check on m_filledId keeps a form still filled from another
    // record from being compared with this draft.
    const bool typedIntoDraft = isVisible() && showsForm() && state && state->isDraftNewDistribution &&
                                state->selectedDistribution &&
                                m_filledId == state->selectedDistribution->schluesselausgabeId &&
                                formValues() != distributionFormValues(*state->selectedDistribution);
    if (!typedIntoDraft) {
        proceed();
        return;
    }
    // A second request while the dialog is open is dropped, not queued: only the first proceed can
    // still run.
    if (m_askingToReplaceDraft)
        return; // the question on show decides
    m_askingToReplaceDraft = true;
    const AppLocalizations& l = BuildContextX::l10n(this);
    const ConfirmationDialogLabels labels{
        .cancelLabel =
            l.pick(u"Weiter bearbeiten", u"Keep editing", u"Continuer la saisie", u"Continua a modificare"),
        .confirmLabel = l.pick(u"Verwerfen", u"Discard", u"Abandonner", u"Scarta")};
    showConfirmationDialog(
        this,
        l.pick(u"Die Eingaben dieser neuen Ausgabe sind nicht gespeichert und gehen verloren.",
               u"What was entered for this new distribution is not saved and will be lost.",
               u"Les saisies de cette nouvelle remise ne sont pas enregistrées et seront perdues.",
               u"I dati inseriti per questa nuova consegna non sono salvati e andranno persi."),
        l.pick(u"Eingaben verwerfen?", u"Discard entries?", u"Abandonner les saisies ?", u"Scartare i dati?"),
        labels, [this, proceed = std::move(proceed)](bool discard) {
            // Cleared before proceed runs, so that a further replacement set off by it can ask
            // again.
            m_askingToReplaceDraft = false;
            if (discard)
                proceed();
        });
}

// Overwrites the form with the record, edits included, so callers must first decide that this is
// wanted. Setting the names already triggers updateOverview() while other values are still the old
// ones; showForm() calls it again once everything is in place.
void KeyManagementPage::fill(const KeyDistribution& distribution) {
    m_filledId = distribution.schluesselausgabeId;
    const DistributionFormValues v = distributionFormValues(distribution);
    const auto set = [](QLineEdit* edit, const QString& text) {
        edit->setText(text);
        // setText() leaves the cursor at the end, which would scroll a long text so that its
        // beginning is hidden.
        edit->setCursorPosition(0);
    };
    set(m_keySection->serialNumber(), v.serialNumber);
    set(m_keySection->eloLogic(), v.eloLogic);
    set(m_keySection->elostar(), v.elostar);
    set(m_personSection->salutation(), v.salutation);
    set(m_personSection->firstName(), v.firstName);
    set(m_personSection->lastName(), v.lastName);
    set(m_personSection->street(), v.street);
    set(m_personSection->postalCodeCity(), v.postalCodeCity);
    set(m_personSection->phone(), v.phone);
    set(m_personSection->mobile(), v.mobile);
    set(m_personSection->email(), v.email);
    set(m_distributionSection->function(), v.function);
    set(m_distributionSection->depot(), v.depot);
    m_distributionSection->remark()->setPlainText(v.remark);
    m_distributionSection->info()->setPlainText(v.info);
    // Only stored here; the drop-down follows when updateTypeOfUse() runs after this.
    m_typeOfUseId = v.typeOfUseId;
    m_issued = v.issued;
    m_returned = v.returned;
    // A member picked for the record shown before must not be carried over to this one.
    m_memberKey.reset();
    updateDates();
}

// Joins the texts of the fields with the values no text field holds: type of use, dates and picked
// member. Before the form is built it returns empty values.
DistributionFormValues KeyManagementPage::formValues() const {
    if (!m_keySection)
        return {};
    return {.serialNumber = m_keySection->serialNumber()->text(),
            .eloLogic = m_keySection->eloLogic()->text(),
            .elostar = m_keySection->elostar()->text(),
            .salutation = m_personSection->salutation()->text(),
            .firstName = m_personSection->firstName()->text(),
            .lastName = m_personSection->lastName()->text(),
            .street = m_personSection->street()->text(),
            .postalCodeCity = m_personSection->postalCodeCity()->text(),
            .phone = m_personSection->phone()->text(),
            .mobile = m_personSection->mobile()->text(),
            .email = m_personSection->email()->text(),
            .function = m_distributionSection->function()->text(),
            .depot = m_distributionSection->depot()->text(),
            .remark = m_distributionSection->remark()->toPlainText(),
            .info = m_distributionSection->info()->toPlainText(),
            .typeOfUseId = m_typeOfUseId,
            .issued = m_issued,
            .returned = m_returned,
            .memberKey = m_memberKey};
}

void KeyManagementPage::updateDates() {
    if (!m_distributionSection)
        return;
    // The third argument tells the section whether a return date exists, so it need not infer that
    // from the text.
    m_distributionSection->setDates(formatDate(m_issued), formatDate(m_returned), m_returned.has_value());
}

// Rebuilds the labels from the loaded options, then updates the failure row and the drop-down.
// While loading or after a failure without a value the list is empty, but m_typeOfUseId is
// untouched: the choice is still saved and shows again when the options arrive.
void KeyManagementPage::updateTypeOfUse() {
    if (!m_distributionSection)
        return; // filled when the form is built
    QList<TxtModel> options;
    m_typeOfUseLabels.clear();
    if (m_typeOfUseOptions && m_typeOfUseOptions->state().hasValue()) {
        options = m_typeOfUseOptions->state().value();
        // The label is txtName, or txtSys where that is missing, or empty text where both are.
        // With no txtName and a txtSys of "A", the label is "A".
        for (const TxtModel& o : options)
            m_typeOfUseLabels.insert(o.id, o.txtName.value_or(o.txtSys.value_or(QString())));
    }
    const bool failed = m_typeOfUseOptions && m_typeOfUseOptions->state().hasError();
    if (failed)
        m_typeOfUseFailure->setFailure(
            [](const AppLocalizations& l) {
                return l.pick(u"Die Benutzungsarten konnten nicht geladen werden.",
                              u"The types of use could not be loaded.",
                              u"Les types d’utilisation n’ont pas pu être chargés.",
                              u"Non è stato possibile caricare i tipi di utilizzo.");
            },
            m_typeOfUseOptions->state().errorCause());
    m_typeOfUseFailure->setVisible(failed);
    m_distributionSection->setTypeOfUse(options, m_typeOfUseId);
}

// Does nothing until both a selected distribution and the form exist. The name comes from the
// fields, so it may be ahead of the stored record.
void KeyManagementPage::updateOverview() {
    const KeyManagementDrawerState* state = drawerState();
    if (!state || !state->selectedDistribution || !m_overview)
        return;
    // A member picked in the search takes precedence over the record's own keyId: with 12 picked
    // and 5 stored, the overview is given 12.
    m_overview->setData(formValues().personName(), m_memberKey.value_or(state->selectedDistribution->keyId),
                        state->distributions, state->keys, m_typeOfUseLabels);
}

// Without the right to write, the save and return buttons are hidden; during a save the save
// button stays visible but is disabled. m_distributionSection needs no check, as ensureForm()
// makes it before m_save.
void KeyManagementPage::updateWriteAccess() {
    if (!m_save)
        return;
    const bool write = mayWrite();
    m_save->setVisible(write);
    m_save->setEnabled(write && !m_saving);
    m_distributionSection->returnKeyButton()->setVisible(write);
}

// Validates, builds the record from the form and hands it to the notifier, as a new one for a
// draft and as an update otherwise. The write permission is checked again here, not only through
// the button's visibility.
void KeyManagementPage::save() {
    const KeyManagementDrawerState* state = drawerState();
    KeyManagementDrawerNotifier* n = notifier();
    if (m_saving || !state || !n || !state->selectedDistribution || !m_keySection || !mayWrite())
        return;
    // Every section shows its messages, even when an earlier one failed.
    bool valid = m_keySection->validate();
    // validate() stands on the left so that it runs even when valid is already false; the other
    // way round, && would skip it.
    valid = m_personSection->validate() && valid;
    valid = m_distributionSection->validate() && valid;
    if (!isVisible())
        return;
    if (!valid) {
        // The first message may lie far above "Speichern": it is brought
        // into view with its label, and the keyboard goes to its field.
        for (const KeyFormSection* section : std::initializer_list<const KeyFormSection*>{
                 m_keySection, m_personSection, m_distributionSection}) {
            if (QWidget* field = section->firstFieldWithError()) {
                m_form->ensureWidgetVisible(field, 16, 48);
                field->setFocus(Qt::OtherFocusReason);
                // The sections are tried in the order they are shown, so stopping at the first hit
                // gives the topmost message.
                break;
            }
        }
        return;
    }
    const AppLocalizations& l = BuildContextX::l10n(this);
    AppMessageBus& bus = m_scope.read(appMessageBusProvider);
    // Copied now because it is needed again after the record is built, to choose between adding
    // and updating.
    const bool draft = state->isDraftNewDistribution;
    // A new distribution is built from the selected key, so a draft cannot be saved without one. A
    // stored record passes without a selection.
    if (draft && !state->selectedKey) {
        bus.warning(l.pick(u"Bitte wählen Sie einen Schlüssel aus.", u"Please select a key.",
                           u"Veuillez sélectionner une clé.", u"Seleziona una chiave."));
        return;
    }
    const KeyDistribution distribution =
        buildDistributionFromForm(formValues(), state->selectedDistribution, draft, state->selectedKey,
                                  AppClock::orCurrent(m_clock).now().toMSecsSinceEpoch());
    // Set before the notifier is called: if done ran during that call, setting the flag afterwards
    // would leave the page locked. It also tells showForm() to keep the scroll position while the
    // save is running.
    m_saving = true;
    updateWriteAccess();
    // Releases the lock on success and on failure alike. After a failure the fields are left as
    // they are, so the user can try again. The lambda holds a plain pointer to the page, which is
    // why the page is also passed as context below.
    auto done = [this](RepoResult<KeyDistribution> result) {
        m_saving = false;
        updateWriteAccess();
        const AppLocalizations& l10n = BuildContextX::l10n(this);
        AppMessageBus& messages = m_scope.read(appMessageBusProvider);
        if (result.isFailure()) {
            messages.error(keyManagementChangeFailedText(l10n, KeyChangeKind::save, *result.error()));
            return;
        }
        messages.info(
            l10n.pick(u"Formular gespeichert", u"Form saved", u"Formulaire enregistré", u"Modulo salvato"));
    };
    if (draft)
        n->addDistribution(distribution, this, std::move(done));
    else
        n->updateDistribution(distribution, this, std::move(done));
}

// Starts the search with the name typed so far, then copies the chosen person into the fields.
// Nothing is stored until the next save.
void KeyManagementPage::searchAndApplyPerson() {
    if (!m_tenantId || !m_personSection)
        return;
    const QString query = formValues().personName().trimmed();
    showPersonSearchDialog(this, m_scope, query, *m_tenantId,
                           [this](std::optional<PersonSearchSelection> chosen) {
                               // The dialog reports later, when it may have been cancelled or the
                               // form may have left the screen; then nothing is changed.
                               if (!chosen || !isVisible() || !showsForm())
                                   return;
                               // A person of the register: the record is linked to
                               // the member, as the overview shows at once.
                               if (chosen->summary().id > 0)
                                   m_memberKey = chosen->summary().id;
                               m_personSection->salutation()->setText(chosen->salutation());
                               m_personSection->firstName()->setText(chosen->firstName());
                               m_personSection->lastName()->setText(chosen->lastName());
                               m_personSection->street()->setText(chosen->street());
                               m_personSection->postalCodeCity()->setText(chosen->postalCodeAndCity());
                               m_personSection->phone()->setText(chosen->phone());
                               m_personSection->mobile()->setText(chosen->mobile());
                               m_personSection->email()->setText(chosen->email());
                               // The name fields trigger this themselves only when their text
                               // changes. If the chosen person has the name already typed, this
                               // call is what brings the new member into the overview.
                               updateOverview();
                               const AppLocalizations& l = BuildContextX::l10n(this);
                               m_scope.read(appMessageBusProvider)
                                   .info(l.pick(u"Person %1 übernommen.", u"Person %1 applied.",
                                                u"Personne %1 appliquée.", u"Persona %1 applicata.")
                                             .arg(chosen->displayName()));
                           });
}

// Opens the calendar on the day of initial and calls apply only if a day was picked; cancelling
// leaves the caller's value as it was.
void KeyManagementPage::pickDay(const QDateTime& initial, std::function<void(QDateTime)> apply) {
    // The calendar is limited to the days from 1 January 2000 to 1 January 2100.
    const DatePickerOptions options{.initial = pickerDay(initial),
                                    .firstDay = QDate(2000, 1, 1),
                                    .lastDay = QDate(2100, 1, 1),
                                    .clock = m_clock};
    showDatePickerDialog(this, options, [apply = std::move(apply)](std::optional<QDateTime> picked) {
        if (!picked)
            return;
        // Midnight of the picked day in the application zone, not the
        // moment of picking.
        apply(AppTime::fromWallClock(QDateTime(pickerDay(*picked), QTime(0, 0))));
    });
}

void KeyManagementPage::pickIssuedDate() {
    // Without an issue date the calendar opens on today, but m_issued stays empty unless a day is
    // picked.
    pickDay(m_issued.value_or(AppTime::now(AppClock::orCurrent(m_clock))), [this](QDateTime day) {
        m_issued = day;
        updateDates();
    });
}

// Only changes a return date that exists; returnKey() is what sets the first one. A picked day
// replaces the time of day with midnight, whereas returnKey() keeps the current moment.
void KeyManagementPage::pickReturnDate() {
    if (!m_returned)
        return;
    pickDay(*m_returned, [this](QDateTime day) {
        m_returned = day;
        updateDates();
    });
}

void KeyManagementPage::returnKey() {
    // Stored with the next save, not sent now.
    m_returned = AppTime::now(AppClock::orCurrent(m_clock));
    updateDates();
}

void KeyManagementPage::downloadReceipt() {
    const KeyManagementDrawerState* state = drawerState();
    if (!state || !state->selectedDistribution || state->isDraftNewDistribution || !m_tenantId)
        return;
    // The ids are copied because the fetch may run later, when another record or tenant is
    // selected; the receipt must still be the one asked for. The lambda takes the scope rather
    // than the page, so the fetch itself reads no page members.
    const qint64 id = state->selectedDistribution->schluesselausgabeId;
    const int tenant = *m_tenantId;
    AppScope& scope = m_scope;
    downloadKeyPdf(
        m_scope, this, [&scope, id, tenant](QObject* context, Callback<RepoResult<KeyFilePayload>> done) {
            scope.read(keyManagementRepositoryProvider).fetchReceiptPdf(id, tenant, context, std::move(done));
        });
}

// The label belongs to the failure view of m_load, which stands for the whole tab; the row for
// types of use that failed to load is a separate widget.
QLabel* KeyManagementPage::errorLabel() const {
    return m_load->failure()->label();
}

} // namespace orv
