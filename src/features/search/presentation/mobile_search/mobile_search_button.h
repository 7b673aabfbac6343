#pragma once

#include <QPointer>
#include <QToolButton>

#include "features/search/presentation/mobile_search/mobile_search_page.h"

namespace orv {

class AppScope;

// The search button of the narrow layouts' top bar. A press starts the
// search of the current location afresh, with the location's category
// (persons on a members page, all on the dashboard), and opens the search
// page over the window. Without an active tenant nothing opens.
class MobileSearchButton : public QToolButton {
    Q_OBJECT

public:
    explicit MobileSearchButton(AppScope& scope, QWidget* parent = nullptr);

    // The page the last press opened, while it is open.
    MobileSearchPage* page() const { return m_page; }

    void press();

signals:
    void pageOpened(orv::MobileSearchPage* page);

private:
    AppScope& m_scope;
    QPointer<MobileSearchPage> m_page;
    // A press is getting the search ready.
    bool m_pressing = false;
};

} // namespace orv
