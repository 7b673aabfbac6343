#pragma once

#include <functional>
#include <optional>

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include "core/navigation/route.h"
#include "core/scope/provider.h"
#include "core/utils/callback.h"

namespace orv {

class AppScope;

// What screens ask of the router: the page on top and the moves. The app's
// router implements it, so that nothing below the app needs to know it.
class Navigator : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The page on top: the last pushed one, else the one go() showed.
    virtual const std::optional<RouteMatch>& current() const = 0;
    // The location of a named route with its parameters (encoded) and
    // query; none when no route has the name.
    virtual std::optional<QString> locationFor(const QString& name, const QMap<QString, QString>& params = {},
                                               const QMap<QString, QString>& query = {}) const = 0;

    // Shows a location in place of the current one; pushed pages are left.
    // An unknown location changes nothing.
    virtual void go(const QString& location, const QVariant& extra = {}) = 0;
    virtual bool goNamed(const QString& name, const QMap<QString, QString>& params = {},
                         const QMap<QString, QString>& query = {}, const QVariant& extra = {}) = 0;
    // Shows a location over the current page; done hears the answer the
    // pushed page gives to pop() (later, once, while context lives), an
    // invalid value when it went without one.
    virtual bool push(const QString& location, QObject* context, Callback<QVariant> done,
                      const QVariant& extra = {}) = 0;
    virtual bool pushNamed(const QString& name, const QMap<QString, QString>& params,
                           const QMap<QString, QString>& query, QObject* context, Callback<QVariant> done,
                           const QVariant& extra = {}) = 0;
    // Takes the pushed page on top away; false when none was pushed.
    virtual bool pop(const QVariant& result = {}) = 0;
};

// Lets a screen navigate without knowing the router. The frame plugs its
// navigator in when it makes the router; until then (and in a scope that
// has no frame) there is no navigator and links do nothing.
class RouteLinks {
public:
    // Opens a named route; false when nobody can navigate or the name is
    // unknown.
    bool go(const QString& routeName) const;

    Navigator* navigator() const { return m_navigator; }
    void setNavigator(Navigator* navigator) { m_navigator = navigator; }

private:
    QPointer<Navigator> m_navigator;
};

extern const Provider<RouteLinks> routeLinksProvider;

// The navigator of the scope, null before the frame made its router; never
// makes anything.
Navigator* navigatorOf(const AppScope& scope);

} // namespace orv
