/*
 * Lists a tenant's text options of one kind and lets users with sufficient permission create, edit
 * and delete them. A change starts in a dialog, goes to the notifier and comes back as a result
 * that ends the busy state and puts a notice on the message bus. rebuild() turns the current state
 * into widgets; it runs when the notifier or the permissions change and whenever the busy flag is
 * set. The rows hold no logic of their own: they signal a wish, and the screen checks whether it
 * may be carried out.
 */
#include "modules/key_management/presentation/settings/txt_options_settings_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/components/widgets/failed_load_view.h"
#include "core/messages/app_message_bus.h"
#include "core/permissions/action_permissions_manager.h"
#include "core/permissions/module_keys.h"
#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "modules/key_management/presentation/widgets/key_overview_style.h"
#include "modules/key_management/presentation/widgets/txt_configuration_dialog.h"
#include "modules/key_management/services/export/key_pdf_service.h"
#include "shared/dialogs/widgets/question_dialogs.h"

namespace orv {

namespace {

QToolButton* rowButton(QWidget* parent, const QString& icon, const QString& tooltip, bool enabled) {
    auto* b = new QToolButton(parent);
    b->setAutoRaise(true);
    b->setFixedSize(28, 28);
    b->setToolTip(tooltip);
    b->setEnabled(enabled);
    b->setIcon(materialIcon(icon, 16, toQColor(BuildContextX::colors(parent).onSurfaceVariant)));
    return b;
}

} // namespace

// ---------------------------------------------------------------- row

QString TxtOptionRow::displayName(const TxtModel& option) {
    // Only a missing value falls through to the next one; a txtName that is present but empty is
    // shown as it is.
    return option.txtName.value_or(option.txtSys.value_or(QStringLiteral("–")));
}

// Whether the row can be used is fixed here for its lifetime. The screen makes new rows when that
// changes.
TxtOptionRow::TxtOptionRow(const TxtModel& option, const QString& icon, bool enabled, QWidget* parent)
    : QFrame(parent), m_option(option), m_enabled(enabled) {
    const AppLocalizations& l = BuildContextX::l10n(parent);
    setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 4, 8, 4);
    row->setSpacing(10);
    auto* glyph = new QLabel(this);
    glyph->setPixmap(materialIconPixmap(icon, 18, toQColor(BuildContextX::colors(parent).primary),
                                        parent->devicePixelRatioF()));
    row->addWidget(glyph);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    m_title = new QLabel(displayName(option), this);
    applyKeyOverviewText(m_title, {});
    texts->addWidget(m_title);
    if (option.txtShortTerm) {
        auto* subtitle = new QLabel(*option.txtShortTerm, this);
        applyKeyOverviewText(subtitle, {.role = UITextRole::label, .opacity = 0.7});
        texts->addWidget(subtitle);
    }
    row->addLayout(texts, 1);
    // The label exists even without a sort number and is merely hidden, so sortLabel() is never
    // null. A txtSort of 3 reads "#3".
    m_sort = new QLabel(option.txtSort ? QStringLiteral("#%1").arg(*option.txtSort) : QString(), this);
    m_sort->setVisible(option.txtSort.has_value());
    applyKeyOverviewText(m_sort, {.role = UITextRole::label, .opacity = 0.7});
    row->addWidget(m_sort);
    m_edit = rowButton(this, QStringLiteral("edit"), l.pick(u"Bearbeiten", u"Edit", u"Modifier", u"Modifica"),
                       enabled);
    m_delete = rowButton(this, QStringLiteral("delete"),
                         l.pick(u"Löschen", u"Delete", u"Supprimer", u"Elimina"), enabled);
    // The signals carry no option; the screen binds it when it connects the row.
    connect(m_edit, &QToolButton::clicked, this, &TxtOptionRow::editRequested);
    connect(m_delete, &QToolButton::clicked, this, &TxtOptionRow::deleteRequested);
    row->addWidget(m_edit);
    row->addWidget(m_delete);
}

void TxtOptionRow::mouseReleaseEvent(QMouseEvent* event) {
    // The release must still lie inside the row, so pressing and then dragging off it edits
    // nothing. Left clicks on the two buttons are consumed by them and do not arrive here as well.
    if (m_enabled && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit editRequested();
    // The base class still runs on this row after the signal, so a slot must not delete the row at
    // once; rebuild() uses deleteLater() for it.
    QFrame::mouseReleaseEvent(event);
}

// ---------------------------------------------------------------- screen

TxtOptionsSettingsScreen::TxtOptionsSettingsScreen(AppScope& scope, int tenantId, Config config,
                                                   QWidget* parent)
    : QWidget(parent), m_scope(scope), m_tenantId(tenantId), m_config(std::move(config)) {
    const AppLocalizations& l = BuildContextX::l10n(this);
    const ColorScheme& c = BuildContextX::colors(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 0, 12, 0);
    m_title = new QLabel(m_config.title, this);
    applyTextStyle(m_title, BuildContextX::textStyle(m_title, UITextRole::title, UIRegion::sidebar));
    header->addWidget(m_title, 1);
    m_new = new QPushButton(l.pick(u"Neu", u"New", u"Nouveau", u"Nuovo"), this);
    applyButtonStyle(m_new, BuildContextX::filledButtonStyle(m_new, UIRegion::sidebar));
    m_new->setIcon(materialIcon(QStringLiteral("add"), 16, toQColor(c.onPrimary)));
    connect(m_new, &QPushButton::clicked, this, &TxtOptionsSettingsScreen::createOption);
    header->addWidget(m_new);
    column->addLayout(header);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);

    m_load = keyLoadStateView(m_scope, this);
    m_emptyPage = new QWidget(m_load);
    auto* emptyColumn = new QVBoxLayout(m_emptyPage);
    auto* emptyIcon = new QLabel(m_emptyPage);
    emptyIcon->setAlignment(Qt::AlignCenter);
    emptyIcon->setPixmap(materialIconPixmap(
        m_config.emptyIcon, 48, toQColor(argbWithOpacity(c.onSurface, 0.3)), devicePixelRatioF()));
    m_emptyText = keyOverviewNotice(m_emptyPage);
    m_emptyText->setText(m_config.emptyText);
    applyKeyOverviewText(m_emptyText, {.opacity = 0.6});
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(emptyIcon);
    emptyColumn->addWidget(m_emptyText);
    emptyColumn->addStretch(1);
    m_load->addPage(m_emptyPage);
    auto* scroll = new QScrollArea(m_load);
    m_listPage = scroll;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Made without a parent because setWidget() below hands it to the scroll area, which then owns
    // it.
    auto* listHost = new QWidget;
    m_list = new QVBoxLayout(listHost);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(0);
    // The stretch stays the last item and pushes the rows to the top. rebuild() inserts in front
    // of it.
    m_list->addStretch(1);
    scroll->setWidget(listHost);
    m_load->addPage(scroll);
    column->addWidget(m_load, 1);

    // The kind comes from m_config, since the config parameter has been moved from by now.
    m_options = scope.watch(keyTxtOptionsProvider, KeyTxtOptionsKey{tenantId, m_config.kind});
    connect(m_options.get(), &StateHolder::changed, this, &TxtOptionsSettingsScreen::rebuild);
    connect(&scope.read(actionPermissionsManagerProvider), &StateHolder::changed, this,
            &TxtOptionsSettingsScreen::rebuild);
    // The signals only report later changes, so the present state is drawn by hand. This has to
    // come last, as rebuild() uses the load view, both pages and m_options.
    rebuild();
}

// Level 2 and above may write, level 1 may not. The level is asked for at each call, so a
// permission withdrawn while the screen is open takes effect.
bool TxtOptionsSettingsScreen::mayWrite() const {
    return m_scope.read(actionPermissionsManagerProvider)
               .checkPermission(ModuleKeys::keyManagement, m_tenantId) >= 2;
}

// The rows take their enabled state when they are made, so each switch of the flag has to rebuild
// them.
void TxtOptionsSettingsScreen::setBusy(bool busy) {
    m_busy = busy;
    rebuild();
}

void TxtOptionsSettingsScreen::rebuild() {
    const bool enabled = mayWrite() && !m_busy;
    // "Neu" works whatever the list's state.
    m_new->setEnabled(enabled);
    // Without a value the rows stay: a failed reload is said above them.
    const QList<TxtModel>* options = settleKeyLoad(m_load, m_options->state());
    // Rows that stay here keep the enabled state they were made with; the actions check the busy
    // flag and the permission again themselves.
    if (!options)
        return;
    // A row's own action may be what rebuilds the list: rows go later.
    for (QWidget* w : std::as_const(m_rows)) {
        // deleteLater() waits for the event loop. Until then the old row is still a child of the
        // list's host and would show among the new ones unless hidden.
        w->hide();
        m_list->removeWidget(w);
        w->deleteLater();
    }
    for (QWidget* w : std::as_const(m_dividers)) {
        m_list->removeWidget(w);
        // No action starts from a divider, so it can go at once.
        delete w;
    }
    // Both lists must be empty before the loop, because the insert positions below are counted
    // from their sizes.
    m_rows.clear();
    m_dividers.clear();
    if (options->isEmpty()) {
        m_load->showPage(m_emptyPage);
        return;
    }
    QPointer<TxtOptionsSettingsScreen> self(this);
    for (const TxtModel& option : *options) {
        auto* row = new TxtOptionRow(option, m_config.itemIcon, enabled, m_list->parentWidget());
        // The lambdas keep their own copy of the option, because the loop's reference points into
        // the notifier's list and the click comes much later.
        connect(row, &TxtOptionRow::editRequested, this, [this, option] { editOption(option); });
        connect(row, &TxtOptionRow::deleteRequested, this, [this, option] { deleteOption(option); });
        // A line between two rows, in the list's layout like the rows.
        if (!m_rows.isEmpty()) {
            auto* line = new QFrame(m_list->parentWidget());
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Plain);
            // Rows and lines placed so far give the next index. Before the third row there are 2
            // rows and 1 line, so its line goes to 3 and the row to 4, still ahead of the stretch.
            m_list->insertWidget(int(m_rows.size() + m_dividers.size()), line);
            m_dividers.append(line);
        }
        m_list->insertWidget(int(m_rows.size() + m_dividers.size()), row);
        m_rows.append(row);
    }
    m_load->showPage(m_listPage);
}

// Sends a finished option to the notifier, as a new one or as a change to an existing one. The
// screen is busy from before the call until the result arrives.
void TxtOptionsSettingsScreen::store(const TxtModel& option, bool isNew) {
    setBusy(true);
    auto done = [this](RepoResult<TxtModel> result) {
        // Cleared before the result is looked at, so a failed save frees the buttons just as a
        // successful one does.
        setBusy(false);
        const AppLocalizations& l = BuildContextX::l10n(this);
        AppMessageBus& bus = m_scope.read(appMessageBusProvider);
        if (result.isFailure())
            bus.error(keyManagementChangeFailedText(l, KeyChangeKind::save, *result.error()));
        else
            bus.success(m_config.itemLabel +
                        l.pick(u" gespeichert.", u" saved.", u" enregistré(e).", u" salvata."));
    };
    if (isNew)
        notifier().addOption(option, this, std::move(done));
    else
        notifier().updateOption(option, this, std::move(done));
}

void TxtOptionsSettingsScreen::createOption() {
    // Checked here too, since this method is public and can be called without going through the
    // button.
    if (m_busy || !mayWrite())
        return;
    showTxtConfigurationDialog(this, m_config.itemLabel, m_config.kind, std::nullopt,
                               [this](std::optional<TxtModel> option) {
                                   // Without an option there is nothing to save. The busy flag is
                                   // looked at again because another change may have begun while
                                   // the dialog was open.
                                   if (option && !m_busy)
                                       store(*option, true);
                               });
}

void TxtOptionsSettingsScreen::editOption(const TxtModel& option) {
    if (m_busy || !mayWrite())
        return;
    // Same path as createOption(), except that the dialog is given the present option and store()
    // updates instead of adding.
    showTxtConfigurationDialog(this, m_config.itemLabel, m_config.kind, option,
                               [this](std::optional<TxtModel> edited) {
                                   if (edited && !m_busy)
                                       store(*edited, false);
                               });
}

void TxtOptionsSettingsScreen::deleteOption(const TxtModel& option) {
    if (m_busy || !mayWrite())
        return;
    const AppLocalizations& l = BuildContextX::l10n(this);
    const QString name = u'"' + option.txtName.value_or(option.txtSys.value_or(QString())) + u'"';
    ConfirmationDialogLabels labels;
    labels.confirmLabel = l.pick(u"Löschen", u"Delete", u"Supprimer", u"Elimina");
    // Label and quoted name go into the question through a single arg() call, so a "%2" inside the
    // label is not taken for a placeholder. The label Kategorie and the name Büro give: Kategorie
    // "Büro".
    showConfirmationDialog(
        this,
        l.pick(u"Möchten Sie die %1 %2 wirklich löschen?", u"Do you really want to delete the %1 %2?",
               u"Voulez-vous vraiment supprimer %1 %2 ?", u"Vuoi davvero eliminare %1 %2?")
            .arg(m_config.itemLabel, name),
        l.pick(u"%1 löschen", u"Delete %1", u"Supprimer %1", u"Elimina %1").arg(m_config.itemLabel), labels,
        [this, option](bool confirmed) {
            // The lambda has its own copy of the option, so a rebuild of the rows while the
            // question is open does no harm. A change begun in the meantime makes the answer
            // lapse.
            if (!confirmed || m_busy)
                return;
            // Busy starts only after the confirmation; a declined question leaves the list
            // untouched.
            setBusy(true);
            notifier().removeOption(option, this, [this](RepoResult<Unit> result) {
                setBusy(false);
                const AppLocalizations& l10n = BuildContextX::l10n(this);
                AppMessageBus& bus = m_scope.read(appMessageBusProvider);
                if (result.isFailure())
                    bus.error(keyManagementChangeFailedText(l10n, KeyChangeKind::remove, *result.error()));
                else
                    bus.success(m_config.itemLabel +
                                l10n.pick(u" gelöscht.", u" deleted.", u" supprimé(e).", u" eliminata."));
            });
        });
}

QLabel* TxtOptionsSettingsScreen::errorLabel() const {
    // The label sits in the load view's failure part, not on a page built by this screen, so no
    // member holds it.
    return m_load->failure()->label();
}

} // namespace orv
