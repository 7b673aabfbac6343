/*
 * Shows one of three pages: a busy ring while no tenant is active, a text when there are no cards,
 * or the board with its header. Changes of tenant, controller, stored layout or enabled modules
 * lead to rebuild(), which derives the wanted cards, hands them to the controller where they
 * differ and shows what the controller holds. Edits go from the board's callbacks to the
 * controller and on through storeBoard() to the config notifier, which pressEdit() asks to save.
 * attach() must have run for a tenant before the controller, config and modules pointers are used.
 */
#include "features/dashboard/presentation/dashboard_page.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/l10n/app_localizations.h"
#include "core/permissions/enabled_modules.h"
#include "core/scope/app_scope.h"
#include "core/session/session_manager.h"
#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "features/dashboard/presentation/dashboard_card_definitions.h"
#include "features/dashboard/state/dashboard_config_notifier.h"
#include "features/dashboard/state/dashboard_controller_provider.h"
#include "shared/controls/dashboard/widgets/super_dashboard.h"

namespace orv {

namespace {

constexpr char16_t kEditGlyph = 0xe3c9;

QString pageTitle(const AppLocalizations& l10n) {
    return l10n.pick(u"Dashboard", u"Dashboard", u"Tableau de bord", u"Dashboard");
}

// The sizes must be compared first, as this std::equal reads as many elements of b as a has. The
// same cards in another order count as different.
bool sameCards(const SuperDashboardCards& a, const SuperDashboardCards& b) {
    return a.size() == b.size() && std::equal(a.cbegin(), a.cend(), b.cbegin(),
                                              [](const SuperDashboardModel& x, const SuperDashboardModel& y) {
                                                  return x.sameLayout(y);
                                              });
}

// The allowed cards placed as the stored layout says (a card it does not
// hold stays at its default place), by column and then row.
SuperDashboardCards placedCards(SuperDashboardCards allowed, const DashboardCardConfigs& stored) {
    for (SuperDashboardModel& card : allowed) {
        const auto found =
            std::find_if(stored.cbegin(), stored.cend(),
                         [&](const DashboardCardConfigModel& c) { return c.cardKey == card.id; });
        if (found != stored.cend())
            card = card.copyWith(found->column, found->row, found->isVisible);
    }
    // Cards with the same column and row keep their catalogue order, which a plain sort would not
    // promise.
    std::stable_sort(allowed.begin(), allowed.end(),
                     [](const SuperDashboardModel& a, const SuperDashboardModel& b) {
                         return a.column != b.column ? a.column < b.column : a.row < b.row;
                     });
    return allowed;
}

} // namespace

DashboardPage::DashboardPage(AppScope& scope, QWidget* parent)
    : QWidget(parent), m_scope(scope), m_tenant(scope.read(activeTenantIdProvider)) {
    setObjectName(QStringLiteral("dashboardPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    column->addWidget(m_stack);

    m_waiting = new QWidget(m_stack);
    auto* waitingLayout = new QVBoxLayout(m_waiting);
    auto* ring = new QProgressBar(m_waiting);
    ring->setRange(0, 0);
    ring->setTextVisible(false);
    ring->setFixedWidth(120);
    waitingLayout->addWidget(ring, 0, Qt::AlignCenter);
    m_stack->addWidget(m_waiting);

    m_empty = new QWidget(m_stack);
    auto* emptyLayout = new QVBoxLayout(m_empty);
    emptyLayout->addStretch();
    m_emptyTitle = new QLabel(m_empty);
    m_emptyText = new QLabel(m_empty);
    for (QLabel* label : {m_emptyTitle, m_emptyText}) {
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        emptyLayout->addWidget(label);
    }
    emptyLayout->addStretch();
    m_stack->addWidget(m_empty);

    m_content = new QWidget(m_stack);
    auto* contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    auto* header = new QWidget(m_content);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(16, 12, 16, 0);
    m_title = new QLabel(header);
    m_edit = new QPushButton(header);
    m_edit->setObjectName(QStringLiteral("dashboardEditButton"));
    headerLayout->addWidget(m_title);
    headerLayout->addStretch();
    headerLayout->addWidget(m_edit);
    // Narrow layouts have no header, so no edit mode either.
    header->setVisible(BuildContextX::isDesktopLayout(this));
    contentLayout->addWidget(header);
    m_stack->addWidget(m_content);
    connect(m_edit, &QPushButton::clicked, this, &DashboardPage::pressEdit);

    bindUi(this, [this] {
        const AppLocalizations& l10n = BuildContextX::l10n(this);
        applyTextStyle(m_emptyTitle, BuildContextX::textStyle(this, UITextRole::title, UIRegion::content));
        applyTextStyle(m_title, BuildContextX::textStyle(this, UITextRole::title, UIRegion::content));
        applyButtonStyle(m_edit, BuildContextX::filledButtonStyle(this, UIRegion::content));
        m_edit->setIcon(materialIcon(kEditGlyph, 18, toQColor(BuildContextX::colors(this).onPrimary)));
        m_emptyTitle->setText(pageTitle(l10n));
        m_title->setText(pageTitle(l10n));
        m_emptyText->setText(l10n.pick(u"Noch keine Dashboard-Karten konfiguriert.",
                                       u"No dashboard cards configured yet.",
                                       u"Aucune carte de tableau de bord n'est encore configurée.",
                                       u"Nessuna scheda dashboard configurata."));
        rebuild();
    });
    connect(&m_tenant, &StateHolder::changed, this, &DashboardPage::rebuild);
}

DashboardPage::~DashboardPage() = default;

QPushButton* DashboardPage::editButton() const {
    // isVisibleTo(this) asks whether the header itself is hidden, so the answer holds even while
    // the page is not on screen.
    return m_stack->currentWidget() == m_content && m_edit->parentWidget()->isVisibleTo(this) ? m_edit
                                                                                              : nullptr;
}

SuperDashboard* DashboardPage::board() const {
    return m_stack->currentWidget() == m_content ? m_board : nullptr;
}

QLabel* DashboardPage::titleLabel() const {
    if (m_stack->currentWidget() == m_empty)
        return m_emptyTitle;
    return m_stack->currentWidget() == m_content ? m_title : nullptr;
}

QLabel* DashboardPage::emptyText() const {
    return m_stack->currentWidget() == m_empty ? m_emptyText : nullptr;
}

// Moves the page to a tenant's own holders and gives it an empty board. The old links go first, so
// that changes in the former tenant's data no longer cause a rebuild.
void DashboardPage::attach(int tenantId) {
    for (const QMetaObject::Connection& link : m_links)
        disconnect(link);
    m_links.clear();
    m_controller = &m_scope.read(dashboardControllerProvider, tenantId);
    m_config = &m_scope.read(dashboardConfigNotifierProvider, tenantId);
    m_modules = &m_scope.read(enabledModulesProvider, tenantId);
    for (StateHolder* holder : std::initializer_list<StateHolder*>{m_controller, m_config, m_modules})
        m_links.append(connect(holder, &StateHolder::changed, this, &DashboardPage::rebuild));

    // A board per tenant: its card views belong to that tenant.
    auto* layout = static_cast<QVBoxLayout*>(m_content->layout());
    if (m_board) {
        layout->removeWidget(m_board);
        m_board->deleteLater();
    }
    // The new board has no cards yet; with the old list kept, showContent() could find it equal
    // and leave the board empty.
    m_boardCards.clear();
    m_board = new SuperDashboard(
        {.cards = {},
         .isEditing = false,
         .onMove = [this](const QString& id, int column, int row) { moveCard(id, column, row); },
         .onToggleVisible = [this](const QString& id) { toggleVisible(id); }},
        m_content);
    layout->addWidget(m_board, 1);
}

// May run many times with nothing new to do. Without a tenant it shows the waiting page and
// touches nothing else, so when the same tenant comes back the board and edit mode go on as they
// were.
void DashboardPage::rebuild() {
    const std::optional<int> tenant = m_tenant.state();
    if (!tenant) {
        m_stack->setCurrentWidget(m_waiting);
        return;
    }
    const int tenantId = *tenant;
    // While m_seenTenant is empty it equals no number, so the first tenant counts as a change.
    const bool tenantChanged = m_seenTenant != tenantId;
    if (tenantChanged) {
        m_seenTenant = tenantId;
        m_editing = false;
        attach(tenantId);
    }
    const SuperDashboardCards allowed =
        buildAllowedDashboardCards(m_modules->state(), m_scope, tenantId, BuildContextX::l10n(this));
    if (tenantChanged) {
        // Loading waits for the event loop because it acts on a holder whose changed signal leads
        // back into rebuild(). By then another tenant may be active, hence the check; with this as
        // context the call is dropped if the page is gone.
        QTimer::singleShot(0, this, [this, tenantId, defaults = dashboardCardConfigsOf(allowed)] {
            if (m_seenTenant == tenantId && m_config)
                m_config->load(defaults);
        });
    }
    const SuperDashboardCards cards = placedCards(allowed, m_config->layout().cards);
    if (!sameCards(cards, m_controller->cards())) {
        // Queued for the same reason. Several rebuilds may queue before the first call runs, so
        // the cards are compared again and an equal layout is not set twice. Once the controller
        // holds the wanted cards, nothing more is queued.
        QTimer::singleShot(0, this, [this, tenantId, cards] {
            if (m_seenTenant == tenantId && m_controller && !sameCards(cards, m_controller->cards()))
                m_controller->setCards(cards);
        });
    }
    // Shows the controller's cards, not the ones just derived: a new layout appears with the
    // rebuild that follows the queued setCards().
    showContent(m_controller->cards());
}

void DashboardPage::showContent(const SuperDashboardCards& cards) {
    if (cards.isEmpty()) {
        m_stack->setCurrentWidget(m_empty);
        return;
    }
    const AppLocalizations& l10n = BuildContextX::l10n(this);
    m_edit->setText(m_editing ? l10n.pick(u"Fertig", u"Done", u"Terminé", u"Fatto")
                              : l10n.pick(u"Dashboard bearbeiten", u"Edit dashboard",
                                          u"Modifier le tableau de bord", u"Modifica dashboard"));
    m_board->setEditing(m_editing);
    // m_boardCards is what the board was last given, so a rebuild with the same layout leaves it
    // alone.
    if (!sameCards(cards, m_boardCards)) {
        m_boardCards = cards;
        m_board->setCards(cards);
    }
    m_stack->setCurrentWidget(m_content);
}

// Callers check m_controller first; attach() sets it together with m_config.
void DashboardPage::storeBoard() {
    m_config->setCards(dashboardCardConfigsOf(m_controller->cards()));
}

void DashboardPage::moveCard(const QString& cardId, int column, int row) {
    // While a save runs the layout it sends is the one the user sees.
    if (!m_controller || m_config->isSaving())
        return;
    // The controller changes first and storeBoard() copies its layout to the config. rebuild()
    // places cards by the config, so without that copy the next rebuild would put the card back.
    m_controller->moveCard(cardId, column, row);
    storeBoard();
}

void DashboardPage::toggleVisible(const QString& cardId) {
    if (!m_controller || m_config->isSaving())
        return;
    m_controller->toggleVisible(cardId);
    storeBoard();
}

// The first press turns edit mode on, the second stores the layout and saves it. Edit mode ends in
// the save's callback, whatever result it reports; while isSaving() is true further presses do
// nothing.
void DashboardPage::pressEdit() {
    if (!m_controller)
        return;
    if (!m_editing) {
        m_editing = true;
        rebuild();
        return;
    }
    if (m_config->isSaving())
        return;
    storeBoard();
    const int tenantId = *m_seenTenant;
    m_config->save(this, [this, tenantId](bool) {
        // The tenant changed during the save: rebuild() has already ended edit mode, and an edit
        // begun for the new tenant must not be cut short.
        if (m_seenTenant != tenantId)
            return;
        m_editing = false;
        rebuild();
    });
}

} // namespace orv
