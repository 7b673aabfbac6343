/*
 * Shows a folder's rights for editing and sends the edits and saves to two watched state holders,
 * one for the rights and one for the save actions. Each change of either holder leads to
 * refresh(), which redraws the tabs and buttons from the state. A ticked box travels back as a
 * changed entry, is checked against the state and then either replaces the old entry or is undone
 * by another refresh. Saves pass a confirmation before start() hands them to the actions, and
 * their result comes back as a notice.
 */
#include "modules/document/presentation/rights_dialogs/folder_rights_content.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "core/components/widgets/load_state_view.h"
#include "core/messages/app_message_bus.h"
#include "core/session/session_manager.h"
#include "core/theme/ui/build_context.h"
#include "modules/document/presentation/rights_dialogs/folder_rights_grids.h"
#include "modules/document/presentation/rights_dialogs/rights_dialog_parts.h"
#include "shared/dialogs/widgets/question_dialogs.h"

namespace orv {

namespace {

constexpr std::chrono::milliseconds kNoticeDuration{6000};
// The order here must match the numeric values of the enum, since button() uses int(kind) as an
// index into the list filled in this order.
constexpr FolderRightsSaveKind kKinds[] = {FolderRightsSaveKind::overwriteAll,
                                           FolderRightsSaveKind::propagateChanges,
                                           FolderRightsSaveKind::folderOnly};

} // namespace

// Without a session value the identity keeps its defaults, user 0 and no tenant, which makes the
// content show its progress state instead of loading.
FolderRightsIdentity folderRightsIdentityOf(AppScope& scope) {
    FolderRightsIdentity identity;
    const SessionManager& session = scope.read(sessionManagerProvider);
    if (session.state().hasValue()) {
        identity.userId = session.state().value().userId;
        identity.tenantId = session.activeTenantId();
    }
    return identity;
}

FolderRightsButtonBar::FolderRightsButtonBar(QWidget* parent)
    : QWidget(parent), m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    for (FolderRightsSaveKind kind : kKinds) {
        auto* button = makeDialogButton(QString(), ButtonKind::filled);
        button->setParent(this);
        m_buttons.append(button);
        m_layout->addWidget(button);
        bindUi(button, [button, kind] {
            button->setToolTip(FolderRightsTexts::buttonTooltip(BuildContextX::l10n(button), kind));
        });
    }
    // m_row is still empty here, so this first call does lay out the buttons; a later call with
    // the same value returns at once.
    arrange(true);
}

QPushButton* FolderRightsButtonBar::button(FolderRightsSaveKind kind) const {
    return m_buttons.at(int(kind));
}

void FolderRightsButtonBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // At 650 px the buttons stand in a row, at 649 px in a column.
    arrange(width() >= kRowWidth);
}

void FolderRightsButtonBar::arrange(bool row) {
    // An empty optional equals neither true nor false, so the first call passes. Later the check
    // spares the layout changes on resizes that stay on one side of the limit.
    if (m_row == row)
        return;
    m_row = row;
    m_layout->setDirection(row ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // In a row each button holds one third: the first at its left, the
    // second centred, the third at its right.
    const Qt::Alignment inRow[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    for (int i = 0; i < m_buttons.size(); ++i) {
        // Equal stretch gives each button a third of the row; in the column it goes back to 0. The
        // empty alignment there lets a button fill the full width instead of keeping its own size.
        m_layout->setStretch(i, row ? 1 : 0);
        m_layout->setAlignment(m_buttons[i], row ? inRow[i] : Qt::Alignment());
        m_buttons[i]->setSizePolicy(row ? QSizePolicy::Preferred : QSizePolicy::Expanding,
                                    QSizePolicy::Expanding);
    }
    m_layout->setSpacing(row ? 0 : 8);
}

// A missing tenant becomes 0 in the key, but that key is never watched, because the constructor
// returns before the watches are set up.
FolderRightsContent::FolderRightsContent(AppScope& scope, int folderId, FolderRightsIdentity identity,
                                         QWidget* parent)
    : QWidget(parent), m_scope(scope), m_key{folderId, identity.tenantId.value_or(0)}, m_identity(identity),
      m_state(new LoadStateView(scope, &FolderRightsTexts::loadFailed, this)), m_data(new QWidget(m_state)),
      m_tabs(new FolderRightsTabs(m_data)), m_buttons(new FolderRightsButtonBar(m_data)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_state);
    m_state->addPage(m_data);
    auto* column = new QVBoxLayout(m_data);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(m_tabs, 1);
    column->addWidget(m_buttons);

    // m_rights and m_actions stay empty from here on, so refresh(), saving() and save() must each
    // cope with an empty watch. The identity is not read again later, so content built without a
    // tenant stays in this state.
    if (!identity.tenantId)
        return; // the session is not ready: only the wait shows
    m_rights = m_scope.watch(folderRightsProvider, m_key);
    m_actions = m_scope.watch(folderRightsActionsProvider, m_key);
    connect(m_rights.get(), &StateHolder::changed, this, &FolderRightsContent::refresh);
    connect(m_actions.get(), &StateHolder::changed, this, &FolderRightsContent::refresh);
    connect(m_tabs, &FolderRightsTabs::userChanged, this, &FolderRightsContent::changeUser);
    connect(m_tabs, &FolderRightsTabs::roleChanged, this, &FolderRightsContent::changeRole);
    for (FolderRightsSaveKind kind : kKinds)
        connect(m_buttons->button(kind), &QPushButton::clicked, this, [this, kind] { save(kind); });
    // Placed after the watches, since refresh() does nothing while m_rights is empty.
    bindUi(this, [this] { refresh(); });
}

bool FolderRightsContent::saving() const {
    return m_actions && m_actions.get()->state();
}

// Brings the whole view in line with the holders: progress or failure when there is nothing to
// show, otherwise the grids and buttons. It is also the way to undo a refused tick, because it
// writes the unchanged state back into the grids.
void FolderRightsContent::refresh() {
    if (!m_rights)
        return;
    const AsyncValue<FolderRightsState>& rights = m_rights.get()->state();
    // While it reloads after a save the grids keep what they showed.
    const std::optional<FolderRightsState> shown =
        rights.hasValue() ? std::optional(rights.value()) : rights.previousValue();
    if (!shown) {
        if (rights.hasError())
            m_state->showFailure(rights.failure());
        else
            m_state->showProgress();
        return;
    }
    // The page has to be shown before a failure is reported, so that the failure joins the kept
    // data.
    m_state->showPage(m_data);
    // The rights before a failed reload stay, the failure above them.
    if (rights.hasError())
        m_state->showFailure(rights.failure());
    const bool busy = saving();
    m_tabs->showState(*shown, !busy);
    const AppLocalizations& l = BuildContextX::l10n(this);
    const int dirty = shown->dirtyCount();
    for (FolderRightsSaveKind kind : kKinds) {
        QPushButton* button = m_buttons->button(kind);
        button->setText(FolderRightsTexts::button(l, kind, dirty));
        // The row lays the buttons out at their own width: never cut the text.
        button->setMinimumWidth(button->sizeHint().width());
        // Overwriting all is possible without any edit, the other two need one. With 0 changes
        // only the overwrite button is enabled, with 2 changes all three are, and during a save
        // none is.
        button->setEnabled(!busy && (kind == FolderRightsSaveKind::overwriteAll || dirty > 0));
    }
}

// Takes the user's entry as it would be after the tick. It is dropped while a save runs or no
// current value exists, refused if validation fails, and put to the user first if they would
// remove their own admin right.
void FolderRightsContent::changeUser(const DocumentFolderUserRights& changed) {
    const AsyncValue<FolderRightsState>& rights = m_rights.get()->state();
    if (!rights.hasValue() || saving()) {
        refresh();
        return;
    }
    const FolderRightsState& state = rights.value();
    const FolderRightsUserUpdateValidation verdict = state.validateUserUpdate(changed);
    if (verdict != FolderRightsUserUpdateValidation::valid) {
        // Only the missing last admin is explained to the user; other refusals just put the box
        // back.
        if (verdict == FolderRightsUserUpdateValidation::lastAdminRequired)
            notify({AppMessageType::error, FolderRightsTexts::lastAdmin(BuildContextX::l10n(this))});
        refresh(); // the grid flipped the box: put it back
        return;
    }
    const auto current =
        std::find_if(state.users().cbegin(), state.users().cend(),
                     [&](const DocumentFolderUserRights& u) { return u.userId == changed.userId; });
    // True only for the step from admin to not admin on the signed-in user's own row; other edits
    // to that row need no question.
    const bool ownAdminGoes =
        current->folderRightsAdmin && !changed.folderRightsAdmin && changed.userId == m_identity.userId;
    if (!ownAdminGoes) {
        replaceUser(changed);
        return;
    }
    const AppLocalizations& l = BuildContextX::l10n(this);
    // The entry is copied into the callback, as the reference may be gone by the time the question
    // is answered.
    showConfirmationDialog(this, FolderRightsTexts::ownAdminMessage(l), FolderRightsTexts::ownAdminTitle(l),
                           {FolderRightsTexts::cancel(l), FolderRightsTexts::ownAdminConfirm(l)},
                           [this, changed](bool confirmed) {
                               if (confirmed && isVisible())
                                   replaceUser(changed);
                               else
                                   refresh();
                           });
}

// Checks the verdict again although changeUser() validated before: the rights may have changed
// while the question was open. The refresh runs in either case, showing the new entry or restoring
// the old one.
void FolderRightsContent::replaceUser(const DocumentFolderUserRights& changed) {
    if (m_rights.get()->replaceUserRights(changed) == FolderRightsUserUpdateValidation::lastAdminRequired)
        notify({AppMessageType::error, FolderRightsTexts::lastAdmin(BuildContextX::l10n(this))});
    refresh();
}

void FolderRightsContent::changeRole(const DocumentFolderRoleRights& changed) {
    // Role changes have no validation step. During a save the change is dropped and the refresh
    // restores the box.
    if (!saving())
        m_rights.get()->replaceRoleRights(changed);
    refresh();
}

// The tooltip text of the button doubles as the question, so both describe the save in the same
// words.
void FolderRightsContent::save(FolderRightsSaveKind kind) {
    if (!m_actions)
        return;
    const AppLocalizations& l = BuildContextX::l10n(this);
    showConfirmationDialog(
        this, FolderRightsTexts::buttonTooltip(l, kind), FolderRightsTexts::confirmTitle(l, kind),
        {FolderRightsTexts::cancel(l), FolderRightsTexts::confirmSave(l)}, [this, kind](bool confirmed) {
            // An answer that arrives after the content was hidden starts nothing.
            if (confirmed && isVisible())
                start(kind);
        });
}

void FolderRightsContent::start(FolderRightsSaveKind kind) {
    const bool propagated = kind != FolderRightsSaveKind::folderOnly;
    // The notice is skipped when the content is hidden by the time the save ends; the save itself
    // is not affected by that.
    auto done = [this, propagated](FolderRightsApplyResult result) {
        if (isVisible())
            notify(folderRightsNotice(BuildContextX::l10n(this), result, propagated));
    };
    FolderRightsActions& actions = *m_actions.get();
    // Both propagating kinds share one call, and its first argument tells them apart: true for
    // overwriteAll, false for propagateChanges.
    if (kind == FolderRightsSaveKind::folderOnly)
        actions.saveCurrentFolder(this, done);
    else
        actions.saveAndPropagate(kind == FolderRightsSaveKind::overwriteAll, this, done);
}

void FolderRightsContent::notify(const FolderRightsNotice& notice) {
    m_scope.read(appMessageBusProvider)
        .show(notice.text, kNoticeDuration, notice.type, {.persistent = false});
}

} // namespace orv
