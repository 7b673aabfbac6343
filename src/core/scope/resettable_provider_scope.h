#pragma once

#include <functional>
#include <memory>

#include <QObject>

#include "core/scope/app_scope.h"
#include "core/scope/provider.h"

namespace orv {

// The reset operation of the enclosing resettable scope. Reading it from a
// scope that no ResettableProviderScope made fails.
extern const Provider<std::function<void()>> resetScopeProvider;

// Holds the current AppScope and replaces it whole on reset(): the old
// scope with every holder in it is destroyed, a fresh empty one takes its
// place. Whatever lives outside the scope survives.
class ResettableProviderScope : public QObject {
    Q_OBJECT

public:
    // Applied to every scope this object makes (tests add overrides here).
    using Configure = std::function<void(AppScope&)>;

    explicit ResettableProviderScope(Configure configure = {}, QObject* parent = nullptr);
    ~ResettableProviderScope() override;

    AppScope& scope() const { return *m_scope; }
    int counter() const { return m_counter; }

    // Destroys the current scope and makes a new one. Must not be called
    // from inside an object of the scope itself (post it to the event loop,
    // as sign-out does after the current frame).
    void reset();

signals:
    // At a reset, while the old scope still lives: widgets built on it go
    // now, before anything they read is destroyed.
    void aboutToReplace(orv::AppScope* scope);
    // After a reset: the new scope is in place; widgets rebuild on it.
    void scopeReplaced(orv::AppScope* scope);

private:
    std::unique_ptr<AppScope> makeScope();

    Configure m_configure;
    std::unique_ptr<AppScope> m_scope;
    int m_counter = 0;
};

} // namespace orv
