/*
 * Adapts a scope's AuthRepository to the TokenSource interface. The provider's factory reads the
 * repository from the same scope and wraps a reference to it; each call then goes straight through
 * with its context and callback, so the adapter keeps no token state of its own.
 */
#include "core/auth/token_source_provider.h"

#include "core/auth/auth_repository.h"
#include "core/scope/app_scope.h"

namespace orv {

namespace {

// Hands calls on to the repository, which the scope owns. Made after it and
// therefore destroyed before it.
class RepositoryTokenSource final : public TokenSource {
public:
    explicit RepositoryTokenSource(AuthRepository& repository) : m_repository(repository) {}

    void getValidAccessToken(QObject* context, Callback<Result<QString>> done) override {
        m_repository.getValidAccessToken(context, std::move(done));
    }
    void tryRefresh(QObject* context, Callback<bool> done) override {
        m_repository.tryRefresh(context, std::move(done));
    }
    // Must be forwarded too: the base version ignores the token and only calls tryRefresh(), so
    // the repository would not learn which token was refused.
    void renewRefused(const QString& accessToken, QObject* context, Callback<bool> done) override {
        m_repository.renewRefused(accessToken, context, std::move(done));
    }
    std::optional<QString> getAccessToken() override { return m_repository.getAccessToken(); }
    // The base version falls back to getAccessToken(), which makes no distinction for a refused
    // token.
    std::optional<QString> getUnrefusedAccessToken() override {
        return m_repository.getUnrefusedAccessToken();
    }

private:
    AuthRepository& m_repository;
};

} // namespace

const Provider<TokenSource> tokenSourceProvider{
    QStringLiteral("tokenSourceProvider"), [](AppScope& scope) -> std::unique_ptr<TokenSource> {
        return std::make_unique<RepositoryTokenSource>(scope.read(authRepositoryProvider));
    }};

} // namespace orv
