/*
 * Checks how the build's track, version and build number become the settings the program runs
 * with: parsing the track word, the table of hosts, ports and names for each track, the version
 * labels, and the one shared configuration record. Expected hosts and keys are taken from the
 * build constants, so the checks hold for whatever values a build carries. ScopedBuildInfo swaps
 * the build's values for the length of a block. The shared record belongs to the whole process and
 * starts uninitialised, so the slot that looks for that state has to stay ahead of the one that
 * calls init.
 */
#include <QtTest>

#include "core/config/app_config.h"
#include "core/config/app_environment.h"
#include "core/config/app_info.h"
#include "core/config/build_settings.h"
#include "core/scope/app_scope.h"
#include "support/test_main.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_app_config {} // namespace tst_app_config

namespace tst_app_config {

namespace {
// The build constants are plain UTF-8 character arrays; turned into QString they can be joined
// with a scheme and compared with the configuration's fields.
QString setting(const char* v) {
    return QString::fromUtf8(v);
}
} // namespace

// Qt Test runs the slots in the order of their declaration, and one process runs them one after
// another, so a new slot that calls AppConfig::init must not be placed before the first one.
class TestAppConfig : public QObject {
    Q_OBJECT

private slots:
    // Runs first: nothing has initialised the configuration yet.
    void instanceBeforeInitFails() {
        QVERIFY(!AppConfig::isInitialized());
        QVERIFY_THROWS_EXCEPTION(AppConfigError, AppConfig::instance());
    }

    void parseTrack_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<AppEnvironment>("track");
        QTest::newRow("Beta with blanks") << " Beta " << AppEnvironment::beta;
        QTest::newRow("production") << "production" << AppEnvironment::stable;
        QTest::newRow("empty") << "" << AppEnvironment::stable;
        QTest::newRow("DEV") << "DEV" << AppEnvironment::dev;
        QTest::newRow("local") << "local" << AppEnvironment::local;
        QTest::newRow("staging with a tab") << "\tstaging\n" << AppEnvironment::staging;
        QTest::newRow("stable") << "stable" << AppEnvironment::stable;
        // The whole word has to match. "de" begins "dev" but still falls back to stable, as do the
        // empty text and any other word that names no track.
        QTest::newRow("prefix of a track") << "de" << AppEnvironment::stable;
    }

    void parseTrack() {
        QFETCH(QString, text);
        QFETCH(AppEnvironment, track);
        QCOMPARE(AppEnv::parseTrack(text), track);
    }

    void trackIsReadFromTheBuildOnEveryCall() {
        // The expected value goes through the parser too, so the test does not depend on which
        // track the test program was built for.
        const AppEnvironment compiled = AppEnv::parseTrack(setting(build::track));
        QCOMPARE(AppEnv::track(), compiled);
        {
            ScopedBuildInfo beta({QStringLiteral(" Beta "), QStringLiteral("1.0.0"), QStringLiteral("1")});
            QCOMPARE(AppEnv::track(), AppEnvironment::beta);
            QCOMPARE(AppEnv::trackHeader(), QStringLiteral("beta"));
            QVERIFY(!AppEnv::isTestServer());
            {
                // Overrides nest. Version and build number are left empty here because only the
                // track is looked at.
                ScopedBuildInfo staging({QStringLiteral("staging"), {}, {}});
                QCOMPARE(AppEnv::trackHeader(), QStringLiteral("staging"));
                QVERIFY(AppEnv::isTestServer());
            }
            // The end of the inner block brings back the outer override, not the compiled track;
            // the compiled one returns only after the outer block.
            QCOMPARE(AppEnv::track(), AppEnvironment::beta);
        }
        QCOMPARE(AppEnv::track(), compiled);
    }

    void trackTable_data() {
        QTest::addColumn<AppEnvironment>("track");
        QTest::addColumn<QString>("auth");
        QTest::addColumn<QString>("rest");
        QTest::addColumn<QString>("grpcHost");
        QTest::addColumn<int>("grpcPort");
        QTest::addColumn<QString>("appName");
        QTest::addColumn<bool>("plainText");
        QTest::addColumn<bool>("testServer");

        const QString https = QStringLiteral("https://");
        const QString devAuth = https + setting(build::devSignInHost);
        const QString prodAuth = https + setting(build::prodSignInHost);
        // The one row with plain http and plain-text gRPC: both go to the loopback host, REST on
        // port 5002 and gRPC on 5003. Sign-in still uses https, on the same development host as
        // local and staging.
        QTest::newRow("dev") << AppEnvironment::dev << devAuth
                             << "http://" + setting(build::loopbackHost) + ":5002"
                             << setting(build::loopbackHost) << 5003 << "Orvanta DEV" << true << true;
        QTest::newRow("local") << AppEnvironment::local << devAuth << https + setting(build::devRestHost)
                               << setting(build::devGrpcHost) << 443 << "Orvanta LOCAL" << false << true;
        QTest::newRow("staging") << AppEnvironment::staging << devAuth << https + setting(build::devRestHost)
                                 << setting(build::devGrpcHost) << 443 << "Orvanta STAGING" << false << true;
        QTest::newRow("beta") << AppEnvironment::beta << prodAuth << https + setting(build::prodRestHost)
                              << setting(build::prodGrpcHost) << 443 << "Orvanta BETA" << false << false;
        QTest::newRow("stable") << AppEnvironment::stable << prodAuth << https + setting(build::prodRestHost)
                                << setting(build::prodGrpcHost) << 443 << "Orvanta" << false << false;
    }

    void trackTable() {
        QFETCH(AppEnvironment, track);
        QFETCH(QString, auth);
        QFETCH(QString, rest);
        QFETCH(QString, grpcHost);
        QFETCH(int, grpcPort);
        QFETCH(QString, appName);
        QFETCH(bool, plainText);
        QFETCH(bool, testServer);

        const AppConfig c = AppConfig::forTrack(track, QStringLiteral("2.0.0"));
        QCOMPARE(c.authApiUrl, auth);
        // Not covered by the comparison above: expected and actual address come from the same
        // build constant, so a host written with a trailing slash would be equal on both sides.
        QVERIFY(!c.authApiUrl.endsWith(QLatin1Char('/')));
        QCOMPARE(c.restApiUrl, rest);
        QCOMPARE(c.grpcHost, grpcHost);
        QCOMPARE(c.grpcPort, grpcPort);
        QCOMPARE(c.appName, appName);
        QCOMPARE(c.appVersion, QStringLiteral("2.0.0"));
        QCOMPARE(c.plainText, plainText);
        QCOMPARE(AppEnv::isTestServer(track), testServer);
        // The extra CA is trusted on the developer's machine only.
        QCOMPARE(c.extraCaFile, track == AppEnvironment::dev ? setting(build::devExtraCaFile) : QString());
        // The keys come from the build, whatever the track.
        QCOMPARE(c.sessionStoreKey, setting(build::sessionStoreKey));
        // The key is Base64 text of exactly 32 bytes. fromBase64 by default skips characters
        // outside its alphabet instead of failing, so the decoded length is what can reveal a
        // damaged key.
        QCOMPARE(QByteArray::fromBase64(c.sessionStoreKey.toLatin1()).size(), 32);
        QCOMPARE(c.tokenVerificationKey.size(), 64);
        QCOMPARE(c.clientTypeName, setting(build::clientTypeName));
    }

    void initBuildsTheRecordOfTheBuildsTrack() {
        // Has to exist before init, which takes track and version from the build at that moment.
        ScopedBuildInfo dev({QStringLiteral("dev"), QStringLiteral("3.1.0"), QStringLiteral("9")});
        AppConfig::init();
        QVERIFY(AppConfig::isInitialized());
        const AppConfig& config = AppConfig::instance();
        QCOMPARE(config.appName, QStringLiteral("Orvanta DEV"));
        QCOMPARE(config.appVersion, QStringLiteral("3.1.0")); // without the build number
        QCOMPARE(config.grpcPort, 5003);

        // A test pointing the program at its own servers; earlier references see it.
        AppConfig own = AppConfig::forTrack(AppEnvironment::dev, QStringLiteral("3.1.0"));
        own.authApiUrl = QStringLiteral("https://127.0.0.1:4443");
        // A second init is allowed and overwrites the record in place. The reference taken before
        // it must stay valid and show the new address; a freshly allocated record would leave it
        // pointing at the old one.
        AppConfig::init(own);
        QCOMPARE(config.authApiUrl, QStringLiteral("https://127.0.0.1:4443"));
    }

    // The three labels treat missing parts differently. The plain version string joins the parts
    // as they are, so two empty ones give "+"; the two labels with a track put "x.x.x" for an
    // empty version and "x" for an empty build number.
    void versionLabels_data() {
        QTest::addColumn<QString>("track");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("buildNumber");
        QTest::addColumn<QString>("versionString");
        QTest::addColumn<QString>("trackAndVersion");
        QTest::addColumn<QString>("full");
        QTest::newRow("stable") << "stable"
                                << "1.4.2"
                                << "57"
                                << "1.4.2+57"
                                << "STABLE 1.4.2+57"
                                << "1.4.2+57 \u2022 stable \u2022 RID 102";
        QTest::newRow("beta") << "beta"
                              << "2.0.0"
                              << "3"
                              << "2.0.0+3"
                              << "BETA 2.0.0+3"
                              << "2.0.0+3 \u2022 beta \u2022 RID 102";
        QTest::newRow("empty version and build") << ""
                                                 << ""
                                                 << ""
                                                 << "+"
                                                 << "STABLE x.x.x+x"
                                                 << "x.x.x+x \u2022 stable \u2022 RID 102";
        // Labels show the parsed track, not the build's word: "production" is printed as stable.
        // With only the build number missing, the plain string ends in "+" while the others end in
        // "+x".
        QTest::newRow("unknown word") << "production"
                                      << "1.0.0"
                                      << ""
                                      << "1.0.0+"
                                      << "STABLE 1.0.0+x"
                                      << "1.0.0+x \u2022 stable \u2022 RID 102";
        QTest::newRow("blanks around the track") << " Dev "
                                                 << ""
                                                 << "12"
                                                 << "+12"
                                                 << "DEV x.x.x+12"
                                                 << "x.x.x+12 \u2022 dev \u2022 RID 102";
    }

    void versionLabels() {
        QFETCH(QString, track);
        QFETCH(QString, version);
        QFETCH(QString, buildNumber);
        QFETCH(QString, versionString);
        QFETCH(QString, trackAndVersion);
        QFETCH(QString, full);
        // The labels are worked out from the build's values when they are asked for, so the
        // override has to live through all three calls.
        ScopedBuildInfo build({track, version, buildNumber});
        QCOMPARE(AppInfo::getAppVersionString(), versionString);
        QCOMPARE(AppInfo::getTrackAndVersionAndBuild(), trackAndVersion);
        QCOMPARE(AppInfo::getFullVersionLabel(), full);
    }

    void versionLabelProviderIsMadeOncePerScope() {
        auto scope = std::make_unique<AppScope>();
        {
            ScopedBuildInfo build({QStringLiteral("staging"), QStringLiteral("1.2.3"), QStringLiteral("4")});
            // The first read makes the label and the scope keeps it. The read after the block
            // gives the same text although the override has gone by then.
            QCOMPARE(scope->read(appVersionLabelProvider), QStringLiteral("STAGING 1.2.3+4"));
        }
        // Kept alive for the scope's life.
        QCOMPARE(scope->read(appVersionLabelProvider), QStringLiteral("STAGING 1.2.3+4"));
        // A new scope makes its own label. The new one is constructed before the assignment
        // destroys the old one, so for a moment both exist.
        scope = std::make_unique<AppScope>();
        ScopedBuildInfo build({QStringLiteral("beta"), QStringLiteral("1.2.4"), QStringLiteral("5")});
        QCOMPARE(scope->read(appVersionLabelProvider), QStringLiteral("BETA 1.2.4+5"));
    }
};

ORV_TEST_APPLESS_MAIN(TestAppConfig)

} // namespace tst_app_config

#include "tst_app_config.moc"
