#pragma once

#include <QPointer>
#include <QWidget>

#include "core/scope/async_value.h"
#include "modules/member/providers/members_main_state.h"

namespace orv {

class MembersMainNotifier;
class PageLoadStack;
class PersonFieldsWidget;
class PersonsListWidget;

// The person fields beside the list: a progress indicator while the state
// loads, the load-failure text when it failed, and with data a
// PersonFieldsWidget of the selected person (named "person_" and the
// person key), which shows the next selected person in its cells.
class PersonFieldsWrapper : public QWidget {
    Q_OBJECT

public:
    explicit PersonFieldsWrapper(QWidget* parent = nullptr);

    void showState(const AsyncValue<MembersMainState>& state);
    PersonFieldsWidget* fields() const { return m_fields; }

private:
    PageLoadStack* m_stack = nullptr;
    QPointer<PersonFieldsWidget> m_fields;
    QString m_shownName;
};

// The first tab: the household's persons in a 200-px column, a 1-px
// divider and the selected person's fields. A tap on a person selects it
// in the page's state.
class PersonDataTab : public QWidget {
    Q_OBJECT

public:
    static constexpr int listWidth = 200;

    explicit PersonDataTab(QWidget* parent = nullptr);

    // The state the tab shows and selects in (the page's person).
    void bind(MembersMainNotifier* notifier);
    void showState(const AsyncValue<MembersMainState>& state);

    PersonsListWidget* list() const { return m_list; }
    PersonFieldsWrapper* wrapper() const { return m_wrapper; }

private:
    QPointer<MembersMainNotifier> m_notifier;
    PersonsListWidget* m_list = nullptr;
    PersonFieldsWrapper* m_wrapper = nullptr;
};

} // namespace orv
