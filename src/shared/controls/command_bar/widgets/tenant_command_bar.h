#pragma once

#include <optional>

#include <QPointer>
#include <QWidget>

#include "core/scope/app_scope.h"
#include "core/scope/provider.h"

class QHBoxLayout;

namespace orv {

class ActiveTenantIdNotifier;
class StateHolder;
class SuperCommandBarControllerBase;
class SuperCommandbar;

// A module's command bar of the active tenant: the controller of the
// tenant's bar holder in the content bar frame, or an empty box without a
// tenant. Takes the new controller after a change of language (the holder's
// changed()) or of tenant. Modules use TenantCommandBar<Holder> below.
class TenantCommandBarBase : public QWidget {
    Q_OBJECT

public:
    ~TenantCommandBarBase() override;

    // Null without a tenant.
    SuperCommandbar* bar() const { return m_bar; }

protected:
    TenantCommandBarBase(AppScope& scope, QWidget* parent);
    // Claims the holder of the tenant (none: no holder) and answers it,
    // keeping the previous one until dropPrevious().
    virtual StateHolder* claimHolder(std::optional<int> tenantId) = 0;
    virtual void dropPrevious() = 0;
    virtual SuperCommandBarControllerBase* currentController() const = 0;
    // Called once by the subclass's constructor.
    void start();
    // The bar draws the holder's controller: the subclass's destructor
    // drops it before the holder.
    void dropBar();

private:
    void bindTenant();
    void rebuild();

    ActiveTenantIdNotifier& m_tenant;
    StateHolder* m_holder = nullptr;
    QHBoxLayout* m_row;
    QPointer<QWidget> m_frame;
    SuperCommandbar* m_bar = nullptr;
};

// Holder is a CommandBarControllerHolder in a family keyed by tenant id.
// Subclasses declare Q_OBJECT, so that findChild and qobject_cast tell two
// modules' bars apart.
template <class Holder> class TenantCommandBar : public TenantCommandBarBase {
public:
    TenantCommandBar(AppScope& scope, const Family<Holder, int>& family, QWidget* parent = nullptr)
        : TenantCommandBarBase(scope, parent), m_scope(scope), m_family(family) {
        start();
    }

    ~TenantCommandBar() override { dropBar(); }

    // Null without a tenant.
    Holder* holder() const { return m_holder.get(); }

private:
    StateHolder* claimHolder(std::optional<int> tenantId) override {
        m_previous = std::move(m_holder);
        if (tenantId)
            m_holder = m_scope.watch(m_family, *tenantId);
        return m_holder.get();
    }
    void dropPrevious() override { m_previous = {}; }
    SuperCommandBarControllerBase* currentController() const override {
        return m_holder ? m_holder->controllerBase() : nullptr;
    }

    AppScope& m_scope;
    const Family<Holder, int>& m_family;
    Watch<Holder> m_holder;
    Watch<Holder> m_previous;
};

} // namespace orv
