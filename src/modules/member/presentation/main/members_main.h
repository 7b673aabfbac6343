#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "modules/member/state/members_main_state.h"

class QLabel;
class QTabWidget;
class QToolButton;

namespace orv {

class ActiveTenantIdNotifier;
class AppScope;
class FamilyFieldsWidget;
class MembersMainNotifier;
class LoadStateView;
class PersonDataTab;

// The page of one person: the household's fields, then six tabs, the
// first with the household's persons and the selected person's fields,
// the others with a notice. While another tenant than the page's is
// active it shows only a progress indicator and asks for nothing; with no
// active tenant known it loads at once. A failed load shows its text and
// "Erneut versuchen"; it loads again with the program's failed loads.
//
// On a narrow layout (deviceTypeProvider) the page is compact: an app bar
// with a back button and the display name (or "Person #" and the key),
// tabs with icons only, and the household's fields in sections inside the
// first tab, under a strip of the household's persons; no person fields
// there, so a tap on a person only moves the highlight.
class MembersMain : public QWidget {
    Q_OBJECT

public:
    MembersMain(AppScope& scope, int personKey, int tenantId, QString displayName = {},
                QWidget* parent = nullptr);

    // The route opened another person: shows it, on the first tab.
    void setPersonKey(int personKey);

    MembersMainKey key() const { return m_key; }
    const QString& displayName() const { return m_displayName; }

    enum class Showing { waiting, failure, page };
    Showing showing() const;
    bool isCompact() const { return m_compact; }
    // The app bar's parts; null on the desktop layout.
    QLabel* titleLabel() const { return m_title; }
    QToolButton* backButton() const { return m_back; }
    QTabWidget* tabs() const { return m_tabs; }
    FamilyFieldsWidget* familyFields() const { return m_family; }
    PersonDataTab* personTab() const { return m_personTab; }
    QLabel* failureLabel() const;

private:
    void followTenant();
    void showState();
    void release();
    QWidget* buildPage();
    QWidget* buildAppBar(QWidget* parent);
    void goBack();

    AppScope& m_scope;
    MembersMainKey m_key;
    QString m_displayName;
    bool m_compact = false;
    QPointer<ActiveTenantIdNotifier> m_tenant;
    QPointer<MembersMainNotifier> m_notifier;
    QMetaObject::Connection m_watch;

    LoadStateView* m_stack = nullptr;
    QWidget* m_page = nullptr;
    FamilyFieldsWidget* m_family = nullptr;
    QTabWidget* m_tabs = nullptr;
    PersonDataTab* m_personTab = nullptr;
    QLabel* m_title = nullptr;
    QToolButton* m_back = nullptr;
};

} // namespace orv
