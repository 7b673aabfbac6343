#pragma once

#include <QFrame>
#include <QList>
#include <QWidget>

#include "core/scope/app_scope.h"
#include "modules/key_management/state/key_management_drawer_notifier.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace orv {

class LoadStateView;

class ActiveDataViewModeSwitch;
class CompactSwitch;

// One key set of the configuration list: number and description, the
// active switch, edit and delete, and its pieces, open and total counts.
class KeyConfigurationTile : public QFrame {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> edit;
        std::function<void()> remove;
        std::function<void()> toggleActive;
    };

    // mayWrite: without it every action is disabled.
    KeyConfigurationTile(const KeyModel& key, int open, int total, bool mayWrite, Actions actions,
                         QWidget* parent = nullptr);

    const KeyModel& key() const { return m_key; }
    CompactSwitch* activeSwitch() const { return m_switch; }
    QToolButton* editButton() const { return m_edit; }
    QToolButton* deleteButton() const { return m_delete; }
    // The info pills' texts, in order.
    QStringList pills() const;

private:
    KeyModel m_key;
    CompactSwitch* m_switch = nullptr;
    QToolButton* m_edit = nullptr;
    QToolButton* m_delete = nullptr;
    QList<QLabel*> m_pills;
};

// The settings tab "Konfiguration": the tenant's key sets as tiles with
// counters, a search and the module's active/all switch, and the flows to
// create, edit, delete and switch a set on or off. Every change goes
// through the tenant's drawer notifier and is reported on the message bus.
// While a change is with the server, "Neu" and the tiles' actions wait.
class KeyConfigurationSettingsScreen : public QWidget {
    Q_OBJECT

public:
    KeyConfigurationSettingsScreen(AppScope& scope, int tenantId, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return m_search; }
    QPushButton* newButton() const { return m_new; }
    ActiveDataViewModeSwitch* modeSwitch() const { return m_mode; }
    // Total, active and inactive, as shown.
    QList<int> counters() const;
    const QList<KeyConfigurationTile*>& tiles() const { return m_tiles; }
    // The empty-list text, hidden while tiles show.
    QLabel* emptyText() const { return m_emptyText; }
    QLabel* errorLabel() const;
    // The progress indicator, the failed load, or the sets (a failed reload
    // in a line above them).
    LoadStateView* loadState() const { return m_load; }
    bool isBusy() const { return m_busy; }

    void createKey();
    void editKey(const KeyModel& key);
    void deleteKey(const KeyModel& key, const QList<KeyDistribution>& distributions);
    void toggleActive(const KeyModel& key, const QList<KeyDistribution>& distributions);

    // Whether the key set passes the lower-cased, trimmed query.
    static bool matchesQuery(const KeyModel& key, const QString& query);

private:
    void rebuild();
    bool mayWrite() const;
    void setBusy(bool busy);
    KeyManagementDrawerNotifier& notifier() const;
    void showSuccess(const QString& text);
    void showError(const QString& text);
    template <class T> Callback<RepoResult<T>> reporting(int kind, QString success);

    AppScope& m_scope;
    int m_tenantId;
    Watch<KeyManagementDrawerNotifier> m_state;
    QString m_query;
    bool m_busy = false;

    LoadStateView* m_load = nullptr;
    QWidget* m_content = nullptr;
    QLineEdit* m_search = nullptr;
    QPushButton* m_new = nullptr;
    QWidget* m_modeSlot = nullptr;
    ActiveDataViewModeSwitch* m_mode = nullptr;
    QList<QLabel*> m_counterValues;
    QVBoxLayout* m_list = nullptr;
    QList<KeyConfigurationTile*> m_tiles;
    QWidget* m_empty = nullptr;
    QLabel* m_emptyIcon = nullptr;
    QLabel* m_emptyText = nullptr;
};

} // namespace orv
