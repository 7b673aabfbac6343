#pragma once

#include <QPointer>
#include <QWidget>

#include "shared/layout/widgets/modal_bottom_sheet.h"

class QLabel;
class QToolButton;

namespace orv {

class AccountAvatar;
class ActiveTenantIdNotifier;
class AppScope;
class TenantsNotifier;

// The account button of the narrow layouts' top bar: a plain account icon
// while the tenants load or there are none, an error icon when they could
// not be loaded, else a button with the initials of the active tenant
// (the first listed one when the active one is not listed) that opens the
// account menu in a sheet at the window's bottom edge.
class MobileAccountButton : public QWidget {
    Q_OBJECT

public:
    enum class Form { placeholder, failed, button };

    explicit MobileAccountButton(AppScope& scope, QWidget* parent = nullptr);

    Form form() const { return m_form; }
    // The initials on the button (empty unless it is one).
    QString initials() const;
    QToolButton* button() const { return m_button; }
    // The sheet while it is open.
    ModalBottomSheet* sheet() const { return m_sheet; }

    // Opens the account menu's sheet (what a press does).
    void openSheet();

private:
    void sync();
    // Shows one of the icon and the button.
    void showForm(QWidget* form);

    AppScope& m_scope;
    QPointer<TenantsNotifier> m_tenants;
    QPointer<ActiveTenantIdNotifier> m_active;
    Form m_form = Form::placeholder;
    QLabel* m_icon = nullptr;
    QToolButton* m_button = nullptr;
    AccountAvatar* m_avatar = nullptr;
    QPointer<ModalBottomSheet> m_sheet;
};

} // namespace orv
