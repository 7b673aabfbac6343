/*
 * Turns the drawer state of the current tenant into painted cards and carries card and command bar
 * actions back to the notifier or the repository. A state change reaches refresh(), which has the
 * model compare the new lists with those it last built from and then picks the list or the empty
 * page. The delegate paints straight from the model's cards, while hover row and fade come from
 * the view's event filter and animation. Actions look up the tenant at the time of the call and do
 * nothing without one; those that run later guard against the view being gone.
 */
#include "modules/key_management/presentation/shell/key_management_result_view.h"

#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/components/widgets/failed_load_view.h"
#include "core/messages/app_message_bus.h"
#include "core/permissions/action_permissions_manager.h"
#include "core/permissions/module_keys.h"
#include "core/session/module_tenant.h"
#include "core/session/session_manager.h"
#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "modules/key_management/data/key_management_repository.h"
#include "modules/key_management/key_management_routes.h"
#include "modules/key_management/presentation/common/tile_list_mouse.h"
#include "modules/key_management/presentation/settings/key_settings_slide_in.h"
#include "modules/key_management/presentation/widgets/key_overview_style.h"
#include "modules/key_management/services/export/download_key_pdf.h"
#include "modules/key_management/services/export/key_pdf_service.h"
#include "modules/key_management/state/key_management_command_bars.h"
#include "modules/key_management/state/key_management_drawer_notifier.h"
#include "shared/controls/context_menu/widgets/super_context_menu_controller.h"
#include "shared/dialogs/widgets/question_dialogs.h"

namespace orv {

namespace {

// Used on both sides: left of the avatar and right of the menu button.
constexpr int kCardPadding = 10;

QColor faded(Argb color, qreal opacity) {
    QColor c = toQColor(color);
    c.setAlphaF(c.alphaF() * opacity);
    return c;
}

// Compares ids by position, so the same distributions in another order count as different rows and
// lead to a model reset.
bool sameRows(const QList<KeyResultCard>& a, const QList<KeyResultCard>& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a.at(i).distribution.schluesselausgabeId != b.at(i).distribution.schluesselausgabeId)
            return false;
    }
    return true;
}

// Covers the card fields the delegate paints. A field added to paint() must be added here too, or
// a change to it would not be repainted.
bool sameLook(const KeyResultCard& a, const KeyResultCard& b) {
    return a.title == b.title && a.subtitle == b.subtitle && a.selected == b.selected &&
           a.returned == b.returned;
}

} // namespace

// Works in three stages, cheapest first. If only the selection moved, two flags change. Otherwise
// the list is filtered again, taking over old cards whose texts still hold and formatting the
// rest. setCards() then decides between repainting rows and a reset.
void KeyResultListModel::show(const AppLocalizations& l10n, const QList<KeyModel>& keys,
                              const QList<KeyDistribution>& distributions,
                              const std::optional<KeyModel>& selectedKey,
                              const std::optional<KeyDistribution>& selectedDistribution,
                              ActiveDataViewMode mode) {
    const std::optional<qint64> selectedId =
        selectedDistribution ? std::optional(selectedDistribution->schluesselausgabeId) : std::nullopt;
    const std::optional<qint64> selectedKeyId =
        selectedKey ? std::optional(selectedKey->schluesselId) : std::nullopt;
    const QString selectedKeyNumber = selectedKey ? selectedKey->schluesselNummer : QString();
    // isSharedWith() compares the buffers, not the elements, so it costs the same for any length.
    // An equal list in a buffer of its own counts as new, which only means more work. m_basis
    // keeps a copy that shares the buffer, so a later write to the caller's list detaches it and
    // is noticed here.
    const bool sameKeys = m_basis && m_basis->keys.isSharedWith(keys);
    // The language is compared by the address of its object. The key number is checked beside the
    // id because a key set that keeps its id but gets another number needs new texts.
    const bool sameFilter = m_basis && m_basis->l10n == &l10n && m_basis->mode == mode &&
                            m_basis->selectedKeyId == selectedKeyId &&
                            m_basis->selectedKeyNumber == selectedKeyNumber;

    // The same records, only another selection: the two rows concerned.
    if (sameFilter && sameKeys && m_distributions.isSharedWith(distributions)) {
        // Going from distribution 5 to 9 clears the flag on 5's row and sets it on 9's. Without a
        // selection before or after, that call returns at once.
        if (selectedId != m_selectedId) {
            setSelected(m_selectedId, false);
            setSelected(selectedId, true);
            m_selectedId = selectedId;
        }
        return;
    }

    // sameKeys implies that m_basis has a value, so its number table can be taken over instead of
    // being built again.
    Basis basis{
        &l10n, keys, sameKeys ? m_basis->numbers : keyNumbersById(keys), selectedKeyId, selectedKeyNumber,
        mode};
    // A card's texts depend on its record, the language and the numbers.
    const bool textsKept = m_basis && m_basis->l10n == &l10n &&
                           m_basis->selectedKeyNumber == selectedKeyNumber &&
                           (sameKeys || m_basis->numbers == basis.numbers);
    const KeyResultCardTexts texts(l10n);
    QList<KeyResultCard> cards;
    // The old card count is only a first guess; the list still grows when more distributions pass
    // the filters.
    cards.reserve(textsKept ? m_cards.size() : 0);
    for (const KeyDistribution& d : distributions) {
        if (selectedKey && d.schluesselId != selectedKey->schluesselId)
            continue;
        if (mode == ActiveDataViewMode::activeOnly && !d.isOpen())
            continue;
        const bool selected = selectedId == d.schluesselausgabeId;
        // Looks the record up in the cards still held from the last call. After a switch from
        // activeOnly to allData, for example, the open distributions find their old cards and only
        // the returned ones are formatted.
        const int before = textsKept ? m_rowOf.value(d.schluesselausgabeId, -1) : -1;
        if (before >= 0 && KeyResultCardTexts::sameTexts(m_cards.at(before).distribution, d)) {
            KeyResultCard card = m_cards.at(before);
            // The texts are kept but the record is replaced, since fields the texts do not show
            // may have changed and the menu and tap handlers pass this record on.
            card.distribution = d;
            card.selected = selected;
            cards.append(std::move(card));
            continue;
        }
        // With a selected key set its number serves for each card. Otherwise the table is asked,
        // and a key id of 57 that is missing there is shown as "57".
        const QString number = selectedKey
                                   ? selectedKeyNumber
                                   : basis.numbers.value(d.schluesselId, QString::number(d.schluesselId));
        cards.append(texts.card(d, number, selected));
    }
    // setCards() clears the basis, the distributions and the selected id, so they can only be
    // stored after it. Stored before, they would be lost and each show() would take the long path.
    setCards(std::move(cards));
    m_basis = std::move(basis);
    m_distributions = distributions;
    m_selectedId = selectedId;
}

// Changes one card in place and repaints its row. An id that the filter left out has no row, and a
// flag that already fits sends no signal.
void KeyResultListModel::setSelected(std::optional<qint64> distributionId, bool selected) {
    if (!distributionId)
        return;
    const int row = m_rowOf.value(*distributionId, -1);
    if (row < 0 || m_cards.at(row).selected == selected)
        return;
    m_cards[row].selected = selected;
    emit dataChanged(index(row), index(row));
}

// Replaces the cards with as little disturbance as possible: a reset if the ids or their order
// differ, otherwise dataChanged for the rows that look different. m_rowOf is rebuilt only with a
// reset, because equal rows keep their ids in place.
void KeyResultListModel::setCards(QList<KeyResultCard> cards) {
    // Cards given from outside: the next show() starts afresh.
    m_basis.reset();
    m_distributions.clear();
    m_selectedId.reset();
    if (!sameRows(m_cards, cards)) {
        beginResetModel();
        m_cards = std::move(cards);
        m_rowOf.clear();
        m_rowOf.reserve(m_cards.size());
        for (int i = 0; i < m_cards.size(); ++i) {
            const qint64 id = m_cards.at(i).distribution.schluesselausgabeId;
            // insert() would overwrite an earlier entry, so the check keeps the first row when an
            // id occurs twice.
            if (!m_rowOf.contains(id))
                m_rowOf.insert(id, i);
        }
        endResetModel();
        return;
    }
    // Same rows: repaint the changed ones, in runs.
    int first = -1;
    // Runs one step past the last row so that a run reaching the end is closed too. With rows 1, 2
    // and 4 of five changed, step 3 reports 1 to 2 and step 5 reports 4 to 4.
    for (qsizetype i = 0; i <= cards.size(); ++i) {
        const bool changed = i < cards.size() && !sameLook(m_cards.at(i), cards.at(i));
        // Stored even when it looks the same, because the record inside may differ. The comparison
        // above has to come first, as this line overwrites the old card and empties the new one.
        if (i < cards.size())
            m_cards[i] = std::move(cards[i]);
        if (changed && first < 0)
            first = int(i);
        if (!changed && first >= 0) {
            emit dataChanged(index(first), index(int(i) - 1));
            first = -1;
        }
    }
}

// A valid parent means a card, and cards have no children; the list is flat.
int KeyResultListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_cards.size());
}

QVariant KeyResultListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_cards.size())
        return {};
    const KeyResultCard& card = m_cards.at(index.row());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return card.title;
    // The painted subtitle is cut with an ellipsis when it is too long, while the tooltip gives it
    // in full.
    if (role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole)
        return card.subtitle;
    return {};
}

KeyCardDelegate::KeyCardDelegate(const KeyResultListModel& model, QListView* view)
    : QStyledItemDelegate(view), m_model(model), m_view(view) {}

// The + 1 is there because QRect::right() is the last pixel inside the rectangle. For a card of
// 320 by 56 at the origin the button starts at x = 319 - 10 - 28 + 1 = 282 and y = 27 - 14 = 13,
// leaving 10 pixels free on the right.
QRect KeyCardDelegate::moreButtonRect(const QRect& rect) {
    return QRect(rect.right() - kCardPadding - kMoreButtonSize + 1, rect.center().y() - kMoreButtonSize / 2,
                 kMoreButtonSize, kMoreButtonSize);
}

QSize KeyCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), kCardHeight};
}

// Takes only the row number from the index and reads the card from m_model, so the delegate works
// only on a view showing that same model, without a proxy between them.
void KeyCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    if (index.row() >= m_model.cards().size())
        return;
    const KeyResultCard& card = m_model.cards().at(index.row());
    const ColorScheme& colors = BuildContextX::colors(m_view);
    const qreal dpr = m_view->devicePixelRatioF();
    const bool hovered = index.row() == m_hoverRow;
    const QRect r = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Selection wins over hover: a card that is both gets the primary tint.
    if (card.selected || hovered) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(card.selected ? faded(colors.primary, 0.1)
                                        : faded(colors.surfaceContainerHigh, 0.6));
        painter->drawRoundedRect(r.adjusted(2, 1, -2, -1), 8, 8);
    }

    // Avatar; a returned one fainter with a red stroke across it.
    const QRect avatar(r.left() + kCardPadding, r.center().y() - kAvatarSize / 2, kAvatarSize, kAvatarSize);
    painter->setOpacity(card.returned ? 0.4 : 1.0);
    painter->setPen(Qt::NoPen);
    painter->setBrush(toQColor(colors.surfaceContainerHigh));
    painter->drawEllipse(avatar);
    // The inset of 7 on each side matches the icon size: 35 - 14 = 21 pixels, so the pixmap is not
    // scaled. The device pixel ratio is passed for the same reason.
    painter->drawPixmap(avatar.adjusted(7, 7, -7, -7),
                        materialIconPixmap(QStringLiteral("person_outline"), kAvatarSize - 14,
                                           toQColor(colors.onSurfaceVariant), dpr));
    painter->setOpacity(1.0);
    if (card.returned) {
        painter->save();
        painter->translate(QRectF(avatar).center());
        // Half a radian turned into degrees, about -28.6. The painter's origin was moved to the
        // avatar's centre, so the 30 by 2 bar below turns around its own middle.
        painter->rotate(-0.5 * 180.0 / 3.14159265358979);
        painter->setBrush(faded(colors.error, 0.6));
        painter->drawRect(QRectF(-15, -1, 30, 2));
        painter->restore();
    }

    const QRect more = moreButtonRect(r);
    // A selected card shows the button in full at once; a hovered one follows the running fade.
    const qreal moreOpacity = card.selected ? 1.0 : hovered ? m_hoverOpacity : 0.0;
    if (moreOpacity > 0) {
        painter->setOpacity(moreOpacity);
        painter->drawPixmap(more.adjusted(5, 5, -5, -5),
                            materialIconPixmap(QStringLiteral("more_vert"), kMoreButtonSize - 10,
                                               toQColor(colors.onSurfaceVariant), dpr));
        painter->setOpacity(1.0);
    }

    // The title and subtitle take what lies between avatar and button. On a card 320 wide the
    // avatar ends at pixel 44, so the text starts at 56 and is 282 - 8 - 56 = 218 wide. The room
    // for the button is kept even while it is not painted.
    const int left = avatar.right() + 12;
    const int width = more.left() - 8 - left;
    QFont titleFont = option.font;
    titleFont.setPixelSize(14);
    QFont subFont = option.font;
    subFont.setPixelSize(12);
    const QFontMetrics tm(titleFont);
    const QFontMetrics sm(subFont);
    // Centres both lines and their gap of 2 as one block. With line heights of 17 and 15 the block
    // is 34 high and starts 17 above the middle.
    const int top = r.center().y() - (tm.height() + sm.height() + 2) / 2;
    painter->setFont(titleFont);
    // Returned comes first, so a returned card stays grey even when it is selected.
    painter->setPen(card.returned   ? faded(colors.onSurface, 0.4)
                    : card.selected ? toQColor(colors.primary)
                                    : toQColor(colors.onSurface));
    painter->drawText(QRect(left, top, width, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      tm.elidedText(card.title, Qt::ElideRight, width));
    painter->setFont(subFont);
    painter->setPen(faded(colors.onSurface, card.returned ? 0.3 : 0.6));
    painter->drawText(QRect(left, top + tm.height() + 2, width, sm.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, sm.elidedText(card.subtitle, Qt::ElideRight, width));
    painter->restore();
}

// Builds both pages, then the animation, then the connections. bindTenant() comes near the end
// because the refresh it triggers uses the labels, the model and the pages.
KeyManagementResultView::KeyManagementResultView(AppScope& scope, QWidget* parent, bool navigateOnSelect)
    : QWidget(parent), m_scope(scope), m_navigateOnSelect(navigateOnSelect),
      m_tenant(scope.read(moduleTenantProvider, ModuleKeys::keyManagement)) {
    setObjectName(QStringLiteral("keyManagementResultView"));
    setMinimumWidth(320);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_load = keyLoadStateView(m_scope, this);
    outer->addWidget(m_load);

    m_listPage = new QWidget(m_load);
    auto* column = new QVBoxLayout(m_listPage);
    column->setContentsMargins(0, 8, 0, 0);
    m_heading = new QLabel(m_listPage);
    m_heading->setAlignment(Qt::AlignCenter);
    QFont bold = m_heading->font();
    bold.setBold(true);
    m_heading->setFont(bold);
    column->addWidget(m_heading);
    m_list = new QListView(m_listPage);
    m_list->setModel(&m_model);
    m_delegate = new KeyCardDelegate(m_model, m_list);
    m_list->setItemDelegate(m_delegate);
    // Every card has the same height: the view lays out only what it shows.
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    // The selection lives in each card's flag and is painted by the delegate, so the view's own
    // selection would be a second one beside it.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    // Moves without a pressed button have to arrive as well, since eventFilter() finds the hovered
    // row from them.
    m_list->setMouseTracking(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Gets the same rectangle function that paint() uses, so the spot that is drawn and the spot
    // that is tested cannot drift apart.
    m_mouse = new TileListMouse(m_list,
                                {.moreButtonRect = &KeyCardDelegate::moreButtonRect,
                                 .openMenu = [this](int row, QPointF global) { openCardMenu(row, global); },
                                 .tap =
                                     [this](int row) {
                                         if (row < m_model.cards().size())
                                             selectDistribution(m_model.cards().at(row).distribution);
                                     }},
                                this);
    // Installed after m_mouse is created, because eventFilter() passes the viewport's events on to
    // it.
    m_list->viewport()->installEventFilter(this);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    column->addWidget(m_list, 1);

    m_emptyPage = new QWidget(m_load);
    auto* emptyColumn = new QVBoxLayout(m_emptyPage);
    emptyColumn->addStretch();
    m_emptyIcon = new QLabel(m_emptyPage);
    m_emptyIcon->setAlignment(Qt::AlignCenter);
    m_emptyText = new QLabel(m_emptyPage);
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setWordWrap(true);
    emptyColumn->addWidget(m_emptyIcon);
    emptyColumn->addWidget(m_emptyText);
    emptyColumn->addStretch();

    m_load->addPage(m_listPage);
    m_load->addPage(m_emptyPage);

    m_hoverFade = new QVariantAnimation(this);
    m_hoverFade->setDuration(kHoverFadeMs);
    m_hoverFade->setStartValue(0.0);
    m_hoverFade->setEndValue(1.0);
    // Only the opacity moves with the animation; the row is handed back unchanged.
    connect(m_hoverFade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_delegate->setHover(m_delegate->hoverRow(), value.toReal());
        m_list->viewport()->update();
    });

    connect(&m_tenant, &StateHolder::changed, this, [this] { bindTenant(); });
    connect(&m_scope.read(actionPermissionsManagerProvider), &StateHolder::changed, this,
            [this] { refresh(); });
    bindUi(this, [this] { refresh(); });
    bindTenant();
    registerHandlers();
}

// The settings panel is built on the window and not on this view, so it has to be removed here.
// The QPointer is null if the panel is already gone.
KeyManagementResultView::~KeyManagementResultView() {
    if (m_settings)
        delete m_settings.data();
}

KeySettingsSlideIn* KeyManagementResultView::settings() const {
    return m_settings;
}

// Null during progress and after a failed load without a page, as the page held underneath is then
// not what the user sees.
QWidget* KeyManagementResultView::currentPage() const {
    return m_load->showing() == LoadStateView::Showing::page ? m_load->currentPage() : nullptr;
}

// Puts this view's handlers on the main bar's controller, which is read from the scope and not
// owned by the view. Each callback therefore checks a QPointer before it calls the member.
void KeyManagementResultView::registerHandlers() {
    KeyManagementMainCommandBarController& controller =
        m_scope.read(keyManagementMainCommandBarControllerProvider);
    QPointer<KeyManagementResultView> self(this);
    auto run = [self](void (KeyManagementResultView::*handler)()) {
        return [self, handler] {
            if (self)
                (self.data()->*handler)();
        };
    };
    controller.setCallbackOnAction(KeyManagementCommandKey::addKey,
                                   run(&KeyManagementResultView::handleAddKey));
    controller.setCallbackOnAction(KeyManagementCommandKey::exportKeys,
                                   run(&KeyManagementResultView::handleExport));
    controller.setCallbackOnAction(KeyManagementCommandKey::settings,
                                   run(&KeyManagementResultView::handleSettings));
}

void KeyManagementResultView::bindTenant() {
    // The view before was the other tenant's.
    m_load->showProgress();
    // The watch reports later changes only through its callback, so refresh() is called once more
    // below to show a state that is already there.
    rebindTenantWatch(m_state, m_scope, keyManagementDrawerProvider, m_tenant.state(), this,
                      [this] { refresh(); });
    refresh();
}

// Looked up on each call for the tenant of that moment; null without a tenant, which callers have
// to check.
KeyManagementDrawerNotifier* KeyManagementResultView::notifier() const {
    const std::optional<int> tenant = m_tenant.state();
    return tenant ? &m_scope.read(keyManagementDrawerProvider, *tenant) : nullptr;
}

// No tenant means no. With one, level 2 is the lowest that passes.
bool KeyManagementResultView::mayWrite() const {
    const std::optional<int> tenant = m_tenant.state();
    return tenant && m_scope.read(actionPermissionsManagerProvider)
                             .checkPermission(ModuleKeys::keyManagement, *tenant) >= 2;
}

// Shows what the watch holds. Without a watch it is progress; with one, settleKeyLoad() deals with
// the load state and returns null when there is nothing to fill in here. Language, colours and
// pixel ratio are read anew each time, so a refresh also brings them up to date.
void KeyManagementResultView::refresh() {
    if (!m_state) {
        m_load->showProgress();
        return;
    }
    const KeyManagementDrawerState* shown = settleKeyLoad(m_load, m_state->state());
    if (!shown)
        return;
    const AppLocalizations& l = BuildContextX::l10n(this);
    const KeyManagementDrawerState& value = *shown;
    m_model.show(l, value.keys, value.distributions, value.selectedKey, value.selectedDistribution,
                 value.activeDataViewMode);
    // Asks the model and not the state, since distributions may exist that the key set or the mode
    // filters out. The message therefore depends on both.
    if (m_model.cards().isEmpty()) {
        m_emptyIcon->setPixmap(materialIconPixmap(QStringLiteral("key"), 64,
                                                  faded(BuildContextX::colors(this).onSurface, 0.3),
                                                  devicePixelRatioF()));
        m_emptyText->setText(
            keyResultEmptyMessage(l, value.selectedKey.has_value(), value.activeDataViewMode));
        m_load->showPage(m_emptyPage);
        return;
    }
    m_heading->setText(keyResultHeading(l, value.activeDataViewMode));
    m_load->showPage(m_listPage);
}

// Moves the hover to another row, or to none with -1. Pointer moves within one card return early,
// otherwise each of them would start the fade again.
void KeyManagementResultView::setHoverRow(int row) {
    if (row == m_delegate->hoverRow())
        return;
    m_delegate->setHover(row, 0.0);
    // start() does nothing on an animation that is already running, so it is stopped first to
    // begin at 0 for the new row.
    m_hoverFade->stop();
    if (row >= 0)
        m_hoverFade->start();
    m_list->viewport()->update();
}

// Follows the hover and then lets m_mouse decide about the event. The hover goes first because a
// true result keeps the event from the list.
bool KeyManagementResultView::eventFilter(QObject* watched, QEvent* event) {
    if (!m_list || watched != m_list->viewport())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove: {
        const QModelIndex index = m_list->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        setHoverRow(index.isValid() ? index.row() : -1);
        break;
    }
    case QEvent::Leave:
        setHoverRow(-1);
        break;
    default:
        break;
    }
    return m_mouse->filter(event);
}

// The menu's actions work on the card as it was when the menu opened.
SuperContextMenuPopup* KeyManagementResultView::openCardMenu(int row, QPointF globalPos) {
    if (row < 0 || row >= m_model.cards().size())
        return nullptr;
    // A copy, because the row may hold another card or none by the time an action is chosen.
    const KeyDistribution distribution = m_model.cards().at(row).distribution;
    QPointer<KeyManagementResultView> self(this);
    auto run = [self, distribution](void (KeyManagementResultView::*handler)(const KeyDistribution&)) {
        return [self, distribution, handler] {
            if (self)
                (self.data()->*handler)(distribution);
        };
    };
    // The callbacks are given by position: select, return, receipt. The write permission is read
    // once for this menu; returnDistribution() asks again.
    auto source = std::make_shared<KeyCardContextMenuDataSource>(
        KeyCardContextMenuDataSource::Callbacks{run(&KeyManagementResultView::selectDistribution),
                                                run(&KeyManagementResultView::returnDistribution),
                                                run(&KeyManagementResultView::handleDownloadReceipt)},
        mayWrite(), BuildContextX::l10n(this));
    const SuperContextMenuController<KeyCardContextAction, KeyDistribution> controller{source};
    return controller.open(this, distribution, globalPos);
}

void KeyManagementResultView::selectDistribution(const KeyDistribution& distribution) {
    KeyManagementDrawerNotifier* n = notifier();
    if (!n)
        return;
    n->selectDistribution(distribution);
    // The notifier already has the selection when the page for its id is pushed.
    if (m_navigateOnSelect)
        pushKeyDistributionPage(m_scope, distribution.schluesselausgabeId, this);
}

// Asks for confirmation and records the return only after a yes. A distribution that is no longer
// open is skipped, as is a user below the write level, whatever the menu offered.
void KeyManagementResultView::returnDistribution(const KeyDistribution& distribution) {
    const std::optional<int> tenant = m_tenant.state();
    if (!tenant || !distribution.isOpen() || !mayWrite())
        return;
    const AppLocalizations& l = BuildContextX::l10n(this);
    QString name = distribution.empfaengerName();
    if (name.isEmpty())
        name = l.pick(u"Unbekannt", u"Unknown", u"Inconnu", u"Sconosciuto");
    // The name sits between two parts because the word order differs by language: "Record the
    // return from Smith now?" has a tail, while the Italian text adds just a question mark.
    const QString message = l.pick(u"Rückgabe von ", u"Record the return from ", u"Enregistrer le retour de ",
                                   u"Registrare ora la restituzione da ") +
                            name + l.pick(u" jetzt erfassen?", u" now?", u" maintenant ?", u"?");
    ConfirmationDialogLabels labels;
    labels.confirmLabel = l.pick(u"Zurücknehmen", u"Return", u"Reprendre", u"Restituisci");
    // The tenant is captured by value, so the answer goes to the tenant the question was asked
    // for, even if another was chosen while the dialog was open.
    showConfirmationDialog(
        this, message,
        l.pick(u"Schlüssel zurücknehmen", u"Return key", u"Reprendre la clé", u"Restituisci chiave"), labels,
        [this, self = QPointer(this), tenant = *tenant, distribution](bool confirmed) {
            if (!confirmed || !self)
                return;
            m_scope.read(keyManagementDrawerProvider, tenant)
                .returnDistribution(distribution, this, [this](RepoResult<KeyDistribution> r) {
                    // Only a failure is reported here; after a success no message is sent.
                    if (r.isFailure())
                        m_scope.read(appMessageBusProvider)
                            .error(keyManagementChangeFailedText(BuildContextX::l10n(this),
                                                                 KeyChangeKind::update, *r.error()));
                });
        });
}

void KeyManagementResultView::handleDownloadReceipt(const KeyDistribution& distribution) {
    const std::optional<int> tenant = m_tenant.state();
    if (!tenant)
        return;
    // The fetch runs on the scope, an id and a tenant number, so the callback does not need the
    // view itself.
    AppScope& scope = m_scope;
    downloadKeyPdf(
        m_scope, this,
        [&scope, id = distribution.schluesselausgabeId,
         tenant = *tenant](QObject* context, Callback<RepoResult<KeyFilePayload>> done) {
            scope.read(keyManagementRepositoryProvider).fetchReceiptPdf(id, tenant, context, std::move(done));
        });
}

// Exports what the drawer is set to: the selected key set's list, or the list of all sets when
// none is selected. While the state has no value it falls back to all sets without the inactive
// ones.
void KeyManagementResultView::handleExport() {
    const std::optional<int> tenant = m_tenant.state();
    KeyManagementDrawerNotifier* n = notifier();
    if (!tenant || !n)
        return;
    const auto& state = n->state();
    const bool includeInactive =
        state.hasValue() && state.value().activeDataViewMode == ActiveDataViewMode::allData;
    const std::optional<qint64> keyId = state.hasValue() && state.value().selectedKey
                                            ? std::optional(state.value().selectedKey->schluesselId)
                                            : std::nullopt;
    AppScope& scope = m_scope;
    // Goes through the same helper as the receipt. Key set and mode were read before, so a change
    // made during the download does not alter what is fetched.
    downloadKeyPdf(m_scope, this,
                   [&scope, keyId, includeInactive,
                    tenant = *tenant](QObject* context, Callback<RepoResult<KeyFilePayload>> done) {
                       KeyManagementRepository& repository = scope.read(keyManagementRepositoryProvider);
                       if (keyId)
                           repository.fetchListExcel(*keyId, tenant, includeInactive, context,
                                                     std::move(done));
                       else
                           repository.fetchAllListExcel(tenant, includeInactive, context, std::move(done));
                   });
}

// Needs a selected key set as well as the write level. The state is checked for a value before the
// key is read from it.
void KeyManagementResultView::handleAddKey() {
    KeyManagementDrawerNotifier* n = notifier();
    if (!n || !mayWrite() || !n->state().hasValue() || !n->state().value().selectedKey)
        return;
    n->startNewDistribution(*n->state().value().selectedKey);
}

void KeyManagementResultView::handleSettings() {
    // A second call while the panel exists closes it, so the command works as a toggle.
    if (m_settings) {
        m_settings->dismiss();
        return;
    }
    const std::optional<int> tenant = m_tenant.state();
    if (!tenant)
        return;
    // Kept in a QPointer, which turns null when the panel is deleted, so the next call opens a new
    // one.
    m_settings = new KeySettingsSlideIn(m_scope, *tenant, window());
}

QLabel* KeyManagementResultView::errorLabel() const {
    return m_load->failure()->label();
}

} // namespace orv
