#pragma once

#include <QWidget>

namespace orv {

class AppScope;
class LoadStateView;
class MembersBirthdayNotifier;
class SuperDataGrid;

// The card of a tenant's next birthdays: name, the age reached and the
// date, at most ten, in a box of fixed height.
class MembersBithday : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 260;

    MembersBithday(AppScope& scope, int tenantId, QWidget* parent = nullptr);

    // The list, while there are entries to show.
    SuperDataGrid* list() const { return m_list; }

private:
    void rebuild();

    MembersBirthdayNotifier& m_holder;
    LoadStateView* m_view;
    QWidget* m_content = nullptr;
    SuperDataGrid* m_list = nullptr;
};

} // namespace orv
