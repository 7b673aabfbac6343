#pragma once

#include <QObject>
#include <QPointer>

#include "app/frame/widgets/my_app.h"

class QWidget;

namespace orv {

class AppScope;
class ResettableProviderScope;

// Keeps the frame of the current dependency scope in the window: a MyApp
// with the program's pages fills it. At sign-out the frame goes while the
// old scope still lives, so no widget outlives what it reads, and a new
// frame is built on the fresh scope.
class AppFrameHost : public QObject {
    Q_OBJECT

public:
    AppFrameHost(QWidget& window, ResettableProviderScope& scopes, MyApp::PageRegistry pages,
                 QObject* parent = nullptr);
    // The frame goes with the host, before the scope it was built on.
    ~AppFrameHost() override;

    MyApp* app() const { return m_app; }

signals:
    void frameBuilt(orv::MyApp* app);

private:
    void build(AppScope& scope);
    void tearDown();

    QWidget& m_window;
    MyApp::PageRegistry m_pages;
    QPointer<MyApp> m_app;
};

} // namespace orv
