#pragma once

#include <optional>

#include <QList>
#include <QPointer>
#include <QWidget>

#include "shared/controls/dashboard/super_dashboard_model.h"

class QLabel;
class QPushButton;
class QStackedWidget;

namespace orv {

class ActiveTenantIdNotifier;
class AppScope;
class DashboardConfigNotifier;
class EnabledModulesNotifier;
class SuperDashboard;
class SuperDashboardController;

// The landing page: the active tenant's board of cards, with an edit mode
// in which the user moves cards and hides or shows them; leaving it saves
// the layout. Loads and board updates wait until after the current event,
// so nothing changes while the page is being built.
class DashboardPage : public QWidget {
    Q_OBJECT

public:
    explicit DashboardPage(AppScope& scope, QWidget* parent = nullptr);
    ~DashboardPage() override;

    bool isEditing() const { return m_editing; }
    // What shows now (null when not shown).
    QPushButton* editButton() const;
    SuperDashboard* board() const;
    QLabel* titleLabel() const;
    QLabel* emptyText() const;

    // The board's requests, as the board makes them.
    void moveCard(const QString& cardId, int column, int row);
    void toggleVisible(const QString& cardId);

private:
    void rebuild();
    void attach(int tenantId);
    void pressEdit();
    void storeBoard();
    void showContent(const SuperDashboardCards& cards);

    AppScope& m_scope;
    ActiveTenantIdNotifier& m_tenant;
    std::optional<int> m_seenTenant;
    bool m_editing = false;
    QPointer<SuperDashboardController> m_controller;
    QPointer<DashboardConfigNotifier> m_config;
    QPointer<EnabledModulesNotifier> m_modules;
    QList<QMetaObject::Connection> m_links;

    QStackedWidget* m_stack = nullptr;
    QWidget* m_waiting = nullptr;
    QWidget* m_empty = nullptr;
    QLabel* m_emptyTitle = nullptr;
    QLabel* m_emptyText = nullptr;
    QWidget* m_content = nullptr;
    QLabel* m_title = nullptr;
    QPushButton* m_edit = nullptr;
    SuperDashboard* m_board = nullptr;
    SuperDashboardCards m_boardCards;
};

} // namespace orv
