#pragma once

#include <optional>

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "core/account/account_menu_notifier.h"
#include "core/shell/views/shell_views.h"

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace orv {

class AppScope;
class ChoiceChip;

namespace account_menu {

// The signed-in user with the sign-out button; a long press shows the id.
class Header : public QWidget {
    Q_OBJECT

public:
    Header(AccountMenuNotifier& menu, std::chrono::milliseconds longPress, std::function<void()> onSignOut,
           QWidget* parent = nullptr);

    QLabel* nameLabel() const { return m_name; }
    // Null without a session.
    QToolButton* signOutButton() const { return m_signOut; }
    void sync(const AccountMenuState& state);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QPointer<AccountMenuNotifier> m_menu;
    QLabel* m_name = nullptr;
    QToolButton* m_signOut = nullptr;
    std::optional<QString> m_userName;
    QTimer m_hold;
};

// One tenant: initials and name. Holding the pointer down shows its id.
class TenantRow : public QWidget {
    Q_OBJECT

public:
    // onTap empty: the active row, which has no tap action.
    TenantRow(const TenantModel& tenant, std::chrono::milliseconds hold, std::function<void()> onTap,
              std::function<void()> onShowAccount, std::function<void(int)> onHeld,
              QWidget* parent = nullptr);

    int tenantId() const { return m_tenantId; }
    QWidget* tile() const { return m_tile; }
    bool isHolding() const { return m_hold.isActive(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_tenantId = 0;
    QWidget* m_tile = nullptr;
    QTimer m_hold;
};

// The language heading and its five chips.
class LanguagePicker : public QWidget {
    Q_OBJECT

public:
    LanguagePicker(AccountMenuNotifier& menu, QWidget* parent = nullptr);

    // System language first, then German, English, French, Italian.
    QList<ChoiceChip*> chips() const { return m_chips; }
    void sync();

private:
    QPointer<AccountMenuNotifier> m_menu;
    QLabel* m_heading = nullptr;
    QList<ChoiceChip*> m_chips;
};

} // namespace account_menu

// The account menu of the title bar: who is signed in and the way out, the
// tenants with the active one first, and the interface language. The
// tenant rows scroll once they pass kMaxTenantListHeight, for users with
// hundreds of tenants.
class AccountTenantMenu : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMaxTenantListHeight = 360;

    AccountTenantMenu(AppScope& scope, AccountMenuArgs args, QWidget* parent = nullptr);

    account_menu::Header* header() const { return m_header; }
    // The rows in the order shown, the active one first.
    QList<account_menu::TenantRow*> tenantRows() const;
    // The dividers of the tenant part shown now.
    int dividerCount() const;
    // Null when the list is not shown (empty, failed, loading).
    account_menu::LanguagePicker* languagePicker() const { return m_picker; }
    QLabel* statusLabel() const { return m_status; }
    QToolButton* retryButton() const { return m_retry; }
    QWidget* tenantScroller() const { return m_scroller; }
    // Opens the licences page; the menu closes.
    QToolButton* licensesButton() const { return m_licenses; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void fitTenantList();
    void fitPopup();
    void signOut();

    void openLicenses();

    AppScope& m_scope;
    QPointer<AccountMenuNotifier> m_menu;
    AccountMenuArgs m_args;
    AccountMenuTimings m_timings;
    account_menu::Header* m_header = nullptr;
    QVBoxLayout* m_body = nullptr;
    // The tenant part, built anew on every change of the state.
    QWidget* m_part = nullptr;
    QWidget* m_scroller = nullptr;
    QLabel* m_status = nullptr;
    QToolButton* m_retry = nullptr;
    account_menu::LanguagePicker* m_picker = nullptr;
    QToolButton* m_licenses = nullptr;
};

} // namespace orv
