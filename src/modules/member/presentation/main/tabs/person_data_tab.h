#pragma once

#include <QPointer>
#include <QWidget>

#include "core/scope/async_value.h"
#include "modules/member/presentation/fields/person_fields_widget.h"
#include "modules/member/state/members_main_state.h"

namespace orv {

class AppScope;
class FamilyFieldsWidget;
class MembersMainNotifier;
class LoadStateView;
class PersonsListWidget;

// The person fields beside the list: a progress indicator while the state
// loads, the load-failure text when it failed, and with data a
// PersonFieldsWidget of the selected person (named "person_" and the
// person key), which shows the next selected person in its cells.
class PersonFieldsWrapper : public QWidget {
    Q_OBJECT

public:
    explicit PersonFieldsWrapper(AppScope& scope, QWidget* parent = nullptr);

    void showState(const AsyncValue<MembersMainState>& state);
    PersonFieldsWidget* fields() const { return m_fields; }

private:
    LoadStateView* m_stack = nullptr;
    QPointer<PersonFieldsWidget> m_fields;
    QString m_shownName;
};

// The first tab: the household's persons in a 200-px column, a 1-px
// divider and the selected person's fields. A tap on a person selects it
// in the page's state. The compact form: the persons in a 120-px strip, a
// 1-px divider and below, scrolling, the household's fields it is given;
// no person fields, so a tap only moves the highlight.
class PersonDataTab : public QWidget {
    Q_OBJECT

public:
    static constexpr int listWidth = 200;
    static constexpr int stripHeight = 120;

    explicit PersonDataTab(AppScope& scope, QWidget* parent = nullptr);
    // The compact form around the household's fields (taken over).
    PersonDataTab(QWidget* parent, FamilyFieldsWidget* household);

    // The state the tab shows and selects in (the page's person).
    void bind(MembersMainNotifier* notifier);
    void showState(const AsyncValue<MembersMainState>& state);

    PersonsListWidget* list() const { return m_list; }
    // Null in the compact form.
    PersonFieldsWrapper* wrapper() const { return m_wrapper; }

private:
    void select(const HouseholdMemberModel& member);
    static QWidget* divider(QWidget* parent, bool vertical);

    QPointer<MembersMainNotifier> m_notifier;
    PersonsListWidget* m_list = nullptr;
    PersonFieldsWrapper* m_wrapper = nullptr;
};

} // namespace orv
