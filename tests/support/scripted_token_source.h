#pragma once

#include <QString>

#include "core/auth/token_source.h"

namespace orv::test {

// Stands in for the sign-in server's side of tokens in gateway tests: a
// token that a refresh replaces (or not), with the refreshes counted.
class ScriptedTokenSource : public TokenSource {
public:
    QString token = QStringLiteral("tok-1");
    QString refreshedToken = QStringLiteral("tok-2");
    bool refreshSucceeds = true;
    int refreshes = 0;

    void getValidAccessToken(QObject* context, Callback<Result<QString>> done) override {
        deliver<Result<QString>>(context, std::move(done), Result<QString>::ok(token));
    }
    void tryRefresh(QObject* context, Callback<bool> done) override {
        ++refreshes;
        if (refreshSucceeds)
            token = refreshedToken;
        deliver<bool>(context, std::move(done), refreshSucceeds);
    }
    std::optional<QString> getAccessToken() override { return token; }
};

} // namespace orv::test
