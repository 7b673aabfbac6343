// The devserver: everything a dev-track client of this build talks to, on
// loopback, with sample data. It takes its settings from the build it is
// part of: the token key, the sign-in port and the CA file the client reads.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QUrl>

#include "core/config/build_settings.h"
#include "devserver/dev_server.h"
#include "devserver/sample/sample.h"
#include "devserver/sample_data.h"

using namespace orv;
using namespace orv::devserver;

namespace {

// The ports the dev track's configuration names for REST and the gateway.
constexpr quint16 kRestPort = 5002;
constexpr quint16 kGatewayPort = 5003;

// The type a signal handler may portably write; volatile makes the event loop read it anew at each
// look.
volatile std::sig_atomic_t g_stopRequested = 0;

extern "C" void requestStop(int) {
    g_stopRequested = 1;
}

// What the last of SIGUSR1 (away) and SIGUSR2 (back) asked of the sign-in
// server, until the event loop has done it.
enum SignInRequest : int { kSignInUnchanged, kSignInAway, kSignInBack };
// One slot, not a queue: SIGUSR1 and then SIGUSR2 between two looks of the event loop leave only
// kSignInBack, which does nothing if the server never went away.
volatile std::sig_atomic_t g_signInRequest = kSignInUnchanged;

#if defined(SIGUSR1) && defined(SIGUSR2)
extern "C" void requestSignInChange(int signal) {
    g_signInRequest = signal == SIGUSR1 ? kSignInAway : kSignInBack;
}
#endif

void printLine(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    // Output to a pipe or a file is buffered in blocks, so without the flush a reader waiting for
    // the ready line or a request would see it late.
    std::fflush(stdout);
}

// What a wrong start ends with: bad options, a busy port.
constexpr int kExitUsage = 2;

// Does what the signals asked of the sign-in server and says so.
void changeSignIn(DevServer& server) {
    const int request = g_signInRequest;
    // Cleared before the work, not after, so that a signal arriving while the server closes or
    // listens is kept for the next look.
    g_signInRequest = kSignInUnchanged;
    // A request for the state the server is already in prints nothing.
    if (request == kSignInAway && !server.isSignInAway()) {
        server.takeSignInAway();
        printLine(
            QStringLiteral("sign-in server away: its port refuses connections (SIGUSR2 brings it back)"));
    } else if (request == kSignInBack && server.isSignInAway()) {
        // After a failure the server still counts as away, so another SIGUSR2 tries again.
        if (Status back = server.bringSignInBack(); back)
            printLine(QStringLiteral("sign-in server back at %1").arg(server.signInUrl()));
        else
            printLine(QStringLiteral("sign-in server not back: %1").arg(back.errorMessage()));
    }
}

// Serves until SIGINT or SIGTERM; the servers are gone when it returns.
// demoPushSeconds above 0: a room or an address changes at that interval;
// tokenSeconds above 0: the access tokens' lifetime.
int serve(bool large, bool pausedTimer, bool pausedAfterMidnight, int demoPushSeconds, int tokenSeconds) {
    QElapsedTimer startup;
    startup.start();
    // The setting holds a host with an optional port. The scheme in front lets QUrl split them: a
    // host followed by :8443 gives port 8443, a host alone gives 443.
    const QUrl signInHost(QStringLiteral("https://") + QString::fromUtf8(build::devSignInHost));
    DevServerOptions options;
    options.signInPort = quint16(signInHost.port(443));
    options.restPort = kRestPort;
    options.gatewayPort = kGatewayPort;
    options.tokenKey = QByteArray(build::tokenVerificationKey);
    options.caFile = QString::fromUtf8(build::devExtraCaFile);
    options.large = large;
    options.pausedTimer = pausedTimer;
    options.pausedAfterMidnight = pausedAfterMidnight;
    // With 0 the option stays unset and the sign-in server keeps its own default.
    if (tokenSeconds > 0)
        options.accessTokenLifetime = std::chrono::seconds(tokenSeconds);

    // The options are copied, as caFile is read again for the lines below.
    DevServer server(options);
    // Requests are logged from the event loop, which starts at the end of this function, so their
    // lines come after the whole introduction.
    server.setRequestLog(printLine);
    if (Status started = server.start(); !started) {
        std::fprintf(stderr, "orvanta-devserver: %s\n", qPrintable(started.errorMessage()));
        return kExitUsage;
    }

    printLine(QStringLiteral("orvanta-devserver on loopback:"));
    printLine(QStringLiteral("  sign-in  %1").arg(server.signInUrl()));
    printLine(QStringLiteral("  REST     %1").arg(server.restUrl()));
    printLine(QStringLiteral("  gateway  localhost:%1 (plain gRPC)").arg(server.gatewayPort()));
    // start() fails when it cannot write the certificate, so at this point a named file has been
    // written.
    if (options.caFile.isEmpty())
        printLine(QStringLiteral("  certificate not written: this build has no ORV_DEV_EXTRA_CA, "
                                 "so its client will not trust the sign-in server"));
    else
        printLine(QStringLiteral("  certificate written to %1").arg(options.caFile));
    printLine(QStringLiteral("  user \"%1\", password \"%2\", confirmation code \"%3\"")
                  .arg(QLatin1String(SampleData::userName), QLatin1String(SampleData::password),
                       QLatin1String(SampleData::confirmationCode)));
    for (const SampleTenant& tenant : SampleData::tenants())
        printLine(QStringLiteral("  tenant %1 \"%2\"").arg(tenant.id).arg(tenant.name));
    // The servers already listen, so the counts are taken under the store's lock.
    const auto counts =
        server.store().withRecords([](const Records& records) { return records.countsByKind(); });
    printLine(QStringLiteral("  sample data (%1):").arg(large ? "large" : "small"));
    for (const auto& [kind, count] : counts)
        printLine(QStringLiteral("    %1 %2").arg(count, 8).arg(QString::fromStdString(kind)));
    // Declared outside the if so that it lives until the event loop ends, and after the server so
    // that it is destroyed before the store it changes.
    QTimer demoPushes;
    if (demoPushSeconds > 0) {
        int step = 0;
        // The lambda counts in its own copy of step, which outlives this block: the calls get 0,
        // 1, 2 and so on.
        QObject::connect(&demoPushes, &QTimer::timeout, &demoPushes,
                         [&server, step]() mutable { changeEventPlaceForDemo(server.store(), step++); });
        demoPushes.start(demoPushSeconds * 1000);
        printLine(
            QStringLiteral("  a room or an address of tenant 1 changes every %1 s").arg(demoPushSeconds));
    }
    if (tokenSeconds > 0)
        printLine(QStringLiteral("  access tokens live %1 s").arg(tokenSeconds));
    printLine(QStringLiteral("  ready in %1 ms").arg(startup.elapsed()));
#if defined(SIGUSR1) && defined(SIGUSR2)
    printLine(QStringLiteral("kill -USR1 %1 takes the sign-in server away, kill -USR2 %1 brings it back.")
                  .arg(QCoreApplication::applicationPid()));
    // Without a handler, either signal would end the process, which is its default action.
    std::signal(SIGUSR1, requestSignInChange);
    std::signal(SIGUSR2, requestSignInChange);
#endif
    printLine(QStringLiteral("Ctrl+C stops."));

    // A signal handler may only set a flag; the event loop looks at it.
    std::signal(SIGINT, requestStop);
    // SIGTERM takes the same way out as Ctrl+C, so the event loop ends normally and the servers
    // are destroyed.
    std::signal(SIGTERM, requestStop);
    QTimer stopWatch;
    // Runs on the event loop's thread, where the DevServer lives, so the sign-in server can be
    // closed and opened here, which a handler must not do. quit() only asks the loop to end; the
    // rest of this call still runs.
    QObject::connect(&stopWatch, &QTimer::timeout, QCoreApplication::instance(), [&server] {
        if (g_stopRequested)
            QCoreApplication::quit();
        changeSignIn(server);
    });
    // A signal is acted on after about 100 ms at most while the loop is idle.
    stopWatch.start(100);
    // Gives 0 after quit(). The locals then go in reverse order: the timers first, the server
    // last.
    return QCoreApplication::exec();
}

// An option's number of seconds: 0 when it is not given, none (and one
// line to stderr) when it is given but is not a whole number from 1.
std::optional<int> secondsOf(const QCommandLineParser& parser, const QCommandLineOption& option) {
    // 0 can stand for "not given" because a given 0 is refused below.
    if (!parser.isSet(option))
        return 0;
    bool ok = false;
    // Text such as "abc", "1.5" or a number too large for an int fails in toInt; "0" and "-5"
    // convert but are below 1. All of them end in the message below.
    const int seconds = parser.value(option).toInt(&ok);
    if (ok && seconds >= 1)
        return seconds;
    std::fprintf(stderr, "orvanta-devserver: --%s wants a number of seconds from 1 (see --help)\n",
                 qPrintable(option.names().constFirst()));
    return std::nullopt;
}

} // namespace

int main(int argc, char* argv[]) {
    // Must exist before the arguments are read and before serve() makes timers and servers, which
    // need it for their events.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvanta-devserver"));

    QCommandLineParser parser;
    QString description =
        QStringLiteral("The servers a dev-track client talks to, on loopback, with sample data.");
#if defined(SIGUSR1) && defined(SIGUSR2)
    // Only where these signals exist, so that the help does not offer what serve() leaves out.
    description +=
        QStringLiteral("\nWhile it runs, SIGUSR1 takes the sign-in server away (its port refuses\n"
                       "connections; REST and the gateway keep serving) and SIGUSR2 brings it back.");
#endif
    parser.setApplicationDescription(description);
    parser.addHelpOption();
    const QCommandLineOption large(
        QStringLiteral("large"),
        QStringLiteral("Seed the sample data of a large parish instead of a small one."));
    parser.addOption(large);
    const QCommandLineOption pausedTimer(
        QStringLiteral("paused-timer"),
        QStringLiteral("The first tenant's working-time timer was paused yesterday instead of running "
                       "since this morning."));
    parser.addOption(pausedTimer);
    const QCommandLineOption pausedAfterMidnight(
        QStringLiteral("paused-after-midnight"),
        QStringLiteral("The first tenant's working-time timer started yesterday at 08:00 and was paused "
                       "today at 00:08, after its day."));
    parser.addOption(pausedAfterMidnight);
    const QCommandLineOption demoPushes(
        QStringLiteral("demo-pushes"),
        QStringLiteral("Change a room or an address of the events tenant every <seconds> and push the change "
                       "to the connected clients."),
        QStringLiteral("seconds"));
    parser.addOption(demoPushes);
    const QCommandLineOption tokenSeconds(
        QStringLiteral("token-seconds"),
        QStringLiteral(
            "Access tokens live <seconds> instead of an hour, so that the client refreshes them soon."),
        QStringLiteral("seconds"));
    parser.addOption(tokenSeconds);
    // parse() reports errors and leaves the rest to this code, while process() would end the
    // program itself with its own exit code. That is why the help option is handled by hand below.
    // An unknown option next to --help ends here, as an error.
    if (!parser.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "orvanta-devserver: %s (see --help)\n", qPrintable(parser.errorText()));
        return kExitUsage;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        std::printf("%s", qPrintable(parser.helpText()));
        return 0;
    }
    // A word without dashes, such as "large" for "--large", would otherwise be ignored and the
    // small data served without a hint.
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "orvanta-devserver: unexpected argument '%s' (see --help)\n",
                     qPrintable(parser.positionalArguments().first()));
        return kExitUsage;
    }
    // Both numbers are checked before serve(), so a wrong one opens no port. Only the first wrong
    // one is reported, by secondsOf itself.
    const std::optional<int> demoPushSeconds = secondsOf(parser, demoPushes);
    if (!demoPushSeconds)
        return kExitUsage;
    const std::optional<int> tokenLifetime = secondsOf(parser, tokenSeconds);
    if (!tokenLifetime)
        return kExitUsage;
    const int code = serve(parser.isSet(large), parser.isSet(pausedTimer), parser.isSet(pausedAfterMidnight),
                           *demoPushSeconds, *tokenLifetime);
    // Printed once serve() has returned and its servers are gone. After a failed start the code is
    // kExitUsage and the reason is already on stderr.
    if (code == 0)
        printLine(QStringLiteral("orvanta-devserver stopped."));
    return code;
}
