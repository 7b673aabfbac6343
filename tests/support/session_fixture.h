#pragma once

#include <chrono>
#include <memory>

#include <QJsonObject>
#include <QMap>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "core/auth/auth_notifier.h"
#include "core/config/app_config.h"
#include "core/grpc/grpc_providers.h"
#include "core/live/gateway_live_stream.h"
#include "core/live/live_providers.h"
#include "core/permissions/enabled_modules.h"
#include "core/permissions/permission_mask.h"
#include "core/scope/resettable_provider_scope.h"
#include "core/session/session_manager.h"
#include "core/system/preferences_store.h"
#include "support/auth_fixture.h"
#include "support/gzip.h"
#include "support/test_gateway.h"
#include "support/test_jwt.h"

namespace orv::test {

// A mask claim of the access token: base64 of gzip of the mask bytes,
// least significant first.
inline QString maskClaim(const QList<int>& bits) {
    QByteArray bytes;
    for (int bit : bits) {
        if (bytes.size() <= bit / 8)
            bytes.resize(bit / 8 + 1, '\0');
        bytes[bit / 8] = char(quint8(bytes[bit / 8]) | (1u << (bit % 8)));
    }
    return QString::fromLatin1(gzip(bytes).toBase64());
}

// Claims with the prefix granting each tenant the bits given for it.
inline QJsonObject maskClaims(const QMap<int, QList<int>>& bitsByTenant,
                              const QString& prefix = QStringLiteral("ApplicationActionPermission_")) {
    QJsonObject claims;
    for (auto it = bitsByTenant.cbegin(); it != bitsByTenant.cend(); ++it)
        claims.insert(prefix + QString::number(it.key()), maskClaim(it.value()));
    return claims;
}

// The action catalogue of the six module keys: module m reads with bit 2m
// and writes with bit 2m + 1 (dashboard 0/1, personendaten 2/3,
// raumverwaltung 4/5, dokumentverwaltung 6/7, ovtime 8/9,
// schluesselverwaltung 10/11), as the sign-in server sends it.
inline QJsonArray moduleCatalogue() {
    auto mask = [](int bit) {
        return QString::fromLatin1(PermissionMask::fromBits({bit}).bytes().toBase64());
    };
    QJsonArray catalogue;
    for (int m = 0; m < ModuleKeys::all.size(); ++m)
        catalogue.append(QJsonObject{{"profileactionSys", ModuleKeys::all.at(m)},
                                     {"profileactionPermissionMaskRead", mask(2 * m)},
                                     {"profileactionPermissionMaskWrite", mask(2 * m + 1)}});
    return catalogue;
}

// The read bits of the module keys in the catalogue above.
inline QList<int> moduleReadBits(const QStringList& keys) {
    QList<int> bits;
    for (const QString& key : keys)
        bits.append(2 * int(ModuleKeys::all.indexOf(key)));
    return bits;
}

// A whole signed-in life as the program builds it, in a resettable scope:
// the real sign-in repository against the test sign-in server (TLS), the
// gateway providers against a test gateway, the preferences in a file of
// a temporary folder, and session pauses of a few milliseconds. The
// server's signing key is the build's verification key, and the process
// clock is the sign-in fixture's.
struct SessionLife {
    static const TestCertificate& certificate() {
        static const TestCertificate cert = TestCertificate::generate();
        return cert;
    }

    AuthFixture auth{certificate()};
    ScopedAppClock appClock{auth.clock};
    TestGateway gateway;
    QTemporaryDir prefsDir;
    // Applied after the overrides below to every scope (the test's own).
    ResettableProviderScope::Configure moreConfiguration;
    SessionTimings timings{.signInPollInterval = std::chrono::milliseconds(5),
                           .maxAttempts = 5,
                           .retryDelay = std::chrono::milliseconds(5)};
    ResettableProviderScope root{[this](AppScope& scope) {
        scope.overrideWith(authRepositoryProvider, [this](AppScope&) { return auth.repository(); });
        scope.overrideWith(gatewayEndpointProvider, [this](AppScope&) {
            return std::make_unique<GatewayEndpoint>(
                GatewayEndpoint{"127.0.0.1", gateway.port(), true, true, "dev"});
        });
        scope.overrideWith(preferencesStoreProvider, [this](AppScope&) { return openPreferences(); });
        scope.overrideWith(sessionTimingsProvider,
                           [this](AppScope&) { return std::make_unique<SessionTimings>(timings); });
        if (moreConfiguration)
            moreConfiguration(scope);
    }};

    explicit SessionLife(ResettableProviderScope::Configure more = {}) : moreConfiguration(std::move(more)) {
        AppConfig config = AppConfig::isInitialized() ? AppConfig::instance() : AppConfig();
        config.tokenVerificationKey = QString::fromLatin1(auth.server.signingKey());
        AppConfig::init(config);
    }

    AppScope& scope() { return root.scope(); }
    AuthNotifier& authNotifier() { return scope().read(authNotifierProvider); }
    SessionManager& session() { return scope().read(sessionManagerProvider); }

    QString preferencesPath() const { return prefsDir.filePath(QStringLiteral("preferences.ini")); }
    std::unique_ptr<QSettings> openPreferences() const {
        return std::make_unique<QSettings>(preferencesPath(), QSettings::IniFormat);
    }
    // Writes a remembered tenant as an earlier run would have left it.
    void rememberTenant(const QVariant& value) const {
        auto settings = openPreferences();
        settings->setValue(QLatin1String(SessionManager::activeTenantKey), value);
        settings->sync();
    }

    void addUser(const QString& username, qint64 userId, const QJsonObject& claims) {
        auth.server.addAccount({.username = username,
                                .password = username + QStringLiteral("-pw"),
                                .confirmationCode = QStringLiteral("123456"),
                                .userId = userId,
                                .extraClaims = claims});
    }

    // Stores the token pair the server issues for the user, as a sign-in
    // on an earlier run would have left it.
    TestTokenPair seedTokensFor(const QString& username) {
        const TestTokenPair pair = auth.server.issueTokens(username, auth.nowSeconds() + 3600);
        storeTokens(pair.accessToken, pair.refreshToken);
        return pair;
    }

    // Stores an access token with exactly these claims (and "exp"), signed
    // with key (the server's when empty).
    QString seedAccessToken(const QJsonObject& claims, QByteArray key = {}) {
        if (key.isEmpty())
            key = auth.server.signingKey();
        const QString token = QString::fromLatin1(mintAccessToken(auth.nowSeconds() + 3600, key, claims));
        storeTokens(token, QStringLiteral("refresh-unknown-to-the-server"));
        return token;
    }

    void storeTokens(const QString& accessToken, const QString& refreshToken) {
        const AuthTokenKeys keys = AuthTokenKeys::forTrack(AppEnvironment::stable);
        auto store = auth.openStore();
        store->write(keys.refreshToken, refreshToken);
        store->write(keys.accessToken, accessToken);
    }

    // Signs the user in through the sign-in state: password, then code.
    // Ends signed in, in whichever scope is current by then.
    void signIn(const QString& username, qint64 userId) {
        AuthNotifier& notifier = authNotifier();
        QTRY_VERIFY(!std::holds_alternative<AuthLoading>(notifier.state()));
        notifier.login(username, username + QStringLiteral("-pw"));
        QTRY_VERIFY(std::holds_alternative<AuthAwaitingConfirmation>(notifier.state()));
        notifier.confirmLogin(QStringLiteral("123456"), userId);
        // Read anew each time: a session of another user replaces the scope,
        // and the notifier with it.
        QTRY_VERIFY(std::holds_alternative<AuthAuthenticated>(authNotifier().state()));
    }

    // Opens the scope's live stream on the gateway, which answers its
    // heartbeats; false when it did not open in time.
    bool openLiveStream(QObject* context) {
        gateway.setAnswerHeartbeats(true);
        std::optional<Status> started;
        scope().read(gatewayLiveStreamProvider).startLiveStream(true, context, [&](Status s) {
            started = s;
        });
        return QTest::qWaitFor([&] { return started.has_value(); }, 10000) && started->isOk() &&
               gateway.waitForLiveCalls(1);
    }

    // Waits until the session of the current scope is no longer loading.
    bool settled(int timeoutMs = 15000) {
        return QTest::qWaitFor([this] { return !session().state().isLoading(); }, timeoutMs);
    }
};

} // namespace orv::test
