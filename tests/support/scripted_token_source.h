#pragma once

#include <utility>
#include <vector>

#include <QPointer>
#include <QString>

#include "core/auth/token_source.h"

namespace orv::test {

// Stands in for the sign-in server's side of tokens in gateway tests: a
// token that a refresh replaces (or not), with the refreshes and the reads
// of the stored token counted. A held refresh answers only when the test
// releases it.
class ScriptedTokenSource : public TokenSource {
public:
    QString token = QStringLiteral("tok-1");
    QString refreshedToken = QStringLiteral("tok-2");
    bool refreshSucceeds = true;
    // False: no valid token can be had.
    bool tokenAvailable = true;
    bool holdRefreshes = false;
    int refreshes = 0;
    int reads = 0;

    void getValidAccessToken(QObject* context, Callback<Result<QString>> done) override {
        deliver<Result<QString>>(
            context, std::move(done),
            tokenAvailable ? Result<QString>::ok(token)
                           : Result<QString>::fail(QStringLiteral("No valid access token available")));
    }
    void tryRefresh(QObject* context, Callback<bool> done) override {
        ++refreshes;
        if (holdRefreshes) {
            m_held.emplace_back(context, std::move(done));
            return;
        }
        answer(context, std::move(done));
    }
    std::optional<QString> getAccessToken() override {
        ++reads;
        return token;
    }

    int heldRefreshes() const { return int(m_held.size()); }
    void releaseRefreshes() {
        for (auto& [context, done] : std::exchange(m_held, {}))
            answer(context, std::move(done));
    }

private:
    void answer(QObject* context, Callback<bool> done) {
        if (refreshSucceeds)
            token = refreshedToken;
        deliver<bool>(context, std::move(done), refreshSucceeds);
    }

    std::vector<std::pair<QPointer<QObject>, Callback<bool>>> m_held;
};

} // namespace orv::test
