#pragma once

#include <QString>

#include "core/auth/token_source.h"

namespace orv::test {

// Stands in for the sign-in side of tokens where a test needs a gateway
// but not sign-in: always the same token, and a refresh never succeeds.
class FixedTokenSource : public TokenSource {
public:
    explicit FixedTokenSource(QString token = QStringLiteral("tok")) : m_token(std::move(token)) {}

    void getValidAccessToken(QObject* context, Callback<Result<QString>> done) override {
        deliver<Result<QString>>(context, std::move(done), Result<QString>::ok(m_token));
    }
    void tryRefresh(QObject* context, Callback<bool> done) override {
        deliver<bool>(context, std::move(done), false);
    }
    std::optional<QString> getAccessToken() override { return m_token; }

private:
    QString m_token;
};

} // namespace orv::test
