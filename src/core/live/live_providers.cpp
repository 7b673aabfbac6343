/*
 * Builds the live client and the live stream for a dependency scope. The stream's factory connects
 * it to the gateway, routes pushed messages to the dispatcher, and ties the data and log channels
 * and the retry of failed loads to its connection, all before the scope receives the stream.
 */
#include "core/live/live_providers.h"

#include "core/auth/token_source_provider.h"
#include "core/grpc/grpc_providers.h"
#include "core/live/failed_load_retry.h"
#include "core/live/global_event_dispatcher.h"
#include "core/scope/app_scope.h"

namespace orv {

const Provider<GrpcLiveClient> grpcLiveClientProvider{
    QStringLiteral("grpcLiveClientProvider"), [](AppScope& scope) {
        return std::make_unique<GrpcLiveClient>(scope.read(tokenSourceProvider),
                                                scope.read(gatewayEndpointProvider));
    }};

const Provider<GatewayLiveStream> gatewayLiveStreamProvider{
    QStringLiteral("gatewayLiveStreamProvider"), [](AppScope& scope) {
        auto stream = std::make_unique<GatewayLiveStream>(scope.read(grpcLiveClientProvider));
        stream->attachTo(scope.read(grpcGatewayProvider));
        GlobalEventDispatcher& dispatcher = scope.read(globalEventDispatcherProvider);
        // The handler may outlive the dispatcher; the guard then turns null and the message is
        // dropped.
        QPointer<GlobalEventDispatcher> guard(&dispatcher);
        stream->setMessageHandler(
            [guard](communicator::ProtoAction action, const communicator::ProtoCommand& c) {
                if (guard)
                    guard->handleMessage(action, c);
            });
        // The other connections try again with the live call, and what
        // failed while the server was out of reach runs again once it is
        // back.
        stream->setCompanionChannels({scope.read(grpcDataClientProvider).channel(),
                                      scope.read(grpcClientLogClientProvider).channel()});
        FailedLoadRetry& retry = scope.read(failedLoadRetryProvider);
        retry.followConnection(*stream);
        // The stream is both sender and context, so this connection ends with it. retry is
        // captured by reference and must still exist whenever connectionReturned fires.
        QObject::connect(stream.get(), &GatewayLiveStream::connectionReturned, stream.get(),
                         [&retry] { retry.retry(momentNow()); });
        return stream;
    }};

} // namespace orv
