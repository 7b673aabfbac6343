#pragma once

#include <QPointer>
#include <QWidget>

class QHBoxLayout;

namespace orv {

class AppScope;
class MembersCommandBarHolder;
class SuperCommandbar;

// A bar of the members tab over its controller holder; follows the holder
// when a language change replaces the controller.
class MembersCommandBarView : public QWidget {
    Q_OBJECT

public:
    MembersCommandBarView(MembersCommandBarHolder& holder, QWidget* parent = nullptr);

    SuperCommandbar* bar() const { return m_bar; }

private:
    void rebuild();

    MembersCommandBarHolder& m_holder;
    QHBoxLayout* m_row;
    QPointer<QWidget> m_frame;
    SuperCommandbar* m_bar = nullptr;
};

// Above the group tree: "Neue Gruppe", not yet available.
class MembersDrawerCommandBar : public MembersCommandBarView {
    Q_OBJECT

public:
    explicit MembersDrawerCommandBar(AppScope& scope, QWidget* parent = nullptr);
};

// Above the person list and page: "Neue Person", not yet available.
class MembersMainCommandBar : public MembersCommandBarView {
    Q_OBJECT

public:
    explicit MembersMainCommandBar(AppScope& scope, QWidget* parent = nullptr);
};

} // namespace orv
