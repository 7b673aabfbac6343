#pragma once

#include <memory>

#include <QTemporaryDir>
#include <QtTest>

#include "core/auth/auth_repository.h"
#include "core/system/secure_storage_desktop.h"
#include "core/time/app_clock.h"
#include "support/await_answer.h"
#include "support/test_certificate.h"
#include "support/test_signin_server.h"

namespace orv::test {

inline const QString alicePassword = QStringLiteral("Grüezi-42!");

// A sign-in server over TLS with two accounts, a session store file in a
// temporary folder and a manual clock that both sides read.
struct AuthFixture {
    static inline const QByteArray storeKey = QByteArray(32, '\x5a').toBase64();

    const TestCertificate& certificate;
    ManualClock clock{AppInstant::fromMSecsSinceEpoch(1'700'000'000'000)};
    TestSignInServer server;
    QTemporaryDir dir;

    explicit AuthFixture(const TestCertificate& cert) : certificate(cert), server(&cert) {
        if (!server.listen())
            qFatal("sign-in server did not start");
        server.setClock([this] { return nowSeconds(); });
        server.addAccount(
            {.username = "alice", .password = alicePassword, .confirmationCode = "482913", .userId = 7});
        server.addAccount({.username = "review",
                           .password = "r",
                           .confirmationCode = "111111",
                           .userId = 9,
                           .maySkipConfirmation = true});
    }

    qint64 nowSeconds() const { return clock.now().toMSecsSinceEpoch() / 1000; }
    QString storePath() const { return dir.filePath("session.secure.json.aes"); }
    // A store instance on the file, as a new scope would open it.
    std::unique_ptr<SecureStorageDesktop> openStore() const {
        return std::make_unique<SecureStorageDesktop>(storePath(), storeKey);
    }

    AuthRepositorySettings settings(AppEnvironment track = AppEnvironment::stable) const {
        AuthRepositorySettings s;
        s.endpoint.baseUrl = server.baseUrl();
        s.endpoint.sslConfiguration = certificate.clientConfiguration();
        s.track = track;
        s.appVersion = "1.4.2";
        s.appName = "Orvanta";
        s.clientTypeName = "windows";
        s.clock = &clock;
        return s;
    }

    std::unique_ptr<AuthRepository> repository(AuthRepositorySettings s) const {
        return std::make_unique<AuthRepository>(openStore(), std::move(s));
    }
    std::unique_ptr<AuthRepository> repository() const { return repository(settings()); }

    // Stores a pair the server issued for alice, its access token expiring
    // at now + expiresIn seconds.
    TestTokenPair seedTokens(qint64 expiresIn, AppEnvironment track = AppEnvironment::stable) {
        const TestTokenPair pair = server.issueTokens("alice", nowSeconds() + expiresIn);
        const AuthTokenKeys keys = AuthTokenKeys::forTrack(track);
        auto store = openStore();
        store->write(keys.refreshToken, pair.refreshToken);
        store->write(keys.accessToken, pair.accessToken);
        return pair;
    }
};

} // namespace orv::test
