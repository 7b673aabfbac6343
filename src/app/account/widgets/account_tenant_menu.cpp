/*
 * Builds the account popup: a header and a licences row that stay, and between them a part that is
 * thrown away and built anew when the account state changes. Taps, holds and language choices go
 * to the AccountMenuNotifier, and its changed signal leads back to Header::sync() and rebuild(). A
 * change of locale only moves the mark in the language picker. After a rebuild fitPopup() sets the
 * heights, and later layout requests of the tenant list reach fitTenantList() through the event
 * filter.
 */
#include "app/account/widgets/account_tenant_menu.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/help/widgets/help_registration.h"
#include "core/components/widgets/chip_selector.h"
#include "core/components/widgets/flow_layout.h"
#include "core/components/widgets/list_tile_row.h"
#include "core/core_data/tenants_notifier.h"
#include "core/l10n/app_locale.h"
#include "core/scope/app_scope.h"
#include "core/shell/titlebar/title_bar_right.h"
#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/utils/string_super_utils.h"

namespace orv {

namespace {

// Text without a button frame starts at kPadding + 4 = 16 pixels from the left, rows that begin
// with a button at 12.
constexpr int kPadding = 12;
constexpr char16_t kLogoutGlyph = 0xe9ba;   // logout
constexpr char16_t kLanguageGlyph = 0xe894; // language
constexpr char16_t kLicensesGlyph = 0xe873; // description

// The text is left to the caller, who sets it in a bindUi callback of its own. No glyph means a
// button of text only.
QToolButton* textButton(const QString& objectName, std::optional<char16_t> glyph, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolButtonStyle(glyph ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonTextOnly);
    bindUi(button, [button, glyph] {
        const ColorScheme& s = BuildContextX::colors(button);
        applyTextStyle(
            button,
            BuildContextX::textStyle(button, UITextRole::label, UIRegion::contextMenu).withColor(s.primary));
        // The colour is drawn into the icon, so the icon is made again together with the text
        // style.
        if (glyph)
            button->setIcon(materialIcon(*glyph, 18, toQColor(s.primary)));
    });
    return button;
}

// The line is nothing but its filled background: without auto fill the Window colour set below
// would not be painted. dividerCount() finds these lines by their object name.
QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("accountMenuDivider"));
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    bindUi(line, [line] {
        QPalette p = line->palette();
        p.setColor(QPalette::Window, toQColor(BuildContextX::colors(line).outlineVariant));
        line->setPalette(p);
    });
    return line;
}

// One chip of the picker. No language stands for following the system; the four texts are in the
// order in which pick() is given them.
struct LanguageOption {
    std::optional<AppLanguage> language;
    const char16_t* de;
    const char16_t* en;
    const char16_t* fr;
    const char16_t* it;
};

// The position in this table is also the position in LanguagePicker::m_chips, so both texts and
// marks are matched by index.
const LanguageOption kLanguages[] = {
    {std::nullopt, u"Systemsprache", u"System default", u"Langue du système", u"Lingua di sistema"},
    {AppLanguage::de, u"Deutsch", u"German", u"Allemand", u"Tedesco"},
    {AppLanguage::en, u"Englisch", u"English", u"Anglais", u"Inglese"},
    {AppLanguage::fr, u"Französisch", u"French", u"Français", u"Francese"},
    {AppLanguage::it, u"Italienisch", u"Italian", u"Italien", u"Italiano"},
};

} // namespace

namespace account_menu {

// Holding the left button for longPress shows the user id. The sign-out button is made only if the
// state has a user name at this point, so m_signOut can stay null and is checked before use.
Header::Header(AccountMenuNotifier& menu, std::chrono::milliseconds longPress,
               std::function<void()> onSignOut, QWidget* parent)
    : QWidget(parent), m_menu(&menu) {
    setObjectName(QStringLiteral("accountMenuHeader"));
    m_hold.setSingleShot(true);
    m_hold.setInterval(longPress);
    connect(&m_hold, &QTimer::timeout, this, [this] {
        if (m_menu)
            m_menu->showUserId();
    });
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kPadding + 4, kPadding, kPadding, kPadding);
    row->setSpacing(8);
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("accountUserName"));
    // Ignored keeps the text's width out of the layout's minimum, so a long name cannot widen the
    // popup.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_name, 1);
    if (menu.state().userName) {
        m_signOut = textButton(QStringLiteral("signOutButton"), kLogoutGlyph, this);
        connect(m_signOut, &QToolButton::clicked, this, std::move(onSignOut));
        row->addWidget(m_signOut);
    }
    bindUi(this, [this] {
        applyTextStyle(m_name, BuildContextX::textStyle(this, UITextRole::title, UIRegion::contextMenu)
                                   .withWeight(700)
                                   .withColor(BuildContextX::colors(this).onSurface));
        const AppLocalizations& l10n = BuildContextX::l10n(this);
        // The button gets its text before sync() runs, because sync() subtracts the button's width
        // from the room for the name. The name's font is set first for the same reason: the
        // ellipsis is measured with it.
        if (m_signOut)
            m_signOut->setText(l10n.pick(u"Abmelden", u"Log out", u"Se déconnecter", u"Disconnetti"));
        sync(m_menu ? m_menu->state() : AccountMenuState{});
    });
}

// The room for the name is the panel's width less the margins of 16 + 12 = 28 pixels and, with a
// sign-out button, less its width and the spacing of 8. A button 90 pixels wide thus costs 98. The
// room never falls below 40 pixels. Without a user name a translated placeholder is shown, while
// m_userName stays empty.
void Header::sync(const AccountMenuState& state) {
    m_userName = state.userName;
    const QString name =
        state.userName ? *state.userName
                       : BuildContextX::l10n(this).pick(u"Benutzer", u"User", u"Utilisateur", u"Utente");
    // One line: long names end in an ellipsis.
    const int room = qMax(40, AnchoredMenu::kPanelWidth - 2 * kPadding - 4 -
                                  (m_signOut ? m_signOut->sizeHint().width() + 8 : 0));
    m_name->setText(m_name->fontMetrics().elidedText(name, Qt::ElideRight, room));
    // The tooltip holds the full name, also when the label had to cut it.
    m_name->setToolTip(name);
}

// Presses on the name label pass up to the header and start the hold; the sign-out button keeps
// its own left clicks, so these do not.
void Header::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_hold.start();
    QWidget::mousePressEvent(event);
}

// A release before the interval has run out cancels the hold; after it the timer has already fired
// and stop() does nothing.
void Header::mouseReleaseEvent(QMouseEvent* event) {
    m_hold.stop();
    QWidget::mouseReleaseEvent(event);
}

// A menu that closes under a pressed button may get no release, and the timer would still fire on
// the hidden header.
void Header::hideEvent(QHideEvent* event) {
    m_hold.stop();
    QWidget::hideEvent(event);
}

// An empty onTap makes the row of the active tenant, any other the row of a tenant to switch to.
// The object name records which kind it is, and must be set before onTap is moved into the tile.
TenantRow::TenantRow(const TenantModel& tenant, std::chrono::milliseconds hold, std::function<void()> onTap,
                     std::function<void()> onShowAccount, std::function<void(int)> onHeld, QWidget* parent)
    : QWidget(parent), m_tenantId(tenant.id) {
    setObjectName(onTap ? QStringLiteral("tenantRow") : QStringLiteral("activeTenantRow"));
    m_hold.setSingleShot(true);
    m_hold.setInterval(hold);
    connect(&m_hold, &QTimer::timeout, this, [this, onHeld = std::move(onHeld)] { onHeld(m_tenantId); });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 0, 4, 0);
    column->setSpacing(0);
    auto* avatar = new AccountAvatar();
    avatar->setText(StringSuperUtils::initials(tenant.name));
    m_tile = new ListTileRow({.region = UIRegion::contextMenu,
                              .leadingKind = AppLeadingKind::custom,
                              .leading = avatar,
                              .title = tenant.name,
                              .onTap = std::move(onTap)},
                             this);
    // The tile covers the row and takes the mouse events itself, so the hold is timed by watching
    // the tile.
    m_tile->installEventFilter(this);
    column->addWidget(m_tile);
    // onTap has been moved from by now, so the kind of row is read from the object name. Only the
    // active row with a handler gets the button below.
    if (!onShowAccount || objectName() != QStringLiteral("activeTenantRow"))
        return;
    // Under the name, where the title starts.
    auto* show = textButton(QStringLiteral("showAccountButton"), std::nullopt, this);
    connect(show, &QToolButton::clicked, this, std::move(onShowAccount));
    bindUi(show, [show] {
        show->setText(BuildContextX::l10n(show).pick(u"Konto anzeigen", u"Show account",
                                                     u"Afficher le compte", u"Mostra account"));
    });
    auto* indent = new QHBoxLayout();
    indent->setContentsMargins(2 * AccountAvatar::kRadius + 20, 0, 0, 4);
    indent->addWidget(show);
    indent->addStretch(1);
    column->addLayout(indent);
}

// The filter only watches: the base class returns false, so the tile still gets the press and can
// treat it as a tap. Leaving the tile ends the hold just as a release does.
bool TenantRow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_tile) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // A new press starts the hold afresh.
            m_hold.start();
            break;
        case QEvent::MouseButtonRelease:
        case QEvent::Leave:
            m_hold.stop();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TenantRow::hideEvent(QHideEvent* event) {
    // Closing the menu during a hold shows nothing.
    m_hold.stop();
    QWidget::hideEvent(event);
}

// Makes one chip for each entry of kLanguages, without text at first; the bindUi callback fills in
// the texts. A click only passes the choice on. The chosen mark is set by sync(), which the menu
// calls when the locale changes.
LanguagePicker::LanguagePicker(AccountMenuNotifier& menu, QWidget* parent) : QWidget(parent), m_menu(&menu) {
    setObjectName(QStringLiteral("languagePicker"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding + 4, 8, kPadding, kPadding);
    column->setSpacing(8);
    auto* headingRow = new QHBoxLayout();
    headingRow->setSpacing(8);
    auto* icon = new QLabel(this);
    m_heading = new QLabel(this);
    headingRow->addWidget(icon);
    headingRow->addWidget(m_heading, 1);
    column->addLayout(headingRow);
    auto* chips = new QWidget(this);
    auto* flow = new FlowLayout(chips, 8, 4);
    for (const LanguageOption& option : kLanguages) {
        auto* chip = new ChoiceChip(QString(), UIRegion::contextMenu, chips);
        chip->setObjectName(QStringLiteral("languageChip"));
        chip->setChangeDuration(150);
        // The system entry gets an invalid QVariant, which keeps it apart from a language whose
        // number is 0.
        chip->setProperty("language", option.language ? QVariant(int(*option.language)) : QVariant());
        connect(chip, &QAbstractButton::clicked, this, [this, language = option.language] {
            if (m_menu)
                m_menu->chooseLanguage(language);
        });
        flow->addWidget(chip);
        m_chips.append(chip);
    }
    column->addWidget(chips);
    bindUi(this, [this, icon] {
        const ColorScheme& s = BuildContextX::colors(this);
        icon->setPixmap(
            materialIconPixmap(kLanguageGlyph, 18, toQColor(s.onSurfaceVariant), devicePixelRatioF()));
        applyTextStyle(m_heading, BuildContextX::textStyle(this, UITextRole::label, UIRegion::contextMenu)
                                      .withColor(s.onSurfaceVariant));
        const AppLocalizations& l10n = BuildContextX::l10n(this);
        m_heading->setText(l10n.pick(u"Sprache", u"Language", u"Langue", u"Lingua"));
        for (int i = 0; i < m_chips.size(); ++i) {
            const LanguageOption& o = kLanguages[i];
            m_chips[i]->setText(l10n.pick(o.de, o.en, o.fr, o.it));
            // A translated text has another width, so the flow layout has to place the chips
            // again.
            m_chips[i]->updateGeometry();
        }
    });
    sync();
}

// Comparing the optionals covers the system entry too: no language equals no language, so chip 0
// is marked. With AppLanguage::fr chosen, only chip 3 matches. Without a menu the system entry is
// marked as well.
void LanguagePicker::sync() {
    const std::optional<AppLanguage> chosen = m_menu ? m_menu->language() : std::nullopt;
    for (int i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setChosen(kLanguages[i].language == chosen);
}

} // namespace account_menu

using namespace account_menu;

// Lays out the fixed parts from top to bottom and leaves m_body empty as the place for the
// changing part. The connections use this as their context, so they end with the widget.
AccountTenantMenu::AccountTenantMenu(AppScope& scope, AccountMenuArgs args, QWidget* parent)
    : QWidget(parent), m_scope(scope), m_args(std::move(args)),
      m_timings(scope.read(accountMenuTimingsProvider)) {
    setObjectName(QStringLiteral("accountTenantMenu"));
    AccountMenuNotifier& menu = scope.read(accountMenuProvider);
    m_menu = &menu;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(0);
    m_header = new Header(
        menu, m_timings.headerLongPress, [this] { signOut(); }, this);
    column->addWidget(m_header);
    column->addWidget(divider(this));
    m_body = new QVBoxLayout();
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
    column->addLayout(m_body);
    // The licences: the window has no menu bar to hold them on most
    // desktops, and the account menu is where the program's own matters are.
    column->addWidget(divider(this));
    m_licenses = textButton(QStringLiteral("licensesButton"), kLicensesGlyph, this);
    connect(m_licenses, &QToolButton::clicked, this, &AccountTenantMenu::openLicenses);
    auto* licensesRow = new QHBoxLayout();
    licensesRow->setContentsMargins(kPadding, 4, kPadding, 4);
    licensesRow->addWidget(m_licenses);
    licensesRow->addStretch(1);
    column->addLayout(licensesRow);
    bindUi(m_licenses, [this] {
        m_licenses->setText(
            BuildContextX::l10n(this).pick(u"Lizenzen…", u"Licenses…", u"Licences…", u"Licenze…"));
    });
    // The header is not part of what rebuild() replaces, so it has to be brought up to date
    // separately.
    connect(&menu, &StateHolder::changed, this, [this] {
        if (m_menu)
            m_header->sync(m_menu->state());
        rebuild();
    });
    // The picker exists only while tenants are listed; in the other phases there is nothing to
    // mark.
    connect(&scope.read(appLocaleProvider), &StateHolder::changed, this, [this] {
        if (m_picker)
            m_picker->sync();
    });
    // Comes last, since it needs m_body in place and fills it for the state the menu has now.
    rebuild();
}

// Only the current part is searched. An old one still waiting for its deletion is a child of this
// widget too, but its rows are not found.
QList<TenantRow*> AccountTenantMenu::tenantRows() const {
    return m_part ? m_part->findChildren<TenantRow*>() : QList<TenantRow*>();
}

// The two fixed lines around the body are not counted. An active tenant with others gives 2, one
// below the active row and one below the list; an active tenant alone gives 0.
int AccountTenantMenu::dividerCount() const {
    return m_part ? int(m_part->findChildren<QFrame*>(QStringLiteral("accountMenuDivider")).size()) : 0;
}

void AccountTenantMenu::rebuild() {
    // The old part may be the sender of what changed the state (a row's
    // tap): it goes from the event loop.
    if (m_part) {
        // Hiding the old part takes it off the screen before its deletion and, through the rows'
        // hideEvent(), stops a hold that is still running.
        m_part->hide();
        m_body->removeWidget(m_part);
        m_part->deleteLater();
    }
    m_part = new QWidget(this);
    // However the part below ends.
    const auto fit = qScopeGuard([this] { fitPopup(); });
    // These pointed into the old part. The phases that return early leave them null, and that is
    // how fitTenantList(), the event filter and the locale handler know there is nothing to do.
    m_scroller = nullptr;
    m_status = nullptr;
    m_retry = nullptr;
    m_picker = nullptr;
    auto* part = new QVBoxLayout(m_part);
    part->setContentsMargins(0, 0, 0, 0);
    part->setSpacing(0);
    m_body->addWidget(m_part);
    if (!m_menu)
        return;
    const AccountMenuState& state = m_menu->state();
    const QMargins statusMargins(kPadding + 4, kPadding, kPadding, kPadding);

    // Loading, failed and empty fill the part and return, so they show neither tenants nor the
    // language picker. Only the listed phase goes on below the switch.
    switch (state.phase) {
    case AccountTenantsPhase::loading: {
        auto* spinner = new AccountAvatar(m_part);
        spinner->setObjectName(QStringLiteral("tenantsLoading"));
        spinner->setLoading();
        auto* row = new QHBoxLayout();
        row->setContentsMargins(statusMargins);
        row->addWidget(spinner);
        row->addStretch(1);
        part->addLayout(row);
        return;
    }
    case AccountTenantsPhase::failed:
    case AccountTenantsPhase::empty: {
        // Both phases share the label; a failure adds the retry button and the error colour.
        const bool failed = state.phase == AccountTenantsPhase::failed;
        m_status = new QLabel(m_part);
        m_status->setObjectName(QStringLiteral("tenantsStatus"));
        m_status->setWordWrap(true);
        m_status->setContentsMargins(statusMargins);
        part->addWidget(m_status);
        if (failed) {
            m_retry = textButton(QStringLiteral("retryButton"), std::nullopt, m_part);
            connect(m_retry, &QToolButton::clicked, this, [this] {
                if (m_menu)
                    m_menu->retry();
            });
            auto* row = new QHBoxLayout();
            row->setContentsMargins(kPadding, 0, kPadding, kPadding);
            row->addWidget(m_retry);
            row->addStretch(1);
            part->addLayout(row);
        }
        // The callback keeps its own pointers, because the next rebuild() resets the members while
        // this label may still be waiting for its deletion. retry is null in the empty phase.
        QLabel* status = m_status;
        QToolButton* retry = m_retry;
        bindUi(status, [status, retry, failed] {
            const AppLocalizations& l10n = BuildContextX::l10n(status);
            const ColorScheme& s = BuildContextX::colors(status);
            applyTextStyle(status, BuildContextX::textStyle(status, UITextRole::body, UIRegion::contextMenu)
                                       .withColor(failed ? s.error : s.onSurfaceVariant));
            status->setText(
                failed
                    ? l10n.pick(u"Konten konnten nicht geladen werden.", u"Could not load accounts.",
                                u"Impossible de charger les comptes.", u"Impossibile caricare gli account.")
                    : l10n.pick(u"Keine Konten gefunden", u"No accounts found", u"Aucun compte trouvé",
                                u"Nessun account trovato"));
            if (retry)
                retry->setText(l10n.loadRetry());
        });
        return;
    }
    case AccountTenantsPhase::listed:
        break;
    }

    // The rows scroll inside the popup once there are many.
    auto* list = new QWidget();
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 4, 0, 4);
    rows->setSpacing(0);
    // The callbacks of the rows check this pointer, since the menu may be gone by the time one of
    // them runs.
    QPointer<AccountTenantMenu> self(this);
    const auto onHeld = [self](int tenantId) {
        if (self && self->m_menu)
            self->m_menu->showTenantId(tenantId);
    };
    // The empty onTap marks this as the active row, which cannot be switched to. The divider is
    // added only if other tenants follow.
    if (state.active) {
        rows->addWidget(
            new TenantRow(*state.active, m_timings.tenantHold, {}, m_args.onShowAccount, onHeld, list));
        if (!state.others.isEmpty())
            rows->addWidget(divider(list));
    }
    for (const TenantModel& tenant : state.others) {
        // The id is copied, because switching may replace the state that tenant refers to.
        const int id = tenant.id;
        const auto onTap = [self, id] {
            if (!self || !self->m_menu)
                return;
            // Not awaited: the shell follows the new active tenant.
            self->m_menu->switchTenant(id);
            // Checked a second time: switchTenant() can change the state, and what follows from
            // that may take the menu away.
            if (self && self->m_args.onClose)
                self->m_args.onClose();
        };
        rows->addWidget(new TenantRow(tenant, m_timings.tenantHold, onTap, {}, onHeld, list));
    }
    auto* scroller = new QScrollArea(m_part);
    scroller->setObjectName(QStringLiteral("tenantScroller"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setWidgetResizable(true);
    // The scroll area takes ownership of the list, which was made without a parent.
    scroller->setWidget(list);
    // Lets eventFilter() see the layout requests the list gets when its rows change their height.
    list->installEventFilter(this);
    scroller->viewport()->setAutoFillBackground(false);
    // setWidget() switches the list's background fill on, so it has to be switched off after that
    // call for the popup's own background to show through.
    list->setAutoFillBackground(false);
    m_scroller = scroller;
    part->addWidget(scroller);
    if (!state.others.isEmpty())
        part->addWidget(divider(m_part));
    m_picker = new LanguagePicker(*m_menu, m_part);
    part->addWidget(m_picker);
}

// Gives the scroll area the height of its rows, up to kMaxTenantListHeight; beyond that the rows
// scroll. Does nothing in the phases without a list.
void AccountTenantMenu::fitTenantList() {
    auto* scroller = qobject_cast<QScrollArea*>(m_scroller);
    if (!scroller)
        return;
    QWidget* list = scroller->widget();
    const int content = qMax(list->sizeHint().height(), list->minimumSizeHint().height());
    const int wanted = qMin(content, kMaxTenantListHeight);
    // A list that fits shows no scroll bar at all.
    scroller->setVerticalScrollBarPolicy(content > kMaxTenantListHeight ? Qt::ScrollBarAsNeeded
                                                                        : Qt::ScrollBarAlwaysOff);
    // With the height unchanged it stops here, so repeated layout requests do not resize the popup
    // again and again.
    if (scroller->height() == wanted)
        return;
    scroller->setFixedHeight(wanted);
    if (auto* popup = qobject_cast<AnchoredMenu*>(window()); popup && popup->isVisible())
        popup->adjustSize();
}

// The filter sees the request before the list's layout has dealt with it. The queued call measures
// afterwards, and is dropped if the menu is destroyed first.
bool AccountTenantMenu::eventFilter(QObject* watched, QEvent* event) {
    // The rows settle their height once shown and styled: the list follows.
    if (event->type() == QEvent::LayoutRequest && m_scroller &&
        watched == static_cast<QScrollArea*>(m_scroller)->widget())
        QMetaObject::invokeMethod(this, &AccountTenantMenu::fitTenantList, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

// Runs at the end of rebuild() in whichever phase it returned. Layouts leave hidden widgets out of
// their size, so the part must be shown before anything is measured.
void AccountTenantMenu::fitPopup() {
    // The new part shows at once, and the popup takes its new height. The
    // rows know their height once shown and styled.
    m_part->show();
    fitTenantList();
    // Needed besides the call in fitTenantList(), which returns early without a list or with an
    // unchanged height. While the menu is being constructed there may be no visible popup yet, and
    // nothing is resized.
    if (auto* popup = qobject_cast<AnchoredMenu*>(window()); popup && popup->isVisible())
        popup->adjustSize();
}

void AccountTenantMenu::openLicenses() {
    // Copies: closing may take the menu away.
    AppScope& scope = m_scope;
    // Calling the member directly could destroy the function while it runs, if closing deletes the
    // menu. After the call only the local copies are used.
    const std::function<void()> onClose = m_args.onClose;
    if (onClose)
        onClose();
    openLicensesPage(scope);
}

// Closing is left to the callback, so the menu stays open while the sign-out runs. The callback
// checks self because the menu may have been closed in the meantime.
void AccountTenantMenu::signOut() {
    if (!m_menu)
        return;
    // The menu closes once signed out; a failure is posted while it stays.
    QPointer<AccountTenantMenu> self(this);
    m_menu->signOut(this, [self] {
        if (self && self->m_args.onClose)
            self->m_args.onClose();
    });
}

} // namespace orv
