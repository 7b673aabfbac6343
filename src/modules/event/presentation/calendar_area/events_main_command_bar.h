#pragma once

#include <QPointer>
#include <QWidget>

#include "shared/controls/command_bar/widgets/super_commandbar.h"

class QStackedLayout;

namespace orv {

class AppScope;

// The command bar above the events calendar for the active tenant; a
// progress indicator while no tenant is active.
class EventsMainCommandBar : public QWidget {
    Q_OBJECT
public:
    explicit EventsMainCommandBar(AppScope& scope, QWidget* parent = nullptr);

    // The bar shown; none without an active tenant.
    SuperCommandbar* bar() const { return m_bar; }

private:
    void rebuild();

    AppScope& m_scope;
    QStackedLayout* m_stack;
    QWidget* m_progress;
    QPointer<QWidget> m_frame;
    QPointer<SuperCommandbar> m_bar;
};

} // namespace orv
