#pragma once

#include <QFrame>
#include <QList>
#include <QWidget>

#include "core/scope/app_scope.h"
#include "modules/key_management/state/key_txt_options_notifier.h"

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace orv {

class LoadStateView;

// One option of the list: its name, short name and sort number, with edit
// and delete; a click elsewhere on the row edits too.
class TxtOptionRow : public QFrame {
    Q_OBJECT

public:
    TxtOptionRow(const TxtModel& option, const QString& icon, bool enabled, QWidget* parent = nullptr);

    const TxtModel& option() const { return m_option; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* sortLabel() const { return m_sort; }
    QToolButton* editButton() const { return m_edit; }
    QToolButton* deleteButton() const { return m_delete; }

    // The name shown: txtName, else txtSys, else "–".
    static QString displayName(const TxtModel& option);

signals:
    void editRequested();
    void deleteRequested();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TxtModel m_option;
    bool m_enabled;
    QLabel* m_title = nullptr;
    QLabel* m_sort = nullptr;
    QToolButton* m_edit = nullptr;
    QToolButton* m_delete = nullptr;
};

// The settings tabs "Schlüsselkategorien" and "Benutzungsarten": the
// tenant's options of one text kind, created, edited and deleted through
// the kind's notifier with notices on the message bus. While a change is
// with the server, "Neu" and the rows' actions wait.
class TxtOptionsSettingsScreen : public QWidget {
    Q_OBJECT

public:
    struct Config {
        QString kind;
        QString title;
        QString itemLabel;
        QString itemIcon;
        QString emptyIcon;
        QString emptyText;
    };

    TxtOptionsSettingsScreen(AppScope& scope, int tenantId, Config config, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_title; }
    QPushButton* newButton() const { return m_new; }
    const QList<TxtOptionRow*>& rows() const { return m_rows; }
    QLabel* emptyText() const { return m_emptyText; }
    QLabel* errorLabel() const;
    // The progress indicator, the failed load, or the list or its empty
    // page.
    LoadStateView* loadState() const { return m_load; }
    bool isBusy() const { return m_busy; }

    void createOption();
    void editOption(const TxtModel& option);
    void deleteOption(const TxtModel& option);

private:
    void rebuild();
    bool mayWrite() const;
    void setBusy(bool busy);
    KeyTxtOptionsNotifier& notifier() const { return *m_options; }
    void store(const TxtModel& option, bool isNew);

    AppScope& m_scope;
    int m_tenantId;
    Config m_config;
    Watch<KeyTxtOptionsNotifier> m_options;
    bool m_busy = false;

    QLabel* m_title = nullptr;
    QPushButton* m_new = nullptr;
    LoadStateView* m_load = nullptr;
    QWidget* m_emptyPage = nullptr;
    QWidget* m_listPage = nullptr;
    QLabel* m_emptyText = nullptr;
    QVBoxLayout* m_list = nullptr;
    QList<TxtOptionRow*> m_rows;
    QList<QFrame*> m_dividers;
};

} // namespace orv
