#pragma once

#include <optional>

#include <QAbstractListModel>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>

#include "core/scope/app_scope.h"
#include "modules/key_management/services/key_drawer_rows.h"

class QLabel;
class QListView;
class QToolButton;

namespace orv {

class LoadStateView;

class ModuleTenantNotifier;
class RepoError;
class TileListMouse;
class KeyManagementDrawerNotifier;
class SuperContextMenuPopup;
enum class KeyChangeKind;

// The drawer's tiles as list rows.
class KeyDrawerListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void setRows(QList<KeyDrawerRow> rows);
    const QList<KeyDrawerRow>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<KeyDrawerRow> m_rows;
};

// Draws one key set as a tile: key icon, number and description, free over
// total, and the menu button while the pointer is over it or it is
// selected. Struck-through sets are faded and crossed out.
class KeyItemTileDelegate : public QStyledItemDelegate {
public:
    static constexpr int moreButtonSize = 28;

    KeyItemTileDelegate(const KeyDrawerListModel& model, QWidget* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Where a tile of rect draws its menu button.
    static QRect moreButtonRect(const QRect& rect);

private:
    const KeyDrawerListModel& m_model;
    QWidget* m_view;
};

// The left pane of key management: the active tenant's key sets under the
// heading "Schlüsselsätze", with their menu, and the handler of the drawer
// bar's "Neuer Schlüsselsatz". Every change goes through the tenant's
// drawer notifier; a refused change is reported as an error notice and
// leaves the list as it was.
class KeyManagementDrawer : public QWidget {
    Q_OBJECT

public:
    explicit KeyManagementDrawer(AppScope& scope, QWidget* parent = nullptr);

    QListView* list() const { return m_list; }
    const KeyDrawerListModel& model() const { return m_model; }
    QWidget* header() const { return m_header; }
    QToolButton* collapseButton() const { return m_collapse; }
    QLabel* errorLabel() const;
    // The progress indicator, the failed load, or the sets (a failed reload
    // in a line above them).
    LoadStateView* loadState() const { return m_load; }
    bool isExpanded() const { return m_expanded; }

    // Opens the menu of a row at a global position; null when there is no
    // such row.
    SuperContextMenuPopup* openTileMenu(int row, QPointF globalPos);

    void handleAddKey();
    void handleEditKey(const KeyModel& key);
    void handleDeleteKey(const KeyModel& key);
    void handleToggleActive(const KeyModel& key);
    void handleNewDistribution(const KeyModel& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void bindTenant();
    void registerAddHandler();
    void refresh();
    void applyTexts();
    bool mayWrite() const;
    int openCount(const KeyModel& key) const;
    // The notifier of the active tenant, or null without one.
    KeyManagementDrawerNotifier* notifier() const;
    void reportFailure(KeyChangeKind kind, const RepoError& error);

    AppScope& m_scope;
    ModuleTenantNotifier& m_tenant;
    Watch<KeyManagementDrawerNotifier> m_state;
    KeyDrawerListModel m_model;
    bool m_expanded = true;
    LoadStateView* m_load = nullptr;
    QWidget* m_content = nullptr;
    QWidget* m_header = nullptr;
    QToolButton* m_collapse = nullptr;
    QLabel* m_folder = nullptr;
    QLabel* m_title = nullptr;
    QListView* m_list = nullptr;
    TileListMouse* m_mouse = nullptr;
};

} // namespace orv
