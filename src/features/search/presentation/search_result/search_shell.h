#pragma once

#include <QWidget>

#include "core/navigation/route.h"

namespace orv {

class AppScope;

// The frame of the search pages on the desktop: the module frame with the
// key "search", no drawer, no result list and no command bars.
class SearchShell : public QWidget {
    Q_OBJECT

public:
    static const QString kPermissionKey;

    SearchShell(AppScope& scope, QWidget* page, QWidget* parent = nullptr);
    QWidget* page() const { return m_page; }

private:
    QWidget* m_page;
};

// The page of the route "/fullsearch": the full results of the tenant the
// query names, or the message that it names none (then no search state is
// read); framed by SearchShell.
QWidget* buildFullSearchPage(AppScope& scope, const RouteMatch& match, QWidget* parent);

// The search feature's routes: "/fullsearch" ("full_search").
void addSearchRoutes(AppScope& scope);

} // namespace orv
