/*
 * Shows one of three faces of the account control, chosen from the tenant list and the active
 * tenant id, and opens the account menu in a bottom sheet. Both notifiers report changes to
 * sync(), which picks the form, fills the icon or the initials and lets showForm() swap the two
 * child widgets. openSheet() relies on the form sync() left behind, so a press opens the menu only
 * while a tenant is shown.
 */
#include "app/account/widgets/mobile_account_button.h"

#include <algorithm>
#include <memory>

#include <QBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "app/account/widgets/account_tenant_menu.h"
#include "core/core_data/tenants_notifier.h"
#include "core/scope/app_scope.h"
#include "core/session/session_manager.h"
#include "core/shell/titlebar/title_bar_right.h"
#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/utils/string_super_utils.h"
#include "shared/layout/widgets/modal_bottom_sheet.h"

namespace orv {

namespace {

constexpr int kAccountIconSize = 24;
// Room for the avatar with the button's hover shape around it.
constexpr int kAccountButtonSize = 40;

} // namespace

MobileAccountButton::MobileAccountButton(AppScope& scope, QWidget* parent)
    : QWidget(parent), m_scope(scope), m_tenants(&scope.read(tenantsProvider)),
      m_active(&scope.read(activeTenantIdProvider)) {
    setObjectName(QStringLiteral("mobileAccountButton"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("accountIcon"));
    m_icon->setAlignment(Qt::AlignCenter);
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("accountButton"));
    m_button->setAutoRaise(true);
    auto* inside = new QHBoxLayout(m_button);
    inside->setContentsMargins(0, 0, 0, 0);
    m_avatar = new AccountAvatar(m_button);
    // The avatar covers part of the button; mouse events pass through it so that presses reach the
    // button itself.
    m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    inside->addWidget(m_avatar, 0, Qt::AlignCenter);
    row->addWidget(m_icon);
    row->addWidget(m_button);
    m_button->hide();
    connect(m_button, &QToolButton::clicked, this, &MobileAccountButton::openSheet);
    connect(m_tenants, &StateHolder::changed, this, &MobileAccountButton::sync);
    connect(m_active, &StateHolder::changed, this, &MobileAccountButton::sync);
    // sync() belongs in here because the icon pixmaps are drawn in a theme colour and have to be
    // drawn again when that colour changes.
    bindUi(this, [this] {
        setFixedSize(kAccountButtonSize, kAccountButtonSize);
        m_button->setToolTip(BuildContextX::l10n(this).pick(u"Konto / Mandant", u"Account / Tenant",
                                                            u"Compte / Entité", u"Account / Mandante"));
        sync();
    });
}

QString MobileAccountButton::initials() const {
    return m_form == Form::button ? m_avatar->text() : QString();
}

void MobileAccountButton::sync() {
    if (!m_tenants)
        return;
    const AsyncValue<QList<TenantModel>>& tenants = m_tenants->state();
    const ColorScheme& colors = BuildContextX::colors(this);
    // Tested first, so an error wins even if the state still holds a list.
    if (tenants.hasError()) {
        m_form = Form::failed;
        m_icon->setPixmap(materialIconPixmap(QStringLiteral("error_outline"), kAccountIconSize,
                                             toQColor(colors.error), devicePixelRatioF()));
        showForm(m_icon);
        return;
    }
    // A reload also lands here, even with a list at hand. The empty check is what makes
    // list.first() below valid.
    if (!tenants.hasValue() || tenants.isLoading() || tenants.value().isEmpty()) {
        m_form = Form::placeholder;
        m_icon->setPixmap(materialIconPixmap(QStringLiteral("account_circle"), kAccountIconSize,
                                             toQColor(colors.onSurface), devicePixelRatioF()));
        showForm(m_icon);
        return;
    }
    const QList<TenantModel>& list = tenants.value();
    const std::optional<int> active = m_active ? m_active->state() : std::nullopt;
    // An unset id equals no tenant's id, so the search then ends at list.end(). With tenants 4 and
    // 7, active 7 shows the second, while active 9 or none shows tenant 4.
    const auto activeOne =
        std::find_if(list.begin(), list.end(), [&](const TenantModel& t) { return active == t.id; });
    const TenantModel* shown = activeOne != list.end() ? &*activeOne : &list.first();
    m_form = Form::button;
    m_avatar->setText(StringSuperUtils::initials(shown->name));
    showForm(m_button);
}

void MobileAccountButton::showForm(QWidget* form) {
    m_icon->setVisible(form == m_icon);
    m_button->setVisible(form == m_button);
}

void MobileAccountButton::openSheet() {
    // m_sheet turns null by itself once the sheet is destroyed, so a second press while it exists
    // opens nothing.
    if (m_sheet || m_form != Form::button)
        return;
    // The menu closes its host after a switch or signing out.
    auto host = std::make_shared<QPointer<ModalBottomSheet>>();
    // The menu has to exist before the sheet that takes it, so its close callback gets a shared,
    // still empty pointer that is filled once the sheet is made.
    auto* menu = new AccountTenantMenu(m_scope, {.onShowAccount = [] {},
                                                 .onClose =
                                                     [host] {
                                                         if (*host)
                                                             (*host)->close();
                                                     }});
    m_sheet = new ModalBottomSheet(this, menu);
    *host = m_sheet;
    m_sheet->open();
}

} // namespace orv
