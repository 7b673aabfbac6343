#pragma once

#include <functional>

#include <QList>

#include "core/grpc/grpc_gateway_service.h"
#include "core/live/gateway_live_stream.h"
#include "support/auth_fixture.h"

namespace orv::test {

// The gateway side of one client, as the program's scope wires it: data
// calls and the live stream over plain gRPC to a loopback port, with the
// given tokens. The address rather than "localhost": the name would go
// through gRPC's resolver, whose library leaks a few bytes that
// LeakSanitizer reports.
struct GatewayClient {
    GatewayClient(TokenSource& tokens, int port)
        : endpoint{"127.0.0.1", port, true, true, "dev"}, data(tokens, endpoint), live(tokens, endpoint),
          gateway(data), liveStream(live) {
        liveStream.attachTo(gateway);
        if (!gateway.initialize())
            qFatal("gateway service did not initialise");
    }

    template <class T>
    GatewayOutcome<QList<T>> collect(communicator::ProtoQuery query, int tenantId,
                                     std::function<Result<T>(const communicator::ProtoQuery&)> map) {
        return awaitCall<GatewayOutcome<QList<T>>>([&](QObject* c, Callback<GatewayOutcome<QList<T>>> d) {
                   gateway.collectQueryStream<T>(query, tenantId, map, c, d);
               })
            .value.value_or(GatewayOutcome<QList<T>>::failure("no answer"));
    }

    template <class T>
    GatewayOutcome<QList<T>> collect(communicator::ProtoAction action,
                                     std::function<Result<T>(const communicator::ProtoQuery&)> map) {
        communicator::ProtoQuery query;
        query.set_action(action);
        return collect<T>(query, 1, map);
    }

    GatewayOutcome<communicator::ProtoQuery> query(communicator::ProtoQuery query, int tenantId) {
        using Answer = GatewayOutcome<communicator::ProtoQuery>;
        return awaitCall<Answer>(
                   [&](QObject* c, Callback<Answer> d) { gateway.query(query, tenantId, c, d); })
            .value.value_or(Answer::failure("no answer"));
    }

    GatewayOutcome<communicator::ProtoCommand> command(communicator::ProtoCommand command, int tenantId) {
        using Answer = GatewayOutcome<communicator::ProtoCommand>;
        return awaitCall<Answer>(
                   [&](QObject* c, Callback<Answer> d) { gateway.command(command, tenantId, c, d); })
            .value.value_or(Answer::failure("no answer"));
    }

    GatewayEndpoint endpoint;
    GrpcDataClient data;
    GrpcLiveClient live;
    GrpcGatewayService gateway;
    GatewayLiveStream liveStream;
};

} // namespace orv::test
