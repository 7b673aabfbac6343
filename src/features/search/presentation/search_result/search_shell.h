#pragma once

#include <QWidget>

#include "core/navigation/route.h"

class QLabel;

namespace orv {

class AppScope;

// The frame of the search pages. On the desktop: the module frame with the
// key "search", no drawer, no result list and no command bars. On a narrow
// layout: a top bar titled "Suche" with the search and account buttons,
// the page below it.
class SearchShell : public QWidget {
    Q_OBJECT

public:
    static const QString kPermissionKey;

    SearchShell(AppScope& scope, QWidget* page, QWidget* parent = nullptr);
    QWidget* page() const { return m_page; }
    // The narrow top bar's title; null on the desktop.
    QLabel* narrowTitle() const { return m_narrowTitle; }

private:
    QWidget* m_page;
    QLabel* m_narrowTitle = nullptr;
};

// The page of the route "/fullsearch": the full results of the tenant the
// query names, or the message that it names none (then no search state is
// read); framed by SearchShell.
QWidget* buildFullSearchPage(AppScope& scope, const RouteMatch& match, QWidget* parent);

// The search feature's routes: "/fullsearch" ("full_search").
void addSearchRoutes(AppScope& scope);

} // namespace orv
