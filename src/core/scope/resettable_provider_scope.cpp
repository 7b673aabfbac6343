#include "core/scope/resettable_provider_scope.h"

#include <QPointer>
#include <QTimer>

namespace orv {

const Provider<std::function<void()>> resetScopeProvider{
    QStringLiteral("resetScopeProvider"), [](AppScope&) -> std::unique_ptr<std::function<void()>> {
        throw ScopeError("resetScopeProvider not overridden");
    }};

ResettableProviderScope::ResettableProviderScope(Configure configure, QObject* parent)
    : QObject(parent), m_configure(std::move(configure)) {
    m_scope = makeScope();
}

ResettableProviderScope::~ResettableProviderScope() = default;

std::unique_ptr<AppScope> ResettableProviderScope::makeScope() {
    auto scope = std::make_unique<AppScope>();
    QPointer<ResettableProviderScope> self(this);
    scope->overrideWith(resetScopeProvider, [self](AppScope&) {
        // Callers are objects of the scope that the reset destroys, so the
        // reset itself runs from the event loop, never on their stack.
        return std::make_unique<std::function<void()>>([self] {
            if (self)
                QTimer::singleShot(0, self.data(), [self] {
                    if (self)
                        self->reset();
                });
        });
    });
    if (m_configure)
        m_configure(*scope);
    return scope;
}

void ResettableProviderScope::reset() {
    ++m_counter;
    emit aboutToReplace(m_scope.get());
    // Old first, then new: nothing of the previous life is alive when the
    // next one starts.
    m_scope.reset();
    m_scope = makeScope();
    emit scopeReplaced(m_scope.get());
}

} // namespace orv
