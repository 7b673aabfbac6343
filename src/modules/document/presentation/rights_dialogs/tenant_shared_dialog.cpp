/*
 * Shows which tenants a root folder is shared with and saves each tick through the folder actions.
 * Watched provider state flows into refresh, which picks the page to show, has rebuild make new
 * rows when the tenants differ, and then sets the boxes. A click goes the other way, to
 * setTenantShare, and is followed by another refresh, so the boxes follow the provider's state and
 * not the click. The dialog function puts this content under a header and sizes itself from the
 * finished body.
 */
#include "modules/document/presentation/rights_dialogs/tenant_shared_dialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>

#include "core/components/widgets/load_state_view.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/widgets/elided_label.h"
#include "modules/document/presentation/rights_dialogs/rights_dialog_parts.h"
#include "modules/document/services/folder_operations/folder_actions.h"
#include "modules/document/services/rights/folder_rights_rules.h"
#include "shared/dialogs/widgets/app_dialog.h"

namespace orv {

namespace {

// The heading and the holder of each row's box use this same fixed width, which keeps the boxes
// centred under the heading.
constexpr int kShareColumn = 120;

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

QLabel* boldLabel(QWidget* parent, QString (*text)(const AppLocalizations&)) {
    auto* label = new QLabel(parent);
    bindUi(label, [label, text] {
        label->setText(text(BuildContextX::l10n(label)));
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    });
    return label;
}

} // namespace

// Both ids are plain ints, and the key takes the folder first while the parameters start with the
// tenant, so a swap would compile unnoticed. m_state has to be initialised before m_empty and
// m_list, because it is the parent of both.
TenantSharedContent::TenantSharedContent(AppScope& scope, int tenantId, int rootFolderId, QWidget* parent)
    : QWidget(parent), m_scope(scope), m_key{rootFolderId, tenantId},
      m_state(new LoadStateView(scope, &TenantSharedTexts::loadFailed, this)),
      m_empty(RightsDialogParts::centredText(m_state, &TenantSharedTexts::empty)),
      m_list(new QWidget(m_state)), m_rows(nullptr) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_state);
    m_state->addPage(m_empty);
    m_state->addPage(m_list);

    auto* column = new QVBoxLayout(m_list);
    column->setContentsMargins(16, 8, 16, 8);
    column->setSpacing(4);
    auto* header = new QHBoxLayout;
    header->addWidget(boldLabel(m_list, &TenantSharedTexts::tenantHeader), 1);
    QLabel* share = boldLabel(m_list, &TenantSharedTexts::shareHeader);
    share->setFixedWidth(kShareColumn);
    share->setAlignment(Qt::AlignCenter);
    header->addWidget(share);
    column->addLayout(header);
    column->addWidget(divider(m_list));
    auto* scroll = new QScrollArea(m_list);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* rows = new QWidget(scroll);
    m_rows = new QVBoxLayout(rows);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    // The stretch stays the last item and takes the spare height, which holds the rows at the top.
    // rebuild counts on it when it inserts rows.
    m_rows->addStretch(1);
    scroll->setWidget(rows);
    column->addWidget(scroll, 1);

    // The direct refresh covers state that was there before the connection; changed only brings in
    // what comes later.
    m_shares = m_scope.watch(tenantSharesByRootFolderProvider, m_key);
    connect(m_shares.get(), &StateHolder::changed, this, &TenantSharedContent::refresh);
    refresh();
}

QCheckBox* TenantSharedContent::box(int targetTenantId) const {
    return m_boxes.value(targetTenantId);
}

void TenantSharedContent::refresh() {
    // A null result means there is no list to show, and the existing rows and boxes are left as
    // they are.
    const QList<DocumentFolderRootTenantOptions>* loaded = m_state->settle(m_shares.get()->state());
    if (!loaded)
        return;
    const QList<DocumentFolderRootTenantOptions>& options = *loaded;
    // The old rows and m_shownTenants are kept here, so if the same tenants come back they need no
    // rebuild.
    if (options.isEmpty()) {
        m_state->showPage(m_empty);
        return;
    }
    m_state->showPage(m_list);
    QList<int> tenants;
    for (const DocumentFolderRootTenantOptions& o : options)
        tenants.append(o.tenantId);
    // Ids are compared in order: going from 3, 7 to 7, 3 makes new rows, while a changed share of
    // tenant 7 only sets its box below. Rows that stay keep their widgets.
    if (tenants != m_shownTenants)
        rebuild(options);
    // Also puts back a box whose click was not taken (one of the same row
    // still being saved).
    for (const DocumentFolderRootTenantOptions& o : options)
        m_boxes.value(o.tenantId)->setChecked(o.shared);
}

void TenantSharedContent::rebuild(const QList<DocumentFolderRootTenantOptions>& options) {
    // The box sits in a holder and the holder in the row, so two steps up is the row; deleting it
    // takes the name, holder and box along. Another nesting level would need another step here.
    // The map is cleared straight after, since its pointers are then dangling.
    for (QCheckBox* b : std::as_const(m_boxes))
        delete b->parentWidget()->parentWidget(); // the row
    m_boxes.clear();
    m_shownTenants.clear();
    QWidget* rows = m_rows->parentWidget();
    for (const DocumentFolderRootTenantOptions& o : options) {
        auto* row = new QWidget(rows);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 6, 0, 6);
        auto* name = new ElidedLabel(o.tenantName, 1, row);
        bindUi(name, [name] {
            QFont font = name->font();
            font.setPixelSize(15);
            name->setFont(font);
        });
        line->addWidget(name, 1);
        auto* box = new QCheckBox(row);
        auto* holder = new QWidget(row);
        holder->setFixedWidth(kShareColumn);
        auto* centre = new QHBoxLayout(holder);
        centre->setContentsMargins(0, 0, 0, 0);
        centre->addWidget(box, 0, Qt::AlignCenter);
        line->addWidget(holder);
        box->setParent(holder);
        const int target = o.tenantId;
        // clicked is used because setChecked, as called by refresh, does not emit it; toggled
        // would turn each refresh into a save. The id is captured by value, as the option it came
        // from belongs to a list that may be gone by the time of the click. Qt has already flipped
        // the box at this point, and refresh sets it to what the state says.
        connect(box, &QCheckBox::clicked, this, [this, target](bool shared) {
            m_scope.read(folderActionsProvider).setTenantShare(m_key, shared, target, this, [](bool) {});
            refresh();
        });
        // Inserts before the trailing stretch: with only the stretch the count is 1 and the index
        // 0, with two rows the count is 3 and the index 2.
        m_rows->insertWidget(m_rows->count() - 1, row);
        m_boxes.insert(target, box);
        m_shownTenants.append(target);
    }
}

namespace {

// The result is centred in the host. A host of 1000 x 800 and a preferred height of 420 give 600 x
// 420 at (200, 190); a host 540 wide gives a width of 508.
QRect sharesDialogGeometry(QSize host, int preferredHeight) {
    const int width = std::clamp(host.width() - 32, 500, 600);
    const int height = std::clamp(preferredHeight, 350, 700);
    return QRect((host.width() - width) / 2, (host.height() - height) / 2, width, height);
}

} // namespace

AppDialog* showTenantSharedDialog(QWidget* context, AppScope& scope, int rootFolderId,
                                  const QString& rootFolderName, int tenantId, std::function<void()> closed) {
    // The placement callback is handed over before the body exists, so it reads the body through
    // this shared pointer, filled in below. While it is empty, or once the body is gone, the
    // height falls back to 350.
    auto body = std::make_shared<QPointer<QWidget>>();
    auto* dialog = new AppDialog(
        context, {.look = AppDialog::Look::bare, .barrierDismissible = true, .placement = [body](QSize host) {
                      return sharesDialogGeometry(host, *body ? (*body)->sizeHint().height() : 350);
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
    title->setObjectName(QStringLiteral("tenant-shared-title"));
    bindUi(title, [title, rootFolderName] {
        title->setText(TenantSharedTexts::title(BuildContextX::l10n(title)) + rootFolderName);
        QFont font = title->font();
        font.setPixelSize(18);
        font.setWeight(QFont::DemiBold);
        title->setFont(font);
    });
    row->addWidget(title, 1);
    QPointer<AppDialog> self(dialog);
    QToolButton* close = RightsDialogParts::closeButton(header, [self] {
        if (self)
            self->reject();
    });
    close->setObjectName(QStringLiteral("tenant-shared-close"));
    row->addWidget(close);
    column->addWidget(header);
    column->addWidget(divider(frame));
    column->addWidget(new TenantSharedContent(scope, tenantId, rootFolderId, frame), 1);
    dialog->setBody(frame);
    // With context as the receiver, closed cannot run after context is destroyed; without a
    // context it is not connected at all.
    if (closed && context)
        QObject::connect(dialog, &AppDialog::finished, context, [closed](int) { closed(); });
    dialog->open();
    return dialog;
}

} // namespace orv
