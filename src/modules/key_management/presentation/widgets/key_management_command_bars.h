#pragma once

#include <QPointer>
#include <QWidget>

#include "core/scope/app_scope.h"

class QHBoxLayout;

namespace orv {

class ActiveDataViewModeSwitch;
class ModuleTenantNotifier;
class KeyManagementDrawerNotifier;
class SuperCommandbar;

// The bar above the key-set list; follows the drawer controller when the
// language change replaces it.
class KeyManagementDrawerCommandBar : public QWidget {
    Q_OBJECT

public:
    explicit KeyManagementDrawerCommandBar(AppScope& scope, QWidget* parent = nullptr);

    SuperCommandbar* bar() const { return m_bar; }

private:
    void rebuild();

    AppScope& m_scope;
    QHBoxLayout* m_row;
    QPointer<QWidget> m_frame;
    SuperCommandbar* m_bar = nullptr;
};

// The bar above the main view: new distribution, export and settings, the
// labels of the language and selection, and the active/all switch of the
// active tenant (disabled without one).
class KeyManagementMainCommandBar : public QWidget {
    Q_OBJECT

public:
    explicit KeyManagementMainCommandBar(AppScope& scope, QWidget* parent = nullptr);

    SuperCommandbar* bar() const { return m_bar; }
    ActiveDataViewModeSwitch* modeSwitch() const { return m_switch; }

private:
    void bindTenant();
    void refresh();
    void rebuildSwitch();

    AppScope& m_scope;
    ModuleTenantNotifier& m_tenant;
    Watch<KeyManagementDrawerNotifier> m_state;
    SuperCommandbar* m_bar;
    QHBoxLayout* m_row;
    ActiveDataViewModeSwitch* m_switch = nullptr;
    // What the switch was built for: the language's texts and whether a
    // tenant was active.
    const void* m_switchTexts = nullptr;
    bool m_switchLive = false;
};

} // namespace orv
