#pragma once

#include <functional>

#include <QPointer>
#include <QWidget>

namespace orv {

class AppScope;
class RouterView;

// The root of the user interface in one dependency scope: the router's
// pages, the corner banner of the track and the application menu's
// shortcuts (settings, about, licences).
class MyApp : public QWidget {
    Q_OBJECT

public:
    // Registers the page builders of the program (sign-in pages, update
    // page, main shell …) on the router view.
    using PageRegistry = std::function<void(RouterView& view, AppScope& scope)>;

    MyApp(AppScope& scope, const PageRegistry& registerPages, QWidget* parent = nullptr);

    RouterView& routerView() const { return *m_view; }

    // The about dialog: program name and the full version label.
    void openAboutDialog();

private:
    AppScope& m_scope;
    RouterView* m_view = nullptr;
};

} // namespace orv
