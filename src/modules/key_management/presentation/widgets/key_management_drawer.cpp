/*
 * Shows the key sets of the active tenant as a collapsible list of hand-painted tiles and runs the
 * actions on them. State flows one way: bindTenant() watches the tenant's notifier, refresh()
 * turns its state into rows, and the delegate paints from those rows. Clicks, menu actions and
 * dialog answers go back to the notifier, whose change then brings the drawer up to date again.
 * The selection lives in that state and not in the list view, and failed changes are reported on
 * the message bus.
 */
#include "modules/key_management/presentation/widgets/key_management_drawer.h"

#include <numbers>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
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
#include "modules/key_management/models/key_distribution_counts.h"
#include "modules/key_management/presentation/common/tile_list_mouse.h"
#include "modules/key_management/presentation/widgets/key_configuration_dialog.h"
#include "modules/key_management/presentation/widgets/key_overview_style.h"
#include "modules/key_management/services/export/key_pdf_service.h"
#include "modules/key_management/state/key_management_command_bars.h"
#include "modules/key_management/state/key_management_drawer_notifier.h"
#include "shared/controls/context_menu/widgets/super_context_menu_controller.h"
#include "shared/dialogs/widgets/question_dialogs.h"

namespace orv {

namespace {

constexpr int kDrawerHeaderHeight = 32;
constexpr int kTileSpacing = 6;
constexpr int kTilePadding = 8;
constexpr int kKeyIconSize = 16;

// Multiplies the alpha the colour already has instead of replacing it: a colour of alpha 0.5 faded
// by 0.6 ends at 0.3.
QColor tileFaded(Argb color, qreal opacity) {
    QColor c = toQColor(color);
    c.setAlphaF(c.alphaF() * opacity);
    return c;
}

} // namespace

// Replaces the whole list as a model reset, so row numbers and indexes held from before may no
// longer fit. That is why the readers of the rows check the row number first.
void KeyDrawerListModel::setRows(QList<KeyDrawerRow> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int KeyDrawerListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

// Serves text for accessibility and tooltips; the tile itself is painted by the delegate straight
// from rows(). An empty description yields an invalid QVariant, so no empty tooltip appears.
QVariant KeyDrawerListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const KeyDrawerRow& row = m_rows.at(index.row());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return row.key.schluesselNummer;
    if (role == Qt::ToolTipRole)
        return row.key.schluesselBeschreibung.isEmpty() ? QVariant()
                                                        : QVariant(row.key.schluesselBeschreibung);
    return {};
}

KeyItemTileDelegate::KeyItemTileDelegate(const KeyDrawerListModel& model, QWidget* view)
    : QStyledItemDelegate(view), m_model(model), m_view(view) {}

QRect KeyItemTileDelegate::moreButtonRect(const QRect& rect) {
    // QRect::right() is the last pixel inside the rectangle, hence the + 1. For a tile from 0 with
    // width 200, right() is 199 and the button's last pixel is 191, which leaves the 8 pixels of
    // padding free. paint() and the mouse handling both use this function, so the drawn button and
    // its click area stay the same.
    return QRect(rect.right() - kTilePadding - moreButtonSize + 1, rect.center().y() - moreButtonSize / 2,
                 moreButtonSize, moreButtonSize);
}

// The height reserves two description lines as soon as there is a description, even if it fits on
// one. With a font height of 16 the text needs 16 + 34 = 50 pixels, without a description 16; the
// larger of this and the button, plus 16 for padding, is the tile height. paint() lays out its
// lines on the same figures, so change both together.
QSize KeyItemTileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QFontMetrics fm(option.font);
    const bool described = index.row() < m_model.rows().size() &&
                           !m_model.rows().at(index.row()).key.schluesselBeschreibung.isEmpty();
    const int lines = fm.height() + (described ? 2 * fm.height() + 2 : 0);
    return {option.rect.width(), std::max(moreButtonSize, lines) + 2 * kTilePadding};
}

// Paints from the outside in: background, icon, then the count and button on the right, and last
// the text in the width that remains. The painter is shared with the view, so its state is saved
// at the start and restored at the end.
void KeyItemTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    if (index.row() >= m_model.rows().size())
        return;
    const KeyDrawerRow& row = m_model.rows().at(index.row());
    const ColorScheme& colors = BuildContextX::colors(m_view);
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
    const bool struck = row.struckThrough;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect;
    if (row.selected || hovered) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(
            tileFaded(row.selected ? colors.primaryContainer : colors.surfaceContainerHigh, 0.6));
        painter->drawRoundedRect(r, 8, 8);
    }

    // Key icon, faded and crossed out when the set is out of use.
    const QRect icon(r.left() + kTilePadding, r.center().y() - kKeyIconSize / 2, kKeyIconSize, kKeyIconSize);
    painter->setOpacity(struck ? 0.35 : 1.0);
    painter->drawPixmap(icon, materialIconPixmap(QStringLiteral("key"), kKeyIconSize,
                                                 toQColor(colors.onSurface), m_view->devicePixelRatioF()));
    painter->setOpacity(1.0);
    if (struck) {
        painter->save();
        painter->translate(icon.center());
        // rotate() takes degrees, so half a radian is converted to about -28.6. The negative angle
        // turns counter-clockwise, and the stroke rises to the right through the icon's centre.
        painter->rotate(-0.5 * 180.0 / std::numbers::pi);
        painter->setPen(QPen(tileFaded(colors.error, 0.5), 1.5));
        painter->drawLine(QPointF(-kKeyIconSize / 2.0, 0), QPointF(kKeyIconSize / 2.0, 0));
        painter->restore();
    }

    // Count on the right, then the menu button while hovered or selected.
    QFont bold = option.font;
    bold.setBold(true);
    const QRect more = moreButtonRect(r);
    const QString count = row.countText();
    const QFontMetrics boldMetrics(bold);
    const int countWidth = boldMetrics.horizontalAdvance(count);
    // The count is placed left of the button's area even while no button is drawn, so it does not
    // jump when the mouse enters the tile.
    const QRect countRect(more.left() - 6 - countWidth, r.top(), countWidth, r.height());
    painter->setFont(bold);
    // An over-issued set in the error colour.
    painter->setPen(row.freeCount() < 0 ? toQColor(colors.error)
                                        : tileFaded(colors.onSurface, struck ? 0.4 : 1.0));
    painter->drawText(countRect, Qt::AlignVCenter | Qt::AlignRight, count);
    if (row.selected || hovered) {
        painter->drawPixmap(more.adjusted(4, 4, -4, -4),
                            materialIconPixmap(QStringLiteral("more_vert"), moreButtonSize - 8,
                                               toQColor(colors.onSurfaceVariant),
                                               m_view->devicePixelRatioF()));
    }

    // Number (bold, one line) and up to two lines of description.
    const int textLeft = icon.right() + 10;
    // The text ends 8 pixels before the count, so a longer count leaves less room for number and
    // description.
    const QRect text(textLeft, r.top() + kTilePadding, countRect.left() - 8 - textLeft,
                     r.height() - 2 * kTilePadding);
    QFont number = bold;
    number.setStrikeOut(struck);
    painter->setFont(number);
    painter->setPen(tileFaded(colors.onSurface, struck ? 0.4 : 1.0));
    const QString description = row.key.schluesselBeschreibung;
    const int numberHeight = QFontMetrics(number).height();
    // Without a description the number takes the full text height and is centred in it; otherwise
    // it keeps to the first line.
    const QRect numberRect =
        description.isEmpty() ? text : QRect(text.left(), text.top(), text.width(), numberHeight);
    painter->drawText(
        numberRect, Qt::AlignVCenter | Qt::AlignLeft,
        QFontMetrics(number).elidedText(row.key.schluesselNummer, Qt::ElideRight, text.width()));
    if (!description.isEmpty()) {
        painter->setFont(option.font);
        painter->setPen(tileFaded(colors.onSurface, struck ? 0.3 : 0.7));
        const QFontMetrics fm(option.font);
        const QRect lines(text.left(), numberRect.bottom() + 2, text.width(), 2 * fm.height());
        // Two lines at most: the second one ends with an ellipsis.
        QString first = description;
        int cut = 0;
        // Finds the longest start of the description that fits the width. If cut reaches the end,
        // one line is enough and the branch below is skipped.
        while (cut < description.size() && fm.horizontalAdvance(description.left(cut + 1)) <= text.width())
            ++cut;
        if (cut < description.size()) {
            // Moves the break back to just after the last space within the fitting part. In "Front
            // door left wing" with 13 fitting characters ("Front door le") the last space is at
            // 10, so cut becomes 11 and the second line starts with "left wing". Without a space,
            // or with one at position 0 alone, the word is split at the width instead.
            const int space = int(description.left(cut).lastIndexOf(u' '));
            if (space > 0)
                cut = space + 1;
            first = description.left(cut);
            const QString second = fm.elidedText(description.mid(cut), Qt::ElideRight, text.width());
            painter->drawText(QRect(lines.left(), lines.top(), lines.width(), fm.height()), Qt::AlignLeft,
                              first);
            painter->drawText(QRect(lines.left(), lines.top() + fm.height(), lines.width(), fm.height()),
                              Qt::AlignLeft, second);
        } else {
            painter->drawText(QRect(lines.left(), lines.top(), lines.width(), fm.height()), Qt::AlignLeft,
                              first);
        }
    }
    painter->restore();
}

KeyManagementDrawer::KeyManagementDrawer(AppScope& scope, QWidget* parent)
    : QWidget(parent), m_scope(scope), m_tenant(scope.read(moduleTenantProvider, ModuleKeys::keyManagement)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_load = keyLoadStateView(m_scope, this);
    outer->addWidget(m_load);

    m_content = new QWidget(m_load);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kTileSpacing);
    m_header = new QWidget(m_content);
    m_header->setFixedHeight(kDrawerHeaderHeight);
    // Lets the header paint the background that refresh() gives it through a style sheet.
    m_header->setAttribute(Qt::WA_StyledBackground);
    m_header->setCursor(Qt::PointingHandCursor);
    // Clicks on the folder icon and title reach this filter too, since plain labels pass mouse
    // events on to their parent. The collapse button keeps its own clicks, so folding the list
    // does not clear the selection.
    m_header->installEventFilter(this);
    auto* row = new QHBoxLayout(m_header);
    row->setContentsMargins(0, 0, 8, 0);
    row->setSpacing(6);
    m_collapse = new QToolButton(m_header);
    m_collapse->setAutoRaise(true);
    connect(m_collapse, &QToolButton::clicked, this, [this] {
        m_expanded = !m_expanded;
        refresh();
    });
    m_folder = new QLabel(m_header);
    m_title = new QLabel(m_header);
    row->addWidget(m_collapse);
    row->addWidget(m_folder);
    row->addWidget(m_title, 1);
    // At the top also when the list is collapsed and leaves it alone.
    column->addWidget(m_header, 0, Qt::AlignTop);

    m_list = new QListView(m_content);
    m_list->setModel(&m_model);
    // The delegate refers to m_model directly, so the view must show this very model for the row
    // numbers to match.
    m_list->setItemDelegate(new KeyItemTileDelegate(m_model, m_list));
    // QListView applies its spacing around the items, so half of kTileSpacing is set here.
    m_list->setSpacing(kTileSpacing / 2);
    m_list->setFrameShape(QFrame::NoFrame);
    // The view's own selection stays off because the selected tile is marked by its row, which
    // comes from the notifier's state.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setMouseTracking(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->viewport()->setAttribute(Qt::WA_Hover);
    m_mouse = new TileListMouse(m_list,
                                {.moreButtonRect = &KeyItemTileDelegate::moreButtonRect,
                                 .openMenu = [this](int row, QPointF global) { openTileMenu(row, global); },
                                 .tap =
                                     [this](int row) {
                                         // The notifier is fetched at the time of the tap, so the
                                         // tap goes to the tenant that is active then.
                                         KeyManagementDrawerNotifier* n = notifier();
                                         if (n && row < m_model.rows().size())
                                             n->selectKey(m_model.rows().at(row).key);
                                     }},
                                this);
    // Installed after m_mouse is created, because eventFilter() passes the viewport's events to it
    // without a null check.
    m_list->viewport()->installEventFilter(this);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    column->addWidget(m_list, 1);

    m_load->addPage(m_content);

    connect(&m_tenant, &StateHolder::changed, this, [this] { bindTenant(); });
    // Both the right to write and the controller can change while the drawer lives. Each change
    // registers the handler again, since a new controller knows neither the callback nor the
    // enabled state.
    connect(&m_scope.read(actionPermissionsManagerProvider), &StateHolder::changed, this,
            [this] { registerAddHandler(); });
    connect(&m_scope.read(keyManagementDrawerCommandBarControllerProvider), &StateHolder::changed, this,
            [this] { registerAddHandler(); });
    bindUi(this, [this] { applyTexts(); });
    bindTenant();
    registerAddHandler();
}

// Can be called as often as needed: it sets the callback and recomputes whether adding is allowed.
// The drawer does not own the controller, so the callback holds a QPointer and does nothing once
// the drawer is gone.
void KeyManagementDrawer::registerAddHandler() {
    KeyManagementCommandBarController* controller =
        m_scope.read(keyManagementDrawerCommandBarControllerProvider).controller();
    if (!controller)
        return;
    controller->setCallbackOnAction(KeyManagementCommandKey::addKey, [self = QPointer(this)] {
        if (self)
            self->handleAddKey();
    });
    controller->setActionEnabled(KeyManagementCommandKey::addKey, mayWrite());
}

void KeyManagementDrawer::bindTenant() {
    // The view before was the other tenant's.
    m_load->showProgress();
    // The watch runs refresh() on changes of the new tenant's state. The calls below are needed as
    // well, as the write permission depends on the tenant and the state may already be loaded.
    rebindTenantWatch(m_state, m_scope, keyManagementDrawerProvider, m_tenant.state(), this,
                      [this] { refresh(); });
    registerAddHandler();
    refresh();
}

// Looks up the notifier of the tenant active right now and gives null without one. Callers test
// the result and do not keep it across a dialog.
KeyManagementDrawerNotifier* KeyManagementDrawer::notifier() const {
    const std::optional<int> tenant = m_tenant.state();
    return tenant ? &m_scope.read(keyManagementDrawerProvider, *tenant) : nullptr;
}

// Writing needs permission level 2 or higher for this module and tenant; without a tenant the
// answer is no.
bool KeyManagementDrawer::mayWrite() const {
    const std::optional<int> tenant = m_tenant.state();
    return tenant && m_scope.read(actionPermissionsManagerProvider)
                             .checkPermission(ModuleKeys::keyManagement, *tenant) >= 2;
}

// Counts from the state currently watched and gives 0 while that has no value.
int KeyManagementDrawer::openCount(const KeyModel& key) const {
    if (!m_state || !m_state->state().hasValue())
        return 0;
    return openDistributionCountForKey(m_state->state().value().distributions, key);
}

// Runs on UI changes. The folder pixmap is made again because its colour is baked into it, and the
// closing refresh() renews the tooltip, arrow and highlight, which depend on language and theme as
// well.
void KeyManagementDrawer::applyTexts() {
    const AppLocalizations& l = BuildContextX::l10n(this);
    const ColorScheme& colors = BuildContextX::colors(this);
    m_title->setText(l.pick(u"Schlüsselsätze", u"Key sets", u"Jeux de clés", u"Set di chiavi"));
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_folder->setPixmap(materialIconPixmap(QStringLiteral("folder_outlined"), 18,
                                           toQColor(colors.onSurfaceVariant), devicePixelRatioF()));
    refresh();
}

// Brings the view in line with the watched state. It may run at any time: without a watch it shows
// progress, and when settleKeyLoad() gives null it returns and leaves header and rows as they are.
void KeyManagementDrawer::refresh() {
    if (!m_title)
        return;
    if (!m_state) {
        m_load->showProgress();
        return;
    }
    const KeyManagementDrawerState* shown = settleKeyLoad(m_load, m_state->state());
    if (!shown)
        return;
    const KeyManagementDrawerState& value = *shown;
    m_load->showPage(m_content);
    const AppLocalizations& l = BuildContextX::l10n(this);
    const QColor arrow = toQColor(BuildContextX::colors(this).onSurfaceVariant);
    m_collapse->setIcon(materialIcon(
        QString::fromLatin1(m_expanded ? "keyboard_arrow_down" : "keyboard_arrow_right"), 18, arrow));
    m_collapse->setToolTip(m_expanded ? l.pick(u"Zuklappen", u"Collapse", u"Réduire", u"Comprimi")
                                      : l.pick(u"Aufklappen", u"Expand", u"Développer", u"Espandi"));
    // The header stands out while no set is selected: the overview of all
    // sets is then on show.
    const QColor highlight = tileFaded(BuildContextX::colors(this).primaryContainer, 0.6);
    // HexArgb keeps the transparency in the style sheet: an opaque colour faded to 0.6 is written
    // with the alpha byte 99. The plain name() would drop it and give a solid bar.
    m_header->setStyleSheet(
        value.selectedKey
            ? QStringLiteral("background: transparent;")
            : QStringLiteral("background: %1; border-radius: 6px;").arg(highlight.name(QColor::HexArgb)));
    m_list->setVisible(m_expanded);
    // The rows are computed afresh from keys, distributions, selection and view mode, so a change
    // to one of them needs no separate update of the list.
    m_model.setRows(
        keyDrawerRows(value.keys, value.distributions, value.selectedKey, value.activeDataViewMode));
}

bool KeyManagementDrawer::eventFilter(QObject* watched, QEvent* event) {
    // The left press is consumed here and does nothing else; the action waits for the release.
    if (watched == m_header && event->type() == QEvent::MouseButtonPress)
        return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    if (watched == m_header && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A release outside the header is ignored, so the user can drag away to cancel. Inside it
        // the selection is cleared, which brings back the overview of all sets.
        if (mouse->button() == Qt::LeftButton && m_header->rect().contains(mouse->position().toPoint())) {
            if (KeyManagementDrawerNotifier* n = notifier())
                n->selectKey(std::nullopt);
        }
        return false;
    }
    if (!m_list || watched != m_list->viewport())
        return QWidget::eventFilter(watched, event);
    return m_mouse->filter(event);
}

// Opens the menu for one tile and returns its popup, or null when the row no longer exists.
SuperContextMenuPopup* KeyManagementDrawer::openTileMenu(int row, QPointF globalPos) {
    if (row < 0 || row >= m_model.rows().size())
        return nullptr;
    const KeyDrawerRow& tile = m_model.rows().at(row);
    // A copy, because a refresh while the menu is open replaces the rows and would leave a
    // reference dangling.
    const KeyModel key = tile.key;
    QPointer<KeyManagementDrawer> self(this);
    // Wraps a handler method into a callback without arguments that carries its own copy of the
    // key. The QPointer is tested when the entry is chosen, as the drawer may be gone by then.
    auto run = [self, key](void (KeyManagementDrawer::*handler)(const KeyModel&)) {
        return [self, key, handler] {
            if (self)
                (self.data()->*handler)(key);
        };
    };
    // Active state, open distributions and write permission are taken when the menu opens and do
    // not follow later changes.
    auto source = std::make_shared<KeyTileContextMenuDataSource>(
        KeyTileContextMenuDataSource::Callbacks{
            run(&KeyManagementDrawer::handleNewDistribution), run(&KeyManagementDrawer::handleEditKey),
            run(&KeyManagementDrawer::handleToggleActive), run(&KeyManagementDrawer::handleDeleteKey)},
        key.isActive(), tile.openCount > 0, mayWrite(), BuildContextX::l10n(this),
        BuildContextX::colors(this).error);
    const SuperContextMenuController<KeyTileContextAction, KeyModel> controller{source};
    return controller.open(this, key, globalPos);
}

void KeyManagementDrawer::reportFailure(KeyChangeKind kind, const RepoError& error) {
    m_scope.read(appMessageBusProvider)
        .error(keyManagementChangeFailedText(BuildContextX::l10n(this), kind, error));
}

void KeyManagementDrawer::handleAddKey() {
    const std::optional<int> tenant = m_tenant.state();
    if (!tenant)
        return;
    showAddKeyDialog(this, m_scope, *tenant,
                     [this, self = QPointer(this), tenant = *tenant](std::optional<KeyModel> key) {
                         // self has to be tested before m_scope or another member is touched,
                         // since the dialog may answer after the drawer is destroyed.
                         if (!key || !self)
                             return;
                         // Uses the tenant captured when the dialog was opened, not the active
                         // one, so the new set goes to the tenant it was entered for.
                         KeyManagementDrawerNotifier& n = m_scope.read(keyManagementDrawerProvider, tenant);
                         n.addKey(*key, this, [this, &n](RepoResult<KeyModel> result) {
                             // A stored set is selected at once, using the model the repository
                             // returned and not the one from the dialog. A success without data
                             // changes no selection.
                             if (result.isFailure())
                                 reportFailure(KeyChangeKind::save, *result.error());
                             else if (result.data())
                                 n.selectKey(*result.data());
                         });
                     });
}

void KeyManagementDrawer::handleEditKey(const KeyModel& key) {
    const std::optional<int> tenant = m_tenant.state();
    if (!tenant)
        return;
    // Counted once before the dialog opens; the dialog and the check of its answer use the same
    // number.
    const int open = openCount(key);
    showEditKeyDialog(this, m_scope, *tenant, key, open,
                      [this, self = QPointer(this), tenant = *tenant, open](std::optional<KeyModel> edited) {
                          if (!edited || !self)
                              return;
                          // A set cannot have fewer keys than are handed out. With 3 open
                          // distributions an amount of 2 gives the warning and nothing is saved,
                          // while 3 is accepted.
                          if (edited->schluesselAnzahl < open) {
                              m_scope.read(appMessageBusProvider)
                                  .warning(BuildContextX::l10n(this).pick(
                                      u"Die Anzahl darf nicht kleiner als die offenen Ausgaben sein.",
                                      u"The amount cannot be lower than the number of open distributions.",
                                      u"Le nombre ne peut pas être inférieur au nombre de remises en cours.",
                                      u"La quantità non può essere inferiore al numero di consegne aperte."));
                              return;
                          }
                          m_scope.read(keyManagementDrawerProvider, tenant)
                              .updateKey(*edited, this, [this](RepoResult<KeyModel> r) {
                                  if (r.isFailure())
                                      reportFailure(KeyChangeKind::save, *r.error());
                              });
                      });
}

void KeyManagementDrawer::handleDeleteKey(const KeyModel& key) {
    const std::optional<int> tenant = m_tenant.state();
    if (!tenant)
        return;
    const AppLocalizations& l = BuildContextX::l10n(this);
    // Open distributions block the deletion before the question is even asked.
    if (openCount(key) > 0) {
        m_scope.read(appMessageBusProvider)
            .warning(l.pick(u"Schlüssel mit offenen Ausgaben können nicht gelöscht werden.",
                            u"Keys with open distributions cannot be deleted.",
                            u"Les clés avec des remises en cours ne peuvent pas être supprimées.",
                            u"Le chiavi con consegne aperte non possono essere eliminate."));
        return;
    }
    const QString quoted = u'"' + key.schluesselNummer + u'"';
    // The sentence is put together around the quoted number because German needs its verb after
    // the name, and French a space before the question mark.
    const QString message =
        l.pick(u"Möchten Sie den Schlüsselsatz ", u"Do you really want to delete the key set ",
               u"Voulez-vous vraiment supprimer le jeu de clés ",
               u"Vuoi davvero eliminare il set di chiavi ") +
        quoted + l.pick(u" wirklich löschen?", u"?", u" ?", u"?");
    ConfirmationDialogLabels labels;
    labels.confirmLabel = l.pick(u"Löschen", u"Delete", u"Supprimer", u"Elimina");
    showConfirmationDialog(this, message,
                           l.pick(u"Schlüsselsatz löschen", u"Delete key set", u"Supprimer le jeu de clés",
                                  u"Elimina set di chiavi"),
                           labels, [this, self = QPointer(this), tenant = *tenant, key](bool confirmed) {
                               if (!confirmed || !self)
                                   return;
                               // As with adding and editing, the removal goes to the tenant
                               // captured when the question was asked, even if another one is
                               // active by now.
                               m_scope.read(keyManagementDrawerProvider, tenant)
                                   .removeKey(key, this, [this](RepoResult<Unit> r) {
                                       if (r.isFailure())
                                           reportFailure(KeyChangeKind::remove, *r.error());
                                   });
                           });
}

// Takes effect without a question, and does nothing without an active tenant. The new state is not
// drawn here but arrives through the watch; a failure is reported.
void KeyManagementDrawer::handleToggleActive(const KeyModel& key) {
    if (KeyManagementDrawerNotifier* n = notifier()) {
        n->toggleKeyActive(key, this, [this](RepoResult<KeyModel> r) {
            if (r.isFailure())
                reportFailure(KeyChangeKind::update, *r.error());
        });
    }
}

// Only passes the request on to the notifier, with no dialog opened from the drawer itself.
void KeyManagementDrawer::handleNewDistribution(const KeyModel& key) {
    if (KeyManagementDrawerNotifier* n = notifier())
        n->startNewDistribution(key);
}

QLabel* KeyManagementDrawer::errorLabel() const {
    return m_load->failure()->label();
}

} // namespace orv
