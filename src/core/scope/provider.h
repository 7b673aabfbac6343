#pragma once

#include <functional>
#include <memory>

#include <QString>

namespace orv {

class AppScope;

// A named, constant recipe for one object of a dependency scope. Providers
// are global constants; the objects they make live in an AppScope, created
// on first read and destroyed with the scope.
template <class T> class Provider {
public:
    using Factory = std::function<std::unique_ptr<T>(AppScope&)>;

    Provider(QString name, Factory factory) : m_name(std::move(name)), m_factory(std::move(factory)) {}

    Provider(const Provider&) = delete;
    Provider& operator=(const Provider&) = delete;

    const QString& name() const { return m_name; }
    const Factory& factory() const { return m_factory; }

private:
    QString m_name;
    Factory m_factory;
};

// A recipe for objects keyed by an argument (a tenant id, a record id).
// Key must be ordered (operator<).
template <class T, class Key> class Family {
public:
    using Factory = std::function<std::unique_ptr<T>(AppScope&, const Key&)>;

    Family(QString name, Factory factory) : m_name(std::move(name)), m_factory(std::move(factory)) {}

    Family(const Family&) = delete;
    Family& operator=(const Family&) = delete;

    const QString& name() const { return m_name; }
    const Factory& factory() const { return m_factory; }

private:
    QString m_name;
    Factory m_factory;
};

} // namespace orv
