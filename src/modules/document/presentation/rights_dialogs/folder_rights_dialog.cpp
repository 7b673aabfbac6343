/*
 * Holds the guard that decides whether a rights screen may be left, and the dialog that uses it.
 * The guard watches the same rights and actions as the content, so it sees edits and running saves
 * without asking the widgets. In the dialog, the close button and the dismiss request both end in
 * requestLeave(), and the guard's close callback accepts the dialog. Because the dialog needs its
 * callbacks before the frame and the guard exist, they reach those through shared slots filled
 * later.
 */
#include "modules/document/presentation/rights_dialogs/folder_rights_dialog.h"

#include <algorithm>

#include <QFrame>
#include <QHBoxLayout>
#include <QTimer>
#include <QToolButton>

#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/widgets/elided_label.h"
#include "modules/document/presentation/rights_dialogs/rights_dialog_parts.h"
#include "shared/dialogs/widgets/app_dialog.h"
#include "shared/dialogs/widgets/question_dialogs.h"

namespace orv {

FolderRightsNavigationGuard::FolderRightsNavigationGuard(AppScope& scope, int folderId,
                                                         std::optional<int> tenantId, QWidget* screen,
                                                         std::function<void()> close)
    : QObject(screen), m_screen(screen), m_close(std::move(close)) {
    // With both watches empty, hasChanges() and saving() are false, so mayLeave() is true.
    if (!tenantId)
        return;
    const FolderRightsKey key{folderId, *tenantId};
    m_rights = scope.watch(folderRightsProvider, key);
    m_actions = scope.watch(folderRightsActionsProvider, key);
}

// Rights that are loading or failed, with no current value, count as unchanged and do not hold the
// user back.
bool FolderRightsNavigationGuard::hasChanges() const {
    return m_rights && m_rights.get()->state().hasValue() && m_rights.get()->state().value().hasChanges();
}

bool FolderRightsNavigationGuard::saving() const {
    return m_actions && m_actions.get()->state();
}

// A running save blocks even after the user agreed to discard; that agreement only overrides
// unsaved changes.
bool FolderRightsNavigationGuard::mayLeave() const {
    return !saving() && (m_discardAgreed || !hasChanges());
}

void FolderRightsNavigationGuard::requestLeave() {
    if (mayLeave()) {
        m_close();
        return;
    }
    // m_questionOpen keeps a second close attempt from stacking another question on the first.
    if (saving() || m_questionOpen)
        return;
    m_questionOpen = true;
    const AppLocalizations& l = BuildContextX::l10n(m_screen);
    showConfirmationDialog(m_screen, FolderRightsTexts::discardMessage(l), FolderRightsTexts::discardTitle(l),
                           {FolderRightsTexts::cancel(l), FolderRightsTexts::discardConfirm(l)},
                           [this](bool discard) {
                               // Reset before the answer is looked at, so that after a cancel the
                               // next attempt can ask again.
                               m_questionOpen = false;
                               if (!discard || !m_screen->isVisible())
                                   return;
                               // The changes are still in the state, so without this flag the
                               // deferred mayLeave() would refuse again.
                               m_discardAgreed = true;
                               // The question's own closing finishes first.
                               QTimer::singleShot(0, this, [this] {
                                   // Asked once more because a save may have started before the
                                   // timer fired. With the guard as context object, the call is
                                   // dropped if the guard is gone by then.
                                   if (mayLeave())
                                       m_close();
                               });
                           });
}

namespace {

constexpr int kMaxWidth = 900;
constexpr int kMaxHeight = 700;
constexpr int kContentHeight = 560;
constexpr int kMargin = 16;

// Centres the dialog and keeps a margin of 16 px to the host. A host of 1000 x 800 with a
// preferred height of 640 gives 900 x 640 at (50, 80); one of 500 x 400 gives 468 x 368 at (16,
// 16). The lower bound of 1 keeps the size positive on a tiny host.
QRect rightsDialogGeometry(QSize host, int preferredHeight) {
    const int width = std::max(1, std::min(kMaxWidth, host.width() - 2 * kMargin));
    const int height = std::max(1, std::min({kMaxHeight, preferredHeight, host.height() - 2 * kMargin}));
    return QRect((host.width() - width) / 2, (host.height() - height) / 2, width, height);
}

} // namespace

AppDialog* showFolderRightsDialog(QWidget* context, AppScope& scope, int folderId, const QString& folderName,
                                  FolderRightsIdentity identity, std::function<void()> closed) {
    // Shared between this function and the callbacks, which outlive it. The QPointer inside turns
    // null when the guard is deleted, and a dismiss request then does nothing.
    auto guardSlot = std::make_shared<QPointer<FolderRightsNavigationGuard>>();
    auto body = std::make_shared<QPointer<QWidget>>();
    auto* dialog =
        new AppDialog(context, {.look = AppDialog::Look::bare,
                                .barrierDismissible = true,
                                .placement =
                                    [body](QSize host) {
                                        // Until the frame is set, or once it is deleted, the
                                        // largest height serves as the preferred one.
                                        return rightsDialogGeometry(host, *body ? (*body)->sizeHint().height()
                                                                                : kMaxHeight);
                                    },
                                .dismissRequest =
                                    [guardSlot] {
                                        if (*guardSlot)
                                            (*guardSlot)->requestLeave();
                                    }});
    auto* frame = new QWidget;
    *body = frame;
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(frame);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(20, 8, 8, 8);
    auto* title = new ElidedLabel(header);
    title->setObjectName(QStringLiteral("folder-rights-title"));
    bindUi(title, [title, folderName] {
        title->setText(FolderRightsTexts::dialogTitle(BuildContextX::l10n(title)) + folderName);
        applyTextStyle(title, BuildContextX::textStyle(title, UITextRole::title, UIRegion::dialog));
    });
    row->addWidget(title, 1);
    QToolButton* close = RightsDialogParts::closeButton(header, [guardSlot] {
        if (*guardSlot)
            (*guardSlot)->requestLeave();
    });
    close->setObjectName(QStringLiteral("folder-rights-close"));
    row->addWidget(close);
    column->addWidget(header);

    auto* divider = new QFrame(frame);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    column->addWidget(divider);

    auto* box = new QWidget(frame);
    // The fixed height makes the frame's size hint steady, so the dialog does not change height
    // with the number of users or roles.
    box->setFixedHeight(kContentHeight);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(16, 12, 16, 16);
    boxLayout->addWidget(new FolderRightsContent(scope, folderId, identity, box));
    column->addWidget(box);

    dialog->setBody(frame);
    // The guard may call close late, so it holds a pointer that turns null with the dialog.
    QPointer<AppDialog> self(dialog);
    *guardSlot = new FolderRightsNavigationGuard(scope, folderId, identity.tenantId, frame, [self] {
        if (self)
            self->accept();
    });
    // With context as the receiver, closed is not called once context has been destroyed. Without
    // a context it is not connected at all.
    if (closed && context)
        QObject::connect(dialog, &AppDialog::finished, context, [closed](int) { closed(); });
    dialog->open();
    return dialog;
}

AppDialog* showFolderRightsDialog(QWidget* context, AppScope& scope, int folderId, const QString& folderName,
                                  std::function<void()> closed) {
    // The session is read once, here; a later change of tenant does not reach the open dialog.
    return showFolderRightsDialog(context, scope, folderId, folderName, folderRightsIdentityOf(scope),
                                  std::move(closed));
}

} // namespace orv
