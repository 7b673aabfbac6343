#pragma once

#include <optional>

#include <QPointer>
#include <QWidget>

#include "core/scope/app_scope.h"
#include "modules/worktime/presentation/work_input/hour_entry_type.h"

class QHBoxLayout;

namespace orv {

class ActiveTenantIdNotifier;
class SuperCommandbar;
class SuperCommandBarControllerBase;
class WorktimeCommandBarHolder;
class WorktimeDrawerCommandBarHolder;
class WorktimeMainCommandBarHolder;

// Opens the input for a new entry of the kind in a dialog titled title, on
// the required-hours day of the capture section's selected date (or that
// date when it has none).
void openNewWorktimeEntryDialog(AppScope& scope, int tenantId, QWidget* context, const QString& title,
                                HourEntryType type);

// A working-time bar: the tenant's current controller in the command-bar
// frame, shown anew with each new controller, whose add actions it wires
// before showing it.
class WorktimeCommandBarView : public QWidget {
    Q_OBJECT

public:
    SuperCommandbar* bar() const { return m_bar; }

protected:
    WorktimeCommandBarView(AppScope& scope, bool progressWithoutTenant, QWidget* parent);
    // Call once the derived view stands.
    void start();
    virtual WorktimeCommandBarHolder* watchHolder(int tenantId) = 0;
    virtual void releaseHolder() = 0;
    virtual void wire(SuperCommandBarControllerBase* controller, int tenantId) = 0;

    AppScope& m_scope;

private:
    void bindTenant();
    void rebuild();

    bool m_progressWithoutTenant;
    ActiveTenantIdNotifier& m_tenant;
    std::optional<int> m_boundTenant;
    bool m_bound = false;
    QPointer<WorktimeCommandBarHolder> m_holder;
    QPointer<SuperCommandBarControllerBase> m_wired;
    QHBoxLayout* m_row;
    QPointer<QWidget> m_body;
    SuperCommandbar* m_bar = nullptr;
};

// Above the drawer: "Stundeneintrag hinzufügen".
class WorktimeDrawerCommandBar : public WorktimeCommandBarView {
    Q_OBJECT

public:
    explicit WorktimeDrawerCommandBar(AppScope& scope, QWidget* parent = nullptr);
    ~WorktimeDrawerCommandBar() override;

private:
    WorktimeCommandBarHolder* watchHolder(int tenantId) override;
    void releaseHolder() override;
    void wire(SuperCommandBarControllerBase* controller, int tenantId) override;

    Watch<WorktimeDrawerCommandBarHolder> m_watch;
};

// Above the page: the actions of the section chosen in the drawer.
class WorktimeMainCommandBar : public WorktimeCommandBarView {
    Q_OBJECT

public:
    explicit WorktimeMainCommandBar(AppScope& scope, QWidget* parent = nullptr);
    ~WorktimeMainCommandBar() override;

private:
    WorktimeCommandBarHolder* watchHolder(int tenantId) override;
    void releaseHolder() override;
    void wire(SuperCommandBarControllerBase* controller, int tenantId) override;

    Watch<WorktimeMainCommandBarHolder> m_watch;
};

} // namespace orv
