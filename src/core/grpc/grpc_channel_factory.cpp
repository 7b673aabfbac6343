/*
 * Turns an endpoint description into a gRPC channel, or into a failure when the endpoint may not
 * be used. fromConfig() fills the description from the app's configuration; create() checks the
 * address, picks credentials, sets the channel arguments and attaches the interceptor that is
 * built from the track. Nothing is kept between calls. gRPC connects lazily, so a successful
 * result does not mean that the gateway was reached.
 */
#include "core/grpc/grpc_channel_factory.h"

#include <algorithm>

#include <QHostAddress>
#include <QString>

#include <grpcpp/create_channel.h>
#include <grpcpp/security/credentials.h>
#include <grpcpp/support/channel_arguments.h>

#include "core/config/app_config.h"
#include "core/config/app_environment.h"
#include "core/grpc/build_header_interceptor.h"

namespace orv {

// The values are matched to the fields by position, so a field added or moved in the struct must
// be followed here. The two durations at its end keep their defaults.
GatewayEndpoint GatewayEndpoint::fromConfig() {
    const AppConfig& config = AppConfig::instance();
    return GatewayEndpoint{config.grpcHost.toStdString(), config.grpcPort, config.plainText,
                           AppEnv::track() == AppEnvironment::dev, AppEnv::trackHeader().toStdString()};
}

bool GrpcChannelFactory::isLoopbackHost(const std::string& host) {
    const QString h = QString::fromStdString(host).toLower();
    if (h == QLatin1String("localhost"))
        return true;
    QHostAddress address;
    // QHostAddress does not parse the bracketed IPv6 form used in targets: "[::1]" becomes "::1"
    // here.
    QString bare = h;
    if (bare.startsWith('[') && bare.endsWith(']'))
        bare = bare.mid(1, bare.size() - 2);
    // Only address literals parse; no name is looked up, so any name but "localhost" counts as not
    // loopback.
    return address.setAddress(bare) && address.isLoopback();
}

Result<std::shared_ptr<grpc::Channel>> GrpcChannelFactory::create(const GatewayEndpoint& endpoint) {
    using R = Result<std::shared_ptr<grpc::Channel>>;
    if (endpoint.host.empty() || endpoint.port <= 0 || endpoint.port > 65535)
        return R::fail(QStringLiteral("Gateway-Adresse ungültig"));

    std::shared_ptr<grpc::ChannelCredentials> credentials;
    if (endpoint.plainText) {
        if (!endpoint.devTrack || !isLoopbackHost(endpoint.host))
            return R::fail(QStringLiteral("Unverschlüsselte Verbindung nur zum lokalen Rechner erlaubt"));
        credentials = grpc::InsecureChannelCredentials();
    } else {
        credentials = grpc::SslCredentials(grpc::SslCredentialsOptions()); // system trust store
    }

    grpc::ChannelArguments args;
    args.SetInt(GRPC_ARG_CLIENT_IDLE_TIMEOUT_MS, 5 * 60 * 1000);
    // Each client object gets its own connection even to the same target.
    args.SetInt(GRPC_ARG_USE_LOCAL_SUBCHANNEL_POOL, 1);
    // Server-made documents (receipts, lists) run to several MB; grpc++
    // refuses answers above 4 MB unless told otherwise.
    args.SetMaxReceiveMessageSize(kMaxReceiveMessageBytes);
    // The upper limit must not lie below the first pause: 5000 ms gives limits of 5000 and 120000,
    // while 300000 ms raises both to 300000.
    if (endpoint.firstReconnectPause.count() > 0) {
        const int pause = int(endpoint.firstReconnectPause.count());
        args.SetInt(GRPC_ARG_INITIAL_RECONNECT_BACKOFF_MS, pause);
        args.SetInt(GRPC_ARG_MAX_RECONNECT_BACKOFF_MS, std::max(pause, 120'000));
    }

    std::vector<std::unique_ptr<grpc::experimental::ClientInterceptorFactoryInterface>> interceptors;
    interceptors.push_back(std::make_unique<BuildHeaderInterceptorFactory>(endpoint.track));

    const std::string target = endpoint.host + ":" + std::to_string(endpoint.port);
    return R::ok(grpc::experimental::CreateCustomChannelWithInterceptors(target, credentials, args,
                                                                         std::move(interceptors)));
}

} // namespace orv
