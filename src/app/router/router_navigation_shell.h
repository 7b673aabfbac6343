#pragma once

#include <QPointer>

#include "app/router/app_router.h"
#include "core/navigation/navigation_shell.h"

namespace orv {

// The main shell's view of a router: the router belongs to one sign-in
// state and may go before the shell does.
class RouterNavigationShell : public NavigationShell {
    Q_OBJECT

public:
    explicit RouterNavigationShell(AppRouter& router, QObject* parent = nullptr);

    int currentIndex() const override;
    QString currentLocation() const override;
    void goBranch(int index, bool initialLocation) override;
    void go(const QString& location) override;

private:
    QPointer<AppRouter> m_router;
};

} // namespace orv
